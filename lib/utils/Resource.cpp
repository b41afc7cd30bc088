// Property lookups with fall-through to the parents.
#include "utils/Resource.h"

#include "utils/RangeValue.h"

#include <cstdlib>
#include <string>

namespace {

// Answers typed questions about a property by walking from the resource up through its parents
// until one holds a value list of the shape the accessor needs, then converting the words of that
// list. Find does the walk for the getters, each passing its own test, and outputs are written
// only once it succeeds, the colour getter aside. SetParent keeps the chain free of cycles, which
// is what lets the walk end. The numbered getters build on the single-value ones, probing one
// generated name after another.
float ToFloat(InternedName value)
{
    return static_cast<float>(std::atof(value.Text()));
}

// atoi stops at the first character that can't continue the number, so "12abc" gives 12 and a word
// with no leading number gives 0; the getters report success in both cases.
int ToInt(InternedName value)
{
    return std::atoi(value.Text());
}

bool AtLeast(const std::vector<InternedName>& values, size_t count)
{
    return values.size() >= count;
}

} // namespace

// Each digit moves the earlier ones up by four bits: "1Fg" goes 1, then 1 * 16 + 15 = 31, and ends
// at the g. Null text gives 0, and beyond eight digits the unsigned value wraps, keeping the last
// eight.
uint32_t ParseHexPrefix(const char* text)
{
    uint32_t value = 0;
    for (const char* p = text; p != nullptr && *p != 0; ++p) {
        uint32_t digit;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<uint32_t>(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            digit = static_cast<uint32_t>(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            digit = static_cast<uint32_t>(*p - 'A' + 10);
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

bool Resource::SetParent(Resource* parent)
{
    // The walk starts at the new parent itself, so self-parenting is caught too; a null parent
    // skips it and detaches the resource. It ends because the existing links passed this same
    // test.
    for (const Resource* ancestor = parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        if (ancestor == this)
            return false;
    }
    m_parent = parent;
    return true;
}

void Resource::SetProperty(InternedName property, std::vector<InternedName> values)
{
    // try_emplace leaves an existing entry alone and tells whether one was made, so a property set
    // twice gets the new list but keeps its single place in the order.
    const auto [place, added] = m_properties.try_emplace(property);
    place->second = std::move(values);
    if (added)
        m_propertyOrder.push_back(property);
}

void Resource::Clear()
{
    m_properties.clear();
    m_propertyOrder.clear();
    m_parent = nullptr;
}

// A list that accept turns down doesn't end the search: the next parent is tried as if the
// property were absent. The pointer returned is into the owning resource's map, so it must not be
// kept across a Clear of that resource.
template <typename Accept>
const std::vector<InternedName>* Resource::Find(InternedName property, Accept accept) const
{
    for (const Resource* resource = this; resource != nullptr; resource = resource->m_parent) {
        const auto found = resource->m_properties.find(property);
        if (found != resource->m_properties.end() && accept(found->second))
            return &found->second;
    }
    return nullptr;
}

bool Resource::HasProperty(InternedName property) const
{
    return Find(property, [](const std::vector<InternedName>&) { return true; }) != nullptr;
}

bool Resource::GetProperty(InternedName property, InternedName& value) const
{
    const auto* values = Find(property, [](const auto& v) { return AtLeast(v, 1); });
    if (!values)
        return false;
    value = (*values)[0];
    return true;
}

bool Resource::GetPropertyValues(InternedName property, std::vector<InternedName>& values) const
{
    const auto* found = Find(property, [](const auto& v) { return AtLeast(v, 1); });
    if (!found)
        return false;
    values.insert(values.end(), found->begin(), found->end());
    return true;
}

bool Resource::GetFloatProperty(InternedName property, float& value) const
{
    const auto* values = Find(property, [](const auto& v) { return AtLeast(v, 1); });
    if (!values)
        return false;
    value = ToFloat((*values)[0]);
    return true;
}

bool Resource::GetIntProperty(InternedName property, int& value) const
{
    const auto* values = Find(property, [](const auto& v) { return AtLeast(v, 1); });
    if (!values)
        return false;
    value = ToInt((*values)[0]);
    return true;
}

bool Resource::GetHexProperty(InternedName property, uint32_t& value) const
{
    const auto* values = Find(property, [](const auto& v) { return AtLeast(v, 1); });
    if (!values)
        return false;
    value = ParseHexPrefix((*values)[0].Text());
    return true;
}

bool Resource::GetBoolProperty(InternedName property, bool& value) const
{
    static const InternedName kTrue("true");
    static const InternedName kFalse("false");
    // A first word such as "yes" on the child is passed over, so a parent's "true" still counts.
    const auto* values =
        Find(property, [](const auto& v) { return AtLeast(v, 1) && (v[0] == kTrue || v[0] == kFalse); });
    if (!values)
        return false;
    value = (*values)[0] == kTrue;
    return true;
}

bool Resource::GetRangeProperty(InternedName property, RangeValue& value) const
{
    const auto* values = Find(property, [](const auto& v) { return AtLeast(v, 1); });
    if (!values)
        return false;
    value.Parse((*values)[0].Text());
    return true;
}

bool Resource::GetIntPairProperty(InternedName property, int& first, int& second) const
{
    // The exact count matters: a child's list of three is skipped in favour of a parent's list of
    // two.
    const auto* values = Find(property, [](const auto& v) { return v.size() == 2; });
    if (!values)
        return false;
    first = ToInt((*values)[0]);
    second = ToInt((*values)[1]);
    return true;
}

bool Resource::GetNameAndRangeProperty(InternedName property, InternedName& name, RangeValue& range) const
{
    const auto* values = Find(property, [](const auto& v) { return AtLeast(v, 2); });
    if (!values)
        return false;
    name = (*values)[0];
    range.Parse((*values)[1].Text());
    return true;
}

bool Resource::GetVectorProperty(InternedName property, float& x, float& y, float& z) const
{
    const auto* values = Find(property, [](const auto& v) { return AtLeast(v, 3); });
    if (!values)
        return false;
    x = ToFloat((*values)[0]);
    y = ToFloat((*values)[1]);
    z = ToFloat((*values)[2]);
    return true;
}

bool Resource::GetRangeTripleProperty(InternedName property, RangeValue& first, RangeValue& second,
                                      RangeValue& third) const
{
    const auto* values = Find(property, [](const auto& v) { return AtLeast(v, 3); });
    if (!values)
        return false;
    first.Parse((*values)[0].Text());
    second.Parse((*values)[1].Text());
    third.Parse((*values)[2].Text());
    return true;
}

bool Resource::GetIntTripleProperty(InternedName property, int& first, int& second, int& third) const
{
    const auto* values = Find(property, [](const auto& v) { return v.size() == 3; });
    if (!values)
        return false;
    first = ToInt((*values)[0]);
    second = ToInt((*values)[1]);
    third = ToInt((*values)[2]);
    return true;
}

bool Resource::GetHexTripleProperty(InternedName property, uint32_t& first, uint32_t& second,
                                    uint32_t& third) const
{
    const auto* values = Find(property, [](const auto& v) { return v.size() == 3; });
    if (!values)
        return false;
    first = ParseHexPrefix((*values)[0].Text());
    second = ParseHexPrefix((*values)[1].Text());
    third = ParseHexPrefix((*values)[2].Text());
    return true;
}

bool Resource::GetColorProperty(InternedName property, uint32_t& colour) const
{
    colour = 0xFFFFFFFFu;
    const auto* values = Find(property, [](const auto& v) { return v.size() == 1 || v.size() == 3; });
    if (!values)
        return false;
    // Both forms give the same packing: "FF8000" reads as 16744448, and 255, 128, 0 gives 255 *
    // 65536 + 128 * 256 + 0 = 16744448.
    if (values->size() == 1) {
        colour = ParseHexPrefix((*values)[0].Text());
    } else {
        // Unsigned, so that out-of-range components wrap rather than overflow.
        colour = static_cast<uint32_t>(ToInt((*values)[0])) * 65536u +
                 static_cast<uint32_t>(ToInt((*values)[1])) * 256u +
                 static_cast<uint32_t>(ToInt((*values)[2]));
    }
    return true;
}

// Each number is looked up through the parents on its own, so a child's base1 may be followed by a
// parent's base2. A gap ends the run, and a null base appends nothing.
int Resource::GetNumberedProperties(const char* base, std::vector<InternedName>& values) const
{
    int appended = 0;
    for (int number = 1; base != nullptr; ++number) {
        InternedName value;
        const std::string name = std::string(base) + std::to_string(number);
        // With only "tex" and "tex2" set, round one misses "tex1" and takes "tex", round two takes
        // "tex2" and round three stops: 2 appended. A "tex1" on an ancestor still wins over a
        // "tex" on the resource itself.
        if (!GetProperty(InternedName(name.c_str()), value) &&
            !(number == 1 && GetProperty(InternedName(base), value)))
            break;
        values.push_back(value);
        ++appended;
    }
    return appended;
}

int Resource::GetNumberedFloats(const char* base, std::vector<float>& values) const
{
    int appended = 0;
    for (int number = 1; base != nullptr; ++number) {
        float value = 0;
        const std::string name = std::string(base) + std::to_string(number);
        // A word that isn't a number is appended as 0 and doesn't end the run.
        if (!GetFloatProperty(InternedName(name.c_str()), value) &&
            !(number == 1 && GetFloatProperty(InternedName(base), value)))
            break;
        values.push_back(value);
        ++appended;
    }
    return appended;
}
