// The escape menu on the shipped HUD markup: its entries by click and by letter, the options tabs, the
// respawn entry's connection rule and the one message dialog.
#include "HUDHarness.h"

#include "testkit/ui/CapturingUILog.h"
#include "ui/core/UIMessage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIPopupMenu.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDOKDialog.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

class HUDEscapeMenuTest : public HUDHarness {
protected:
    HUDEscapeMenuTest()
    {
        moreClasses = [this](HUDClasses& classes) {
            classes.escapeMenu = [this](HUD&) {
                auto made = std::make_unique<HUDEscapeMenu>();
                menu = made.get();
                return made;
            };
        };
        table +=
            "@MenuTitle=Game menu\n@MenuRecall=&Recall\n@MenuRespawn=Re&spawn\n@MenuVideoOptions=&Video\n"
            "@MenuSoundOptions=S&ound\n@MenuGameOptions=&Game\n@MenuKeyOptions=&Keys\n@MenuHelp=&Help\n"
            "@MenuQuit=&Quit\n@MenuResume=R&esume\n";
    }
    void SetUp() override
    {
        HUDHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->GetPage(), nullptr);
    }

    // Opens the menu as the HUD does and notes what the player's choice does.
    std::vector<std::string> Choose(const std::function<void()>& choice)
    {
        menu->SetVisible(true);
        journal.clear();
        const bool helpShown = Widget("Help")->IsVisible();
        const size_t mark = frontEndParts.journal.size();
        choice();
        std::vector<std::string> done = journal;
        for (const std::string& line : JournalSince(mark))
            if (line.rfind("videooptions Open", 0) == 0)
                done.push_back(line);
        // The options window the harness makes: the tab and side it opened on, then closed again.
        if (VideoOptionsUI* window = frontEndParts.optionsWindow; window != nullptr && window->IsVisible()) {
            done.push_back("videooptions Open " + std::to_string(window->GetCurrentTab()) + "," +
                           std::to_string(window->IsFrontEnd() ? 1 : 0));
            window->Hide();
        }
        if (!helpShown && Widget("Help")->IsVisible())
            done.push_back("help shown");
        return done;
    }
    std::vector<std::string> JournalSince(size_t mark) const
    {
        const auto& all = frontEndParts.journal;
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
    }
    void TypeCharacter(char16_t c)
    {
        UIMessage message;
        message.type = UIMessageCharacter;
        message.key = c;
        UIManager::Instance().ProcessMessage(message);
    }
    bool MenuShown() const { return menu->GetPage()->IsVisible(); }

    testkit::CapturingUILog log;
    HUDEscapeMenu* menu = nullptr;
};

TEST_F(HUDEscapeMenuTest, QuitRunsOnItsLetterInEitherCaseAndOnAClick)
{
    // The entry shows its letter in colour and the rest in white.
    auto* quit = Find<UIButton>("EscapeMenu.MenuPage.Menu.Quit");
    ASSERT_NE(quit, nullptr);
    std::string label;
    quit->GetPropertyNarrow("Text", label);
    EXPECT_EQ(label, "\\#00F2C9Q\\#FFFFFFuit");

    const std::vector<std::string> quits{"command 100 words 0"};
    EXPECT_EQ(Choose([&] { TypeCharacter(u'q'); }), quits);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(Choose([&] { TypeCharacter(u'Q'); }), quits);
    EXPECT_EQ(Choose([&] { Click("hud.EscapeMenu.MenuPage.Menu.Quit"); }), quits);
    EXPECT_FALSE(MenuShown());
    // A letter no entry has does nothing and leaves the menu open.
    EXPECT_EQ(Choose([&] { TypeCharacter(u'z'); }), std::vector<std::string>{});
    EXPECT_TRUE(MenuShown());
}

TEST_F(HUDEscapeMenuTest, EntriesOpenTheirOptionsTabsHelpAndRecall)
{
    const struct {
        char16_t letter;
        std::string done;
    } cases[] = {
        {u'v', "videooptions Open 1,0"},
        {u'o', "videooptions Open 2,0"},
        {u'g', "videooptions Open 3,0"},
        {u'k', "videooptions Open 0,0"},
        {u'h', "help shown"},
        {u'r', "command 85 words 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Choose([&] { TypeCharacter(c.letter); }), std::vector<std::string>{c.done})
            << static_cast<char>(c.letter);
        EXPECT_FALSE(MenuShown());
    }
    // An entry the menu does not act on only closes it.
    EXPECT_EQ(Choose([&] { TypeCharacter(u'e'); }), std::vector<std::string>{});
    EXPECT_FALSE(MenuShown());
}

TEST_F(HUDEscapeMenuTest, RespawnNeedsTheWorldConnectionOnceALoginConnectionWasOpened)
{
    const std::vector<std::string> respawn{"command 86 words 0"};
    // Before any login connection (the game is still offline) it runs without a connection.
    frontEndParts.game->offline = true;
    EXPECT_EQ(Choose([&] { TypeCharacter(u's'); }), respawn);
    frontEndParts.game->offline = false;
    ASSERT_NE(frontEndParts.worldClient, nullptr);
    EXPECT_EQ(Choose([&] { TypeCharacter(u's'); }), std::vector<std::string>{});
    EXPECT_FALSE(MenuShown());
    frontEndParts.worldClient->OnConnectionOpened();
    EXPECT_EQ(Choose([&] { TypeCharacter(u's'); }), respawn);
}

TEST_F(HUDEscapeMenuTest, OneMessageDialogAtATime)
{
    menu->ShowMessage(u"first");
    HUDOKDialog* first = HUDEscapeMenu::GetMessageDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(Narrow(first->GetText()->GetLocalText()), "first");

    menu->ShowMessage(u"second");
    HUDOKDialog* second = HUDEscapeMenu::GetMessageDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());

    // Opening the menu closes the message.
    menu->SetVisible(true);
    EXPECT_EQ(HUDEscapeMenu::GetMessageDialog(), nullptr);
    EXPECT_FALSE(second->IsVisible());
    menu->Hide();

    // A dialog closed by its own button is forgotten; a frame later it is gone and nothing refers to it.
    menu->ShowMessage(u"third");
    HUDOKDialog* third = HUDEscapeMenu::GetMessageDialog();
    ASSERT_NE(third, nullptr);
    third->OnButtonPressed(third->GetOKButton());
    EXPECT_EQ(HUDEscapeMenu::GetMessageDialog(), nullptr);
    // One closed by Escape is deleted by the next frame while the slot still names it.
    menu->ShowMessage(u"fourth");
    HUDOKDialog* fourth = HUDEscapeMenu::GetMessageDialog();
    ASSERT_NE(fourth, nullptr);
    fourth->Hide();
    Frame();
    menu->CloseMessage();
    EXPECT_EQ(HUDEscapeMenu::GetMessageDialog(), nullptr);
}

} // namespace
} // namespace hudtest
