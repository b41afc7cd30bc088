// Property name tables: names found in any ASCII case across their eight-byte words, and near misses refused.
#include "ui/core/UIPropertyTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UIPropertyTable, FindsEachNameInAnyCaseAndRefusesNearMisses)
{
    const UIPropertyTable table{"Size", "Location", "MinimumScrollExtent", "OnDeactivateEffector",
                                "Pack.Size", "A@B_1", "x"};
    const struct {
        std::string name;
        int id;
    } cases[] = {
        {"size", 0},
        {"SIZE", 0},
        {"LoCaTiOn", 1},
        {"minimumscrollextent", 2},       // past the first word
        {"ONDEACTIVATEEFFECTOR", 3},      // into the third word
        {"pack.size", 4},
        {"a@b_1", 5},
        {"X", 6},
        {"Locatio", UIPropertyTable::NotFound},
        {"Locations", UIPropertyTable::NotFound},
        {"MinimumScrollExtenT2", UIPropertyTable::NotFound},
        {"", UIPropertyTable::NotFound},
        // Bytes that differ from a name's only in the bit that tells a letter's cases apart are no letters.
        {std::string("Pack") + '\x0e' + "Size", UIPropertyTable::NotFound},
        {"a`b_1", UIPropertyTable::NotFound},
        {"a@b\x7f" "1", UIPropertyTable::NotFound},
        {"a@b_\x11", UIPropertyTable::NotFound},
        {std::string("Size\0", 5), UIPropertyTable::NotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.Find(c.name), c.id) << c.name;
        if (c.id != UIPropertyTable::NotFound) {
            EXPECT_EQ(UIPropertyTable::Hash(c.name), UIPropertyTable::Hash(table.GetName(c.id))) << c.name;
        }
    }
}

} // namespace
