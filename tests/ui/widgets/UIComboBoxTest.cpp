// Combo box: its parts and their layout, the selected index and its text, the drop-down's geometry and the
// gestures that open it, hover against release, editable free text, data source changes, markup loading
// and destruction while open.
#include "ui/widgets/UIComboBox.h"

#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using testkit::Message;

struct SelectionEvents : UIEventCallback {
    void OnSelectionChanged(UIWidget* widget) override
    {
        ++count;
        // What a listener reads while being told.
        auto* combo = static_cast<UIComboBox*>(widget);
        seenText = combo->GetTextbox()->GetLocalText();
    }
    int count = 0;
    UIString seenText;
};

UIString Read(const UIBaseObject& object, std::string_view name)
{
    UIString value;
    EXPECT_TRUE(object.GetProperty(name, value)) << name;
    return value;
}

// A combo box at (20, 30) on a 400 by 300 root page shown by the manager, over items "Alpha", "Beta",
// "Gamma" (shown as its "LocalText" "Gamma!"), ... in list rows 20 high.
class UIComboBoxTest : public ::testing::Test {
protected:
    UIComboBoxTest() : root(*new UIPage)
    {
        root.SetSize({400, 300});
        UIManager::Instance().SetRootPage(&root);
        source = MakeSource("Items", 3);
        rows = new UIListStyle;
        rows->SetName("Rows");
        rows->SetCellHeight(18); // plus the default padding of 2
        root.AddChild(rows);
        combo = new UIComboBox;
        combo->SetName("Combo");
        combo->SetLocation(20, 30);
        root.AddChild(combo);
        EXPECT_TRUE(combo->SetProperty("ListStyle", u"Rows"));
        EXPECT_TRUE(combo->SetProperty("DataSource", u"Items"));
        combo->AddCallback(&events);
    }
    ~UIComboBoxTest() override
    {
        if (combo != nullptr)
            combo->RemoveCallback(&events);
        UIManager::Instance().SetRootPage(nullptr);
    }

    UIDataSource* MakeSource(const char* name, int count)
    {
        static const char16_t* const texts[] = {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta"};
        auto* made = new UIDataSource;
        made->SetName(name);
        for (int i = 0; i < count; ++i) {
            auto* item = new UIData;
            item->SetProperty("Text", texts[i]);
            if (i == 2)
                item->SetProperty("LocalText", u"Gamma!");
            made->AddChild(item);
        }
        root.AddChild(made);
        return made;
    }
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* item = new UIData;
            item->SetProperty("Text", u"More");
            source->AddChild(item);
        }
    }
    // Sends a message to the manager at a point of the open list's row (root coordinates).
    bool AtRow(int32_t type, int row)
    {
        return UIManager::Instance().ProcessMessage(Message(type, 20 + 10, 30 + 16 + row * 20 + 5));
    }
    void Close() { UIManager::Instance().SetContextWidget(nullptr, 0, false); }
    UIString Shown() const { return combo->GetTextbox()->GetLocalText(); }

    testkit::FreshUIManager fresh;
    UIPage& root;
    UIDataSource* source = nullptr;
    UIListStyle* rows = nullptr;
    UIComboBox* combo = nullptr;
    SelectionEvents events;
};

} // namespace

TEST(UIComboBox, NewBoxIsATextBoxWithAButtonAtItsRightEnd)
{
    testkit::FreshUIManager fresh;
    auto* combo = new UIComboBox;
    combo->Attach(nullptr);
    EXPECT_TRUE(combo->IsA(UITypeComboBox) && combo->IsA(UITypePage) && combo->IsA(UITypeWidget));
    EXPECT_EQ(combo->GetSize(), (UIPoint{64, 16}));
    UIButton* button = combo->GetButton();
    UITextbox* textbox = combo->GetTextbox();
    EXPECT_EQ(combo->GetChild("ComboButton"), button);
    EXPECT_EQ(combo->GetChild("ComboTextbox"), textbox);
    EXPECT_EQ(button->GetRect(), (UIRect{48, 0, 64, 16}));
    EXPECT_EQ(textbox->GetRect(), (UIRect{0, 0, 48, 16}));
    EXPECT_TRUE(button->HasFlag(UIWidget::FlagNotCloneable) && textbox->HasFlag(UIWidget::FlagNotCloneable));
    EXPECT_EQ(Read(*combo, "SelectedIndex"), u"-1");
    EXPECT_EQ(Read(*combo, "SelectedText"), u"");
    EXPECT_EQ(Read(*combo, "DropDownHeight"), u"64");
    EXPECT_EQ(combo->GetDropDownPage(), nullptr);

    // The button width moves the button and gives the text box the rest; non-numbers are refused.
    EXPECT_TRUE(combo->SetProperty("ButtonWidth", u"24"));
    EXPECT_FALSE(combo->SetProperty("ButtonWidth", u"wide"));
    EXPECT_EQ(Read(*combo, "ButtonWidth"), u"24");
    EXPECT_EQ(button->GetRect(), (UIRect{40, 0, 64, 16}));
    EXPECT_EQ(textbox->GetRect(), (UIRect{0, 0, 40, 16}));

    // Packing keeps the button at the right end, as wide as it was, and stretches the text box.
    combo->SetSize({100, 20});
    combo->Pack();
    EXPECT_EQ(button->GetRect(), (UIRect{76, 0, 100, 20}));
    EXPECT_EQ(textbox->GetRect(), (UIRect{0, 0, 76, 20}));

    // Children added later are the box's own parts: not cloned with it.
    auto* extra = new UIButton;
    ASSERT_TRUE(combo->AddChild(extra));
    EXPECT_TRUE(extra->HasFlag(UIWidget::FlagNotCloneable));
    combo->Detach(nullptr);
}

TEST_F(UIComboBoxTest, SelectedIndexIsBoundedByTheItemsAndShowsTheItemText)
{
    struct Case {
        const char16_t* written;
        bool accepted;
        const char16_t* index;
        const char16_t* text;
    };
    // Beyond the items: the last one, shown by its localised text. Negative indices stay and show nothing.
    const Case cases[] = {
        {u"1", true, u"1", u"Beta"}, {u"10", true, u"2", u"Gamma!"}, {u"0", true, u"0", u"Alpha"},
        {u"-3", true, u"-3", u""},   {u"two", false, u"-3", u""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(combo->SetProperty("SelectedIndex", c.written), c.accepted) << "case " << i;
        EXPECT_EQ(Read(*combo, "SelectedIndex"), c.index) << "case " << i;
        EXPECT_EQ(Read(*combo, "SelectedText"), c.text) << "case " << i;
    }
    EXPECT_EQ(events.count, 4);
    // Listeners read the new text when told.
    combo->SetSelectedIndex(2, true);
    EXPECT_EQ(events.seenText, u"Gamma!");
    combo->SetSelectedIndex(2, true);
    EXPECT_EQ(events.count, 5);

    // Without a data source no item can be selected.
    EXPECT_TRUE(combo->SetProperty("DataSource", u""));
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_EQ(Shown(), u"");
    EXPECT_EQ(events.count, 6);
    combo->SetSelectedIndex(1, true);
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
}

TEST_F(UIComboBoxTest, DropDownFitsTheItemsOrScrollsThemUnderTheButton)
{
    struct Case {
        int extraItems;
        int32_t listHeight;
        bool scrollbar;
    };
    for (const Case c : {Case{0, 60, false}, Case{2, 64, true}}) {
        AddItems(c.extraItems);
        combo->Open();
        UIPage* page = combo->GetDropDownPage();
        UIList* list = combo->GetList();
        UIScrollbar* bar = combo->GetScrollbar();
        ASSERT_TRUE(page != nullptr && list != nullptr && bar != nullptr);
        EXPECT_TRUE(combo->IsOpen());
        EXPECT_EQ(page->GetName(), "TransientComboPopup");
        EXPECT_EQ(list->GetName(), "TransientComboList");
        EXPECT_EQ(bar->GetName(), "TransientComboScroll");
        // Shown by the manager over the face, the list below it.
        EXPECT_EQ(page->GetParent(), UIManager::Instance().GetContextPage());
        EXPECT_EQ(page->GetRect(), (UIRect{20, 30, 84, 30 + 16 + c.listHeight}));
        EXPECT_EQ(page->GetBackgroundOpacityByte(), 0);
        EXPECT_EQ(list->GetRect(), (UIRect{0, 16, 48, 16 + c.listHeight}));
        EXPECT_EQ(list->GetDataSource(), source);
        EXPECT_EQ(list->GetStyle(), rows);
        EXPECT_EQ(list->GetSelectedRow(), 0); // nothing selected yet: the first row
        EXPECT_EQ(bar->IsVisible(), c.scrollbar);
        if (c.scrollbar) {
            EXPECT_EQ(bar->GetRect(), (UIRect{48, 16, 64, 80}));
            EXPECT_EQ(bar->GetControl(), list);
        }
        Close();
        EXPECT_FALSE(combo->IsOpen());
    }
}

TEST_F(UIComboBoxTest, GesturesOnTheFaceOpenTheDropDown)
{
    UITextbox& textbox = *combo->GetTextbox();
    UIButton& button = *combo->GetButton();
    struct Case {
        const char* gesture;
        bool editable;
        bool opens;
    };
    const Case cases[] = {
        {"button", false, true},      {"text click", false, true}, {"text click", true, false},
        {"double click", true, true}, {"wheel", false, true},      {"down", false, true},
    };
    for (const Case& c : cases) {
        combo->SetProperty("Editable", c.editable ? u"true" : u"false");
        const std::string gesture = c.gesture;
        if (gesture == "button") {
            button.ProcessMessage(Message(UIMessageLeftDown, 5, 5));
            button.ProcessMessage(Message(UIMessageLeftUp, 5, 5));
        } else if (gesture == "text click") {
            EXPECT_TRUE(textbox.ProcessMessage(Message(UIMessageLeftDown, 5, 5)));
            EXPECT_TRUE(textbox.ProcessMessage(Message(UIMessageLeftUp, 5, 5)));
        } else if (gesture == "double click") {
            EXPECT_TRUE(textbox.ProcessMessage(Message(UIMessageLeftDoubleClick, 5, 5)));
        } else if (gesture == "wheel") {
            UIMessage wheel = Message(UIMessageWheel, 5, 5);
            wheel.wheel = -1;
            EXPECT_TRUE(combo->ProcessMessage(wheel));
        } else {
            EXPECT_TRUE(textbox.ProcessMessage(Message(UIMessageKeyDown, 0, 0, UIMessage::Down)));
        }
        EXPECT_EQ(combo->IsOpen(), c.opens) << c.gesture << " editable " << c.editable;
        Close();
    }
    // A release without its press in the text box is the text box's own.
    combo->SetProperty("Editable", u"false");
    textbox.ProcessMessage(Message(UIMessageLeftUp, 5, 5));
    EXPECT_FALSE(combo->IsOpen());
}

TEST_F(UIComboBoxTest, HoverMovesTheListOnlyAndAReleaseOverARowSelectsIt)
{
    combo->SetSelectedIndex(0, true);
    events.count = 0;
    combo->Open();
    UIList& list = *combo->GetList();

    AtRow(UIMessageMouseMove, 1);
    AtRow(UIMessageMouseMove, 2);
    EXPECT_EQ(list.GetSelectedRow(), 2);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    EXPECT_EQ(events.count, 0);

    AtRow(UIMessageLeftDown, 1);
    EXPECT_TRUE(combo->IsOpen());
    AtRow(UIMessageLeftUp, 1);
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(Shown(), u"Beta");
    EXPECT_EQ(events.count, 1);
    // The release was not consumed, so the pop-up closed.
    EXPECT_FALSE(combo->IsOpen());

    // Later changes of the list's own selection (here its items changing) are no choice of the user's.
    AddItems(1);
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(events.count, 1);
}

TEST_F(UIComboBoxTest, EnterOrAClickOnTheFaceTakesTheHighlightedRow)
{
    combo->Open();
    AtRow(UIMessageMouseMove, 1);
    // The pop-up covers the face: a press there lands on the drop-down page, above the list.
    UIManager::Instance().ProcessMessage(Message(UIMessageLeftDown, 25, 35));
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_FALSE(combo->IsOpen());

    combo->Open();
    AtRow(UIMessageMouseMove, 2);
    UIMessage enter = Message(UIMessageKeyDown, 0, 0, UIMessage::Enter);
    combo->GetDropDownPage()->ProcessMessage(enter);
    EXPECT_EQ(combo->GetSelectedIndex(), 2);
    EXPECT_EQ(events.count, 2);
}

TEST_F(UIComboBoxTest, EditableBoxKeepsFreeTextWithoutAnItem)
{
    UITextbox& textbox = *combo->GetTextbox();
    const UIMessage enter = Message(UIMessageKeyDown, 0, 0, UIMessage::Enter);
    // Not editable: Enter is the text box's, and the text cannot be written.
    combo->SetSelectedIndex(1, true);
    textbox.ProcessMessage(enter);
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_FALSE(combo->SetProperty("SelectedText", u"Own"));
    EXPECT_EQ(Shown(), u"Beta");

    EXPECT_TRUE(combo->SetProperty("Editable", u"true"));
    EXPECT_FALSE(combo->SetProperty("Editable", u"maybe"));
    EXPECT_TRUE(textbox.IsEditable());
    events.count = 0;
    textbox.SetText(u"Bet");
    EXPECT_TRUE(textbox.ProcessMessage(enter));
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_EQ(Shown(), u"Bet");
    EXPECT_EQ(events.count, 1);

    // Writing the text: an event only when an item was selected before.
    EXPECT_TRUE(combo->SetProperty("SelectedText", u"Own"));
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(Read(*combo, "SelectedText"), u"Own");
    combo->SetSelectedIndex(0, true);
    EXPECT_TRUE(combo->SetProperty("SelectedText", u"Mine"));
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_EQ(events.count, 3);
    EXPECT_EQ(events.seenText, u"Mine");
}

TEST_F(UIComboBoxTest, ReplacingTheDataSourceHidesTheDropDownAndBoundsTheIndex)
{
    AddItems(2);
    combo->SetSelectedIndex(4, true);
    combo->Open();
    events.count = 0;
    UIDataSource* fewer = MakeSource("Fewer", 2);
    EXPECT_TRUE(combo->SetProperty("DataSource", u"Fewer"));
    EXPECT_FALSE(combo->GetDropDownPage()->IsVisible());
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(Shown(), u"Beta");
    EXPECT_EQ(events.count, 1);
    // The same source again, or a path that names nothing, changes nothing.
    EXPECT_TRUE(combo->SetProperty("DataSource", u"Fewer"));
    combo->SetProperty("DataSource", u"Missing");
    EXPECT_EQ(combo->GetDataSource(), fewer);
    EXPECT_EQ(events.count, 1);
}

TEST_F(UIComboBoxTest, DestroyedWhileOpenLeavesNothingShownThatCallsBack)
{
    combo->Open();
    UIPage* page = combo->GetDropDownPage();
    page->Attach(nullptr);
    combo->RemoveCallback(&events);
    root.RemoveChild(combo);
    combo = nullptr;
    EXPECT_FALSE(page->IsVisible());
    // A click where the list was reaches no destroyed box, and closes the pop-up.
    AtRow(UIMessageLeftDown, 1);
    AtRow(UIMessageLeftUp, 1);
    EXPECT_EQ(UIManager::Instance().GetContextPage(), nullptr);
    page->Detach(nullptr);
}

TEST(UIComboBox, LoadsFromMarkupWithLateStylesAndKeepsAnEditableSelection)
{
    testkit::FreshUIManager fresh;
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(
        loader.LoadFromBuffer("<Page name='P'>"
                              "<DataSource name='Items'><Data Text='Alpha'/><Data Text='Beta'/></DataSource>"
                              "<ComboBox name='Choice' Editable='true' DataSource='Items' SelectedIndex='1'"
                              " ListStyle='Rows' ButtonWidth='20' DropDownHeight='40'/>"
                              "<ListStyle name='Rows' CellHeight='18'/>"
                              "</Page>",
                              tops, false));
    ASSERT_EQ(tops.size(), 1u);
    auto* page = static_cast<UIPage*>(tops[0]);
    auto* combo = static_cast<UIComboBox*>(page->GetChild("Choice"));
    ASSERT_TRUE(combo != nullptr && combo->IsA(UITypeComboBox));
    // The list style came later: linking resolved it.
    ASSERT_NE(combo->GetListStyle(), nullptr);
    EXPECT_EQ(combo->GetListStyle()->GetName(), "Rows");
    EXPECT_EQ(combo->GetDropDownHeight(), 40);
    EXPECT_EQ(combo->GetButton()->GetWidth(), 20);
    // Linking wrote every property back without losing the selected item.
    EXPECT_TRUE(combo->IsEditable());
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(combo->GetTextbox()->GetLocalText(), u"Beta");
    UILoader::ReleaseUnreferenced(tops);
}

// A combo box sized in markup lays its parts out for that size once its page is packed: the button sits at
// the right end of the face, whatever size the box was built with, and a click there opens the drop-down.
TEST(UIComboBox, SizedInMarkupOpensOnAClickAtTheRightEndOfItsFace)
{
    const UIPoint sizes[] = {{64, 16}, {100, 16}, {200, 24}};
    for (const UIPoint& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        testkit::FreshUIManager fresh;
        UIManager& manager = UIManager::Instance();
        UILoader loader;
        UIObjectList tops;
        const std::string markup =
            "<Page name='R' Size='640,480'><ComboBox name='CB' Location='300,100' Size='" +
            std::to_string(size.x) + "," + std::to_string(size.y) + "'/></Page>";
        ASSERT_TRUE(loader.LoadFromBuffer(markup.c_str(), tops, false));
        ASSERT_EQ(tops.size(), 1u);
        auto* root = static_cast<UIPage*>(tops[0]);
        manager.SetRootPage(root);
        auto* combo = static_cast<UIComboBox*>(root->GetChild("CB"));
        ASSERT_TRUE(combo != nullptr && combo->IsA(UITypeComboBox));

        const UIPoint end{300 + size.x - 5, 100 + size.y / 2};
        manager.ProcessMessage(Message(UIMessageMouseMove, end.x, end.y));
        manager.ProcessMessage(Message(UIMessageLeftDown, end.x, end.y));
        manager.ProcessMessage(Message(UIMessageLeftUp, end.x, end.y));
        EXPECT_TRUE(combo->IsOpen());
        EXPECT_EQ(combo->GetButton()->GetRect(), (UIRect{size.x - 16, 0, size.x, size.y}));
        EXPECT_EQ(combo->GetTextbox()->GetRect(), (UIRect{0, 0, size.x - 16, size.y}));
        manager.SetRootPage(nullptr);
    }
}
