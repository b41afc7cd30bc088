// The contact records of the simple physics and the state every world shares: the contact pool, the
// counter of running steps and predictions, and the list a body's contact query returns.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class FastPhysicsObject;

// One contact of body A with body B, or with world geometry when B is null.
struct FastPhysicsContact {
    bool active;       // cleared for an edge contact that lies in the plane of a face contact
    bool worldContact; // against a zone triangle
    bool edgeContact;  // A's centre does not project inside the triangle
    Vector3d point;    // for triangles always; for bodies and zone primitives when asked for
    FastPhysicsContact* next;
    Vector3d
        separation; // from B's centre, the primitive's centre or axis point, or the triangle point to A's
    float restitution;
    float friction;
    float inverseMassSum; // 1 / (mass A + mass B) for the pairs of a whole-world pass; 0 otherwise
    FastPhysicsObject* bodyA;
    FastPhysicsObject* bodyB;
};

// One entry of a body's contact list.
struct FastPhysicsContactEntry {
    Vector3d separation;
    Vector3d point;
    FastPhysicsObject* other; // null for world geometry
};

struct FastPhysicsContactList {
    int32_t count;
    FastPhysicsContactEntry* entries;
};

// Shared by all worlds and used on the main thread only: every sub-step and contact query fills the pool
// anew, and the running counter keeps steps and predictions from nesting anywhere.
struct FastPhysicsShared {
    static constexpr int32_t kPoolSize = 4000;
    static constexpr int32_t kMaxListedContacts = 256;

    // Body pairs fill the list from the front, world geometry from the back; count is the total once a
    // pass has joined them.
    FastPhysicsContact pool[kPoolSize];
    FastPhysicsContact* list[kPoolSize];
    int32_t count = 0;
    int32_t running = 0;
    FastPhysicsContactEntry listed[kMaxListedContacts];
    FastPhysicsContactList listedContacts{0, listed};

    static FastPhysicsShared& Get();
    // Forgets every contact and running step; for tests that stop in the middle of one.
    static void Reset();
};
