// The bits of the client avatar's three flag words: its controls, its state and its running effects.
#pragma once

#include "physics/PhysicsOwner.h"

#include <cstdint>

struct AvatarFlags {
    // The controls and sequences of the avatar (its control word).
    enum Control : uint32_t {
        kControlTurnLeft = 0x1,
        kControlTurnRight = 0x2,
        kControlMouseMotion = 0x4, // mouse motion waits for the next physics step
        kControlForward = 0x8,
        kControlAutorun = 0x10,
        kControlAnchoredNoticeShown = 0x20, // "anchored, cannot move" was shown
        kControlSeatSequence = 0x40,        // from the start of a dismount or bail-out to its end
        kControlApplyPendingPosition = 0x80,
        kControlApplyPendingOrientation = 0x100,
        kControlBodyAnimation = 0x200, // the body's movement animations run
        // Hacking, mounting, a seat sequence, path travel or a freeze: mouse turn and vehicle forwarding are
        // ignored and the normal controls are off. The mission script's freeze sets this bit.
        kControlBusy = 0x400,
        kControlSmoothZoom = 0x800,
        kControlAutorunEngaging = 0x1000,
        kControlAutorunAccelerating = 0x2000,
        kControlAutorunDecelerating = 0x4000,
        kControlShownOnCreation = 0x8000, // the character-creation page shows the avatar
        kControlShownOnView = 0x10000,    // a character-view page shows the avatar
        kControlDrawPending = 0x20000,
        kControlPutAwayPending = 0x40000,
        kControlBreathDraining = 0x2000000,
        kControlWaiting = 0x4000000,
    };

    // What the avatar is in or doing (its state word). The physics reads five of these bits, whose values are
    // the physics' own.
    enum State : uint32_t {
        kStateDismountRequested = 0x1,
        kStateDismountSent = 0x2,
        kStateUseStoredSeatPosition = 0x4, // once
        kStateDeployingObject = 0x8,
        kStateArrivalPending = 0x10,
        kStateWeaponRaisePending = 0x20, // a timed hold of the weapon's raise
        kStateOnBuildingPath = 0x40,     // following a building path: physics off
        kStateInLava = 0x80,
        kStateInWater = 0x100,
        kStateCrouchCameraDown = 0x200,
        kStateCrouchCameraUp = 0x400,
        kStateCrouchToggled = 0x800,
        kStateBailing = PhysicsOwner::kAvatarIgnoresContacts, // contacts with other objects are dropped
        kStateSearchReportable = 0x2000,                      // the avatar-search state may be reported
        kStateRedrawAllowed = 0x4000,
        kStateFireBlocked = 0x8000, // until the fire button is released
        kStateDismountSequence = 0x10000,
        kStateInvalidPosition = 0x80000, // touched a part listed as an invalid position
        kStateIndoors = PhysicsOwner::kAvatarIndoors,
        kStateFireHeldSinceHack = 0x400000,
        kStateMountSequence = PhysicsOwner::kAvatarPassesThroughWorld,
        kStateViewKickRecovering = 0x8000000,
        kStateOnFlightVehicle = PhysicsOwner::kAvatarOnFlightVehicle, // set and cleared by the physics step
    };

    // The avatar's running loops and effects (its effect word).
    enum Effect : uint32_t {
        kEffectArmourLoop = 0x1,
        kEffectAbilityLoop = 0x2,
        kEffectMeleeBooster = 0x4,
        kEffectSilentRun = 0x8,
        kEffectPersonalShield = 0x10,
        kEffectDarklightVision = 0x20,
        kEffectAbilityActive = 0x40, // the cloak, or the NC heavy armour's shield
        kEffectBurningKey = 0x80,
        kEffectShieldMeshShown = 0x100, // until the end of the hide fade
        kEffectBailIdleLoop = 0x200,    // the kinetic dampener loop while falling after a bail-out
    };
};

static_assert(AvatarFlags::kStateInvalidPosition == 0x80000);
static_assert(AvatarFlags::kStateIndoors == 0x100000);
static_assert(AvatarFlags::kStateOnFlightVehicle == 0x10000000);
static_assert(AvatarFlags::kStateBailing == 0x1000);
static_assert(AvatarFlags::kStateMountSequence == 0x1000000);
