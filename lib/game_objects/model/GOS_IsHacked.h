// The state of an object that an empire has hacked.
#pragma once

#include "game_objects/model/GameObjectState.h"

#include <cstdint>

// Id 9. Reports how much of its time has passed, in percent, and ends when the time is up; a duration of
// -1 never ends.
class GOS_IsHacked : public GameObjectState {
public:
    static constexpr const char* kName = "GameObjectState::GOS_IsHacked";
    static constexpr float kUnlimited = -1.0f;

    GOS_IsHacked();
    // The related object is the hacked object itself; the last value is not used.
    GOS_IsHacked(GameObject* relatedObject, uint16_t hackerGuid, int32_t hackingEmpire, float duration,
                 int32_t unused = 0);

    bool Update(float seconds) override;

    uint16_t GetHackerGuid() const { return mHackerGuid; }
    int32_t GetHackingEmpire() const { return mHackingEmpire; }
    float GetDuration() const { return mDuration; }

private:
    uint16_t mHackerGuid = 0;
    int32_t mHackingEmpire = -1;
    float mDuration = kUnlimited;
};
