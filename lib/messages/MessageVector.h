// A three-component float vector as message fields carry positions, velocities and forces, and the three
// angles of an orientation.
#pragma once

#include <array>
#include <cstdint>

// Plain value type so that the message layer needs no engine math; callers convert to and from their own
// vector types.
struct MessageVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const MessageVector&) const = default;
};

// An orientation as three angles in units of 1/16384 of a full turn, in the order the objects hold them.
using MessageAngles = std::array<int32_t, 3>;
