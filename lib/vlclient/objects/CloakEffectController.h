// The cloak look of client objects: the shimmer that starts and ends a cloak, the opacity that follows the
// cloak's progress, and the range test of a vehicle's range-based cloak.
#pragma once

#include "game_engine/core/Vector3d.h"

class ClientGameObject;

// One for the program, made on first use; it keeps only the shimmer's three times. Every change of look
// applies only to objects in the player's portal zone.
class CloakEffectController {
public:
    static CloakEffectController& Get();

    // The class's "cloak_effect" shimmer; StopCloak also brings the object back to full opacity.
    void StartCloak(ClientGameObject& object);
    void StopCloak(ClientGameObject& object);
    // The opacity for the cloak's progress percent (0..100) between the class's "cloak_at_zero_speed" and
    // "cloak_at_max_speed" (80 when interrupted), applied at once, at most 225 of 255. A destroyed object is
    // opaque; one inside a container keeps its container's opacity.
    void UpdateCloakOpacity(ClientGameObject& object, float percent, bool interrupted);
    // A cloaked object (or one in a cloaked container) has the outermost container's cloak report its level
    // again; an object that can cloak and is not cloaked turns opaque.
    void RefreshCloak(ClientGameObject& object);
    // Whether the position is beyond the deployed vehicle's range-based cloak; false for other objects.
    bool IsBeyondCloakRange(ClientGameObject& vehicle, const Vector3d& position);

    // The alpha of the cloak opacity's percentage (limited to 0..225).
    static int32_t CloakAlpha(float percent, float atZeroSpeed, float atMaxSpeed, bool interrupted);

private:
    CloakEffectController() = default;

    float m_fadeIn = 0.02f;
    float m_hold = 0.6f;
    float m_fadeOut = 0.3f;
};
