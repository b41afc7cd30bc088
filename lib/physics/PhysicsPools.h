// The process-wide record pools of the physics simulation.
#pragma once

#include "physics/RecordPool.h"
#include "physics/StaticModelRecord.h"

class PhysicsPools {
public:
    static constexpr size_t kStaticModelRecords = 512;

    // Made on first use, destroyed at exit.
    static PhysicsPools& Get();

    // Fixed collision models of barriers, deployed structures and world statics.
    RecordPool<StaticModelRecord> staticModels{kStaticModelRecords};
};
