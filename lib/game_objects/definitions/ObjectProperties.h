// The base of every definition class: the keyword interface that fillers hand properties to, and the raw
// value table that keeps every property no class of the definition recognised.
#pragma once

#include "utils/InternedName.h"

#include <map>
#include <string>
#include <vector>

class ObjectProperties {
public:
    ObjectProperties() = default;
    virtual ~ObjectProperties();
    ObjectProperties(const ObjectProperties&) = delete;
    ObjectProperties& operator=(const ObjectProperties&) = delete;

    // Hands over one property: key is its interned keyword (so matching ignores ASCII case), text its words
    // joined by single spaces. A class parses the keywords it knows into its members and passes every other
    // key to its base; here, at the end of the chain, the text is stored as the key's raw value, replacing
    // an earlier one. Parse failures are silent: the member keeps its value.
    virtual void SetProperty(InternedName key, const char* text);
    // Called after each resource of the filling chain has handed over its properties, root first, so a
    // class that completes its members here runs once per resource. Does nothing here; returns false.
    virtual bool PostLoad();

    // The raw value of a key that no class recognised. Each returns false and leaves out alone when the key
    // has none.
    // The text interned as one name.
    bool GetValue(InternedName key, InternedName& out) const;
    // The text itself.
    bool GetValueString(InternedName key, std::string& out) const;
    // The words of the text (SplitWords), each interned and appended to out.
    bool GetValueList(InternedName key, std::vector<InternedName>& out) const;

    // The raw values, ordered by the keys' interned pointers.
    const std::map<InternedName, std::string>& RawValues() const { return m_rawValues; }

private:
    std::map<InternedName, std::string> m_rawValues;
};
