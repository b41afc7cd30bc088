// The terminal definition's keys and its order catalogue.
#include "game_objects/definitions/TerminalProperties.h"

#include "utils/AsciiCase.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace {

// Turns the key and text pairs of a terminal definition into typed members and a list of sale
// offers. SetProperty is the entry point: keys starting with "forsale" go to AddOrderEntry, others
// go through the keyword table, and both kinds then reach the base class. AddOrderEntry takes the
// item from the key and passes each word of the text to ApplyOrderWord, which sets the conditions
// of the offer. The const queries only read what was stored this way.
#define TERMINAL_ROW(member, type, def, parser) KEYWORD_ROW(TerminalProperties, member, parser),

const std::vector<KeywordRow<TerminalProperties>>& Keywords()
{
    // Built on the first call and shared by every terminal definition.
    static const std::vector<KeywordRow<TerminalProperties>> rows{TERMINAL_PROPERTIES_KEYWORDS(TERMINAL_ROW)};
    return rows;
}

constexpr std::string_view kForSale = "forsale";

bool StartsWithNoCase(std::string_view word, std::string_view prefix)
{
    if (word.size() < prefix.size())
        return false;
    // The size check above keeps word[i] in range.
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiToLower(word[i]) != AsciiToLower(prefix[i]))
            return false;
    }
    return true;
}

// Applies one word of an offer's text to the entry; words of no known form are ignored.
void ApplyOrderWord(std::string_view word, OrderEntry& entry)
{
    constexpr std::string_view kOrderType = "ordertype_";
    constexpr std::string_view kArmorId = "armorID_";
    constexpr std::string_view kEmpire = "empire_";
    if (StartsWithNoCase(word, kOrderType)) {
        // The copy into a string supplies the terminating zero that a string_view does not
        // promise.
        entry.order_type = InternedName(std::string(word.substr(kOrderType.size())).c_str());
    } else if (StartsWithNoCase(word, kArmorId)) {
        int32_t id = 0;
        // ParseLong always writes, so "armorID_" without a number stores 0, not the default -1.
        ParseLong(std::string(word.substr(kArmorId.size())).c_str(), id);
        entry.armor_id = id;
    } else if (StartsWithNoCase(word, kEmpire)) {
        // An unknown suffix sets -1, which also undoes an empire set by an earlier word.
        const std::string_view empire = word.substr(kEmpire.size());
        if (AsciiEqualsNoCase(empire, "tr"))
            entry.empire = 0;
        else if (AsciiEqualsNoCase(empire, "nc"))
            entry.empire = 1;
        else if (AsciiEqualsNoCase(empire, "vs"))
            entry.empire = 2;
        else
            entry.empire = -1;
    } else if (StartsWithNoCase(word, "tech_plant")) {
        // Only the beginning is compared, so a longer word such as "tech_plant_x" counts too.
        entry.needs_tech_plant = true;
    } else if (StartsWithNoCase(word, "no_AMS")) {
        entry.ams_allowed = false;
    }
}

} // namespace

TerminalProperties::~TerminalProperties() = default;

void TerminalProperties::SetProperty(InternedName key, const char* text)
{
    if (KeyHasPrefix(key, "forsale"))
        AddOrderEntry(key, text);
    else
        DispatchKeyword(Keywords(), *this, key, text);
    GameObjectProperties::SetProperty(key, text);
}

void TerminalProperties::AddOrderEntry(InternedName key, const char* text)
{
    const size_t index = static_cast<size_t>(mOrderEntryCount);
    ++mOrderEntryCount;
    if (mOrderEntries.size() < index + 1)
        mOrderEntries.resize(index + 1);
    if (!mOrderEntries[index])
        mOrderEntries[index] = std::make_unique<OrderEntry>();
    OrderEntry& entry = *mOrderEntries[index];

    // The digits after "forsale" only tell the keys apart; one separator follows them, then the item.
    std::string_view rest = std::string_view(key.Text()).substr(kForSale.size());
    // For "forsale12_medkit" the rest is "12_medkit"; two digits are dropped, leaving "_medkit",
    // and the item becomes "medkit".
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    rest.remove_prefix(digits);
    // The first character left is skipped as the separator, whatever it is. With nothing after it,
    // as in "forsale3" or "forsale3_", the item stays "null".
    if (rest.size() > 1)
        entry.item = InternedName(std::string(rest.substr(1)).c_str());

    std::vector<std::string> words;
    SplitWords(text, words);
    // Words apply in order and later ones override: "empire_tr empire_vs" ends with empire 2.
    for (const std::string& word : words)
        ApplyOrderWord(word, entry);
}

bool TerminalProperties::IsForSale(InternedName item) const
{
    for (const std::unique_ptr<OrderEntry>& entry : mOrderEntries) {
        // An entry whose key named no item holds "null", so a query for that name matches it.
        if (entry && entry->item == item)
            return true;
    }
    return false;
}

float TerminalProperties::GetMaxResourceLevel(int32_t buildingType) const
{
    switch (buildingType) {
    case 1:
        return amp_station_max_resource_level;
    case 2:
        return comm_station_max_resource_level;
    case 3:
        return cryo_facility_max_resource_level;
    case 4:
        return tech_plant_max_resource_level;
    case 5:
        return dropship_center_max_resource_level;
    default:
        return 0.0f;
    }
}
