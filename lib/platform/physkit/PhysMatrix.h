// The layer's vector and 4x4 transform, laid out as the game's: row-major matrices, points as row vectors.
#pragma once

namespace platform {

struct PhysVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A point p maps to p M: rows 0, 1 and 2 are the images of the x, y and z axes and row 3 is the translation.
// Column 3 is (0, 0, 0, 1). Only rotations with translations are meaningful to the layer.
struct PhysMatrix {
    float m[4][4];

    static PhysMatrix Identity();
    static PhysMatrix Translation(float x, float y, float z);
};

} // namespace platform
