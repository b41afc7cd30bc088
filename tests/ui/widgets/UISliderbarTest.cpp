// Slider bar: the press, drag and release mapping, continuous and deferred reports, limits and value
// properties, degenerate tracks and ranges, and where the track and thumb are drawn.
#include "ui/widgets/UISliderbar.h"
#include "testkit/ui/ControlJournal.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::RecordingImageStyle;
using Entries = std::vector<std::string>;

namespace {

// The default y of 5 is the middle of the 10 high bar, so horizontal cases need to give x alone.
UIMessage Mouse(int32_t type, int32_t x, int32_t y = 5)
{
    UIMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    return message;
}

class UISliderbarTest : public ::testing::Test {
protected:
    // style and thumb come from their member initializers, which have run before this body.
    UISliderbarTest()
    {
        style->SetImage(UISliderbarStyle::Slider, thumb);
        slider.SetStyle(style);
        // A length of 110 less the thumb of 10 leaves a track of 100. With limits 0 and 100, one
        // pixel is one step.
        slider.SetSize({110, 10});
        slider.SetUpperLimit(100);
        // The script is journalled next to the callback, so each report can be checked on both
        // routes.
        slider.SetProperty("OnChange", u"changed");
        journal.Watch(slider);
    }

    // Presses at the first point, moves through the rest and releases at the last one.
    void Drag(std::initializer_list<int32_t> xs, bool vertical = false)
    {
        // The list must not be empty, since its first and last entries are read without a check.
        const int32_t first = *xs.begin();
        auto at = [&](int32_t type, int32_t c) {
            // For a vertical bar the coordinate goes into y and x stays at 5, the middle of the
            // bar.
            slider.ProcessMessage(vertical ? Mouse(type, 5, c) : Mouse(type, c));
        };
        at(UIMessageLeftDown, first);
        // The loop starts at the first point again, so each drag includes a move to where the
        // press already was. That move must not add a report.
        for (int32_t c : xs)
            at(UIMessageMouseMove, c);
        at(UIMessageLeftUp, *(xs.end() - 1));
    }

    testkit::FreshUIManager fresh;
    testkit::ControlJournal journal;
    UISliderbar slider;
    UISliderbarStyle* style = new UISliderbarStyle;
    RecordingImageStyle* thumb = new RecordingImageStyle({10, 10});
};

// What one report leaves in the journal: the callback first, then the script.
const Entries kChanged = {"OnSliderbarChanged", "script changed"};

TEST_F(UISliderbarTest, PressMapsThePointerOntoTheTrack)
{
    struct Case {
        int32_t x;
        int32_t value;
    };
    // Track 100 long (110 less the thumb); the thumb's middle lands on the pointer.
    for (const Case& c : {Case{55, 50}, Case{3, 0}, Case{5, 0}, Case{6, 1}, Case{105, 100}, Case{400, 100}}) {
        // Resets to a value that no case expects, so each press is a real change. Passing false
        // keeps the reset itself out of the journal.
        slider.SetValue(37, false);
        // The right button drags as well; the other tests use the left one. The value is x less
        // half the thumb, so 55 gives 50, while 3 and 400 are held at the limits 0 and 100.
        EXPECT_TRUE(slider.ProcessMessage(Mouse(UIMessageRightDown, c.x)));
        EXPECT_EQ(slider.GetValue(), c.value) << "x " << c.x;
        EXPECT_TRUE(slider.IsDragging());
        EXPECT_TRUE(slider.ProcessMessage(Mouse(UIMessageRightUp, c.x)));
        EXPECT_FALSE(slider.IsDragging());
    }
    // One report per press for the six cases, and none for the releases.
    EXPECT_EQ(journal.Take().size(), 6 * kChanged.size());
}

TEST_F(UISliderbarTest, DragReportsEveryChangeOrOnceAtTheRelease)
{
    // The second 65 leaves the value at 60 and reports nothing.
    Drag({55, 65, 65, 75});
    EXPECT_EQ(slider.GetValue(), 70);
    Entries threeChanges;
    for (int i = 0; i < 3; ++i)
        threeChanges.insert(threeChanges.end(), kChanged.begin(), kChanged.end());
    EXPECT_EQ(journal.Take(), threeChanges); // 0→50 at the press, then 60 and 70

    slider.SetContinuous(false);
    // The value goes from 70 to 50 at the press, then 60, 70 and back to 50. All of that gives one
    // report.
    Drag({55, 65, 75, 55}); // ends where it started
    EXPECT_EQ(slider.GetValue(), 50);
    EXPECT_EQ(journal.Take(), kChanged);

    // A forced step reports even when not continuous.
    slider.ProcessMessage(Mouse(UIMessageLeftDown, 55));
    // The value was 50 and is 75 at once, since 80 - 5 = 75. The report arrives without waiting
    // for a release, because the second argument forces it.
    slider.DragTo({80, 5}, true);
    EXPECT_EQ(slider.GetValue(), 75);
    EXPECT_EQ(journal.Take(), kChanged);
}

TEST_F(UISliderbarTest, HorizontalDragTruncatesAndVerticalDragRounds)
{
    // A range of 10 over a track of 100: 19 pixels are 1.9 steps.
    slider.SetUpperLimit(10);
    // 24 - 5 = 19 pixels, and 19 * 10 / 100 = 1.9 is cut to 1.
    Drag({5, 24});
    EXPECT_EQ(slider.GetValue(), 1);

    style->SetLayout(UISliderbarStyle::Vertical);
    // Width and height are swapped, so the track is still 100 long and the same 1.9 steps now
    // round to 2.
    slider.SetSize({10, 110});
    slider.SetValue(0, false);
    Drag({5, 24}, true);
    EXPECT_EQ(slider.GetValue(), 2);
}

TEST_F(UISliderbarTest, ValuePropertyClampsAndFiresOnlyOnChange)
{
    EXPECT_TRUE(slider.SetProperty("Value", u"150"));
    EXPECT_EQ(slider.GetValue(), 100);
    EXPECT_EQ(journal.Take(), kChanged);
    // Property names ignore case. The value is already 100, so setting it again succeeds without a
    // report.
    EXPECT_TRUE(slider.SetProperty("value", u"100"));
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_FALSE(slider.SetProperty("Value", u"lots"));
    EXPECT_EQ(slider.GetValue(), 100);

    // Limit properties store as given; the setters pull the value and the other limit along.
    EXPECT_TRUE(slider.SetProperty("LowerLimit", u"120"));
    EXPECT_EQ(slider.GetValue(), 100);
    EXPECT_TRUE(journal.Take().empty());
    // The setter, unlike the property, raises the upper limit and the value to 120 and reports
    // that one change.
    slider.SetLowerLimit(120);
    EXPECT_EQ(slider.GetUpperLimit(), 120);
    EXPECT_EQ(slider.GetValue(), 120);
    EXPECT_EQ(journal.Take(), kChanged);
    // The same from the other side: an upper limit of 90 pulls the lower limit and the value down
    // with it.
    slider.SetUpperLimit(90);
    EXPECT_EQ(slider.GetLowerLimit(), 90);
    EXPECT_EQ(slider.GetValue(), 90);
    EXPECT_EQ(journal.Take(), kChanged);

    UIString text;
    ASSERT_TRUE(slider.GetProperty("ValueUpdateContinuous", text));
    EXPECT_EQ(text, u"true");
    EXPECT_FALSE(slider.SetProperty("ValueUpdateContinuous", u"sometimes"));
}

TEST_F(UISliderbarTest, WithoutRangeOrTrackTheValueRestsAtTheLowerLimit)
{
    // Equal limits leave a range of 0. Whatever the pointer's position, the value must come out as
    // 20 without a division by the range.
    slider.SetProperty("LowerLimit", u"20");
    slider.SetProperty("UpperLimit", u"20");
    slider.ProcessMessage(Mouse(UIMessageLeftDown, 80));
    EXPECT_EQ(slider.GetValue(), 20);
    slider.ProcessMessage(Mouse(UIMessageMouseMove, 10));
    EXPECT_EQ(slider.GetValue(), 20);
    slider.ProcessMessage(Mouse(UIMessageLeftUp, 10));

    // A widget no longer than the thumb leaves no track.
    slider.SetLowerLimit(0);
    slider.SetUpperLimit(100);
    slider.SetSize({10, 10});
    // Starts at 60 without a report, so the 0 that follows can be credited to the press.
    slider.SetValue(60, false);
    slider.ProcessMessage(Mouse(UIMessageLeftDown, 8));
    EXPECT_EQ(slider.GetValue(), 0);
    slider.DragTo({50, 5}, false);
    EXPECT_EQ(slider.GetValue(), 0);
    testkit::RecordingCanvas canvas;
    slider.Render(canvas);
    ASSERT_EQ(thumb->draws.size(), 1u);
    // The thumb fills the whole widget, so it is drawn at the start.
    EXPECT_EQ(thumb->draws[0].offset, (UIPoint{0, 0}));
}

TEST_F(UISliderbarTest, MessagesNeedAStyleAndAThumb)
{
    style->SetImage(UISliderbarStyle::Slider, nullptr);
    // With a style but no thumb image the press counts as handled, yet starts no drag and leaves
    // the value alone. Without a style it is not handled.
    EXPECT_TRUE(slider.ProcessMessage(Mouse(UIMessageLeftDown, 55)));
    EXPECT_FALSE(slider.IsDragging());
    EXPECT_EQ(slider.GetValue(), 0);
    slider.SetStyle(nullptr);
    EXPECT_FALSE(slider.ProcessMessage(Mouse(UIMessageLeftDown, 55)));
}

TEST_F(UISliderbarTest, DrawsTheTrackCentredAndTheThumbAtTheValue)
{
    auto* background = new RecordingImageStyle({20, 4});
    style->SetImage(UISliderbarStyle::Background, background);
    slider.SetSize({110, 10});
    slider.SetValue(25, false);
    testkit::RecordingCanvas canvas;
    slider.Render(canvas);
    ASSERT_FALSE(background->draws.empty());
    EXPECT_EQ(background->draws[0].origin.y, 3); // (10 - 4) / 2
    ASSERT_EQ(thumb->draws.size(), 1u);
    // The thumb's place is passed as an offset, 25 pixels for value 25, while its origin stays at
    // 0.
    EXPECT_EQ(thumb->draws[0].offset, (UIPoint{25, 0}));
    EXPECT_EQ(thumb->draws[0].origin, (UIPoint{0, 0}));

    style->SetLayout(UISliderbarStyle::Vertical);
    slider.SetSize({10, 110});
    slider.SetValue(0, false);
    thumb->draws.clear();
    slider.Render(canvas);
    ASSERT_EQ(thumb->draws.size(), 1u);
    EXPECT_EQ(thumb->draws[0].offset, (UIPoint{0, 0}));
    // Both renders have to restore the canvas state they saved, or the depth would not be back at
    // 0.
    EXPECT_EQ(canvas.GetStateDepth(), 0);
}

TEST(UISliderbarStyleTest, ImagesByPathAndLayout)
{
    testkit::FreshUIManager fresh;
    UINamespace space;
    auto* style = new UISliderbarStyle;
    auto* image = new RecordingImageStyle({4, 4});
    image->SetName("Knob");
    // The style and the image share one namespace, so the bare name Knob resolves from the style.
    space.AddChild(style);
    space.AddChild(image);

    EXPECT_TRUE(style->SetProperty("Slider", u"Knob"));
    EXPECT_EQ(style->GetImage(UISliderbarStyle::Slider), image);
    UIString text;
    ASSERT_TRUE(style->GetProperty("slider", text));
    // Reads back as a path from the root, whatever form was used to set it.
    EXPECT_EQ(text, u"/Knob");
    // A path that does not resolve yet is kept for linking; the image in place stays.
    EXPECT_TRUE(style->SetProperty("Slider", u"Later"));
    EXPECT_EQ(style->GetImage(UISliderbarStyle::Slider), image);
    EXPECT_TRUE(style->SetProperty("Slider", u""));
    EXPECT_EQ(style->GetImage(UISliderbarStyle::Slider), nullptr);

    EXPECT_TRUE(style->SetProperty("Layout", u"vertical"));
    EXPECT_TRUE(style->IsVertical());
    // An unknown word is refused and the layout stays vertical. It reads back with its own
    // capital, although it was set in lower case.
    EXPECT_FALSE(style->SetProperty("Layout", u"diagonal"));
    ASSERT_TRUE(style->GetProperty("Layout", text));
    EXPECT_EQ(text, u"Vertical");
}

} // namespace
