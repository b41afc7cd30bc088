// The process-wide record pools of the physics simulation.
#pragma once

#include "physics/PhysicsPart.h"
#include "physics/RecordPool.h"
#include "physics/StaticModelRecord.h"

class PhysicsPools {
public:
    static constexpr size_t kStaticModelRecords = 512;
    static constexpr size_t kParts = 4096;

    // Made on first use, destroyed at exit.
    static PhysicsPools& Get();

    // Destroyed in the reverse order: parts before static model records.
    // Fixed collision models of barriers, deployed structures and world statics.
    RecordPool<StaticModelRecord> staticModels{kStaticModelRecords};
    // The bodies, aggregates, members and joints of every physics instance.
    RecordPool<PhysicsPart> parts{kParts};
};
