// Check box: event order for user and program changes, the radio rule, silent "Checked" writes, sounds,
// and drawing of the box and the label.
#include "ui/widgets/UICheckbox.h"
#include "testkit/ui/ControlJournal.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Entries = std::vector<std::string>;
using testkit::RecordedCall;

namespace {

// Only the type and the key are set here. Every other field keeps what UIMessage itself gives it,
// so the mouse messages in these tests carry no chosen position.
UIMessage Message(int32_t type, uint16_t key = 0)
{
    UIMessage message;
    message.type = type;
    message.key = key;
    return message;
}

// Puts one 60 by 12 box, its style and a journal together. The set sound lives on the box and the
// unset sound on the style, so one toggle each way exercises both sources. The journal starts
// watching last, which keeps the setup out of the entries a test takes.
class UICheckboxTest : public ::testing::Test {
protected:
    UICheckboxTest()
    {
        box.SetSize({60, 12});
        box.SetStyle(style);
        // Each script property holds its own name as its value, so a journal entry such as "script
        // OnSet" tells which handler ran.
        for (const char* event : {"OnSet", "OnUnset", "OnPress"})
            box.SetProperty(event, UINarrowToWide(event));
        box.SetProperty("SetSound", u"tick");
        style->SetProperty("UnsetSound", u"untick");
        journal.Watch(box);
    }

    // Members are destroyed in reverse order: the box goes first, while the journal watching it
    // and the fresh manager still exist. Keep this order.
    testkit::FreshUIManager fresh;
    testkit::ControlJournal journal;
    UICheckbox box;
    UICheckboxStyle* style = new UICheckboxStyle;
};

TEST_F(UICheckboxTest, UserTogglesOnPressWithSoundsAndEventsInOrder)
{
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageLeftDown)));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_TRUE(box.IsActivated());
    // The press itself toggles. The four entries from "OnCheckboxChecked" to "Checked=true" belong
    // to any announced change; the sound before them and "OnCheckboxSet" and "script OnPress"
    // after them come only with a user's toggle.
    EXPECT_EQ(journal.Take(), (Entries{"sound tick", "OnCheckboxChecked", "script OnSet", "OnActivate",
                                       "Checked=true", "OnCheckboxSet", "script OnPress"}));
    // The release does nothing; Space and the other buttons toggle too. The unset sound is the style's.
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageLeftUp)));
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageKeyDown, UIMessage::Space)));
    EXPECT_EQ(journal.Take(), (Entries{"sound untick", "OnCheckboxUnchecked", "script OnUnset",
                                       "OnDeactivate", "Checked=false", "OnCheckboxSet", "script OnPress"}));
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageRightDown)));
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageMiddleDown)));
    EXPECT_FALSE(box.IsChecked());
    // Another key and the release of Space also return true, so the result says nothing about
    // whether the box toggled; the state has to be read.
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageKeyDown, 'x')));
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageKeyUp, UIMessage::Space)));
    EXPECT_FALSE(box.IsChecked());
}

TEST_F(UICheckboxTest, RadioBoxRefusesToBeUncheckedByTheUser)
{
    box.SetRadio(true);
    box.ProcessMessage(Message(UIMessageLeftDown));
    EXPECT_TRUE(box.IsChecked());
    // Drops the entries of the first press, so that the empty journal below speaks for the refused
    // presses alone.
    journal.Take();
    // A refused press still returns true, but gives no sound and no event.
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageLeftDown)));
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageKeyDown, UIMessage::Space)));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_TRUE(journal.Take().empty());
    // The program may.
    box.SetChecked(false);
    EXPECT_FALSE(box.IsChecked());
}

TEST_F(UICheckboxTest, ProgramChangesFireNoPressAndPlayNoSound)
{
    // The box starts unchecked, so this writes the state it already has, and that is not
    // announced.
    box.SetChecked(false);
    EXPECT_TRUE(journal.Take().empty());
    box.SetChecked(true);
    EXPECT_EQ(journal.Take(), (Entries{"OnCheckboxChecked", "script OnSet", "OnActivate", "Checked=true"}));
    box.SetChecked(false);
    EXPECT_EQ(journal.Take(),
              (Entries{"OnCheckboxUnchecked", "script OnUnset", "OnDeactivate", "Checked=false"}));

    // A property write changes the state and the look silently.
    EXPECT_TRUE(box.SetProperty("Checked", u"true"));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_TRUE(box.IsActivated());
    // A value that is not accepted leaves the state as it was, here still checked from the write
    // before.
    EXPECT_FALSE(box.SetProperty("Checked", u"on"));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(UICheckboxTest, MouseOverSoundWhenHoverTurnsOn)
{
    style->SetProperty("MouseOverSound", u"over");
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageMouseEnter)));
    // The pointer is already over the box, so the second enter is handled without playing the
    // sound again: two messages, one entry.
    EXPECT_TRUE(box.ProcessMessage(Message(UIMessageMouseEnter)));
    EXPECT_EQ(journal.Take(), (Entries{"sound over"}));
}

TEST_F(UICheckboxTest, StyleProperties)
{
    EXPECT_TRUE(style->SetProperty("CheckboxSize", u"12,12"));
    EXPECT_EQ(style->GetCheckboxSize(), (UIPoint{12, 12}));
    EXPECT_TRUE(style->SetProperty("TextAlignment", u"Center"));
    // The refused word leaves the "Center" written just before in place.
    EXPECT_FALSE(style->SetProperty("TextAlignment", u"Justify"));
    EXPECT_EQ(style->GetTextAlignment(), TextAlignmentCenter);
    UIString text;
    // Nothing in this test writes the vertical alignment, so this reads its default.
    ASSERT_TRUE(style->GetProperty("TextAlignmentVertical", text));
    EXPECT_EQ(text, u"Center");
    EXPECT_FALSE(box.SetProperty("TextColor", u"#12"));
    UIPropertyNameSet names;
    box.GetPropertyNames(names);
    EXPECT_EQ(names.count("Text"), 1u);
    EXPECT_EQ(names.count("LocalText"), 0u);
}

// Adds a two-letter label and a recording frame to the box. The base constructor has already
// handed the style over, so these later changes to the style must still reach the box when it
// renders.
class UICheckboxDrawing : public UICheckboxTest {
protected:
    UICheckboxDrawing()
    {
        box.SetLocalText(u"On");
        // The flag picks the label style for the enabled state; false picks the one for the
        // disabled state.
        style->SetTextStyle(true, mono);
        style->GetStateRectangleStyles().SetStyle(UIStateRectangleStyles::Default, frame);
    }

    UITextStyle* mono = testkit::MakeMonoTextStyle();
    testkit::RecordingRectangleStyle* frame = new testkit::RecordingRectangleStyle;
    testkit::RecordingCanvas canvas;
};

TEST_F(UICheckboxDrawing, WithoutBackgroundOpacityOnlyTheLabel)
{
    style->SetTextOffset({16, 0});
    box.SetTextColor({1, 2, 3, 255});
    box.Render(canvas);
    EXPECT_TRUE(frame->renders.empty());
    const auto glyphs = testkit::DrawnMonoGlyphs(canvas);
    ASSERT_EQ(testkit::DrawnMonoText(canvas), "On");
    EXPECT_EQ(glyphs[0].at, (UIPoint{16, 0}));
    EXPECT_EQ(glyphs[0].color, (UIColor{1, 2, 3, 255}));
    // The label was drawn with red at 1, so 255 here shows that the canvas colour was put back
    // afterwards.
    EXPECT_EQ(canvas.GetState().colorR, 255);
}

TEST_F(UICheckboxDrawing, BoxFillsTheScrollExtentWhenItHasNoSize)
{
    box.SetBackgroundOpacity(0.5f);
    style->SetCheckboxOffset({2, 3});
    box.Render(canvas);
    ASSERT_EQ(frame->renders.size(), 1u);
    // With no check box size set, the frame takes the box's whole 60 by 12; the offset of 2,3 does
    // not shrink it.
    EXPECT_EQ(frame->renders[0].size, (UIPoint{60, 12}));
    EXPECT_EQ(frame->renders[0].colorA, 128);
    // No centre part: the background colour is filled under the frame.
    EXPECT_FALSE(canvas.CallsOf(RecordedCall::Quad).empty());
    EXPECT_EQ(canvas.GetStateDepth(), 0);

    style->SetCheckboxSize({10, 10});
    // The recorder keeps earlier renders, so they are cleared for the count below to cover the
    // second drawing only.
    frame->renders.clear();
    box.Render(canvas);
    ASSERT_EQ(frame->renders.size(), 1u);
    EXPECT_EQ(frame->renders[0].size, (UIPoint{10, 10}));
}

TEST_F(UICheckboxDrawing, DisabledLabelUsesTheDisabledStyleWhenSet)
{
    UITextStyle* wide = testkit::MakeMonoTextStyle({20, 16, 12});
    box.SetEnabled(false);
    box.Render(canvas);
    auto glyphs = testkit::DrawnMonoGlyphs(canvas);
    ASSERT_EQ(glyphs.size(), 2u);
    // No disabled style is set yet, so the label falls back to the enabled one, whose letters
    // stand 10 apart. The wide style set below moves them to 20 apart, which tells the two styles
    // from each other.
    EXPECT_EQ(glyphs[1].at.x - glyphs[0].at.x, 10);

    style->SetTextStyle(false, wide);
    canvas.Clear();
    box.Render(canvas);
    glyphs = testkit::DrawnMonoGlyphs(canvas);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].at.x - glyphs[0].at.x, 20);
}

} // namespace
