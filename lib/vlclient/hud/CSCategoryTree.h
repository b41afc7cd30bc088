// The customer-service category tree as the server sends it: markup whose root holds "csa:category"
// elements, each with "csa:subCategory" elements, both named by "name" and numbered by "id".
#pragma once

#include "utils/UIString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct CSCategory {
    UIString name;
    int32_t id = 0;
    std::vector<CSCategory> subCategories;
};

// Reading is bounded before the markup parser sees the text: at most kMaxTextBytes bytes and kMaxDepth
// nested elements, else no category at all. Elements marked "invalid" (any value but "false", letter case
// ignored) are left out, and so is one without a name or a whole decimal id in the 32-bit range; at most
// kMaxEntries categories, and as many sub-categories of each, are kept.
class CSCategoryTree {
public:
    static constexpr size_t kMaxTextBytes = 64 * 1024;
    static constexpr int kMaxDepth = 32;
    static constexpr size_t kMaxEntries = 256;

    // The categories of the text (its units above 255 end it); false when it is empty, too large, too deep
    // or not markup.
    static bool Parse(const UIString& text, std::vector<CSCategory>& out);
    // The whole decimal integer of the text (blanks before, a sign), within 32 bits.
    static bool ParseId(const char* text, int32_t& id);
    // The depth of element nesting the text reaches.
    static int NestingDepth(const std::string& text);
};
