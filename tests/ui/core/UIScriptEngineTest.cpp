// The UI script engine on a test widget: the effect table of whole scripts, the tokeniser's splits, the
// error texts with their line numbers, and the bounds on groups and line length.
#include "ui/core/UIScriptEngine.h"

#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Words = std::vector<std::string>;
using Properties = std::vector<std::pair<std::string, std::string>>;

// Records the word chains that the command hook receives for the first node of a line.
class RecordingEngine final : public UIScriptEngine {
public:
    // A node with a parent belongs to a group and is accepted without being recorded. For the
    // others the chain is followed to the right, after names have been replaced by property
    // values: with Options set to Main Menu, the second word recorded is Main Menu.
    bool ExecuteCommand(UIScriptNode* node, UIWidget*) override
    {
        if (node->parent != nullptr)
            return true;
        Words words;
        for (const UIScriptNode* word = node; word != nullptr; word = word->right)
            words.push_back(word->text);
        commands.push_back(words);
        return true;
    }
    // Returning true reports the assignment as taken, so the run goes on to the next line.
    bool AssignUnhandled(UIScriptNode* name, UIScriptNode* value) override
    {
        unhandled.emplace_back(name->text, value->text);
        return true;
    }
    std::vector<Words> commands;
    Properties unhandled;
};

// A property that is absent.
constexpr const char* kAbsent = "<absent>";

// Turns a failed lookup into the marker text, so a table row can expect absence the same way as a
// value.
std::string Read(const UIWidget& widget, const std::string& name)
{
    UIString value;
    return widget.GetProperty(name, value) ? UIWideToNarrow(value) : kAbsent;
}

// The before properties are set first, then the script runs, then each after entry is read back.
// Properties that a row does not list are not checked, but the recorded commands must match
// exactly, so an empty list means that no command ran.
struct ScriptCase {
    const char* script;
    Properties before;
    Properties after;
    std::vector<Words> commands;
    const char* error; // null when the run succeeds
};

void Set(UIWidget& widget, const Properties& properties)
{
    for (const auto& [name, value] : properties)
        widget.SetProperty(name, UINarrowToWide(value));
}

class UIScriptEngineTest : public ::testing::Test {
protected:
    testkit::FreshUIManager fresh;
    testkit::TestWidget widget;
    RecordingEngine engine;
};

TEST_F(UIScriptEngineTest, ScriptsActOnTheirWidget)
{
    const ScriptCase cases[] = {
        {"Visible = false", {}, {{"Visible", "false"}}, {}, nullptr},
        {"Text = Value", {{"Value", "hello"}}, {{"Text", "hello"}}, {}, nullptr},
        {"Text = Value", {}, {{"Text", "Value"}}, {}, nullptr},
        {"Text = 'Value'", {{"Value", "hello"}}, {{"Text", "hello"}}, {}, nullptr},
        {"a = b = c", {{"c", "7"}}, {{"b", "7"}, {"a", "7"}}, {}, nullptr},
        {"X = 1 + 2", {}, {{"X", "3.000"}}, {}, nullptr},
        {"X = 7 / 0", {}, {{"X", "0"}}, {}, nullptr},
        {"X = 7 / abc", {}, {{"X", "0"}}, {}, nullptr},
        {"X = 1 + abc", {}, {{"X", "1.000"}}, {}, nullptr},
        {"X = 2 < 10", {}, {{"X", "true"}}, {}, nullptr},
        {"X = 2<10", {}, {{"X", "2<10"}}, {}, nullptr},
        {"X = 2<10", {{"2<10", "named"}}, {{"X", "named"}}, {}, nullptr},
        {"X = a != b", {{"a", "Same"}, {"b", "same"}}, {{"X", "false"}}, {}, nullptr},
        {"X = a != b", {{"a", "one"}, {"b", "two"}}, {{"X", "true"}}, {}, nullptr},
        {"X = 'A' == 'a'", {}, {{"X", "true"}}, {}, nullptr},
        {"ui_showpage Options", {}, {}, {{"ui_showpage", "Options"}}, nullptr},
        {"ui_showpage Options", {{"Options", "Main Menu"}}, {}, {{"ui_showpage", "Main Menu"}}, nullptr},
        {"a = 1\nb = (2", {{"b", "old"}}, {{"a", "1"}, {"b", "old"}}, {}, "Line 2: Unmatched '('."},
        {"a = 'x", {}, {{"a", kAbsent}}, {}, "Line 1: Unclosed quotation."},
        {"x = -5", {}, {{"x", kAbsent}}, {}, nullptr},
        {"X = ()", {{"X", "old"}}, {{"X", "old"}}, {}, nullptr},
        // Each binary operator's left operand is only what stands right before it.
        {"X = 2 * 3 + 4", {}, {{"X", "14.000"}}, {}, nullptr},
        {"X = (1 + 2) * 3", {}, {{"X", "7.000"}}, {}, nullptr},
        {"X = 1 + 2 * 3", {}, {{"X", "7.000"}}, {}, nullptr},
        // The left side of a comparison is rounded to single precision.
        {"X = 0.1 > 0.1", {}, {{"X", "true"}}, {}, nullptr},
        {"X = 0.1 < 0.1", {}, {{"X", "false"}}, {}, nullptr},
        {"X = 2.5e1 >= 25", {}, {{"X", "true"}}, {}, nullptr},
        {"X = ! a", {{"a", "TRUE"}}, {{"X", "false"}}, {}, nullptr},
        {"X = ! a", {{"a", "yes"}}, {{"X", "true"}}, {}, nullptr},
        {"X = a && b", {{"a", "true"}, {"b", "True"}}, {{"X", "true"}}, {}, nullptr},
        {"X = a || b", {{"a", "false"}, {"b", "1"}}, {{"X", "false"}}, {}, nullptr},
        {"X = 10 - 2.5", {}, {{"X", "7.500"}}, {}, nullptr},
        {"X = 1 / 3", {}, {{"X", "0.333"}}, {}, nullptr},
        // An operator without an operand keeps its own text.
        {"X = 1 +", {}, {{"X", "+"}}, {}, nullptr},
        {"\n\nA = 1\n\nB = 2)", {}, {{"A", "1"}, {"B", kAbsent}}, {}, "Line 2: Unmatched ')'."},
        {"go (a b) c", {{"a", "1"}}, {}, {{"go", "c"}}, nullptr},
    };
    for (const ScriptCase& test : cases) {
        SCOPED_TRACE(test.script);
        // A new widget for each row keeps properties set by one script from being found by name in
        // the next. The engine is shared, so its recorded commands are cleared instead.
        testkit::TestWidget subject;
        engine.commands.clear();
        Set(subject, test.before);
        // The seed text shows that a successful run leaves the caller's error string untouched, so
        // callers must go by the returned flag and not by an empty string.
        std::string error = "earlier";
        const bool ran = engine.Run(test.script, &subject, error);
        EXPECT_EQ(ran, test.error == nullptr);
        EXPECT_EQ(error, test.error != nullptr ? test.error : "earlier");
        for (const auto& [name, value] : test.after)
            EXPECT_EQ(Read(subject, name), value) << name;
        EXPECT_EQ(engine.commands, test.commands);
    }
}

TEST_F(UIScriptEngineTest, AssignmentsNoContextTakesGoToTheHook)
{
    std::string error;
    // With no widget to take it, the assignment reaches the hook with its words as written. The
    // second line is skipped without making the run fail.
    EXPECT_TRUE(engine.Run("Volume = 5\nreport Volume", nullptr, error));
    // Without a context nothing is looked up and no command runs.
    EXPECT_EQ(engine.unhandled, (Properties{{"Volume", "5"}}));
    EXPECT_TRUE(engine.commands.empty());
}

TEST_F(UIScriptEngineTest, SplittingKeepsQuotedTextAndJoinsTwoCharacterOperators)
{
    // Splitting is greedy from the left: === gives == and =, and &&& gives && and &. Signs such as
    // = and - split even inside a word, whereas < needs blanks around it. Quotes join to the text
    // they touch, so ab'c d' is one word, and an empty pair still yields a word. Blank lines yield
    // no entry.
    const std::pair<const char*, std::vector<Words>> cases[] = {
        {"a<b", {{"a<b"}}},
        {"a < b", {{"a", "<", "b"}}},
        {"-5", {{"-", "5"}}},
        {"x=-y", {{"x", "=", "-", "y"}}},
        {"a==b!=c&&d||e", {{"a", "==", "b", "!=", "c", "&&", "d", "||", "e"}}},
        {"===&&&!!", {{"==", "=", "&&", "&", "!", "!"}}},
        {"f(x)", {{"f", "(", "x", ")"}}},
        {"say \"it's (a + b)\" 'say \"hi\"'", {{"say", "it's (a + b)", "say \"hi\""}}},
        {"x = '' ''", {{"x", "=", "", ""}}},
        {"ab'c d'", {{"abc d"}}},
        {" \t\r\v\f\n\n  one\r\ntwo  ", {{"one"}, {"two"}}},
    };
    for (const auto& [script, expected] : cases) {
        SCOPED_TRACE(script);
        std::vector<UIScriptLine> lines;
        std::string error;
        ASSERT_TRUE(engine.SplitLines(script, lines, error));
        EXPECT_EQ(lines, expected);
    }

    // The physical line of an open quotation counts the empty lines too.
    std::vector<UIScriptLine> lines;
    std::string error;
    EXPECT_FALSE(engine.SplitLines("a\n\nb 'c\nd'", lines, error));
    EXPECT_EQ(error, "Line 3: Unclosed quotation.");
    EXPECT_FALSE(engine.SplitLines("a\n\"b", lines, error));
    EXPECT_EQ(error, "Line 2: Unclosed quotation.");
}

TEST_F(UIScriptEngineTest, DeepGroupsAndLongLinesFailTheirLine)
{
    const auto nested = [](int depth) {
        return "X = " + std::string(depth, '(') + "1" + std::string(depth, ')');
    };
    // The start counts as three tokens and each step adds two, so the length is exact for odd
    // arguments only: 999 gives 498 additions and a sum of 499, and 1001 is the first odd length
    // beyond the bound.
    const auto longLine = [](int tokens) {
        std::string line = "X = 1";
        for (int i = 3; i < tokens; i += 2)
            line += " + 1";
        return line;
    };
    std::string error;
    EXPECT_TRUE(engine.Run(nested(64), &widget, error));
    // A group around a lone value does no arithmetic, so the text stays 1 and does not become
    // 1.000.
    EXPECT_EQ(Read(widget, "X"), "1");
    EXPECT_TRUE(engine.Run(longLine(999) + "\n", &widget, error));
    EXPECT_EQ(Read(widget, "X"), "499.000");

    // Lines run in order and the first failing one ends the run: Y keeps its new value, and Z is
    // not reached. A failed script is not rolled back.
    EXPECT_FALSE(engine.Run("Y = 1\n" + nested(65) + "\nZ = 1", &widget, error));
    EXPECT_EQ(error, "Line 2: Groups nested deeper than 64.");
    EXPECT_EQ(Read(widget, "Y"), "1");
    EXPECT_EQ(Read(widget, "Z"), kAbsent);
    EXPECT_FALSE(engine.Run(longLine(1001), &widget, error));
    EXPECT_EQ(error, "Line 1: More than 1000 tokens.");

    // Far beyond both bounds: the run fails cleanly.
    EXPECT_FALSE(engine.Run(nested(450), &widget, error));
    EXPECT_EQ(error, "Line 1: Groups nested deeper than 64.");
    // These brackets are also unmatched and too deep, but the token count is reported, so the
    // length bound takes effect before the groups are examined.
    EXPECT_FALSE(engine.Run(std::string(20000, '('), &widget, error));
    EXPECT_EQ(error, "Line 1: More than 1000 tokens.");
}

} // namespace
