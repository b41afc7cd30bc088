// A fixed collision model of a barrier, a deployed structure or a world static, with its pose.
#pragma once

#include "game_engine/core/Matrix.h"
#include "physics/PhysicsModelTypes.h"
#include "utils/InternedName.h"

#include <cstdint>

namespace platform {
class PhysModel;
}
class PhysicsOwner;

// Taken from the static-record pool; a record made afresh has every word 0 and the cookie "null".
struct StaticModelRecord {
    PhysicsModelType type = 0;
    platform::PhysModel* model = nullptr;
    // The model's world transform (row vectors, translation in the last row).
    Matrix transform{};
    // The template primitive the model was made from ("null" for barriers).
    InternedName cookie;
    // The client object that asked for a deploy model; null otherwise.
    PhysicsOwner* owner = nullptr;
    // A world static's identifier in its collision zone.
    uint32_t worldId = 0;
};
