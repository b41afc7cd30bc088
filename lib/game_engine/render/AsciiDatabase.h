// Compiled keyword lists: the compiler from ".lst" text to ".adb" files, and the replay of their sections.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/AsciiDatabaseReader.h"
#include "utils/ChunkCursor.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class EngineCommandHandler;

// Where a section starts in the compiled file: its name in the string table and its first token word.
struct AsciiDatabaseSection {
    int32_t nameOffset = 0;
    int32_t firstWord = 0;
};

// A keyword list is a text file of command lines grouped into sections, each headed by the family's begin
// keyword and the name of the object it defines ("mat_begin rock"). Its compiled form keeps every distinct
// token once in a string table and every line as a record of table offsets, so that a factory asked for an
// object it does not have replays that one section through the engine command parser, as if the lines had
// been typed.
//
// Opened by name, the database reads "<name>.adb" through the engine's chunk reader with the checked parse
// of AsciiDatabaseReader: a missing or damaged file leaves it empty (a damaged one with an error line), and
// every replay then misses. Built without a name, it compiles lists.
class AsciiDatabase : public LineHandler {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::AsciiDatabaseObject;
    // Records of this many tokens or more are skipped on replay.
    static constexpr uint32_t kMaxTokens = AsciiDatabaseReader::kMaxTokens;

    // A database for compiling.
    AsciiDatabase();
    // Opens the compiled file of the list.
    explicit AsciiDatabase(const char* listName);
    ~AsciiDatabase() override;
    AsciiDatabase(const AsciiDatabase&) = delete;
    AsciiDatabase& operator=(const AsciiDatabase&) = delete;

    // Replays the section through the engine command parser: the header command (section keyword, section
    // name), then each record. While it runs, lines dispatched through the parser's text path reach only
    // restrictTo (see EngineCommandParser::SecureScope). False when there is no such section.
    bool ExecuteSection(InternedName sectionName, EngineCommandHandler* restrictTo);
    // Replays every section the same way, in file order. True.
    bool ExecuteAll(EngineCommandHandler* restrictTo);
    bool HasSection(InternedName sectionName) const;
    // Appends every section name that begins with the prefix, compared without ASCII case.
    void FindSectionsWithPrefix(const char* prefix, std::vector<InternedName>& names) const;
    size_t SectionCount() const { return m_reader ? m_reader->SectionCount() : 0; }
    // The first token of every section header; "null" for an empty database.
    InternedName GetSectionKeyword() const;

    // Compiles "<path>.lst", read through the engine's chunk reader, into the chunk file "<path>.adb", with
    // the section keyword. False, writing nothing, when the source can't be read or is empty; false too when
    // the compiled file can't be created.
    bool Compile(const char* sectionKeyword, const char* path);
    // One source line: a section header, or a record of the current section.
    void CompileLine(const char* line);
    void HandleLine(const char* line) override { CompileLine(line); }
    // The table offset of the token, added when no earlier token equals it without ASCII case; the first
    // spelling is the one kept.
    int32_t AddStringToken(const char* token);

    // Where "Adding New String Token: <token>" lines of the compiler go: standard output, or nowhere (null).
    static void SetTokenEcho(std::FILE* stream);

private:
    void ClearCompiled();
    // The compiled body, laid out as the ".adb" chunk holds it.
    std::vector<uint8_t> CompiledBody() const;

    // Opened: the checked contents of the file; null while compiling.
    std::unique_ptr<AsciiDatabaseReader> m_reader;

    // Compiling.
    InternedName m_sectionKeyword;
    std::string m_strings;                                 // NUL-terminated tokens back to back
    std::unordered_map<std::string, int32_t> m_tokenIndex; // lower-cased token -> first spelling's offset
    std::vector<int32_t> m_words;
    std::vector<InternedName> m_sectionOrder; // first appearance
    std::unordered_map<InternedName, AsciiDatabaseSection> m_sections;
};
