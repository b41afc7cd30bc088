// Manager tests: ticks from the injected clock, double clicks, drag and drop, press-and-hold, context
// pop-ups, and the drawing of the dragged object, the cursor and the tooltip.
#include "testkit/ui/ControlJournal.h"
#include "testkit/ui/FakeClock.h"
#include "testkit/ui/FakeEffector.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"

#include "ui/widgets/UITooltipStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::TestWidget;

namespace {

// The type says what happened, while `left` says whether the left button is down during the
// message; the two are set independently.
UIMessage Mouse(int32_t type, int32_t x, int32_t y, bool left = false)
{
    UIMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    message.leftButton = left ? 1 : 0;
    return message;
}

std::vector<int32_t> Types(const TestWidget& widget)
{
    std::vector<int32_t> types;
    for (const UIMessage& message : widget.received)
        types.push_back(message.type);
    return types;
}

// Gives each test a manager with a 400 x 300 root page and a clock that moves when told to.
// Members are built in declaration order, so the manager and the clock are ready before the
// constructor body installs the page. The destructor body takes the page off again while both
// still exist.
class UIManagerRouting : public ::testing::Test {
protected:
    UIManagerRouting() : root(*new UIPage)
    {
        root.SetSize({400, 300});
        manager().SetRootPage(&root);
    }
    ~UIManagerRouting() override { manager().SetRootPage(nullptr); }

    static UIManager& manager() { return UIManager::Instance(); }

    // The page holds the widget's reference and the test keeps a plain pointer, so the widget must
    // not be used once the page has dropped it. The location is relative to the page passed in.
    TestWidget* Add(UIPage& page, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        auto* widget = new TestWidget;
        widget->SetLocation(x, y);
        widget->SetSize({w, h});
        page.AddChild(widget);
        return widget;
    }

    testkit::FreshUIManager fresh;
    testkit::FakeClock clock{1000};
    UIPage& root;
};

} // namespace

TEST_F(UIManagerRouting, MillisecondsBecomeWholeTicksAndStepTheEffectors)
{
    auto* widget = Add(root, 0, 0, 10, 10);
    auto* once = new testkit::FakeEffector(1);
    once->Attach(nullptr); // the test's own reference: the manager lets go of it when it finishes
    manager().ExecuteEffector(once, widget);
    manager().Update(); // starts listening to the default clock
    // A second has 60 ticks, so one takes about 16.67 ms. After 10 ms none is complete and the
    // time base stays at 1000, which keeps those 10 ms for the next update.
    clock.Advance(10);
    manager().Update();
    EXPECT_EQ(UIClock::Instance().GetTicks(), 0);
    EXPECT_EQ(manager().GetTimeBase(), 1000u);
    clock.Advance(10);
    manager().Update();
    EXPECT_EQ(UIClock::Instance().GetTicks(), 1);
    // The base moves by the tick issued, 16.67 ms rounded to 17, and not to the current time of
    // 1020.
    EXPECT_EQ(manager().GetTimeBase(), 1017u);
    EXPECT_EQ(once->steppedTargets.size(), 1u);
    EXPECT_EQ(manager().GetRunningEffectorCount(), 0);
    EXPECT_EQ(widget->GetReferenceCount(), 1); // the page's only
    once->Detach(nullptr);

    // The gap runs from the base: 2000 - 1017 = 983 ms, or 58.98 ticks, so 58 are issued and the
    // total becomes 59.
    clock.Set(1000 + 1000);
    manager().Update();
    EXPECT_EQ(UIClock::Instance().GetTicks(), 59);
    clock.Set(1000 + 2000);
    manager().Update();
    EXPECT_EQ(UIClock::Instance().GetTicks(), 119); // 58 then 60: the fraction carries over

    // Wrapping of the millisecond counter.
    manager().SetRootPage(&root);
    // Sixteen milliseconds before the 32-bit counter wraps. Advancing by 50 lands on 34, the
    // unsigned difference is still 50, and that makes exactly 3 ticks: 119 + 3 = 122.
    clock.Set(0xFFFFFFF0u);
    manager().ResetTimeBase();
    clock.Advance(50);
    manager().Update();
    EXPECT_EQ(UIClock::Instance().GetTicks(), 122);

    // A time source that steps back restarts the count instead of issuing the wrapped gap's ticks.
    const uint32_t base = manager().GetTimeBase();
    // Subtracted as unsigned numbers, this step back looks like a gap of 4294965996 ms. The
    // manager must take the new time as its base and issue nothing.
    clock.Set(base - 1300);
    manager().Update();
    EXPECT_EQ(UIClock::Instance().GetTicks(), 122);
    EXPECT_EQ(manager().GetTimeBase(), base - 1300);
    clock.Advance(17);
    manager().Update();
    EXPECT_EQ(UIClock::Instance().GetTicks(), 123);
}

TEST_F(UIManagerRouting, MovesToTheStoredPositionAreDroppedUnlessRefreshed)
{
    auto* widget = Add(root, 0, 0, 50, 50);
    manager().ProcessMessage(Mouse(UIMessageMouseMove, 5, 5));
    // Drops the first move, which was delivered, so that the check below sees the repeat alone.
    widget->received.clear();
    manager().ProcessMessage(Mouse(UIMessageMouseMove, 5, 5));
    EXPECT_TRUE(widget->received.empty());
    // Sends the stored position again, past the check that dropped the identical move.
    manager().RefreshMousePosition();
    EXPECT_EQ(Types(*widget), (std::vector<int32_t>{UIMessageMouseMove}));
    // The next Instance() call makes a new manager, which has no root page and so reports the
    // message as unhandled. The fixture's destructor then works on that new manager too.
    UIManager::Release();
    EXPECT_FALSE(UIManager::Instance().ProcessMessage(Mouse(UIMessageLeftDown, 1, 1))); // no root page
}

TEST_F(UIManagerRouting, DoubleClicksPairSameButtonPressesWithin24Ticks)
{
    auto* widget = Add(root, 0, 0, 50, 50);
    struct Case {
        int32_t first;
        int32_t second;
        int gap;
        bool doubleClick;
    };
    // The limit is inclusive: a gap of 24 ticks still pairs and 25 does not. Two different buttons
    // never pair, however close the presses are.
    const Case cases[] = {
        {UIMessageLeftDown, UIMessageLeftDown, 24, true},
        {UIMessageLeftDown, UIMessageLeftDown, 25, false},
        {UIMessageLeftDown, UIMessageRightDown, 1, false},
        {UIMessageRightDown, UIMessageRightDown, 0, true},
    };
    for (const Case& c : cases) {
        UIClock::Instance().Advance(100);
        manager().ProcessMessage(Mouse(UIMessageMiddleDown, 1, 1)); // forget the previous button
        manager().ProcessMessage(Mouse(UIMessageMiddleUp, 1, 1));
        manager().ProcessMessage(Mouse(c.first, 1, 1));
        // The message types of a button are consecutive: the release is the press plus 1 and the
        // double click is the press plus 2.
        manager().ProcessMessage(Mouse(c.first + 1, 1, 1));
        UIClock::Instance().Advance(c.gap);
        widget->received.clear();
        manager().ProcessMessage(Mouse(c.second, 1, 1));
        // The double click arrives before the press that completes it, and that press is still
        // delivered.
        const std::vector<int32_t> expected =
            c.doubleClick ? std::vector<int32_t>{c.second + 2, c.second} : std::vector<int32_t>{c.second};
        EXPECT_EQ(Types(*widget), expected) << c.first << " then " << c.second << " after " << c.gap;
        // Releases the button so that the next case does not begin with it held.
        manager().ProcessMessage(Mouse(c.second + 1, 1, 1));
    }
}

TEST_F(UIManagerRouting, DragStartsPastFivePixelsAndDropsOnAnAcceptingTarget)
{
    // The shelf puts a level between the item and the root, so the item's parent is not the root
    // page when the drag start is delivered.
    auto* shelf = new UIPage;
    shelf->SetSize({100, 100});
    root.AddChild(shelf);
    auto* item = Add(*shelf, 10, 10, 20, 20);
    item->SetDragable(true);
    // Reports the press alone as handled; moves and drag messages are received but answered with
    // false.
    item->onMessage = [](TestWidget&, const UIMessage& m) { return m.type == UIMessageLeftDown; };
    ASSERT_TRUE(item->SetProperty("DragType", u"gem"));
    auto* bin = Add(root, 200, 0, 50, 50);
    ASSERT_TRUE(bin->SetProperty("DragAccepts", u"gem"));
    bin->SetCanAcceptDrop(true);

    manager().ProcessMessage(Mouse(UIMessageMouseMove, 15, 15));
    manager().ProcessMessage(Mouse(UIMessageLeftDown, 15, 15, true));
    EXPECT_EQ(manager().GetPressedWidget(), item);
    manager().ProcessMessage(Mouse(UIMessageMouseMove, 20, 15, true)); // exactly 5: not yet
    EXPECT_EQ(manager().GetDragObject(), nullptr);
    item->received.clear();
    // 21 - 15 = 6 pixels from the press, the first distance beyond the limit.
    manager().ProcessMessage(Mouse(UIMessageMouseMove, 21, 15, true));
    ASSERT_EQ(manager().GetDragObject(), item);
    EXPECT_EQ(manager().GetDragSource(), item);
    ASSERT_FALSE(item->received.empty());
    EXPECT_EQ(item->received.front().type, UIMessageDragStart);
    // The shelf sits at the root's origin, so its coordinates equal the screen's. Measured from
    // the item itself, x would be 21 - 10 = 11.
    EXPECT_EQ(item->received.front().x, 21); // relative to the source's parent

    manager().ProcessMessage(Mouse(UIMessageMouseMove, 210, 10, true));
    EXPECT_TRUE(manager().IsDropAccepted());
    EXPECT_EQ(Types(*bin).front(), UIMessageDragOver);
    item->received.clear();
    bin->received.clear();
    // One release sends a drop to both ends: the source learns the outcome and the target receives
    // the object. The message names the target in dropTarget.
    EXPECT_TRUE(manager().ProcessMessage(Mouse(UIMessageLeftUp, 210, 10)));
    EXPECT_EQ(Types(*item), (std::vector<int32_t>{UIMessageDrop}));
    EXPECT_EQ(Types(*bin), (std::vector<int32_t>{UIMessageDrop}));
    EXPECT_EQ(bin->received[0].dropTarget, bin);
    EXPECT_EQ(manager().GetDragObject(), nullptr);
}

TEST_F(UIManagerRouting, EscapeCancelsADragAndSendsTheRootAMove)
{
    auto* item = Add(root, 10, 10, 20, 20);
    item->SetDragable(true);
    item->SetProperty("DragType", u"gem");
    auto* bin = Add(root, 200, 0, 50, 50);
    bin->SetProperty("DragAccepts", u"gem");
    // Starts the drag directly, without a press or the five-pixel distance, so no button state is
    // involved.
    manager().SetDragObject(item, item);
    // Puts the pointer over the bin, which makes it the widget under the drag when Escape arrives.
    manager().SetMouseLocation({210, 10});
    bin->received.clear();
    item->received.clear();

    UIMessage escape;
    escape.type = UIMessageKeyDown;
    escape.key = UIMessage::Escape;
    escape.x = 210;
    escape.y = 10;
    EXPECT_TRUE(manager().ProcessMessage(escape));
    ASSERT_EQ(Types(*bin).size(), 3u);
    // The cancel has to come before the move, so the bin ends its drag display before it treats
    // the pointer as an ordinary one.
    EXPECT_EQ(Types(*bin)[0], UIMessageDragCancel);
    EXPECT_EQ(Types(*bin)[1], UIMessageMouseMove); // the root's move at the pointer
    EXPECT_EQ(Types(*item).front(), UIMessageDragCancel);
    EXPECT_EQ(manager().GetDragObject(), nullptr);
    EXPECT_EQ(manager().GetDragSource(), nullptr);
}

TEST_F(UIManagerRouting, ADragRestingOverAButtonPressesIt)
{
    testkit::ControlJournal journal;
    auto* item = Add(root, 10, 10, 20, 20);
    auto* button = new UIButton;
    button->SetLocation(200, 0);
    button->SetSize({50, 50});
    button->SetProperty("OnPress", u"opened");
    root.AddChild(button);
    // The first update makes the manager listen to the clock; the ticks counted below depend on
    // it.
    manager().Update();
    manager().SetDragObject(item, item);
    manager().SetMouseLocation({210, 10});
    // Starts the rest count afresh, so the milliseconds below are measured from here.
    manager().ResetHoverRest();
    clock.Advance(990); // 59 ticks of the 60 the pointer must rest
    manager().Update();
    EXPECT_TRUE(journal.Take().empty());
    // The first update left the fraction of 59.4 ticks in the time base. These 20 ms complete the
    // sixtieth tick, and the button's script runs once.
    clock.Advance(20);
    manager().Update();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"script opened"}));
    manager().SetDragObject(nullptr, nullptr);
}

TEST_F(UIManagerRouting, PressAndHoldFiresAtTheContextWidgetAfter15Ticks)
{
    auto* widget = Add(root, 10, 10, 20, 20);
    widget->SetContextCapable(true);
    widget->onMessage = [](TestWidget&, const UIMessage& m) {
        return m.type == UIMessageLeftDown || m.type == UIMessagePressAndHold;
    };
    // Has to come before the press, so the hold countdown is driven by ticks from the start.
    manager().Update();
    manager().ProcessMessage(Mouse(UIMessageLeftDown, 15, 17, true));
    // 250 ms are exactly 15 ticks, which bring the countdown to 0. The message goes out once it
    // falls below 0, on the sixteenth tick.
    clock.Advance(250); // 15 ticks: not yet below 0
    manager().Update();
    EXPECT_EQ(Types(*widget).back(), UIMessageLeftDown);
    clock.Advance(17);
    manager().Update();
    ASSERT_EQ(Types(*widget).back(), UIMessagePressAndHold);
    // Given in the widget's own coordinates, 15 - 10 and 17 - 10, unlike the drag start, which
    // uses the parent's.
    EXPECT_EQ(widget->received.back().x, 5);
    EXPECT_EQ(widget->received.back().y, 7);
    // The hold ends the press, so the root no longer has a pressed child although the button was
    // never released.
    EXPECT_EQ(root.GetPressedChild(), nullptr);
}

TEST_F(UIManagerRouting, ContextWidgetsAreAnchoredClampedAndClosedByStrayPresses)
{
    auto* menu = new TestWidget;
    menu->SetLocation(100, 100);
    menu->SetSize({40, 20});
    manager().SetContextWidget(menu, 4, false);
    // Anchor 4 puts the menu's lower right corner at its location: 100 - 40 = 60 and 100 - 20 =
    // 80.
    EXPECT_EQ(menu->GetLocation(), (UIPoint{60, 80}));
    UIPage* page = manager().GetContextPage();
    ASSERT_NE(page, nullptr);
    // The root's one child is the context page. It covers the whole root, so a press beside the
    // menu lands on it.
    EXPECT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(page->GetSize(), root.GetSize());
    EXPECT_TRUE(menu->IsFocused());

    // Opening another closes the first; clamping keeps it on the screen.
    auto* second = new TestWidget;
    // Keeps the widget alive past its closing, so its flags can still be read. The first menu has
    // no such reference and is not touched again after it is replaced.
    second->Attach(nullptr);
    second->SetLocation(390, 295);
    second->SetSize({40, 20});
    manager().SetContextWidget(second, 0, true);
    EXPECT_EQ(root.GetChildCount(), 1);
    // Moved back until it just fits the 400 x 300 root: 400 - 40 = 360 and 300 - 20 = 280.
    EXPECT_EQ(second->GetLocation(), (UIPoint{360, 280}));

    // Far outside the open widget. The press closes it and counts as handled.
    EXPECT_TRUE(manager().ProcessMessage(Mouse(UIMessageLeftDown, 5, 5, true)));
    EXPECT_EQ(manager().GetContextPage(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_FALSE(second->IsVisible());
    EXPECT_FALSE(second->IsEnabled());
    second->Detach(nullptr);
}

TEST_F(UIManagerRouting, DrawsTheDraggedObjectHalfSeeThroughUnderThePointer)
{
    auto* item = Add(root, 10, 10, 20, 20);
    item->SetColor({1, 2, 3, 255});
    manager().SetMouseLocation({15, 15});
    manager().SetDragObject(item, item);
    manager().SetMouseLocation({100, 50});
    item->renderColors.clear();
    testkit::RecordingCanvas canvas;
    manager().Render(canvas);
    ASSERT_EQ(item->renderColors.size(), 2u); // in the tree, then under the pointer
    // The alpha is halved in whole numbers, 255 / 2 = 127, while the colour channels stay as they
    // were.
    EXPECT_EQ(item->renderColors[1], (UIColor{1, 2, 3, 127}));
    // Each canvas state saved while drawing must be restored, or later drawing would inherit the
    // drag's settings.
    EXPECT_EQ(canvas.GetStateDepth(), 0);
    manager().SetDragObject(nullptr, nullptr);
}

TEST_F(UIManagerRouting, CursorAtItsHotSpotAndTooltipFlippedInsideTheScreen)
{
    auto* widget = Add(root, 300, 200, 100, 100);
    auto* cursor = new UICursor;
    cursor->SetHotSpot({3, 4});
    auto* picture = new testkit::RecordingImageStyle({16, 16});
    cursor->SetImageStyle(picture);
    widget->SetCursor(cursor);
    auto* style = new UITooltipStyle;
    style->SetTextStyle(testkit::MakeMonoTextStyle());
    style->SetTextPadding({0, 4, 0, 4}); // "Hint" is 40 x 12: the box is 40 x 20
    root.SetTooltipStyle(style);         // the nearest ancestor's style serves
    widget->SetLocalTooltip(u"Hint");

    manager().ProcessMessage(Mouse(UIMessageMouseMove, 390, 290));
    testkit::RecordingCanvas canvas;
    manager().Render(canvas);
    // The picture's first frame with its corner at the pointer less the hot spot, device clipping on for it.
    ASSERT_EQ(picture->draws.size(), 1u);
    EXPECT_EQ(picture->draws[0].ticks, 0);
    const auto quads = canvas.CallsOf(testkit::RecordedCall::Quad);
    ASSERT_EQ(quads.size(), 1u);
    // 390 - 3 = 387 and 290 - 4 = 286; the picture's 16 pixels of width put its right edge at 403.
    EXPECT_EQ(quads[0].corners[0].x, 387.0f);
    EXPECT_EQ(quads[0].corners[0].y, 286.0f);
    EXPECT_EQ(quads[0].corners[3].x, 403.0f);
    const auto switches = canvas.CallsOf(testkit::RecordedCall::SetClipEnabled);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_TRUE(switches[0].flag);
    EXPECT_FALSE(switches[1].flag);
    EXPECT_TRUE(testkit::DrawnMonoGlyphs(canvas).empty()); // the pointer has not rested yet

    manager().Update();
    // A full second gives the 60 ticks of rest the tooltip waits for.
    clock.Advance(1000);
    manager().Update();
    ASSERT_EQ(manager().GetRestCountdown(), 0);
    canvas.Clear();
    manager().Render(canvas);
    ASSERT_EQ(testkit::DrawnMonoText(canvas), "Hint");
    // The box at x = 400 - 40, y = 290 - 20 - 4; the text 4 lower inside its padding.
    EXPECT_EQ(testkit::DrawnMonoGlyphs(canvas)[0].at, (UIPoint{360, 270}));
    EXPECT_EQ(canvas.GetState().originX, 0);

    // Here the box fits: it ends at 310 + 40 = 350 and 210 + 16 + 20 = 246, so it keeps the
    // pointer's x and stays below.
    manager().ProcessMessage(Mouse(UIMessageMouseMove, 310, 210));
    manager().ResetHoverRest();
    clock.Advance(1000);
    manager().Update();
    canvas.Clear();
    manager().Render(canvas);
    ASSERT_EQ(testkit::DrawnMonoText(canvas), "Hint");
    EXPECT_EQ(testkit::DrawnMonoGlyphs(canvas)[0].at, (UIPoint{310, 230})); // box below the cursor at y 226
}
