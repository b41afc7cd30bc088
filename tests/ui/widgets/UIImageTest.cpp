// Pictures: fragments cut and scaled into blits, composed frames, the animation of image styles, and the
// image widget with its style or source area.
#include "ui/widgets/UIImage.h"
#include "testkit/ui/BlitRecorder.h"
#include "testkit/ui/FakeTextureCanvas.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"
#include "ui/widgets/UIImageStyle.h"

#include <gtest/gtest.h>

#include <optional>

using testkit::BlitRecorder;
using Lines = std::vector<std::string>;

namespace {

// The frame has no source until the caller names one, and a blit without a source shows up as "-"
// in the transcripts. The frame is allocated here and the caller must put it under a parent.
UIImageFrame* MakeFrame(UIRect source, UIPoint offset = {}, int32_t duration = 1)
{
    auto* frame = new UIImageFrame;
    frame->SetSourceRect(source);
    frame->SetOffset(offset);
    frame->SetDuration(duration);
    return frame;
}

// The canvas name "atlas" resolves through the factory registered here, and the drawing is read
// back from the recorder as text lines.
class UIPictures : public ::testing::Test {
protected:
    UIPictures()
    {
        factory.AddImage("atlas", 256, 128);
        UIManager::Instance().AddCanvasFactory(&factory);
    }

    // Comes before the other members, so the manager is fresh by the time the constructor
    // registers the factory with it.
    testkit::FreshUIManager fresh;
    testkit::FakeCanvasFactory factory;
    BlitRecorder canvas;
};

} // namespace

TEST_F(UIPictures, FragmentCutsToTheClipScalesAndKeepsTheSourcePoint)
{
    const struct {
        UIRect source;
        UIPoint offset;
        UIRect clip;
        // Applied after the cut, to both place and size: at scale 2, the place 4 becomes 8 and the
        // size 12 becomes 24.
        float scale;
        // This size cuts further and does not stretch: 16 texels with a size of 10 give a blit of
        // 10 without a scale. With an offset of 4 and a width of 4 nothing remains, as the
        // fragment starts where the area ends.
        std::optional<UIPoint> size; // DrawScaled when given
        Lines expected;
    } cases[] = {
        {{0, 0, 16, 16}, {4, 4}, {0, 0, 16, 16}, 1.0f, {}, {"atlas src(0,0) at(4,4) size(12,12)"}},
        {{0, 0, 16, 16}, {4, 4}, {0, 0, 16, 16}, 2.0f, {}, {"atlas src(0,0) at(8,8) size(24,24) scale(2,2)"}},
        // Only touching the clip's edge: nothing.
        {{0, 0, 16, 16}, {0, 0}, {16, 0, 32, 16}, 1.0f, {}, {}},
        {{0, 0, 16, 16}, {0, 0}, {0, 16, 16, 32}, 1.0f, {}, {}},
        // A clip inside the placed rectangle moves the source point.
        {{32, 32, 48, 48}, {0, 0}, {36, 40, 44, 48}, 1.0f, {}, {"atlas src(36,40) at(0,0) size(8,8)"}},
        {{0, 0, 16, 16},
         {0, 0},
         {0, 0, 16, 16},
         1.0f,
         UIPoint{10, 10},
         {"atlas src(0,0) at(0,0) size(10,10)"}},
        {{0, 0, 16, 16}, {4, 4}, {0, 0, 16, 16}, 1.0f, UIPoint{4, 30}, {}},
        // Halves round to even: 3 x 1.5 = 4.5 gives 4, 5 x 1.5 = 7.5 gives 8.
        {{0, 0, 3, 5}, {0, 0}, {0, 0, 3, 5}, 1.5f, {}, {"atlas src(0,0) at(0,0) size(4,8) scale(1.5,1.5)"}},
    };
    for (const auto& c : cases) {
        UIImageFragment fragment;
        ASSERT_TRUE(fragment.SetProperty("Source", u"atlas"));
        fragment.SetSourceRect(c.source);
        fragment.SetOffset(c.offset);
        // The recorder is shared by the cases, so the blits of the one before have to go.
        canvas.blits.clear();
        canvas.SetScale(c.scale, c.scale);
        if (c.size)
            fragment.DrawScaled(canvas, c.clip, *c.size);
        else
            fragment.Draw(canvas, c.clip);
        EXPECT_EQ(canvas.BlitTranscript(), c.expected)
            << c.source.left << "," << c.clip.left << " x" << c.scale;
    }
}

TEST_F(UIPictures, FragmentProperties)
{
    UINamespace root;
    root.Attach(nullptr);
    auto* fragment = new UIImageFragment;
    root.AddChild(fragment);
    UIString value;
    // Reading a rectangle that was not given succeeds with an empty text; a missing Source, at the
    // end of this test, makes the read fail instead.
    EXPECT_TRUE(fragment->GetProperty("SourceRect", value));
    EXPECT_EQ(value, u"");
    EXPECT_FALSE(fragment->SetProperty("SourceRect", u"nonsense"));
    // A refused text must not mark the rectangle as given.
    EXPECT_FALSE(fragment->IsSourceRectGiven());
    EXPECT_TRUE(fragment->SetProperty("sourcerect", u"1,2,3,4"));
    fragment->GetProperty("SourceRect", value);
    EXPECT_EQ(value, u"1,2,3,4");
    EXPECT_FALSE(fragment->SetProperty("Offset", u"x"));

    // An unknown canvas leaves no source (a solid fill) and keeps the name for Link.
    EXPECT_TRUE(fragment->SetProperty("Source", u"late"));
    EXPECT_EQ(fragment->GetSource(), nullptr);
    fragment->Draw(canvas, {0, 0, 8, 8});
    // The rectangle 1,2,3,4 is 2 by 2. With no offset it is placed at its own coordinates, hence
    // the target (1, 2).
    EXPECT_EQ(canvas.BlitTranscript(), (Lines{"- src(1,2) at(1,2) size(2,2)"}));
    factory.AddImage("late", 8, 8);
    // By now the factory knows "late", and linking from the root looks the kept name up again.
    root.Link();
    ASSERT_NE(fragment->GetSource(), nullptr);
    fragment->GetProperty("Source", value);
    EXPECT_EQ(value, u"late");

    UIImageFragment* copy = static_cast<UIImageFragment*>(fragment->Clone());
    EXPECT_EQ(copy->GetSource(), fragment->GetSource());
    EXPECT_EQ(copy->GetSourceRect(), (UIRect{1, 2, 3, 4}));
    // The copy was not put under a parent, so the test has to destroy it itself.
    copy->Destroy();

    EXPECT_TRUE(fragment->SetProperty("Source", u""));
    EXPECT_EQ(fragment->GetSource(), nullptr);
    // An empty name clears the source together with the remembered name, so there is nothing left
    // to read.
    EXPECT_FALSE(fragment->GetProperty("Source", value));
}

TEST_F(UIPictures, FrameGrowsToItsChildrenAndDrawsThemAtTheirPlaces)
{
    UIImageFrame frame;
    frame.Attach(nullptr);
    auto* left = MakeFrame({0, 0, 8, 8});
    auto* right = MakeFrame({0, 0, 8, 8}, {8, 0});
    left->SetSourceByName(u"atlas");
    right->SetSourceByName(u"atlas");
    EXPECT_TRUE(frame.AddChild(left));
    EXPECT_TRUE(frame.AddChild(right));
    EXPECT_FALSE(frame.AddChild(nullptr));
    UINamespace notAFragment;
    // The refused object lives on the stack, so the frame must not take it over.
    EXPECT_FALSE(frame.AddChild(&notAFragment));
    // The union of 0..8 and 8..16. A rectangle grown this way does not count as given.
    EXPECT_EQ(frame.GetSourceRect(), (UIRect{0, 0, 16, 8}));
    EXPECT_FALSE(frame.IsSourceRectGiven());
    EXPECT_EQ(frame.GetFrame(1), right);
    EXPECT_EQ(frame.GetFrame(2), nullptr);

    frame.DrawFrame(canvas);
    EXPECT_EQ(canvas.BlitTranscript(),
              (Lines{"atlas src(0,0) at(0,0) size(8,8)", "atlas src(0,0) at(8,0) size(8,8)"}));
    canvas.blits.clear();
    // The size cuts and does not stretch: the second child covers 8..16, and a width of 12 leaves
    // it 4.
    frame.DrawFrameScaled(canvas, {12, 8});
    EXPECT_EQ(canvas.BlitTranscript(),
              (Lines{"atlas src(0,0) at(0,0) size(8,8)", "atlas src(0,0) at(8,0) size(4,8)"}));

    // Removing leaves the rectangle; a child that is a frame draws only its own rectangle.
    right->AddChild(MakeFrame({100, 100, 104, 104}));
    EXPECT_TRUE(frame.RemoveChild(left));
    UIImageFragment stranger;
    EXPECT_FALSE(frame.RemoveChild(&stranger));
    // The rectangle does not shrink to the remaining child, which therefore keeps its place at x =
    // 8 in the next drawing.
    EXPECT_EQ(frame.GetSourceRect(), (UIRect{0, 0, 16, 8}));
    canvas.blits.clear();
    frame.DrawFrame(canvas);
    EXPECT_EQ(canvas.BlitTranscript(), (Lines{"atlas src(0,0) at(8,0) size(8,8)"}));

    // A given rectangle is kept when children come.
    UIImageFrame window;
    ASSERT_TRUE(window.SetProperty("SourceRect", u"0,0,4,4"));
    window.AddChild(MakeFrame({0, 0, 8, 8}, {2, 2}));
    EXPECT_EQ(window.GetSourceRect(), (UIRect{0, 0, 4, 4}));
    canvas.blits.clear();
    window.DrawFrame(canvas);
    // The child covers 2..10 in both directions, and the window ends at 4, so a 2 by 2 piece is
    // left.
    EXPECT_EQ(canvas.BlitTranscript(), (Lines{"- src(0,0) at(2,2) size(2,2)"}));
}

// Numbers below the minimum are accepted and raised to 1, while text that is not a number is
// refused and leaves the old value, 7.
TEST(UIImageFrameDuration, BelowOneIsOneAndNonsenseIsRefused)
{
    UIImageFrame frame;
    UIString value;
    for (const char16_t* text : {u"0", u"-5"}) {
        EXPECT_TRUE(frame.SetProperty("Duration", text));
        frame.GetProperty("Duration", value);
        EXPECT_EQ(value, u"1");
    }
    EXPECT_TRUE(frame.SetProperty("Duration", u"7"));
    EXPECT_FALSE(frame.SetProperty("Duration", u"seven"));
    EXPECT_EQ(frame.GetDuration(), 7);
}

// A duration is a weight, not a time: the play time is shared out by weight, at 60 ticks a second.
// The expected frames agree with rounding ticks / play ticks x total weight to the nearest unit,
// halves to even. For weights 1, 1, 2 over 120 ticks, tick 15 gives 0.5, rounded to 0, the first
// frame; tick 45 gives 1.5, rounded to 2, the third. A result past the last unit stays on the last
// frame.
TEST(UIImageStyleAnimation, FrameAtTime)
{
    testkit::FreshUIManager fresh;
    const struct {
        std::vector<int32_t> durations;
        const char16_t* playTime;
        // Without looping, times past the end stay on the last frame, even at tick 6000; with it,
        // tick 60 of a one-second pass is the first frame again.
        bool loop;
        std::vector<std::pair<int32_t, int>> ticksToFrame;
    } cases[] = {
        // Two equal frames in 1 s: the first up to 0.25 s, the second to the end of the pass, then again.
        {{1, 1}, u"1", true, {{0, 0}, {15, 0}, {16, 1}, {45, 1}, {59, 1}, {60, 0}, {76, 1}}},
        {{1, 1}, u"1", false, {{59, 1}, {60, 1}, {6000, 1}}},
        // Weights 1, 1, 2 over 2 s: 0.25 s, 0.5 s, then 1.25 s.
        {{1, 1, 2}, u"2", true, {{15, 0}, {16, 1}, {44, 1}, {45, 2}, {119, 2}, {120, 0}}},
        {{5}, u"0.1", true, {{0, 0}, {1000, 0}}},
        // A play time of 0 cannot divide: the first frame.
        {{1, 1}, u"0", true, {{0, 0}, {30, 0}, {-7, 0}}},
        {{1, 1}, u"0", false, {{30, 0}}},
    };
    for (const auto& c : cases) {
        UIImageStyle style;
        // Keeps the frames in the order of adding, so that the expected index can be compared by
        // pointer.
        std::vector<UIImageFrame*> frames;
        for (int32_t duration : c.durations) {
            frames.push_back(MakeFrame({0, 0, 1, 1}, {}, duration));
            style.AddChild(frames.back());
        }
        ASSERT_TRUE(style.SetProperty("Playtime", c.playTime));
        style.SetLoop(c.loop);
        for (const auto& [ticks, expected] : c.ticksToFrame) {
            const UIImageFrame* frame = nullptr;
            ASSERT_TRUE(style.GetFrameAtTime(ticks, frame));
            EXPECT_EQ(frame, frames[static_cast<size_t>(expected)])
                << "frames " << c.durations.size() << " play " << UIWideToNarrow(c.playTime) << " ticks "
                << ticks;
        }
    }
    UIImageStyle empty;
    const UIImageFrame* frame = nullptr;
    // Without frames there is nothing to return: the call reports failure and the size is zero.
    EXPECT_FALSE(empty.GetFrameAtTime(0, frame));
    EXPECT_EQ(empty.GetSize(), (UIPoint{0, 0}));
}

TEST_F(UIPictures, ImageStyleDrawsItsFrameAtAnOffsetAndKeepsItsFramesInOrder)
{
    UIImageStyle style;
    auto* first = MakeFrame({0, 0, 10, 6});
    auto* second = MakeFrame({20, 0, 26, 6});
    first->SetName("Idle");
    second->SetSourceByName(u"atlas");
    EXPECT_TRUE(style.AddChild(first));
    EXPECT_TRUE(style.AddChild(second));
    auto* fragment = new UIImageFragment;
    EXPECT_FALSE(style.AddChild(fragment));
    // The style refused the fragment because it is not a frame, so it still belongs to the test.
    fragment->Destroy();
    // The style takes its size from its first frame, which is why moving the second one to the
    // front changes it to 6 by 6 below.
    EXPECT_EQ(style.GetSize(), (UIPoint{10, 6}));
    EXPECT_EQ(style.GetChild("idle"), first);

    style.Draw(0, canvas, {5, 7});
    // By default a pass takes one second. With two equal frames, tick 40 is past the change at
    // 0.25 s, so the second frame is drawn, cut to 3 by 3.
    style.DrawScaled(40, canvas, {0, 0}, {3, 3});
    EXPECT_EQ(canvas.BlitTranscript(),
              (Lines{"- src(0,0) at(5,7) size(10,6)", "atlas src(20,0) at(0,0) size(3,3)"}));
    // The offset of the first drawing must not leak: the state stack is empty again and the origin
    // is back at zero.
    EXPECT_EQ(canvas.GetStateDepth(), 0);
    EXPECT_EQ(canvas.GetState().originX, 0);

    UIString value;
    style.GetProperty("Playtime", value);
    EXPECT_EQ(value, u"1.000");
    EXPECT_FALSE(style.SetProperty("Loop", u"maybe"));

    // The front is the start of the list. A child already at an end cannot move further that way,
    // and an object that is not a child cannot move at all.
    EXPECT_FALSE(style.CanMoveChild(first, UIMoveTowardFront));
    EXPECT_TRUE(style.CanMoveChild(first, UIMoveToBack));
    EXPECT_FALSE(style.CanMoveChild(second, UIMoveTowardBack));
    EXPECT_FALSE(style.CanMoveChild(&style, UIMoveToBack));
    EXPECT_TRUE(style.MoveChild(second, UIMoveToFront));
    EXPECT_EQ(style.GetSize(), (UIPoint{6, 6}));
    EXPECT_TRUE(style.RemoveChild(second));
    EXPECT_EQ(style.GetChildCount(), 1);
    EXPECT_EQ(first->GetParent(), &style);
}

// The style is 32 by 32 and the image 64 by 32, so stretching means a scale of 2 across and 1
// down.
TEST_F(UIPictures, ImageStretchesItsStyleOrCutsIt)
{
    auto* style = new UIImageStyle;
    style->AddChild(MakeFrame({0, 0, 32, 32}));
    UIImage image;
    image.SetStyle(style);
    image.SetSize({64, 32});
    EXPECT_FALSE(image.GetsInput());

    // The image style's stored event scripts serve an image without its own.
    testkit::FakeScriptEngine scripts;
    UIManager::Instance().SetScriptEngine(&scripts);
    style->SetProperty("OnHide", u"fade");
    image.SetVisible(false);
    image.SetVisible(true);
    // Hiding runs the script once, and showing the image again adds no run.
    ASSERT_EQ(scripts.runs.size(), 1u);
    EXPECT_EQ(scripts.runs[0].first, "fade");
    // scripts is a local object, so the manager has to let go of it before the test ends.
    UIManager::Instance().SetScriptEngine(nullptr);

    image.Render(canvas);
    EXPECT_EQ(canvas.BlitTranscript(), (Lines{"- src(0,0) at(0,0) size(64,32) scale(2,1)"}));
    const auto switches = canvas.CallsOf(testkit::RecordedCall::SetTransformActive);
    // The transform is switched on for the stretched picture and off again afterwards; with
    // Stretch off, no switch is recorded.
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_TRUE(switches[0].flag);
    EXPECT_FALSE(switches[1].flag);
    EXPECT_EQ(canvas.GetScale().x, 1.0f);

    canvas.blits.clear();
    // Blits and recorded calls are kept apart, so both are cleared before the next drawing.
    canvas.Clear();
    ASSERT_TRUE(image.SetProperty("Stretch", u"false"));
    image.Render(canvas);
    EXPECT_EQ(canvas.BlitTranscript(), (Lines{"- src(0,0) at(0,0) size(32,32)"}));
    EXPECT_TRUE(canvas.CallsOf(testkit::RecordedCall::SetTransformActive).empty());

    // No width: the background only.
    canvas.blits.clear();
    image.SetProperty("BackgroundOpacity", u"1");
    image.SetSize({0, 32});
    image.Render(canvas);
    EXPECT_EQ(canvas.BlitTranscript(), (Lines{"- src(0,0) at(0,0) size(0,32)"}));
}

TEST_F(UIPictures, ImageSourceAreaReadsNoMoreThanItsRectangle)
{
    UIImage image;
    image.SetSize({256, 128});
    ASSERT_TRUE(image.SetProperty("SourceResource", u"atlas"));
    UIString value;
    // The empty text means that no rectangle was given, and the whole 256 by 128 canvas serves as
    // the source.
    image.GetProperty("SourceRect", value);
    EXPECT_EQ(value, u"");
    image.Render(canvas);
    EXPECT_EQ(canvas.BlitTranscript(), (Lines{"atlas src(0,0) at(0,0) size(256,128)"}));

    // This makes the source area 20 by 10, the base for the sizes and scales in the table.
    ASSERT_TRUE(image.SetProperty("SourceRect", u"10,10,30,20"));
    image.GetProperty("SourceRect", value);
    EXPECT_EQ(value, u"10,10,30,20");
    const struct {
        // With stretching, a width of 40 over 20 texels gives a scale of 2, and the recorded size
        // is the scaled one. Without it, each side is the smaller of image and rectangle: 15 by 50
        // gives 15 by 10.
        UIPoint size;
        bool stretch;
        const char* expected;
    } cases[] = {
        {{20, 10}, true, "atlas src(10,10) at(0,0) size(20,10)"},
        {{40, 10}, true, "atlas src(10,10) at(0,0) size(40,10) scale(2,1)"},
        // Larger than the rectangle without stretching: only the rectangle's texels.
        {{50, 50}, false, "atlas src(10,10) at(0,0) size(20,10)"},
        {{15, 50}, false, "atlas src(10,10) at(0,0) size(15,10)"},
    };
    for (const auto& c : cases) {
        canvas.blits.clear();
        image.SetSize(c.size);
        image.SetStretch(c.stretch);
        image.Render(canvas);
        EXPECT_EQ(canvas.BlitTranscript(), (Lines{c.expected}));
    }

    // Removing the mark goes back to the whole canvas; an unknown name keeps its text and no source.
    ASSERT_TRUE(image.SetProperty("SourceRect", u""));
    EXPECT_EQ(image.GetSourceRect(), (UIRect{0, 0, 256, 128}));
    // Accepted although the canvas is unknown; clearing the name further down is what makes
    // reading it fail.
    EXPECT_TRUE(image.SetProperty("SourceResource", u"missing"));
    EXPECT_EQ(image.GetSource(), nullptr);
    image.GetProperty("SourceResource", value);
    EXPECT_EQ(value, u"missing");
    EXPECT_TRUE(image.SetProperty("SourceResource", u""));
    EXPECT_FALSE(image.GetProperty("SourceResource", value));
}
