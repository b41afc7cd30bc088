// The contact records of the collision stage as the contact callback of a material pair sees them: what two
// models touch with, the contact point being turned into a dynamics contact, and that dynamics contact with
// the forces the step gave it.
#pragma once

#include "platform/physkit/PhysContactParams.h"

#include <cstdint>

namespace platform {

class PhysBody;
class PhysGeometry;
class PhysModel;

// One point where two models touch. The normal points from model 2 into model 1; the separation is negative
// while the models interpenetrate. Each element names what was touched on its side: the member of an
// aggregate, or the triangle of a triangle list; -1 when the side is one plain shape.
struct PhysCollisionContact {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float separation = 0.0f;
    int element1 = -1;
    int element2 = -1;
};

// Every point found between one pair of models in one step. A model with a body comes first when the other
// is fixed.
struct PhysIntersectResult {
    PhysModel* model1 = nullptr;
    PhysModel* model2 = nullptr;
    const PhysCollisionContact* contacts = nullptr;
    int count = 0;
    // The unit mean of the contacts' normals.
    float normal[3] = {0.0f, 0.0f, 1.0f};
};

// A dynamics contact: what the solver is given for one kept contact point. Body 1 is pushed along the normal,
// body 2 against it; a fixed side has no body. The parameters start as the pair of materials says and may be
// changed for this contact alone. The friction direction (zero: the solver's choice) is the primary friction
// direction; the surface velocity is the velocity that body 1's surface is held to relative to body 2's along
// the contact plane, and counts as set when its squared length exceeds 1e-12. After the step, the forces and
// torques that the contact put on each body (about its centre of mass) are filled in.
struct PhysContact {
    PhysBody* body1 = nullptr;
    PhysBody* body2 = nullptr;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float penetration = 0.0f;
    PhysContactParams params;
    uint32_t userWord = 0;
    float frictionDirection[3] = {0.0f, 0.0f, 0.0f};
    float surfaceVelocity[3] = {0.0f, 0.0f, 0.0f};
    float force1[3] = {0.0f, 0.0f, 0.0f};
    float torque1[3] = {0.0f, 0.0f, 0.0f};
    float force2[3] = {0.0f, 0.0f, 0.0f};
    float torque2[3] = {0.0f, 0.0f, 0.0f};

    bool HasSurfaceVelocity() const
    {
        return surfaceVelocity[0] * surfaceVelocity[0] + surfaceVelocity[1] * surfaceVelocity[1] +
                   surfaceVelocity[2] * surfaceVelocity[2] >
               1e-12f;
    }
};

// The geometry of a touched element of a model: the aggregate's member, else the model's own geometry.
const PhysGeometry* ElementGeometry(const PhysModel* model, int element);

// Called once per contact point during the collision stage of a step, with the context given when the
// callback was set, the pair's result, the point and the dynamics contact made for it. True keeps the
// contact; false drops it.
using PhysContactCallback = bool (*)(void* context, const PhysIntersectResult& result,
                                     const PhysCollisionContact& point, PhysContact& contact);

} // namespace platform
