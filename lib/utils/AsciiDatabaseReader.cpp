// Loading and checking of compiled keyword databases, and the replay of their sections.
#include "utils/AsciiDatabaseReader.h"

#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"

#include <cstring>
#include <string>

namespace {

// A bounded reader over a chunk body.
class BodyReader {
public:
    BodyReader(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}

    bool ReadU32(uint32_t& value)
    {
        // m_position never passes m_size as long as callers of Take keep to its limit, so the
        // subtraction can't wrap. A failed read moves nothing.
        if (m_size - m_position < 4)
            return false;
        value = GetU32LE(m_data + m_position);
        m_position += 4;
        return true;
    }
    // Makes no bounds check: the caller must have compared count with Remaining first.
    const uint8_t* Take(uint32_t count)
    {
        const uint8_t* bytes = m_data + m_position;
        m_position += count;
        return bytes;
    }
    uint32_t Remaining() const { return m_size - m_position; }
    const uint8_t* Here() const { return m_data + m_position; }

private:
    const uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_position = 0;
};

} // namespace

AsciiDatabaseReader::AsciiDatabaseReader(InternedName name) : m_name(name)
{
    const std::string fileName = std::string(name.Text()) + ".adb";
    FileBuffer file(InternedName(fileName.c_str()), true);
    Load(file);
}

AsciiDatabaseReader::AsciiDatabaseReader(InternedName name, FileBuffer& file) : m_name(name)
{
    Load(file);
}

// m_name stays, since Refuse and later loads still need it for their messages.
void AsciiDatabaseReader::Clear()
{
    m_header = InternedName();
    m_strings.clear();
    m_records.clear();
    m_sections.clear();
    m_sectionIndex.clear();
}

// Always returns false, so Load can leave with its result; the Clear drops whatever was filled in
// before the failed check.
bool AsciiDatabaseReader::Refuse(const char* reason)
{
    LogWrite(LOG_ERROR, "AsciiDatabaseReader", "Load", "%s.adb is damaged (%s); not loaded", m_name.Text(),
             reason);
    Clear();
    return false;
}

bool AsciiDatabaseReader::Load(FileBuffer& file)
{
    // Done before any check, so a file without data also leaves the reader empty rather than with
    // its old contents.
    Clear();
    if (file.Data() == nullptr)
        return false;
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!file.FindChunk("asciidatabase", major, minor))
        return Refuse("no asciidatabase chunk");
    BodyReader body(file.Cursor(), file.Remaining());

    // The search is bounded by the chunk, so building the header name from a C string can't read
    // past the body.
    const void* headerEnd = std::memchr(body.Here(), 0, body.Remaining());
    if (headerEnd == nullptr)
        return Refuse("header token without terminator");
    m_header = InternedName(reinterpret_cast<const char*>(body.Here()));
    // The extra 1 steps over the terminator to the table size.
    body.Take(static_cast<uint32_t>(static_cast<const uint8_t*>(headerEnd) - body.Here()) + 1);

    uint32_t tableSize = 0;
    if (!body.ReadU32(tableSize) || tableSize > body.Remaining())
        return Refuse("string table runs past the chunk");
    const uint8_t* table = body.Take(tableSize);
    // With a NUL as the last byte, every offset below tableSize yields a terminated text, so later
    // checks need only compare offsets.
    if (tableSize > 0 && table[tableSize - 1] != 0)
        return Refuse("string table without terminator");
    // The explicit size keeps the NULs between the texts. Text reads from m_strings, so this must
    // come before the section names are built.
    m_strings.assign(reinterpret_cast<const char*>(table), tableSize);

    uint32_t sectionCount = 0;
    // Dividing the space left, instead of multiplying the count, keeps sectionCount * 8 below from
    // overflowing 32 bits.
    if (!body.ReadU32(sectionCount) || sectionCount > body.Remaining() / 8)
        return Refuse("section count runs past the chunk");
    const uint8_t* pairs = body.Take(sectionCount * 8);

    uint32_t recordCount = 0;
    if (!body.ReadU32(recordCount) || recordCount > body.Remaining() / 4)
        return Refuse("record array runs past the chunk");
    const uint8_t* records = body.Take(recordCount * 4);
    m_records.resize(recordCount);
    for (uint32_t i = 0; i < recordCount; ++i)
        m_records[i] = GetU32LE(records + 4 * i);

    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint32_t nameOffset = GetU32LE(pairs + 8 * i);
        const uint32_t firstRecord = GetU32LE(pairs + 8 * i + 4);
        if (nameOffset >= tableSize)
            return Refuse("section name outside the string table");
        // An index equal to recordCount is accepted: it is a section without records.
        if (firstRecord > recordCount)
            return Refuse("first record outside the record array");
        const Section section{InternedName(Text(nameOffset)), nameOffset, firstRecord};
        // For a name already present, emplace changes nothing and place gives the index of the
        // earlier section, which is then overwritten where it stands.
        const auto [place, added] = m_sectionIndex.emplace(section.name, m_sections.size());
        if (added)
            m_sections.push_back(section);
        else
            m_sections[place->second] = section;
    }
    // Needs the strings, records and sections complete; VisitSection later walks the records
    // without bounds checks of its own.
    if (!RecordsAreSound())
        return Refuse("record outside the record array or token outside the string table");
    return true;
}

bool AsciiDatabaseReader::RecordsAreSound() const
{
    // Records only lead forwards, so each position is checked once: the verdict of a walk is kept for every
    // position it passed, and later walks stop at a position with a verdict.
    enum : uint8_t { kUnknown, kSound, kBroken };
    const size_t count = m_records.size();
    std::vector<uint8_t> verdict(count, kUnknown);
    std::vector<size_t> path;
    for (const Section& section : m_sections) {
        path.clear();
        size_t at = section.firstRecord;
        // Reaching the end of the records exactly ends the section.
        uint8_t result = kSound;
        while (at < count) {
            if (verdict[at] != kUnknown) {
                result = verdict[at];
                break;
            }
            path.push_back(at);
            // A record is its token count and then its offsets. With records 2, 0, 5, 0 the walk
            // goes from position 0 to 3, where the 0 ends the section.
            const uint32_t tokens = m_records[at];
            if (tokens == 0) {
                result = kSound;
                break;
            }
            // at is below count here, so count - at - 1, the number of entries after this one,
            // can't wrap.
            if (tokens > count - at - 1) {
                result = kBroken;
                break;
            }
            // Longer records are skipped by VisitSection, so their offsets are never used and
            // aren't checked. Both places must keep the same limit.
            if (tokens < kMaxTokens) {
                bool inside = true;
                for (uint32_t k = 1; k <= tokens && inside; ++k)
                    inside = m_records[at + k] < m_strings.size();
                if (!inside) {
                    result = kBroken;
                    break;
                }
            }
            at += size_t(tokens) + 1;
        }
        // All positions of one walk lead to the same end, so they share its verdict.
        for (const size_t passed : path)
            verdict[passed] = result;
        if (result != kSound)
            return false;
    }
    return true;
}

bool AsciiDatabaseReader::ExecuteSection(InternedName name)
{
    CommandParser* parser = CommandParser::Global();
    if (parser == nullptr || !HasSection(name))
        return false;
    // texts[0] is always set: the head passes two texts, and a record with no tokens ends the
    // section instead of being visited.
    return VisitSection(name, [parser](int count, const char* const* texts) {
        parser->ExecuteArgs(InternedName(texts[0]), count, texts);
    });
}

int AsciiDatabaseReader::ExecuteAll()
{
    const size_t count = m_sections.size();
    // The size is tested again on each turn, so the index stays valid if a command shrinks the
    // section list. The result is still the count taken at the start, whether or not the sections
    // ran.
    for (size_t i = 0; i < count && i < m_sections.size(); ++i)
        ExecuteSection(m_sections[i].name);
    return static_cast<int>(count);
}
