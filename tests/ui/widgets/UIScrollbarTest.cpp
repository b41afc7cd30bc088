// Scroll bar: thumb geometry, stepping by arrows, track and wheel, clock repeats, thumb drags, sounds and
// drawing by look.
#include "ui/widgets/UIScrollbar.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

namespace {

using TestImage = testkit::RecordingImageStyle;

// A control whose content extent is whatever the test says, smaller than its view included.
class Content : public testkit::TestWidget {
public:
    UIPoint GetScrollExtent() const override { return extent; }
    UIPoint extent;
};

// Counts reports, not distinct locations: a press that moves nothing can still add one.
struct ChangeCounter : UIEventCallback {
    void OnScrollbarChanged(UIWidget*) override { ++changes; }
    int changes = 0;
};

// x is fixed at 8, the middle of the 16 wide bar, because only y matters along a vertical bar.
UIMessage Mouse(int32_t type, int32_t y)
{
    UIMessage message;
    message.type = type;
    message.x = 8;
    message.y = y;
    return message;
}

class UIScrollbarTest : public ::testing::Test {
protected:
    // The sounds and the counter are members declared before the bar, so they outlive it.
    UIScrollbarTest()
    {
        UIManager::Instance().SetSoundCanvas(&sounds);
        style = new UIScrollbarStyle;
        bar.SetStyle(style);
        bar.SetSize({16, 100});
        control = new Content;
        bar.SetControl(control);
        bar.AddCallback(&counter);
        // The default for the tests: a view of 100 over 1000 on a bar 100 long gives a thumb of
        // 10, a last location of 900, and 10 units of location for each pixel.
        Scroll(100, 1000, 0);
    }
    ~UIScrollbarTest() override { bar.RemoveCallback(&counter); }

    // Sets the control directly instead of going through the bar, so a test can begin at any
    // location. This adds nothing to the counter: the arrow test counts exactly its own five
    // steps.
    void Scroll(int32_t view, int32_t extent, int32_t location)
    {
        control->SetSize({100, view});
        control->extent = {100, extent};
        control->SetScrollLocation({0, location});
    }
    int32_t Location() const { return control->GetScrollLocation().y; }
    // Advances one tick per call, so the repeats of a held part are driven tick by tick as in a
    // running clock.
    void Tick(int n)
    {
        for (int i = 0; i < n; ++i)
            UIClock::Instance().Advance(1);
    }
    std::pair<int32_t, int32_t> Thumb() const
    {
        std::pair<int32_t, int32_t> thumb;
        bar.GetThumbRect(thumb.first, thumb.second);
        return thumb;
    }

    testkit::FreshUIManager fresh;
    testkit::FakeSoundCanvas sounds;
    ChangeCounter counter;
    UIScrollbar bar;
    UIScrollbarStyle* style = nullptr;
    Content* control = nullptr;
};

} // namespace

TEST_F(UIScrollbarTest, ThumbFollowsTheControl)
{
    // The offsets cut the track at both ends, and the thumb takes its share of what is left. With
    // 10 and 10 the track is 80: the length is 80 * 100 / 400 = 20 and the position 10 + 80 * 100
    // / 400 = 30. At location 10 without offsets, 100 * 10 / 400 = 2.5 becomes 3.
    const struct {
        int32_t view, extent, location, startStop, endStop, position, length;
    } cases[] = {
        {100, 50, 0, 4, 6, 4, 90},     // everything visible: the whole track
        {100, 400, 0, 0, 0, 0, 25},    // a quarter of the content shows
        {100, 400, 300, 0, 0, 75, 25}, // at the end
        {100, 400, 10, 0, 0, 3, 25},   // the position rounds up
        {100, 400, 100, 10, 10, 30, 20},
        {100, 100000, 99900, 0, 0, 95, 5}, // the minimum length, kept inside the track
        {100, 400, 0, 50, 50, 0, 100},     // no track: the whole bar
        {0, 0, 0, 0, 0, 0, 100},           // nothing to scroll: no division by zero
    };
    for (const auto& c : cases) {
        Scroll(c.view, c.extent, c.location);
        style->SetStartStopOffset(c.startStop);
        style->SetEndStopOffset(c.endStop);
        EXPECT_EQ(Thumb(), std::make_pair(c.position, c.length))
            << c.view << " " << c.extent << " " << c.location;
    }

    UIScrollbar lone;
    lone.SetSize({16, 100});
    // Starting at -1 proves that GetThumbRect writes both zeros itself when there is no control.
    int32_t position = -1;
    int32_t length = -1;
    lone.GetThumbRect(position, length);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(length, 0);
}

TEST_F(UIScrollbarTest, HeldArrowStepsAtThePressAfterSixteenTicksAndThenEveryTick)
{
    auto* cap = new TestImage({16, 16});
    // The end cap image gives the bar an arrow at its lower end, where the press at 95 lands.
    style->SetImage(UIScrollbarStyle::PartEndCap, cap);
    // One sound is set on the bar and the other on its style, so both places are shown to be used.
    bar.SetProperty("ArrowPressSound", u"click");
    style->SetProperty("ArrowReleaseSound", u"clack");

    EXPECT_TRUE(bar.ProcessMessage(Mouse(UIMessageLeftDown, 95)));
    EXPECT_EQ(bar.GetPressedParts(), UIScrollbar::PartEndArrow);
    // The press makes the first step at once. The sixteenth tick makes the second, and three more
    // ticks make one step each, which gives 5.
    EXPECT_EQ(Location(), 1);
    Tick(15);
    EXPECT_EQ(Location(), 1);
    Tick(1);
    EXPECT_EQ(Location(), 2);
    Tick(3);
    EXPECT_EQ(Location(), 5);
    // Each step reports once, the one at the press included.
    EXPECT_EQ(counter.changes, 5);

    bar.ProcessMessage(Mouse(UIMessageLeftUp, 95));
    Tick(20);
    EXPECT_EQ(Location(), 5);
    // Repeats are silent: five steps play one press sound, and the release plays the other.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"click", "clack"}));
}

TEST_F(UIScrollbarTest, HeldTrackPagesTowardTheAnchorAndStopsThere)
{
    // The thumb is 10 long at 0; the press at 60 pages forward by 100 every 16 ticks up to the location
    // that centres the thumb on 60.
    bar.ProcessMessage(Mouse(UIMessageLeftDown, 60));
    EXPECT_EQ(bar.GetPressedParts(), UIScrollbar::PartTrack);
    // The press itself pages once, by the view size of 100, before any tick passes.
    EXPECT_EQ(Location(), 100);
    Tick(16);
    EXPECT_EQ(Location(), 200);
    Tick(16 * 10);
    // A thumb of 10 centred on 60 starts at 55, which is location 550. Ten more pages would reach
    // 1200, so the last page is cut short at the anchor.
    EXPECT_EQ(Location(), 550);
    EXPECT_EQ(Thumb(), std::make_pair(55, 10));

    // Moving back toward the thumb does not pull the anchor back; moving on does.
    bar.ProcessMessage(Mouse(UIMessageMouseMove, 20));
    Tick(16);
    EXPECT_EQ(Location(), 550);
    bar.ProcessMessage(Mouse(UIMessageMouseMove, 70));
    Tick(16);
    // The anchor at 70 puts the thumb at 65, so the limit is 650, just one page beyond 550.
    EXPECT_EQ(Location(), 650);
    bar.ProcessMessage(Mouse(UIMessageLeftUp, 70));
}

TEST_F(UIScrollbarTest, TrackClicksFireWithoutMovingWhenEverythingShows)
{
    // Content of 60 in a view of 100 leaves no room to scroll, yet the press and release together
    // still report one change.
    Scroll(100, 60, 0);
    bar.ProcessMessage(Mouse(UIMessageLeftDown, 80));
    bar.ProcessMessage(Mouse(UIMessageLeftUp, 80));
    EXPECT_EQ(Location(), 0);
    EXPECT_EQ(counter.changes, 1);
}

TEST_F(UIScrollbarTest, DraggingTheThumbScrollsAndReportsOnlyWhenContinuous)
{
    bar.SetProperty("ThumbPressSound", u"grab");
    // The thumb covers 0 to 10, so 5 grabs its middle. Grabbing reports a change although the
    // location stays.
    bar.ProcessMessage(Mouse(UIMessageLeftDown, 5));
    EXPECT_EQ(bar.GetPressedParts(), UIScrollbar::PartThumb);
    EXPECT_EQ(Location(), 0);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"grab"});

    bar.ProcessMessage(Mouse(UIMessageMouseMove, 25));
    // The pointer moved 20 pixels at 10 units each. The control follows at once, while the report
    // is withheld because the bar is not continuous.
    EXPECT_EQ(Location(), 200);
    EXPECT_EQ(counter.changes, 1);
    Tick(40); // the thumb does not repeat
    EXPECT_EQ(Location(), 200);

    bar.SetContinuousChange(true);
    bar.ProcessMessage(Mouse(UIMessageMouseMove, 500));
    EXPECT_EQ(Location(), 900); // clamped to extent minus page
    EXPECT_EQ(counter.changes, 2);
    bar.ProcessMessage(Mouse(UIMessageLeftUp, 500));
}

TEST_F(UIScrollbarTest, WheelStepsOneLineWithTheArrowSounds)
{
    Scroll(100, 1000, 50);
    style->SetProperty("ArrowPressSound", u"in");
    style->SetProperty("ArrowReleaseSound", u"out");
    UIMessage wheel = Mouse(UIMessageWheel, 50);
    // A positive wheel value goes back toward the start, here from 50 to 49.
    wheel.wheel = 1;
    EXPECT_TRUE(bar.ProcessMessage(wheel));
    EXPECT_EQ(Location(), 49);
    // The wheel leaves no part pressed, so the press and release sounds both belong to this single
    // message.
    EXPECT_EQ(bar.GetPressedParts(), 0);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"in", "out"}));
    wheel.wheel = -1;
    bar.ProcessMessage(wheel);
    EXPECT_EQ(Location(), 50);
}

TEST_F(UIScrollbarTest, WithoutControlOrStyleNothingIsHandled)
{
    UIScrollbar lone;
    EXPECT_FALSE(lone.ProcessMessage(Mouse(UIMessageLeftDown, 5)));
    // The bar now has a control but still no style, which is not enough to handle a press.
    lone.SetControl(control);
    EXPECT_FALSE(lone.ProcessMessage(Mouse(UIMessageLeftDown, 5)));
    EXPECT_EQ(lone.GetPressedParts(), 0);
}

// The child sits inside Page, so scrolling Page would mean controlling its own ancestor. Other is
// a sibling of Page and is accepted.
TEST_F(UIScrollbarTest, ControlPropertyRefusesAnAncestor)
{
    UIPage root;
    auto* page = new testkit::TestContainer;
    page->SetName("Page");
    root.AddChild(page);
    auto* other = new testkit::TestWidget;
    other->SetName("Other");
    root.AddChild(other);
    auto* child = new UIScrollbar;
    page->AddChild(child);

    EXPECT_FALSE(child->SetProperty("Control", u"Page"));
    // The refused path leaves the control unset.
    EXPECT_EQ(child->GetControl(), nullptr);
    EXPECT_TRUE(child->SetProperty("Control", u"Other"));
    EXPECT_EQ(child->GetControl(), other);
    UIString value;
    ASSERT_TRUE(child->GetProperty("Control", value));
    EXPECT_EQ(UIWideToNarrow(value), "/Other");
    EXPECT_TRUE(child->SetProperty("Control", u""));
    EXPECT_EQ(child->GetControl(), nullptr);
}

TEST_F(UIScrollbarTest, DrawsTheLookOfItsStateAndTheThumbAtItsPosition)
{
    TestImage* images[UIScrollbarStyle::ImageCount];
    // A separate image in each slot makes every draw traceable to one part of one look.
    for (int i = 0; i < UIScrollbarStyle::ImageCount; ++i) {
        images[i] = new TestImage({16, 4});
        style->SetImage(i, images[i]);
    }
    const auto drawn = [&](int index) { return images[index]->draws.size(); };
    const int thumbStart = UIScrollbarStyle::PartThumbStartCap;
    // Slots are grouped by look, so a part's index is the look times PartsPerLook plus the part.
    const int pressedLook = UIScrollbarStyle::LookPressed * UIScrollbarStyle::PartsPerLook;
    const int disabledLook = UIScrollbarStyle::LookDisabled * UIScrollbarStyle::PartsPerLook;
    Scroll(100, 400, 200);
    testkit::RecordingCanvas canvas;

    bar.Render(canvas);
    EXPECT_EQ(drawn(UIScrollbarStyle::PartStartCap), 1u);
    ASSERT_EQ(drawn(thumbStart), 1u);
    // Location 200 of 400 is halfway along the bar of 100.
    EXPECT_EQ(images[thumbStart]->draws[0].origin.y, 50);
    EXPECT_FALSE(canvas.CallsOf(testkit::RecordedCall::Flush).empty());

    // A pressed thumb draws the Pressed thumb images; a disabled bar never does.
    bar.ProcessMessage(Mouse(UIMessageLeftDown, 60));
    ASSERT_EQ(bar.GetPressedParts(), UIScrollbar::PartThumb);
    bar.Render(canvas);
    EXPECT_EQ(drawn(pressedLook + thumbStart), 1u);
    // Disabled with no release sent in between. The draw counts add up over renders, so a Pressed
    // count still at 1 means this render did not use that look.
    bar.SetEnabled(false);
    bar.Render(canvas);
    EXPECT_EQ(drawn(pressedLook + thumbStart), 1u);
    EXPECT_EQ(drawn(disabledLook + thumbStart), 1u);
    EXPECT_EQ(drawn(disabledLook + UIScrollbarStyle::PartStartCap), 1u);
    bar.ProcessMessage(Mouse(UIMessageLeftUp, 60));
}
