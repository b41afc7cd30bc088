// The UI controller's dialogs under "Dialogs" of the root page's markup: the flag table, copies of template
// dialogs, closing dialogs by others, hiding and the page sets they return to, and the quit question.
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "utils/VorlaneStringMap.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Opens and closes dialogs through the controller built by Make and reads the results from the
// page tree. Because dialogs are children of the "Dialogs" page, the helpers can tell the top one,
// the visible ones and the total apart.
class VorlaneUIDialogsTest : public testkit::VorlaneUIFixture {
protected:
    std::string Top()
    {
        // Starts empty, so the result is an empty string if no name is written.
        std::string name;
        ui->GetTopDialog(&name);
        return name;
    }

    int VisibleDialogs()
    {
        UIObjectList children;
        Page("Dialogs")->GetChildren(children);
        // Children are base objects, and those that are not widgets have no visibility to ask for,
        // so they are left out of the count.
        return static_cast<int>(std::count_if(children.begin(), children.end(), [](UIBaseObject* child) {
            auto* widget = dynamic_cast<UIWidget*>(child);
            return widget != nullptr && widget->IsVisible();
        }));
    }

    // Includes hidden dialogs, so tests compare it with an earlier count instead of a fixed
    // number.
    int DialogCount() { return Page("Dialogs")->GetChildCount(); }
};

TEST_F(VorlaneUIDialogsTest, TheFlagsChooseTheDialogAndItsDefaultScripts)
{
    Make();
    // Bit 0x1 switches from Default to Frontend, 0x2 adds Cancel, and 0x4 asks for text and wins
    // over 0x2, as 0x6 shows. 0x8 gives FrontendDialog with or without 0x1.
    const std::pair<uint32_t, const char*> rows[] = {
        {0x0, "DefaultOKDialog"},        {0x1, "FrontendOKDialog"},  {0x2, "DefaultOKCancelDialog"},
        {0x3, "FrontendOKCancelDialog"}, {0x4, "DefaultTextDialog"}, {0x5, "FrontendTextDialog"},
        {0x6, "DefaultTextDialog"},      {0x8, "FrontendDialog"},    {0x9, "FrontendDialog"},
    };
    for (const auto& [flags, name] : rows) {
        std::string shown;
        UIText* text = nullptr;
        UIWidget* ok = nullptr;
        UIWidget* input = nullptr;
        // No script is given for OK, so it must fall back to ui_hidedialog, while "custom" has to
        // land on Cancel.
        EXPECT_TRUE(ui->ShowDialog(flags, u"Hello", nullptr, "custom", &shown, &text, &ok, nullptr, &input))
            << flags;
        EXPECT_EQ(shown, name) << flags;
        const std::string base = std::string("Dialogs.") + name + ".";
        EXPECT_EQ(Property((base + "Text.Text").c_str()), "Hello") << flags;
        if (ok != nullptr) {
            EXPECT_EQ(Property((base + "OK.OnPress").c_str()), "ui_hidedialog") << flags;
        }
        // The mask covers 0x2 and 0x4, because text dialogs have a Cancel button as well.
        if ((flags & 0x6) != 0) {
            EXPECT_EQ(Property((base + "Cancel.OnPress").c_str()), "custom") << flags;
        }
        EXPECT_NE(text, nullptr) << flags;
        EXPECT_EQ(input != nullptr, (flags & 0x4) != 0) << flags;
        if (input != nullptr) {
            EXPECT_TRUE(input->IsFocused()) << flags;
        }
        // Hidden after each row, so the next one starts with no dialog showing.
        ui->HideDialog();
        EXPECT_EQ(ui->GetTopDialog(), nullptr) << flags;
    }
    EXPECT_FALSE(ui->ShowDialogByName("NoSuchDialog"));
    EXPECT_EQ(ui->GetPageStackDepth(), 1u); // a dialog that does not exist pushes nothing
}

TEST_F(VorlaneUIDialogsTest, ADuplicateDialogShowsCopiesAndHidingOneDeletesOnlyIt)
{
    Make();
    const int children = DialogCount();
    ASSERT_TRUE(ui->ShowDialogByName("Toast"));
    // Names match regardless of case. Each showing adds a copy beside the template, hence two more
    // children than at the start.
    ASSERT_TRUE(ui->ShowDialogByName("toast"));
    EXPECT_EQ(DialogCount(), children + 2);
    EXPECT_EQ(VisibleDialogs(), 2);
    UIPage* front = ui->GetTopDialog();
    // Names the dialog to hide, where the plain call further down takes whichever is on top.
    ui->HideDialog(front);
    EXPECT_EQ(DialogCount(), children + 1);
    EXPECT_EQ(VisibleDialogs(), 1);
    EXPECT_EQ(Top(), "Toast"); // the other copy
    ui->HideDialog();
    EXPECT_EQ(DialogCount(), children);
    EXPECT_EQ(ui->GetTopDialog(), nullptr);
    // The container is hidden with its last dialog, and the page open before the first one comes
    // back.
    EXPECT_FALSE(Page("Dialogs")->IsVisible());
    EXPECT_THAT(OpenPages(), ElementsAre("SplashScreen"));
}

TEST_F(VorlaneUIDialogsTest, HidingTheLastDialogRestoresThePagesAndTheHudRetakesTheMouse)
{
    Make();
    // FindPopup opens the page it finds, as the list of open pages below shows.
    ui->FindPopup("hud");
    ui->FindPopup("Chat");
    ASSERT_TRUE(ui->ShowDialogByName("Notice"));
    ui->Update();
    EXPECT_TRUE(ui->IsKeyboardCaptured());
    EXPECT_THAT(OpenPages(), ElementsAre("hud", "Chat", "Dialogs"));
    // Marked after the dialog is up, so the journal lines compared later come from hiding alone.
    const size_t mark = parts.journal.size();
    ui->HideDialog();
    EXPECT_THAT(OpenPages(), ElementsAre("hud", "Chat"));
    EXPECT_FALSE(Page("Dialogs")->IsVisible());
    EXPECT_THAT(JournalSince(mark), ElementsAre("hud RefreshMouseInput 0"));
    // Keyboard capture is read after an update, here and before the hiding, so the new state is
    // settled by then.
    ui->Update();
    EXPECT_FALSE(ui->IsKeyboardCaptured()); // the capture asked for before the dialog
}

TEST_F(VorlaneUIDialogsTest, ASecondDialogWaitsUnderTheFirstAndShowsWhenItIsHidden)
{
    Make();
    ui->ShowDialogByName("Notice");
    // The newer dialog goes on top and Notice waits beneath it. The container stays visible until
    // both are gone.
    ui->ShowDialog(0x1, u"Second", nullptr, nullptr);
    EXPECT_EQ(Top(), "FrontendOKDialog");
    ui->HideDialog();
    EXPECT_EQ(Top(), "Notice");
    EXPECT_TRUE(Page("Dialogs")->IsVisible());
    ui->HideDialog();
    EXPECT_EQ(ui->GetTopDialog(), nullptr);
    EXPECT_THAT(OpenPages(), ElementsAre("SplashScreen"));
}

TEST_F(VorlaneUIDialogsTest, ADialogMarkedForceClosedGoesWhenAnotherIsShown)
{
    Make();
    ui->ShowDialogByName("Blocker");
    EXPECT_EQ(Top(), "Blocker");
    ui->ShowDialogByName("Notice");
    // Blocker must be hidden, not just covered, or two dialogs would be visible.
    EXPECT_EQ(VisibleDialogs(), 1);
    EXPECT_EQ(Top(), "Notice");
}

TEST_F(VorlaneUIDialogsTest, HidingWithNoSavedSetLeftHidesTheContainer)
{
    Make();
    // Removes the one page set that is there after Make, so hiding a dialog has nothing to return
    // to.
    ui->PopPageSet();
    ASSERT_EQ(ui->GetPageStackDepth(), 0u);
    ui->FindPopup("Dialogs");
    // Container and dialog are made visible by hand, since ShowDialog would save a page set and
    // spoil the empty stack.
    ui->GetRootPage()->SetProperty("Dialogs.Notice.Visible", u"true");
    ui->HideDialog();
    EXPECT_FALSE(Page("Dialogs")->IsVisible());
    EXPECT_THAT(OpenPages(), ElementsAre("hud"));
}

TEST_F(VorlaneUIDialogsTest, QuitIsAskedOnceAndOnTheSplashScreenGoesToLogin)
{
    Make();
    // On the splash screen the first call goes straight to Login without asking. The second asks,
    // and the third must not add another dialog.
    ui->ConfirmQuit();
    EXPECT_THAT(OpenPages(), ElementsAre("Login"));
    EXPECT_EQ(ui->GetTopDialog(), nullptr);

    ui->ConfirmQuit();
    EXPECT_EQ(Top(), "FrontendOKCancelDialog");
    // The script disables both buttons before it quits, so neither can be pressed again meanwhile.
    EXPECT_EQ(Property("Dialogs.FrontendOKCancelDialog.OK.OnPress"),
              "Enabled = false\nParent.Cancel.Enabled = false\nquit");
    EXPECT_EQ(Property("Dialogs.FrontendOKCancelDialog.Cancel.OnPress"), "ui_hidedialog");
    ui->ConfirmQuit();
    EXPECT_EQ(VisibleDialogs(), 1);
}

TEST_F(VorlaneUIDialogsTest, TheOKDialogTakesOutsideTextOnlyAsItsText)
{
    Make();
    // The text reads like a script, with a line break and a command. It must end up only in the
    // Text property while OK keeps its own script.
    ui->ShowOKDialogNarrow("quit\nui_hidedialog");
    EXPECT_EQ(Top(), "DefaultOKDialog");
    EXPECT_EQ(Property("Dialogs.DefaultOKDialog.Text.Text"), "quit\nui_hidedialog");
    EXPECT_EQ(Property("Dialogs.DefaultOKDialog.OK.OnPress"), "ui_hidedialog");
    // The property path is relative to the named dialog, so "Text.Text" is the same property that
    // is read below by its full path.
    ui->SetDialogProperty("DefaultOKDialog", "Text.Text", u"Changed");
    EXPECT_EQ(Property("Dialogs.DefaultOKDialog.Text.Text"), "Changed");
    std::string active;
    ASSERT_TRUE(ui->GetActivePageName(active));
    EXPECT_EQ(active, "Dialogs"); // moved to the front of the root page
    ui->HideDialog();
    ASSERT_TRUE(ui->GetActivePageName(active));
    EXPECT_EQ(active, "SplashScreen");
}

TEST_F(VorlaneUIDialogsTest, EveryShowingLooksItsKeyUp)
{
    // Loaded into the shared string map before the UI is made.
    VorlaneStringMap::Instance()->Parse("@FirstKey=First text\n@SecondKey=Second text\n");
    Make();
    ui->ShowDialog(0x1, u"@FirstKey", nullptr, nullptr);
    EXPECT_EQ(Property("Dialogs.FrontendOKDialog.Text.Text"), "First text");
    ui->HideDialog();
    // The same dialog is shown again, so the second text has to replace the first one left in it.
    ui->ShowDialog(0x1, u"@SecondKey", nullptr, nullptr);
    EXPECT_EQ(Property("Dialogs.FrontendOKDialog.Text.Text"), "Second text");
    // The map is shared by the process, so it is destroyed to keep these keys out of later tests.
    VorlaneStringMap::Destroy();
}

} // namespace
