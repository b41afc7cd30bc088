// The keyword dispatch of the client part of a terminal class's definition.
#include "game_objects/definitions/ClientTerminalProperties.h"

namespace {

// Only the member and the parser go into a dispatch row; the type and default play no part here.
#define CLIENT_TERMINAL_ROW(member, type, def, parser) KEYWORD_ROW(ClientTerminalProperties, member, parser),

const std::vector<KeywordRow<ClientTerminalProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientTerminalProperties>> rows{
        CLIENT_TERMINAL_PROPERTIES_KEYWORDS(CLIENT_TERMINAL_ROW)};
    return rows;
}

} // namespace

ClientTerminalProperties::~ClientTerminalProperties() = default;

void ClientTerminalProperties::SetProperty(InternedName key, const char* text)
{
    // A key found in the table stops here, so neither base class sees it.
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    // Both bases get every remaining key, one after the other.
    ClientGameObjectProperties::SetProperty(key, text);
    TerminalProperties::SetProperty(key, text);
}
