// What the world and the game's map code ask of the 3D engine, under the engine's own member names, so that
// they can run against a recording engine in tests.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;

class WorldEngine {
public:
    virtual ~WorldEngine() = default;

    // The position of a named part of a mesh system in the mesh's own space, and its angles; false when the
    // handle is no mesh system or the part does not exist.
    virtual bool LocateMeshSystemPosition(EngineHandle* meshSystem, InternedName partName, Vector3d& position,
                                          int32_t angles[3]) = 0;
    // Queues a wire sphere for debugging, drawn for the given time.
    virtual void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime) = 0;
};
