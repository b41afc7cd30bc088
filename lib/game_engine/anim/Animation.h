// An animation as playback reads it: its duration and the tracks it evaluates.
#pragma once

#include <cstdint>

struct BoneKey;

// Implemented by the animation data (loaded from ".anm" files or the uber animation file). Animations live as
// long as their factory.
class Animation {
public:
    virtual ~Animation() = default;

    // Loads the animation's data on its first use; later calls do nothing.
    virtual void EnsureLoaded() = 0;
    // Length in seconds.
    virtual float GetDuration() const = 0;
    virtual int32_t GetTrackCount() const = 0;
    // Evaluates the position, rotation and stretch of track 0 .. count - 1 at the time into the key (its tag
    // is left): from the track's curves (wrapping into the next cycle when loop is set), from the uber
    // tables, or the track's constant data as it stands.
    virtual void SampleTrack(int32_t track, float time, bool loop, BoneKey& key) = 0;
    // Records the engine frame in which playback last evaluated the animation.
    virtual void SetFrameStamp(int32_t frame) = 0;
};
