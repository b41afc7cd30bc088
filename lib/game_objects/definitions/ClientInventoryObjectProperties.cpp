// The keyword dispatch of the client part of a carried object class's definition.
#include "game_objects/definitions/ClientInventoryObjectProperties.h"

#include "utils/AsciiCase.h"

#include <string_view>

namespace {

// Handles two keys by hand because their texts are words that map to numbers, and sends the rest
// through the keyword table and then to both base definitions.
#define CLIENT_INVENTORY_ROW(member, type, def, parser)                                                      \
    KEYWORD_ROW(ClientInventoryObjectProperties, member, parser),

const std::vector<KeywordRow<ClientInventoryObjectProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientInventoryObjectProperties>> rows{
        CLIENT_INVENTORY_OBJECT_PROPERTIES_KEYWORDS(CLIENT_INVENTORY_ROW)};
    return rows;
}

const InternedName kBasePoseKey("basepose");
const InternedName kSizeClassKey("size_class");

} // namespace

ClientInventoryObjectProperties::~ClientInventoryObjectProperties() = default;

void ClientInventoryObjectProperties::SetProperty(InternedName key, const char* text)
{
    // A string_view must not be built from a null pointer, so null is read as empty text, which
    // matches no word below.
    const std::string_view value = text != nullptr ? text : "";
    if (key == kBasePoseKey) {
        static const std::string_view kPoses[] = {"pistol", "rifle", "low", "chaingun"};
        for (int32_t pose = 0; pose < 4; ++pose) {
            const std::string_view name = kPoses[pose];
            // Only the beginning counts, so "Rifle_heavy" gives pose 2. No word in the list begins
            // another, so their order affects only the number.
            if (value.size() >= name.size() && AsciiEqualsNoCase(value.substr(0, name.size()), name)) {
                // Shifted by one because 0 is kPoseNone; the array must follow the order of
                // BasePose.
                basepose = pose + 1;
                return;
            }
        }
        return;
    }
    if (key == kSizeClassKey) {
        static const std::string_view kSizes[] = {"small", "medium", "large"};
        for (int32_t size = 0; size < 3; ++size) {
            if (AsciiEqualsNoCase(value, kSizes[size])) {
                size_class = size;
                return;
            }
        }
        return;
    }
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    ClientGameObjectProperties::SetProperty(key, text);
    // Runs even if the call above used the key, since SetProperty returns nothing to tell.
    InventoryObjectProperties::SetProperty(key, text);
}
