// The server-fed behaviour of a vehicle another player drives (or nobody): it follows the server's states.
#pragma once

#include "vlclient/vehicles/VehicleBehavior.h"

// Moves the vehicle toward an extrapolation of the last state (along a turning arc for a flight vehicle),
// easing its orientation to the state's within 0.75 s, and jumps there when it is too far off.
class NetworkVehicleBehavior final : public VehicleBehavior {
public:
    // A silent vehicle drifts along its last velocity for at most this long.
    static constexpr float kMaxExtrapolationSeconds = 3.0f;
    // A ground vehicle jumps when twice its distance from the prediction passes 2 |v| + this.
    static constexpr float kSnapMargin = 55.0f;

    // Stores the owner; its physics instance's root constraint is switched on and brought to the body; the
    // owner's present state becomes the last one.
    void SetOwner(ClientGameObject* owner) override;
    // The owner's present state becomes the last one, received now: nothing moves until a new one comes.
    void Reset() override;
    bool Update(float seconds) override;
    void Suspend() override { m_suspended = true; }
    void Resume() override
    {
        m_suspended = false;
        m_snapPending = true;
    }
    bool IsLocallyControlled() override { return false; }

    // Where the vehicle is predicted to be after the seconds since the state: straight along its velocity,
    // or for a flight vehicle that turns, along the arc its turn rate gives.
    Vector3d Predict(float seconds) const;
    // The orientation the vehicle has eased to after the seconds since the state.
    EulerAngles16 EasedAngles(float seconds) const;

private:
    void TakeOwnerState();
};
