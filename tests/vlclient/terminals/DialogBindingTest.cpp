// Panes bound to the shared default dialog through the shipped markup: presses reach the pane that showed
// the dialog, and no pane once the dialog has hidden, whichever way it hid.
#include "vlclient/terminals/DialogBinding.h"

#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A pane that notes the presses it hears.
class ListeningPane : public UIEventCallback {
public:
    explicit ListeningPane(std::string name) : mName(std::move(name)) {}
    void OnButtonPressed(UIWidget* widget) override { heard.push_back(mName + " " + widget->GetName()); }
    std::vector<std::string> heard;

private:
    std::string mName;
};

class DialogBindingTest : public testkit::FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        Start();
        // In the game, as after loading: the front-end pages hide and the HUD shows.
        ASSERT_NE(ui->FindPopup("hud"), nullptr);
    }
    void TearDown() override
    {
        ui.reset();
        FrontEndHarness::TearDown();
    }
    UIPage* Dialog(const char* name) const
    {
        return static_cast<UIPage*>(ui->FindObject(std::string("Dialogs.") + name, UITypePage));
    }
    // The player's click on the dialog's button, through the UI manager.
    void Press(const char* dialog, const char* button)
    {
        ASSERT_TRUE(Click(std::string("Dialogs.") + dialog + "." + button));
    }
    // What the buttons' default script ("ui_hidedialog") does; the harness runs no scripts.
    void RunHideScript() const { ui->HideDialog(); }
};

TEST_F(DialogBindingTest, APressReachesThePaneUntilTheDialogHides)
{
    ListeningPane pane("pane");
    DialogBinding binding(&pane);
    ASSERT_TRUE(binding.Show(0x2, u"Sell it?"));
    EXPECT_TRUE(binding.IsBound());
    EXPECT_EQ(binding.GetOK(), ui->FindObject("Dialogs.DefaultOKCancelDialog.OK", UITypeWidget));
    Press("DefaultOKCancelDialog", "OK");
    RunHideScript();
    EXPECT_EQ(pane.heard, (std::vector<std::string>{"pane OK"}));
    EXPECT_FALSE(Dialog("DefaultOKCancelDialog")->IsVisible());
    EXPECT_FALSE(binding.IsBound());

    // Shown again by someone else, the dialog no longer reaches the pane.
    ASSERT_TRUE(ui->ShowDialogByName("DefaultOKCancelDialog"));
    Press("DefaultOKCancelDialog", "OK");
    EXPECT_EQ(pane.heard.size(), 1u);
}

TEST_F(DialogBindingTest, EscapePressesCancelAndTheHiddenDialogNoLongerReachesThePane)
{
    ListeningPane pane("pane");
    DialogBinding binding(&pane);
    ASSERT_TRUE(binding.Show(0x2, u"Sell it?"));
    PressKey(UIMessage::Escape);
    EXPECT_EQ(pane.heard, (std::vector<std::string>{"pane Cancel"}));
    RunHideScript();
    EXPECT_FALSE(binding.IsBound());

    ASSERT_TRUE(ui->ShowDialogByName("DefaultOKCancelDialog"));
    Press("DefaultOKCancelDialog", "OK");
    EXPECT_EQ(pane.heard.size(), 1u);

    // Any hiding drops the binding, the controller's own included.
    ASSERT_TRUE(binding.Show(0x6, u"Name?"));
    ui->HideDialog(Dialog("DefaultTextDialog"));
    EXPECT_FALSE(binding.IsBound());
}

TEST_F(DialogBindingTest, TheDialogServesOnePaneAtATime)
{
    ListeningPane first("first");
    ListeningPane second("second");
    DialogBinding firstBinding(&first);
    auto secondBinding = std::make_unique<DialogBinding>(&second);
    ASSERT_TRUE(firstBinding.Show(0x6, u"Name?"));
    ASSERT_NE(firstBinding.GetInput(), nullptr);
    ASSERT_TRUE(secondBinding->Show(0x6, u"Other name?"));
    EXPECT_FALSE(firstBinding.IsBound());
    Press("DefaultTextDialog", "OK");
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard, (std::vector<std::string>{"second OK"}));

    // A binding deleted while its dialog is shown leaves the dialog to nobody.
    secondBinding.reset();
    Press("DefaultTextDialog", "Cancel");
    EXPECT_EQ(second.heard.size(), 1u);
    EXPECT_TRUE(first.heard.empty());
}

} // namespace
