// Page tests: hit testing, mouse capture, routing while children leave, focus moves, default and cancel
// buttons, drawing with the page clip, packing and forwarded properties.
#include "ui/core/UIPage.h"
#include "testkit/ui/ControlJournal.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::TestWidget;

namespace {

// The button flag is set for a left press alone. Moves built here therefore report the button as
// up even while a press is captured, so the capture test shows that routing does not depend on
// that flag.
UIMessage Mouse(int32_t type, int32_t x, int32_t y)
{
    UIMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    message.leftButton = type == UIMessageLeftDown ? 1 : 0;
    return message;
}

UIMessage Key(uint16_t key, bool shift = false, int32_t type = UIMessageKeyDown)
{
    UIMessage message;
    message.type = type;
    message.key = key;
    message.leftShift = shift ? 1 : 0;
    return message;
}

// Children are appended, and the page treats earlier ones as nearer the front, so the order of
// AddAt calls decides hit testing, drawing and Tab order. The raw pointer stays usable while the
// page holds the widget; tests that remove a child attach it themselves first.
template <typename T = TestWidget> T* AddAt(UIPage& page, int32_t x, int32_t y, int32_t w, int32_t h)
{
    auto* widget = new T;
    widget->SetLocation(x, y);
    widget->SetSize({w, h});
    page.AddChild(widget);
    return widget;
}

// The root is created with new and released through Detach in the destructor, which pairs with the
// Attach in the constructor. Deleting it directly, or dropping either call, would break that
// pairing.
class UIPageTest : public ::testing::Test {
protected:
    UIPageTest() : root(*new UIPage)
    {
        root.Attach(nullptr);
        root.SetSize({200, 200});
    }
    ~UIPageTest() override { root.Detach(nullptr); }

    // Declared before the root, because members are initialised in this order: the manager is in
    // place before the page is created, and it is destroyed after the destructor body has detached
    // the page.
    testkit::FreshUIManager fresh;
    UIPage& root;
};

} // namespace

TEST_F(UIPageTest, HitTestingTakesTheFrontChildIncludesEdgesAndSkipsHiddenOnes)
{
    auto* front = AddAt(root, 10, 10, 20, 20);
    auto* back = AddAt(root, 10, 10, 50, 50);
    auto* page = AddAt<UIPage>(root, 100, 100, 50, 50);
    auto* inner = AddAt(*page, 5, 5, 10, 10);

    // The front child starts at 10 and is 20 wide, so 30 is its last inside coordinate and 31
    // already falls through to the larger widget behind it.
    EXPECT_EQ(root.GetWidgetFromPoint({30, 30}, true), front); // right and bottom edges are inside
    EXPECT_EQ(root.GetWidgetFromPoint({31, 31}, true), back);
    // Points are in root coordinates: the inner widget ends at 100 + 5 + 10 = 115. At 120 no child
    // of the nested page is hit, so the page itself is the answer.
    EXPECT_EQ(root.GetWidgetFromPoint({115, 115}, true), inner);
    EXPECT_EQ(root.GetWidgetFromPoint({120, 120}, true), page);
    front->SetVisible(false);
    EXPECT_EQ(root.GetWidgetFromPoint({20, 20}, true), back);
    // With true a disabled widget is passed over and the root answers; with false it is found
    // again. The hidden front child stays out of both results.
    back->SetEnabled(false);
    EXPECT_EQ(root.GetWidgetFromPoint({20, 20}, true), &root);
    EXPECT_EQ(root.GetWidgetFromPoint({20, 20}, false), back);
}

TEST_F(UIPageTest, PressedChildGetsTranslatedMessagesUntilTheButtonGoesUp)
{
    auto* page = AddAt<UIPage>(root, 50, 50, 100, 100);
    auto* button = AddAt(*page, 10, 10, 20, 20);
    // Only the press is consumed. The later move is still delivered although the button refuses
    // it, so delivery rests on the capture and not on the handler's answer.
    button->onMessage = [](TestWidget&, const UIMessage& m) { return m.type == UIMessageLeftDown; };

    EXPECT_FALSE(root.ProcessMessage(Mouse(UIMessageLeftDown, 5, 5))); // nobody consumes: nothing captured
    EXPECT_EQ(root.GetPressedChild(), nullptr);

    EXPECT_TRUE(root.ProcessMessage(Mouse(UIMessageLeftDown, 65, 65)));
    // Each level captures its own direct child: the root holds the nested page, not the button,
    // and the nested page holds the next step. That is why the release is checked on both pages.
    EXPECT_EQ(root.GetPressedChild(), page);
    button->received.clear();
    root.ProcessMessage(Mouse(UIMessageMouseMove, 190, 10)); // far outside, still delivered
    ASSERT_FALSE(button->received.empty());
    // Each page subtracts its child's location: 190 - 50 - 10 = 130 and 10 - 50 - 10 = -50.
    // Captured children must cope with negative coordinates.
    EXPECT_EQ(button->received.back().x, 130);
    EXPECT_EQ(button->received.back().y, -50);

    root.ProcessMessage(Mouse(UIMessageLeftUp, 190, 10));
    EXPECT_EQ(root.GetPressedChild(), nullptr);
    EXPECT_EQ(page->GetPressedChild(), nullptr);
}

TEST_F(UIPageTest, ReleaseOutsideTheCapturedChildSendsTheHoverChildALeave)
{
    auto* child = AddAt(root, 10, 10, 20, 20);
    child->onMessage = [](TestWidget&, const UIMessage& m) { return m.type == UIMessageLeftDown; };
    root.ProcessMessage(Mouse(UIMessageMouseMove, 15, 15));
    ASSERT_EQ(root.GetHoverChild(), child);
    root.ProcessMessage(Mouse(UIMessageLeftDown, 15, 15));
    child->received.clear();

    // The point lies outside the child, which spans 10 to 30. The capture brings it the release
    // first, and the leave follows, so a widget can finish its press before it loses the hover
    // state.
    root.ProcessMessage(Mouse(UIMessageLeftUp, 100, 100));
    ASSERT_EQ(child->received.size(), 2u);
    EXPECT_EQ(child->received[0].type, UIMessageLeftUp);
    EXPECT_EQ(child->received[1].type, UIMessageMouseLeave);
    EXPECT_EQ(root.GetHoverChild(), nullptr);
    EXPECT_EQ(root.GetPressedChild(), nullptr);
}

TEST_F(UIPageTest, RemovingTheChildBeingRoutedToSkipsNoSibling)
{
    auto* first = AddAt(root, 0, 0, 50, 50);
    auto* second = AddAt(root, 0, 0, 50, 50);
    auto* third = AddAt(root, 0, 0, 50, 50);
    for (TestWidget* w : {first, second, third})
        w->SetAbsorbsInput(false); // otherwise the first stops the walk
    // The extra reference keeps the widget valid after it removes itself inside its own handler
    // and for the checks below. The Detach at the end gives it back.
    second->Attach(nullptr);
    second->onMessage = [&](TestWidget& self, const UIMessage&) {
        root.RemoveChild(&self);
        return false;
    };
    first->onMessage = [](TestWidget&, const UIMessage&) { return false; };

    EXPECT_FALSE(root.ProcessMessage(Mouse(UIMessageLeftDown, 10, 10)));
    EXPECT_EQ(first->received.size(), 1u);
    EXPECT_EQ(second->received.size(), 1u);
    // With the second child gone, the third moves into its index. A walk that simply advanced the
    // index would miss it, and one that restarted would send the first child the message twice.
    EXPECT_EQ(third->received.size(), 1u);
    EXPECT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(second->GetParent(), nullptr);
    second->Detach(nullptr);
}

TEST_F(UIPageTest, TabMovesFocusWrapsAtTheRootAndLeavesNestedPages)
{
    auto* a = AddAt(root, 0, 0, 10, 10);
    auto* nested = AddAt<UIPage>(root, 0, 20, 50, 50);
    auto* n1 = AddAt(*nested, 0, 0, 10, 10);
    auto* n2 = AddAt(*nested, 0, 20, 10, 10);
    auto* b = AddAt(root, 0, 80, 10, 10);

    // Tab order is child order: a, nested, b. Going backwards with nothing focused therefore
    // starts at b, and the next forward Tab wraps round to a.
    root.ProcessMessage(Key(UIMessage::Tab, true)); // Shift+Tab without focus: the last one
    EXPECT_EQ(root.GetFocusChild(), b);
    EXPECT_TRUE(b->IsFocused());

    root.ProcessMessage(Key(UIMessage::Tab)); // wraps to the first
    EXPECT_EQ(root.GetFocusChild(), a);
    EXPECT_FALSE(b->IsFocused());

    root.ProcessMessage(Key(UIMessage::Tab));
    EXPECT_EQ(root.GetFocusChild(), nested);
    root.ProcessMessage(Key(UIMessage::Tab));
    // One Tab after entering the nested page reaches n2, which shows that n1 had already taken the
    // focus on entry.
    EXPECT_EQ(nested->GetFocusChild(), n2);
    // GetFocusChild names the direct child on the path, here the nested page, while
    // GetFocusedWidget follows the path down to the leaf.
    EXPECT_EQ(root.GetFocusedWidget(), n2);
    root.ProcessMessage(Key(UIMessage::Tab)); // end of the nested page: on in the parent
    EXPECT_EQ(root.GetFocusChild(), b);
    EXPECT_FALSE(n1->IsFocused());
    EXPECT_FALSE(n2->IsFocused());
    // The release of Tab is consumed as well, unlike the release of Enter, which the button test
    // expects to come back false.
    EXPECT_TRUE(root.ProcessMessage(Key(UIMessage::Tab, false, UIMessageKeyUp)));
}

TEST_F(UIPageTest, EnterAndEscapePressTheDefaultAndCancelButtons)
{
    testkit::ControlJournal journal;
    auto* field = AddAt(root, 0, 0, 10, 10);
    auto* inner = AddAt<UIPage>(root, 0, 20, 50, 50);
    auto* ok = AddAt<UIButton>(*inner, 0, 0, 10, 10);
    auto* cancel = AddAt<UIButton>(root, 20, 0, 10, 10);
    ok->SetIsDefaultButton(true);
    ok->SetProperty("OnPress", u"ok");
    ok->SetProperty("ReleaseSound", u"click");
    cancel->SetProperty("IsCancelButton", u"true");
    cancel->SetProperty("OnPress", u"cancel");
    // Only ok is watched, so its press also records the callback. The unwatched cancel button
    // leaves just its script line.
    journal.Watch(*ok);
    field->SetFocus();

    // The focused field sees the key first and lets it pass. The default button is then found
    // although it sits in a nested page, and its callback runs before its script and its sound.
    EXPECT_TRUE(root.ProcessMessage(Key(UIMessage::Enter)));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"OnButtonPressed", "script ok", "sound click"}));
    EXPECT_TRUE(root.ProcessMessage(Key(UIMessage::Escape)));
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"script cancel"}));
    EXPECT_FALSE(root.ProcessMessage(Key(UIMessage::Enter, false, UIMessageKeyUp)));
    EXPECT_FALSE(root.ProcessMessage(Key('a')));

    ok->SetEnabled(false);
    // Discards whatever disabling the button recorded, so the empty check below concerns the Enter
    // key alone.
    journal.Take();
    EXPECT_FALSE(root.ProcessMessage(Key(UIMessage::Enter)));
    EXPECT_TRUE(journal.Take().empty());

    // A focused widget that consumes the key keeps it from the buttons.
    field->onMessage = [](TestWidget&, const UIMessage&) { return true; };
    EXPECT_TRUE(root.ProcessMessage(Key(UIMessage::Escape)));
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(UIPageTest, DrawsBackToFrontAndClipsToThePage)
{
    auto* page = AddAt<UIPage>(root, 20, 30, 100, 50);
    auto* front = AddAt(*page, 0, 0, 10, 10);
    auto* back = AddAt(*page, 0, 0, 10, 10);
    auto* hidden = AddAt(*page, 0, 0, 10, 10);
    hidden->SetVisible(false);
    auto* transparent = AddAt(*page, 0, 0, 10, 10);
    transparent->SetOpacity(0.0f);
    ASSERT_TRUE(page->SetProperty("ClipToPage", u"true"));
    // A value that cannot be read as a flag is refused and leaves the earlier setting in place.
    EXPECT_FALSE(page->SetProperty("ClipToPage", u"maybe"));
    EXPECT_TRUE(page->GetClipToPage());

    testkit::RecordingCanvas canvas;
    root.Render(canvas);
    EXPECT_EQ(front->renders, 1);
    EXPECT_EQ(back->renders, 1);
    EXPECT_EQ(hidden->renders, 0);
    EXPECT_EQ(transparent->renders, 0);
    const auto clips = canvas.CallsOf(testkit::RecordedCall::SetClipRect);
    ASSERT_EQ(clips.size(), 2u);
    // Clip rectangles include their last pixel: 20 + 100 - 1 = 119 and 30 + 50 - 1 = 79.
    EXPECT_EQ(clips[0].rect, (UIRect{20, 30, 119, 79}));
    EXPECT_EQ(clips[1].rect, (UIRect{0, 0, 800, 600})); // put back
    const auto switches = canvas.CallsOf(testkit::RecordedCall::SetClipEnabled);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_TRUE(switches[0].flag);
    EXPECT_FALSE(switches[1].flag);
    // Depth zero means that each state saved during drawing was also restored.
    EXPECT_EQ(canvas.GetStateDepth(), 0);

    // A page entirely outside the device clip draws no children and restores nothing.
    page->SetLocation(900, 900);
    canvas.Clear();
    // The root grows so that the page at 900,900 lies within it; what keeps the children from
    // being drawn is then the 800 by 600 device clip. The render count stays at 1 from the first
    // pass.
    root.SetSize({2000, 2000});
    root.Render(canvas);
    EXPECT_EQ(front->renders, 1);
    EXPECT_TRUE(canvas.CallsOf(testkit::RecordedCall::SetClipRect).empty());
}

TEST_F(UIPageTest, TheFirstChildIsDrawnLast)
{
    std::vector<TestWidget*> drawn;
    struct Marker : TestWidget {
        std::vector<TestWidget*>* log = nullptr;
        void Render(UICanvas& canvas) override
        {
            TestWidget::Render(canvas);
            log->push_back(this);
        }
    };
    auto* first = AddAt<Marker>(root, 0, 0, 10, 10);
    auto* second = AddAt<Marker>(root, 0, 0, 10, 10);
    // Render writes through the log pointer without a test for null, so it must be set before the
    // page is drawn.
    first->log = second->log = &drawn;
    testkit::RecordingCanvas canvas;
    root.Render(canvas);
    EXPECT_EQ(drawn, (std::vector<TestWidget*>{second, first}));

    // Moving to the front puts the child first in the list, which also makes it first in the focus
    // order and last to be drawn.
    ASSERT_TRUE(root.MoveChild(second, UIMoveToFront));
    EXPECT_FALSE(root.CanMoveChild(second, UIMoveTowardFront));
    EXPECT_FALSE(root.CanMoveChild(first, UIMoveToBack));
    EXPECT_EQ(root.GetFocusOrder(), (std::vector<UIWidget*>{second, first}));
    TestWidget stranger;
    EXPECT_FALSE(root.MoveChild(&stranger, UIMoveToBack));
    EXPECT_FALSE(root.RemoveChild(&stranger));
}

TEST_F(UIPageTest, ResizingMarksThePageForPackingBeforeItsNextUse)
{
    struct PackWatcher : UIEventCallback {
        int packs = 0;
        void OnPagePacked(UIWidget*) override { ++packs; }
    } watcher;
    root.AddCallback(&watcher);
    root.Pack();
    EXPECT_EQ(watcher.packs, 1);
    EXPECT_FALSE(root.NeedsPack());
    root.SetSize({300, 300});
    EXPECT_TRUE(root.NeedsPack());
    // The result is ignored: the call is made because hit testing packs a marked page first, which
    // raises the count to 2.
    root.GetWidgetFromPoint({1, 1}, false);
    EXPECT_EQ(watcher.packs, 2);
    EXPECT_TRUE(root.SetProperty("Pack", u""));
    EXPECT_EQ(watcher.packs, 3);
    // The watcher is a local, while the root lives until the fixture is torn down, so it must be
    // unregistered before the test returns.
    root.RemoveCallback(&watcher);
}

TEST_F(UIPageTest, DottedNamesReachTheFirstChildOfThatName)
{
    auto* first = AddAt(root, 0, 0, 10, 10);
    auto* second = AddAt(root, 0, 0, 10, 10);
    first->SetName("Box");
    second->SetName("box");
    // The part before the dot picks the child, ignoring case, and the rest is that child's own
    // property. Both children match here, and the earlier one wins.
    ASSERT_TRUE(root.SetProperty("BOX.Location", u"7,8"));
    EXPECT_EQ(first->GetLocation(), (UIPoint{7, 8}));
    EXPECT_EQ(second->GetLocation(), (UIPoint{0, 0}));
    UIString value;
    ASSERT_TRUE(root.GetProperty("box.Location", value));
    EXPECT_EQ(value, u"7,8");
}

TEST_F(UIPageTest, RemovingAnAncestorOfTheFocusClearsTheFocus)
{
    auto* nested = AddAt<UIPage>(root, 0, 0, 50, 50);
    auto* field = AddAt(*nested, 0, 0, 10, 10);
    field->SetFocus();
    ASSERT_EQ(root.GetFocusChild(), nested);
    // Keeps the nested page alive past its removal, so that its focus state can still be read.
    nested->Attach(nullptr);
    EXPECT_TRUE(root.RemoveChild(nested));
    EXPECT_EQ(root.GetFocusChild(), nullptr);
    EXPECT_FALSE(nested->IsFocused());
    nested->Detach(nullptr);
}
