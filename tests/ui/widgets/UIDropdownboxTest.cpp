// Drop-down box: the open list's geometry, taking its selection on release and focus loss, keys while
// closed, the face's images by state, closing on destruction, and all of it on a page loaded from markup
// and driven through the manager.
#include "ui/widgets/UIDropdownbox.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITemplate.h"

#include <gtest/gtest.h>

namespace {

using testkit::Message;

using TestImage = testkit::RecordingImageStyle;

// Follows a drop-down box from opening its list to taking the selection, first alone in a host
// page and then through the manager's message routing. While the box is open, its list page, list
// box and any scrollbar appear among the host page's children, and the list has a selection of its
// own. The box copies that selection when a row is released or the focus is lost, and this counter
// records the notices it sends. The first fixture sends messages straight to the widgets, while
// the second uses screen coordinates on a page loaded from markup.
struct SelectCounter : UIEventCallback {
    void OnDropdownboxSelectionChanged(UIWidget*) override { ++selects; }
    int selects = 0;
};

// The host page is never made the manager's root, so these tests call the box and its list
// directly, with coordinates local to the widget.
class UIDropdownboxTest : public ::testing::Test {
protected:
    UIDropdownboxTest()
    {
        UIManager::Instance().SetSoundCanvas(&sounds);
        host.SetSize({400, 400});
        source = new UIDataSource;
        // The fixture's own references to the source and the row template last until the
        // destructor, so they outlive the box that uses them.
        source->Attach(static_cast<UIBaseObject*>(nullptr));
        row = new UITemplate;
        row->Attach(static_cast<UIBaseObject*>(nullptr));
        row->SetProperty("Size", u"100,20");
        // A row 20 high is the unit behind the expected numbers: three items need 60.
        row->SetProperty("Template", u"<Page name='Cell' Size='100,20'/>");
        style = new UIDropdownboxStyle;
        style->SetScrollbarStyle(new UIScrollbarStyle);
        style->SetListboxStyle(new UIListboxStyle);
        style->SetProperty("OpenSound", u"open");

        box = new UIDropdownbox;
        // Left, top, right and bottom: a face 100 wide and 20 high whose lower edge, y 30, is
        // where the list starts.
        box->SetRect({10, 10, 110, 30});
        box->SetStyle(style);
        box->SetDataSource(source);
        box->SetRowTemplate(row);
        box->AddCallback(&counter);
        host.AddChild(box);
    }
    ~UIDropdownboxTest() override
    {
        // The test that destroys its box sets the pointer to null, so it is not touched here.
        // Otherwise the counter is unhooked first, because as the last member it is destroyed
        // before the host.
        if (host.GetChildCount() > 0 && box != nullptr)
            box->RemoveCallback(&counter);
        // The box goes before the template and the source it was given.
        host.RemoveAllChildren();
        row->Detach(static_cast<UIBaseObject*>(nullptr));
        source->Detach(static_cast<UIBaseObject*>(nullptr));
    }

    // Calls add up: 3 and then 7 make 10 items.
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i)
            source->AddChild(new UIData);
    }
    // Comparisons with this list check the order of the children as well as which are there.
    UIObjectList HostChildren() const
    {
        UIObjectList children;
        host.GetChildren(children);
        return children;
    }
    // A click on a row of the open list, as the page routes it.
    void ClickRow(int32_t y)
    {
        UIListbox* list = box->GetListbox();
        ASSERT_NE(list, nullptr);
        list->ProcessMessage(Message(UIMessageLeftDown, 5, y));
        // The release can close the box, so the list is not used after this message.
        list->ProcessMessage(Message(UIMessageLeftUp, 5, y));
    }

    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    testkit::FakeSoundCanvas sounds;
    UIPage host;
    UIDataSource* source = nullptr;
    UITemplate* row = nullptr;
    UIDropdownboxStyle* style = nullptr;
    UIDropdownbox* box = nullptr;
    SelectCounter counter;
};

} // namespace

TEST_F(UIDropdownboxTest, OpenListFitsTheItemsOrScrollsThem)
{
    AddItems(3);
    // The press alone opens the list; no release is needed.
    EXPECT_TRUE(box->ProcessMessage(Message(UIMessageLeftDown, 5, 5)));
    ASSERT_TRUE(box->IsOpen());
    // Three rows of 20 reach from the face's lower edge at 30 down to 90.
    EXPECT_EQ(box->GetListPage()->GetRect(), (UIRect{10, 30, 110, 90}));
    EXPECT_EQ(box->GetListbox()->GetRect(), (UIRect{10, 30, 110, 90}));
    EXPECT_EQ(box->GetScrollbar(), nullptr);
    EXPECT_EQ(HostChildren(), (UIObjectList{box->GetListbox(), box->GetListPage(), box}));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"open"});
    box->Close();
    EXPECT_EQ(HostChildren(), UIObjectList{box});

    AddItems(7);
    box->Open();
    ASSERT_NE(box->GetScrollbar(), nullptr);
    // Ten rows would need 200, but the list stops at 100, so it scrolls. The bar is 16 wide and
    // takes its room from the list box: 110 - 16 = 94.
    EXPECT_EQ(box->GetScrollbar()->GetRect(), (UIRect{94, 30, 110, 130}));
    EXPECT_EQ(box->GetListbox()->GetRect(), (UIRect{10, 30, 94, 130}));
    EXPECT_EQ(box->GetScrollbar()->GetControl(), box->GetListbox());
    EXPECT_EQ(HostChildren(),
              (UIObjectList{box->GetScrollbar(), box->GetListbox(), box->GetListPage(), box}));
    // A second press on the face while open changes nothing.
    box->ProcessMessage(Message(UIMessageLeftDown, 5, 5));
    EXPECT_EQ(host.GetChildCount(), 4);
}

TEST_F(UIDropdownboxTest, ReleasingInTheListTakesItsValidatedSelection)
{
    AddItems(3);
    // Index 7 is beyond the three items. It is accepted without a notice, and the open list shows
    // the last item, 2.
    box->SetProperty("SelectedItemIndex", u"7");
    EXPECT_EQ(counter.selects, 0);
    box->Open();
    EXPECT_EQ(box->GetListbox()->GetSelectedIndex(), 2);

    ClickRow(50);
    EXPECT_FALSE(box->IsOpen());
    // y 50 in rows of 20 is row 2. The list already showed it, yet the release still closes the
    // box and sends one notice.
    EXPECT_EQ(box->GetSelectedItemIndex(), 2);
    EXPECT_EQ(counter.selects, 1);
    EXPECT_EQ(HostChildren(), UIObjectList{box});

    box->Open();
    ClickRow(10);
    EXPECT_EQ(box->GetSelectedItemIndex(), 0);
    EXPECT_EQ(counter.selects, 2);
}

TEST_F(UIDropdownboxTest, AnEmptyListClosesOnIndexZero)
{
    box->SetSelectedItemIndex(4);
    box->Open();
    // No row lies under this click, but the release closes the list all the same, and the stale
    // index 4 becomes 0.
    ClickRow(10);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->GetSelectedItemIndex(), 0);
}

TEST_F(UIDropdownboxTest, LosingTheFocusTakesTheSelection)
{
    AddItems(3);
    // The box must have the focus first, or taking it away below would change nothing.
    box->SetFocused(true);
    box->Open();
    box->ProcessMessage(Message(UIMessageKeyDown, 0, 0, UIMessage::Down)); // goes to the open list
    EXPECT_EQ(box->GetListbox()->GetSelectedIndex(), 1);
    // Only the list has moved; the box keeps its old index until it closes.
    EXPECT_EQ(box->GetSelectedItemIndex(), 0);
    box->SetFocused(false);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->GetSelectedItemIndex(), 1);
    EXPECT_EQ(counter.selects, 1);
}

TEST_F(UIDropdownboxTest, ArrowsStepThroughTheItemsWhileClosed)
{
    AddItems(3);
    const struct {
        int32_t start;
        uint16_t key;
        int32_t index;
        // Steps stop at both ends without wrapping, and a step that leaves the index alone sends
        // no notice.
        int selects;
    } cases[] = {
        {0, UIMessage::Up, 0, 0},
        {0, UIMessage::Down, 1, 1},
        {2, UIMessage::Down, 2, 0},
        {2, UIMessage::Up, 1, 1},
    };
    for (const auto& c : cases) {
        box->SetSelectedItemIndex(c.start);
        // The counter is cleared after the start index is set, so that only the key's own notice
        // is counted.
        counter.selects = 0;
        EXPECT_TRUE(box->ProcessMessage(Message(UIMessageKeyDown, 0, 0, c.key)));
        EXPECT_EQ(box->GetSelectedItemIndex(), c.index);
        EXPECT_EQ(counter.selects, c.selects);
    }
    EXPECT_FALSE(box->IsOpen());
    box->ProcessMessage(Message(UIMessageKeyDown, 0, 0, UIMessage::Space));
    EXPECT_TRUE(box->IsOpen());
}

TEST_F(UIDropdownboxTest, FaceImagesFollowTheStateAndFallBackToNormal)
{
    auto* normalArrow = new TestImage({16, 20});
    auto* pressedArrow = new TestImage({16, 20});
    auto* background = new TestImage({30, 20});
    // The bare part number addresses the Normal state; other states add their number times the
    // parts per state, as in the next call.
    style->SetImage(UIDropdownboxStyle::PartDownArrow, normalArrow);
    style->SetImage(UIDropdownboxStyle::StatePressed * UIDropdownboxStyle::PartsPerState +
                        UIDropdownboxStyle::PartDownArrow,
                    pressedArrow);
    style->SetImage(UIDropdownboxStyle::PartBackground, background);
    testkit::RecordingCanvas canvas;

    box->SetFocused(true); // Selected: not set, so Normal
    box->Render(canvas);
    ASSERT_EQ(normalArrow->draws.size(), 1u);
    // The arrow sits at the right edge: 100 - 16 = 84.
    EXPECT_EQ(normalArrow->draws[0].offset, (UIPoint{84, 0}));
    EXPECT_EQ(background->draws.size(), 4u); // 0, 30, 60, 90 across 100
    box->Open();
    box->Render(canvas);
    // An open box draws with the Pressed state.
    EXPECT_EQ(pressedArrow->draws.size(), 1u);
}

TEST_F(UIDropdownboxTest, DestroyingAnOpenBoxTakesItsListAway)
{
    AddItems(10);
    box->Open();
    UIListbox* list = box->GetListbox();
    // Without this reference the list could go with the box, and the checks below would read a
    // destroyed object.
    list->Attach(nullptr); // someone else still holds the list box
    // The counter is unhooked while the box still exists; the fixture's destructor skips a null
    // box.
    box->RemoveCallback(&counter);
    host.RemoveChild(box);
    box = nullptr;
    EXPECT_EQ(host.GetChildCount(), 0);
    EXPECT_EQ(list->GetParent(), nullptr);
    // A late release on the orphaned list must not reach the destroyed box. There is no value to
    // compare: the test passes by getting through the call.
    list->ProcessMessage(Message(UIMessageLeftUp, 5, 5));
    list->Detach(nullptr);
}

namespace {

// A drop-down box loaded from markup into the manager's root page, driven with the player's clicks and keys.
// Its face lies at (10,10)-(110,30); the open list shows the three rows 20 high below it, from y 30 to 90.
class UIDropdownboxPageTest : public ::testing::Test {
protected:
    UIDropdownboxPageTest()
    {
        UIManager& manager = UIManager::Instance();
        // The engine records the scripts that run, which is how the markup's OnSelect is observed.
        manager.SetScriptEngine(&scripts);
        UILoader loader;
        UIObjectList tops;
        // A constructor cannot use ASSERT, which returns from the function, so a failed load is
        // only recorded here.
        EXPECT_TRUE(loader.LoadFromBuffer(
            "<Page name='Root' Size='400,300'>"
            "<Dropdownbox name='Pick' Location='10,10' Size='100,20' Style='Look' DataSource='Items'"
            " RowTemplate='Row' OnSelect='picked'/>"
            "<Textbox name='Other' Location='200,200' Size='50,20'/>"
            "<DataSource name='Items'><Data name='A'/><Data name='B'/><Data name='C'/></DataSource>"
            "<Template name='Row' Size='100,20'><Text name='Label' LocalText='$Name$'/></Template>"
            "<ListboxStyle name='ListLook'/>"
            "<DropdownboxStyle name='Look' Listbox.Style='ListLook'/>"
            "</Page>",
            tops, false));
        // Any message logged while loading fails the test.
        EXPECT_EQ(log.Text(), "");
        root = static_cast<UIPage*>(tops.at(0));
        manager.SetRootPage(root);
        box = static_cast<UIDropdownbox*>(root->GetChild("Pick"));
        box->AddCallback(&counter);
    }
    ~UIDropdownboxPageTest() override
    {
        // The callback comes off while the root page still keeps the box alive.
        box->RemoveCallback(&counter);
        UIManager::Instance().SetRootPage(nullptr);
    }

    static void Send(int32_t type, int32_t x = 0, int32_t y = 0, uint16_t key = 0)
    {
        UIManager& manager = UIManager::Instance();
        // A mouse message is preceded by a move to the same point, so the manager knows what lies
        // under the pointer. Keys skip this, or the pointer would jump to (0,0).
        if (type != UIMessageKeyDown && type != UIMessageKeyUp)
            manager.ProcessMessage(Message(UIMessageMouseMove, x, y));
        manager.ProcessMessage(Message(type, x, y, key));
    }
    static void Click(int32_t x, int32_t y)
    {
        Send(UIMessageLeftDown, x, y);
        Send(UIMessageLeftUp, x, y);
    }
    static void Press(uint16_t key)
    {
        Send(UIMessageKeyDown, 0, 0, key);
        Send(UIMessageKeyUp, 0, 0, key);
    }
    // Counts runs of the OnSelect script, apart from the notices that the callback counts.
    size_t Selects() const { return scripts.runs.size(); }

    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    testkit::FakeScriptEngine scripts;
    SelectCounter counter;
    UIPage* root = nullptr;
    UIDropdownbox* box = nullptr;
};

} // namespace

TEST_F(UIDropdownboxPageTest, AClickOnTheFaceOpensTheListAndAClickOnARowTakesIt)
{
    Click(50, 20);
    // The press opened the list, and the release on the face did not close it again.
    ASSERT_TRUE(box->IsOpen());
    EXPECT_TRUE(box->IsFocused());

    // Press and release on the second row.
    Click(50, 60);
    EXPECT_FALSE(box->IsOpen());
    // y 60 is 30 below the list's top at 30, and 30 / 20 gives row 1.
    EXPECT_EQ(box->GetSelectedItemIndex(), 1);
    EXPECT_EQ(counter.selects, 1);
    ASSERT_EQ(Selects(), 1u);
    EXPECT_EQ(scripts.runs[0], (std::pair<std::string, UIWidget*>{"picked", box}));
    // Six is the number of elements the markup puts directly in the page, so no list widget is
    // left behind.
    EXPECT_EQ(root->GetChildCount(), 6);
    // The focus stayed with the box, so the keys still reach it.
    EXPECT_EQ(root->GetFocusChild(), box);
    // With the list closed, the arrow steps the box itself from 1 to 2 and runs the script again.
    Press(UIMessage::Down);
    EXPECT_EQ(box->GetSelectedItemIndex(), 2);
    EXPECT_EQ(Selects(), 2u);
}

TEST_F(UIDropdownboxPageTest, SpaceOpensTheFocusedBoxAndArrowsMoveItsList)
{
    // Keys go to the focused widget, so the box needs the focus before Space can open it.
    box->SetFocus();
    Press(UIMessage::Space);
    ASSERT_TRUE(box->IsOpen());
    Press(UIMessage::Down);
    Press(UIMessage::Down);
    EXPECT_EQ(box->GetListbox()->GetSelectedIndex(), 2);
    // Two steps moved the list to 2, while the box still holds 0 and no script has run.
    EXPECT_EQ(box->GetSelectedItemIndex(), 0);
    EXPECT_EQ(Selects(), 0u);

    // A click elsewhere moves the focus away: the box takes what its list shows.
    Click(220, 210);

    // The point lies in the text box at (200,200)-(250,220), which is outside both the face and
    // the list.
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->GetSelectedItemIndex(), 2);
    EXPECT_EQ(Selects(), 1u);
}

TEST_F(UIDropdownboxPageTest, AListOpenedFromCodeTakesTheClickedRow)
{
    box->Open();
    ASSERT_TRUE(box->IsOpen());
    // The pointer passes over the face on its way to the last row.
    UIManager::Instance().ProcessMessage(Message(UIMessageMouseMove, 50, 20));
    Click(50, 80);
    EXPECT_FALSE(box->IsOpen());
    // y 80 is 50 below the list's top, which is row 2. Passing over the face neither closed the
    // list nor changed the result.
    EXPECT_EQ(box->GetSelectedItemIndex(), 2);
    EXPECT_EQ(counter.selects, 1);
    EXPECT_EQ(Selects(), 1u);

    // Removing the box from its page takes the open list with it.
    box->Open();
    // This reference keeps the box alive while it is off the page.
    box->Attach(nullptr);
    root->RemoveChild(box);
    EXPECT_FALSE(box->IsOpen());
    // Six children less the box; the list's widgets are gone as well.
    EXPECT_EQ(root->GetChildCount(), 5);
    // The box goes back before the extra reference is dropped, so the fixture's destructor still
    // finds it alive.
    root->AddChild(box);
    box->Detach(nullptr);
}

// A box inside a window page away from the screen's corner: the open list lies in the window's coordinates,
// where it is drawn, and a click there takes the row.
TEST(UIDropdownboxNestedTest, TheOpenListIsWhereItsHostDrawsItAndTakesTheRowClickedThere)
{
    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    UILoader loader;
    UIObjectList tops;
    ASSERT_TRUE(loader.LoadFromBuffer(
        "<Page name='Root' Size='600,400'>"
        "<Page name='Window' Location='100,50' Size='300,250'>"
        "<Page name='Tab' Location='20,30' Size='260,200'>"
        "<Dropdownbox name='Pick' Location='60,40' Size='100,20' Style='Look' DataSource='Items'"
        " RowTemplate='Row'/>"
        "<DataSource name='Items'><Data name='A'/><Data name='B'/><Data name='C'/></DataSource>"
        "<Template name='Row' Size='100,20'><Text name='Label' LocalText='$Name$'/></Template>"
        "<ListboxStyle name='ListLook'/><ScrollbarStyle name='BarLook'/>"
        "<DropdownboxStyle name='Look' Listbox.Style='ListLook' Scrollbar.Style='BarLook' DropBy='40'/>"
        "</Page></Page></Page>",
        tops, false));
    EXPECT_EQ(log.Text(), "");
    auto* root = static_cast<UIPage*>(tops.at(0));
    UIManager& manager = UIManager::Instance();
    manager.SetRootPage(root);
    auto* box = static_cast<UIDropdownbox*>(root->GetObjectFromPath("Window.Tab.Pick", UITypeDropdownbox));
    ASSERT_NE(box, nullptr);
    SelectCounter counter;
    box->AddCallback(&counter);
    // Sends the move, press and release through the manager in screen coordinates, so the routing
    // through the nested pages is tested too.
    const auto click = [&manager](int32_t x, int32_t y) {
        for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp})
            manager.ProcessMessage(Message(type, x, y));
    };

    // The face lies at (180,120)-(280,140) on the screen; the two rows the list shows below it.
    ASSERT_EQ(box->GetWorldRect(), (UIRect{180, 120, 280, 140}));
    click(200, 130);
    ASSERT_TRUE(box->IsOpen());
    const int32_t bar = box->GetScrollbar()->GetWidth();
    // DropBy 40 leaves room for two of the three rows, so the list ends at 140 + 40 = 180 and
    // needs a scrollbar.
    EXPECT_EQ(box->GetListPage()->GetWorldRect(), (UIRect{180, 140, 280, 180}));
    EXPECT_EQ(box->GetListbox()->GetWorldRect(), (UIRect{180, 140, 280 - bar, 180}));
    EXPECT_EQ(box->GetScrollbar()->GetWorldRect(), (UIRect{280 - bar, 140, 280, 180}));
    // Their parent stays the box.
    EXPECT_EQ(box->GetListbox()->GetParent(), box);

    // The second row, clicked where it lies on the screen.
    click(200, 170);
    EXPECT_FALSE(box->IsOpen());
    // y 170 is 30 below the list's top at 140, and 30 / 20 gives row 1.
    EXPECT_EQ(box->GetSelectedItemIndex(), 1);
    EXPECT_EQ(counter.selects, 1);

    // Closed, the widgets that showed the list are placed by their parent again: none names the host.
    click(200, 130);
    ASSERT_TRUE(box->IsOpen());
    UIListbox* list = box->GetListbox();
    // The reference keeps the list box readable after Close.
    list->Attach(nullptr);
    box->Close();
    EXPECT_EQ(list->GetParent(), nullptr);
    // With neither a parent nor the host to add an offset, its world rectangle equals its own.
    EXPECT_EQ(list->GetWorldRect(), list->GetRect());
    list->Detach(nullptr);

    // The counter comes off before the root page is dropped, while the box is still there.
    box->RemoveCallback(&counter);
    manager.SetRootPage(nullptr);
}
