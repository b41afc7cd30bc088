// Tests of compiled keyword lists: the compiler's file layout, section replay into a handler, the secure
// slots around nested replays, and damaged files.
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "utils/LittleEndian.h"

#include "KeywordListFiles.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Line = std::vector<std::string>;

// Registers its keywords with ids 0, 1, ... and records every call as its words.
class RecordingHandler : public EngineCommandHandler {
public:
    explicit RecordingHandler(std::vector<const char*> keywords)
    {
        int id = 0;
        for (const char* keyword : keywords)
            AddToken(keyword, id++);
    }
    // Copies the words into strings, so the recorded lines do not depend on argv after the call.
    bool Execute(int, int argc, const char* const* argv) override
    {
        lines.emplace_back(argv, argv + argc);
        // Handlers may expect a null after the last word, as in main. The extra marker makes any
        // comparison of the line fail when it is absent.
        if (argv[argc] != nullptr)
            lines.back().push_back("<unterminated>");
        // The hook gets a reference into lines, so it must not use it after making this same
        // handler record another line, which may move the vector's storage.
        if (onExecute)
            onExecute(lines.back());
        return true;
    }

    std::vector<Line> lines;
    std::function<void(const Line&)> onExecute;
};

class AsciiDatabaseTest : public ::testing::Test {
protected:
    testkit::CapturingLogSink log;
    EngineLog engineLog{"engine3d.txt"};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    RecordingHandler handler{{"mat_begin", "mat_end", "mat_texture", "mat_state"}};
};

TEST_F(AsciiDatabaseTest, TheCompiledFileHoldsEachTokenOnceAndEveryLineAsARecord)
{
    files.Compile("materials", "mat_begin",
                  "# a comment\n\nmat_texture stray\nmat_begin rock\r\nmat_texture rock\nmat_begin Sand\n");
    // The offsets are fixed: the chunk count is at 18, the chunk name at 22, the version at 38,
    // the body size at 40 and the body itself at 44.
    const std::string bytes = files.dir.Read("materials.adb");
    // Root chunk, then the "asciidatabase" chunk 1.0 and its body.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 6), "chunky");
    EXPECT_EQ(GetU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 18), 1u) << "one chunk follows";
    EXPECT_EQ(bytes.substr(22, 13), "asciidatabase");
    EXPECT_EQ(bytes[38], 1);
    EXPECT_EQ(bytes[39], 0);

    std::vector<uint8_t> expected;
    const auto text = [&](const std::string& s) { expected.insert(expected.end(), s.begin(), s.end()); };
    // Makes room for four bytes at the end first, then writes the value into them in little-endian
    // order.
    const auto word = [&](uint32_t v) {
        expected.resize(expected.size() + 4);
        PutU32LE(expected.data() + expected.size() - 4, v);
    };
    text(std::string("mat_begin") + '\0');
    // The length is given because a string built from a literal stops at its first null. The 28
    // bytes are 12 + 6 + 5 + 5, which puts mat_texture at 0, stray at 12, rock at 18 and Sand at
    // 23. The carriage return after rock is not part of the token, and the comment line leaves
    // nothing here.
    const std::string table = std::string("mat_texture\0stray\0rock\0Sand\0", 28);
    word(uint32_t(table.size()));
    text(table);
    word(2);  // sections in order of first appearance: rock, then Sand
    word(18); // "rock"
    word(4);  // after the stray record (3 words) and the zero word of the header
    word(23); // "Sand"
    word(8);  // after rock's record and the zero word of Sand's header
    word(8);  // token words
    // A record is its token count followed by that many string offsets, so 2, 0, 12 is
    // "mat_texture stray". A zero word stands where a section header was, at indices 3 and 7. Sand
    // has no records, so its start, 8, is also the end of the words.
    for (uint32_t v : {2u, 0u, 12u, 0u, 2u, 0u, 18u, 0u})
        word(v);
    ASSERT_EQ(GetU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 40), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), expected);
}

TEST_F(AsciiDatabaseTest, SectionsReplayTheirOwnRecordsAndNothingElse)
{
    // Each part covers one case: a line before any section, a name used twice, a keyword no
    // handler knows, a section without records, and a last line without a newline.
    std::string source = "mat_texture before_any_section\n"
                         "mat_begin rock\nmat_texture rock_diffuse\nmat_state Glass\n"
                         "mat_begin sand\nmat_texture SAND\n"
                         "mat_begin rock\nmat_texture second_rock\nmat_unknown 1 2\n"
                         "mat_begin empty\n"
                         "mat_begin last\nmat_state glass\nmat_end";
    files.Compile("materials", "mat_begin", source);
    AsciiDatabase list("materials");
    EXPECT_EQ(list.GetSectionKeyword(), InternedName("mat_begin"));
    // rock, sand, empty and last: the second rock header replaces the first instead of adding a
    // section.
    EXPECT_EQ(list.SectionCount(), 4u);

    EXPECT_FALSE(list.ExecuteSection(InternedName("missing"), nullptr));
    EXPECT_TRUE(handler.lines.empty());

    // A repeated section name: the later one wins.
    EXPECT_TRUE(list.ExecuteSection(InternedName("rock"), nullptr));
    // The header is replayed as a line of its own, although the file keeps only a zero word in its
    // place. The mat_unknown line is missing because the handler never registered that keyword.
    EXPECT_EQ(handler.lines, (std::vector<Line>{{"mat_begin", "rock"}, {"mat_texture", "second_rock"}}));

    // A header on the last line but one of the file, and the last section, which ends with the words.
    handler.lines.clear();
    // Looked up in capitals, because section names match without regard to case.
    EXPECT_TRUE(list.ExecuteSection(InternedName("EMPTY"), nullptr));
    EXPECT_TRUE(list.ExecuteSection(InternedName("last"), nullptr));
    EXPECT_EQ(handler.lines,
              (std::vector<Line>{
                  {"mat_begin", "empty"}, {"mat_begin", "last"}, {"mat_state", "Glass"}, {"mat_end"}}))
        << "a later spelling shares the first one";

    // Every section once, in some order.
    handler.lines.clear();
    EXPECT_TRUE(list.ExecuteAll(nullptr));
    std::multiset<std::string> heads;
    for (const Line& line : handler.lines)
        if (line[0] == "mat_begin")
            heads.insert(line[1]);
    EXPECT_EQ(heads, (std::multiset<std::string>{"rock", "sand", "empty", "last"}));
    // Two lines from rock, two from sand, one from empty and three from last.
    EXPECT_EQ(handler.lines.size(), 8u);
}

TEST_F(AsciiDatabaseTest, RecordsOfThirtyTwoTokensAreSkipped)
{
    std::string thirtyOne = "mat_texture";
    // The keyword and t1 to t30 make 31 tokens, the longest record expected to be replayed.
    for (int i = 1; i < 31; ++i)
        thirtyOne += " t" + std::to_string(i);
    const std::string thirtyTwo = thirtyOne + " t31";
    files.Compile("materials", "mat_begin", "mat_begin a\n" + thirtyOne + "\n" + thirtyTwo + "\nmat_end\n");
    AsciiDatabase list("materials");
    ASSERT_TRUE(list.ExecuteSection(InternedName("a"), nullptr));
    // The header, the record of 31 tokens and mat_end: the replay steps over the longer record and
    // goes on with the one after it.
    ASSERT_EQ(handler.lines.size(), 3u);
    EXPECT_EQ(handler.lines[1].size(), 31u);
    EXPECT_EQ(handler.lines[1][30], "t30");
    EXPECT_EQ(handler.lines[2], Line{"mat_end"});
}

TEST_F(AsciiDatabaseTest, AHeaderWithoutOneNameIsReportedAndStillClosesTheSection)
{
    files.Compile("materials", "mat_begin",
                  "mat_begin a\nmat_texture one\nMAT_BEGIN\nmat_texture orphan\n"
                  "mat_begin b c\nmat_texture orphan2\nmat_begin d\nmat_end\n");
    // The number reported counts the keyword too, so a bare header has 1 and a header with two
    // names has 3.
    EXPECT_TRUE(log.Contains("Unable to process line 'MAT_BEGIN', invalid number or arguments 1."));
    EXPECT_TRUE(log.Contains("Unable to process line 'mat_begin b c', invalid number or arguments 3."));
    AsciiDatabase list("materials");
    // Only a and d are well formed.
    EXPECT_EQ(list.SectionCount(), 2u);
    ASSERT_TRUE(list.ExecuteSection(InternedName("a"), nullptr));
    // The orphan line is absent: a bad header ends section a, and the lines after it belong to no
    // section.
    EXPECT_EQ(handler.lines, (std::vector<Line>{{"mat_begin", "a"}, {"mat_texture", "one"}}));
}

TEST_F(AsciiDatabaseTest, QuotesAndEscapesReachTheHandlerAsOneToken)
{
    // After C++ escaping the file has a quoted name with a space, an empty pair of quotes and an a
    // and b joined by a backslash and a space.
    files.Compile("materials", "mat_begin", "mat_begin \"two words\"\nmat_texture \"\" a\\ b\n");
    AsciiDatabase list("materials");
    ASSERT_TRUE(list.ExecuteSection(InternedName("two words"), nullptr));
    EXPECT_EQ(handler.lines, (std::vector<Line>{{"mat_begin", "two words"}, {"mat_texture", "", "a b"}}));
}

TEST_F(AsciiDatabaseTest, PrefixSearchIgnoresCaseAndAnEmptyPrefixListsEverySection)
{
    files.Compile("materials", "mat_begin",
                  "mat_begin tank+red\nmat_begin TANK+blue\nmat_begin buggy\nmat_begin ta\n");
    AsciiDatabase list("materials");
    // Gathers the names into a set, so the order in which the sections are found does not matter.
    const auto find = [&](const char* prefix) {
        std::vector<InternedName> names;
        list.FindSectionsWithPrefix(prefix, names);
        std::set<std::string> texts;
        // Interned names keep the spelling met first in the process: compare them lowered.
        for (InternedName name : names) {
            std::string text = name.Text();
            for (char& ch : text)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            texts.insert(text);
        }
        return texts;
    };
    EXPECT_EQ(find("Tank+"), (std::set<std::string>{"tank+red", "tank+blue"}));
    EXPECT_EQ(find(""), (std::set<std::string>{"tank+red", "tank+blue", "buggy", "ta"}));
    // The search text runs past the end of tank+red, so that name must not count as a match.
    EXPECT_EQ(find("tank+reddish"), std::set<std::string>{});
    EXPECT_TRUE(list.HasSection(InternedName("BUGGY")));
    // HasSection wants the whole name; here tank is only the beginning of two of them.
    EXPECT_FALSE(list.HasSection(InternedName("tank")));
}

TEST_F(AsciiDatabaseTest, ANestedReplayRestoresTheOuterSlots)
{
    RecordingHandler states{{"rsc_begin", "rsc_end"}};
    files.Compile("materials", "mat_begin", "mat_begin rock\nmat_state glass\nmat_end\n");
    files.Compile("renderstate", "rsc_begin", "rsc_begin glass\nrsc_end\n");
    AsciiDatabase materials("materials");
    AsciiDatabase renderStates("renderstate");

    RecordingHandler outsider{{"other_keyword"}};
    // Fills the first slot before any replay, so the end of the test can tell a restored slot from
    // a cleared one.
    parser.SetSecureHandlers(&outsider, nullptr);
    std::vector<std::string> seen;
    // Notes which handler holds the first slot at the moment of the call; together the notes trace
    // every change of the slot in order.
    const auto slots = [&](const char* where) {
        seen.push_back(std::string(where) + (parser.GetSecureHandler1() == &handler    ? " materials"
                                             : parser.GetSecureHandler1() == &states   ? " states"
                                             : parser.GetSecureHandler1() == &outsider ? " outsider"
                                                                                       : " none"));
    };
    handler.onExecute = [&](const Line& line) {
        slots(line[0].c_str());
        if (line[0] == "mat_state") {
            // Replays with a handler of its own, which takes the first slot for the length of the
            // replay and then gives it back to the materials.
            renderStates.ExecuteSection(InternedName("glass"), &states);
            slots("after states");
            // Without a handler the slot keeps showing the materials, yet the lines still reach
            // the states handler, so a replay is not held back by the outer slot.
            renderStates.ExecuteSection(InternedName("glass"), nullptr);
            slots("after unrestricted");
            // Text dispatched here reaches only the materials.
            parser.ExecuteText("rsc_end");
        }
    };
    states.onExecute = [&](const Line& line) { slots(line[0].c_str()); };

    ASSERT_TRUE(materials.ExecuteSection(InternedName("rock"), &handler));
    EXPECT_EQ(seen, (std::vector<std::string>{"mat_begin materials", "mat_state materials",
                                              "rsc_begin states", "rsc_end states", "after states materials",
                                              "rsc_begin materials", "rsc_end materials",
                                              "after unrestricted materials", "mat_end materials"}));
    // Two lines from each of the two replays; the rsc_end sent as text would have been a fifth.
    EXPECT_EQ(states.lines.size(), 4u) << "the dispatched line was refused";
    EXPECT_EQ(parser.GetSecureHandler1(), &outsider);
    EXPECT_EQ(parser.GetSecureHandler2(), nullptr);
}

TEST_F(AsciiDatabaseTest, MissingAndDamagedFilesLeaveTheDatabaseEmpty)
{
    AsciiDatabase missing("materials");
    EXPECT_FALSE(missing.ExecuteSection(InternedName("rock"), nullptr));
    // A list that could not be loaded has the same section keyword as a default-built name.
    EXPECT_EQ(missing.GetSectionKeyword(), InternedName());

    files.Compile("materials", "mat_begin", "mat_begin rock\nmat_texture a\nmat_begin sand\nmat_texture b\n");
    // Words are little-endian, so this is the lowest byte of the last one. It turns the offset of
    // "b" into 127, while the table has only 26 bytes.
    std::string bytes = files.dir.Read("materials.adb");
    // The last token word points past the string table.
    bytes[bytes.size() - 4] = '\x7F';
    files.dir.Write("materials.adb", bytes);
    log.Clear();
    AsciiDatabase damaged("materials");
    // The records of rock are untouched, but one bad offset in sand is enough to refuse the whole
    // file.
    EXPECT_FALSE(damaged.ExecuteSection(InternedName("rock"), nullptr)) << "refused whole";
    EXPECT_EQ(damaged.SectionCount(), 0u);
    EXPECT_TRUE(log.Contains("materials.adb is damaged"));
    EXPECT_TRUE(handler.lines.empty());
}

TEST_F(AsciiDatabaseTest, AnUnreadableOrEmptySourceCompilesNothing)
{
    AsciiDatabase compiler;
    EXPECT_FALSE(compiler.Compile("mat_begin", files.dir.File("absent").c_str()));
    files.dir.Write("empty.lst", "");
    EXPECT_FALSE(compiler.Compile("mat_begin", files.dir.File("empty").c_str()));
    // Reading back nothing shows that a failed compilation left no list behind.
    EXPECT_EQ(files.dir.Read("absent.adb"), "");
    EXPECT_EQ(files.dir.Read("empty.adb"), "");
}

TEST_F(AsciiDatabaseTest, NewTokensAreEchoedOnceInTheirFirstSpelling)
{
    char* echoed = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&echoed, &size);
    ASSERT_NE(stream, nullptr);
    AsciiDatabase::SetTokenEcho(stream);
    AsciiDatabase compiler;
    EXPECT_EQ(compiler.AddStringToken("Rock"), 0);
    EXPECT_EQ(compiler.AddStringToken("ROCK"), 0);
    // The value returned is the token's offset in the string table: "Rock" and its terminator take
    // bytes 0 to 4. The later "rock" still finds the first entry.
    EXPECT_EQ(compiler.AddStringToken("sand"), 5);
    EXPECT_EQ(compiler.AddStringToken("rock"), 0);
    // The buffer and size of a memory stream are valid only after a flush or close, so the text is
    // compared below this line. The buffer then belongs to the caller, who frees it.
    std::fclose(stream);
    // The echo stream is a static setting that outlives this test, so it must not go on pointing
    // to a closed stream.
    AsciiDatabase::SetTokenEcho(nullptr);
    EXPECT_EQ(std::string(echoed, size), "Adding New String Token: Rock\nAdding New String Token: sand\n");
    std::free(echoed);
}

} // namespace
