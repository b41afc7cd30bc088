// The HUD's message dialogs as the HUD makes them from the shipped page: callbacks, the step aside of a
// stack of dialogs, and a page that grows for a long text.
#include "vlclient/hud/HUDOKDialog.h"

#include "../terminals/PaneHarness.h"
#include "testkit/ui/MonoTextStyle.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "utils/VorlaneStringMap.h"

#include <gtest/gtest.h>

namespace {

// At file scope because the callbacks are lambdas that capture nothing. They outlive a test, so
// SetUp sets both back to 0.
int sOKs = 0;
int sCancels = 0;

// Dialogs come from the HUD, which keeps them; the tests hold plain pointers and must not use them
// after the frame that drops a released dialog.
class HUDOKDialogTest : public testkit::PaneHarness {
protected:
    void SetUp() override
    {
        PaneHarness::SetUp();
        sOKs = 0;
        sCancels = 0;
        hud->GetPage()->SetVisible(true);
    }
};

TEST_F(HUDOKDialogTest, AButtonRunsItsCallbackIfAnyThenHidesAndReleasesTheDialog)
{
    HUDOKDialog* plain = hud->CreateOKDialog(false);
    ASSERT_NE(plain->GetPage(), nullptr);
    EXPECT_EQ(plain->GetCancelButton(), nullptr);
    plain->SetVisible(true);
    // No callback is set here, and the press must still hide the dialog.
    plain->OnButtonPressed(plain->GetOKButton());
    EXPECT_FALSE(plain->IsVisible());
    EXPECT_EQ(sOKs, 0);

    HUDOKDialog* question = hud->CreateOKDialog(true);
    question->SetOKCallback([](HUDOKDialog*) { ++sOKs; });
    question->SetCancelCallback([](HUDOKDialog*) { ++sCancels; });
    question->SetVisible(true);
    // Only the pressed button's callback may run, so the OK count stays 0.
    question->OnButtonPressed(question->GetCancelButton());
    EXPECT_EQ(sCancels, 1);
    EXPECT_EQ(sOKs, 0);
    EXPECT_FALSE(question->IsVisible());
    EXPECT_EQ(HUDOKDialog::ShownCount(), 0);
    // Both go with the next frame.
    hud->UpdateFrame(0.016f);
}

TEST_F(HUDOKDialogTest, ADialogHiddenWhileAnotherIsShownStepsAside)
{
    HUDOKDialog* first = hud->CreateOKDialog(false);
    HUDOKDialog* last = hud->CreateOKDialog(false);
    first->SetVisible(true);
    last->SetVisible(true);
    EXPECT_EQ(HUDOKDialog::ShownCount(), 2);
    const UIPoint firstAt = first->GetPage()->GetLocation();
    const UIPoint lastAt = last->GetPage()->GetLocation();
    first->Hide();
    // The other dialog is still shown, so this one moves by 5, 5 as it hides.
    EXPECT_EQ(first->GetPage()->GetLocation(), (firstAt + UIPoint{5, 5}));
    last->Hide();
    // Nothing else is shown by now, so the last dialog keeps its place.
    EXPECT_EQ(last->GetPage()->GetLocation(), lastAt);
    EXPECT_EQ(HUDOKDialog::ShownCount(), 0);
    hud->UpdateFrame(0.016f);
}

TEST_F(HUDOKDialogTest, ADialogThatGoesAwayWhileShownIsNoLongerCounted)
{
    HUDOKDialog* dialog = hud->CreateOKDialog(false);
    dialog->SetVisible(true);
    // Showing a shown dialog again must not count it twice, or the count would never get back to
    // 0.
    dialog->SetVisible(true);
    EXPECT_EQ(HUDOKDialog::ShownCount(), 1);
    // Detached without Hide, the dialog must take itself off the count that all dialogs share.
    dialog->Detach();
    EXPECT_EQ(HUDOKDialog::ShownCount(), 0);
}

TEST_F(HUDOKDialogTest, ATextTallerThanItsWidgetGrowsThePage)
{
    // The doubled backslash leaves a backslash and an n in the table's text, which become line
    // breaks inside the value; the real newline ends the entry.
    VorlaneStringMap::Instance()->Parse("@OneLine=one\n@ThreeLines=one\\ntwo\\nthree\n");
    HUDOKDialog* dialog = hud->CreateOKDialog(false);
    UIText* text = dialog->GetText();
    ASSERT_NE(text, nullptr);
    text->SetFont(testkit::MakeMonoTextStyle());
    dialog->SetTextKey("@OneLine");
    const int32_t line = text->GetTextExtent().y;
    ASSERT_GT(line, 0);
    // The widget is now exactly one line high, so setting the one-line text again must leave the
    // page as it is.
    text->SetHeight(line);
    const int32_t pageHeight = dialog->GetPage()->GetHeight();
    dialog->SetTextKey("@OneLine");
    EXPECT_EQ(dialog->GetPage()->GetHeight(), pageHeight);

    dialog->SetTextKey("@ThreeLines");
    const int32_t tall = text->GetTextExtent().y;
    EXPECT_GE(tall, 3 * line);
    // The page grows by what the text lacks, not by its full height: three lines in a widget of
    // one add the two that are over.
    EXPECT_EQ(dialog->GetPage()->GetHeight(), pageHeight + tall - line);
    EXPECT_EQ(text->GetMinimumSize().y, tall);
}

} // namespace
