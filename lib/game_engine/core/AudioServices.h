// The sound services the application lends the engine for the sounds of effects and wave packages.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Given to the engine once audio has started; while none is given, effect sounds are silent.
class AudioServices {
public:
    virtual ~AudioServices() = default;

    // Plays a two-dimensional sound by name with a loop count; the playing sound's handle, or null.
    virtual void* PlaySound2D(const char* sound, int loops) = 0;
    // Plays a positional sound by name with a loop count at a position with a velocity, audible within the
    // distance, at a volume of 0 to 127 and a priority; the play id, or 0.
    virtual uint32_t PlaySound3D(const char* sound, int loops, const Vector3d& position,
                                 const Vector3d& velocity, float distance, int volume, int priority) = 0;

    // The services the engine was given, or null.
    static AudioServices* Get() { return s_services; }
    static void Set(AudioServices* services) { s_services = services; }

private:
    static inline AudioServices* s_services = nullptr;
};
