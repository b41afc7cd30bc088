// Builds compiled keyword databases (".adb" chunk files) from sections of command lines, for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class AdbWriter {
public:
    // Where the parts of a body start, for tests that damage them.
    struct Layout {
        size_t tableSize;    // the string-table size
        size_t table;        // the first text of the table
        size_t sectionCount; // the section count
        size_t sections;     // the first {name offset, first record} pair
        size_t recordCount;  // the record-array length
        size_t records;      // the first record value
    };

    explicit AdbWriter(std::string headerToken = "add_resource");

    // Starts a section; records added next belong to it.
    AdbWriter& Section(const std::string& name);
    // Adds a record to the current section: the words of a command line, split at spaces.
    AdbWriter& Line(const std::string& line);
    // Adds a record of ready words (which may hold spaces).
    AdbWriter& Record(const std::vector<std::string>& words);

    // The body of the "asciidatabase" chunk; layout, when given, receives where its parts start.
    std::vector<uint8_t> Body(Layout* layout = nullptr) const;
    // The string-table offset of a text that is in the table.
    uint32_t OffsetOf(const std::string& text) const;

    // Writes a chunk file with a root chunk and the chunk "asciidatabase" holding the body.
    bool Write(const std::string& path) const;
    static bool WriteBody(const std::string& path, const std::vector<uint8_t>& body);
    // Overwrites a 32-bit little-endian value of a body.
    static void Patch(std::vector<uint8_t>& body, size_t at, uint32_t value);

private:
    struct SectionData {
        std::string name;
        std::vector<std::vector<std::string>> records;
    };

    std::string m_header;
    std::vector<SectionData> m_sections;
};

} // namespace testkit
