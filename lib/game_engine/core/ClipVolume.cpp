// Clip codes of points against the camera's clip volume.
#include "game_engine/core/ClipVolume.h"

// Transforms the point to view space and gathers its bits there; the sides count equality as
// outside, while w equal to zNear or zFar sets none.
int ClipVolume::ClipCode(const Matrix& view, const Vector3d& p) const
{
    Vector3d v;
    view.TransformPoint(p, v);
    const float x = v.x, y = v.y, w = v.z;
    int code = w < zNear ? kNear : 0;
    if (w > zFar)
        code = kFar;
    if (y >= w)
        code |= kTop;
    if (y <= -w)
        code |= kBottom;
    if (x >= w)
        code |= kRight;
    if (x <= -w)
        code |= kLeft;
    return code;
}
