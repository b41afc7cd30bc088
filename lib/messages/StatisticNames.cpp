// The built-in statistic names and the installed name source.
#include "messages/StatisticNames.h"

namespace {

// The position is the statistic's index, so the order must not change: 0 is "empire_issue" and 30
// is "capture_tower". A name beyond kCount does not compile, but one too few would leave a null
// pointer at the end.
const char* const kStatisticNames[BuiltInStatisticNames::kCount] = {
    "empire_issue",
    "agile_armor",
    "reinforced_armor",
    "infiltration_suit",
    "mechanized_assault_suit",
    "capture_facility",
    "capture_facility_assist",
    "door",
    "generator",
    "manned_turret",
    "respawn_tube",
    "terminals",
    "ams",
    "apc",
    "droppod",
    "dropship",
    "lightgunship",
    "lightning",
    "rirarodo",
    "mediumtransport",
    "mosquito",
    "prowler",
    "quadassault",
    "quadstealth",
    "threemanheavybuggy",
    "two_man_assault_buggy",
    "twomanheavybuggy",
    "twomanhoverbuggy",
    "vanguard",
    "ant",
    "capture_tower",
};

const StatisticNames* g_installed = nullptr;

} // namespace

const char* BuiltInStatisticNames::GetName(int32_t index) const
{
    // Indexes such as -1 and 31 get the text "null", not a null pointer.
    if (index < 0 || index >= kCount)
        return "null";
    return kStatisticNames[index];
}

const StatisticNames& CurrentStatisticNames()
{
    static const BuiltInStatisticNames builtIn;
    // The built-in object lives until the program ends. An installed source lasts only as long as
    // its owner keeps it, so fetch the reference anew instead of storing it.
    return g_installed != nullptr ? *g_installed : builtIn;
}

void InstallStatisticNames(const StatisticNames* names)
{
    g_installed = names;
}
