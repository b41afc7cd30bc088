// The template's bound and its primitive searches.
#include "physics/PhysicsModelTemplate.h"

#include <cmath>

// Keeps a template's raytrace box and the extent derived from it, and finds a primitive by its
// shape. A box from (-3, -1, 0) to (2, 1, 4) raises an extent of 0 to 4; a smaller box set later
// replaces the corners but leaves 4.
void PhysicsModelTemplate::SetRaytraceBound(const Vector3d& minimum, const Vector3d& maximum)
{
    boundMinimum = minimum;
    boundMaximum = maximum;
    for (float value : {minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z})
        if (std::fabs(value) > extent)
            extent = std::fabs(value);
}

PhysicsPrimitive* PhysicsModelTemplate::FirstBox() const
{
    for (const auto& [name, primitive] : primitives)
        if (primitive->box)
            return primitive.get();
    return nullptr;
}

PhysicsPrimitive* PhysicsModelTemplate::FirstSphere() const
{
    for (const auto& [name, primitive] : primitives)
        if (primitive->sphere)
            return primitive.get();
    return nullptr;
}
