// One animation of a package under its trigger key: how it plays, its sound cue and its reference animations.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

class RefPose;
class WavePackage;

// Filled by the package list's "ap_add" line and the lines after it; packages own their entries.
class AnimationPackageEntry {
public:
    // flags bits. The play-mode keyword sets at most one of the mode bits.
    enum Flags : uint32_t {
        kLooping = 0x1, // "true": plays as a loop, as "loop" does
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
    static constexpr float kDefaultRange = 8.0f;
    static constexpr int32_t kDefaultVolume = 16;

    virtual ~AnimationPackageEntry() = default;

    // The duration in seconds of the entry's animation, loading it when needed; 0 when it does not exist.
    float GetDuration() const;
    // "%s_ref%02d" of the animation name and the index (0 to 8), interned; built again when the animation
    // name changed. Another index gives "null".
    InternedName GetRefAnimationName(int index);

    // Plays the sound cue at the position. With a wave package (flag kWavePackage): the package, looked up by
    // name on first use, plays one of its sounds. Otherwise one of the sound names, drawn with the
    // process-wide random sequence (drawn also when the engine has no audio services), plays through the
    // engine's audio services: two-dimensional with kLocalAudio, else positional with the entry's range,
    // volume and parameter. Nothing without names.
    virtual void PlayAudio(const Vector3d& position, const Vector3d& velocity);
    // Maps a grid blend position (1/4096 units) through the entry's reference pose; false, leaving it, when
    // the entry has none.
    virtual bool RemapBlend(int32_t& x, int32_t& y) const;

    // Names the wave package; a change of name forgets the package found under the old one.
    void SetWavePackageName(InternedName name);
    InternedName GetWavePackageName() const { return m_waveName; }

    uint32_t flags = 0;
    InternedName triggerKey;
    InternedName animationName;
    // Candidates of the sound cue, by sound name.
    std::vector<std::string> soundNames;
    float range = kDefaultRange;
    // 0 to 127.
    int32_t volume = kDefaultVolume;
    // Passed to the audio services beside volume and range.
    int32_t soundParameter = 0;
    // The fraction of the duration at which the listener hears of the play time; 0 for none.
    float notifyFraction = 0.0f;
    // 1 walk, 2 run, 3 land; 0 for none.
    int32_t callbackType = 0;
    const RefPose* referencePose = nullptr;

private:
    InternedName m_waveName;
    WavePackage* m_wavePackage = nullptr;
    InternedName m_refBaseName;
    InternedName m_refNames[kRefAnimationCount];
};
