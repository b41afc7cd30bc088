// A spline record of the uber animation file.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Placeholder until the animation subsystem lands. A plain record: the pool's storage leaves it
// uninitialised.
class UberAnimSpline {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::UberAnimSpline;

    int32_t keyCount;
    const float* keys;
};
