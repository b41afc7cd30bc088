// One settings file parsed into its lines: lookups by section and key, changes line by line, and the text to
// write back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Sections and keys are found whatever the case of their ASCII letters; the first section of a name and the
// first key of a name within it count. Names and values are read without surrounding blanks, and a value
// loses one pair of matching surrounding quotes. Lines starting with ";" are comments. Every other line is
// kept as it stands, and the text written back uses the line ends of the file's first line.
class PrivateProfileDocument {
public:
    // Replaces the lines with those of the text.
    void Parse(std::string_view contents);
    // The lines joined again, each with its line end.
    std::string Text() const;

    // The key's value; false when the section or the key is missing.
    bool FindValue(std::string_view section, std::string_view key, std::string& value) const;
    // The distinct section names in file order.
    std::vector<std::string> SectionNames() const;
    // The keys of the section in file order, each with its value.
    std::vector<std::pair<std::string, std::string>> Section(std::string_view section) const;

    // Sets the key's value, adding the section or the key as needed; an existing key keeps its place and
    // its spelling, and a new key goes after the section's last key. The texts must not break the line
    // structure (see SafeToWrite).
    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    // False when there is nothing to remove.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // False for a section, key or value that would break the line structure: a line break in any of them,
    // "=" in the key, "]" in the section.
    static bool SafeToWrite(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Line {
        enum class Kind { Other, Section, Key };
        Kind kind = Kind::Other;
        std::string text; // the line as it stands, without its line break
        std::string name; // section name or key
        std::string value;
    };

    static Line ParseLine(std::string text);
    // Index of the first section header of the name, or npos.
    size_t FindSection(std::string_view section) const;
    // One past the last line of the section whose header is at index header.
    size_t SectionEnd(size_t header) const;
    size_t FindKey(size_t header, std::string_view key) const;

    std::vector<Line> m_lines;
    std::string m_newline = "\n";
};

} // namespace platform
