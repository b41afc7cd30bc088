// Slider plane: the knob as its only child, the mapping between knob place and value in both directions,
// drags with continuous and deferred reports, degenerate ranges and travel, hit testing and drawing.
#include "ui/widgets/UISliderplane.h"
#include "testkit/ui/ControlJournal.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Entries = std::vector<std::string>;

namespace {

UIMessage Mouse(int32_t type, int32_t x, int32_t y)
{
    UIMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    return message;
}

// One report leaves two journal entries, the callback first and then the script named by OnChange.
// Comparing a Take() with this list therefore also proves that no second report was made.
const Entries kChanged = {"OnSliderplaneChanged", "script moved"};

class UISliderplaneTest : public ::testing::Test {
protected:
    UISliderplaneTest()
    {
        // With the 10 by 10 knob set below, this leaves 110 - 10 = 100 pixels of travel on each
        // axis, so with limits of 0 to 100 one pixel is one unit of value.
        plane.SetSize({110, 110});
        plane.SetProperty("UpperLimit", u"100,100");
        plane.SetProperty("OnChange", u"moved");
        knob->SetSize({10, 10});
        knob->SetName("Knob");
        journal.Watch(plane);
    }

    testkit::FreshUIManager fresh;
    testkit::ControlJournal journal;
    UISliderplane plane;
    // The fixture never deletes this pointer; each test passes it to plane.AddChild.
    UIButton* knob = new UIButton;
};

TEST_F(UISliderplaneTest, AddingAKnobCentresItAndFiresOnce)
{
    EXPECT_TRUE(plane.AddChild(knob));
    EXPECT_EQ(plane.GetValue(), (UIPoint{50, 50}));
    EXPECT_EQ(knob->GetLocation(), (UIPoint{50, 50}));
    EXPECT_EQ(journal.Take(), kChanged);
    EXPECT_EQ(knob->GetParent(), &plane);
    EXPECT_TRUE(knob->HasCallback(&plane));
    EXPECT_EQ(plane.GetChildCount(), 1);
    EXPECT_EQ(plane.GetChild("knob"), knob);

    // Only buttons; a second one replaces the first, which is let go.
    auto* image = new testkit::TestWidget;
    // The plane refuses the widget and takes no hold on it, which is why the test has to destroy
    // it itself.
    EXPECT_FALSE(plane.AddChild(image));
    image->Destroy();
    // This extra reference keeps the first knob alive while the second one replaces it. Without
    // it, the checks on its parent and callback below could read a destroyed button. The matching
    // Detach comes once they are done.
    knob->Attach(nullptr);
    auto* second = new UIButton;
    EXPECT_TRUE(plane.AddChild(second));
    EXPECT_EQ(plane.GetKnob(), second);
    EXPECT_EQ(knob->GetParent(), nullptr);
    EXPECT_FALSE(knob->HasCallback(&plane));
    EXPECT_FALSE(plane.RemoveChild(knob));
    knob->Detach(nullptr);
    EXPECT_TRUE(plane.RemoveChild(second));
    EXPECT_EQ(plane.GetChildCount(), 0);
}

TEST_F(UISliderplaneTest, CornersMapToTheLimitsWithYGrowingUpward)
{
    plane.SetProperty("LowerLimit", u"-20,10");
    plane.AddChild(knob);
    journal.Take();
    struct Case {
        UIPoint press;
        UIPoint knobAt;
        UIPoint value;
    };
    // A press aims the knob's middle at the pointer: {30, 80} less half a knob gives {25, 75}.
    // Over 100 pixels of travel, x becomes -20 + 25 * 120 / 100 = 10, and y, counted from the
    // bottom, 10 + 25 * 90 / 100 = 32.5, which is reported as 32. {-50, 500} lies outside the
    // plane and is clamped to the lower left corner.
    for (const Case& c : {Case{{0, 110}, {0, 100}, {-20, 10}}, Case{{110, 0}, {100, 0}, {100, 100}},
                          Case{{-50, 500}, {0, 100}, {-20, 10}}, Case{{30, 80}, {25, 75}, {10, 32}}}) {
        EXPECT_TRUE(plane.ProcessMessage(Mouse(UIMessageLeftDown, c.press.x, c.press.y)));
        EXPECT_EQ(knob->GetLocation(), c.knobAt);
        EXPECT_EQ(plane.GetValue(), c.value);
        EXPECT_FALSE(plane.ProcessMessage(Mouse(UIMessageLeftUp, c.press.x, c.press.y)));
    }
    // Four presses make four reports; a release at the same point adds none.
    EXPECT_EQ(journal.Take().size(), 4 * kChanged.size());
}

TEST_F(UISliderplaneTest, DeferredReportsFireOnceAtTheRelease)
{
    plane.AddChild(knob);
    plane.SetContinuous(false);
    journal.Take();
    plane.ProcessMessage(Mouse(UIMessageRightDown, 20, 20));
    EXPECT_TRUE(plane.IsDragging());
    EXPECT_FALSE(plane.ProcessMessage(Mouse(UIMessageMouseMove, 70, 70)));
    // The knob lands at {65, 65} and the value follows at once as {65, 100 - 65}. What waits for
    // the release is the report, not the value.
    EXPECT_EQ(plane.GetValue(), (UIPoint{65, 35}));
    EXPECT_TRUE(journal.Take().empty());
    plane.ProcessMessage(Mouse(UIMessageRightUp, 70, 70));
    EXPECT_EQ(journal.Take(), kChanged);
    EXPECT_FALSE(plane.IsDragging());
    // Moves without a press do nothing.
    plane.ProcessMessage(Mouse(UIMessageMouseMove, 5, 5));
    // Had the move been obeyed, the knob would be at {0, 0} and the value at {0, 100}.
    EXPECT_EQ(plane.GetValue(), (UIPoint{65, 35}));
}

TEST_F(UISliderplaneTest, ValueIsClampedAndPlacesTheKnob)
{
    plane.AddChild(knob);
    journal.Take();
    EXPECT_TRUE(plane.SetProperty("Value", u"0,0"));
    EXPECT_EQ(knob->GetLocation(), (UIPoint{0, 100}));
    EXPECT_EQ(journal.Take(), kChanged);
    EXPECT_TRUE(plane.SetProperty("Value", u"-5,400"));
    EXPECT_EQ(plane.GetValue(), (UIPoint{0, 100}));
    EXPECT_EQ(knob->GetLocation(), (UIPoint{0, 0}));
    EXPECT_TRUE(plane.SetProperty("Value", u"0,100"));
    // This covers both sets since the last Take(): "-5,400" is clamped to {0, 100} and reported,
    // while "0,100" repeats that value and reports nothing.
    EXPECT_EQ(journal.Take(), kChanged);
    EXPECT_FALSE(plane.SetProperty("Value", u"x"));
    plane.SetValue({25, 75}, false);
    EXPECT_TRUE(journal.Take().empty());
    UIString text;
    ASSERT_TRUE(plane.GetProperty("Value", text));
    EXPECT_EQ(text, u"25,75");
}

TEST_F(UISliderplaneTest, WithoutRangeOrTravelNothingDivides)
{
    plane.SetProperty("LowerLimit", u"30,0");
    plane.SetProperty("UpperLimit", u"30,100");
    plane.AddChild(knob);
    EXPECT_EQ(knob->GetLocation(), (UIPoint{0, 0}));
    plane.ProcessMessage(Mouse(UIMessageLeftDown, 80, 80));
    // The missing range on x holds y back too: y stays at its lower limit 0, where a press at 80
    // would otherwise give 100 - 75 = 25.
    EXPECT_EQ(plane.GetValue(), (UIPoint{30, 0}));

    // A knob as large as the plane has no room to move.
    plane.SetProperty("UpperLimit", u"100,100");
    knob->SetSize({110, 110});
    plane.MoveKnobTo({60, 60}, true);
    EXPECT_EQ(knob->GetLocation(), (UIPoint{0, 0}));
}

TEST_F(UISliderplaneTest, AVisibleKnobAnswersHitTestsOverIt)
{
    plane.AddChild(knob);
    EXPECT_EQ(plane.GetWidgetFromPoint({55, 55}, true), knob);
    EXPECT_EQ(plane.GetWidgetFromPoint({20, 20}, true), &plane);
    knob->SetGetsInput(false);
    EXPECT_EQ(plane.GetWidgetFromPoint({55, 55}, true), &plane);
    // Input is switched back on so that the hidden state is the sole reason for the next answer.
    knob->SetGetsInput(true);
    knob->SetVisible(false);
    EXPECT_EQ(plane.GetWidgetFromPoint({55, 55}, false), &plane);

    // The knob draws where it stands, visible or not.
    testkit::RecordingCanvas canvas;
    // The knob is still hidden from the check above, so the single quad expected here can't depend
    // on its visibility.
    plane.Render(canvas);
    const auto quads = canvas.CallsOf(testkit::RecordedCall::Quad);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].corners[0].x, 50.0f);
    EXPECT_FLOAT_EQ(quads[0].corners[0].y, 50.0f);
}

} // namespace
