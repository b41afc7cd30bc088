// The animated barrier's choice of pad.
#include "game_objects/model/AnimatedBarrier.h"

#include "game_objects/model/GameObjectManager.h"

#include <vector>

// Ties a barrier to a nearby vehicle creation pad by way of the manager's events. Initialize asks
// for the map-loaded event, and its handler picks the pad, watches it for deletion and then ends
// the first watch. The deletion event clears mPad, so that the pointer does not outlive the pad.
AnimatedBarrier::AnimatedBarrier(GameObjectProperties* properties, uint16_t guid)
    : MapObject(properties, guid)
{
}

AnimatedBarrier::~AnimatedBarrier()
{
    mPad = nullptr;
}

bool AnimatedBarrier::Initialize()
{
    const bool initialized = MapObject::Initialize();
    if (mManager != nullptr)
        mManager->StartObservingEvent(this, kEventMapObjectsLoaded);
    return initialized;
}

bool AnimatedBarrier::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeAnimatedBarrier || MapObject::IsKindOf(type);
}

void AnimatedBarrier::NotifyObjectChanged(const GameObjectEvent& event)
{
    MapObject::NotifyObjectChanged(event);
    if (mManager == nullptr)
        return;
    if (event.id == kEventObjectDeleted && event.object != nullptr && event.object == mPad) {
        // mPad must still be set here, since it names the object to stop observing.
        mManager->StopObservingObject(this, mPad, kEventObjectDeleted);
        mPad = nullptr;
        return;
    }
    if (event.id != kEventMapObjectsLoaded)
        return;
    std::vector<GameObject*> pads;
    mManager->GetObjectsOfType(kGameObjectTypeVehicleCreationPad, pads);
    float distanceSquared = 0.0f;
    GameObject* pad = FindNearestWithinA(pads, distanceSquared, kPadReach);
    if (pad != nullptr && pad != mPad) {
        if (mPad != nullptr)
            mManager->StopObservingObject(this, mPad, kEventObjectDeleted);
        mPad = pad;
        mManager->StartObservingObject(this, mPad, kEventObjectDeleted);
    }
    // Ended even when no pad was in reach, so the search is not repeated.
    mManager->StopObservingEvent(this, kEventMapObjectsLoaded);
}
