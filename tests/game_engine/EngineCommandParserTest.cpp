// Tests of the engine's keyword parser: tokenizing, dispatch, secure slots, registration and list files.
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineCommandHandler.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The arguments are copied into strings because the argv pointers belong to the parser and need
// not outlive the call. The defaulted comparison lets whole call lists be compared at once.
struct Call {
    int id;
    std::vector<std::string> argv;
    bool operator==(const Call&) const = default;
};

// Registers the given keywords with ids 1, 2, ... and records every call.
class RecordingHandler : public EngineCommandHandler {
public:
    explicit RecordingHandler(std::vector<const char*> keywords)
    {
        // Ids follow the position in the list even when a keyword is refused as a duplicate, so
        // the next keyword still gets the next number.
        int id = 1;
        for (const char* keyword : keywords)
            AddToken(keyword, id++);
    }

    bool Execute(int id, int argc, const char* const* argv) override
    {
        calls.push_back({id, std::vector<std::string>(argv, argv + argc)});
        if (onExecute)
            onExecute();
        return true;
    }

    std::vector<Call> calls;
    std::function<void()> onExecute;
};

// Passes the text as a begin and end pointer and copies the tokens out, since the list they live
// in ends with this function.
std::vector<std::string> Tokens(const std::string& text)
{
    EngineTokenList list;
    EngineCommandParser::Tokenize(text.data(), text.data() + text.size(), list);
    std::vector<std::string> tokens;
    for (size_t i = 0; i < list.Count(); ++i)
        tokens.push_back(list.Get(i));
    return tokens;
}

// Handlers are locals of the tests, so they are destroyed before the parser member. That matters
// because a handler's keywords are taken out of the parser when the handler goes.
class EngineCommandParserTest : public ::testing::Test {
protected:
    testkit::CapturingLogSink sink;
    testkit::RecordingEngineHost host;
    EngineCommandParser parser;
};

TEST(EngineTokenizerTest, SplitsQuotesAndEscapesAsTheStateMachineSays)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // Blanks, tabs and the other white space separate tokens, and a newline ends the line. Quotes
    // join text to the token around them, so a"b c"d is the one token ab cd, and an empty pair
    // makes an empty token. A backslash outside quotes turns t, n and f into control characters
    // and keeps other characters as they are, a blank included; inside quotes \t stays two
    // characters. A backslash at the very end is dropped.
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"  lead   trail  ", {"lead", "trail"}},
        {"a\rb\vc\fd", {"a", "b", "c", "d"}},
        {"first\nsecond", {"first"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"x \"\" y", {"x", "", "y"}},
        {"a\\ b", {"a b"}},
        {"\"a\\tb\"", {"a\\tb"}},
        {"a\\tb\\nc\\fd", {"a\tb\nc\fd"}},
        {"\\\"quoted\\\"", {"\"quoted\""}},
        {"\\x\\\\", {"x\\"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"trailing\\", {"trailing"}},
        {"\\ ", {" "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
}

TEST_F(EngineCommandParserTest, LinesAreLowerCasedQuotedPartsIncluded)
{
    RecordingHandler materials({"mat_begin", "mat_end"});
    // Only ASCII letters are lowered: the Ä keeps its case while the B after it becomes b.
    char line[] = "MAT_BEGIN \"Stone WALL\" ÄB";
    EXPECT_TRUE(parser.ExecuteLine(line));
    char end[] = "mat_end";
    EXPECT_TRUE(parser.ExecuteLine(end));
    const std::vector<Call> expected = {{1, {"mat_begin", "stone wall", "Äb"}}, {2, {"mat_end"}}};
    EXPECT_EQ(materials.calls, expected);

    char unknown[] = "mat_unknown x";
    EXPECT_FALSE(parser.ExecuteLine(unknown));
    char empty[] = "";
    EXPECT_FALSE(parser.ExecuteLine(empty));
    EXPECT_EQ(materials.calls.size(), 2u);
    // Unknown keywords and empty lines fail silently; the return value is the only sign.
    EXPECT_TRUE(sink.Lines().empty());
}

TEST_F(EngineCommandParserTest, AtMostThirtyOneTokensReachTheHandler)
{
    RecordingHandler handler({"words"});
    std::string line = "words";
    // The keyword and w1 to w30 make 31 tokens, the most that a line may hold.
    for (int i = 1; i < 31; ++i)
        line += " w" + std::to_string(i);
    EXPECT_TRUE(parser.ExecuteLine(line.data()));
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].argv.size(), 31u);
    EXPECT_EQ(handler.calls[0].argv[30], "w30");

    // The 32nd token makes the whole line fail; it isn't cut down to the first 31.
    line += " w31";
    EXPECT_FALSE(parser.ExecuteLine(line.data()));
    EXPECT_EQ(handler.calls.size(), 1u);

    // The direct entry checks neither the count nor the slots.
    std::vector<const char*> argv(40, "x");
    parser.SetSecureHandlers(&handler, nullptr);
    RecordingHandler other({"other"});
    parser.SetSecureHandlers(&handler, nullptr);
    // The keyword's handler isn't in a secure slot and 40 arguments are passed, yet the call goes
    // through. Only an unknown keyword is refused here.
    EXPECT_TRUE(parser.Execute(InternedName("other"), 40, argv.data()));
    EXPECT_EQ(other.calls.size(), 1u);
    EXPECT_EQ(other.calls[0].argv.size(), 40u);
    EXPECT_FALSE(parser.Execute(InternedName("missing"), 1, argv.data()));
}

TEST_F(EngineCommandParserTest, SecureSlotsRefuseEveryOtherFamily)
{
    RecordingHandler decals({"decal_begin"});
    RecordingHandler shadows({"shadow_begin"});
    RecordingHandler effects({"ef_begin"});
    char shadowLine[] = "shadow_begin";
    char decalLine[] = "decal_begin";
    char effectLine[] = "ef_begin";

    // With one slot filled, only that handler's keywords run from lines. Filling the second admits
    // one more family, and two nulls lift the restriction altogether.
    parser.SetSecureHandlers(&decals, nullptr);
    EXPECT_FALSE(parser.ExecuteLine(shadowLine));
    EXPECT_TRUE(parser.ExecuteLine(decalLine));

    parser.SetSecureHandlers(&decals, &shadows);
    EXPECT_TRUE(parser.ExecuteLine(shadowLine));
    EXPECT_FALSE(parser.ExecuteLine(effectLine));

    parser.SetSecureHandlers(nullptr, nullptr);
    EXPECT_TRUE(parser.ExecuteLine(effectLine));
    // One call each shows that the refused lines never reached their handlers.
    EXPECT_EQ(decals.calls.size(), 1u);
    EXPECT_EQ(shadows.calls.size(), 1u);
    EXPECT_EQ(effects.calls.size(), 1u);
}

TEST_F(EngineCommandParserTest, RegistrationKeepsTheFirstHandlerAndEndsWithTheHandler)
{
    RecordingHandler first({"ef_begin"});
    {
        // ef_begin is already taken, so it is refused with a log line and stays with the first
        // handler. ef_end is registered with id 2.
        RecordingHandler second({"ef_begin", "ef_end"});
        EXPECT_TRUE(sink.Contains("Attempted to add the same token (ef_begin) twice!!"));
        EXPECT_TRUE(parser.ExecuteText("ef_begin\nef_end"));
        EXPECT_EQ(first.calls.size(), 1u);
        ASSERT_EQ(second.calls.size(), 1u);
        EXPECT_EQ(second.calls[0].id, 2);
    }
    // The second handler's own keyword went with it; the first keeps its entry.
    sink.Clear();
    // ef_end is unknown by now, but the line after it still runs: one failing line doesn't stop
    // the rest of the text.
    parser.ExecuteText("ef_end\nEF_BEGIN");
    EXPECT_EQ(first.calls.size(), 2u);
    parser.RemoveToken("ef_end");
    EXPECT_TRUE(sink.Contains("Attempted to remove token ef_end that didn't exist!"));
    parser.RemoveToken("ef_begin");
    char line[] = "ef_begin";
    EXPECT_FALSE(parser.ExecuteLine(line));
}

TEST_F(EngineCommandParserTest, TextSplitsAtRunsOfLineBreaks)
{
    RecordingHandler handler({"a", "b", "c", "pct"});
    // Both \r and \n end a line, and a run of them counts as one break, so no empty lines reach
    // the handler. Text of nothing but breaks succeeds without a call.
    EXPECT_TRUE(parser.ExecuteText("a\rb\n\nc"));
    EXPECT_TRUE(parser.ExecuteText("\r\n\r\n"));
    // The format is filled in before the text is split, so the blank inside "x y" makes two
    // tokens.
    EXPECT_TRUE(parser.ExecuteText("pct %d%% %s", 50, "x y"));
    const std::vector<Call> expected = {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"pct", "50%", "x", "y"}}};
    EXPECT_EQ(handler.calls, expected);

    // Text that is not a format is taken as it stands.
    handler.calls.clear();
    // This entry does no formatting: %s, %n and %% arrive as written, where ExecuteText would take
    // them as conversions.
    EXPECT_TRUE(parser.ExecuteLines("pct %s %n %%\r\na"));
    const std::vector<Call> plain = {{4, {"pct", "%s", "%n", "%%"}}, {1, {"a"}}};
    EXPECT_EQ(handler.calls, plain);
}

TEST_F(EngineCommandParserTest, NestedLinesLeaveTheOuterArgumentsIntact)
{
    RecordingHandler inner({"inner"});
    // A handler that runs further lines before it reads its own arguments still sees them.
    struct ReadsLate : EngineCommandHandler {
        std::string seen;
        bool Execute(int, int argc, const char* const* argv) override
        {
            // The inner line has more tokens than the outer one, so it would overwrite the outer
            // arguments if both were kept in one shared buffer.
            EngineCommandParser::Get()->ExecuteLines("inner a b c d e f g h");
            seen = argc > 1 ? argv[1] : "";
            return true;
        }
    } late;
    parser.AddToken("late", 9, &late);
    char line[] = "late kept_argument";
    EXPECT_TRUE(parser.ExecuteLine(line));
    EXPECT_EQ(late.seen, "kept_argument");
    ASSERT_EQ(inner.calls.size(), 1u);
    // The keyword itself counts: inner and the letters a to h make nine.
    EXPECT_EQ(inner.calls[0].argv.size(), 9u);
}

TEST_F(EngineCommandParserTest, ListFilesRunThroughTheHostLineByLine)
{
    // "#comment" is registered on purpose. Its absence from the calls shows that a # in the first
    // column makes a file line a comment, whereas the indented #word is run as a keyword.
    RecordingHandler handler({"decal_begin", "decal_end", "#word", "#comment"});
    host.files["decals.lst"] = "# a comment line\r\n"
                               "DECAL_BEGIN Scorch %s\r\n"
                               "\r\n"
                               "  #word\r\n"
                               "#comment\r\n"
                               "decal_end";
    EXPECT_TRUE(parser.ExecuteFile("decals.lst"));
    const std::vector<Call> expected = {
        {1, {"decal_begin", "scorch", "%s"}}, {3, {"#word"}}, {2, {"decal_end"}}};
    EXPECT_EQ(handler.calls, expected);
    // The host is asked for the file once, not once for each line.
    EXPECT_EQ(host.reads, std::vector<std::string>{"decals.lst"});

    EXPECT_FALSE(parser.ExecuteFile("missing.lst"));
    host.files["empty.lst"] = "";
    // An empty file counts as a failure, just like a missing one.
    EXPECT_FALSE(parser.ExecuteFile("empty.lst"));
}

TEST_F(EngineCommandParserTest, OverlongFileLinesAreSkippedWithALogLine)
{
    RecordingHandler handler({"decal_end", "long"});
    // "long " is 5 characters, so 1018 more make exactly 1023, the longest line accepted. One more
    // x makes 1024 and the line is skipped.
    const std::string fits = "long " + std::string(1018, 'x'); // 1023 characters
    const std::string tooLong = "long " + std::string(1019, 'x');
    // The explicit length of 16 keeps the zero byte and the text behind it in the string. The line
    // is read only up to that byte, so just decal_end is run.
    host.files["long.lst"] = fits + "\n" + tooLong + "\n" + std::string("decal_end\0hidden", 16) + "\n";
    // Skipping an overlong line doesn't make the file fail, and the lines after it still run.
    EXPECT_TRUE(parser.ExecuteFile("long.lst"));
    ASSERT_EQ(handler.calls.size(), 2u);
    EXPECT_EQ(handler.calls[0].argv[1].size(), 1018u);
    EXPECT_EQ(handler.calls[1].argv, std::vector<std::string>{"decal_end"});
    EXPECT_TRUE(sink.Contains("long.lst line 2 is longer than 1023 characters"));

    // Scripts run the same way, "#" lines included.
    RecordingHandler hashes({"#word"});
    handler.calls.clear();
    // Here a # in the first column is run as a keyword, unlike in a list file. The log calls the
    // source "script", as there is no file name to give.
    EXPECT_TRUE(parser.ExecuteScript(("#WORD 1\r\n" + tooLong + "\ndecal_end %n").c_str()));
    const std::vector<Call> hashCalls = {{1, {"#word", "1"}}};
    const std::vector<Call> endCalls = {{1, {"decal_end", "%n"}}};
    EXPECT_EQ(hashes.calls, hashCalls);
    EXPECT_EQ(handler.calls, endCalls);
    EXPECT_TRUE(sink.Contains("script line 2 is longer than 1023 characters"));
}

} // namespace
