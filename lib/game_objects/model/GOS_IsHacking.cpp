// The hacking state's end and progress.
#include "game_objects/model/GOS_IsHacking.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/HackRules.h"
#include "game_objects/model/Weapon.h"

#include <cmath>

bool GOS_IsHacking::Update(float)
{
    GameObjectManager* manager = mOwner != nullptr ? mOwner->mManager : nullptr;
    GameObject* hacker = manager != nullptr ? manager->GetObject(hackerGuid) : nullptr;
    GameObject* target = manager != nullptr ? manager->GetObject(targetGuid) : nullptr;
    // The code below uses the hacker without a null check of its own, so it relies on this test
    // failing when the hacker was not found.
    if (!CanHackInRange(hacker, target))
        return false;
    if (hacker->IsKindOf(kGameObjectTypeAvatar)) {
        const GameObject* held = static_cast<const Avatar*>(hacker)->GetHeldObject();
        // The cast to Weapon rests on the kind test before it. A hacker that is not an avatar
        // skips these checks.
        if (held == nullptr || !held->IsKindOf(kGameObjectTypeRek) ||
            (static_cast<const Weapon*>(held)->mWeaponState & Weapon::kStateFiring) == 0)
            return false;
    }
    // This comes after the checks above, so a hack without a duration still ends when they fail.
    if (duration == -1)
        return true;
    // A hack of no time is complete at once (the share would divide by it).
    if (duration <= 0) {
        ReportProgress(100);
        return true;
    }
    // The elapsed time is in seconds and the duration in milliseconds: 2.5 s of 10000 gives 25.
    ReportProgress(
        static_cast<int32_t>(std::nearbyint(mElapsed * 1000.0f * 100.0f / static_cast<float>(duration))));
    // Reaching the full duration does not end the state here; it goes on until a check above
    // fails.
    return true;
}
