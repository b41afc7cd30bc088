// The reader of a compiled keyword database (".adb"): named sections of command lines, replayed through the
// command parser on demand.
#pragma once

#include "utils/InternedName.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class FileBuffer;

// The file is a chunk file with the chunk "asciidatabase", whose body holds: the header token (a
// NUL-terminated text, the command that heads every section); a 32-bit little-endian string-table size and
// the table of NUL-terminated texts; a 32-bit section count and, per section, the offset of its name in the
// table and the index of its first record; a 32-bit record count and the 32-bit records. From a section's
// first record on, each record is a token count (0 ends the section) followed by that many table offsets.
class AsciiDatabaseReader {
public:
    // Records of this many tokens or more are skipped.
    static constexpr uint32_t kMaxTokens = 32;

    // Reads "<name>.adb" through the file database. A missing file, or one that is refused, leaves the
    // reader empty: every section request then fails.
    explicit AsciiDatabaseReader(InternedName name);
    // Reads the database from a file already in memory.
    AsciiDatabaseReader(InternedName name, FileBuffer& file);
    AsciiDatabaseReader(const AsciiDatabaseReader&) = delete;
    AsciiDatabaseReader& operator=(const AsciiDatabaseReader&) = delete;

    // Replaces the contents with the file's. Every offset, index and count is checked against the data
    // there is; a file that fails any check is refused whole, with an error line. False when the file has
    // no data, no "asciidatabase" chunk, or is refused.
    bool Load(FileBuffer& file);

    // Runs the section: the header token with the arguments header token and section name, then each
    // record (the first text being the command token) through the command parser's ExecuteArgs. False when
    // there is no such section or no command parser.
    bool ExecuteSection(InternedName section);
    // Runs every section in file order; returns the number of sections.
    int ExecuteAll();

    bool HasSection(InternedName section) const { return m_sectionIndex.count(section) != 0; }
    size_t SectionCount() const { return m_sections.size(); }
    InternedName Name() const { return m_name; }
    InternedName HeaderToken() const { return m_header; }

private:
    struct Section {
        InternedName name;
        uint32_t nameOffset;
        uint32_t firstRecord;
    };

    void Clear();
    bool Refuse(const char* reason);
    // True when every record chain of the sections stays inside the record array and every token offset
    // inside the string table.
    bool RecordsAreSound() const;
    const char* Text(uint32_t offset) const { return m_strings.data() + offset; }

    InternedName m_name;
    InternedName m_header;
    std::string m_strings; // the string table; its last byte is a NUL
    std::vector<uint32_t> m_records;
    std::vector<Section> m_sections; // file order; a repeated name keeps its first place and its last data
    std::unordered_map<InternedName, size_t> m_sectionIndex;
};
