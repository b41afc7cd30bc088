// Regular-expression compiling, matching and error texts, and the wildcard patterns built on them.
#include "utils/RegExp.h"
#include "utils/WildcardPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The error handler is a plain function pointer and can carry no state, so the messages go into a
// file-wide list that SetUp empties before each test.
std::vector<std::string> g_errors;

void CollectError(const char* message)
{
    g_errors.emplace_back(message);
}

// Installs CollectError for one test. SetRegExpErrorHandler returns the handler it replaces, and
// TearDown puts that one back so later tests in the process don't write into g_errors.
class RegExpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_errors.clear();
        m_previous = SetRegExpErrorHandler(CollectError);
    }
    void TearDown() override { SetRegExpErrorHandler(m_previous); }

    // Compiles and matches; -1 when the expression doesn't compile.
    static int Run(const char* expression, const char* text)
    {
        auto program = RegExp::Compile(expression);
        // Kept apart from 0, so a table entry that expects no match can't pass because its
        // expression was refused.
        if (program == nullptr)
            return -1;
        return RegExp::Execute(program.get(), text);
    }

private:
    RegExpErrorHandler m_previous = nullptr;
};

TEST_F(RegExpTest, MatchesTheAcceptedSyntax)
{
    // A ] directly after [ or [^ is an ordinary member, and so is a - at either end of a class. In
    // "(a|aa)+b" the matcher has to try other splits of the run of a's before b fits.
    struct Case {
        const char* expression;
        const char* text;
        int result;
    } cases[] = {
        {"b", "abc", 1},
        {"^b", "abc", 0},
        {"c$", "abc", 1},
        {"b$", "abc", 0},
        {"a.c", "abc", 1},
        {"a.c", "ac", 0},
        {"cat|dog", "hotdog", 1},
        {"cat|dog", "cow", 0},
        {"^(ab)+$", "ababab", 1},
        {"^(ab)+$", "ababa", 0},
        {"^x+y*$", "xxy", 1},
        {"^x+y*$", "y", 0},
        {"^colou?r$", "color", 1},
        {"^colou?r$", "colour", 1},
        {"^(a|b)*c$", "abbac", 1},
        {"[0-9]+", "abc", 0},
        {"^[0-9]+$", "0429", 1},
        {"^[^0-9]+$", "ab1", 0},
        {"^[]x]$", "]", 1},
        {"^[-x]$", "-", 1},
        {"^[x-]$", "-", 1},
        {"^[^]x]$", "]", 0},
        {"^[a-a]$", "a", 1},
        {"a\\.b", "aXb", 0},
        {"a\\.b", "a.b", 1},
        {"\\*", "2*3", 1},
        {"a*bcd", "aaabcx", 0},
        {"a*bcd", "xbcd", 1},
        {"^$", "", 1},
        {"x*", "", 1},
        {"^\xE9+$", "\xE9\xE9", 1},
        {"^[\xE0-\xEF]$", "\xE9", 1},
        {"(a|aa)+b", "aaab", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.expression, c.text), c.result) << c.expression << " against " << c.text;
    // Failing to match is an ordinary result and reports nothing.
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(RegExpTest, RecordsTheMatchAndGroupPositions)
{
    const char* text = "xxabcd";
    auto program = RegExp::Compile("b(c)(d)?");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(RegExp::Execute(program.get(), text), 1);
    // The positions are pointers into the caller's text, with the end one past the last character:
    // "bcd" in "xxabcd" gives 3 and 6. Slot 0 is the whole match, slots 1 and 2 the groups.
    EXPECT_EQ(program->startp[0] - text, 3);
    EXPECT_EQ(program->endp[0] - text, 6);
    EXPECT_EQ(program->startp[1] - text, 4);
    EXPECT_EQ(program->endp[1] - text, 5);
    EXPECT_EQ(program->startp[2] - text, 5);
    // The expression has two groups, so slot 3 stays null.
    EXPECT_EQ(program->startp[3], nullptr);

    // A failed try leaves no stale positions from an earlier match.
    ASSERT_EQ(RegExp::Execute(program.get(), "bc"), 1);
    // Here (d)? matched nothing, so its slot must be null again and not point into the earlier
    // text.
    EXPECT_EQ(program->startp[2], nullptr);
}

TEST_F(RegExpTest, ReportsEachCompileErrorWithItsText)
{
    const std::string tooBig(40000, 'a');
    struct Case {
        const char* expression;
        const char* error;
    } cases[] = {
        {nullptr, "NULL argument"},
        {"(a*)*", "*+ operand could be empty"},
        {"(a|)+", "*+ operand could be empty"},
        {"a**", "nested *?+"},
        {"a+?", "nested *?+"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "too many ()"},
        {"[z-a]", "invalid [] range"},
        {"ab\\", "trailing \\"},
        {"(ab", "unmatched ()"},
        {"ab)", "unmatched ()"},
        {"[ab", "unmatched []"},
        {"*a", "?+* follows nothing"},
        {"a|+", "?+* follows nothing"},
        {tooBig.c_str(), "regexp too big"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the size check proves that one refusal reports exactly one
        // message.
        g_errors.clear();
        EXPECT_EQ(RegExp::Compile(c.expression), nullptr) << (c.expression ? c.expression : "(null)");
        ASSERT_EQ(g_errors.size(), 1u) << c.error;
        EXPECT_EQ(g_errors[0], c.error);
    }
    // Nine groups are allowed.
    EXPECT_NE(RegExp::Compile("(a)(b)(c)(d)(e)(f)(g)(h)(i)"), nullptr);
}

TEST_F(RegExpTest, RefusesNullOrDamagedProgramsAtMatchTime)
{
    auto program = RegExp::Compile("abc");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(RegExp::Execute(nullptr, "abc"), 0);
    EXPECT_EQ(RegExp::Execute(program.get(), nullptr), 0);
    // Execute checks the start of the program before it runs it, so one overwritten byte is enough
    // for a refusal.
    program->code[0] = 0;
    EXPECT_EQ(RegExp::Execute(program.get(), "abc"), 0);
    EXPECT_EQ(g_errors, (std::vector<std::string>{"NULL parameter", "NULL parameter", "corrupted program"}));
}

TEST_F(RegExpTest, RunawayBacktrackingAndDeepRecursionFailInsteadOfHanging)
{
    // Exponentially many ways to split the run of a's, and none is followed by a b.
    const std::string as(60, 'a');
    // Sixty a's split into ones and twos in about 2.5 trillion ways, so the matcher has to give up
    // on a limit of its own.
    EXPECT_EQ(Run("^(a|aa)*b", (as + "c").c_str()), 0);
    // Each repetition of a group nests one level deeper in the matcher.
    std::string pairs;
    for (int i = 0; i < 20000; ++i)
        pairs += "ab";
    // This text does fit the expression, yet the result is 0: a match given up looks like no
    // match, and only the reported error tells them apart.
    EXPECT_EQ(Run("^(ab)*$", pairs.c_str()), 0);
    EXPECT_EQ(g_errors, (std::vector<std::string>{"match too complex", "match too complex"}));
}

TEST(WildcardPattern, ConvertsAndMatchesWholeNames)
{
    // Only *, ? and the dot are translated. Other characters keep their regular-expression
    // meaning, so + repeats the x before it and [12] is a class. Matching minds case and covers
    // the whole name.
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.txt", "readme.txt", true},
        {"*.txt", ".txt", true},
        {"*.txt", "readme.txt.bak", false},
        {"*.txt", "readmetxt", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.TXT", "readme.txt", false},
        {"x+y*", "xxy", true},
        {"x+y*", "xyy", true},
        {"x+y*", "y", false},
        {"file[12].txt", "file1.txt", false}, // no wildcard: a plain name
        {"file[12].*", "file2.txt", true},
        {"file[12].*", "file3.txt", false},
        {"(ab*", "ab", false}, // doesn't compile: matches nothing
    };
    for (const Case& c : cases) {
        WildcardPattern pattern(c.pattern);
        EXPECT_EQ(pattern.Matches(c.name), c.matches) << c.pattern << " against " << c.name;
    }
    // The * becomes .*, the dot is escaped, the ? becomes a single dot, and ^ and $ tie the
    // expression to the whole name.
    EXPECT_EQ(WildcardPattern("*.t?t").Expression(), "^.*\\.t.t$");
}

// A plain name doesn't match even itself, so callers have to ask HasWildcard first and compare
// such names themselves. HasWildcard looks at the pattern's characters, so it is true even when
// the expression doesn't compile.
TEST(WildcardPattern, APlainNameHasNoWildcardAndMatchesNothing)
{
    WildcardPattern plain("readme.txt");
    EXPECT_FALSE(plain.HasWildcard());
    EXPECT_FALSE(plain.Matches("readme.txt"));
    WildcardPattern broken("(*");
    EXPECT_TRUE(broken.HasWildcard());
    EXPECT_FALSE(broken.Matches("("));
}

} // namespace
