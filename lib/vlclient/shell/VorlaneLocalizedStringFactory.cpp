// Localised UI texts from the string map.
#include "vlclient/shell/VorlaneLocalizedStringFactory.h"

#include "utils/VorlaneStringMap.h"

#include <string>

namespace {

// Answers UI text keys from a string map: GetString puts the '@' back, limits the length, strips
// trailing blanks and lets the map fill in the text.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool VorlaneLocalizedStringFactory::GetString(std::string_view key, UIString& out)
{
    std::string full = "@";
    // Takes at most 127 characters, which with the '@' makes 128.
    full.append(key.substr(0, kMaxKeyLength - 1));
    while (!full.empty() && IsBlank(full.back()))
        full.pop_back();
    VorlaneStringMap* map = m_map != nullptr ? m_map : VorlaneStringMap::Instance();
    map->LookupInto(full, out);
    return true;
}
