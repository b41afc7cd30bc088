// The transform of a map object placement.
#include "vlengine/MapObjectPlacement.h"

#include "game_engine/core/EulerAngles16.h"

// Turns the three angles into a rotation matrix, then writes the position into its fourth row as
// the translation; scale takes no part.
Matrix MapObjectPlacement::TransformOf(const Vector3d& position, const int32_t rotation[3])
{
    Matrix transform;
    MatrixFromAngles16(transform, EulerAngles16{rotation[0], rotation[1], rotation[2]});
    transform.m[3][0] = position.x;
    transform.m[3][1] = position.y;
    transform.m[3][2] = position.z;
    transform.m[3][3] = 1.0f;
    return transform;
}
