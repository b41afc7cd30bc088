// Placing and orienting template primitives and adding their texture transforms.
#include "physics/PhysicsPrimitive.h"

#include "physics/PhysicsTrace.h"

// Applies placement, orientation and texture transforms to one template primitive, keeping its
// shape record in step with its stored position. A primitive that holds only a constraint gets the
// position alone.
void PhysicsPrimitive::SetPosition(float x, float y, float z)
{
    position.Set(x, y, z);
    const float p[3] = {x, y, z};
    if (cylinder) {
        for (int axis = 0; axis < 3; ++axis)
            cylinder->centre[axis] = p[axis];
    } else if (sphere) {
        for (int axis = 0; axis < 3; ++axis)
            sphere->centre[axis] = p[axis];
    } else if (box) {
        for (int axis = 0; axis < 3; ++axis) {
            // Half the side is taken before either corner is overwritten, so the size survives: 0
            // to 4 moved to 10 becomes 8 to 12.
            const float half = (box->maximum[axis] - box->minimum[axis]) / 2.0f;
            box->minimum[axis] = p[axis] - half;
            box->maximum[axis] = p[axis] + half;
        }
    }
}

void PhysicsPrimitive::Set(float x, float y, float z)
{
    orientation.Set(x, y, z);
    if (!box)
        PhysicsTrace("PhysicsPrimitive::Set Orientation Not Supported for Non Box types");
}

bool PhysicsPrimitive::AddTextureTransform(InternedName material, InternedName axis, InternedName texcoord,
                                           float factor)
{
    // The count is also the next free index, so it must stay within the array.
    if (textureTransformCount >= kMaxTextureTransforms)
        return false;
    textureTransforms[textureTransformCount++] = {material, axis, texcoord, factor};
    return true;
}
