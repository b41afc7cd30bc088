// The queued ray traces: three priority queues that spread line-of-sight and hit queries over frames.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Made once at engine start-up from the start-up record's six values; no ray is queued until ray queries
// land.
class RaytraceFactory : public EngineSingleton<RaytraceFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Raytracefactory;

    // The queues' capacities (high, normal, low priority) and the rays each processes per frame.
    RaytraceFactory(int32_t highCapacity, int32_t normalCapacity, int32_t lowCapacity, int32_t highBudget,
                    int32_t normalBudget, int32_t lowBudget)
        : configuration{highCapacity, normalCapacity, lowCapacity, highBudget, normalBudget, lowBudget}
    {
    }

    // The six values as given at creation.
    int32_t configuration[6];
};
