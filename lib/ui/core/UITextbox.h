// The editable text box: a single- or multi-line text with a caret and a selection, character filters and
// limits, the clipboard, a blinking caret and drawing through its textbox style.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UITextStyle.h"
#include "ui/widgets/UITextboxStyle.h"

#include <cstdint>

// Whether a character can be shown and typed: not a control character (below 0x20, or 0x7F to 0x9F). The
// same answer in every locale.
inline bool UIIsPrintable(char16_t c)
{
    return c >= 0x20 && (c < 0x7F || c > 0x9F);
}

class UITextbox : public UIWidget {
public:
    static constexpr int TypeId = UITypeTextbox;

    // Wrap widths of their own meaning.
    static constexpr int32_t WrapAutomatic = -2;
    static constexpr int32_t WrapNone = -1;

    UITextbox() = default;
    // Wipes the text of a password box.
    ~UITextbox() override;

    // UIBaseObject
    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Textbox"; }
    UIBaseObject* NewInstance() const override { return new UITextbox; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "LocalText" of a password box reads as one "*" per character: property readers (data items, logs)
    // never see the secret, which only GetLocalText gives.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Localises the source text again into the edited text (an empty source empties the box).
    void ResetLocalizedStrings() override;

    // UIWidget
    void SetRect(const UIRect& rect) override;
    void SetSize(const UIPoint& size) override;
    void SetWidth(int32_t width) override;
    UIPoint GetScrollExtent() const override;
    // Page: the size less the text padding; line: 1 and 1.
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    // The widget's cursor, else the style's.
    UICursor* GetCursor() override;
    UICursor* GetCursor() const override;
    void SetFocused(bool on) override;
    bool ProcessMessage(const UIMessage& message) override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // Texts
    void SetText(const UIString& source);
    const UIString& GetText() const { return m_sourceText; }
    // Replaces the edited text; caret and selection positions beyond its end move to the end.
    void SetLocalText(const UIString& text);
    // The clear text, also of a password box: for the code that must read it (a login).
    const UIString& GetLocalText() const { return m_text; }
    // The edited text, or one "*" per character in a password box: what change notifications carry.
    UIString GetNotifiedText() const;
    // The edited text read as a decimal number: leading blanks, a sign, the longest numeric prefix; 0 when
    // there is none.
    int32_t GetInteger() const;
    float GetFloat() const;

    // Settings
    void SetStyle(UITextboxStyle* style);
    UITextboxStyle* GetStyle() const { return m_style.Get(); }
    void SetWrapWidth(int32_t width);
    int32_t GetWrapWidth() const { return m_wrapWidth; }
    void SetMaxLength(int32_t length) { m_maxLength = length; }
    int32_t GetMaxLength() const { return m_maxLength; }
    void SetMaxLines(int32_t lines) { m_maxLines = lines; }
    int32_t GetMaxLines() const { return m_maxLines; }
    void SetPassword(bool on);
    bool IsPassword() const { return (m_flags & FlagPassword) != 0; }
    void SetEditable(bool on) { SetTextboxFlag(FlagEditable, on); }
    bool IsEditable() const { return (m_flags & FlagEditable) != 0; }
    // The two numeric modes exclude each other.
    void SetNumericInteger(bool on);
    void SetNumericFloat(bool on);
    void SetNumericNegative(bool on) { SetTextboxFlag(FlagNumericNegative, on); }
    void SetEditableUnicode(bool on) { SetTextboxFlag(FlagEditableUnicode, on); }
    bool IsNumericInteger() const { return (m_flags & FlagNumericInteger) != 0; }
    bool IsNumericFloat() const { return (m_flags & FlagNumericFloat) != 0; }
    bool IsNumericNegative() const { return (m_flags & FlagNumericNegative) != 0; }
    bool IsEditableUnicode() const { return (m_flags & FlagEditableUnicode) != 0; }
    // Own colours, used instead of the style's once set.
    void SetTextColor(const UIColor& color);
    const UIColor& GetTextColor() const { return m_textColor; }
    void SetSelectionColor(const UIColor& color);
    void SetCaretColor(const UIColor& color);

    // Caret movement: each moves as its key does, then scrolls to the caret and updates its rectangle.
    int32_t GetCaret() const { return m_caret; }
    void MoveCaretLeft();
    void MoveCaretRight();
    void MoveCaretWordLeft();
    void MoveCaretWordRight();
    void MoveCaretUp() { MoveCaretVertical(-1); }
    void MoveCaretDown() { MoveCaretVertical(1); }
    void MoveCaretVertical(int32_t delta);
    void MoveCaretToLineStart();
    void MoveCaretToLineEnd();
    void MoveCaretToStart();
    void MoveCaretToEnd();
    // The point in content coordinates.
    void SetCaretFromPoint(const UIPoint& point);
    // Shows the caret and restarts its blink period.
    void ShowCaret();
    bool IsCaretShown() const { return (m_flags & FlagCaretShown) != 0; }
    const UIRect& GetCaretRect() const { return m_caretRect; }

    // Selection: [start, end), -1 each (and the anchor) when there is none.
    int32_t GetSelectionStart() const { return m_selectionStart; }
    int32_t GetSelectionEnd() const { return m_selectionEnd; }
    int32_t GetSelectionAnchor() const { return m_anchor; }
    // Orders and clamps the positions; equal positions clear the selection. The anchor stays.
    void SetSelection(int32_t a, int32_t b);
    void ClearSelection();
    void SelectWordAtCaret();
    // Editable boxes only: removes the selected text. True when text was removed.
    bool DeleteSelection();
    // A password box only forgets the library's clipboard text; others copy a non-empty selection.
    void CopySelection();
    // Editable boxes only: inserts the clipboard text at the caret through the same filters and limits as
    // typing. True when text was inserted.
    bool Paste();

    // Geometry, from the caret layout
    int32_t GetLineOfPosition(int32_t position);
    // Sum of glyph advances from the line's start up to the position.
    int32_t GetLinePrefixWidth(int32_t line, int32_t position);
    int32_t CaretIndexFromPoint(const UIPoint& point);
    // The line the caret rectangle is on; 0 without a text style.
    int32_t GetCaretLine() const;
    void ScrollToCaretLine();
    void UpdateCaret();

    const UITextLines& GetCaretLines()
    {
        LayoutIfDirty();
        return m_caretLines;
    }
    const UIString& GetDisplayText()
    {
        LayoutIfDirty();
        return m_displayText;
    }
    // Lays out now when the layout is stale.
    void LayoutIfDirty()
    {
        if (m_layoutDirty)
            Layout();
    }

private:
    enum TextboxFlag : uint8_t {
        FlagCaretShown = 0x01,
        FlagPassword = 0x02,
        FlagEditable = 0x04,
        FlagNumericInteger = 0x10,
        FlagNumericFloat = 0x20,
        FlagEditableUnicode = 0x40,
        FlagNumericNegative = 0x80,
    };

    void SetTextboxFlag(uint8_t flag, bool on) { m_flags = on ? m_flags | flag : m_flags & ~flag; }
    UITextStyle* GetStateTextStyle() const;
    UIRect GetPadding() const;
    void Layout();
    void MarkDirty() { m_layoutDirty = true; }
    // The line the caret is drawn on: a caret right after a newline starts the next line.
    int32_t GetCaretDisplayLine();
    void AfterCaretMove();
    void ExtendSelection();
    bool HandleKey(const UIMessage& message);
    bool HandleCharacter(char16_t c);
    bool HandleMouse(const UIMessage& message);
    // The filters of typed characters, for a character going in at the position.
    bool PassesFilters(char16_t c, int32_t position) const;
    // Inserts as typing does; false, with the overflow event fired, when a limit refuses the character.
    bool InsertWithinLimits(char16_t c);
    void FireChanged();
    void UpdateBlink();
    void WipeIfEmptyPassword();

    UIObjectRef<UITextboxStyle> m_style{this};
    UIString m_sourceText;
    UIString m_text;
    UIString m_displayText;
    int32_t m_caret = 0;
    UIRect m_caretRect;
    int32_t m_selectionStart = -1;
    int32_t m_selectionEnd = -1;
    int32_t m_anchor = -1;
    int32_t m_wrapWidth = WrapNone;
    uint32_t m_nextBlink = 0;
    uint8_t m_flags = FlagEditable | FlagEditableUnicode;
    int32_t m_maxLines = 1;
    int32_t m_maxLength = -1;
    bool m_layoutDirty = false;
    UITextLines m_caretLines;
    UITextLines m_displayLines;
    UIColor m_textColor{255, 255, 255, 255};
    UIColor m_selectionColor{255, 255, 255, 255};
    UIColor m_caretColor{255, 255, 255, 255};
    bool m_useTextColor = false;
    bool m_useSelectionColor = false;
    bool m_useCaretColor = false;
};
