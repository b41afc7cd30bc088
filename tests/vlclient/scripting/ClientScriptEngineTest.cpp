// The client's script engine: command lines of scripts reach the console as token vectors, unrestricted for
// the command and restricted again afterwards, from a direct run and from a button of a markup page clicked
// through the UI manager.
#include "vlclient/scripting/ClientScriptEngine.h"

#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "utils/CommandHandler.h"
#include "utils/CommandParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Records every command of its tokens with its arguments.
class RecordingCommands final : public CommandHandler {
public:
    explicit RecordingCommands(std::vector<const char*> tokens)
    {
        for (size_t i = 0; i < tokens.size(); ++i)
            AddToken(InternedName(tokens[i]), int(i));
    }
    void CommandCallback(int, const std::vector<std::string>& args) override { calls.push_back(args); }
    std::vector<Words> calls;
};

// A handler with no commands, to restrict the parser with.
class NoCommands final : public CommandHandler {
public:
    void CommandCallback(int, const std::vector<std::string>&) override {}
};

class ClientScriptEngineTest : public ::testing::Test {
protected:
    testkit::FreshUIManager fresh;
    CommandParser parser;
    RecordingCommands commands{{"probe", "quit"}};
    NoCommands restriction;
    ClientScriptEngine engine;
    testkit::TestWidget widget;
};

TEST_F(ClientScriptEngineTest, SubstitutedValuesStayOneArgumentAndRunNothingElse)
{
    widget.SetProperty("Target", u"a b \"c' d\nquit\r\nquit");
    std::string error;
    EXPECT_TRUE(engine.Run("probe Target 'two words' last", &widget, error));
    ASSERT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(commands.calls[0], (Words{"probe", "a b \"c' d\nquit\r\nquit", "two words", "last"}));
}

TEST_F(ClientScriptEngineTest, CommandsRunUnrestrictedAndTheRestrictionComesBack)
{
    const struct {
        CommandHandler* first;
        CommandHandler* second;
    } states[] = {{nullptr, nullptr}, {&restriction, nullptr}, {&restriction, &restriction}};
    for (const auto& state : states) {
        commands.calls.clear();
        parser.SetSecureHandlers(state.first, state.second);
        std::string error;
        EXPECT_TRUE(engine.Run("probe 1\nValue = 2\nprobe Value", &widget, error));
        EXPECT_EQ(commands.calls, (std::vector<Words>{{"probe", "1"}, {"probe", "2"}}));
        EXPECT_EQ(parser.SecureHandler1(), state.first);
        EXPECT_EQ(parser.SecureHandler2(), state.second);
    }
    // Only the first word of a line is a command; a line of a word that names a property is none.
    commands.calls.clear();
    std::string error;
    EXPECT_TRUE(engine.Run("X = probe\nprobe\nunknown words", &widget, error));
    EXPECT_EQ(commands.calls, (std::vector<Words>{{"probe"}}));
}

TEST_F(ClientScriptEngineTest, AButtonPressRunsItsAssignmentAndItsCommand)
{
    UIManager& manager = UIManager::Instance();
    manager.SetScriptEngine(&engine);
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(loader.LoadFromBuffer("<Page name='Root' Size='200,100'>"
                                      "<Button name='Go' Location='10,10' Size='50,20' Target='Options'"
                                      " OnPress='Pressed = true\nprobe Target Pressed'/>"
                                      "</Page>",
                                      tops, false));
    auto* root = static_cast<UIPage*>(tops.at(0));
    manager.SetRootPage(root);

    for (const int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp})
        manager.ProcessMessage(testkit::Message(type, 20, 15));

    UIString pressed;
    EXPECT_TRUE(root->GetChild("Go")->GetProperty("Pressed", pressed));
    EXPECT_EQ(pressed, u"true");
    EXPECT_EQ(commands.calls, (std::vector<Words>{{"probe", "Options", "true"}}));
    manager.SetRootPage(nullptr);
    manager.SetScriptEngine(nullptr);
}

} // namespace
