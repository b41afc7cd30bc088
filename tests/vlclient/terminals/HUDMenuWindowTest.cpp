// Popup menu windows: rows built from a template page with coloured accelerator letters, and entries chosen
// by the menu and by typed letters.
#include "vlclient/terminals/HUDMenuWindow.h"

#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIPopupMenu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the index of each choice in the order it arrives, so a test can compare the whole
// sequence at once.
class ChoiceMenu : public HUDMenuWindow {
public:
    bool OnMenuChoice(int32_t menuIndex) override
    {
        choices.push_back(menuIndex);
        return true;
    }
    std::vector<int32_t> choices;
};

class HUDMenuWindowTest : public ::testing::Test {
protected:
    // Attached without a parent. The qualified calls name the UIBaseObject version of Attach and
    // bypass any override.
    HUDMenuWindowTest()
    {
        templatePage->Attach(nullptr);
        source->UIBaseObject::Attach(nullptr);
        menu->UIBaseObject::Attach(nullptr);
    }
    ~HUDMenuWindowTest() override
    {
        // The window goes first, while the menu and source handed to it by SetMenu are still
        // attached.
        window.Detach();
        menu->UIBaseObject::Detach(nullptr);
        source->UIBaseObject::Detach(nullptr);
        templatePage->Detach(nullptr);
    }
    void Entry(const char16_t* text, const char16_t* menuIndex)
    {
        auto* entry = new UIData;
        entry->SetProperty("Text", text);
        // A null index leaves the property out altogether, which is how a heading row is made.
        if (menuIndex != nullptr)
            entry->SetProperty("MenuIndex", menuIndex);
        templatePage->AddChild(entry);
    }
    UIString RowText(int row) const
    {
        UIString text;
        source->GetDataAt(row)->GetProperty("Text", text);
        return text;
    }
    static UIMessage Typed(char16_t letter)
    {
        UIMessage message;
        message.type = UIMessageCharacter;
        message.key = letter;
        return message;
    }

    // Declared first, so it is constructed before the UI objects below are created and destroyed
    // after the other members.
    testkit::FreshUIManager fresh;
    UIPage* templatePage = new UIPage;
    UIDataSource* source = new UIDataSource;
    UIPopupMenu* menu = new UIPopupMenu;
    HUDMenuWindow::Accelerators accelerators;
    ChoiceMenu window;
};

TEST_F(HUDMenuWindowTest, RowsColourTheirLetterAndTheLaterEntryWinsIt)
{
    Entry(u"&Squad", u"3");
    Entry(u"Heading", nullptr);
    Entry(u"Plain text", u"7");
    Entry(u"Sho&ut", u"5");
    Entry(u"&Salute", u"9");
    // The ampersand has no letter after it, so the text stays as it is and no accelerator is made.
    Entry(u"Last &", u"-1");
    HUDMenuWindow::BuildMenu(templatePage, source, &accelerators);
    ASSERT_EQ(source->GetChildCount(), 6);
    EXPECT_EQ(RowText(0), u"\\#00F2C9S\\#FFFFFFquad");
    EXPECT_EQ(RowText(1), u"Heading");
    EXPECT_EQ(RowText(2), u"Plain text");
    EXPECT_EQ(RowText(3), u"Sho\\#00F2C9u\\#FFFFFFt");
    EXPECT_EQ(RowText(5), u"Last &");
    // Comparing the whole map also shows that rows without a marked letter add nothing. "&Squad"
    // first claims 's' for 3, then "&Salute" replaces it with 9; keys are lower case.
    EXPECT_EQ(accelerators, (HUDMenuWindow::Accelerators{{u's', 9}, {u'u', 5}}));
}

TEST_F(HUDMenuWindowTest, AnEntryIsChosenByTheMenuOrByItsLetterInEitherCase)
{
    Entry(u"&Squad", u"3");
    Entry(u"Sho&ut", u"5");
    HUDMenuWindow::BuildMenu(templatePage, source, &accelerators);
    window.SetMenu(menu, source, &accelerators);
    EXPECT_EQ(menu->GetDataSource(), source);

    // No row is picked beforehand, and the expected choice is 3, the index of the first entry.
    window.OnPopupMenuItemSelected(menu);
    EXPECT_FALSE(window.OnMessage(menu, Typed(u'U')));
    EXPECT_FALSE(window.OnMessage(menu, Typed(u'u')));
    // An unassigned letter returns true and adds no choice, while a letter that chooses returns
    // false. The list therefore ends as 3 from the menu, then 5 for 'U' and 5 for 'u'.
    EXPECT_TRUE(window.OnMessage(menu, Typed(u'x')));
    EXPECT_EQ(window.choices, (std::vector<int32_t>{3, 5, 5}));
}

} // namespace
