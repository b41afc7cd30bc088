// What every collision model carries as its user data: its instance or its fixed record, and its kind.
#pragma once

#include <cstdint>

class Physics;
struct StaticModelRecord;

// Static kinds of fixed models.
enum StaticKind : int32_t {
    kStaticKindInstance = 0,
    // Barriers of barrier kinds 0..6 carry 1..7.
    kStaticKindFirstBarrier = 1,
    kStaticKindDropshipFixed = 8,
    kStaticKindAmsFixed = 9,
    kStaticKindWorldTriangles = 10,
    kStaticKindWorldStatic = 11,
};

// Owned by its model and deleted with it.
struct CollisionUserData {
    Physics* instance = nullptr;
    int32_t staticKind = kStaticKindInstance;
    StaticModelRecord* record = nullptr;
};
