// The process-wide record pools of the physics simulation.
#pragma once

#include "physics/PhysicsPart.h"
#include "physics/PhysicsZone.h"
#include "physics/RecordPool.h"
#include "physics/StaticModelRecord.h"

class PhysicsPools {
public:
    static constexpr size_t kStaticModelRecords = 512;
    static constexpr size_t kParts = 4096;
    static constexpr size_t kZones = 512;

    // Made on first use, destroyed at exit.
    static PhysicsPools& Get();

    // Destroyed in the reverse order: zones, parts, then static model records. The zones' engine zones are
    // given back by their holders (the engine may be gone at exit).

    // Fixed collision models of barriers, deployed structures and world statics.
    RecordPool<StaticModelRecord> staticModels{kStaticModelRecords};
    // The bodies, aggregates, members and joints of every physics instance.
    RecordPool<PhysicsPart> parts{kParts};
    // The collision zones of active instances, the player and the ground queries.
    RecordPool<PhysicsZone> zones{kZones};
};
