// A received notice with the sender's name put in by a literal scan.
#include "vlclient/social/ChatNameSubstitution.h"

// Scans the text once, writing straight to the result, so percent signs inside the inserted name
// are never read as markers. Text "%s: 5%%" with name "Al" gives "Al: 5%", and a second "%s" stays
// as it is.
UIString SubstituteSenderName(std::u16string_view text, std::u16string_view name, size_t maxUnits)
{
    UIString out;
    bool nameUsed = false;
    for (size_t i = 0; i < text.size() && out.size() < maxUnits; ++i) {
        const char16_t c = text[i];
        if (c == u'%' && i + 1 < text.size()) {
            const char16_t next = text[i + 1];
            if (next == u'%') {
                out.push_back(u'%');
                ++i;
                continue;
            }
            if (!nameUsed && (next == u's' || next == u'S')) {
                out.append(name);
                nameUsed = true;
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    // The loop tests the length before a step, but the name goes in whole and can pass the limit.
    if (out.size() > maxUnits)
        out.resize(maxUnits);
    return out;
}
