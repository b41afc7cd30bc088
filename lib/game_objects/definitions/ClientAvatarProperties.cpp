// The keyword dispatch of the client part of an avatar class's definition.
#include "game_objects/definitions/ClientAvatarProperties.h"

namespace {

#define CLIENT_AVATAR_ROW(member, type, def, parser) KEYWORD_ROW(ClientAvatarProperties, member, parser),

const std::vector<KeywordRow<ClientAvatarProperties>>& Keywords()
{
    // Built on the first call and then shared by all definitions, so the object to fill is passed
    // to DispatchKeyword separately.
    static const std::vector<KeywordRow<ClientAvatarProperties>> rows{
        CLIENT_AVATAR_PROPERTIES_KEYWORDS(CLIENT_AVATAR_ROW)};
    return rows;
}

} // namespace

ClientAvatarProperties::ClientAvatarProperties()
{
    // Both names are inherited members, which a derived constructor cannot put in its initializer
    // list, so they are assigned here.
    physics = InternedName("player");
    destroyedphysics = InternedName("deadplayer");
}

ClientAvatarProperties::~ClientAvatarProperties() = default;

void ClientAvatarProperties::SetProperty(InternedName key, const char* text)
{
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    // SetProperty returns nothing to show whether a key was used, so both bases are given it.
    AvatarProperties::SetProperty(key, text);
    ClientGameObjectProperties::SetProperty(key, text);
}
