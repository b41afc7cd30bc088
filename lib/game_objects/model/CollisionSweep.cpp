// The contact normal of a sweep result.
#include "game_objects/model/CollisionSweep.h"

// Scales the offset from the sphere centre, or the cross product of two triangle edges, to length
// 1; corner order decides the latter's sign.
Vector3d GetContactNormal(const ContactRecord& record)
{
    const Vector3d normal = record.hasSphereCenter ? record.point - record.sphereCenter
                                                   : Cross(record.triangle[1] - record.triangle[0],
                                                           record.triangle[2] - record.triangle[0]);
    const float length = normal.Length();
    // The negated test also catches a NaN length.
    if (!(length >= 1e-6f))
        return Vector3d{};
    return normal.Scaled(1.0f / length);
}
