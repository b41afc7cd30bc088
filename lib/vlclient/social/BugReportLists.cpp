// The bug report's code lists.
#include "vlclient/social/BugReportLists.h"

#include <span>
#include <vector>

namespace {

// Translates between codes and interned names by linear search through three small fixed tables.
// Every lookup calls its list's build function first, so callers need no set-up and may start with
// any of them.
struct Row {
    int32_t code;
    const char* name;
};

constexpr Row kBugTypes[] = {{-1, "invalid"}, {0, "crash"},    {1, "gameplay"}, {2, "art"},
                             {3, "sound"},    {4, "hardware"}, {5, "other"}};
constexpr Row kRepeatable[] = {{-1, "invalid"}, {0, "no"}, {1, "yes"}};
constexpr Row kLocations[] = {{-1, "invalid"},  {0, "zone"},   {1, "orbital_station"},
                              {2, "sanctuary"}, {3, "combat"}, {4, "shooting_gallery"},
                              {5, "vehicles"}};

struct Pair {
    int32_t code;
    InternedName name;
};

// A table's rows with their names interned, in table order, made once.
struct CodeList {
    std::vector<Pair> pairs;
    bool built = false;

    // The flag keeps a second call from appending the rows again; the rows of the first call stay
    // for good.
    void Build(std::span<const Row> rows)
    {
        if (built)
            return;
        for (const Row& row : rows)
            pairs.push_back({row.code, InternedName(row.name)});
        built = true;
    }
    int32_t CodeOf(InternedName name) const
    {
        for (const Pair& pair : pairs)
            if (pair.name == name)
                return pair.code;
        // The same answer as for the "invalid" row. Test for failure against -1, not 0, because 0
        // is a real code such as "crash".
        return -1;
    }
    InternedName NameOf(int32_t code) const
    {
        for (const Pair& pair : pairs)
            if (pair.code == code)
                return pair.name;
        // Made from the literal, not taken from a row, so it does not depend on the list's
        // contents.
        return InternedName("invalid");
    }
};

// Returned by reference so that what Build adds is still there at the next lookup. The list is
// constructed on the first call.
CodeList& BugTypes()
{
    static CodeList list;
    return list;
}

CodeList& Repeatable()
{
    static CodeList list;
    return list;
}

CodeList& Locations()
{
    static CodeList list;
    return list;
}

} // namespace

void BuildBugTypeList()
{
    BugTypes().Build(kBugTypes);
}

void BuildBugRepeatableList()
{
    Repeatable().Build(kRepeatable);
}

void BuildBugLocationList()
{
    Locations().Build(kLocations);
}

int32_t GetBugTypeCode(InternedName name)
{
    BuildBugTypeList();
    return BugTypes().CodeOf(name);
}

int32_t GetBugRepeatableCode(InternedName name)
{
    BuildBugRepeatableList();
    return Repeatable().CodeOf(name);
}

int32_t GetBugLocationCode(InternedName name)
{
    BuildBugLocationList();
    return Locations().CodeOf(name);
}

InternedName GetBugTypeName(int32_t code)
{
    BuildBugTypeList();
    return BugTypes().NameOf(code);
}

InternedName GetBugRepeatableName(int32_t code)
{
    BuildBugRepeatableList();
    return Repeatable().NameOf(code);
}

InternedName GetBugLocationName(int32_t code)
{
    BuildBugLocationList();
    return Locations().NameOf(code);
}
