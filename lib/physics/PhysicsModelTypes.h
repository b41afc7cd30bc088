// The model types: the template names the game knows, each with its type number and model cost.
#pragma once

#include <cstdint>

// 0..53 by the table; -1 for a name the table does not hold.
using PhysicsModelType = int32_t;

struct PhysicsModelTypeEntry {
    const char* name;
    PhysicsModelType type;
    // Collision models an instance of the type needs.
    int32_t cost;
};

class PhysicsModelTypes {
public:
    static constexpr PhysicsModelType kNone = -1;
    // The type a type record carries until it is given one of 0..53.
    static constexpr PhysicsModelType kNoType = 54;
    static constexpr PhysicsModelType kFirstBarrier = 45;
    static constexpr PhysicsModelType kLastBarrier = 51;
    static constexpr PhysicsModelType kDropshipFixed = 52;
    static constexpr PhysicsModelType kAmsFixed = 53;
    static constexpr int kEntryCount = 57;

    // The table in its order; several names may share a type.
    static const PhysicsModelTypeEntry* Entries();
    // The cost of a type; 0 for kNone or a number outside the table.
    static int32_t Cost(PhysicsModelType type);
    static bool IsBarrier(PhysicsModelType type) { return type >= kFirstBarrier && type <= kLastBarrier; }
};
