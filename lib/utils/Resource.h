// A named resource of a resource database: properties whose values are lists of interned words, with
// lookups that fall through to the parent resource.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class RangeValue;

class Resource {
public:
    explicit Resource(InternedName name) : m_name(name) {}
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    InternedName Name() const { return m_name; }
    Resource* Parent() const { return m_parent; }

    // Makes parent (or none, for null) the resource's parent. A parent that is this resource or has it
    // among its own ancestors is refused, since lookups walk up the parents: false then, and nothing
    // changes.
    bool SetParent(Resource* parent);

    // Replaces the value list of the property, creating the property when absent (it then goes to the end
    // of the property order).
    void SetProperty(InternedName property, std::vector<InternedName> values);
    // Removes every property and the parent.
    void Clear();

    // True when the property exists here or on any ancestor, also with an empty value list.
    bool HasProperty(InternedName property) const;

    // The typed accessors. Each asks this resource first; when the property is absent here or its value
    // list doesn't have the count the accessor needs, the parent is asked, and so on up. With no parent left
    // the result is false and the outputs are unchanged (except for GetColorProperty).

    // At least one value: the first.
    bool GetProperty(InternedName property, InternedName& value) const;
    // At least one value: all of them, appended to the list (which is not cleared).
    bool GetPropertyValues(InternedName property, std::vector<InternedName>& values) const;
    // At least one value: the first converted as a decimal number (atof).
    bool GetFloatProperty(InternedName property, float& value) const;
    // At least one value: the first converted as a decimal integer (atoi).
    bool GetIntProperty(InternedName property, int& value) const;
    // At least one value: the first read as hexadecimal digits up to the first other character.
    bool GetHexProperty(InternedName property, uint32_t& value) const;
    // At least one value, the first being "true" or "false" in any letter case; any other first value
    // counts as absent.
    bool GetBoolProperty(InternedName property, bool& value) const;
    // At least one value: the first parsed as a range value.
    bool GetRangeProperty(InternedName property, RangeValue& value) const;
    // Exactly two values: both as decimal integers.
    bool GetIntPairProperty(InternedName property, int& first, int& second) const;
    // At least two values: the first as a name, the second parsed as a range value.
    bool GetNameAndRangeProperty(InternedName property, InternedName& name, RangeValue& range) const;
    // At least three values: the first three as decimal numbers.
    bool GetVectorProperty(InternedName property, float& x, float& y, float& z) const;
    // At least three values: the first three parsed as range values.
    bool GetRangeTripleProperty(InternedName property, RangeValue& first, RangeValue& second,
                                RangeValue& third) const;
    // Exactly three values: decimal integers.
    bool GetIntTripleProperty(InternedName property, int& first, int& second, int& third) const;
    // Exactly three values: hexadecimal.
    bool GetHexTripleProperty(InternedName property, uint32_t& first, uint32_t& second,
                              uint32_t& third) const;
    // Exactly one value (hexadecimal) or exactly three (decimal red, green, blue, packed as
    // red * 65536 + green * 256 + blue). The colour is set to all bits first, so it stays so when nothing
    // is found.
    bool GetColorProperty(InternedName property, uint32_t& colour) const;

    // The first values of the properties base1, base2, ... appended until one is missing; when base1 is
    // missing, base itself is tried in its place. Returns the number of values appended.
    int GetNumberedProperties(const char* base, std::vector<InternedName>& values) const;
    // As GetNumberedProperties, with the values as decimal numbers.
    int GetNumberedFloats(const char* base, std::vector<float>& values) const;

    // The properties of this resource alone.
    const std::unordered_map<InternedName, std::vector<InternedName>>& Properties() const
    {
        return m_properties;
    }
    // The names of this resource's properties in the order they were first set, so that whoever replays
    // them does so the same way on every run.
    const std::vector<InternedName>& PropertyOrder() const { return m_propertyOrder; }

private:
    // The value list of the nearest resource up the chain whose list of the property is accepted.
    template <typename Accept>
    const std::vector<InternedName>* Find(InternedName property, Accept accept) const;

    InternedName m_name;
    std::unordered_map<InternedName, std::vector<InternedName>> m_properties;
    std::vector<InternedName> m_propertyOrder;
    Resource* m_parent = nullptr;
};

// Reads hexadecimal digits (either case) from the start of the text until the first other character; an
// empty or non-hexadecimal start gives 0.
uint32_t ParseHexPrefix(const char* text);
