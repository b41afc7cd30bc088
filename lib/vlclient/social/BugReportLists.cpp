// The bug report's code lists.
#include "vlclient/social/BugReportLists.h"

#include <span>

namespace {

struct Row {
    const char* name;
    int32_t code;
};

constexpr Row kBugTypes[] = {{"invalid", -1}, {"crash", 0},    {"gameplay", 1}, {"art", 2},
                             {"sound", 3},    {"hardware", 4}, {"other", 5}};
constexpr Row kRepeatable[] = {{"invalid", -1}, {"no", 0}, {"yes", 1}};
constexpr Row kLocations[] = {{"invalid", -1},  {"zone", 0},   {"orbital_station", 1},
                              {"sanctuary", 2}, {"combat", 3}, {"shooting_gallery", 4},
                              {"vehicles", 5}};

int32_t CodeOf(std::span<const Row> rows, InternedName name)
{
    for (const Row& row : rows)
        if (InternedName(row.name) == name)
            return row.code;
    return -1;
}

InternedName NameOf(std::span<const Row> rows, int32_t code)
{
    for (const Row& row : rows)
        if (row.code == code)
            return InternedName(row.name);
    return InternedName("invalid");
}

} // namespace

int32_t GetBugTypeCode(InternedName name)
{
    return CodeOf(kBugTypes, name);
}

int32_t GetBugRepeatableCode(InternedName name)
{
    return CodeOf(kRepeatable, name);
}

int32_t GetBugLocationCode(InternedName name)
{
    return CodeOf(kLocations, name);
}

InternedName GetBugTypeName(int32_t code)
{
    return NameOf(kBugTypes, code);
}

InternedName GetBugRepeatableName(int32_t code)
{
    return NameOf(kRepeatable, code);
}

InternedName GetBugLocationName(int32_t code)
{
    return NameOf(kLocations, code);
}
