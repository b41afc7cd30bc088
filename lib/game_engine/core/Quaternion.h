// The engine's orientation value: a quaternion with the scalar part last.
#pragma once

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};
