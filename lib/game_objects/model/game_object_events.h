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
    // The avatar's backpack grid was laid out again.
    kEventInventoryGridRebuilt = 12,
    // The object was destroyed: its health reached 0.
    kEventObjectDestroyed = 13,
    // A motion sensor stored a detection (or none).
    kEventSensorDetection = 14,
    // The empire changed; the old one is in mPreviousEmpire.
    kEventEmpireChanged = 15,
    // The health changed; payload FloatValueEvent with the old health.
    kEventHealthChanged = 16,
    // The inside-a-dome flag changed.
    kEventInsideDomeChanged = 17,
    kEventJammedChanged = 18,
    kEventMaxHealthSet = 19,
    kEventOutfitDecalChanged = 20,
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
    // The object used a warpgate; payload RelatedObjectEvent with the warpgate.
    kEventWarpgateEntered = 32,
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
    // A vehicle's resource level: its tenths changed, it changed, it was set at or above its maximum, it was
    // set to 0 or below.
    kEventResourceTenthsChanged = 40,
    kEventResourceLevelChanged = 41,
    kEventResourceLevelFull = 42,
    kEventResourceLevelEmpty = 43,
    kEventAutoRepairInactiveChanged = 44,
    kEventAutoRepairDamageStateChanged = 45,
    // The avatar's ammunition type change command arrived.
    kEventAmmoTypeChangeCommand = 46,
    // The avatar's armour was replaced; payload ArmorChangedEvent.
    kEventArmorReplaced = 47,
    kEventArmorPointsChanged = 48,
    kEventMaxArmorPointsChanged = 49,
    kEventCapacitorChanged = 50,
    // Payload UnsignedValueEvent with the old battle experience.
    kEventBattleExperienceChanged = 51,
    // Payload IntValueEvent with the old battle rank.
    kEventBattleRankChanged = 52,
    kEventAnchoringStarted = 53,
    kEventCrouchingSet = 54,
    kEventJumped = 55,
    kEventJumpJetsOn = 56,
    kEventUnanchoringStarted = 57,
    kEventAuxValueSet = 58,
    // The avatar's command of type 10 arrived.
    kEventAvatarCommand10 = 59,
    kEventCapacitorShieldChanged = 60,
    // Payload CertificationEvent.
    kEventCertificationChanged = 61,
    kEventNeutralizeTimerStarted = 62,
    // Payload IntValueEvent with the old points.
    kEventCertificationPointsSet = 63,
    // Payload UnsignedValueEvent with the old command experience.
    kEventCommandExperienceChanged = 64,
    // Payload IntValueEvent with the old command rank.
    kEventCommandRankChanged = 65,
    kEventCloakingSuppressedChanged = 66,
    // The avatar's disconnected flag changed (the same id as the cloaking suppression).
    kEventDisconnectedChanged = 66,
    // Payload RelatedObjectEvent with the old vehicle.
    kEventControlledVehicleChanged = 68,
    // Payload LinkedValueEvent with the old value.
    kEventLinkedValueChanged = 70,
    kEventCrouchingCleared = 71,
    kEventJumpEnded = 72,
    kEventJumpJetsOff = 73,
    // Payload FloatValueEvent with the old lock time in seconds.
    kEventEquipmentLockTimeSet = 74,
    kEventFaceChanged = 75,
    kEventFatiguedChanged = 76,
    // A first-time experience event happened; payload FirstTimeEventsEvent.
    kEventFirstTimeEvent = 77,
    // An object's experience event is announced; payload SubjectEvent with the object and the event name.
    kEventExperienceEventAnnounced = 78,
    kEventSexChanged = 79,
    kEventGrenadeStateChanged = 80,
    // Payload FloatValueEvent with the old points.
    kEventGriefPointsChanged = 81,
    kEventViewAnglesSet = 82,
    // The avatar's stance bit 0x4000 (autorun) changed.
    kEventAvatarStanceChanged = 83,
    kEventHeldObjectChanged = 84,
    // The avatar's command of type 4 arrived.
    kEventAvatarCommand4 = 85,
    // Payloads ImplantEvent.
    kEventImplantActiveChanged = 86,
    kEventImplantChanged = 87,
    kEventImplantEnabledChanged = 88,
    // Payload BoolValueEvent with the new value.
    kEventImplantProbationChanged = 89,
    kEventFavoriteChanged = 90,
    // Payload IntValueEvent with the new count.
    kEventImplantSlotCountChanged = 91,
    kEventMaxStaminaChanged = 92,
    kEventNameSet = 93,
    kEventOutfitIdChanged = 94,
    kEventOutfitNameChanged = 95,
    kEventOutfitPointsChanged = 96,
    kEventOutfitTitleChanged = 97,
    kEventReleased = 98,
    kEventReloadCommand = 99,
    // Payload BoolValueEvent: whether the new state is not 0.
    kEventSquadSearchChanged = 101,
    // Payload IntValueEvent: the four bytes as one little-endian int.
    kEventServerBytesSet = 102,
    kEventShortcutSet = 103,
    kEventSquadIdChanged = 105,
    kEventServerValueChanged = 106,
    kEventStaminaChanged = 107,
    // Payload SubjectEvent with the object.
    kEventObjectNotice = 108,
    // Payload IntValueEvent with the timer's index.
    kEventItemTimerSet = 109,
    kEventExtraCodeChanged = 110,
    // A vehicle's owner changed or was dropped.
    kEventVehicleOwnerChanged = 114,
    kEventVehicleDeconstructingChanged = 115,
    // Payload StateTransitionEvent with the new and the old deploy state.
    kEventVehicleDeployStateChanged = 116,
    kEventVehicleMountAccessChanged = 117,
    kEventVehicleOnlyDriverCanMountChanged = 118,
    kEventVehicleTrunkAccessChanged = 119,
    // Payload StateTransitionEvent with the new and the old flight state.
    kEventFlightStateChanged = 120,
    // Payload StateTransitionEvent with the new and the old power state.
    kEventVehiclePowerStateChanged = 121,
    // An inventory object's quantity changed; payload IntValueEvent with the previous quantity.
    kEventQuantityChanged = 122,
    // An inventory object was offered in a trade or taken out of it.
    kEventInTradeChanged = 123,
    // A weapon's trigger was pulled or released.
    kEventWeaponFiringChanged = 125,
    // A weapon fired a shot.
    kEventWeaponShotFired = 126,
    // A weapon found its ammunition lacking.
    kEventWeaponOutOfAmmo = 127,
    // A weapon was found jammed.
    kEventWeaponJammed = 128,
    kEventWeaponFireModeChanged = 129,
    // A weapon's ammunition children, or their quantities, changed.
    kEventWeaponAmmoChanged = 130,
    kEventWeaponConeOfFireChanged = 131,
    // A projectile bounced; payload ProjectileImpactEvent with the object hit, the contact point and normal.
    kEventProjectileBounced = 135,
    // A projectile detonated; payload ProjectileImpactEvent with the object hit (or null) and the position.
    kEventProjectileDetonated = 136,
    // A projectile's life span ended without an action.
    kEventProjectileExpired = 137,
    // A projectile splashed into something it passes through.
    kEventProjectileSplashed = 138,
    // A projectile was a dud; payload ProjectileImpactEvent with the normal (zero without one).
    kEventProjectileDud = 139,
    kEventDoorOpened = 140,
    kEventDoorClosed = 141,
    // An object used the warpgate; payload RelatedObjectEvent with the object.
    kEventWarpgateUsed = 142,
    kEventWarpgateLinkValueChanged = 143,
    // A capture terminal's hack was set; payload HackStateEvent with the previous and the new hacking empire.
    kEventHackStateChanged = 144,
    // The orbital shuttle's drop sequence, states 1 to 4 (no object, manager-wide only): the gantry rises,
    // the shuttle lifts off, the shuttle lands, the gantry lowers.
    kEventShuttleGantryRaised = 145,
    kEventShuttleLiftOff = 146,
    kEventShuttleLanding = 147,
    kEventShuttleGantryLowered = 148,
    // A building: its spawn-allowed status bit changed; its capture terminal's hack changed; its power,
    // generator or resource state changed.
    kEventBuildingSpawnAllowedChanged = 150,
    kEventBuildingHackChanged = 151,
    kEventBuildingPowerStateChanged = 152,
    kEventBuildingGeneratorStateChanged = 153,
    kEventBuildingResourceStateChanged = 154,
    // A deployable was counted against a building or uncounted, or the counts were reset; payload
    // DeployableEvent.
    kEventBuildingDeployablesChanged = 156,
    // The facility registry updated its counts for the building.
    kEventFacilityCountsUpdated = 157,
    // A medical terminal was switched on or off.
    kEventMedicalTerminalActiveChanged = 158,
    // The mission script engine (no object, manager-wide only): a script started, the walk moved on, the
    // engine was reset, a script ended.
    kEventMissionScriptStarted = 159,
    kEventMissionScriptAdvanced = 160,
    kEventMissionScriptReset = 161,
    kEventMissionScriptEnded = 162,
};
