// The statistic type catalogue: the 31 kinds of player statistic the server reports, with their categories
// and names, built on first use. Once built it is the source of the statistic names that message dumps
// print.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

// Indexes run from 0 to kStatisticTypeCount - 1.
constexpr int32_t kStatisticTypeCount = 31;

// Categories.
enum StatisticCategory : int32_t {
    kStatisticArmor = 0,
    kStatisticCaptures = 1,
    kStatisticFacilityObjects = 2,
    kStatisticVehicles = 3,
};

// Builds the catalogue unless it is built, and installs it as the message dumps' statistic names.
void BuildStatisticCatalog();
// -1 outside 0..30.
int32_t GetStatisticCategory(int32_t index);
// The index of the type with that name (names match without regard to ASCII case); -1 when none has it.
int32_t GetStatisticIndex(InternedName name);
// "null" outside 0..30.
InternedName GetStatisticName(int32_t index);
