// The first-person view's table of arm animations (name and priority by index) and the animation each emote
// type plays.
#pragma once

#include <array>
#include <cstdint>

struct FirstPersonAnimation {
    const char* name;
    int32_t priority;
};

struct FirstPersonAnimations {
    static constexpr int32_t kCount = 62;
    // The index that means no animation.
    static constexpr int32_t kNone = 62;

    // Indices the view plays by number.
    enum Index : int32_t {
        kLockingDown = 0,
        kChangeFireMode1 = 1, // never played: starts the rotate bone's turn
        kEquip = 4,
        kFire1 = 5,
        kFire2 = 6,
        kFire3 = 7,
        kFire4 = 8,
        kFire1End = 9,
        kFire1Idle = 10,
        kFire1Start = 11,
        kFire2End = 12,
        kFire2Idle = 13,
        kFire2Start = 14,
        kHolster = 18,
        kHolsterChamberOpen = 19,
        kIdle = 20,
        kIdleChamberOpen = 21,
        kJog = 22,
        kFlipSwitch = 23,
        kReload = 24,
        kReload2 = 25,
        kReload3 = 26,
        kRun = 27,
        kRunChamberOpen = 28,
        kGrenadeThrow = 30, // "fire1_end" of the grenade sequence
        kGrenadeHold = 31,  // "fire1_idle"
        kGrenadePrime = 32, // "fire1_start"
        kLockingUp = 33,
        kUse = 34,
        kFirstEmote = 36,
        kLastEmote = 61,
    };

    static const std::array<FirstPersonAnimation, kCount>& Table();
    // The animation of an emote type (0 to 22; 18 is the salute of the empire: 0, 1 or 2); -1 for none.
    static int32_t EmoteAnimation(int32_t emoteType, int32_t empire);
};
