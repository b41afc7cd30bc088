// One animation of a package under its trigger key: how it plays, its sound cue and its reference animations.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

// Filled by the package list's "ap_add" line and the lines after it; packages own their entries.
class AnimationPackageEntry {
public:
    // flags bits. The play-mode keyword sets at most one of the mode bits.
    enum Flags : uint32_t {
        kLooping = 0x1, // "true": plays as a loop over the nine reference animations (a grid)
        kPlayOnce = 0x2,
        kLoop = 0x4,
        kHasSound = 0x8, // a sound list or a wave package: the sound cue
        kPlayOnceHold = 0x10,
        kLoopAudioIntermittent = 0x20,
        kPlayOnceBlend = 0x40,
        kFreezeFrameOne = 0x80,
        kFreezeFrameLast = 0x100,
        kRefPose3 = 0x200,
        kRefPose5 = 0x400,
        kRefPose9 = 0x800,
        kWavePackage = 0x1000,
        kLocalAudio = 0x2000,
        kNotify = 0x4000,
        kBlendedRefPose = 0x8000,
        kRefPose = 0x10000, // a reference pose remaps the blend position
        kAudioCallback = 0x20000,
    };
    static constexpr int kRefAnimationCount = 9;

    virtual ~AnimationPackageEntry() = default;

    // The duration in seconds of the entry's animation, loading it when needed; 0 when it does not exist.
    float GetDuration() const;
    // "%s_ref%02d" of the animation name and the index (0 to 8), interned; built again when the animation
    // name changed. Another index gives "null".
    InternedName GetRefAnimationName(int index);

    // Plays the sound cue at the position: from the wave package, or one of the sound names chosen at random.
    // Without wave packages and audio services there is nothing to play.
    virtual void PlayAudio(const Vector3d& position, const Vector3d& velocity)
    {
        (void)position;
        (void)velocity;
    }
    // Maps a grid blend position (1/4096 units) through the entry's reference pose; false, leaving it, when
    // the entry has none.
    virtual bool RemapBlend(int32_t& x, int32_t& y) const
    {
        (void)x;
        (void)y;
        return false;
    }

    uint32_t flags = 0;
    InternedName triggerKey;
    InternedName animationName;
    float range = 8.0f;
    int32_t volume = 16;
    // The fraction of the duration at which the listener hears of the play time; 0 for none.
    float notifyFraction = 0.0f;
    // 1 walk, 2 run, 3 land; 0 for none.
    int32_t callbackType = 0;

private:
    InternedName m_refBaseName;
    InternedName m_refNames[kRefAnimationCount];
};
