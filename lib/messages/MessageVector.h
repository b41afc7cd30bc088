// A three-component float vector as message fields carry positions, velocities and forces.
#pragma once

// Plain value type so that the message layer needs no engine math; callers convert to and from their own
// vector types.
struct MessageVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const MessageVector&) const = default;
};
