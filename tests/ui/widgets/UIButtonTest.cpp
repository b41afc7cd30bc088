// Push button: the mouse, key and menu-item message table with its events and sounds, the press action,
// localised labels, properties of the button and its style, and drawing of background and label.
#include "ui/widgets/UIButton.h"
#include "testkit/ui/ControlJournal.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Entries = std::vector<std::string>;
using testkit::RecordedCall;

namespace {

// The default point (5, 5) lies on the 40 x 20 button, so a test gives coordinates only when the
// pointer has to be elsewhere.
UIMessage Message(int32_t type, int32_t x = 5, int32_t y = 5, uint16_t key = 0)
{
    UIMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    message.key = key;
    return message;
}

// Key messages carry the point (0, 0); what they do to the button is decided by the key.
UIMessage Key(int32_t type, uint16_t key)
{
    return Message(type, 0, 0, key);
}

class UIButtonTest : public ::testing::Test {
protected:
    // The journal starts watching last, so the calls that set up the button come before its first
    // entry.
    UIButtonTest()
    {
        button.SetSize({40, 20});
        button.SetProperty("OnPress", u"pressed");
        button.SetProperty("PressSound", u"down");
        button.SetProperty("ReleaseSound", u"up");
        journal.Watch(button);
    }

    // The journal is declared before the button and so outlives it, which matters because the
    // button is being watched until it is destroyed.
    testkit::FreshUIManager fresh;
    testkit::ControlJournal journal;
    UIButton button;
};

// The order is part of what is checked: the button leaves its pushed look first, then the event is
// raised, the script runs and the release sound plays.
const Entries kFired = {"OnDeactivate", "OnButtonPressed", "script pressed", "sound up"};

// A press is armed by the left button going down and stays armed while the pointer wanders off.
// Only the release decides, by whether the pointer is on the button at that moment.
TEST_F(UIButtonTest, MousePressFiresOnlyWhenReleasedOverTheButton)
{
    EXPECT_TRUE(button.ProcessMessage(Message(UIMessageLeftDown)));
    EXPECT_EQ(journal.Take(), (Entries{"OnActivate", "sound down"}));
    EXPECT_TRUE(button.IsPressed());

    // Off and back on: the pushed look follows; the right and bottom edges are still on the button.
    EXPECT_TRUE(button.ProcessMessage(Message(UIMessageMouseMove, 41, 5)));
    EXPECT_FALSE(button.IsActivated());
    EXPECT_TRUE(button.ProcessMessage(Message(UIMessageMouseMove, 40, 20)));
    EXPECT_TRUE(button.IsActivated());
    // Take empties the journal, so the entries caused by the moves do not mix with those of the
    // release.
    journal.Take();
    EXPECT_TRUE(button.ProcessMessage(Message(UIMessageLeftUp)));
    EXPECT_EQ(journal.Take(), kFired);
    EXPECT_FALSE(button.IsPressed());
    // Once per press.
    EXPECT_FALSE(button.ProcessMessage(Message(UIMessageLeftUp)));
    EXPECT_TRUE(journal.Take().empty());

    // Released off the button: no press.
    button.ProcessMessage(Message(UIMessageLeftDown));
    button.ProcessMessage(Message(UIMessageMouseMove, -1, 5));
    journal.Take();
    // The release is refused, but it still ends the press; otherwise the button would stay armed
    // without a mouse button held.
    EXPECT_FALSE(button.ProcessMessage(Message(UIMessageLeftUp, -1, 5)));
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_FALSE(button.IsActivated());
    EXPECT_FALSE(button.IsPressed());
}

// Covers what must not fire the button: a release of another mouse button, a release after the
// pointer has left, and messages, the Press property or a direct call while it is disabled.
TEST_F(UIButtonTest, OtherMouseButtonsLeaveAndDisabledButtons)
{
    // A right release during a left press is consumed and fires nothing.
    button.ProcessMessage(Message(UIMessageLeftDown));
    journal.Take();
    EXPECT_TRUE(button.ProcessMessage(Message(UIMessageRightUp)));
    EXPECT_TRUE(button.ProcessMessage(Message(UIMessageMiddleUp)));
    EXPECT_TRUE(journal.Take().empty());

    // Leaving cancels the press.
    EXPECT_FALSE(button.ProcessMessage(Message(UIMessageMouseLeave)));
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(button.IsActivated());
    EXPECT_FALSE(button.ProcessMessage(Message(UIMessageLeftUp)));

    // Entering plays the mouse-over sound once hover turns on.
    button.SetProperty("MouseOverSound", u"over");
    journal.Take();
    EXPECT_TRUE(button.ProcessMessage(Message(UIMessageMouseEnter)));
    // Hover is already on, so the second message is not handled and the sound is not repeated.
    EXPECT_FALSE(button.ProcessMessage(Message(UIMessageMouseEnter)));
    EXPECT_EQ(journal.Take(), (Entries{"sound over"}));

    button.SetEnabled(false);
    journal.Take();
    for (int32_t type : {UIMessageLeftDown, UIMessageLeftUp, UIMessageKeyDown, UIMessageMouseMove})
        EXPECT_FALSE(button.ProcessMessage(Message(type, 5, 5, UIMessage::Space))) << type;
    // The write is accepted because the name is known, even though a disabled button does nothing
    // with it. Press is an action without a value, so reading it fails.
    EXPECT_TRUE(button.SetProperty("Press", u""));
    button.Press();
    EXPECT_TRUE(journal.Take().empty());
    UIString value;
    EXPECT_FALSE(button.GetProperty("Press", value));
}

// Space arms the button and its release fires it, as with the mouse. Escape in between cancels,
// and the later release of Space finds no press to complete.
TEST_F(UIButtonTest, SpaceReleaseFiresAndEscapeCancels)
{
    EXPECT_TRUE(button.ProcessMessage(Key(UIMessageKeyDown, UIMessage::Space)));
    EXPECT_TRUE(button.ProcessMessage(Key(UIMessageKeyRepeat, UIMessage::Space)));
    // The repeat plays the press sound again but does not activate the button a second time.
    EXPECT_EQ(journal.Take(), (Entries{"OnActivate", "sound down", "sound down"}));
    EXPECT_TRUE(button.ProcessMessage(Key(UIMessageKeyUp, UIMessage::Space)));
    EXPECT_EQ(journal.Take(), kFired);
    EXPECT_FALSE(button.ProcessMessage(Key(UIMessageKeyUp, UIMessage::Space)));

    button.ProcessMessage(Key(UIMessageKeyDown, UIMessage::Space));
    EXPECT_TRUE(button.ProcessMessage(Key(UIMessageKeyDown, UIMessage::Escape)));
    journal.Take();
    EXPECT_FALSE(button.ProcessMessage(Key(UIMessageKeyUp, UIMessage::Space)));
    EXPECT_TRUE(journal.Take().empty());

    // Other keys are swallowed; a Space release during a mouse press does not fire.
    EXPECT_TRUE(button.ProcessMessage(Key(UIMessageKeyDown, 'a')));
    button.ProcessMessage(Message(UIMessageLeftDown));
    journal.Take();
    // The button remembers what started the press, so a key release cannot complete one begun with
    // the mouse.
    EXPECT_FALSE(button.ProcessMessage(Key(UIMessageKeyUp, UIMessage::Space)));
    EXPECT_TRUE(journal.Take().empty());
}

// In menu-item mode a release fires without an earlier press, whichever of the three mouse buttons
// it is. The mouse messages return false so that they can go on to the menu, while the release of
// Space is consumed.
TEST_F(UIButtonTest, MenuItemsFireOnAnyReleaseAndLeaveItToTheMenu)
{
    button.SetMenuItemMode(true);
    EXPECT_FALSE(button.ProcessMessage(Message(UIMessageLeftDown)));
    EXPECT_FALSE(button.ProcessMessage(Key(UIMessageKeyDown, UIMessage::Space)));
    EXPECT_FALSE(button.ProcessMessage(Message(UIMessageMouseMove)));
    EXPECT_TRUE(journal.Take().empty());
    for (int32_t type : {UIMessageLeftUp, UIMessageMiddleUp, UIMessageRightUp}) {
        EXPECT_FALSE(button.ProcessMessage(Message(type))) << type;
        // OnDeactivate is absent, unlike in kFired, because the button was never activated.
        EXPECT_EQ(journal.Take(), (Entries{"OnButtonPressed", "script pressed", "sound up"})) << type;
    }
    EXPECT_TRUE(button.ProcessMessage(Key(UIMessageKeyUp, UIMessage::Space)));
    EXPECT_EQ(journal.Take(), (Entries{"OnButtonPressed", "script pressed", "sound up"}));
}

// A text that starts with @ is a key. The result is stored when the text is set, so a string that
// becomes available later shows only after ResetLocalizedStrings. An unknown key is shown in
// brackets, as [@missing].
TEST_F(UIButtonTest, LabelsAreLocalisedAndResolvedAgain)
{
    testkit::FakeStringFactory strings;
    strings.strings["ok"] = u"OK";
    UIManager::Instance().AddLocalizedStringFactory(&strings);
    EXPECT_TRUE(button.SetProperty("Text", u"@ok"));
    EXPECT_EQ(button.GetLocalText(), u"OK");
    button.SetText(u"@missing");
    EXPECT_EQ(button.GetLocalText(), u"[@missing]");
    strings.strings["missing"] = u"Found";
    button.ResetLocalizedStrings();
    EXPECT_EQ(button.GetLocalText(), u"Found");
    UIString text;
    ASSERT_TRUE(button.GetProperty("text", text));
    EXPECT_EQ(text, u"@missing");
    EXPECT_TRUE(button.SetProperty("LocalText", u"Direct"));
    // Writing the shown text directly leaves the key untouched.
    EXPECT_EQ(button.GetText(), u"@missing");
    EXPECT_EQ(button.GetLocalText(), u"Direct");
}

TEST_F(UIButtonTest, PropertiesAndSoundsFromTheStyle)
{
    struct Case {
        const char* name;
        const char16_t* good;
        const char16_t* bad;
    };
    for (const Case& c : {Case{"IsDefaultButton", u"true", u"yes"}, Case{"IsCancelButton", u"true", u"1"},
                          Case{"TextColor", u"#FF8000", u"orange"}, Case{"TextMaxLines", u"3", u"three"}}) {
        EXPECT_TRUE(button.SetProperty(c.name, c.good)) << c.name;
        // The bad text comes after the good one, so the read below also proves that a refused
        // write keeps the earlier value.
        EXPECT_FALSE(button.SetProperty(c.name, c.bad)) << c.name;
        UIString value;
        ASSERT_TRUE(button.GetProperty(c.name, value)) << c.name;
        EXPECT_EQ(value, c.good) << c.name;
    }
    EXPECT_TRUE(button.IsDefaultButton());
    EXPECT_TRUE(button.IsCancelButton());

    // The page is the common parent through which the holder finds the styles by name.
    UIPage space;
    auto* style = new UIButtonStyle;
    style->SetName("Look");
    style->SetProperty("ReleaseSound", u"styled");
    style->SetProperty("MouseOverSound", u"styledOver");
    space.AddChild(style);
    auto* other = new testkit::FakeWidgetStyle;
    other->SetName("Plain");
    space.AddChild(other);
    auto* holder = new UIButton;
    space.AddChild(holder);
    EXPECT_TRUE(holder->SetProperty("Style", u"Look"));
    EXPECT_EQ(holder->GetStyle(), style);
    // A style of the wrong type is unresolved: kept as text, the style in place stays.
    EXPECT_TRUE(holder->SetProperty("Style", u"Plain"));
    EXPECT_EQ(holder->GetStyle(), style);
    EXPECT_TRUE(holder->SetProperty("Style", u""));
    EXPECT_EQ(holder->GetStyle(), nullptr);
    // Cleared, a path kept from before does not come back when it later resolves.
    auto* later = new UIButtonStyle;
    later->SetName("Plain2");
    EXPECT_TRUE(holder->SetProperty("Style", u"Plain2"));
    EXPECT_TRUE(holder->SetProperty("Style", u""));
    space.AddChild(later);
    // Link tries kept paths again, and Plain2 would now resolve. It stays unset because the empty
    // text has also removed the kept path.
    space.Link();
    EXPECT_EQ(holder->GetStyle(), nullptr);

    button.SetStyle(style);
    // The button's own sound goes before the style's, so it has to be removed for "styled" to be
    // heard.
    button.RemoveProperty("ReleaseSound");
    journal.Take();
    button.Press();
    EXPECT_EQ(journal.Take(), (Entries{"OnButtonPressed", "script pressed", "sound styled"}));
    // An empty own name wins over the style's and plays nothing.
    button.SetProperty("MouseOverSound", u"");
    button.PlayMouseOverSound();
    EXPECT_EQ(journal.Take(), (Entries{"sound styledOver"}));
}

// The name is read as a state in front and an attribute behind, without regard to case, so
// "selectedTEXTcolor" sets the colour of Selected. A colour text has no alpha and gets 255.
TEST(UIButtonStyleTest, StatePropertiesByPrefixAndSuffix)
{
    testkit::FreshUIManager fresh;
    UIButtonStyle style;
    EXPECT_TRUE(style.SetProperty("selectedTEXTcolor", u"#112233"));
    EXPECT_EQ(style.GetTextColor(UIButtonStyle::Selected), (UIColor{0x11, 0x22, 0x33, 255}));
    EXPECT_TRUE(style.SetProperty("PressedTextColor", u"#010203"));
    EXPECT_EQ(style.GetTextColor(UIButtonStyle::Pressed), (UIColor{1, 2, 3, 255}));
    EXPECT_EQ(style.GetTextColor(UIButtonStyle::MouseOver), UIColor::white);
    EXPECT_FALSE(style.SetProperty("MouseOverTextColor", u"blue"));

    // Not a state name: kept as a dynamic property.
    EXPECT_TRUE(style.SetProperty("NormalTextSize", u"12"));
    EXPECT_TRUE(style.HasDynamicProperty("NormalTextSize"));

    EXPECT_TRUE(style.SetProperty("TextAlignment", u"right"));
    EXPECT_EQ(style.GetTextAlignment(), TextAlignmentRight);
    // The accepted word for the vertical middle is "Center", as the read below shows. "Middle" is
    // refused and leaves the value as it was.
    EXPECT_FALSE(style.SetProperty("TextAlignmentVertical", u"Middle"));
    EXPECT_EQ(style.GetTextAlignmentVertical(), TextAlignmentMiddle);
    UIString text;
    ASSERT_TRUE(style.GetProperty("TextAlignmentVertical", text));
    EXPECT_EQ(text, u"Center");

    // Text and shadow styles fall back to Normal's; colours do not.
    UITextStyle* font = testkit::MakeMonoTextStyle();
    style.SetTextStyle(UIButtonStyle::Normal, font);
    EXPECT_EQ(style.GetTextStyle(UIButtonStyle::Disabled), font);
    // Normal has no shadow style here, so the fallback finds nothing and the result is null.
    EXPECT_EQ(style.GetShadowStyle(UIButtonStyle::Disabled), nullptr);
    UIPropertyNameSet names;
    style.GetPropertyNames(names);
    for (const char* name : {"NormalTextStyle", "MouseOverTextShadowStyle", "PressedTextColor", "PressSound",
                             "TextAlignmentVertical", "RStyleDefault"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

// The style is created for each test but not given to the button, so a test can draw without one.
// A test that does not hand it over has to destroy it itself.
class UIButtonDrawing : public UIButtonTest {
protected:
    UIButtonDrawing()
    {
        style->SetTextStyle(UIButtonStyle::Normal, mono);
        button.SetLocalText(u"Go");
    }

    UIButtonStyle* style = new UIButtonStyle;
    UITextStyle* mono = testkit::MakeMonoTextStyle();
    testkit::RecordingCanvas canvas;
};

// The label is set but has no text style to draw with, so the background is the only quad. The
// button's own default is an opaque background, unlike the transparent one of a plain widget.
TEST_F(UIButtonDrawing, WithoutAStyleOnlyAnOpaqueBlackRectangle)
{
    button.Render(canvas);
    const auto quads = canvas.CallsOf(RecordedCall::Quad);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].color, (UIColor{0, 0, 0, 255}));
    EXPECT_EQ(canvas.CallsOf(RecordedCall::Flush).size(), 1u);
    EXPECT_TRUE(testkit::DrawnMonoText(canvas).empty());
    // The button never received the style, so nothing else would release it.
    style->Destroy();
}

// The alpha of 0 in the style's colours is not used: the glyphs come out at 255. The canvas colour
// is put back after the label.
TEST_F(UIButtonDrawing, LabelTakesTheStateColourAndIsCentredVertically)
{
    button.SetStyle(style);
    style->SetTextColor(UIButtonStyle::Normal, {10, 20, 30, 0});
    style->SetTextColor(UIButtonStyle::MouseOver, {200, 0, 0, 0});
    button.Render(canvas);
    auto glyphs = testkit::DrawnMonoGlyphs(canvas);
    ASSERT_EQ(testkit::DrawnMonoText(canvas), "Go");
    EXPECT_EQ(glyphs[0].color, (UIColor{10, 20, 30, 255}));
    // Centred: 40 wide, two glyphs of advance 10; (20 - 12) / 2 down.
    EXPECT_EQ(glyphs[0].at, (UIPoint{10, 4}));
    EXPECT_EQ(canvas.GetState().colorR, 255);

    // Hovered: MouseOver has no text style, so Normal's draws in MouseOver's colour.
    button.SetHover(true);
    // The earlier glyphs would otherwise still be in the record and be read as the new ones.
    canvas.Clear();
    button.Render(canvas);
    glyphs = testkit::DrawnMonoGlyphs(canvas);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs[0].color, (UIColor{200, 0, 0, 255}));

    // One line by default; the bottom alignment puts it on the lower edge.
    style->SetTextAlignmentVertical(TextAlignmentBottom);
    style->SetTextAlignment(TextAlignmentLeft);
    button.SetLocalText(u"one two three four five");
    canvas.Clear();
    button.Render(canvas);
    glyphs = testkit::DrawnMonoGlyphs(canvas);
    ASSERT_FALSE(glyphs.empty());
    // Five words do not fit into a width of 40, so equal heights of the first and last glyph show
    // that no second line was begun.
    EXPECT_EQ(glyphs.back().at.y, glyphs.front().at.y);
    EXPECT_EQ(glyphs[0].at.x, 0);
}

// Measuring and drawing rank the states differently: with hover and focus both on, the extent uses
// MouseOver's text style while the label state is Selected.
TEST_F(UIButtonDrawing, TextExtentRanksHoverBeforeFocus)
{
    UIPoint size;
    EXPECT_FALSE(button.GetTextExtent(size));
    button.SetStyle(style);
    ASSERT_TRUE(button.GetTextExtent(size));
    EXPECT_EQ(size, (UIPoint{20, 12})); // the last glyph counts by its advance
    UITextStyle* wide = testkit::MakeMonoTextStyle({20, 16, 12});
    style->SetTextStyle(UIButtonStyle::MouseOver, wide);
    button.SetHover(true);
    button.SetFocused(true);
    ASSERT_TRUE(button.GetTextExtent(size));
    // Two glyphs of advance 20 make 40. Selected has no text style of its own and would have
    // fallen back to Normal's, giving 20.
    EXPECT_EQ(size, (UIPoint{40, 12}));
    EXPECT_EQ(button.GetLabelState(), UIButtonStyle::Selected);
}

} // namespace
