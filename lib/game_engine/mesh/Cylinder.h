// Vertical cylinders and the ray-cylinder intersection.
#pragma once

#include "game_engine/core/Vector3d.h"

// Where the ray from start along the unit direction crosses the infinite cylinder of the given radius around
// the axis through base (unit axis): entry and exit as distances along the ray. A ray parallel to the axis
// reports -1e21 and +1e21 and answers whether it runs within the radius.
bool IntersectRayCylinder(const Vector3d& start, const Vector3d& direction, const Vector3d& base,
                          const Vector3d& axis, float radius, float& entry, float& exit);

// A cylinder standing on its base point along z. The ray test uses the base and the radius only; callers
// check the height themselves.
struct Cylinder {
    Vector3d base;
    float height = 0.0f;
    float radius = 0.0f;
    float radiusSquared = 0.0f;

    bool IntersectRay(const Vector3d& start, const Vector3d& direction, Vector3d& entryPoint,
                      Vector3d& exitPoint) const;
};
