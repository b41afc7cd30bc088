// Push button: properties, sounds, the press action, the message table and drawing.
#include "ui/widgets/UIButton.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UITextStyle.h"

// Turns input messages into one press action and draws the label through the button style.
// ProcessMessage lets UIWidget see a message first, then tracks a gesture with two marks: the
// mouse-pressed flag says a mouse press is in progress, the activated flag says letting go now
// would fire. Mouse releases go through Release and Space releases do not, but both end in Press,
// which fires the event and then the sound. Drawing and measuring read the same style, which may
// be null, and each picks its label state by its own ranking.
UIButton::UIButton()
{
    SetBackgroundOpacity(1.0f);
}

void UIButton::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : {"IsCancelButton", "IsDefaultButton", "OnPress", "Style", "Text", "LocalText",
                             "TextColor", "TextMaxLines", "PressSound", "ReleaseSound", "MouseOverSound"})
        names.insert(name);
    UILabeledWidget::GetPropertyNames(names);
}

bool UIButton::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "IsCancelButton") || AsciiEqualsNoCase(name, "IsDefaultButton")) {
        // Parsed into a local first, so text that is not a boolean leaves the flag as it was.
        bool on = false;
        if (!UIParseBoolean(value, on))
            return false;
        SetButtonFlag(AsciiEqualsNoCase(name, "IsCancelButton") ? FlagCancelButton : FlagDefaultButton, on);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(value, [&] { return UILabeledWidget::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, "TextMaxLines"))
        return UIParseInteger(value, m_textMaxLines);
    // A command rather than a stored value: the text is ignored and the press action runs at once.
    // It is absent from GetPropertyNames, and it reports true even when the button is disabled and
    // Press does nothing.
    if (AsciiEqualsNoCase(name, "Press")) {
        Press();
        return true;
    }
    return UILabeledWidget::SetProperty(name, value);
}

bool UIButton::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "IsCancelButton"))
        return UIFormatBoolean(value, IsCancelButton());
    if (AsciiEqualsNoCase(name, "IsDefaultButton"))
        return UIFormatBoolean(value, IsDefaultButton());
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UILabeledWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "TextMaxLines"))
        return UIFormatInteger(value, m_textMaxLines);
    return UILabeledWidget::GetProperty(name, value);
}

void UIButton::SetButtonFlag(uint8_t flag, bool on)
{
    // The complement is computed as an int, so it is narrowed back to a byte: clearing 0x02 masks
    // with 0xFD and keeps the other roles.
    if (on)
        m_buttonFlags |= flag;
    else
        m_buttonFlags &= static_cast<uint8_t>(~flag);
}

void UIButton::Press()
{
    // This one test covers the "Press" property and direct calls, which do not pass the enabled
    // check in ProcessMessage.
    if (!IsEnabled())
        return;
    FireEvent(&UIEventCallback::OnButtonPressed, this, "OnPress");
    PlayReleaseSound();
}

bool UIButton::Release()
{
    // Read once before Press runs, so an event handler that switches the mode cannot change the
    // result of this release.
    const bool menuItem = IsMenuItemMode();
    if (!IsPressed() && !menuItem)
        return false;
    // The gesture ends here even when nothing fires: press inside, drag to x = -1 and let go, and
    // the activated flag is already clear, so Press is not reached.
    SetPressed(false);
    if (!menuItem && !IsActivated())
        return false;
    // Cleared before Press, so the "OnPress" handler already sees the button as up.
    SetActivated(false);
    Press();
    // A menu item leaves the release to the menu too.
    return !menuItem;
}

bool UIButton::ProcessMessage(const UIMessage& message)
{
    // Sampled before the base class handles the message, so the mouse-enter case can tell a new
    // hover from an existing one.
    const bool wasHovered = IsHovered();
    if (UIWidget::ProcessMessage(message))
        return true;
    if (!IsEnabled())
        return false;

    const bool menuItem = IsMenuItemMode();
    switch (message.type) {
    case UIMessageKeyDown:
    case UIMessageKeyRepeat:
        if (menuItem)
            return false;
        if (message.key == UIMessage::Space) {
            SetActivated(true);
            PlayPressSound();
        } else if (message.key == UIMessage::Escape) {
            // Escape abandons both kinds of gesture: a later Space release finds the button not
            // activated, and a later left release finds no press in progress.
            SetActivated(false);
            SetPressed(false);
        }
        return true;
    case UIMessageKeyUp:
        // A mouse press sets the activated flag too, so the pressed flag must be clear for Space
        // to fire; releasing Space while the left button is held does nothing. A menu item needs
        // no earlier key-down.
        if (message.key == UIMessage::Space && (menuItem || (IsActivated() && !IsPressed()))) {
            SetActivated(false);
            Press();
            return true;
        }
        return false;
    case UIMessageLeftDown:
        if (menuItem)
            return false;
        SetActivated(true);
        PlayPressSound();
        SetPressed(true);
        return true;
    case UIMessageLeftUp:
        return Release();
    case UIMessageMiddleUp:
    case UIMessageRightUp:
        // An ordinary button swallows these releases without acting; a menu item fires and still
        // returns false.
        return menuItem ? Release() : true;
    case UIMessageMouseMove:
        // Without the pressed test, moving the pointer would overwrite an activation that came
        // from holding Space.
        if (menuItem || !IsPressed())
            return false;
        // The pushed look follows the pointer while the press lasts; the edges count as inside.
        SetActivated(message.x >= 0 && message.y >= 0 && message.x <= GetWidth() && message.y <= GetHeight());
        return true;
    case UIMessageMouseEnter:
        if (!wasHovered && IsHovered()) {
            PlayMouseOverSound();
            return true;
        }
        return false;
    case UIMessageMouseLeave:
        // Leaving drops the whole gesture, so coming back and releasing the button does not fire.
        SetPressed(false);
        SetActivated(false);
        return false;
    default:
        return false;
    }
}

int UIButton::GetLabelState() const
{
    if (!IsEnabled())
        return UIButtonStyle::Disabled;
    // Ranks above hover, so a button being pushed under the pointer gets the Selected look, not
    // MouseOver.
    if (IsFocused() || IsActivated())
        return UIButtonStyle::Selected;
    if (IsHovered())
        return UIButtonStyle::MouseOver;
    return UIButtonStyle::Normal;
}

bool UIButton::GetTextExtent(UIPoint& size) const
{
    if (!m_style)
        return false;
    int state = UIButtonStyle::Normal;
    if (!IsEnabled())
        state = UIButtonStyle::Disabled;
    else if (IsHovered())
        state = UIButtonStyle::MouseOver;
    else if (IsFocused())
        state = UIButtonStyle::Selected;
    const UITextStyle* textStyle = m_style->GetTextStyle(state);
    if (textStyle == nullptr)
        return false;
    textStyle->MeasureLine(GetLocalText(), size, true, true);
    return true;
}

void UIButton::Render(UICanvas& canvas)
{
    const UIButtonStyle* style = m_style.Get();
    RenderBackground(canvas, style != nullptr ? &style->GetStateRectangleStyles() : nullptr);
    canvas.Flush();
    if (style == nullptr || GetLocalText().empty())
        return;
    const int state = GetLabelState();
    const UITextStyle* textStyle = style->GetTextStyle(state);
    if (textStyle == nullptr)
        return;

    // Stays at the top unless the laid-out text is shorter than the button.
    UIPoint box{0, 0};
    const int vertical = style->GetTextAlignmentVertical();
    if (vertical != TextAlignmentTop) {
        UIPoint laidOut;
        textStyle->LayoutText(GetLocalText(), GetWidth(), laidOut, true);
        // With a height of 30 and text 20 high the room is 10: y becomes 10 for bottom and 5 for
        // middle. Text taller than the button gives negative room and starts at 0.
        const int32_t room = GetHeight() - laidOut.y;
        if (room > 0)
            box.y = vertical == TextAlignmentBottom ? room : room / 2;
    }

    UICanvasState& state0 = canvas.GetState();
    // Only red, green and blue are replaced for the label; the alpha and opacity in force stay.
    const uint8_t savedR = state0.colorR;
    const uint8_t savedG = state0.colorG;
    const uint8_t savedB = state0.colorB;
    const UIColor& color = style->GetTextColor(state);
    state0.colorR = color.r;
    state0.colorG = color.g;
    state0.colorB = color.b;
    textStyle->RenderText(style->GetTextAlignment(), GetLocalText(), canvas, box,
                          style->GetShadowStyle(state), GetWidth(), m_textMaxLines, true);
    // Fetched again rather than reusing state0, so the restore does not rely on that reference
    // outlasting the text drawing.
    UICanvasState& after = canvas.GetState();
    after.colorR = savedR;
    after.colorG = savedG;
    after.colorB = savedB;
}
