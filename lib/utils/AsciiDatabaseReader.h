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
// first record on, each record is a token count (0 ends the section) followed by that many table offsets;
// the last section may also end with the records themselves, and a section may start there (no records).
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

    // Passes the section to visit(count, texts), texts[count] being null: first its head (the header token
    // and the section name, in the file's spelling), then each record of fewer than kMaxTokens tokens in
    // order. False when there is no such section. The texts live as long as the reader's contents.
    template <class Visit> bool VisitSection(InternedName section, Visit&& visit) const;

    bool HasSection(InternedName section) const { return m_sectionIndex.count(section) != 0; }
    size_t SectionCount() const { return m_sections.size(); }
    // The names of the sections in file order, index below SectionCount.
    InternedName SectionName(size_t index) const { return m_sections[index].name; }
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

template <class Visit> bool AsciiDatabaseReader::VisitSection(InternedName name, Visit&& visit) const
{
    const auto found = m_sectionIndex.find(name);
    if (found == m_sectionIndex.end())
        return false;
    // Copied: the visit may run other sections of this reader.
    const Section section = m_sections[found->second];
    const char* texts[kMaxTokens + 1] = {m_header.Text(), Text(section.nameOffset), nullptr};
    visit(2, texts);
    // Load checked that every record of the chain lies inside the records and the string table.
    const size_t count = m_records.size();
    for (size_t at = section.firstRecord; at < count && m_records[at] != 0; at += size_t(m_records[at]) + 1) {
        const uint32_t tokens = m_records[at];
        if (tokens >= kMaxTokens)
            continue;
        for (uint32_t k = 0; k < tokens; ++k)
            texts[k] = Text(m_records[at + 1 + k]);
        texts[tokens] = nullptr;
        visit(static_cast<int>(tokens), texts);
    }
    return true;
}
