// The keyword dispatch of a door's client definition.
#include "game_objects/definitions/ClientDoorProperties.h"

namespace {

#define CLIENT_DOOR_ROW(member, type, def, parser) KEYWORD_ROW(ClientDoorProperties, member, parser),

const std::vector<KeywordRow<ClientDoorProperties>>& Keywords()
{
    // A function-local static is built on first use, so definitions loaded during static
    // initialisation of another source file still find the rows ready.
    static const std::vector<KeywordRow<ClientDoorProperties>> rows{
        CLIENT_DOOR_PROPERTIES_KEYWORDS(CLIENT_DOOR_ROW)};
    return rows;
}

} // namespace

ClientDoorProperties::~ClientDoorProperties() = default;

void ClientDoorProperties::SetProperty(InternedName key, const char* text)
{
    // A match ends the dispatch here: open_sound and close_sound do not reach the base.
    if (!DispatchKeyword(Keywords(), *this, key, text))
        ClientGameObjectProperties::SetProperty(key, text);
}
