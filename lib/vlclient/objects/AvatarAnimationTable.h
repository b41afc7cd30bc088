// The numbered animations of a soldier's body: 359 slots bound to named animations, and the slots that the
// avatar's animation choices name.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

namespace AvatarAnimationTable {

constexpr int32_t kSlotCount = 359;
// Slots below this one, and kUnboundSlot, name no animation.
constexpr int32_t kFirstBoundSlot = 10;
constexpr int32_t kUnboundSlot = 346;

// The slot's animation name, built the first time any slot is asked for; the constant "null" name for an
// unbound slot or an index outside the table.
InternedName NameAt(int32_t index);
bool IsBound(int32_t index);

// The slots the choices start, by name.
enum Slot : int32_t {
    kEmoteBase = 10,    // the 26 base emotes; the pistol, rifle and low sets follow 26 apart
    kEmoteLowEnd = 113, // the last emote of the low set
    kBase = 114,
    kBaseCrouch = 115,
    kWalkForwardBase = 116,
    kRunForwardBase = 119,
    kAutorunForwardBase = 122,
    kJumpUpBase = 141,
    kJumpIdleBase = 142,
    kJumpDownBase = 143,
    kBailIdle = 144,
    kBailLand = 145,
    kBaseFire = 146,
    kJumpDownRifle = 175,
    kRifleFire = 181,
    kRifleFireCrouch = 182,
    kJumpDownPistol = 211,
    kPistolFire = 217,
    kPistolFireCrouch = 218,
    kJumpDownLow = 247,
    kLowFire = 253,
    kLowFireCrouch = 254,
    kMiniChaingun = 255,
    kKnifeFire1 = 261,
    kKnifeFire3 = 263,
    kKnifeCrouchFire1 = 264,
    kKnifeCrouchFire3 = 266,
    kKnifeRunFire1 = 267,
    kKnifeRunFire3 = 269,
    kGrenadeRunFire = 274,
    kGrenadeCrouchFire = 276,
    kLockdown = 280,
    kLockdownFire = 281,
    kJumpThrust = 283,
    kJumpThrustForward = 284,
    kJumpThrustBackward = 285,
    kPainBase = 286,
    kPainPistol = 289,
    kPainRifle = 292,
    kPainLow = 295,
    kPainLockdown = 298,
    kDeathBase = 301,
    kDeathBaseCrouch = 306,
    kDeathPistol = 311,
    kDeathPistolCrouch = 316,
    kDeathRifle = 321,
    kDeathRifleCrouch = 326,
    kDeathLow = 331,
    kDeathLowCrouch = 336,
    kDeathLockdown = 341,
    kPainPistolCrouch = 347,
    kPainBaseCrouch = 350,
    kPainRifleCrouch = 353,
    kPainLowCrouch = 356,
};

} // namespace AvatarAnimationTable
