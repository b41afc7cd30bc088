// A block of player statistic counters: per statistic type, two counters per empire.
#pragma once

#include "game_objects/definitions/StatisticCatalog.h"

#include <cstdint>

class StatisticCounterTable {
public:
    static constexpr int32_t kCountersPerType = 2;
    static constexpr int32_t kEmpires = 3;
    static constexpr int32_t kCounterCount = kStatisticTypeCount * kCountersPerType * kEmpires;

    // Builds the statistic catalogue when needed; every counter starts at 0.
    StatisticCounterTable();
    virtual ~StatisticCounterTable();

    // Sets every counter to 0.
    void Reset();

    // The counter of a statistic type, counter 0 or 1 and empire 0 to 2; null when any index is outside,
    // as one from a server message may be.
    uint32_t* Counter(int32_t statistic, int32_t counter, int32_t empire);
    const uint32_t* Counter(int32_t statistic, int32_t counter, int32_t empire) const;

private:
    uint32_t m_counters[kStatisticTypeCount][kCountersPerType][kEmpires];
};
