// One body, aggregate, aggregate member or joint of a physics instance, taken from the process-wide pool.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"
#include "platform/physkit/PhysMatrix.h"
#include "utils/InternedName.h"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace platform {
class PhysBody;
class PhysCarWheel;
class PhysGeometry;
class PhysModel;
class PhysRelativePose;
class PhysSlider;
} // namespace platform

// A record made afresh has the values below: names "null", no kit objects, identity transforms and the
// widest offset limits.
struct PhysicsPart {
    // Bone-write axes, in the order of the primitive's bone-write lists.
    enum Axis { kAxisX, kAxisY, kAxisZ, kAxisU, kAxisV, kAxisW, kAxisCount };

    // The primitive's key; "aggregate" or "aggregate<n>" for aggregates; a secondary member's cookie.
    InternedName name;
    InternedName cookie;
    // The body's collision model (an aggregate part's is the aggregate's); null for joints and members.
    platform::PhysModel* model = nullptr;
    // On the root part of an instance with a primary aggregate: the aggregate's model.
    platform::PhysModel* aggregateModel = nullptr;
    platform::PhysGeometry* aggregateGeometry = nullptr;
    platform::PhysCarWheel* carWheel = nullptr;
    platform::PhysRelativePose* relativePose = nullptr;
    platform::PhysSlider* prismatic = nullptr;
    platform::PhysSlider* spring = nullptr;
    platform::PhysGeometry* geometry = nullptr;
    // The body this part made (single bodies and aggregates), which it destroys.
    platform::PhysBody* body = nullptr;
    // The geometry was made for this part alone (not shared through its type's cache): the part destroys it.
    bool ownsGeometry = false;
    int32_t bone = 0;
    int32_t driverBone = 0;
    // Raised by the contact rules, cleared before each kit step.
    uint16_t contactCount = 0;
    std::vector<int32_t> boneWrites[kAxisCount];
    Vector3d referencePosition;
    Vector3d collisionBoneOffset;
    Vector3d centreOfMassOffset;
    Vector3d offsetHighLimit{FLT_MAX, FLT_MAX, FLT_MAX};
    Vector3d offsetLowLimit{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    // The part's pose relative to its body (root parts and aggregate members).
    Matrix localTransform = IdentityMatrix();
    // Written by the kit from the body's pose and the local transform.
    platform::PhysMatrix worldTransform = platform::PhysMatrix::Identity();
    int32_t isAggregate = 0;
    int32_t secondaryAggregateIndex = 0;
    std::vector<PhysicsPart*> members;

    static Matrix IdentityMatrix()
    {
        Matrix identity;
        identity.SetIdentity();
        return identity;
    }
};
