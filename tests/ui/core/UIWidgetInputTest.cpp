// Widget input: wheel scrolling, hover on button-up, move and resize zones, drag-scrolling, the mouse
// dispatch to children, cursors, and the drag and context lookups.
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"

#include <gtest/gtest.h>

using testkit::TestContainer;
using testkit::TestWidget;

namespace {

class UIWidgetInput : public ::testing::Test {
protected:
    testkit::FreshUIManager fresh;
};

// The point is in the coordinates of the widget that is handed the message, not of the screen.
UIMessage Mouse(int32_t type, int32_t x, int32_t y)
{
    UIMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    return message;
}

// Negative notches scroll down or to the right, one unit for each notch.
UIMessage Wheel(int16_t notches)
{
    UIMessage message;
    message.type = UIMessageWheel;
    message.wheel = notches;
    return message;
}

// A child of the container at a place and size, held by the container.
template <typename T = TestWidget> T* AddChild(TestContainer& parent, UIRect rect, const char* name = "")
{
    auto* child = new T;
    child->SetName(name);
    parent.AddChild(child);
    child->SetRect(rect);
    // The container holds the child, so the tests use the pointer without deleting it, and it is
    // good as long as the container keeps the child.
    return child;
}

} // namespace

TEST_F(UIWidgetInput, WheelScrollsByLinesWithinTheExtent)
{
    TestWidget widget;
    widget.SetSize({100, 100});
    // A wheel message counts as handled when the location changes, so false here means there was
    // nothing to scroll.
    EXPECT_FALSE(widget.ProcessMessage(Wheel(-1))); // extent equals size

    // Leaves 103 - 100 = 3 units of travel. Two notches reach 2, five more move just one unit but
    // still count as handled, and the next finds no room.
    widget.SetScrollExtent({100, 103});
    EXPECT_FALSE(widget.ProcessMessage(Wheel(1))); // already at the top
    EXPECT_TRUE(widget.ProcessMessage(Wheel(-2)));
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{0, 2}));
    EXPECT_TRUE(widget.ProcessMessage(Wheel(-5)));
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{0, 3})); // clamped at the bottom
    EXPECT_FALSE(widget.ProcessMessage(Wheel(-1)));

    TestWidget wide;
    wide.SetSize({10, 10});
    wide.SetScrollExtent({30, 10});
    EXPECT_TRUE(wide.ProcessMessage(Wheel(-4)));
    EXPECT_EQ(wide.GetScrollLocation(), (UIPoint{4, 0})); // horizontal when only the width scrolls
}

TEST_F(UIWidgetInput, ButtonUpOutsideEndsHover)
{
    TestWidget widget;
    widget.SetSize({10, 10});
    widget.SetHover(true);
    // The size is 10 by 10 and the point (10, 10) still counts as inside, so the hover stays; 11
    // is the first coordinate outside.
    widget.ProcessMessage(Mouse(UIMessageRightUp, 10, 10)); // the edges are inside
    EXPECT_TRUE(widget.IsHovered());
    widget.ProcessMessage(Mouse(UIMessageMiddleUp, 11, 5));
    EXPECT_FALSE(widget.IsHovered());
}

TEST_F(UIWidgetInput, ZoneAtEdgesAndCorners)
{
    TestWidget widget;
    widget.SetSize({100, 50});
    // The bands take in 0 to 3 at the left and top, and start at 97 and 47 on the right and bottom
    // of a 100 by 50 widget. A corner needs both axes in a band: (3, 3) is a corner, (4, 3) is the
    // top edge and (4, 4) is a move.
    const struct {
        int32_t x, y, zone;
    } cases[] = {
        {2, 2, UIWidget::ZoneTopLeft},  {3, 3, UIWidget::ZoneTopLeft},       {4, 3, UIWidget::ZoneTop},
        {4, 4, UIWidget::ZoneMove},     {97, 0, UIWidget::ZoneTopRight},     {96, 20, UIWidget::ZoneMove},
        {97, 20, UIWidget::ZoneRight},  {99, 47, UIWidget::ZoneBottomRight}, {50, 46, UIWidget::ZoneMove},
        {50, 47, UIWidget::ZoneBottom}, {0, 49, UIWidget::ZoneBottomLeft},   {0, 20, UIWidget::ZoneLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(widget.ZoneAt({c.x, c.y}), c.zone) << c.x << "," << c.y;
    // One unit more than the height makes the widget scrollable, and then even a corner point
    // means scrolling.
    widget.SetScrollExtent({100, 51});
    EXPECT_EQ(widget.ZoneAt({2, 2}), UIWidget::ZoneScroll);
}

TEST_F(UIWidgetInput, ResizingFromACornerKeepsTheMinimumWidth)
{
    TestContainer parent;
    parent.SetSize({400, 400});
    TestWidget* widget = AddChild(parent, {100, 100, 200, 150});
    widget->SetUserMovable(true);
    widget->SetUserResizable(true);
    widget->SetMinimumSize({30, 20});

    EXPECT_TRUE(widget->HandleUserMoveResize(Mouse(UIMessageLeftDown, 2, 2)));
    EXPECT_EQ(widget->GetUserOperation(), UIWidget::ZoneTopLeft);
    // Each move arrives in widget coordinates of the moment.
    EXPECT_TRUE(widget->ProcessMessage(Mouse(UIMessageMouseMove, 2 + 150, 2 - 10)));
    // The offsets count from the press at (2, 2). The left edge would go to 100 + 150 = 250 but
    // stops at 200 - 30 = 170, so that the minimum width remains; the top goes to 100 - 10 = 90.
    // The opposite corner stays where it was.
    EXPECT_EQ(widget->GetRect(), (UIRect{170, 90, 200, 150}));
    // The release ends the operation but is not reported as handled, unlike the moves before it.
    EXPECT_TRUE(widget->ProcessMessage(Mouse(UIMessageLeftUp, 0, 0)) == false);
    EXPECT_EQ(widget->GetUserOperation(), UIWidget::ZoneNone);
    EXPECT_FALSE(widget->ProcessMessage(Mouse(UIMessageMouseMove, 50, 50)));
}

TEST_F(UIWidgetInput, ResizingSnapsToTheIncrementAndCallbacksMayChangeTheRectangle)
{
    TestContainer parent;
    parent.SetSize({400, 400});
    TestWidget* widget = AddChild(parent, {10, 10, 110, 60});
    widget->SetUserResizable(true);
    // Steps count from the size at the press, 100 by 50, not from the origin.
    widget->SetSizeIncrement({10, 10});
    widget->SetMaximumSize({150, 16384});
    ASSERT_TRUE(widget->HandleUserMoveResize(Mouse(UIMessageLeftDown, 99, 49)));
    ASSERT_EQ(widget->GetUserOperation(), UIWidget::ZoneBottomRight);
    widget->ProcessMessage(Mouse(UIMessageMouseMove, 99 + 27, 49 + 13));
    // The width 127 is cut to 120 and the height 63 to 60, which puts the right edge at 130 and
    // the bottom at 70.
    EXPECT_EQ(widget->GetRect(), (UIRect{10, 10, 130, 70}));
    widget->ProcessMessage(Mouse(UIMessageMouseMove, 99 + 500, 49));
    // The bottom is back at 60 because the height is worked out from the press again, 50 + 0, and
    // not from the 60 the last move left.
    EXPECT_EQ(widget->GetRect(), (UIRect{10, 10, 160, 60})); // the maximum width

    struct Keeper : UIEventCallback {
        // The rectangle comes by reference, and what the callback leaves in it is what the widget
        // takes. The move below asks for a height of 80 and gets 20.
        void OnUserMoveResize(UIWidget*, UIRect& rect) override { rect.bottom = rect.top + 20; }
    } keeper;
    widget->AddCallback(&keeper);
    widget->ProcessMessage(Mouse(UIMessageMouseMove, 50, 80));
    EXPECT_EQ(widget->GetRect().Height(), 20);
    // The keeper is destroyed before the parent and its child, so it must leave the list first.
    widget->RemoveCallback(&keeper);
}

TEST_F(UIWidgetInput, MovingStaysInsideTheParent)
{
    TestContainer parent;
    parent.SetSize({200, 100});
    TestWidget* widget = AddChild(parent, {50, 20, 90, 40});
    EXPECT_FALSE(widget->HandleUserMoveResize(Mouse(UIMessageLeftDown, 20, 10))); // not movable
    widget->SetUserMovable(true);
    ASSERT_TRUE(widget->HandleUserMoveResize(Mouse(UIMessageLeftDown, 20, 10)));
    EXPECT_EQ(widget->GetUserOperation(), UIWidget::ZoneMove); // not resizable: every press moves
    widget->ProcessMessage(Mouse(UIMessageMouseMove, 20 + 7, 10 - 3));
    EXPECT_EQ(widget->GetRect(), (UIRect{57, 17, 97, 37}));
    // Both axes run past the parent: the left edge stops at 0 and the top at 100 - 20 = 80. The
    // size stays 40 by 20, as a move shifts the rectangle and doesn't cut it.
    widget->ProcessMessage(Mouse(UIMessageMouseMove, 20 - 500, 10 + 500));
    EXPECT_EQ(widget->GetRect(), (UIRect{0, 80, 40, 100}));
}

TEST_F(UIWidgetInput, PressesOnDraggableOrContextChildrenStartNoOperation)
{
    TestContainer page;
    page.SetSize({100, 100});
    page.SetUserMovable(true);
    // Covers the point of the first press, to show that an ordinary child does not keep the page
    // from being moved.
    TestWidget* plain = AddChild(page, {0, 0, 50, 50});
    TestWidget* draggable = AddChild(page, {50, 0, 100, 50});
    draggable->SetDragable(true);
    TestWidget* context = AddChild(page, {0, 50, 50, 100});
    context->SetContextCapable(true);

    EXPECT_TRUE(page.HandleUserMoveResize(Mouse(UIMessageLeftDown, 20, 20)));
    // Ends the first operation, so that the next two presses are judged from a page at rest.
    page.HandleUserMoveResize(Mouse(UIMessageLeftUp, 20, 20));
    EXPECT_FALSE(page.HandleUserMoveResize(Mouse(UIMessageLeftDown, 70, 20)));
    EXPECT_FALSE(page.HandleUserMoveResize(Mouse(UIMessageLeftDown, 20, 70)));
    (void)plain;
}

TEST_F(UIWidgetInput, ScrolledPageDragScrollsWithoutMoveOrResizeFlags)
{
    TestContainer page;
    page.SetSize({100, 100});
    page.SetScrollExtent({100, 300});
    ASSERT_TRUE(page.HandleUserMoveResize(Mouse(UIMessageLeftDown, 50, 80)));
    EXPECT_EQ(page.GetUserOperation(), UIWidget::ZoneScroll);
    // The content follows the pointer: going up from 80 to 30 raises the scroll location by 50.
    page.ProcessMessage(Mouse(UIMessageMouseMove, 50, 30));
    EXPECT_EQ(page.GetScrollLocation(), (UIPoint{0, 50}));
    page.ProcessMessage(Mouse(UIMessageMouseMove, 50, -900));
    // The drag of 980 units is limited to extent less size, 300 - 100 = 200.
    EXPECT_EQ(page.GetScrollLocation(), (UIPoint{0, 200}));
}

TEST_F(UIWidgetInput, CursorComesFromTheSetWhileAnOperationRuns)
{
    UICursor own;
    UICursor resize;
    UICursor move;
    // These objects live on the stack, so each gets a hold of its own; the widgets' releases then
    // bring the count back to 1 and not to 0.
    own.Attach(nullptr);
    resize.Attach(nullptr);
    move.Attach(nullptr);
    UICursorSet parentSet;
    // Ten slots, indexed by zone, so 0 to 9 are valid; the checks with 10 and -1 below expect
    // null.
    parentSet.SetCount(10);
    parentSet.SetCursor(UIWidget::ZoneMove, &move);
    UICursorSet childSet;
    childSet.SetCount(10);
    // The two sets fill different zones, so the cursor that comes back tells which set it was
    // taken from.
    childSet.SetCursor(UIWidget::ZoneTopLeft, &resize);
    parentSet.Attach(nullptr);
    childSet.Attach(nullptr);
    {
        TestContainer parent;
        parent.SetSize({300, 300});
        parent.SetCursorSet(&parentSet);
        TestWidget* widget = AddChild(parent, {10, 10, 110, 110});
        widget->SetCursor(&own);
        widget->SetCursorSet(&childSet);
        widget->SetUserMovable(true);
        widget->SetUserResizable(true);
        EXPECT_EQ(widget->GetCursor(), &own);
        widget->HandleUserMoveResize(Mouse(UIMessageLeftDown, 1, 1));
        // While an operation runs, the cursor of its zone goes before the widget's own.
        EXPECT_EQ(widget->GetCursor(), &resize);
        widget->HandleUserMoveResize(Mouse(UIMessageLeftUp, 1, 1));
        widget->HandleUserMoveResize(Mouse(UIMessageLeftDown, 50, 50));
        EXPECT_EQ(widget->GetCursor(), &move); // the own set has none: the parent's
        EXPECT_EQ(widget->GetCursorFromSet(10), nullptr);
        EXPECT_EQ(widget->GetCursorFromSet(-1), nullptr);
    }
    // Read after the inner scope, once the widgets are gone: what is left is the hold taken at the
    // top.
    EXPECT_EQ(own.GetReferenceCount(), 1);
    EXPECT_EQ(childSet.GetReferenceCount(), 1);
}

TEST_F(UIWidgetInput, DraggableAndContextWidgetsAreFoundUpTheParents)
{
    TestContainer outer;
    auto* page = AddChild<TestContainer>(outer, {0, 0, 50, 50});
    TestWidget* child = AddChild(*page, {0, 0, 10, 10});
    EXPECT_EQ(child->GetDraggableWidget(), nullptr);
    outer.SetDragable(true);
    // The drag lookup climbs through parents that are not draggable and needs no flag on the way.
    EXPECT_EQ(child->GetDraggableWidget(), &outer);

    EXPECT_EQ(child->GetContextWidget(), nullptr);
    outer.SetContextCapable(true);
    EXPECT_EQ(child->GetContextWidget(), nullptr); // the chain needs ContextToParent at each step
    child->SetContextToParent(true);
    // The child now passes the search to the page, but the page is neither capable nor passing it
    // on, so the search ends there.
    EXPECT_EQ(child->GetContextWidget(), nullptr);
    page->SetContextToParent(true);
    EXPECT_EQ(child->GetContextWidget(), &outer);
    page->SetContextCapable(true);
    // The nearest capable widget wins, even though the page also passes to its parent.
    EXPECT_EQ(child->GetContextWidget(), page);
}

TEST_F(UIWidgetInput, AcceptsDragTypeSplitsEntries)
{
    TestWidget widget;
    EXPECT_FALSE(widget.AcceptsDragType(u"Item"));
    // Commas part the entries and blanks around them are dropped. Quotes protect commas and spaces
    // and are then removed, with text after the closing quote joined on, so 'a,b'c becomes a,bc.
    // The empty entry between the two commas does not make an empty type acceptable.
    widget.SetProperty("DragAccepts", u"item, \"Big Gun\",'a,b'c  ,,ammo");
    // Case is ignored, but the whole entry must match: "Big" is not enough for "Big Gun".
    const struct {
        const char16_t* type;
        bool accepted;
    } cases[] = {
        {u"ITEM", true}, {u"Big Gun", true}, {u"a,bc", true},   {u"ammo", true},
        {u"Big", false}, {u"", false},       {u"item,", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(widget.AcceptsDragType(c.type), c.accepted) << UIWideToNarrow(c.type);
}

TEST_F(UIWidgetInput, HitTestingIncludesEdgesAndNeedsInput)
{
    TestWidget widget;
    widget.SetSize({20, 10});
    widget.SetRotation(0.25f); // drawing only
    // With true as the second argument, a widget must be enabled and take input to be found; with
    // false, a disabled one is found too.
    EXPECT_EQ(widget.GetWidgetFromPoint({20, 10}, true), &widget);
    EXPECT_EQ(widget.GetWidgetFromPoint({-1, 5}, false), nullptr);
    EXPECT_EQ(widget.GetWidgetFromPoint({15, 2}, true), &widget); // the unrotated rectangle
    widget.SetEnabled(false);
    EXPECT_EQ(widget.GetWidgetFromPoint({5, 5}, true), nullptr);
    EXPECT_EQ(widget.GetWidgetFromPoint({5, 5}, false), &widget);
    widget.SetEnabled(true);
    widget.SetGetsInput(false);
    EXPECT_EQ(widget.GetWidgetFromPoint({5, 5}, true), nullptr);

    TestWidget flat;
    flat.SetSize({0, 10});
    // Edges count as inside, so a widget of width 0 can still be hit at x = 0 while it has no
    // boundary polygon.
    EXPECT_TRUE(flat.IsPointInside({0, 5}));
    flat.SetProperty("BoundaryPolygon", u"0,0,1,0,0,1");
    EXPECT_FALSE(flat.IsPointInside({0, 0})); // boundaries never hit a widget without area
}

// The dispatch: three overlapping children, front-most first.
class UIWidgetDispatch : public UIWidgetInput {
protected:
    // The child added first is the front-most. All three cover the square from 40 to 50, so a
    // press at (45, 45) passes through them in order until one handles or absorbs it.
    UIWidgetDispatch()
    {
        page.SetSize({100, 100});
        front = AddChild(page, {0, 0, 50, 50}, "front");
        middle = AddChild(page, {0, 0, 50, 50}, "middle");
        back = AddChild(page, {40, 40, 100, 100}, "back");
    }

    TestContainer page;
    // Plain pointers to children that the page holds; they go bad when a test removes the child.
    TestWidget* front;
    TestWidget* middle;
    TestWidget* back;
};

TEST_F(UIWidgetDispatch, UnhandledPressFallsThroughNonAbsorbingChildren)
{
    // Without this the front child would stop the press even though it doesn't handle it.
    front->SetAbsorbsInput(false);
    middle->onMessage = [](TestWidget&, const UIMessage&) { return true; };
    EXPECT_TRUE(page.ProcessMessage(Mouse(UIMessageLeftDown, 45, 45)));
    EXPECT_EQ(front->received.size(), 1u);
    EXPECT_EQ(middle->received.size(), 1u);
    EXPECT_TRUE(back->received.empty());
    EXPECT_EQ(page.pressedChild, middle);
    EXPECT_EQ(page.focusChild, middle);
    EXPECT_EQ(middle->GetReferenceCount(), 2); // the list and the pressed slot

    // An absorbing child stops the search without handling the message.
    middle->onMessage = nullptr;
    front->SetAbsorbsInput(true);
    // The result is false, as nothing handled the press, yet the middle child under the absorbing
    // one is not asked.
    EXPECT_FALSE(page.ProcessMessage(Mouse(UIMessageRightDown, 45, 45)));
    EXPECT_EQ(middle->received.size(), 1u);
    // Focus goes to the child that absorbed the press, even though it did not handle it.
    EXPECT_EQ(page.focusChild, front);
    EXPECT_EQ(page.pressedChild, middle); // only a handled press changes it
}

TEST_F(UIWidgetDispatch, PointsAreTranslatedAndInvisibleOrDisabledChildrenSkipped)
{
    page.SetScrollExtent({100, 200});
    page.SetScrollLocation({0, 10});
    front->SetVisible(false);
    middle->SetEnabled(false);
    page.ProcessMessage(Mouse(UIMessageLeftDown, 45, 35));
    ASSERT_EQ(back->received.size(), 1u);
    // Scroll is added and the child's position taken off: 45 + 0 - 40 = 5 and 35 + 10 - 40 = 5.
    EXPECT_EQ(back->received[0].x, 5);
    EXPECT_EQ(back->received[0].y, 5);
    EXPECT_TRUE(front->received.empty());
    EXPECT_TRUE(middle->received.empty());
    EXPECT_TRUE(page.lastChildWasHit);

    // The polygon is in the child's own coordinates. The local point (5, 5) lies outside this
    // triangle, although it is inside the child's rectangle.
    back->SetProperty("BoundaryPolygon", u"40,40,60,40,60,60");
    page.ProcessMessage(Mouse(UIMessageLeftDown, 45, 35));
    EXPECT_EQ(back->received.size(), 1u); // outside its polygon
    EXPECT_FALSE(page.lastChildWasHit);
}

TEST_F(UIWidgetDispatch, HoverMovesWithEnterAndLeave)
{
    page.ProcessMessage(Mouse(UIMessageMouseMove, 10, 10));
    EXPECT_EQ(page.hoverChild, front);
    EXPECT_TRUE(front->IsHovered());
    // Two messages: the move itself, then the enter it causes.
    ASSERT_EQ(front->received.size(), 2u);
    EXPECT_EQ(front->received[1].type, UIMessageMouseEnter);

    page.ProcessMessage(Mouse(UIMessageMouseMove, 70, 80));
    EXPECT_EQ(page.hoverChild, back);
    EXPECT_FALSE(front->IsHovered());
    EXPECT_EQ(front->received.back().type, UIMessageMouseLeave);
    EXPECT_EQ(front->received.back().x, 0); // at (0, 0)
    EXPECT_EQ(back->received.back().type, UIMessageMouseEnter);
    // In the child's coordinates, 70 - 40 = 30.
    EXPECT_EQ(back->received.back().x, 30);
    // Back to the list's hold alone: the hover slot has let go of the child.
    EXPECT_EQ(front->GetReferenceCount(), 1);

    // Leaving every child: the hover child hears a leave at its local point.
    back->SetProperty("BoundaryPolygon", u"0,0,1,0,0,1");
    page.ProcessMessage(Mouse(UIMessageMouseMove, 70, 80));
    EXPECT_EQ(page.hoverChild, nullptr);
    EXPECT_EQ(back->received.back().type, UIMessageMouseLeave);
    // When the pointer leaves for no other child, the leave carries the local point, whereas the
    // hand-over from front to back above sent (0, 0).
    EXPECT_EQ(back->received.back().x, 30);
    EXPECT_FALSE(back->IsHovered());
    EXPECT_EQ(back->GetReferenceCount(), 1);
}

TEST_F(UIWidgetDispatch, LeaveGoesOnlyToTheHoverChild)
{
    page.ProcessMessage(Mouse(UIMessageMouseMove, 70, 80));
    front->received.clear();
    // The point lies over front, but a leave is sent by who holds the hover, not by position, so
    // back gets it.
    page.ProcessMessage(Mouse(UIMessageMouseLeave, 10, 10));
    EXPECT_TRUE(front->received.empty());
    EXPECT_EQ(back->received.back().type, UIMessageMouseLeave);
}

TEST_F(UIWidgetDispatch, AChildMayLeaveTheListWhileItHandlesAMessage)
{
    front->SetAbsorbsInput(false);
    // After this runs, the front pointer of the fixture no longer refers to a child of the page,
    // so nothing below may use it.
    front->onMessage = [this](TestWidget& self, const UIMessage&) {
        page.RemoveChild(&self); // destroys it once the dispatch lets go
        return false;
    };
    middle->onMessage = [](TestWidget&, const UIMessage&) { return true; };
    // The list shrinks from three to two during the walk. A plain index would step from front past
    // middle to back, and middle would miss the press.
    EXPECT_TRUE(page.ProcessMessage(Mouse(UIMessageLeftDown, 10, 10)));
    EXPECT_EQ(page.GetChildCount(), 2);
    EXPECT_EQ(middle->received.size(), 1u); // the next child was not skipped
    EXPECT_EQ(page.pressedChild, middle);
}
