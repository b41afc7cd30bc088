// Text box: typing through filters and limits, caret and selection keys, clipboard, password secrecy, focus,
// caret geometry and blink, and drawing.
#include "ui/core/UITextbox.h"
#include "platform/ui/CaretBlink.h"
#include "platform/ui/Clipboard.h"
#include "testkit/ui/ControlJournal.h"
#include "testkit/ui/FakeGridStyle.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UICaretBlink.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"

#include <gtest/gtest.h>

namespace {

// The journal with the text box's own events.
class TextboxJournal : public testkit::ControlJournal {
public:
    // Appends to the same entries list that receives the "script ..." and "LocalText=..." lines,
    // so a test can check the order of notification, script and property change in one comparison.
    void OnTextboxChanged(UIWidget*) override { entries.push_back("OnTextboxChanged"); }
    void OnTextboxOverflow(UIWidget*) override { entries.push_back("OnTextboxOverflow"); }
    // The focus state is read at the moment of the call. A box gaining focus therefore logs
    // "Changing(unfocused)" and then "Changed(focused)", which proves that the first callback runs
    // before the flag flips and the second after it.
    void OnTextboxFocusChanging(UIWidget* widget) override
    {
        entries.push_back(widget->IsFocused() ? "Changing(focused)" : "Changing(unfocused)");
    }
    void OnTextboxFocusChanged(UIWidget* widget) override
    {
        entries.push_back(widget->IsFocused() ? "Changed(focused)" : "Changed(unfocused)");
    }
};

// Separate bits, because Key and Mouse take them as an int and test each with &.
enum Modifier { None = 0, Shift = 1, Control = 2 };

class UITextboxTest : public ::testing::Test {
protected:
    UITextboxTest()
    {
        platform::SetClipboard(&clipboard);
        // The new time counts only once the ticks are reread, so the two calls go together
        // throughout these tests. 500 ms gives 30 ticks, the interval that the blink test steps
        // through.
        platform::SetCaretBlinkMillis(500);
        UIRereadCaretBlinkTicks();
        // Paired with the Detach in the destructor, which runs only after the box has given the
        // style up.
        style->Attach(nullptr);
        style->SetTextStyle(UITextboxStyle::StateNormal, mono);
        box.SetStyle(style);
        box.SetSize({200, 14});
        box.SetProperty("OnChange", u"changed");
        box.SetProperty("OnOverflow", u"overflow");
        // Watching starts last, so nothing done by the setup above can appear in the journal a
        // test compares.
        journal.Watch(box);
    }
    // This body runs while all the members still exist. The journal is unhooked first, so that the
    // teardown steps are not reported to it, and the global clipboard pointer is cleared before
    // the clipboard member it points to is destroyed.
    ~UITextboxTest() override
    {
        box.RemoveCallback(&journal);
        box.SetStyle(nullptr);
        style->Detach(nullptr);
        platform::SetClipboard(nullptr);
        // The blink time is global, so the fixture's 500 ms is replaced and reread rather than
        // left for the next test.
        platform::SetCaretBlinkMillis(530);
        UIRereadCaretBlinkTicks();
    }

    // Sends one key-down message and returns what the box answers. The answer is not simply "the
    // key did something": a caret move returns false, while a Paste that inserts nothing returns
    // true.
    bool Key(uint16_t key, int modifiers = None)
    {
        UIMessage message;
        message.type = UIMessageKeyDown;
        message.key = key;
        message.leftShift = (modifiers & Shift) != 0;
        message.leftControl = (modifiers & Control) != 0;
        return box.ProcessMessage(message);
    }
    // Sends character messages only, with no key-down before them. The expectation holds for
    // refused characters too: a character stopped by a filter or a limit must still be answered
    // with true.
    void Type(std::u16string_view text)
    {
        for (const char16_t c : text) {
            UIMessage message;
            message.type = UIMessageCharacter;
            message.key = c;
            EXPECT_TRUE(box.ProcessMessage(message));
        }
    }
    bool Mouse(int32_t type, int32_t x, int32_t y, int modifiers = None)
    {
        UIMessage message;
        message.type = type;
        message.x = x;
        message.y = y;
        message.leftShift = (modifiers & Shift) != 0;
        // The button counts as held only for moves, which makes every simulated move a drag.
        message.leftButton = type == UIMessageMouseMove;
        return box.ProcessMessage(message);
    }
    std::string Text() const { return UIWideToNarrow(box.GetLocalText()); }
    // The pair is ordered and its end is exclusive; (-1, -1) stands for no selection.
    std::pair<int32_t, int32_t> Selection() const { return {box.GetSelectionStart(), box.GetSelectionEnd()}; }

    // Member order matters: the manager is built before the box and, since destruction runs in
    // reverse, outlives it.
    testkit::FreshUIManager fresh;
    platform::MemoryClipboard clipboard;
    TextboxJournal journal;
    UITextStyle* mono = testkit::MakeMonoTextStyle();
    UITextboxStyle* style = new UITextboxStyle;
    UITextbox box;
};

} // namespace

TEST_F(UITextboxTest, TypingFiresChangeScriptAndNotification)
{
    Type(u"ab");
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(box.GetCaret(), 2);
    EXPECT_TRUE(box.IsFocused()); // typing into an unfocused box focused it
    // Focus is reported once, ahead of the first character. Each character then gives its own
    // group of three: the notification, the script, and the property with the text as it stands
    // after that character.
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"Changing(unfocused)", "Changed(focused)", "OnTextboxChanged",
                                        "script changed", "LocalText=a", "OnTextboxChanged", "script changed",
                                        "LocalText=ab"}));
}

TEST_F(UITextboxTest, EnterAndControlCharactersAreRefusedInASingleLineBox)
{
    EXPECT_FALSE(Key(UIMessage::Enter));
    // Carriage return, line feed, tab, delete (0x7F) and the C1 control 0x85 are all dropped,
    // although Type still expects true for each of them.
    Type(u"\r\n\t\x7F\x85");
    EXPECT_EQ(Text(), "");
    box.SetMaxLines(3);
    box.SetLocalText(u"ab");
    box.MoveCaretToEnd();
    EXPECT_FALSE(Key(UIMessage::Enter)); // handled, but it changes nothing
}

TEST_F(UITextboxTest, LimitsRefuseWithOverflow)
{
    box.SetMaxLength(5);
    Type(u"abcdef");
    // The sixth character is dropped and the five before it stay. The last journal entry is then
    // the overflow script, as no change follows it.
    EXPECT_EQ(Text(), "abcde");
    auto entries = journal.Take();
    EXPECT_EQ(entries.back(), "script overflow");

    // Three lines of three characters (wrapped at 30 pixels); the tenth character would start a fourth.
    box.SetMaxLength(-1);
    // The length limit was lifted and the text emptied first, so the overflow checked below can
    // come only from the line limit.
    box.SetLocalText(u"");
    box.SetWrapWidth(30);
    box.SetMaxLines(3);
    Type(u"abcdefghij");
    EXPECT_EQ(Text(), "abcdefghi");
    // Nine glyphs of 10 pixels at a wrap width of 30 fill three lines exactly. A full last line
    // must not open a fourth by itself; only the tenth character does.
    EXPECT_EQ(box.GetCaretLines().GetLineCount(), 3);
    EXPECT_EQ(journal.Take().back(), "script overflow");
}

TEST_F(UITextboxTest, CharacterFilters)
{
    // Each row types its text one character at a time. In "1.2.3a" the second point and the letter
    // fall out, leaving "1.23". In "-1-2.5" only the leading minus stays, giving "-12.5", and "5-"
    // loses its minus because it is not at the start.
    const struct {
        const char* settings;
        std::u16string_view typed;
        const char* kept;
    } cases[] = {
        {"float", u"1.2.3a", "1.23"},     {"integer", u"1.2a-", "12"}, {"float negative", u"-1-2.5", "-12.5"},
        {"integer negative", u"5-", "5"}, {"plain", u"a-.1", "a-.1"},
    };
    for (const auto& c : cases) {
        // A new box for each row keeps the modes and the text of one row out of the next. The
        // messages are sent by hand because Type writes to the fixture's box.
        UITextbox widget;
        const std::string settings = c.settings;
        widget.SetNumericFloat(settings.find("float") != std::string::npos);
        // For the float rows this passes false after the float mode was set. Switching one mode
        // off must not disturb the other, or "1.2.3a" would not lose its second point.
        widget.SetNumericInteger(settings.find("integer") != std::string::npos);
        widget.SetNumericNegative(settings.find("negative") != std::string::npos);
        for (const char16_t ch : c.typed) {
            UIMessage message;
            message.type = UIMessageCharacter;
            message.key = ch;
            widget.ProcessMessage(message);
        }
        EXPECT_EQ(UIWideToNarrow(widget.GetLocalText()), c.kept) << c.settings;
    }

    Type(u"\u00C8");
    // Turning this off stops new characters such as U+00C8 but leaves those already in the text,
    // so the result is the first U+00C8 followed by the z.
    box.SetEditableUnicode(false);
    Type(u"\u00C8z");
    EXPECT_EQ(box.GetLocalText(), u"\u00C8z");

    box.SetNumericInteger(true);
    box.SetNumericFloat(true);
    EXPECT_FALSE(box.IsNumericInteger()); // the modes exclude each other
}

TEST_F(UITextboxTest, ShiftArrowsExtendFromTheAnchorAndPlainArrowsClear)
{
    box.SetLocalText(u"abcdefg");
    box.MoveCaretRight();
    box.MoveCaretRight();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Key(UIMessage::Right, Shift));
    // The anchor is the caret position before the first shifted key, 2, and three steps take the
    // caret to 5. Shift+Left then pulls the caret end back to 4, while the anchor stays.
    EXPECT_EQ(Selection(), std::make_pair(2, 5));
    Key(UIMessage::Left, Shift);
    EXPECT_EQ(Selection(), std::make_pair(2, 4));
    Key(UIMessage::Right);
    EXPECT_EQ(Selection(), std::make_pair(-1, -1));
    // The plain arrow both clears the selection and moves: the caret was at 4 and goes on to 5.
    EXPECT_EQ(box.GetCaret(), 5);

    // Home and End with Shift select to the ends of the line.
    Key(UIMessage::Home, Shift);
    EXPECT_EQ(Selection(), std::make_pair(0, 5));
    Key(UIMessage::End, Shift);
    // Shift+Home left the caret at 0 but the anchor at 5. Shift+End carries the caret across to 7,
    // so the selection flips to the other side of the same anchor.
    EXPECT_EQ(Selection(), std::make_pair(5, 7));
}

TEST_F(UITextboxTest, WordMovesAndWordSelection)
{
    box.SetLocalText(u"one two  three");
    // In "one two  three" the words start at 0, 4 and 9 and the length is 14. A run of separators
    // is a stop of its own: right from 0 ends at 3, and the next move goes from 3 to 4. From 7 the
    // move crosses both spaces to 9, and at either end of the text the caret stays put.
    const struct {
        int32_t from;
        bool right;
        int32_t to;
    } moves[] = {{4, false, 3}, {6, false, 4}, {0, true, 3},  {3, true, 4},
                 {7, true, 9},  {0, false, 0}, {14, true, 14}};
    for (const auto& m : moves) {
        box.SetLocalText(u"one two  three");
        box.MoveCaretToStart();
        // Ends for every row, since the largest start, 14, is the text's length.
        while (box.GetCaret() < m.from)
            box.MoveCaretRight();
        Key(m.right ? UIMessage::Right : UIMessage::Left, Control);
        EXPECT_EQ(box.GetCaret(), m.to) << m.from << (m.right ? " right" : " left");
    }

    // A double click on the space between two words selects the run of separators.
    box.MoveCaretToStart();
    for (int i = 0; i < 7; ++i)
        box.MoveCaretRight();
    // The point (0, 0) plays no part in the result: the double click selects around the caret,
    // which the loop above brought to 7.
    Mouse(UIMessageLeftDoubleClick, 0, 0);
    EXPECT_EQ(Selection(), std::make_pair(7, 9));
    // Inside a word: the word.
    box.ClearSelection();
    for (int i = 0; i < 3; ++i)
        box.MoveCaretLeft();
    Mouse(UIMessageLeftDoubleClick, 0, 0);
    EXPECT_EQ(Selection(), std::make_pair(4, 7));
    EXPECT_EQ(box.GetCaret(), 7);
}

TEST_F(UITextboxTest, EscapeIsConsumedOnlyWithASelection)
{
    box.SetLocalText(u"abc");
    EXPECT_FALSE(Key(UIMessage::Escape));
    // The ends are given backwards on purpose; they must come back in order as (1, 3).
    box.SetSelection(3, 1);
    EXPECT_EQ(Selection(), std::make_pair(1, 3));
    EXPECT_TRUE(Key(UIMessage::Escape));
    EXPECT_EQ(Selection(), std::make_pair(-1, -1));
}

TEST_F(UITextboxTest, BackspaceAndDeleteEditAndReportOnlyChanges)
{
    box.SetLocalText(u"abcd");
    box.MoveCaretToEnd();
    EXPECT_TRUE(Key(UIMessage::Backspace));
    EXPECT_FALSE(Key(UIMessage::Delete)); // nothing after the caret
    box.SetSelection(0, 2);
    // With a selection, Delete removes the selected "ab" and leaves the caret where the selection
    // began.
    EXPECT_TRUE(Key(UIMessage::Delete));
    EXPECT_EQ(Text(), "c");
    EXPECT_EQ(box.GetCaret(), 0);
    // A box that is not editable still lets the caret move, so the refused Backspace below does
    // have a character in front of it.
    box.SetEditable(false);
    box.MoveCaretToEnd();
    EXPECT_FALSE(Key(UIMessage::Backspace));
    EXPECT_EQ(Text(), "c");
}

TEST_F(UITextboxTest, CopyCutAndPasteGoThroughTheClipboardAndReportTheEdit)
{
    box.SetLocalText(u"hello world");
    box.SetSelection(0, 5);
    // The shortcut arrives as a key-down with the lower-case letter and the left Control flag.
    // Copy, Cut and Paste also exist as keys of their own, used further down.
    EXPECT_TRUE(Key('c', Control));
    EXPECT_EQ(clipboard.Text(), "hello");
    journal.Take();

    EXPECT_TRUE(Key(UIMessage::Cut));
    EXPECT_EQ(Text(), " world");
    EXPECT_EQ(clipboard.Text(), "hello");
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"OnTextboxChanged", "script changed", "LocalText= world"}));

    box.MoveCaretToEnd();
    EXPECT_TRUE(Key('v', Control));
    EXPECT_EQ(Text(), " worldhello");
    // Six characters of " world" plus the five pasted ones. The paste is reported as one change
    // with the final text, not once per character as typing is.
    EXPECT_EQ(box.GetCaret(), 11);
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"OnTextboxChanged", "script changed", "LocalText= worldhello"}));

    // Latin-1 text arrives as its own code points.
    clipboard.SetText("\xE9");
    box.SetLocalText(u"");
    Key(UIMessage::Paste);
    // Compared as wide text. The byte has to be widened as an unsigned value; sign-extended from a
    // signed char it would become U+FFE9.
    EXPECT_EQ(box.GetLocalText(), u"\u00E9");
}

TEST_F(UITextboxTest, PasteObeysFiltersAndLimitsAndFailuresInsertNothing)
{
    box.SetMaxLength(4);
    box.SetNumericInteger(true);
    clipboard.SetText("1a2\n3456");
    Key(UIMessage::Paste);
    // The filter works before the limit: the letter and the line feed are dropped without using up
    // length, so 1, 2, 3 and 4 fit and 5 meets the limit of four.
    EXPECT_EQ(Text(), "1234");
    // Overflow is reported once for the whole paste, although both 5 and 6 are left over, and it
    // comes before the change.
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"OnTextboxOverflow", "script overflow", "OnTextboxChanged",
                                        "script changed", "LocalText=1234"}));

    box.SetLocalText(u"");
    clipboard.Clear();
    EXPECT_TRUE(Key(UIMessage::Paste));
    clipboard.SetText("9");
    // The clipboard holds "9" here but cannot be read, which must end like the empty one: the key
    // is answered with true and the text stays as it was.
    clipboard.SetAvailable(false);
    EXPECT_TRUE(Key(UIMessage::Paste));
    EXPECT_EQ(Text(), "");
    // The journal was last emptied before SetLocalText cleared the text, so this also shows that
    // text set from code, unlike an edit by the user, fires neither the notification nor the
    // script.
    EXPECT_TRUE(journal.Take().empty());

    clipboard.SetAvailable(true);
    box.SetEditable(false);
    Key(UIMessage::Paste);
    EXPECT_EQ(Text(), "");
}

TEST_F(UITextboxTest, PasswordBoxKeepsItsTextOutOfNotificationsPropertiesAndTheClipboard)
{
    ASSERT_TRUE(box.SetProperty("Password", u"true"));
    clipboard.SetText("before");
    Type(u"pw");
    EXPECT_EQ(box.GetLocalText(), u"pw");
    UIString value;
    ASSERT_TRUE(box.GetProperty("LocalText", value));
    // The property gives one asterisk per character, while GetLocalText still returns the real
    // text to C++ callers.
    EXPECT_EQ(value, u"**");
    const auto entries = journal.Take();
    EXPECT_EQ(entries.back(), "LocalText=**");
    for (const std::string& entry : entries)
        EXPECT_EQ(entry.find("pw"), std::string::npos) << entry;

    box.SetSelection(0, 2);
    Key(UIMessage::Copy);
    Key(UIMessage::Cut);
    EXPECT_EQ(clipboard.Text(), "before");
    EXPECT_EQ(Text(), ""); // the cut still removes the text
    // Clearing a string normally keeps its capacity. Matching that of a new string asks that the
    // cut leaves no allocated buffer behind.
    EXPECT_EQ(box.GetLocalText().capacity(), UIString().capacity());
}

TEST_F(UITextboxTest, TypedBackslashIsShownAsItIs)
{
    Type(u"a\\#FF0000b");
    // The display text doubles the typed backslash so that it is drawn as a character and does not
    // take part in the markup. The stored text and the drawn glyphs both have a single one.
    EXPECT_EQ(box.GetDisplayText(), u"a\\\\#FF0000b");
    testkit::RecordingCanvas canvas;
    box.Render(canvas);
    EXPECT_EQ(testkit::DrawnMonoText(canvas), "a\\#FF0000b");
}

TEST_F(UITextboxTest, LocalisationAgainReplacesTheEditedText)
{
    testkit::FakeStringFactory strings;
    strings.strings["greeting"] = u"Hello";
    UIManager::Instance().AddLocalizedStringFactory(&strings);
    box.SetText(u"@greeting");
    EXPECT_EQ(Text(), "Hello");
    Type(u"!");
    // Looks the "@greeting" key up again, which discards the "!" typed since.
    box.ResetLocalizedStrings();
    EXPECT_EQ(Text(), "Hello");

    // Text set directly has no key behind it, so the same reset leaves the box empty instead of
    // keeping what was entered.
    UITextbox typed;
    typed.SetLocalText(u"user typed");
    typed.ResetLocalizedStrings();
    EXPECT_EQ(typed.GetLocalText(), u"");
}

TEST_F(UITextboxTest, FocusCallbacksSurroundTheChangeOnlyWhenItChanges)
{
    box.SetFocused(true);
    box.SetFocused(true);
    box.SetFocused(false);
    // Two pairs for three calls: setting the focus to the state it already has reports nothing.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"Changing(unfocused)", "Changed(focused)",
                                                        "Changing(focused)", "Changed(unfocused)"}));
}

TEST_F(UITextboxTest, CaretGeometryAndPointLookup)
{
    // An empty box: the caret at the origin, CaratWidth by the leading.
    box.UpdateCaret();
    EXPECT_EQ(box.GetCaretRect(), (UIRect{0, 0, 1, 12}));

    box.SetSize({200, 40});
    box.SetMaxLines(-1);
    // The lines start at indices 0, 4 and 10, the newlines sit at 3 and 9, and the text ends at
    // 12. The caret expected below is two glyphs along (x 20) on the third line (y 24).
    box.SetLocalText(u"abc\ndefgh\nij");
    box.MoveCaretToEnd();
    EXPECT_EQ(box.GetCaretRect(), (UIRect{20, 24, 21, 36}));
    box.MoveCaretUp();
    EXPECT_EQ(box.GetCaret(), 6); // "de|fgh": the column nearest to 20 pixels
    box.MoveCaretUp();
    EXPECT_EQ(box.GetCaret(), 2);
    box.MoveCaretUp(); // no line above
    EXPECT_EQ(box.GetCaret(), 2);
    box.MoveCaretToLineEnd();
    EXPECT_EQ(box.GetCaret(), 3); // before the newline
    Key(UIMessage::Down);
    Key(UIMessage::End);
    EXPECT_EQ(box.GetCaret(), 9);
    Key(UIMessage::Home);
    EXPECT_EQ(box.GetCaret(), 4);

    // Points in content coordinates; glyph cells start at the padding (1).
    const struct {
        // One pixel of padding comes off first and the rest is rounded to the nearest glyph edge:
        // x 13 leaves 12 and gives index 1, x 17 leaves 16 and gives 2. Points outside the text
        // snap to the nearest line and to that line's end or start, as with (100, 30) giving 12
        // and (-5, 15) giving 4.
        UIPoint point;
        int32_t index;
    } points[] = {{{0, 0}, 0},   {{2, 5}, 0},     {{13, 5}, 1},    {{17, 5}, 2},
                  {{100, 5}, 3}, {{100, 30}, 12}, {{12, 100}, 11}, {{-5, 15}, 4}};
    for (const auto& p : points)
        EXPECT_EQ(box.CaretIndexFromPoint(p.point), p.index) << p.point.x << "," << p.point.y;

    // A click places the caret; Shift-click extends from the anchor; a drag follows the pointer.
    Mouse(UIMessageLeftDown, 12, 5);
    EXPECT_EQ(box.GetCaret(), 1);
    Mouse(UIMessageMouseMove, 32, 17);
    // The click at x 12 set the anchor at 1. The drag to (32, 17) lands on the second line, three
    // glyphs in, so the moving end is 4 + 3 = 7.
    EXPECT_EQ(Selection(), std::make_pair(1, 7));
}

TEST_F(UITextboxTest, HorizontalScrollKeepsTheCaretVisible)
{
    box.SetSize({52, 14}); // 50 pixels inside the padding: five glyphs
    box.SetLocalText(u"abcdefghij");
    box.MoveCaretToEnd();
    // The caret stands at 100 and is one pixel wide, so its right edge is at 101; less the 50
    // visible pixels, that is a scroll of 51.
    EXPECT_EQ(box.GetScrollLocation().x, 51);
    box.MoveCaretToStart();
    EXPECT_EQ(box.GetScrollLocation().x, 0);
}

TEST_F(UITextboxTest, CaretBlinkInterval)
{
    // Ticks are milliseconds times 60 over 1000, rounded down but at least 1, so 10 ms and 0 ms
    // both give 1. No value at all gives 0, meaning no blinking. The largest input needs more than
    // 32 bits for the product before the division.
    const struct {
        std::optional<uint32_t> millis;
        uint32_t ticks;
    } cases[] = {{500, 30}, {10, 1}, {0, 1}, {std::nullopt, 0}, {0xFFFFFFFFu, 257698037u}};
    for (const auto& c : cases) {
        platform::SetCaretBlinkMillis(c.millis);
        UIRereadCaretBlinkTicks();
        EXPECT_EQ(UIGetCaretBlinkTicks(), c.ticks);
    }
}

TEST_F(UITextboxTest, CaretBlinksWhileFocusedAndStaysWithoutBlinkTime)
{
    testkit::RecordingCanvas canvas;
    box.SetFocused(true);
    EXPECT_TRUE(box.IsCaretShown());
    // One tick short of the 30-tick interval, so the render must leave the caret as it is; the
    // single tick after it completes the interval and hides the caret.
    UIClock::Instance().Advance(29);
    box.Render(canvas);
    EXPECT_TRUE(box.IsCaretShown());
    UIClock::Instance().Advance(1);
    box.Render(canvas);
    EXPECT_FALSE(box.IsCaretShown());
    UIClock::Instance().Advance(30);
    box.Render(canvas);
    EXPECT_TRUE(box.IsCaretShown());

    platform::SetCaretBlinkMillis(std::nullopt);
    UIRereadCaretBlinkTicks();
    for (int i = 0; i < 3; ++i) {
        // 100 ticks would span several intervals of 30, yet the caret must stay shown after each
        // of the three renders.
        UIClock::Instance().Advance(100);
        box.Render(canvas);
        EXPECT_TRUE(box.IsCaretShown());
    }
}

TEST_F(UITextboxTest, DrawsGridSelectionTextAndCaret)
{
    auto* grid = new testkit::FakeGridStyle;
    style->SetGridStyle(UITextboxStyle::StateNormal, grid);
    style->SetCaratColor({1, 2, 3, 255});
    box.SetLocalText(u"abcd");
    box.SetFocused(true);
    box.MoveCaretToEnd();
    // Leaves the caret at 4, which is why the caret quad is expected at 41 and not at an end of
    // the selection.
    box.SetSelection(1, 3);

    testkit::RecordingCanvas canvas;
    box.Render(canvas);
    ASSERT_EQ(grid->drawn.size(), 1u);
    // The single cell is one pixel smaller than the 200 by 14 box in each direction.
    EXPECT_EQ(grid->drawn[0].cellSize, (UIPoint{199, 13}));
    EXPECT_EQ(grid->drawn[0].cellCount, (UIPoint{1, 1}));
    EXPECT_EQ(testkit::DrawnMonoText(canvas), "abcd");

    // Untextured quads: the selection fill (half opacity), then the caret after the text.
    std::vector<testkit::RecordedCall> fills;
    // Glyph quads carry an image, so leaving those out keeps just the two plain fills, in drawing
    // order.
    for (const auto& call : canvas.CallsOf(testkit::RecordedCall::Quad)) {
        if (call.image == nullptr)
            fills.push_back(call);
    }
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].corners[0].x, 11.0f); // x of the selection's top-left: padding + one glyph
    // Padding plus three glyphs, since the selection ends before index 3.
    EXPECT_EQ(fills[0].corners[1].x, 31.0f);
    EXPECT_EQ(fills[0].color.a, 128);
    EXPECT_EQ(fills[1].corners[0].x, 41.0f); // caret after four glyphs
    EXPECT_EQ(fills[1].color, (UIColor{1, 2, 3, 255}));
    // Each canvas state saved while drawing must have been restored.
    EXPECT_EQ(canvas.GetStateDepth(), 0);
}

TEST_F(UITextboxTest, PropertiesReadBackAndNumbersParse)
{
    const std::pair<const char*, const char*> defaults[] = {
        {"MaxLength", "Unlimited"},  {"MaxLines", "1"},     {"WrapWidth", "None"}, {"Editable", "true"},
        {"EditableUnicode", "true"}, {"Password", "false"}, {"IsEmpty", "true"},
    };
    for (const auto& [name, expected] : defaults) {
        UIString value;
        ASSERT_TRUE(box.GetProperty(name, value)) << name;
        EXPECT_EQ(UIWideToNarrow(value), expected) << name;
    }
    EXPECT_TRUE(box.SetProperty("MaxLines", u"unlimited"));
    EXPECT_EQ(box.GetMaxLines(), -1);
    EXPECT_TRUE(box.SetProperty("WrapWidth", u"automatic"));
    EXPECT_EQ(box.GetWrapWidth(), UITextbox::WrapAutomatic);
    // A text that cannot be read returns false and leaves the old value, so the length limit is
    // still -1, the value shown as "Unlimited".
    EXPECT_FALSE(box.SetProperty("MaxLength", u"many"));
    EXPECT_FALSE(box.SetProperty("Editable", u"perhaps"));
    EXPECT_EQ(box.GetMaxLength(), -1);

    // These reads are lenient: leading spaces and a plus sign are accepted, and reading stops at
    // the first character that does not fit, with 0 if nothing was read. The integer drops the
    // fraction (-7.5 gives -7) and stops at INT32_MAX, where the float still gives about 1e11.
    const struct {
        const char16_t* text;
        int32_t integer;
        float real;
    } numbers[] = {{u"  42x", 42, 42.0f}, {u"-7.5", -7, -7.5f}, {u"+3", 3, 3.0f},
                   {u"abc", 0, 0.0f},     {u"", 0, 0.0f},       {u"99999999999", INT32_MAX, 1e11f}};
    for (const auto& n : numbers) {
        box.SetLocalText(n.text);
        EXPECT_EQ(box.GetInteger(), n.integer) << UIWideToNarrow(n.text);
        EXPECT_FLOAT_EQ(box.GetFloat(), n.real) << UIWideToNarrow(n.text);
    }
}
