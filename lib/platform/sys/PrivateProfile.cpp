// Settings files parsed into lines, changed line by line and written back whole.
#include "platform/sys/PrivateProfile.h"

#include "platform/sys/FileAttributes.h"
#include "platform/sys/FileSystem.h"

#include <cstdio>
#include <string_view>

namespace platform {

namespace {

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
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

struct Line {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    std::string text; // the line as it stands, without its line break
    std::string name; // section name or key
    std::string value;
};

class Profile {
public:
    // Reads the file; a missing or unreadable file gives no lines.
    explicit Profile(const std::string& path)
    {
        std::string contents;
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[8192];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
                contents.append(buffer, got);
            std::fclose(file);
        }
        size_t start = 0;
        while (start < contents.size()) {
            size_t end = contents.find('\n', start);
            if (end == std::string::npos)
                end = contents.size();
            std::string text = contents.substr(start, end - start);
            if (!text.empty() && text.back() == '\r') {
                text.pop_back();
                if (m_lines.empty())
                    m_newline = "\r\n";
            }
            m_lines.push_back(Parse(std::move(text)));
            start = end + 1;
        }
    }

    std::vector<Line>& Lines() { return m_lines; }

    // Index of the first section header of the name, or npos.
    size_t FindSection(std::string_view section) const
    {
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].kind == Line::Kind::Section && SameName(m_lines[i].name, section))
                return i;
        return std::string::npos;
    }

    // One past the last line of the section whose header is at index header.
    size_t SectionEnd(size_t header) const
    {
        size_t i = header + 1;
        while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
            ++i;
        return i;
    }

    size_t FindKey(size_t header, std::string_view key) const
    {
        const size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i)
            if (m_lines[i].kind == Line::Kind::Key && SameName(m_lines[i].name, key))
                return i;
        return std::string::npos;
    }

    static Line MakeKey(const std::string& key, const std::string& value) { return Parse(key + "=" + value); }

    bool Save(const std::string& path) const
    {
        std::string contents;
        for (const Line& line : m_lines) {
            contents += line.text;
            contents += m_newline;
        }
        return WriteFileReplacing(path, contents.data(), contents.size());
    }

    static Line Parse(std::string text)
    {
        Line line;
        const std::string_view trimmed = Trim(text);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const size_t close = trimmed.find(']');
            line.kind = Line::Kind::Section;
            line.name =
                Trim(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        } else if (!trimmed.empty() && trimmed.front() != ';') {
            const size_t equals = trimmed.find('=');
            if (equals != std::string_view::npos && equals > 0) {
                line.kind = Line::Kind::Key;
                line.name = Trim(trimmed.substr(0, equals));
                std::string_view value = Trim(trimmed.substr(equals + 1));
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                    value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                line.value = value;
            }
        }
        line.text = std::move(text);
        return line;
    }

private:
    std::vector<Line> m_lines;
    std::string m_newline = "\n";
};

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

bool Writable(const std::string& path)
{
    return !IsReadOnly(path);
}

} // namespace

bool ReadProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      std::string& value)
{
    Profile profile(path);
    const size_t header = profile.FindSection(section);
    if (header == std::string::npos)
        return false;
    const size_t line = profile.FindKey(header, key);
    if (line == std::string::npos)
        return false;
    value = profile.Lines()[line].value;
    return true;
}

std::vector<std::string> ReadProfileSectionNames(const std::string& path)
{
    Profile profile(path);
    std::vector<std::string> names;
    for (const Line& line : profile.Lines()) {
        if (line.kind != Line::Kind::Section)
            continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || SameName(name, line.name);
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> ReadProfileSection(const std::string& path,
                                                                    const std::string& section)
{
    Profile profile(path);
    std::vector<std::pair<std::string, std::string>> entries;
    const size_t header = profile.FindSection(section);
    if (header == std::string::npos)
        return entries;
    const size_t end = profile.SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const Line& line = profile.Lines()[i];
        if (line.kind == Line::Kind::Key)
            entries.emplace_back(line.name, line.value);
    }
    return entries;
}

bool WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value)
{
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string::npos || key.find('=') != std::string::npos || !Writable(path))
        return false;

    Profile profile(path);
    std::vector<Line>& lines = profile.Lines();
    const size_t header = profile.FindSection(section);
    if (header == std::string::npos) {
        lines.push_back(Profile::Parse("[" + section + "]"));
        lines.push_back(Profile::MakeKey(key, value));
    } else if (const size_t existing = profile.FindKey(header, key); existing != std::string::npos) {
        lines[existing] = Profile::MakeKey(lines[existing].name, value);
    } else {
        // After the section's last key, so that blank lines and comments before the next section stay there.
        size_t at = header + 1;
        for (size_t i = header + 1; i < profile.SectionEnd(header); ++i)
            if (lines[i].kind == Line::Kind::Key)
                at = i + 1;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Profile::MakeKey(key, value));
    }
    return profile.Save(path);
}

bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key)
{
    if (!Writable(path))
        return false;
    Profile profile(path);
    const size_t header = profile.FindSection(section);
    if (header == std::string::npos)
        return false;
    const size_t line = profile.FindKey(header, key);
    if (line == std::string::npos)
        return false;
    profile.Lines().erase(profile.Lines().begin() + static_cast<std::ptrdiff_t>(line));
    return profile.Save(path);
}

bool DeleteProfileSection(const std::string& path, const std::string& section)
{
    if (!Writable(path))
        return false;
    Profile profile(path);
    const size_t header = profile.FindSection(section);
    if (header == std::string::npos)
        return false;
    std::vector<Line>& lines = profile.Lines();
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                lines.begin() + static_cast<std::ptrdiff_t>(profile.SectionEnd(header)));
    return profile.Save(path);
}

} // namespace platform
