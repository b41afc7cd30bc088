// The keyword dispatch of the projectile definition and its impact action names.
#include "game_objects/definitions/ProjectileProperties.h"

#include "utils/AsciiCase.h"

#include <string_view>

namespace {

// Routes each projectile keyword in a fixed order: the bounce restitution with its clamp, the flag
// bits, then one table holding both plain members and impact actions. Unclaimed keys go on to
// GameObjectProperties. The tables are built on first use and shared by all definitions.
struct FlagKeyword {
    InternedName key;
    uint32_t bit;
};

#define PROJECTILE_ROW(member, type, def, parser) KEYWORD_ROW(ProjectileProperties, member, parser),
// Action members need their own row because their text is looked up as a name instead of being
// parsed as a number. The lookup's result is dropped, which relies on it leaving the member
// untouched on failure.
#define PROJECTILE_ACTION_ROW(member, action)                                                                \
    KeywordRow<ProjectileProperties>{InternedName(#member),                                                  \
                                     [](ProjectileProperties& owner, const char* text) {                     \
                                         ProjectileProperties::LookupImpactAction(text, owner.member);       \
                                     }},
#define PROJECTILE_FLAG(keyword, bit) FlagKeyword{InternedName(#keyword), ProjectileProperties::bit},

const std::vector<KeywordRow<ProjectileProperties>>& Keywords()
{
    // The two lists are expanded back to back without a separator, since every row already ends in
    // a comma.
    static const std::vector<KeywordRow<ProjectileProperties>> rows{PROJECTILE_PROPERTIES_KEYWORDS(
        PROJECTILE_ROW) PROJECTILE_PROPERTIES_ACTION_KEYWORDS(PROJECTILE_ACTION_ROW)};
    return rows;
}

const std::vector<FlagKeyword>& FlagKeywords()
{
    static const std::vector<FlagKeyword> rows{PROJECTILE_PROPERTIES_FLAG_KEYWORDS(PROJECTILE_FLAG)};
    return rows;
}

const InternedName& BounceRestitutionKey()
{
    static const InternedName key("bounce_restitution");
    return key;
}

struct ActionName {
    const char* name;
    int32_t code;
};
const ActionName kActions[] = {
    {"nothing", ProjectileProperties::kActionNothing}, {"detonate", ProjectileProperties::kActionDetonate},
    {"stick", ProjectileProperties::kActionStick},     {"bounce", ProjectileProperties::kActionBounce},
    {"splash", ProjectileProperties::kActionSplash},   {"dud", ProjectileProperties::kActionDud},
};

} // namespace

ProjectileProperties::ProjectileProperties()
{
    // Assigned in the body because the member belongs to the virtual base, which is constructed
    // first, so a constructor initialiser here can't name it.
    radar_stealth_level = 3;
}

ProjectileProperties::~ProjectileProperties() = default;

void ProjectileProperties::SetProperty(InternedName key, const char* text)
{
    // Taken before the tables because the value needs a clamp after parsing: 1.7 becomes 1.0 and
    // -0.2 becomes 0.0. A failed parse keeps the earlier value.
    if (key == BounceRestitutionKey()) {
        if (ParseFloat(text, bounce_restitution)) {
            if (bounce_restitution < 0.0f)
                bounce_restitution = 0.0f;
            else if (bounce_restitution > 1.0f)
                bounce_restitution = 1.0f;
        }
        return;
    }
    for (const FlagKeyword& flag : FlagKeywords()) {
        if (flag.key == key) {
            ParseFlag(text, projectile_flags, flag.bit);
            return;
        }
    }
    // True means that the keyword matched, even if its text didn't parse, so such a key isn't
    // passed to the base.
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    GameObjectProperties::SetProperty(key, text);
}

bool ProjectileProperties::LookupImpactAction(const char* name, int32_t& code)
{
    // A string_view can't be built from a null pointer, so null becomes an empty text, which
    // matches none of the action names.
    const std::string_view text = name != nullptr ? name : "";
    for (const ActionName& action : kActions) {
        // The whole text is compared, so "Stick" gives code 2 while "stick bounce" matches
        // nothing.
        if (AsciiEqualsNoCase(text, action.name)) {
            code = action.code;
            return true;
        }
    }
    return false;
}
