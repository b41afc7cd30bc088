// Settings files parsed into lines and changed line by line.
#include "platform/sys/PrivateProfileDocument.h"

namespace platform {

namespace {

// Keeps a settings file as a flat list of lines in which order carries the structure: a key
// belongs to the nearest section header above it. Parse and the edits pass each line through
// ParseLine, which stores the name and value beside the untouched text, so the three can't drift
// apart. Lookups go from FindSection through SectionEnd to FindKey and compare the stored names,
// while Text joins only the raw text. An index from these finders holds only until the next
// insertion or erasure.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded, whatever the locale: "Width" matches "WIDTH", while bytes
        // outside ASCII have to be identical.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

void PrivateProfileDocument::Parse(std::string_view contents)
{
    m_lines.clear();
    m_newline = "\n";
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        // A last line without a line break still counts. Text() then gives it one: "a\nb" comes
        // back as "a\nb\n".
        if (end == std::string_view::npos)
            end = contents.size();
        std::string text(contents.substr(start, end - start));
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            // The list is empty only while the first line is being read, so that line alone
            // decides; a file with mixed line ends comes out uniform.
            if (m_lines.empty())
                m_newline = "\r\n";
        }
        m_lines.push_back(ParseLine(std::move(text)));
        start = end + 1;
    }
}

std::string PrivateProfileDocument::Text() const
{
    std::string contents;
    for (const Line& line : m_lines) {
        contents += line.text;
        contents += m_newline;
    }
    return contents;
}

PrivateProfileDocument::Line PrivateProfileDocument::ParseLine(std::string text)
{
    Line line;
    const std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        // A header without "]" takes the rest of the line as its name. In "[Video] x" the bracket
        // is at 6, so 5 characters are taken from index 1; the "x" survives only in the text.
        const size_t close = trimmed.find(']');
        line.kind = Line::Kind::Section;
        line.name =
            Trim(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (!trimmed.empty() && trimmed.front() != ';') {
        const size_t equals = trimmed.find('=');
        // The first "=" splits the line, so "path=a=b" has the value "a=b". A line that starts
        // with "=" has no key name and stays Other.
        if (equals != std::string_view::npos && equals > 0) {
            line.kind = Line::Kind::Key;
            line.name = Trim(trimmed.substr(0, equals));
            std::string_view value = Trim(trimmed.substr(equals + 1));
            // The length check keeps a lone quote from counting as both ends of a pair. Blanks
            // inside the quotes survive, because trimming came before.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            line.value = value;
        }
    }
    // Moved last: trimmed is a view into text, and the name and value must be copied out of it
    // first.
    line.text = std::move(text);
    return line;
}

size_t PrivateProfileDocument::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Kind::Section && SameName(m_lines[i].name, section))
            return i;
    return std::string::npos;
}

size_t PrivateProfileDocument::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

size_t PrivateProfileDocument::FindKey(size_t header, std::string_view key) const
{
    // The header must be a real index: npos + 1 wraps to 0, and the search would then cover the
    // lines ahead of the first section.
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Kind::Key && SameName(m_lines[i].name, key))
            return i;
    return std::string::npos;
}

bool PrivateProfileDocument::FindValue(std::string_view section, std::string_view key,
                                       std::string& value) const
{
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return false;
    const size_t line = FindKey(header, key);
    if (line == std::string::npos)
        return false;
    // Written only on success, so a default the caller put in value survives a missing section or
    // key.
    value = m_lines[line].value;
    return true;
}

std::vector<std::string> PrivateProfileDocument::SectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind != Line::Kind::Section)
            continue;
        bool seen = false;
        // Compared without case, so "[Video]" and a later "[VIDEO]" give one entry in the first
        // spelling.
        for (const std::string& name : names)
            seen = seen || SameName(name, line.name);
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>>
PrivateProfileDocument::Section(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return entries;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        // A key repeated within the section is listed each time, although FindValue answers with
        // the first one only.
        if (line.kind == Line::Kind::Key)
            entries.emplace_back(line.name, line.value);
    }
    return entries;
}

bool PrivateProfileDocument::SafeToWrite(const std::string& section, const std::string& key,
                                         const std::string& value)
{
    // SetValue doesn't run this check itself, so the caller has to. A "]" would cut the section
    // name short when read back, and a "=" would move part of the key into the value.
    return !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) &&
           section.find(']') == std::string::npos && key.find('=') == std::string::npos;
}

void PrivateProfileDocument::SetValue(const std::string& section, const std::string& key,
                                      const std::string& value)
{
    const size_t header = FindSection(section);
    if (header == std::string::npos) {
        m_lines.push_back(ParseLine("[" + section + "]"));
        // Going through ParseLine makes the value read back at once as it would from the file:
        // trimmed and without its outer quotes.
        m_lines.push_back(ParseLine(key + "=" + value));
    } else if (const size_t existing = FindKey(header, key); existing != std::string::npos) {
        m_lines[existing] = ParseLine(m_lines[existing].name + "=" + value);
    } else {
        // After the section's last key, so that blank lines and comments before the next section stay there.
        size_t at = header + 1;
        // Without keys, the new line goes right under the header. With the header at 4, keys at 5
        // and 7, a blank line at 8 and the next header at 9, at ends as 8 and the blank line moves
        // down.
        for (size_t i = header + 1; i < SectionEnd(header); ++i)
            if (m_lines[i].kind == Line::Kind::Key)
                at = i + 1;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), ParseLine(key + "=" + value));
    }
}

bool PrivateProfileDocument::DeleteKey(std::string_view section, std::string_view key)
{
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return false;
    const size_t line = FindKey(header, key);
    if (line == std::string::npos)
        return false;
    // Only the first match goes; a repeated key further down becomes the one that lookups find.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(line));
    return true;
}

bool PrivateProfileDocument::DeleteSection(std::string_view section)
{
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return false;
    // Takes the header and everything up to the next header, comments and blank lines included. A
    // later section of the same name then becomes the one found.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    return true;
}

} // namespace platform
