// The customer-service category tree.
#include "vlclient/hud/CSCategoryTree.h"

#include "utils/AsciiCase.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// An element without the attribute is valid; one marked "0" or "true" is left out, since only
// "false" keeps a marked element.
bool IsValid(const TiXmlElement& element)
{
    const char* invalid = element.Attribute("invalid");
    return invalid == nullptr || AsciiEqualsNoCase(invalid, "false");
}

// Serves categories and sub-categories alike. On false the entry may be half filled, so Parse
// drops it.
bool ReadEntry(const TiXmlElement& element, CSCategory& out)
{
    const char* name = element.Attribute("name");
    const char* id = element.Attribute("id");
    if (name == nullptr || id == nullptr || !CSCategoryTree::ParseId(id, out.id))
        return false;
    out.name.clear();
    // Each byte becomes one unit, the reverse of the narrowing in Parse. The unsigned cast keeps
    // byte 0xE9 at 0x00E9; a signed char would widen to 0xFFE9.
    for (const char* c = name; *c != '\0'; ++c)
        out.name.push_back(static_cast<unsigned char>(*c));
    return true;
}

} // namespace

bool CSCategoryTree::ParseId(const char* text, int32_t& id)
{
    if (text == nullptr || *text == '\0')
        return false;
    // strtol sets errno on overflow but does not clear it, so an older ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // "12x" fails because end stops at the x. The explicit bounds matter where long has 64 bits,
    // ERANGE where it has 32. The id stays untouched on failure.
    if (end == text || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    id = static_cast<int32_t>(value);
    return true;
}

// In "<a><b/></a>" the depth goes 1, 2, then back to 1 at "/>" and to 0 at "</", so the answer is
// 2.
int CSCategoryTree::NestingDepth(const std::string& text)
{
    int depth = 0;
    int deepest = 0;
    for (size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == '<') {
            const char next = text[at + 1];
            if (next == '/')
                depth = depth > 0 ? depth - 1 : 0;
            else if (next != '?' && next != '!')
                deepest = std::max(deepest, ++depth);
        } else if (text[at] == '/' && text[at + 1] == '>') {
            depth = depth > 0 ? depth - 1 : 0;
        }
    }
    return deepest;
}

bool CSCategoryTree::Parse(const UIString& text, std::vector<CSCategory>& out)
{
    out.clear();
    if (text.empty())
        return false;
    std::string narrow;
    narrow.reserve(std::min(text.size(), kMaxTextBytes + 1));
    // The copy stops one byte past the limit, which is enough for the size check below to refuse
    // the text.
    for (char16_t unit : text) {
        if (unit > 0xFF || narrow.size() > kMaxTextBytes)
            break;
        narrow.push_back(static_cast<char>(unit));
    }
    if (narrow.empty() || narrow.size() > kMaxTextBytes || NestingDepth(narrow) > kMaxDepth)
        return false;
    TiXmlDocument document;
    document.Parse(narrow.c_str());
    if (document.Error())
        return false;
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
        return false;
    // Only kept categories count towards the limit. A skipped category takes its sub-categories
    // with it.
    for (const TiXmlElement* element = root->FirstChildElement("csa:category");
         element != nullptr && out.size() < kMaxEntries;
         element = element->NextSiblingElement("csa:category")) {
        CSCategory category;
        if (!IsValid(*element) || !ReadEntry(*element, category))
            continue;
        for (const TiXmlElement* sub = element->FirstChildElement("csa:subCategory");
             sub != nullptr && category.subCategories.size() < kMaxEntries;
             sub = sub->NextSiblingElement("csa:subCategory")) {
            CSCategory entry;
            if (IsValid(*sub) && ReadEntry(*sub, entry))
                category.subCategories.push_back(std::move(entry));
        }
        out.push_back(std::move(category));
    }
    return true;
}
