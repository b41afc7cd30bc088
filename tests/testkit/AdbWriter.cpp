// Compiled keyword databases written through the chunk writer.
#include "testkit/AdbWriter.h"

#include "utils/ChunkWriter.h"
#include "utils/LittleEndian.h"

#include <map>
#include <sstream>

namespace testkit {

namespace {

// Writes the low byte first, so 1 becomes 01 00 00 00. The position is kept as an index because
// the resize may move the buffer.
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    PutU32LE(bytes.data() + at, value);
}

// The texts of the table, each once, in order of first use.
class StringTable {
public:
    // Returns the byte offset of the text, which is stored with a closing zero. Adding "add", "x"
    // and "add" again gives 0, 4 and 0.
    uint32_t Add(const std::string& text)
    {
        const auto found = m_offsets.find(text);
        if (found != m_offsets.end())
            return found->second;
        const auto offset = static_cast<uint32_t>(m_bytes.size());
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
        m_offsets.emplace(text, offset);
        return offset;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    std::map<std::string, uint32_t> m_offsets;
};

} // namespace

AdbWriter::AdbWriter(std::string headerToken) : m_header(std::move(headerToken))
{
}

AdbWriter& AdbWriter::Section(const std::string& name)
{
    m_sections.push_back({name, {}});
    return *this;
}

AdbWriter& AdbWriter::Line(const std::string& line)
{
    std::istringstream words(line);
    std::vector<std::string> record;
    for (std::string word; words >> word;)
        record.push_back(word);
    return Record(record);
}

// A record added before any section opens one with an empty name, so back() is valid here.
AdbWriter& AdbWriter::Record(const std::vector<std::string>& words)
{
    if (m_sections.empty())
        Section("");
    m_sections.back().records.push_back(words);
    return *this;
}

// First flattens the sections into name pairs and one array of record values, then writes the
// parts in order, since each size must be known before its part. A section "s" with the record "a
// b" gives the table offsets 0, 2 and 4, the pair {0, 0} and the record values 2, 2, 4, 0: the
// word count, the two words and the end.
std::vector<uint8_t> AdbWriter::Body(Layout* layout) const
{
    StringTable strings;
    std::vector<uint32_t> pairs;
    std::vector<uint32_t> records;
    for (const SectionData& section : m_sections) {
        pairs.push_back(strings.Add(section.name));
        // The index of the section's first value, counted in 32-bit values and not bytes. It must
        // be taken before the section's records are appended.
        pairs.push_back(static_cast<uint32_t>(records.size()));
        for (const auto& record : section.records) {
            records.push_back(static_cast<uint32_t>(record.size()));
            for (const std::string& word : record)
                records.push_back(strings.Add(word));
        }
        // A zero where the next word count would stand ends the section.
        records.push_back(0);
    }

    Layout at{};
    std::vector<uint8_t> body(m_header.begin(), m_header.end());
    body.push_back(0);
    // Each position is taken just before its part is appended, so it is a byte offset from the
    // start of the body, header text included.
    at.tableSize = body.size();
    AppendU32(body, static_cast<uint32_t>(strings.Bytes().size()));
    at.table = body.size();
    body.insert(body.end(), strings.Bytes().begin(), strings.Bytes().end());
    at.sectionCount = body.size();
    AppendU32(body, static_cast<uint32_t>(m_sections.size()));
    at.sections = body.size();
    for (const uint32_t value : pairs)
        AppendU32(body, value);
    at.recordCount = body.size();
    // Counts all values, including word counts and closing zeros, not the number of records: 4 in
    // the example above.
    AppendU32(body, static_cast<uint32_t>(records.size()));
    at.records = body.size();
    for (const uint32_t value : records)
        AppendU32(body, value);
    if (layout)
        *layout = at;
    return body;
}

uint32_t AdbWriter::OffsetOf(const std::string& text) const
{
    // The table is built in the same order as Body builds it.
    StringTable strings;
    for (const SectionData& section : m_sections) {
        strings.Add(section.name);
        for (const auto& record : section.records)
            for (const std::string& word : record)
                strings.Add(word);
    }
    const size_t before = strings.Bytes().size();
    const uint32_t offset = strings.Add(text);
    // A text already in the table lies before its old end, while a new one is placed exactly at
    // it. With a table of 6 bytes, "b" at 4 is found and an unknown text lands at 6, which gives
    // UINT32_MAX.
    return offset < before ? offset : UINT32_MAX;
}

bool AdbWriter::Write(const std::string& path) const
{
    return WriteBody(path, Body());
}

// Takes any bytes as the body, so a test can write one it has changed with Patch. Returns false
// when the file cannot be opened.
bool AdbWriter::WriteBody(const std::string& path, const std::vector<uint8_t>& body)
{
    ChunkWriter writer;
    if (!writer.Open(path, true))
        return false;
    writer.BeginChunk("asciidatabase", 1, 0);
    writer.Write(body.data(), static_cast<uint32_t>(body.size()));
    writer.EndChunk();
    writer.Close();
    return true;
}

// The caller must keep at + 4 within the body. The positions in Layout for the sizes and counts
// are meant to be passed here.
void AdbWriter::Patch(std::vector<uint8_t>& body, size_t at, uint32_t value)
{
    PutU32LE(body.data() + at, value);
}

} // namespace testkit
