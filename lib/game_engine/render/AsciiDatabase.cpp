// Compiling keyword lists into ".adb" files, and replaying their sections through the engine command parser.
#include "game_engine/render/AsciiDatabase.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineTokenList.h"
#include "utils/AsciiCase.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/FileBuffer.h"
#include "utils/LittleEndian.h"

#include <cstring>

namespace {

// Compile turns the lines of a ".lst" file into three linked tables: shared strings, sections, and
// a stream of words holding string offsets. CompiledBody serialises them into the single chunk of
// an ".adb" file. The constructor taking a list name loads such a file into m_reader, and
// ExecuteSection replays a section's records as engine commands. Compiling does not set m_reader,
// so replaying a fresh result needs an object constructed from its name.
std::FILE* g_tokenEcho = stdout;

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // An index is kept, not a pointer, because resize may move the bytes.
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    PutU32LE(bytes.data() + at, value);
}

} // namespace

void AsciiDatabase::SetTokenEcho(std::FILE* stream)
{
    // The stream is shared by all databases; null turns the echo off.
    g_tokenEcho = stream;
}

AsciiDatabase::AsciiDatabase() = default;

AsciiDatabase::AsciiDatabase(const char* listName)
{
    const InternedName name(listName);
    // The list name carries no extension: "x" loads "x.adb", the suffix Compile writes.
    const std::string fileName = std::string(name.Text()) + ".adb";
    ChunkReader reader(InternedName(fileName.c_str()), true);
    const uint32_t size = reader.Size();
    FileBuffer file(InternedName(fileName.c_str()), reader.TakeData(), size, true);
    m_reader = std::make_unique<AsciiDatabaseReader>(name, file);
}

AsciiDatabase::~AsciiDatabase() = default;

InternedName AsciiDatabase::GetSectionKeyword() const
{
    return m_reader ? m_reader->HeaderToken() : InternedName();
}

bool AsciiDatabase::HasSection(InternedName sectionName) const
{
    return m_reader && m_reader->HasSection(sectionName);
}

bool AsciiDatabase::ExecuteSection(InternedName sectionName, EngineCommandHandler* restrictTo)
{
    if (!HasSection(sectionName))
        return false;
    EngineCommandParser* parser = EngineCommandParser::Get();
    // Lives until the walk below has returned, so it covers every record replayed.
    const EngineCommandParser::SecureScope scope(parser, restrictTo);
    // Records point into the reader's string table, which stays put for the database's life; a handler may
    // replay further sections of this or another list meanwhile.
    return m_reader->VisitSection(sectionName, [parser](int count, const char* const* texts) {
        // The first text names the command. It exists because CompileLine writes no record without
        // tokens.
        if (parser)
            parser->Execute(InternedName(texts[0]), count, texts);
    });
}

bool AsciiDatabase::ExecuteAll(EngineCommandHandler* restrictTo)
{
    // With nothing loaded there is nothing to run, which counts as success; results of single
    // sections are ignored too.
    if (!m_reader)
        return true;
    for (size_t i = 0; i < m_reader->SectionCount(); ++i)
        ExecuteSection(m_reader->SectionName(i), restrictTo);
    return true;
}

void AsciiDatabase::FindSectionsWithPrefix(const char* prefix, std::vector<InternedName>& names) const
{
    if (!m_reader)
        return;
    // A null or empty prefix matches every section. Matches are appended, so names already in the
    // vector stay.
    const std::string_view wanted = prefix ? prefix : "";
    for (size_t i = 0; i < m_reader->SectionCount(); ++i) {
        const InternedName name = m_reader->SectionName(i);
        const std::string_view text = name.Text();
        if (text.size() >= wanted.size() && AsciiEqualsNoCase(text.substr(0, wanted.size()), wanted))
            names.push_back(name);
    }
}

void AsciiDatabase::ClearCompiled()
{
    // The tables are cleared together because words and sections hold offsets into the strings.
    m_strings.clear();
    m_tokenIndex.clear();
    m_words.clear();
    m_sectionOrder.clear();
    m_sections.clear();
}

bool AsciiDatabase::Compile(const char* sectionKeyword, const char* path)
{
    ClearCompiled();
    m_sectionKeyword = InternedName(sectionKeyword);
    const std::string base = path ? path : "";

    ChunkReader source(InternedName((base + ".lst").c_str()), false);
    // A missing or empty source returns before the ".adb" file is opened for writing.
    if (!source.Data() || source.Size() == 0)
        return false;
    m_strings.reserve(source.Size() + 1);
    source.ForEachLine(*this);

    // Built before the tables are cleared, since it reads them.
    const std::vector<uint8_t> body = CompiledBody();
    ClearCompiled();
    ChunkWriter writer;
    if (!writer.Open(base + ".adb", true)) {
        EngineLogPrintf(GetEngineLog(), "AsciiDatabase: unable to create %s.adb\n", base.c_str());
        return false;
    }
    writer.BeginChunk("asciidatabase", 1, 0);
    writer.Write(body.data(), static_cast<uint32_t>(body.size()));
    writer.EndChunk();
    writer.Close();
    return true;
}

void AsciiDatabase::CompileLine(const char* line)
{
    if (!line)
        return;
    EngineTokenList tokens;
    EngineCommandParser::Tokenize(line, line + std::strlen(line), tokens);
    const size_t count = tokens.Count();
    if (count == 0)
        return;

    if (AsciiEqualsNoCase(tokens.Get(0), m_sectionKeyword.Text())) {
        // A header ends the section before it (or the records before the first header), whatever follows.
        m_words.push_back(0);
        // The closing 0 is already written, so records after a malformed header belong to no named
        // section.
        if (count != 2) {
            EngineLogPrintf(GetEngineLog(), "Unable to process line '%s', invalid number or arguments %d.",
                            line, static_cast<int>(count));
            return;
        }
        const InternedName name(tokens.Get(1).c_str());
        // firstWord is the index just after the closing 0. With keyword "section", the lines
        // "section a", "foo x", "section b" give the words 0, 2, foo, x, 0, so a starts at 1 and b
        // at 5.
        const AsciiDatabaseSection section{AddStringToken(tokens.Get(1).c_str()),
                                           static_cast<int32_t>(m_words.size())};
        // A repeated section keeps its first place in the order but points to the later records;
        // the earlier ones stay in the words without an entry.
        const auto [place, added] = m_sections.try_emplace(name, section);
        if (added)
            m_sectionOrder.push_back(name);
        else
            place->second = section;
        return;
    }

    // A record is its token count followed by that many string offsets. Empty lines returned
    // above, so a count of 0 can only mean the end of a section.
    m_words.push_back(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i)
        m_words.push_back(AddStringToken(tokens.Get(i).c_str()));
}

int32_t AsciiDatabase::AddStringToken(const char* token)
{
    // Tokens are matched without regard to case, but the first spelling is stored: after "Move",
    // "MOVE" gets the same offset. With "Move" at 0, the next new string starts at 5, past the
    // terminator.
    const std::string folded = AsciiLowerCopy(token ? token : "");
    const auto found = m_tokenIndex.find(folded);
    if (found != m_tokenIndex.end())
        return found->second;
    if (g_tokenEcho)
        std::fprintf(g_tokenEcho, "Adding New String Token: %s\n", token ? token : "");
    const auto offset = static_cast<int32_t>(m_strings.size());
    m_strings.append(token ? token : "");
    m_strings.push_back('\0');
    m_tokenIndex.emplace(folded, offset);
    return offset;
}

std::vector<uint8_t> AsciiDatabase::CompiledBody() const
{
    // The order here is the file layout, so the reader must change with it. The keyword "section"
    // and its terminator take 8 bytes, which puts the string table's size at byte 8.
    std::vector<uint8_t> body(m_sectionKeyword.Text(),
                              m_sectionKeyword.Text() + std::strlen(m_sectionKeyword.Text()));
    body.push_back(0);
    AppendU32(body, static_cast<uint32_t>(m_strings.size()));
    body.insert(body.end(), m_strings.begin(), m_strings.end());
    AppendU32(body, static_cast<uint32_t>(m_sectionOrder.size()));
    for (const InternedName name : m_sectionOrder) {
        const AsciiDatabaseSection& section = m_sections.at(name);
        AppendU32(body, static_cast<uint32_t>(section.nameOffset));
        AppendU32(body, static_cast<uint32_t>(section.firstWord));
    }
    AppendU32(body, static_cast<uint32_t>(m_words.size()));
    for (const int32_t word : m_words)
        AppendU32(body, static_cast<uint32_t>(word));
    return body;
}
