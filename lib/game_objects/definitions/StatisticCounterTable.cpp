// The player statistic counter block.
#include "game_objects/definitions/StatisticCounterTable.h"

#include <cstring>

// Keeps the counters in one fixed array that starts zeroed, and hands out pointers into it, so
// callers read and write a counter in place.
StatisticCounterTable::StatisticCounterTable()
{
    BuildStatisticCatalog();
    Reset();
}

StatisticCounterTable::~StatisticCounterTable() = default;

void StatisticCounterTable::Reset()
{
    std::memset(m_counters, 0, sizeof(m_counters));
}

uint32_t* StatisticCounterTable::Counter(int32_t statistic, int32_t counter, int32_t empire)
{
    // The cast to const selects the const overload, which holds the range checks; removing const
    // again is valid because this object is not const.
    return const_cast<uint32_t*>(
        static_cast<const StatisticCounterTable*>(this)->Counter(statistic, counter, empire));
}

const uint32_t* StatisticCounterTable::Counter(int32_t statistic, int32_t counter, int32_t empire) const
{
    if (statistic < 0 || statistic >= kStatisticTypeCount || counter < 0 || counter >= kCountersPerType ||
        empire < 0 || empire >= kEmpires)
        return nullptr;
    return &m_counters[statistic][counter][empire];
}
