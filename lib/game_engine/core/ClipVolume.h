// The camera's clip volume in view space and the clip code of a point against it.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"

// Seen through the camera's view matrix the visible volume is |X| < W, |Y| < W, zNear <= W <= zFar, where X,
// Y and W are the first three columns of p V.
struct ClipVolume {
    // Bits of the clip code; a segment whose two end points share a bit lies wholly outside.
    static constexpr int kRight = 1;
    static constexpr int kLeft = 2;
    static constexpr int kTop = 4;
    static constexpr int kBottom = 8;
    static constexpr int kNear = 16;
    static constexpr int kFar = 32;

    float zNear = 0.0f;
    float zFar = 0.0f;

    int ClipCode(const Matrix& view, const Vector3d& p) const;
};
