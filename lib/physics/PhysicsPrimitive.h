// One body or constraint of a physics model template, as the phys_ commands describe it.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "physics/PhysicsConstraints.h"
#include "physics/PhysicsShapes.h"
#include "utils/InternedName.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

// A texture coordinate that follows a body's motion along an axis (kept for the instance builder).
struct TextureTransform {
    InternedName material;
    InternedName axis;
    InternedName texcoord;
    float factor = 0.0f;
};

// The add command that makes a primitive gives it exactly one shape or constraint record.
class PhysicsPrimitive {
public:
    static constexpr int kMaxTextureTransforms = 3;
    // Bone-write axes, in the order of the bone-write lists.
    enum Axis { kAxisX, kAxisY, kAxisZ, kAxisU, kAxisV, kAxisW, kAxisCount };

    // Stores the position and moves the shape there: a cylinder's or sphere's centre, or the box re-centred
    // on it with its size kept.
    void SetPosition(float x, float y, float z);
    // Stores the orientation (radians); only boxes support one, so for any other shape the trace says so
    // (the values are stored all the same).
    void Set(float x, float y, float z);
    // Fills the next texture transform; false (nothing stored) once all three are in use.
    bool AddTextureTransform(InternedName material, InternedName axis, InternedName texcoord, float factor);

    Vector3d position;
    Vector3d orientation;
    Vector3d collisionBoneOffset;
    Vector3d centreOfMassOffset;
    Vector3d offsetLowLimit{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    Vector3d offsetHighLimit{FLT_MAX, FLT_MAX, FLT_MAX};
    float mass = 0.0f;
    InternedName cookie;
    InternedName material;
    // Set by the box, sphere and cylinder commands; constraints keep "null".
    InternedName name;
    InternedName driverBone;
    std::vector<InternedName> boneWrites[kAxisCount];
    TextureTransform textureTransforms[kMaxTextureTransforms];
    int32_t textureTransformCount = 0;

    std::unique_ptr<CylinderShape> cylinder;
    std::unique_ptr<SphereShape> sphere;
    std::unique_ptr<BoxShape> box;
    std::unique_ptr<CarWheelConstraint> carWheel;
    std::unique_ptr<RPROConstraint> rpro;
    std::unique_ptr<PrismaticConstraint> prismaticWheel;
    std::unique_ptr<SpringConstraint> springWheel;

    bool aggregate = false;
};
