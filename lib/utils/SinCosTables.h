// The application's sine, cosine and radian tables over one turn of 16-bit-style integer angles.
#pragma once

#include <cstdint>

// Entry i stands for the angle i / 16384 turn; code reads the cosine and sine of a full angle a at the index
// a & 16383. Filled once at start-up by BuildSinCosTables and read-only afterwards. The engine keeps its own.
struct SinCosTables {
    static constexpr int kSize = 16384;
    static constexpr int32_t kMask = kSize - 1;
    // The float nearest 2 pi / 16384.
    static constexpr float kStep = 0.0003834952f;

    static float radians[kSize];
    static float cosine[kSize];
    static float sine[kSize];
};

// Fills the three tables; filling them again gives the same values.
void BuildSinCosTables();
