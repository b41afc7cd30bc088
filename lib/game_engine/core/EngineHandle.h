// The handle through which the game refers to an engine object, and the object type codes it carries.
#pragma once

#include <cstdint>

// Type codes of the objects the game may hold. Codes 2 and 26 are not used.
enum EngineHandleType : int32_t {
    EHT_MESH_SEQUENCE = 0,
    EHT_MESH_SYSTEM = 1,
    EHT_EFFECTOR = 3,
    EHT_MESH_STATE = 4,
    EHT_EFFECT_PACKAGE = 5,
    EHT_COLLISION_REPRESENTATION = 6,
    EHT_ANIMATION = 7,
    EHT_LEAF_NODE = 8,
    EHT_QUAD_TREE = 9,
    EHT_MATERIAL = 10,
    EHT_SPHERE_PACK = 11,
    EHT_SPHERE_PACK_FACTORY = 12,
    EHT_VERTEX_BUFFER = 13,
    EHT_MESH = 14,
    EHT_EFFECT = 15,
    EHT_ANIMATION_SYSTEM = 16,
    EHT_PORTAL_REGION = 17,
    EHT_PORTAL_SYSTEM = 18,
    EHT_TEXTURE = 19,
    EHT_DYNAMIC_LIGHT = 20,
    EHT_LIGHT = 21,
    EHT_BONE_TEMPLATE = 22,
    EHT_COLLISION_ZONE = 23,
    EHT_PORTAL_MEMBERSHIP = 24,
    EHT_FAST_PHYSICS_OBJECT = 25,
    EHT_FLAT_FILE = 27,
    EHT_UBER_MESH = 28,
    // Written into the type field when the object is released, so a handle kept afterwards fails every check.
    EHT_RELEASED = -1,
};

// An engine object carries its own handle: object points at the object itself (null when empty), type is the
// object's code. The game keeps the handle's address and hands it back.
struct EngineHandle {
    void* object;
    int32_t type;
};
