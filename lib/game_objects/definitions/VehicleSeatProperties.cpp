// The sub-key dispatch of a vehicle seat and its armour rules.
#include "game_objects/definitions/VehicleSeatProperties.h"

#include "utils/AsciiCase.h"

#include <cstring>
#include <string_view>

namespace {

// Reads the sub-keys of one vehicle seat and keeps its allowed armour types as a bit mask.
// SetProperty tries the keyword table, then the two integer lists and the armour words, and leaves
// the rest to the base class. The armour words, SetArmorAllowed and IsArmorAllowed all work on the
// same mask, which starts from the header's default.
#define SEAT_ROW(member, type, def, parser) KEYWORD_ROW(VehicleSeatProperties, member, parser),

const std::vector<KeywordRow<VehicleSeatProperties>>& Keywords()
{
    static const std::vector<KeywordRow<VehicleSeatProperties>> rows{
        VEHICLE_SEAT_PROPERTIES_KEYWORDS(SEAT_ROW)};
    return rows;
}

const InternedName kWeaponMountPointIndexesKey("weaponmountpointindexes");
const InternedName kDuplicateIndexesKey("duplicateindexes");
const InternedName kValidArmorTypesKey("validarmortypes");

// The armour codes by their three letters, with the bit each stands for.
struct ArmorCode {
    const char* letters;
    uint32_t bit;
};
const ArmorCode kArmorCodes[] = {
    {"std", VehicleSeatProperties::kArmorStandardIssue}, {"stl", VehicleSeatProperties::kArmorStealth},
    {"lit", VehicleSeatProperties::kArmorLite},          {"med", VehicleSeatProperties::kArmorMedium},
    {"hev", VehicleSeatProperties::kArmorHeavy},
};

} // namespace

VehicleSeatProperties::~VehicleSeatProperties() = default;

void VehicleSeatProperties::SetProperty(InternedName key, const char* text)
{
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    if (key == kWeaponMountPointIndexesKey) {
        ParseIntList(text, weaponmountpointindexes);
        return;
    }
    if (key == kDuplicateIndexesKey) {
        ParseIntList(text, duplicateindexes);
        return;
    }
    if (key == kValidArmorTypesKey) {
        ParseValidArmorTypes(text);
        return;
    }
    ObjectProperties::SetProperty(key, text);
}

void VehicleSeatProperties::SetArmorAllowed(bool allowed, int32_t armorType)
{
    // An armour type is a bit position: type 5 gives 0x20, the standard issue bit. The modulo
    // keeps the shift below 32, beyond which it would be undefined; the cast makes -1 land on bit
    // 31.
    const uint32_t bit = 1u << (static_cast<uint32_t>(armorType) % 32u);
    if (allowed)
        validarmortypes |= bit;
    else
        validarmortypes &= ~bit;
}

bool VehicleSeatProperties::IsArmorAllowed(int32_t armorType) const
{
    return (validarmortypes & (1u << (static_cast<uint32_t>(armorType) % 32u))) != 0;
}

void VehicleSeatProperties::ParseValidArmorTypes(const char* text)
{
    std::vector<InternedName> words;
    ParseNameList(text, words);
    // Lives outside the loop so that a sign carries over to later words without one.
    bool allow = true;
    for (const InternedName word : words) {
        const std::string_view letters(word.Text());
        if (letters.size() < 3)
            continue;
        // The whole rest of the word is the sign: "med+" has one, "med+x" none.
        const std::string_view sign = letters.substr(3);
        if (sign == "+")
            allow = true;
        else if (sign == "-")
            allow = false;
        // Only the named bit changes: from the default 0x2B, "hev+ lit-" gives 0x2F and then 0x2E.
        // An unknown code changes no bit, yet its sign still carries over, so "xyz- med" forbids
        // medium.
        for (const ArmorCode& code : kArmorCodes) {
            if (AsciiEqualsNoCase(letters.substr(0, 3), code.letters)) {
                validarmortypes = allow ? (validarmortypes | code.bit) : (validarmortypes & ~code.bit);
                break;
            }
        }
    }
}
