// Building layer transforms and converting them to and from ODE's rotations.
#include "platform/physkit/PhysMatrix.h"

#include "platform/physkit/PhysOdeConvert.h"

namespace platform {

PhysMatrix PhysMatrix::Identity()
{
    return Translation(0.0f, 0.0f, 0.0f);
}

PhysMatrix PhysMatrix::Translation(float x, float y, float z)
{
    return PhysMatrix{
        {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {x, y, z, 1.0f}}};
}

void ToOdeRotation(const PhysMatrix& matrix, dMatrix3 rotation)
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            rotation[row * 4 + column] = matrix.m[column][row];
        rotation[row * 4 + 3] = 0;
    }
}

PhysMatrix FromOdePose(const dReal* rotation, const dReal* position)
{
    PhysMatrix matrix = PhysMatrix::Identity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix.m[column][row] = static_cast<float>(rotation[row * 4 + column]);
    for (int axis = 0; axis < 3; ++axis)
        matrix.m[3][axis] = static_cast<float>(position[axis]);
    return matrix;
}

} // namespace platform
