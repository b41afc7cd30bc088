// The keyword dispatch of the inventory object definition.
#include "game_objects/definitions/InventoryObjectProperties.h"

#include <cstring>

namespace {

// Routes each keyword of an inventory object definition through handlers tried in a fixed order:
// numbered zoom keys, flag bits, the name list, then the member table. A key that none of them
// claims goes on to GameObjectProperties. The tables are function-local statics, built on first
// use and shared by all definitions.
struct FlagKeyword {
    InternedName key;
    uint32_t bit;
};

// The trailing comma lets the keyword list expand straight into a braced initialiser. The key is
// the member's own name, so renaming a member renames its keyword.
#define INVENTORY_OBJECT_ROW(member, type, def, parser)                                                      \
    KEYWORD_ROW(InventoryObjectProperties, member, parser),
#define INVENTORY_OBJECT_FLAG(keyword, bit)                                                                  \
    FlagKeyword{InternedName(#keyword), InventoryObjectProperties::bit},

const std::vector<KeywordRow<InventoryObjectProperties>>& Keywords()
{
    static const std::vector<KeywordRow<InventoryObjectProperties>> rows{
        INVENTORY_OBJECT_PROPERTIES_KEYWORDS(INVENTORY_OBJECT_ROW)};
    return rows;
}

const std::vector<FlagKeyword>& FlagKeywords()
{
    static const std::vector<FlagKeyword> rows{
        INVENTORY_OBJECT_PROPERTIES_FLAG_KEYWORDS(INVENTORY_OBJECT_FLAG)};
    return rows;
}

const InternedName& UseableObjectTypesKey()
{
    static const InternedName key("useable_object_types");
    return key;
}

constexpr const char* kZoomLevelPrefix = "zoomlevel";

} // namespace

InventoryObjectProperties::~InventoryObjectProperties() = default;

void InventoryObjectProperties::SetProperty(InternedName key, const char* text)
{
    // A key with this prefix ends here in every case: a bad level or number returns without
    // reaching the tables or the base.
    if (KeyHasPrefix(key, kZoomLevelPrefix)) {
        float value = 0.0f;
        const std::optional<int32_t> level =
            ParseKeyIndex(key.Text() + std::strlen(kZoomLevelPrefix), 0, kMaxZoomLevel, true);
        if (!level || !ParseFloat(text, value))
            return;
        const size_t index = static_cast<size_t>(*level);
        // The list starts with one entry, so a first key for level 3 resizes it to four, and
        // levels 1 and 2 then read 0.0 until their own keys arrive.
        if (zoom_levels.size() < index + 1)
            zoom_levels.resize(index + 1, 0.0f);
        zoom_levels[index] = value;
        return;
    }
    for (const FlagKeyword& flag : FlagKeywords()) {
        if (flag.key == key) {
            ParseFlag(text, inventory_flags, flag.bit);
            return;
        }
    }
    if (key == UseableObjectTypesKey()) {
        ParseNameList(text, useable_object_types);
        return;
    }
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    GameObjectProperties::SetProperty(key, text);
}

float InventoryObjectProperties::GetZoomLevel(size_t index) const
{
    return index < zoom_levels.size() ? zoom_levels[index] : 1.0f;
}
