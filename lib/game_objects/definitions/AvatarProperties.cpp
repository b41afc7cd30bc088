// The keyword dispatch of the avatar definition.
#include "game_objects/definitions/AvatarProperties.h"

#include <vector>

namespace {

// Builds rows from the avatar keyword list and tries them on each key, passing it to
// GameObjectProperties when DispatchKeyword returns false.
#define AVATAR_ROW(member, type, def, parser) KEYWORD_ROW(AvatarProperties, member, parser),

const std::vector<KeywordRow<AvatarProperties>>& Keywords()
{
    // Being local to the function, the rows are built on first use.
    static const std::vector<KeywordRow<AvatarProperties>> rows{AVATAR_PROPERTIES_KEYWORDS(AVATAR_ROW)};
    return rows;
}

} // namespace

AvatarProperties::~AvatarProperties() = default;

void AvatarProperties::SetProperty(InternedName key, const char* text)
{
    if (!DispatchKeyword(Keywords(), *this, key, text))
        GameObjectProperties::SetProperty(key, text);
}
