// The names of the player's statistics as the statistics message dump prints them, behind a small interface
// that the statistic catalogue implements once it is loaded.
#pragma once

#include <cstdint>

class StatisticNames {
public:
    virtual ~StatisticNames() = default;
    // The statistic's name for a valid index, "null" for any other.
    virtual const char* GetName(int32_t index) const = 0;
};

// The built-in table of the 31 statistics (indexes 0 to 30).
class BuiltInStatisticNames : public StatisticNames {
public:
    static constexpr int32_t kCount = 31;
    const char* GetName(int32_t index) const override;
};

// The names the dumps use: the installed source, or the built-in table when none is installed.
const StatisticNames& CurrentStatisticNames();
// Installs a source (null restores the built-in table). The caller keeps it alive while installed.
void InstallStatisticNames(const StatisticNames* names);
