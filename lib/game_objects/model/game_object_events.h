// The ids of the game object events: one kind of change each, throughout the client. The classes of the
// object model and the client subsystems that raise further ids add them here.
#pragma once

#include <cstdint>

enum GameObjectEventId : int32_t {
    // The player's controlled object was switched; payload ControlledObjectChangedEvent, about the new
    // object (null when there is none).
    kEventControlledObjectChanged = 0,
    // An empire-incentives message has been stored (no object, manager-wide only).
    kEventEmpireIncentivesStored = 1,
    // The map's objects have been created (no object, manager-wide only).
    kEventMapObjectsLoaded = 2,
    // A guid to be created is already in use; payload GuidEvent (no object, manager-wide only). Observers
    // may remove the old object.
    kEventGuidInUse = 3,
    // The facility registry recorded or cleared its set of facilities (no object, manager-wide only).
    kEventFacilitiesChanged = 4,
    // A weapon took the rounds of a reload in its current fire mode; raised on the weapon's controller.
    kEventWeaponReloaded = 5,
    // An object was created (manager-wide only; the object has no client listener yet).
    kEventObjectCreated = 6,
    // The state-received flag changed.
    kEventStateReceivedChanged = 7,
    // A child was added to the object; payload ChildEvent.
    kEventChildAdded = 8,
    // The object changed slots in its parent; payload SlotChangeEvent. Goes to the parent's client listener.
    kEventSlotChanged = 9,
    // A child of the object changed slots; payload ChildSlotChangeEvent.
    kEventChildSlotChanged = 10,
    // A child was removed from the object; payload ChildEvent.
    kEventChildRemoved = 11,
    // The object was destroyed: its health reached 0.
    kEventObjectDestroyed = 13,
    // The empire changed; the old one is in mPreviousEmpire.
    kEventEmpireChanged = 15,
    // The health changed; payload FloatValueEvent with the old health.
    kEventHealthChanged = 16,
    // The inside-a-dome flag changed.
    kEventInsideDomeChanged = 17,
    kEventJammedChanged = 18,
    kEventMaxHealthSet = 19,
    // The object's parent or slot changed: it entered or left a container (an avatar a vehicle seat);
    // payload ParentChangeEvent.
    kEventParentChanged = 21,
    // The object is being deleted, some time after it was destroyed.
    kEventObjectDeleted = 22,
    kEventScaleSet = 23,
    // The shield strength changed; payload FloatValueEvent with the old value.
    kEventShieldStrengthChanged = 24,
    // A state was added or removed; payload StateChangeEvent.
    kEventStateChanged = 27,
    // A state reported progress; payload StateProgressEvent.
    kEventStateProgress = 28,
    // A state is about to be added.
    kEventStateAdding = 29,
    // The target slot of an added or moved child is occupied; payload ChildEvent with the occupant.
    kEventSlotOccupied = 30,
    kEventVaporizedChanged = 31,
    // The server's generic object action 2 arrived for the object.
    kEventObjectAction = 34,
    // The interaction object changed; payload InteractionChangeEvent.
    kEventInteractionObjectChanged = 35,
    // A membership key was set or cleared; payload MembershipEvent.
    kEventMembershipChanged = 36,
    kEventVelocityChanged = 37,
    // A value announced by client code (the start of a deconstruction); payload IntValueEvent.
    kEventDeconstructionStarted = 38,
    // The client-active flag changed; payload BoolValueEvent with the new value.
    kEventClientActiveChanged = 39,
    kEventAutoRepairInactiveChanged = 44,
    kEventAutoRepairDamageStateChanged = 45,
    // The avatar's stance bit 0x4000 (autorun) changed.
    kEventAvatarStanceChanged = 83,
    // An inventory object's quantity changed; payload IntValueEvent with the previous quantity.
    kEventQuantityChanged = 122,
    // An inventory object was offered in a trade or taken out of it.
    kEventInTradeChanged = 123,
    // The orbital shuttle's drop sequence, states 1 to 4 (no object, manager-wide only): the gantry rises,
    // the shuttle lifts off, the shuttle lands, the gantry lowers.
    kEventShuttleGantryRaised = 145,
    kEventShuttleLiftOff = 146,
    kEventShuttleLanding = 147,
    kEventShuttleGantryLowered = 148,
    // The mission script engine (no object, manager-wide only): a script started, the walk moved on, the
    // engine was reset, a script ended.
    kEventMissionScriptStarted = 159,
    kEventMissionScriptAdvanced = 160,
    kEventMissionScriptReset = 161,
    kEventMissionScriptEnded = 162,
};
