// The keyword dispatch of the game object definition.
#include "game_objects/definitions/GameObjectProperties.h"

#include "utils/AsciiCase.h"

#include <string>

namespace {

// Pairs a resource key with the bit it switches, so that one loop in SetProperty serves all the
// flag keywords.
struct FlagKeyword {
    InternedName key;
    uint32_t bit;
};

#define GAME_OBJECT_ROW(member, type, def, parser) KEYWORD_ROW(GameObjectProperties, member, parser),
// The # turns the keyword into its text, so the first column of the flag table is the exact key in
// the resource.
#define GAME_OBJECT_FLAG(keyword, bit) FlagKeyword{InternedName(#keyword), GameObjectProperties::bit},

const std::vector<KeywordRow<GameObjectProperties>>& Keywords()
{
    static const std::vector<KeywordRow<GameObjectProperties>> rows{
        GAME_OBJECT_PROPERTIES_KEYWORDS(GAME_OBJECT_ROW)};
    return rows;
}

const std::vector<FlagKeyword>& FlagKeywords()
{
    static const std::vector<FlagKeyword> rows{GAME_OBJECT_PROPERTIES_FLAG_KEYWORDS(GAME_OBJECT_FLAG)};
    return rows;
}

const InternedName& MassKey()
{
    static const InternedName key("mass");
    return key;
}

const InternedName& PurchaseEmpireKey()
{
    static const InternedName key("purchase_empire");
    return key;
}

} // namespace

GameObjectProperties::~GameObjectProperties() = default;

void GameObjectProperties::SetProperty(InternedName key, const char* text)
{
    // A key found in the table ends here and never reaches the raw values.
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    for (const FlagKeyword& flag : FlagKeywords()) {
        if (flag.key == key) {
            ParseFlag(text, flags, flag.bit);
            return;
        }
    }
    // Mass stands outside the table because a second member has to follow it: a mass of 250 stores
    // an inverse of 0.004.
    if (key == MassKey()) {
        ParseFloat(text, mass);
        inverse_mass = 1.0f / mass; // also after a failed parse, from the mass kept
        return;
    }
    if (key == PurchaseEmpireKey()) {
        static const char* const kEmpires[] = {"tr", "nc", "vs"};
        for (int32_t empire = 0; empire < 3; ++empire) {
            // A null or unknown text matches no entry and keeps the empire set before; "VS" gives
            // 2.
            if (text != nullptr && AsciiEqualsNoCase(text, kEmpires[empire]))
                purchase_empire = empire;
        }
        return;
    }
    ObjectProperties::SetProperty(key, text);
}

void GameObjectProperties::SetIdentity(GameObjectManager* manager, InternedName resourceName,
                                       int32_t classCode)
{
    owner = manager;
    name = resourceName;
    // The suffix goes on the resource's name: "crate" gives "crate_d", and a later "name" key
    // changes only the first name.
    second_name = InternedName((std::string(resourceName.Text()) + "_d").c_str());
    class_code = classCode;
}

InternedName GameObjectProperties::PriceKey()
{
    // Built on the first call and kept from then on, so later calls only copy it.
    static const InternedName key("price");
    return key;
}

InternedName GameObjectProperties::SpawnTypeKey()
{
    static const InternedName key("spawn_type");
    return key;
}
