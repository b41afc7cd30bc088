// The keyword dispatch of the creature definition.
#include "game_objects/definitions/CreatureProperties.h"

#include <vector>

namespace {

// Offers each key to the creature's keyword table and passes what it does not take to the game
// object definition, so a keyword in both places is taken here and does not reach the base.
#define CREATURE_ROW(member, type, def, parser) KEYWORD_ROW(CreatureProperties, member, parser),

const std::vector<KeywordRow<CreatureProperties>>& Keywords()
{
    static const std::vector<KeywordRow<CreatureProperties>> rows{CREATURE_PROPERTIES_KEYWORDS(CREATURE_ROW)};
    return rows;
}

} // namespace

CreatureProperties::~CreatureProperties() = default;

void CreatureProperties::SetProperty(InternedName key, const char* text)
{
    if (!DispatchKeyword(Keywords(), *this, key, text))
        GameObjectProperties::SetProperty(key, text);
}
