// Memberships from facility events.
#include "game_objects/model/FacilityMembership.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GameObjectEvent.h"

// Turns facility events into memberships of the watching object, with the event id as the
// membership number. The state is read from the event's object, so a repeated report sets the same
// value again.
void UpdateFacilityMembership(GameObject& member, const GameObjectEvent& event)
{
    GameObject* object = event.object;
    if (object == nullptr || object == &member)
        return;
    // The kind is checked before the cast, because the id alone doesn't prove the object's type.
    if (event.id == kEventHackStateChanged && object->IsKindOf(kGameObjectTypeCaptureTerminal)) {
        member.SetMembership(static_cast<const CaptureTerminal*>(object)->IsTerminalHacked(),
                             kEventHackStateChanged);
    } else if (event.id == kEventBuildingPowerStateChanged && object->IsKindOf(kGameObjectTypeBuilding)) {
        member.SetMembership(static_cast<const Building*>(object)->GetPowerState() == Building::kUnpowered,
                             kEventBuildingPowerStateChanged);
    }
}
