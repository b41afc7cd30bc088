// The raw value table of the definition classes.
#include "game_objects/definitions/ObjectProperties.h"

#include "game_objects/definitions/ValueParsers.h"

#include <new>

// Ends the SetProperty chain by storing unclaimed keys as text, which the getters later hand out
// as one name, a string or a list of words. The text is kept unparsed and is interpreted anew on
// each call.
ObjectProperties::~ObjectProperties() = default;

// A null text is stored as an empty one, so the key still counts as present and the getters return
// true for it.
void ObjectProperties::SetProperty(InternedName key, const char* text)
{
    // The handler below reuses this iterator: a failed assign leaves it valid for the erase, and a
    // failed emplace leaves it at the end, with the key still absent.
    const auto found = m_rawValues.find(key);
    try {
        if (found != m_rawValues.end())
            found->second.assign(text != nullptr ? text : "");
        else
            m_rawValues.emplace(key, text != nullptr ? text : "");
    } catch (const std::bad_alloc&) {
        // A value that can't be copied leaves the key without one, rather than with a stale one.
        if (found != m_rawValues.end())
            m_rawValues.erase(found);
    }
}

bool ObjectProperties::PostLoad()
{
    return false;
}

bool ObjectProperties::GetValue(InternedName key, InternedName& out) const
{
    const auto found = m_rawValues.find(key);
    if (found == m_rawValues.end())
        return false;
    out = InternedName(found->second.c_str());
    return true;
}

bool ObjectProperties::GetValueString(InternedName key, std::string& out) const
{
    const auto found = m_rawValues.find(key);
    if (found == m_rawValues.end())
        return false;
    out = found->second;
    return true;
}

bool ObjectProperties::GetValueList(InternedName key, std::vector<InternedName>& out) const
{
    const auto found = m_rawValues.find(key);
    if (found == m_rawValues.end())
        return false;
    ParseNameList(found->second.c_str(), out);
    return true;
}
