// Progress bar: the progress property, the filled length with steps, and where track and bar are drawn
// along each layout.
#include "ui/widgets/UIProgressbar.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

using testkit::RecordingImageStyle;

namespace {

// Checks a progress bar from its properties down to the pixels it covers. The progress value is
// limited to 0 to 1, FillLength turns it into a length in whole steps, and Render places the bar's
// caps and background from that length. The drawing fixture gives the style recording pictures of
// known sizes, and Span reads back the stretch a picture covered along the axis.
TEST(UIProgressbarTest, ProgressIsClampedAndReadWithThreeDecimals)
{
    testkit::FreshUIManager fresh;
    UIProgressbar bar;
    struct Case {
        const char16_t* text;
        const char16_t* read;
    };
    for (const Case& c : {Case{u"1.5", u"1.000"}, Case{u"-0.2", u"0.000"}, Case{u"0.25", u"0.250"},
                          Case{u"99999999999999999999999999999999999999999999", u"1.000"}}) {
        EXPECT_TRUE(bar.SetProperty("Progress", c.text));
        UIString text;
        ASSERT_TRUE(bar.GetProperty("progress", text));
        EXPECT_EQ(text, c.read);
    }
    EXPECT_FALSE(bar.SetProperty("Progress", u"half"));
    EXPECT_FLOAT_EQ(bar.GetProgress(), 1.0f);

    // "BackgroundColor" is the track's colour; the widget's own background stays untouched.
    EXPECT_TRUE(bar.SetProperty("BackgroundColor", u"#102030"));
    EXPECT_EQ(bar.GetTrackColor(), (UIColor{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(bar.GetBackgroundColor(), (UIColor{0, 0, 0, 0}));
    EXPECT_FALSE(bar.SetProperty("BarBackgroundColor", u"red"));
}

// The product of length and progress is rounded first, then raised to a multiple of the step, and
// cut to the available length last. The cut has to follow the step, or the bar could grow longer
// than its track.
TEST(UIProgressbarTest, FillRoundsUpToWholeStepsWithinTheAvailableLength)
{
    struct Case {
        int32_t available;
        float progress;
        int32_t step;
        int32_t fill;
    };
    for (const Case& c : {
             Case{95, 0.5f, 10, 50},                       // 47.5 rounds to even 48, then up to 50
             Case{95, 0.99f, 10, 95},                      // 94 goes up to 100 and is cut to 95
             Case{95, 0.5f, 1, 48}, Case{95, 0.5f, 0, 48}, // a step below 1 counts as 1
             Case{95, 0.5f, -5, 48}, Case{95, 0.0f, 10, 0},
             Case{-4, 0.5f, 10, 0}, // caps longer than the widget
         }) {
        EXPECT_EQ(UIProgressbar::FillLength(c.available, c.progress, c.step), c.fill)
            << c.available << " " << c.progress << " " << c.step;
    }
}

class UIProgressbarDrawing : public ::testing::Test {
protected:
    UIProgressbarDrawing()
    {
        // The style is a member initialised with new, so it exists by the time the constructor
        // body runs.
        bar.SetStyle(style);
        // Track caps 4 long, bar caps 3, backgrounds 5.
        const int32_t sizes[UIProgressbarStyle::ImageCount] = {4, 5, 4, 3, 5, 3};
        for (int i = 0; i < UIProgressbarStyle::ImageCount; ++i) {
            images[i] = new RecordingImageStyle({sizes[i], sizes[i]});
            images[i]->Attach(nullptr); // the test takes images out of the style and puts them back
            style->SetImage(i, images[i]);
        }
    }

    ~UIProgressbarDrawing() override
    {
        // Gives back the reference taken in the constructor; it is also held for pictures that a
        // test has removed from the style.
        for (RecordingImageStyle* image : images)
            image->Detach(nullptr);
    }

    // Where the image's draws begin and end along the axis, in widget coordinates.
    static std::pair<int32_t, int32_t> Span(const RecordingImageStyle* image, bool vertical)
    {
        // The start values lie beyond any coordinate used here, so the first draw replaces both. A
        // picture that was never drawn returns them as they are, with low above high, and matches
        // no expected pair.
        int32_t low = 1 << 30;
        int32_t high = -(1 << 30);
        for (const auto& d : image->draws) {
            // A draw's position is the canvas origin at that moment plus the offset passed with
            // it; either one alone would not be a widget coordinate.
            const int32_t at = vertical ? d.origin.y + d.offset.y : d.origin.x + d.offset.x;
            low = std::min(low, at);
            high = std::max(high, at + (vertical ? image->GetHeight() : image->GetWidth()));
        }
        return {low, high};
    }

    testkit::FreshUIManager fresh;
    UIProgressbar bar;
    UIProgressbarStyle* style = new UIProgressbarStyle;
    RecordingImageStyle* images[UIProgressbarStyle::ImageCount] = {};
    testkit::RecordingCanvas canvas;
};

TEST_F(UIProgressbarDrawing, HorizontalBarStartsAtTheLeftInItsOwnColour)
{
    bar.SetSize({100, 4});
    bar.SetProgress(0.0f);
    bar.SetBarColor({10, 20, 30, 255});
    style->SetStepSize(1);
    bar.Render(canvas);
    // Progress 0 still shows the bar's two caps.
    EXPECT_EQ(Span(images[UIProgressbarStyle::BarStartCap], false), std::make_pair(0, 3));
    EXPECT_EQ(Span(images[UIProgressbarStyle::BarEndCap], false), std::make_pair(5, 8));
    EXPECT_EQ(Span(images[UIProgressbarStyle::EndCap], false), std::make_pair(96, 100));
    EXPECT_EQ(canvas.CallsOf(testkit::RecordedCall::Flush).size(), 1u);
    // The bar's quads come after the flush, in the bar colour.
    const auto& calls = canvas.Calls();
    // back() on an empty list is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().color, (UIColor{10, 20, 30, 255}));
    EXPECT_EQ(canvas.GetStateDepth(), 0);

    bar.SetProgress(0.5f);
    // Recorded draws pile up over several renders, and Span would join the old position with the
    // new one.
    images[UIProgressbarStyle::BarEndCap]->draws.clear();
    bar.Render(canvas);
    // 92 * 0.5 = 46 filled, so the bar ends at 54 and its end cap starts at 51.
    EXPECT_EQ(Span(images[UIProgressbarStyle::BarEndCap], false), std::make_pair(51, 54)); // 46 + 8 - 3
}

TEST_F(UIProgressbarDrawing, VerticalBarFillsFromTheBottomUnlessInverted)
{
    style->SetLayout(UIProgressbarStyle::Vertical);
    bar.SetSize({4, 100});
    bar.SetProgress(0.25f);
    // Without caps the whole 100 is available. A quarter fills 25, which covers 75 to 100 when
    // measured from the bottom.
    for (int i : {UIProgressbarStyle::StartCap, UIProgressbarStyle::EndCap, UIProgressbarStyle::BarStartCap,
                  UIProgressbarStyle::BarEndCap})
        style->SetImage(i, nullptr);
    bar.Render(canvas);
    EXPECT_EQ(Span(images[UIProgressbarStyle::BarBackground], true), std::make_pair(75, 100));

    // With caps the bar still ends on the bottom edge: 92 available, 23 filled, 31 long.
    for (int i : {UIProgressbarStyle::StartCap, UIProgressbarStyle::EndCap, UIProgressbarStyle::BarStartCap,
                  UIProgressbarStyle::BarEndCap})
        style->SetImage(i, images[i]);
    images[UIProgressbarStyle::BarStartCap]->draws.clear();
    images[UIProgressbarStyle::BarEndCap]->draws.clear();
    bar.Render(canvas);
    // The bar of 31 starts at 100 - 31 = 69, so its start cap is the upper one and its end cap
    // touches the bottom edge.
    EXPECT_EQ(Span(images[UIProgressbarStyle::BarStartCap], true), std::make_pair(69, 72));
    EXPECT_EQ(Span(images[UIProgressbarStyle::BarEndCap], true), std::make_pair(97, 100));

    style->SetInverted(true);
    images[UIProgressbarStyle::BarEndCap]->draws.clear();
    bar.Render(canvas);
    // Inverted, the same 31 are measured from the top, and the end cap covers the last three of
    // them.
    EXPECT_EQ(Span(images[UIProgressbarStyle::BarEndCap], true), std::make_pair(28, 31));
    EXPECT_EQ(canvas.GetStateDepth(), 0);
}

TEST(UIProgressbarStyleTest, PropertiesFailWithoutChange)
{
    testkit::FreshUIManager fresh;
    UIProgressbarStyle style;
    EXPECT_TRUE(style.SetProperty("StepSize", u"10"));
    EXPECT_FALSE(style.SetProperty("StepSize", u"ten"));
    // The refused text has left the earlier value in place.
    EXPECT_EQ(style.GetStepSize(), 10);
    EXPECT_TRUE(style.SetProperty("Inverted", u"TRUE"));
    // Boolean text is "true" or "false" in any case; other words are refused.
    EXPECT_FALSE(style.SetProperty("Inverted", u"yes"));
    EXPECT_TRUE(style.IsInverted());
    UIPropertyNameSet names;
    style.GetPropertyNames(names);
    for (const char* name :
         {"StepSize", "Bar.StartCap", "Bar.Background", "Bar.EndCap", "Layout", "Inverted"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

} // namespace
