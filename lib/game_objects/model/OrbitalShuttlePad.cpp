// The shuttle pad's report to its building.
#include "game_objects/model/OrbitalShuttlePad.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/GameObjectManager.h"

// Keeps the shuttle-on-pad bit of the parent building in step with the flight vehicles that become
// children of the pad or leave it. Initialize makes the pad an observer of its own child events,
// and NotifyObjectChanged turns those about flight vehicles into setting or clearing the bit. A
// pad without a building as its parent changes nothing.
OrbitalShuttlePad::OrbitalShuttlePad(GameObjectProperties* properties, uint16_t guid)
    : MapObject(properties, guid)
{
}

// The observer base withdraws the pad's watch on itself.
OrbitalShuttlePad::~OrbitalShuttlePad() = default;

bool OrbitalShuttlePad::Initialize()
{
    if (mManager != nullptr) {
        mManager->StartObservingObject(this, this, kEventChildAdded);
        mManager->StartObservingObject(this, this, kEventChildRemoved);
    }
    return MapObject::Initialize();
}

bool OrbitalShuttlePad::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeOrbitalShuttlePad || MapObject::IsKindOf(type);
}

void OrbitalShuttlePad::NotifyObjectChanged(const GameObjectEvent& event)
{
    MapObject::NotifyObjectChanged(event);
    if (event.object != this || mParent == nullptr || !mParent->IsKindOf(kGameObjectTypeBuilding))
        return;
    auto* building = static_cast<Building*>(mParent);
    if (event.id == kEventChildAdded) {
        // The event of an addition is followed through its slot to the child standing there; a
        // removal takes the child from the event, without relying on the slot.
        const GameObject* child =
            GetChildAt(static_cast<uint32_t>(static_cast<const ChildEvent&>(event).slot));
        if (child != nullptr && child->IsKindOf(kGameObjectTypeFlightVehicle))
            building->SetStatusBits(Building::kStatusShuttleOnPad, true);
    } else if (event.id == kEventChildRemoved) {
        const GameObject* child = static_cast<const ChildEvent&>(event).child;
        if (child != nullptr && child->IsKindOf(kGameObjectTypeFlightVehicle))
            building->SetStatusBits(Building::kStatusShuttleOnPad, false);
    }
}
