// The frame of a placed object: offsets given in its own axes turned into the world's.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"

// The offset turned by the angles (the rows of their rotation), as a child part's offset turns with its
// object.
inline Vector3d RotateOffset(const Vector3d& offset, const EulerAngles16& angles)
{
    Matrix m;
    MatrixFromAngles16(m, angles);
    return {offset.x * m.m[0][0] + offset.y * m.m[1][0] + offset.z * m.m[2][0],
            offset.x * m.m[0][1] + offset.y * m.m[1][1] + offset.z * m.m[2][1],
            offset.x * m.m[0][2] + offset.y * m.m[1][2] + offset.z * m.m[2][2]};
}
