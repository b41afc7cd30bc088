// Widget drawing: children order, opacity, clipping, scrolling, rotation and colour; the background with and
// without state rectangle styles and their selection; three-part strips.
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIClock.h"

#include <gtest/gtest.h>

using testkit::RecordedCall;
using testkit::RecordingCanvas;
using testkit::TestContainer;
using testkit::TestWidget;

namespace {

// Fills its whole content with the state colour, so that where and how it was drawn shows in the record.
class FillingWidget : public TestWidget {
public:
    // The base call keeps the renders counter going. The fill starts at the widget's own (0, 0)
    // and covers its size without an image, so the recorded quad shows the origin, clip and colour
    // that the canvas had at that moment.
    void Render(UICanvas& canvas) override
    {
        TestWidget::Render(canvas);
        canvas.BltFrom(nullptr, {0, 0}, {0, 0}, GetSize());
    }
};

class UIWidgetRendering : public ::testing::Test {
protected:
    // The page takes the new child and the returned pointer is only for setting it up. The order
    // of the calls counts: the child added first is the front one and is drawn last.
    FillingWidget* Add(UIRect rect)
    {
        auto* child = new FillingWidget;
        page.AddChild(child);
        child->SetRect(rect);
        return child;
    }

    std::vector<std::string> Transcript() const { return canvas.Transcript(); }

    // Members are destroyed in reverse order, so the page and its children go first, then the
    // canvas, and the manager last.
    testkit::FreshUIManager fresh;
    RecordingCanvas canvas;
    TestContainer page;
};

} // namespace

// Five children cover the ways a child is drawn or left out. Hidden and fully transparent ones are
// skipped before the flush, so they leave no entry; the empty one is flushed first and then found
// to have nothing to draw.
TEST_F(UIWidgetRendering, ChildrenDrawLastToFirstWithOpacityScrollAndColour)
{
    FillingWidget* front = Add({10, 10, 30, 30});
    front->SetOpacity(0.5f);
    front->SetColor({255, 0, 0, 0});
    FillingWidget* scrolled = Add({0, 0, 100, 100});
    scrolled->SetScrollExtent({100, 200});
    scrolled->SetScrollLocation({0, 5});
    FillingWidget* hidden = Add({0, 0, 10, 10});
    hidden->SetVisible(false);
    FillingWidget* transparent = Add({0, 0, 10, 10});
    transparent->SetOpacity(0.0f);
    FillingWidget* empty = Add({0, 0, 0, 10});

    // The canvas's own opacity multiplies with the child's. For the front child 0.5 * 0.5 * 255 =
    // 63.75 gives 64, and for the scrolled one 0.5 * 255 = 127.5 gives 128.
    canvas.SetOpacity(0.5f);
    UIObjectList children;
    page.GetChildren(children);
    page.RenderChildren(canvas, children);
    // The scrolled child's 100 x 100 fill moves up by 5 and is cut at the top edge, leaving rows 0
    // to 95. The front child turns red, but its alpha comes from the opacity, not from the 0 in
    // its colour.
    EXPECT_EQ(Transcript(),
              (std::vector<std::string>{
                  "Flush", // the empty child: flushed, then clipped away
                  "Flush",
                  "Quad - (0,0)(100,0)(0,95)(100,95) uv(0,0)(0,0)(0,0)(0,0) rgba 255,255,255,128",
                  "Flush",
                  "Quad - (10,10)(30,10)(10,30)(30,30) uv(0,0)(0,0)(0,0)(0,0) rgba 255,0,0,64",
              }));
    EXPECT_EQ(hidden->renders + transparent->renders + empty->renders, 0);
    // Drawing the children must hand the canvas back as it was: no state left on the stack, the
    // origin at 0 and the alpha of the caller's opacity.
    EXPECT_EQ(canvas.GetStateDepth(), 0);
    EXPECT_EQ(canvas.GetState().originX, 0);
    EXPECT_EQ(canvas.GetState().colorA, 128);
}

// A rotated child needs the transform switched on around its own drawing only. The plain child is
// behind the switch-off in the record, which shows that the rotation does not leak into the next
// sibling.
TEST_F(UIWidgetRendering, RotationTurnsAboutTheCentreAndIsSwitchedOffAfterwards)
{
    FillingWidget* plain = Add({0, 0, 10, 10});
    FillingWidget* turned = Add({20, 20, 40, 30});
    turned->SetRotation(0.5f);
    UIObjectList children;
    page.GetChildren(children);
    page.RenderChildren(canvas, children);

    std::vector<RecordedCall::Kind> kinds;
    for (const RecordedCall& call : canvas.Calls())
        kinds.push_back(call.kind);
    // The turned child was added last and so comes first. The flush before the switch sends off
    // what was collected without the transform.
    EXPECT_EQ(kinds, (std::vector<RecordedCall::Kind>{RecordedCall::Flush, RecordedCall::SetTransformActive,
                                                      RecordedCall::Quad, RecordedCall::SetTransformActive,
                                                      RecordedCall::Flush, RecordedCall::Quad}));
    // Half a turn about (30, 25): the far corner lands on the near one.
    const RecordedCall& quad = canvas.Calls()[2];
    // Corner 0 was (20, 20) and corner 3 was (40, 30). Turning by half about the centre swaps
    // them; the tolerance allows for the rounding of the rotation.
    EXPECT_NEAR(quad.corners[0].x, 40, 1e-3);
    EXPECT_NEAR(quad.corners[0].y, 30, 1e-3);
    EXPECT_NEAR(quad.corners[3].x, 20, 1e-3);
    EXPECT_NEAR(quad.corners[3].y, 20, 1e-3);
    EXPECT_FALSE(canvas.Calls()[3].flag);
    EXPECT_EQ(plain->renders, 1);
}

// Without a style the background is a plain fill. It is placed at the scroll location, so that it
// stays under the visible part, and has the widget's size: (3, 4) to (43, 34) for 40 x 30.
TEST_F(UIWidgetRendering, BackgroundFillWithoutStyle)
{
    FillingWidget widget;
    widget.SetSize({40, 30});
    widget.SetScrollExtent({40, 100});
    widget.SetScrollLocation({3, 4});
    widget.SetProperty("BackgroundColor", u"#804020");
    widget.RenderBackground(canvas);
    EXPECT_TRUE(canvas.Calls().empty()); // background opacity 0

    widget.SetProperty("BackgroundOpacity", u"0.5");
    widget.SetProperty("BackgroundTint", u"#80FF00");
    // An uneven blue is put into the state so that the check at the end can tell a restored colour
    // from one merely reset to white.
    canvas.GetState().colorB = 200;
    widget.RenderBackground(canvas);
    // Colour and tint multiply per channel: 128 * 128 / 255 gives 64, 64 * 255 / 255 stays 64, and
    // 32 * 0 is 0. The alpha is the opacity byte, 128.
    EXPECT_EQ(Transcript(), (std::vector<std::string>{
                                "Quad - (3,4)(43,4)(3,34)(43,34) uv(0,0)(0,0)(0,0)(0,0) rgba 64,64,0,128",
                            }));
    const UICanvasState& state = canvas.GetState();
    EXPECT_EQ((UIColor{state.colorR, state.colorG, state.colorB, state.colorA}),
              (UIColor{255, 255, 200, 255}));
    EXPECT_EQ(state.opacity, 1.0f);
}

// The style gets the whole scroll extent, not the widget's size. The plain fill is added only
// while the style has no centre part, since the centre covers the same area.
TEST_F(UIWidgetRendering, BackgroundStyleDrawsOverTheScrollExtentAndFillsOnlyWithoutACentre)
{
    auto* frame = new testkit::RecordingRectangleStyle;
    FillingWidget widget;
    widget.SetSize({40, 30});
    widget.SetScrollExtent({40, 90});
    widget.GetStateRectangleStyles().SetStyle(UIStateRectangleStyles::Default, frame);
    // The clock's value is passed on to the style as its ticks, so moving it to 7 makes the value
    // recognisable.
    UIClock::Instance().Advance(7);

    widget.RenderBackground(canvas);
    EXPECT_TRUE(frame->renders.empty()); // background opacity 0 draws no style either

    widget.SetBackgroundOpacity(1.0f);
    widget.RenderBackground(canvas);
    ASSERT_EQ(frame->renders.size(), 1u);
    EXPECT_EQ(frame->renders[0].ticks, 7);
    EXPECT_EQ(frame->renders[0].size, (UIPoint{40, 90}));
    EXPECT_EQ(canvas.CallsOf(RecordedCall::Quad).size(), 1u); // the fill under a style without a centre

    frame->SetPart(UIRectangleStyle::Center, new testkit::RecordingImageStyle({4, 4}));
    // Only the canvas is cleared. The style keeps its own record, which is why it holds two
    // renders after the next call.
    canvas.Clear();
    widget.RenderBackground(canvas);
    EXPECT_EQ(frame->renders.size(), 2u);
    // Only the centre's 4 x 4 tiles, 10 across and 23 down the scroll extent: no fill.
    const auto quads = canvas.CallsOf(RecordedCall::Quad);
    // 40 / 4 = 10 tiles across and 90 / 4 = 22.5, rounded up to 23, down: 230 quads.
    EXPECT_EQ(quads.size(), 230u);
    // The plain fill would be 40 wide, so a width of at most 4 proves that it is not among the
    // quads.
    for (const RecordedCall& quad : quads)
        EXPECT_LE(quad.corners[3].x - quad.corners[0].x, 4.0f);
}

// Each row gives a widget state and the slots that are filled, and names the style that must win.
// A combined slot such as DisabledActivated goes before its single ones, Disabled before
// Activated, Activated before hover, and hover before focus. If no slot for the state is filled,
// Default is used.
TEST(UIStateRectangleStyles, SelectionRules)
{
    testkit::FreshUIManager fresh;
    using S = UIStateRectangleStyles;
    testkit::RecordingRectangleStyle own[S::Count];
    testkit::RecordingRectangleStyle fallbackMouseOver;
    // The styles are plain array elements, not heap objects. The test takes a reference to each,
    // so that the count does not reach zero when a set lets go of them.
    for (auto& style : own)
        style.Attach(nullptr);
    fallbackMouseOver.Attach(nullptr);

    // These bits exist only to write the table compactly; the loop turns them into calls on the
    // widget, so they need not match the widget's own flags.
    enum : uint32_t { Disabled = 1, Hover = 2, Focused = 4, Activated = 8 };
    const struct {
        uint32_t state;
        std::vector<int> ownSlots;
        bool fallback;
        int expected; // a slot of the own set, -1 for the fallback's style, -2 for none
    } cases[] = {
        {Disabled | Hover, {S::MouseOver, S::Default}, false, S::MouseOver},
        {Disabled | Activated, {S::Disabled, S::Activated}, false, S::Disabled},
        {Disabled | Activated, {S::DisabledActivated, S::Disabled}, false, S::DisabledActivated},
        {Disabled | Activated, {S::Activated, S::Default}, false, S::Activated},
        {Hover | Activated | Focused, {S::Activated, S::MouseOverSelected}, false, S::Activated},
        {Hover | Activated, {S::MouseOverActivated, S::Activated}, false, S::MouseOverActivated},
        {Hover | Focused, {S::MouseOverSelected, S::MouseOver}, false, S::MouseOverSelected},
        {Hover | Focused, {S::Selected, S::MouseOver}, false, S::MouseOver},
        {Focused | Activated, {S::Selected, S::Activated}, false, S::Activated},
        {Focused, {S::Selected, S::Default}, false, S::Selected},
        {0, {S::MouseOver}, false, -2},
        {Hover, {}, true, -1},
        {Hover, {S::Default}, true, S::Default}, // the own default beats the fallback's state entry
        {0, {}, true, -2},
    };
    // The widget and both sets are new for each row, so no slot or flag carries over, and the sets
    // have released their styles by the end of the row.
    for (const auto& c : cases) {
        TestWidget widget;
        widget.SetEnabled((c.state & Disabled) == 0);
        widget.SetFlag(UIWidget::FlagHover, (c.state & Hover) != 0);
        widget.SetFocused((c.state & Focused) != 0);
        widget.SetFlag(UIWidget::FlagActivated, (c.state & Activated) != 0);
        S set;
        for (int slot : c.ownSlots)
            set.SetStyle(slot, &own[slot]);
        S fallback;
        fallback.SetStyle(S::MouseOver, &fallbackMouseOver);
        const UIRectangleStyle* expected = c.expected >= 0    ? &own[c.expected]
                                           : c.expected == -1 ? &fallbackMouseOver
                                                              : nullptr;
        // The fallback set is asked only when the own set yields nothing, its Default included. It
        // has only a MouseOver style, so it cannot help a widget without hover.
        EXPECT_EQ(set.SelectRectangleStyle(widget, c.fallback ? &fallback : nullptr), expected)
            << "state " << c.state << " expected " << c.expected;
    }
    // Only the test's own references remain, so neither the sets nor the selection kept one.
    for (const auto& style : own)
        EXPECT_EQ(style.GetReferenceCount(), 1);
}

// The middle is laid between the caps, from 8 to 50 - 6 = 44. Its 10 wide tiles start at 8, 18, 28
// and 38, the last one cut to 6. The middle is drawn before the caps, and the tint's alpha of 0
// plays no part.
TEST_F(UIWidgetRendering, HorizontalStripTilesTheMiddleUpToTheEndCap)
{
    testkit::RecordingImageStyle start({8, 10});
    testkit::RecordingImageStyle middle({10, 10});
    testkit::RecordingImageStyle end({6, 10});
    FillingWidget widget;
    widget.SetSize({100, 10});
    const UIColor tint{10, 20, 30, 0};
    widget.DrawStripHorizontal(canvas, 50, &start, &middle, &end, &tint);
    EXPECT_EQ(Transcript(), (std::vector<std::string>{
                                "Quad - (8,0)(18,0)(8,10)(18,10) uv(0,0)(0,0)(0,0)(0,0) rgba 10,20,30,255",
                                "Quad - (18,0)(28,0)(18,10)(28,10) uv(0,0)(0,0)(0,0)(0,0) rgba 10,20,30,255",
                                "Quad - (28,0)(38,0)(28,10)(38,10) uv(0,0)(0,0)(0,0)(0,0) rgba 10,20,30,255",
                                "Quad - (38,0)(44,0)(38,10)(44,10) uv(0,0)(0,0)(0,0)(0,0) rgba 10,20,30,255",
                                "Quad - (0,0)(8,0)(0,10)(8,10) uv(0,0)(0,0)(0,0)(0,0) rgba 10,20,30,255",
                                "Quad - (44,0)(50,0)(44,10)(50,10) uv(0,0)(0,0)(0,0)(0,0) rgba 10,20,30,255",
                            }));
    EXPECT_EQ(middle.draws.size(), 5u); // the fifth tile lies under the end cap and is clipped away
    EXPECT_EQ(canvas.GetStateDepth(), 0);
    EXPECT_EQ(canvas.GetState().colorR, 255);

    // Shorter than the two caps: only the middle part is drawn.
    start.draws.clear();
    middle.draws.clear();
    end.draws.clear();
    // The caps need 8 + 6 = 14, more than the length of 10.
    widget.DrawStripHorizontal(canvas, 10, &start, &middle, &end);
    EXPECT_TRUE(start.draws.empty());
    EXPECT_TRUE(end.draws.empty());
    EXPECT_EQ(middle.draws.size(), 1u);
}

// The same strip drawn downwards and from the bottom up. The offsets are relative to the origin in
// force, which is why the first middle tile has offset 0 although it is drawn at y = 4, below the
// start cap.
TEST_F(UIWidgetRendering, VerticalStrips)
{
    testkit::RecordingImageStyle start({10, 4});
    testkit::RecordingImageStyle middle({10, 10});
    testkit::RecordingImageStyle end({10, 6});
    FillingWidget widget;
    widget.SetSize({10, 100});
    UIClock::Instance().Advance(3);

    auto offsets = [](const testkit::RecordingImageStyle& image) {
        std::vector<int32_t> ys;
        for (const auto& drawn : image.draws)
            ys.push_back(drawn.offset.y);
        return ys;
    };
    widget.DrawStripVertical(canvas, 35, &start, &middle, &end);
    // After the start cap 35 - 4 = 31 remain, so tiles begin at 0, 10, 20 and 30 and the next one
    // would begin past the end.
    EXPECT_EQ(offsets(middle), (std::vector<int32_t>{0, 10, 20, 30}));
    EXPECT_EQ(middle.draws[0].origin, (UIPoint{0, 4}));
    EXPECT_EQ(middle.draws[0].ticks, 3);
    // The end cap sits against the far end: 35 - 6 = 29.
    EXPECT_EQ(offsets(end), (std::vector<int32_t>{29}));

    middle.draws.clear();
    end.draws.clear();
    widget.DrawStripVerticalFromBottom(canvas, 35, &start, &middle, &end);
    // From the bottom the first tile starts at 35 - 10 = 25 and each further one is 10 higher,
    // until the tile at -5 reaches over the top.
    EXPECT_EQ(offsets(middle), (std::vector<int32_t>{25, 15, 5, -5}));
    middle.draws.clear();
    start.draws.clear();
    end.draws.clear();
    widget.DrawStripVerticalFromBottom(canvas, 5, &start, &middle, &end);
    // With a length of 5 a single tile at 5 - 10 = -5 is enough, and the end cap lands at 5 - 6 =
    // -1.
    EXPECT_EQ(offsets(middle), (std::vector<int32_t>{-5}));
    EXPECT_EQ(offsets(start), (std::vector<int32_t>{0})); // caps whatever the length
    EXPECT_EQ(offsets(end), (std::vector<int32_t>{-1}));

    // Missing parts are simply left out.
    widget.DrawStripVertical(canvas, 35, nullptr, nullptr, nullptr);
    EXPECT_EQ(canvas.GetStateDepth(), 0);
}

// The right and bottom edges do not belong to a rectangle, so two that share only an edge have no
// overlap. The first argument is cut down in place on success and keeps its value on failure.
TEST(UIWidgetIntersectRect, TouchingEdgesDoNotOverlap)
{
    const struct {
        UIRect rect;
        UIRect other;
        bool overlaps;
        UIRect result;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {-5, 2, 50, 3}, true, {0, 2, 10, 3}},
    };
    for (const auto& c : cases) {
        // The call writes into its first argument, so the row is copied first.
        UIRect rect = c.rect;
        EXPECT_EQ(UIWidget::IntersectRect(rect, c.other.left, c.other.top, c.other.right, c.other.bottom),
                  c.overlaps);
        EXPECT_EQ(rect, c.result);
    }
}
