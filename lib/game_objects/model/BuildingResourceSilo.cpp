// The silo's level and its events.
#include "game_objects/model/BuildingResourceSilo.h"

#include "game_objects/definitions/TerminalProperties.h"
#include "game_objects/model/Building.h"

#include <cmath>

// Keeps a silo's level between 0 and the maximum for its building's type, and derives from it the
// tenths that are shown. SetResourceLevel passes its result to SetLevelTenths, which can also be
// called directly and then leaves the stored level alone. The maximum and the refuel values come
// from the terminal definition, with fixed fallbacks without one.
BuildingResourceSilo::~BuildingResourceSilo() = default;

bool BuildingResourceSilo::Initialize()
{
    return true;
}

int32_t BuildingResourceSilo::GetInteraction(GameObject* actor)
{
    if (!IsInUseRange(actor) || mParent == nullptr || !mParent->IsKindOf(kGameObjectTypeBuilding))
        return kInteractionNone;
    // Only the actor's direct parent is looked at, so the vehicle must hold the actor itself.
    const bool driving = actor->mParent != nullptr && actor->mParent->IsKindOf(kGameObjectTypeVehicle);
    return driving && mParent->mEmpire == actor->mEmpire ? kInteractionSiloRefuel : kInteractionNone;
}

void BuildingResourceSilo::SetResourceLevel(float level)
{
    // Without a building there is no maximum.
    const float max = mBuilding != nullptr ? GetMaxResourceLevel(mBuilding->GetBuildingType()) : 0.0f;
    // Raised on every call that reaches the bound, even if the level was already 0, and before
    // mLevel is updated.
    if (level <= 0.0f) {
        RaiseEvent(kEventResourceLevelEmpty);
        level = 0.0f;
    }
    if (level >= max) {
        RaiseEvent(kEventResourceLevelFull);
        level = max;
    }
    if (level != mLevel) {
        mLevel = level;
        RaiseEvent(kEventResourceLevelChanged);
    }
    int32_t tenths = 10;
    if (mBuilding != nullptr) {
        // A building without a maximum shows an empty silo (the share would be 0 / 0).
        float share = max > 0.0f ? level / max * 10.0f : 0.0f;
        // A nearly empty silo still shows one tenth: level 30 of 1000 gives 0.3, which would
        // otherwise round to 0.
        if (share > 0.0f && share < 1.0f)
            share = 1.0f;
        tenths = static_cast<int32_t>(std::nearbyint(share));
    }
    SetLevelTenths(tenths);
}

void BuildingResourceSilo::SetLevelTenths(int32_t tenths)
{
    if (tenths == mTenths)
        return;
    mTenths = tenths;
    RaiseEvent(kEventResourceTenthsChanged);
}

float BuildingResourceSilo::GetMaxResourceLevel(int32_t buildingType) const
{
    return mTerminalProperties != nullptr ? mTerminalProperties->GetMaxResourceLevel(buildingType) : 0.0f;
}

uint32_t BuildingResourceSilo::GetRefuelInterval() const
{
    return mTerminalProperties != nullptr ? static_cast<uint32_t>(mTerminalProperties->refuel_interval)
                                          : 1000;
}

float BuildingResourceSilo::GetRefuelIncrement() const
{
    return mTerminalProperties != nullptr ? mTerminalProperties->silo_refuel_increment : 10.0f;
}
