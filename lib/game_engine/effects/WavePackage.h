// A wave list: a named list of sound files of which one, picked at random, plays each time.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

// Made and refilled by the wave package factory from "wav_" keyword lines; lives as long as the factory, so
// callers may keep the pointer. Playing queues one sound request with the effect system, which plays it at
// the end of its update.
class WavePackage {
public:
    explicit WavePackage(InternedName packageName) : name(packageName) {}

    // Draws a file at random and queues it: positional at the position with the angles, distance, volume
    // and priority, or, when plain, as a two-dimensional sound with nothing else. Nothing without files;
    // without audio services the random number is drawn all the same and nothing is queued.
    void PlayRandom(const Vector3d& position, const int32_t angles[3], float distance, int32_t volume,
                    int32_t priority, bool plain) const;

    InternedName GetName() const { return name; }
    const std::vector<InternedName>& GetFiles() const { return files; }

    InternedName name;
    std::vector<InternedName> files;
};
