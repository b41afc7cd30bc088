// The command line: the scanner's table, the rebuilt line from arguments, the environment's login token and
// the wiped arguments.
#include "vlclient/shell/CommandLine.h"

#include "vlclient/frontend/ClientOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks the static CommandLine functions with hand-built lines and argument arrays. Join makes
// one line of the arguments, which Parse reads into ClientOptions as login token, world and
// character. RequestsOfflineTraining looks through the same kind of line for the offline switch,
// while Classify works on the separate arguments. A token can also come from the environment, and
// a later Parse may replace it.
TEST(CommandLine, ScannerTable)
{
    struct Case {
        const char* line;
        const char* token;
        const char* world;
        const char* character;
        bool offline;
    };
    const std::string longName(300, 'x');
    // Switch letters match in either case, and a repeated switch keeps its last value. Quotes are
    // dropped and only hold blanks inside a value: a"b c"d becomes ab cd. Offline wants the exact
    // lower-case word -off, standing alone outside quotes.
    const Case cases[] = {
        {"", "", "", "", false},
        {"-W:\"Big World\"", "", "Big World", "", false},
        {"-w:\"Big World\" -c:Hero", "", "Big World", "Hero", false},
        {"/K:abc", "abc", "", "", false},
        {"-k:one -K:two", "two", "", "", false},
        {"-X:nothing -Kx", "", "", "", false},
        {"ignored words -C:Name trailing", "", "", "Name", false},
        {"-W:\"unterminated world", "", "unterminated world", "", false},
        {"-W:a\"b c\"d -C:e", "", "ab cd", "e", false},
        {"-", "", "", "", false},
        {"-off", "", "", "", true},
        {"-W:x -off -headless", "", "x", "", true},
        {"-offline", "", "", "", false},
        {"-C:kick-off", "", "", "kick-off", false},
        {"word-off", "", "", "", false},
        {"-W:\"a -off\"", "", "a -off", "", false},
        {"/off", "", "", "", false},
        {"-OFF", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ClientOptions options;
        CommandLine::Parse(c.line, options);
        EXPECT_EQ(options.CommandLineLoginToken, c.token);
        EXPECT_EQ(options.CommandLineWorldName, c.world);
        EXPECT_EQ(options.CommandLineCharacterName, c.character);
        EXPECT_EQ(CommandLine::RequestsOfflineTraining(c.line), c.offline);
    }
    ClientOptions options;
    CommandLine::Parse("-W:" + longName, options);
    // Holds only while kMaxTokenLength is at most 302, since longName has just 300 letters to cut
    // from.
    EXPECT_EQ(options.CommandLineWorldName.size(), CommandLine::kMaxTokenLength - 2);
}

TEST(CommandLine, ClassifyFindsHelpHeadlessAndUnknownArguments)
{
    struct Case {
        std::vector<std::string> args;
        bool help;
        bool headless;
        std::vector<std::string> unknown;
    };
    // Unknown arguments come back in their order. -K lacks its colon, and /off lacks the dash,
    // although /c: passes with a slash.
    const Case cases[] = {
        {{}, false, false, {}},
        {{"-off", "-W:Big World", "/c:Hero", "-K:secret"}, false, false, {}},
        {{"--help"}, true, false, {}},
        {{"-h", "-headless"}, true, true, {}},
        {{"-headless", "-offline", "--verbose", "plain", "-K", "/off"},
         false,
         true,
         {"-offline", "--verbose", "plain", "-K", "/off"}},
    };
    for (const Case& c : cases) {
        // Element 0 is the program name, which Classify must not report: the first row expects no
        // unknown argument.
        std::vector<std::string> args = {"vorlane"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // argv borrows each string's buffer, so args must not grow once the pointers are taken.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        const CommandLine::Request request =
            CommandLine::Classify(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(args.size() > 1 ? args[1] : "(none)");
        EXPECT_EQ(request.help, c.help);
        EXPECT_EQ(request.headless, c.headless);
        EXPECT_EQ(request.unknown, c.unknown);
    }
    // The usage names every argument the program knows.
    for (const char* known : {"-off", "-headless", "-W:", "-C:", "-K:", "--help", "VORLANE_LOGIN_TOKEN"})
        EXPECT_NE(std::string(CommandLine::Usage()).find(known), std::string::npos) << known;
}

TEST(CommandLine, JoinQuotesArgumentsWithBlanksAfterTheirPrefix)
{
    std::vector<std::string> args = {"vorlane", "-W:Big World", "-off", "plain word", "-C:Hero"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    const std::string line = CommandLine::Join(static_cast<int>(argv.size()), argv.data());
    // The quote opens after -W: so that the scanner still meets the switch first; an argument
    // without a prefix stays unquoted and falls apart into words.
    EXPECT_EQ(line, "-W:\"Big World\" -off plain word -C:Hero");
    ClientOptions options;
    CommandLine::Parse(line, options);
    EXPECT_EQ(options.CommandLineWorldName, "Big World");
    EXPECT_EQ(options.CommandLineCharacterName, "Hero");
}

TEST(CommandLine, LoginTokenFromTheEnvironmentIsTakenAndUnset)
{
    ClientOptions options;
    setenv(CommandLine::kLoginTokenVariable, "secret-token", 1);
    CommandLine::TakeLoginTokenFromEnvironment(options);
    EXPECT_EQ(options.CommandLineLoginToken, "secret-token");
    EXPECT_EQ(std::getenv(CommandLine::kLoginTokenVariable), nullptr);
    // The token from the environment is already set here, and the one on the line replaces it.
    CommandLine::Parse("-K:override", options);
    EXPECT_EQ(options.CommandLineLoginToken, "override");

    std::vector<std::string> args = {"vorlane", "-K:hidden", "-k:also", "-W:World"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // Works in the argument buffers themselves: the three-character prefix stays and the string
    // ends there, in either letter case.
    CommandLine::WipeLoginTokens(static_cast<int>(argv.size()), argv.data());
    EXPECT_STREQ(argv[1], "-K:");
    EXPECT_STREQ(argv[2], "-k:");
    EXPECT_STREQ(argv[3], "-W:World");
}

} // namespace
