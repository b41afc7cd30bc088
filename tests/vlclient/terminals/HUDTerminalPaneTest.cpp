// Terminal panes' answers to refused transactions, from the HUD's delivery to the default OK dialog, and the
// error-text table behind them.
#include "vlclient/terminals/HUDTerminalPane.h"

#include "PaneHarness.h"
#include "messages/TerminalMessages.h"
#include "ui/core/UIPage.h"
#include "utils/TextConversion.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/terminals/TerminalErrorTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A terminal pane that notes which terminal's answers reach it.
class TestTerminal : public HUDTerminalPane {
public:
    TestTerminal(std::vector<GameObject*>& answered, GameObject* terminal)
        : HUDTerminalPane(terminal), mAnswered(answered)
    {
    }
    // No page is attached; watching the object is all these tests need, and its result decides
    // whether the pane opens.
    bool Open(const UIPoint& /*position*/) override { return WatchObject(); }
    void OnTransactionResponse(const ItemTransactionResponseMessage& response) override
    {
        // Noted before the base class handles the reply, so successes and refusals without a text
        // are recorded too.
        mAnswered.push_back(object);
        HUDTerminalPane::OnTransactionResponse(response);
    }

private:
    // Refers to the fixture's list, so several panes write to one place and the entries remain
    // after a pane is deleted.
    std::vector<GameObject*>& mAnswered;
};

std::string Narrow(const UIString& text)
{
    std::string narrow;
    WideToNarrow(text, narrow);
    return narrow;
}

class HUDTerminalPaneTest : public testkit::PaneHarness {
protected:
    void SetUp() override
    {
        PaneHarness::SetUp();
        // The kind is ignored: whatever is opened becomes a TestTerminal. This must be set before
        // a test calls OpenPane.
        makePane = [this](int32_t, GameObject* object) {
            return std::make_unique<TestTerminal>(answered, object);
        };
    }
    UIPage* Dialog() const
    {
        return static_cast<UIPage*>(ui->FindObject("Dialogs.DefaultOKDialog", UITypePage));
    }
    std::string DialogText() const
    {
        UIString text;
        ui->FindObject("Dialogs.DefaultOKDialog.Text", UITypeWidget)->GetProperty("Text", text);
        return Narrow(text);
    }
    // Expected wording comes from the string map, so the tests name only keys.
    std::string Text(const char* key) const { return Narrow(VorlaneStringMap::Instance()->Lookup(key)); }

    std::vector<GameObject*> answered;
};

TEST_F(HUDTerminalPaneTest, AReplyReachesThePaneOfItsTerminalAndARefusalShowsItsText)
{
    GameObject* equipment = Make("order_terminal");
    GameObject* certification = Make("cert_terminal");
    ASSERT_TRUE(hud->OpenPane(equipment, HUDObjectPane::kObject));
    ASSERT_TRUE(hud->OpenPane(certification, HUDObjectPane::kObject));
    ASSERT_NE(Dialog(), nullptr);

    struct Case {
        bool success;
        int32_t code;
        const char* key; // null: no dialog
    };
    // Code 19 appears twice: with success it shows nothing, with a refusal it shows its text.
    // Codes 0, 18, 24 and -1 have no text, so even a refusal stays silent.
    for (const Case& c : {Case{true, 19, nullptr}, Case{false, 0, nullptr}, Case{false, 18, nullptr},
                          Case{false, 24, nullptr}, Case{false, -1, nullptr},
                          Case{false, 19, "@VehiclePurchaseTimerNotExpired"},
                          Case{false, 23, "@TerminalErrorCommandExperience"}}) {
        // Hidden again for each case, or a dialog left from an earlier one would count as shown.
        Dialog()->SetVisible(false);
        answered.clear();
        hud->DeliverTransactionResponse(
            certification, ItemTransactionResponseMessage(certification->GetGuid(), 1, c.success, c.code));
        // The equipment pane is open as well, so a list holding just the certification terminal
        // proves that the reply went to one pane.
        EXPECT_EQ(answered, std::vector<GameObject*>{certification}) << c.code;
        EXPECT_EQ(Dialog()->IsVisible(), c.key != nullptr) << c.success << " " << c.code;
        if (c.key != nullptr) {
            EXPECT_EQ(DialogText(), Text(c.key));
        }
    }
    answered.clear();
    // This object has no open pane, so the reply reaches neither terminal, although 19 is a code
    // with a text.
    hud->DeliverTransactionResponse(Make("thing"), ItemTransactionResponseMessage(9, 1, false, 19));
    EXPECT_TRUE(answered.empty());
}

TEST_F(HUDTerminalPaneTest, TheTableReplacesOrLeavesTheTextAndKeepsTheTextsItFirstRead)
{
    const TerminalErrorTexts texts;
    UIString text = u"before";
    // A code without an entry returns false and must leave the caller's string alone, hence the
    // recognisable starting value.
    EXPECT_FALSE(texts.Lookup(18, text));
    EXPECT_EQ(text, u"before");
    ASSERT_TRUE(texts.Lookup(19, text));
    EXPECT_EQ(Narrow(text), Text("@VehiclePurchaseTimerNotExpired"));

    // Read before Parse changes the entry. The new table object below still gives the old text, so
    // the texts outlast a single instance and are not read again from the map.
    const std::string first = Text("@TerminalErrorCommandExperience");
    VorlaneStringMap::Instance()->Parse("@TerminalErrorCommandExperience=changed later\n");
    ASSERT_TRUE(TerminalErrorTexts().Lookup(23, text));
    EXPECT_EQ(Narrow(text), first);
}

} // namespace
