// The bug report's code lists: names to codes and codes to names, as the bug report pane's choices use them.
#include "vlclient/social/BugReportLists.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Function pointers let the three lists share one table. A name outside its own list gives -1,
// even if another list has it: "sound" is bug type 3 but no location.
TEST(BugReportLists, NamesAndCodesGoBothWays)
{
    using Lookup = int32_t (*)(InternedName);
    const struct {
        Lookup lookup;
        const char* name;
        int32_t code;
    } rows[] = {
        {GetBugTypeCode, "crash", 0},
        {GetBugTypeCode, "art", 2},
        {GetBugTypeCode, "sound", 3},
        {GetBugTypeCode, "other", 5},
        {GetBugTypeCode, "invalid", -1},
        {GetBugRepeatableCode, "no", 0},
        {GetBugRepeatableCode, "yes", 1},
        {GetBugRepeatableCode, "invalid", -1},
        {GetBugRepeatableCode, "maybe", -1},
        {GetBugLocationCode, "zone", 0},
        {GetBugLocationCode, "shooting_gallery", 4},
        {GetBugLocationCode, "vehicles", 5},
        {GetBugLocationCode, "sound", -1},
    };
    // The name is streamed after the check because many rows share a code, so the numbers alone
    // would not tell which row failed.
    for (const auto& row : rows)
        EXPECT_EQ(row.lookup(InternedName(row.name)), row.code) << row.name;

    using Name = InternedName (*)(int32_t);
    // 6 and -1 lie outside each list. As -1 is also the code for an unknown name, a failed lookup
    // turned back into a name reads "invalid".
    for (Name name : {GetBugTypeName, GetBugRepeatableName, GetBugLocationName}) {
        EXPECT_EQ(name(6), InternedName("invalid"));
        EXPECT_EQ(name(-1), InternedName("invalid"));
    }
    EXPECT_EQ(GetBugTypeName(2), InternedName("art"));
    EXPECT_EQ(GetBugRepeatableName(1), InternedName("yes"));
    EXPECT_EQ(GetBugLocationName(1), InternedName("orbital_station"));
}

} // namespace
