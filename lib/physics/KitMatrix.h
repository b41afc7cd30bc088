// The game's row-vector Matrix as the rigid-body layer's transform and back (the same layout).
#pragma once

#include "game_engine/core/Matrix.h"
#include "platform/physkit/PhysMatrix.h"

#include <cstring>

inline platform::PhysMatrix ToKitMatrix(const Matrix& matrix)
{
    platform::PhysMatrix kit;
    static_assert(sizeof kit.m == sizeof matrix.m);
    std::memcpy(kit.m, matrix.m, sizeof kit.m);
    return kit;
}

inline Matrix FromKitMatrix(const platform::PhysMatrix& kit)
{
    Matrix matrix;
    std::memcpy(matrix.m, kit.m, sizeof matrix.m);
    return matrix;
}
