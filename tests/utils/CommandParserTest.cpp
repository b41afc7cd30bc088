// The command language: tokenising, line splitting, dispatch and its restriction, registration, the built-in
// commands and batch files.
#include "utils/CommandParser.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/MemoryFileSource.h"
#include "utils/CommandHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Registers the given tokens and records every call it receives.
class RecordingHandler final : public CommandHandler {
public:
    struct Call {
        int id;
        Args args;
    };

    // No parser is passed in: tokens go into a table that a parser finds by itself, so a handler
    // only has to exist to be reachable. A token another handler already holds stays with that
    // one.
    RecordingHandler(std::initializer_list<std::pair<const char*, int>> tokens)
    {
        for (const auto& [token, id] : tokens)
            AddToken(InternedName(token), id);
    }

    void CommandCallback(int id, const Args& args) override
    {
        // Runs before the call is recorded, so calls made by a nested command are recorded ahead
        // of the outer one when both reach the same handler.
        if (onCall)
            onCall(id, args);
        calls.push_back({id, args});
    }

    std::vector<Call> calls;
    std::function<void(int, const Args&)> onCall;
};

// Gives each test a fresh parser that reads batch files from memory. Handlers are locals of the
// tests, so they are destroyed, and their tokens removed, before the parser goes.
class CommandParserTest : public ::testing::Test {
protected:
    CommandParserTest() { parser.SetFileSource(&files); }

    CommandParser parser;
    testkit::MemoryFileSource files;
};

} // namespace

TEST(CommandTokenizer, SplitsQuotesAndEscapesAsSpecified)
{
    // Outside quotes a backslash turns t, n and f into control characters and otherwise just drops
    // out, so "a\qb" gives "aqb".
    struct Case {
        std::string line;
        Args tokens;
    } cases[] = {
        {"set \"a b\"c", {"set", "a bc"}}, // quotes group inside a token
        {"\"ab\"cd", {"abcd"}},            //
        {"x\\ y", {"x y"}},                // escaped space outside quotes
        {"a\\tb a\\nb a\\fb", {"a\tb", "a\nb", "a\fb"}},
        {"x\\\"y a\\\\b a\\qb", {"x\"y", "a\\b", "aqb"}},
        {"\"C:\\dir\\t.ini\"", {"C:\\dir\\t.ini"}}, // a backslash is literal inside quotes
        {"\"\"", {""}},                             // empty quotes give one empty token
        {"a \"\" b", {"a", "", "b"}},
        {"a \"open text", {"a", "open text"}}, // an open quote still yields its token
        {"a\\", {"a"}},                        // a trailing backslash ends the token
        {"  BATCH \t\v\f file  ", {"BATCH", "file"}},
        {"   ", {}},
        {"", {}},
        {"a\rb", {"a", "b"}},
        {"first\nsecond", {"first"}},              // stops at a line feed
        {"\xE9t\xE9 \xFF", {"\xE9t\xE9", "\xFF"}}, // bytes above 127 are ordinary
    };
    // One parser serves all cases, so each call must replace the earlier tokens; the blank lines
    // would otherwise show leftovers.
    CommandParser parser;
    for (const Case& c : cases) {
        parser.Tokenize(c.line);
        EXPECT_EQ(parser.Tokens(), c.tokens) << c.line;
    }
}

TEST_F(CommandParserTest, DispatchFindsTokensInAnyCaseAndReportsUnknownOnes)
{
    RecordingHandler handler{{"vlc_loadmap", 7}};
    EXPECT_FALSE(parser.Dispatch({}));
    EXPECT_FALSE(parser.Dispatch({"no_such_command", "x"}));
    // The explicit length of 13 keeps the zero byte and the "x" after the 11-character name. A
    // token with a zero inside must not match the name in front of it.
    EXPECT_FALSE(parser.Dispatch({std::string("vlc_loadmap\0x", 13), "map01"}));
    EXPECT_TRUE(parser.Dispatch({"VLC_LoadMap", "map01", ""}));
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].id, 7);
    // Lookup ignores case, but the handler gets the spelling that was typed, with the command
    // itself as argument 0 and empty arguments kept.
    EXPECT_EQ(handler.calls[0].args, (Args{"VLC_LoadMap", "map01", ""}));
}

TEST_F(CommandParserTest, RunsEveryNonEmptyLineOfAText)
{
    RecordingHandler handler{{"cmd", 1}};
    // Line feed, carriage return and the pair of both all end a line. Empty and blank lines run
    // nothing, so four calls remain.
    parser.ExecuteLine("cmd 1\r\n\r\ncmd 2\ncmd 3\r   \t\n\ncmd 4");
    // Formatting comes first and splitting second, so one format can yield several commands.
    parser.Execute("cmd %d\ncmd %s", 5, "six");
    ASSERT_EQ(handler.calls.size(), 6u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(handler.calls[i].args, (Args{"cmd", std::to_string(i + 1)}));
    EXPECT_EQ(handler.calls[4].args[1], "5");
    EXPECT_EQ(handler.calls[5].args[1], "six");
}

TEST_F(CommandParserTest, ALineIsNeverTakenAsAFormat)
{
    RecordingHandler handler{{"say", 0}};
    // If the line were used as a format, %s and %n would access arguments that do not exist. The
    // text has to arrive unchanged.
    parser.ExecuteLine("say %s%n%x");
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].args[1], "%s%n%x");
}

TEST_F(CommandParserTest, AFormattedTextLongerThanItsBufferIsRefused)
{
    testkit::CapturingLogSink log;
    RecordingHandler handler{{"say", 0}};
    const std::string longText(CommandParser::kFormatBufferSize, 'x');
    // The answer is true even though nothing runs, so the log is the only sign of the refusal. The
    // text is refused whole, not cut.
    EXPECT_TRUE(parser.Execute("say %s", longText.c_str()));
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(log.Contains("longer than"));

    const std::string fits(CommandParser::kFormatBufferSize - 5, 'y'); // "say " + text = 16,383 bytes
    parser.Execute("say %s", fits.c_str());
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].args[1], fits);
}

TEST_F(CommandParserTest, ATokenRegisteredTwiceKeepsItsFirstHandlerAndId)
{
    RecordingHandler first{{"shared", 1}};
    // "SHARED" is the same token as "shared" and is turned down, but this does not affect the
    // handler's other token.
    RecordingHandler second{{"SHARED", 2}, {"own", 3}};
    parser.ExecuteLine("shared\nown");
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].id, 1);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0].id, 3);
}

TEST_F(CommandParserTest, ADestroyedHandlerLeavesNoTokensBehind)
{
    RecordingHandler stays{{"stays", 0}};
    {
        // The inner scope destroys this handler while the parser lives on. A token left behind
        // would lead to a dead object.
        RecordingHandler gone{{"gone_a", 0}, {"gone_b", 1}};
        EXPECT_TRUE(parser.HasToken(InternedName("gone_a")));
    }
    EXPECT_FALSE(parser.Dispatch({"gone_a"}));
    EXPECT_FALSE(parser.Dispatch({"gone_b"}));
    EXPECT_TRUE(parser.Dispatch({"stays"}));
}

TEST_F(CommandParserTest, RestrictionRunsOnlyThePermittedHandlersAndTheBuiltins)
{
    RecordingHandler database{{"db_open_pack", 7}};
    RecordingHandler client{{"vlc_loadmap", 0}};
    files.Add("inner.lst", "db_open_pack inner");
    // Ensures that rem and batch are registered before the direct Dispatch calls below.
    parser.ExecuteLine("rem builtins exist from the first line run");

    // The first handler switches the restriction on; the second only widens it. That is why the
    // third row, with a second handler alone, lets both commands through.
    struct Case {
        CommandHandler* first;
        CommandHandler* second;
        size_t databaseCalls;
        size_t clientCalls;
    } cases[] = {
        {&database, nullptr, 1, 0},
        {&database, &client, 1, 1},
        {nullptr, &client, 1, 1}, // no first handler: nothing is restricted
        {&client, nullptr, 0, 1},
    };
    for (const Case& c : cases) {
        database.calls.clear();
        client.calls.clear();
        parser.SetSecureHandlers(c.first, c.second);
        EXPECT_TRUE(parser.Dispatch({"vlc_loadmap", "m"})); // refused commands still answer true
        EXPECT_TRUE(parser.Dispatch({"db_open_pack", "p"}));
        EXPECT_EQ(database.calls.size(), c.databaseCalls);
        EXPECT_EQ(client.calls.size(), c.clientCalls);
    }

    // Built-in commands are never restricted.
    parser.SetSecureHandlers(&client, nullptr);
    EXPECT_TRUE(parser.Dispatch({"rem", "x"}));
    database.calls.clear();
    parser.SetSecureHandlers(&database, nullptr);
    // The batch command itself is allowed, and the line inside the file is checked like any other.
    // It runs because database is the permitted handler.
    EXPECT_TRUE(parser.Dispatch({"batch", "inner.lst"}));
    EXPECT_EQ(database.calls.size(), 1u);
    // Clears the pointers before the handlers, which are locals, are destroyed; the parser
    // outlives them.
    parser.SetSecureHandlers(nullptr, nullptr);
}

TEST_F(CommandParserTest, ExecuteArgsCallsTheHandlerDirectlyWithoutRestriction)
{
    RecordingHandler handler{{"add_resource", 5}};
    RecordingHandler other{{"other", 0}};
    // Under this restriction Dispatch would refuse add_resource, so the successful call below
    // shows that ExecuteArgs does not consult it.
    parser.SetSecureHandlers(&other, nullptr);
    const char* arguments[] = {"add_resource", "Soldier", "two words"};
    // The count includes the command name. The arguments are taken as they are, not tokenised, so
    // "two words" stays one argument.
    EXPECT_TRUE(parser.ExecuteArgs(InternedName("ADD_RESOURCE"), 3, arguments));
    EXPECT_FALSE(parser.ExecuteArgs(InternedName("add_nothing"), 1, arguments));
    // The built-in commands are out of its reach: a data record cannot run a batch file.
    files.Add("inner.lst", "add_resource FromBatch\n");
    const char* batch[] = {"batch", "inner.lst"};
    EXPECT_FALSE(parser.ExecuteArgs(InternedName("batch"), 2, batch));
    // Still one call: the batch file, which would have added a second, did not run.
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].id, 5);
    EXPECT_EQ(handler.calls[0].args, (Args{"add_resource", "Soldier", "two words"}));
    parser.SetSecureHandlers(nullptr, nullptr);
}

TEST_F(CommandParserTest, AHandlerKeepsItsArgumentsWhileItRunsFurtherCommands)
{
    RecordingHandler inner{{"inner", 0}};
    RecordingHandler outer{{"outer", 0}};
    Args seenAfterNested;
    // The nested line is tokenised while args is still in use. If args referred to the parser's
    // own token list, it would now hold "inner a b c d"; copying it after the nested call reveals
    // that.
    outer.onCall = [&](int, const Args& args) {
        parser.ExecuteLine("inner a b c d");
        seenAfterNested = args;
    };
    parser.ExecuteLine("outer x");
    EXPECT_EQ(seenAfterNested, (Args{"outer", "x"}));
    EXPECT_EQ(inner.calls.size(), 1u);
}

TEST_F(CommandParserTest, BuiltinCommands)
{
    RecordingHandler handler{{"cmd", 0}};
    // The command is accepted, but the one it carries is not run by this call.
    parser.ExecuteLine("timed 5 cmd 1");
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(parser.Dispatch({"timed"}));

    parser.ExecuteLine("rem cmd 2");
    // Without a file name there is nothing to read, which the read count below confirms.
    parser.ExecuteLine("batch");
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(files.Reads(), 0);

    EXPECT_TRUE(parser.WarningsEnabled());
    parser.ExecuteLine("CP_NOWARN");
    EXPECT_FALSE(parser.WarningsEnabled());
    parser.ExecuteLine("cp_warn");
    EXPECT_TRUE(parser.WarningsEnabled());
}

TEST(CommandParser, ATokenRegisteredBeforeTheBuiltinsKeepsItsHandler)
{
    CommandParser parser;
    // Registered before any line has run, so it holds "rem" first. When the built-ins are added
    // later, only that one gives way.
    RecordingHandler handler{{"rem", 9}};
    parser.ExecuteLine("rem note");
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].id, 9);
    EXPECT_TRUE(parser.Dispatch({"cp_warn"})); // the other built-ins are there
}

TEST_F(CommandParserTest, BatchRunsTheFileLineByLine)
{
    RecordingHandler handler{{"cmd", 0}};
    // The nested batch runs in place, so "cmd 3" comes before "cmd 4". Only a "#" in the first
    // column makes a comment; with a space in front it is dispatched and found unknown, and the
    // file goes on.
    files.Add("config.ini",
              "cmd 1\r\n"
              "# cmd skipped\r\n"
              "\n"
              " # run as an unknown token\n"
              "cmd 2 \"quoted %s\"\r\n"
              "batch nested.lst\n"
              "cmd 4"); // no line end after the last line
    files.Add("nested.lst", "cmd 3\n#cmd no\n");
    parser.ExecuteLine("BATCH  Config.INI");
    ASSERT_EQ(handler.calls.size(), 4u);
    EXPECT_EQ(handler.calls[0].args, (Args{"cmd", "1"}));
    EXPECT_EQ(handler.calls[1].args, (Args{"cmd", "2", "quoted %s"}));
    EXPECT_EQ(handler.calls[2].args, (Args{"cmd", "3"}));
    EXPECT_EQ(handler.calls[3].args, (Args{"cmd", "4"}));

    // The arguments include the command name, so the file is the second one. A missing file gives
    // false.
    EXPECT_FALSE(parser.RunBatch({"batch", "missing.lst"}));
    EXPECT_TRUE(parser.RunBatch({"batch", "nested.lst"}));
}

TEST_F(CommandParserTest, BatchRefusesLinesLongerThanItsLineBuffer)
{
    testkit::CapturingLogSink log;
    RecordingHandler handler{{"cmd", 0}};
    const std::string longest = "cmd " + std::string(CommandParser::kBatchLineSize - 5, 'a'); // 1,023 bytes
    // One character more than the longest line: 4 + 1,020 = 1,024 bytes, which leaves no room for
    // the terminator.
    const std::string tooLong = "cmd " + std::string(CommandParser::kBatchLineSize - 4, 'b');
    files.Add("long.lst", tooLong + "\n" + longest + "\ncmd after\n");
    parser.ExecuteLine("batch long.lst");
    // The long line is skipped whole, without its tail being run as a command, and the lines after
    // it still run.
    ASSERT_EQ(handler.calls.size(), 2u);
    EXPECT_EQ(handler.calls[0].args[1].size(), CommandParser::kBatchLineSize - 5);
    EXPECT_EQ(handler.calls[1].args[1], "after");
    ASSERT_EQ(log.Lines().size(), 1u);
    // Line numbers in the message count from 1.
    EXPECT_NE(log.Lines()[0].text.find("Line 1 of batch file long.lst"), std::string::npos);
}

TEST_F(CommandParserTest, ABatchFileIsNotRunAgainWhileItRuns)
{
    testkit::CapturingLogSink log;
    RecordingHandler handler{{"cmd", 0}};
    // The second spelling shows that the check for a running file ignores case.
    files.Add("self.lst", "cmd self\nbatch self.lst\nbatch SELF.LST\n");
    files.Add("a.lst", "cmd a\nbatch b.lst\ncmd a-end\n");
    files.Add("b.lst", "cmd b\nbatch a.lst\n");
    // The last command repeats a.lst after it has finished, which is allowed: only a file still
    // running is refused.
    parser.ExecuteLine("batch self.lst\nbatch a.lst\nbatch a.lst");
    std::vector<std::string> ran;
    for (const auto& call : handler.calls)
        ran.push_back(call.args[1]);
    EXPECT_EQ(ran, (Args{"self", "a", "b", "a-end", "a", "b", "a-end"}));
    // self.lst is refused twice, and a.lst once from inside b.lst in each of its two runs.
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_TRUE(log.Contains("already running"));
}

TEST_F(CommandParserTest, BatchFilesNestOnlyToTheDepthLimit)
{
    testkit::CapturingLogSink log;
    RecordingHandler handler{{"cmd", 0}};
    // One file more than the limit. With a limit of N, f0 to f(N-1) each run "cmd" once, and fN is
    // refused although it exists.
    const int files_in_chain = CommandParser::kMaxBatchDepth + 1;
    for (int i = 0; i < files_in_chain; ++i)
        files.Add("f" + std::to_string(i), "cmd\nbatch f" + std::to_string(i + 1) + "\n");
    parser.ExecuteLine("batch f0");
    EXPECT_EQ(handler.calls.size(), static_cast<size_t>(CommandParser::kMaxBatchDepth));
    EXPECT_TRUE(log.Contains("nested deeper"));
}

TEST(CommandParser, BatchWithoutAFileSourceReadsNothing)
{
    CommandParser parser;
    // With no source set, the call has to fail cleanly instead of using a null pointer.
    EXPECT_FALSE(parser.RunBatch({"batch", "any.lst"}));
}
