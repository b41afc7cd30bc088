// The hacked state's progress and end.
#include "game_objects/model/GOS_IsHacked.h"

#include <cmath>

GOS_IsHacked::GOS_IsHacked() : GameObjectState(kStateHacked, kName, nullptr)
{
}

GOS_IsHacked::GOS_IsHacked(GameObject* relatedObject, uint16_t hackerGuid, int32_t hackingEmpire,
                           float duration, int32_t)
    : GameObjectState(kStateHacked, kName, relatedObject), mHackerGuid(hackerGuid),
      mHackingEmpire(hackingEmpire), mDuration(duration)
{
}

bool GOS_IsHacked::Update(float)
{
    if (mDuration == kUnlimited)
        return true;
    // A hack of no time is over at once (the percentage would divide by it).
    if (mDuration <= 0.0f) {
        ReportProgress(100);
        return false;
    }
    ReportProgress(static_cast<int32_t>(std::nearbyint(mElapsed / mDuration * 100.0f)));
    return mElapsed < mDuration;
}
