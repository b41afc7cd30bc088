// Check box: properties, toggling with its events and sounds, message handling and drawing.
#include "ui/widgets/UICheckbox.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIRectangleStyle.h"

namespace {

// round(a * b / 255), to nearest.
uint8_t Modulate(uint8_t a, uint8_t b)
{
    // Dividing by 255.0 keeps the fraction for rounding: 128 and 128 give 16384 / 255 = 64.25, so
    // 64. A factor of 255 changes nothing, and the result cannot exceed 255, so the cast loses
    // nothing.
    return static_cast<uint8_t>(UIRoundToInt(a * b / 255.0));
}

} // namespace

void UICheckbox::GetPropertyNames(UIPropertyNameSet& names) const
{
    // "LocalText" is accepted but not listed, so copies carry only the source text.
    for (const char* name : {"Checked", "OnPress", "OnSet", "OnUnset", "Radio", "SetSound", "Style", "Text",
                             "TextColor", "UnsetSound", "MouseOverSound"})
        names.insert(name);
    UILabeledWidget::GetPropertyNames(names);
}

bool UICheckbox::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Checked")) {
        if (!UIParseBoolean(value, m_checked))
            return false;
        // Keeps the mirrored flag in step, since this path bypasses Toggle; without it the box
        // would keep its old look.
        SetFlag(FlagActivated, m_checked);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Radio"))
        return UIParseBoolean(value, m_radio);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(value, [&] { return UILabeledWidget::SetProperty(name, value); });
    return UILabeledWidget::SetProperty(name, value);
}

bool UICheckbox::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Checked"))
        return UIFormatBoolean(value, m_checked);
    if (AsciiEqualsNoCase(name, "Radio"))
        return UIFormatBoolean(value, m_radio);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UILabeledWidget::GetProperty(name, value);
    return UILabeledWidget::GetProperty(name, value);
}

void UICheckbox::SetChecked(bool checked)
{
    // Toggle flips rather than assigns, so it may run only when the states differ. The radio rule
    // is not applied here, so a program can uncheck a radio box.
    if (checked != m_checked)
        Toggle(false);
}

void UICheckbox::Toggle(bool byUser)
{
    // Chosen before the flip, so a box that is still checked here is about to be unchecked.
    if (byUser)
        PlayStateSound(m_checked ? "UnsetSound" : "SetSound");
    // Flipped before any event goes out, so handlers that ask IsChecked get the new state.
    m_checked = !m_checked;
    if (m_checked)
        FireEvent(&UIEventCallback::OnCheckboxChecked, this, "OnSet");
    else
        FireEvent(&UIEventCallback::OnCheckboxUnchecked, this, "OnUnset");
    // Reads the member again, so if a handler above changed the state, the flag and the
    // notification carry the latest value.
    SetActivated(m_checked);
    NotifyPropertyChanged("Checked", m_checked ? u"true" : u"false");
    if (byUser)
        FireEvent(&UIEventCallback::OnCheckboxSet, this, "OnPress");
}

bool UICheckbox::ProcessMessage(const UIMessage& message)
{
    // Taken before the base class handles the message, so the hover sound plays only when the
    // pointer newly enters.
    const bool wasHovered = IsHovered();
    if (UIWidget::ProcessMessage(message))
        return true;
    // Acts on the press, not the release, so dragging away does not cancel it. Key repeats are not
    // included, so holding Space toggles once.
    const bool userToggle = (message.type == UIMessageKeyDown && message.key == UIMessage::Space) ||
                            message.type == UIMessageLeftDown || message.type == UIMessageMiddleDown ||
                            message.type == UIMessageRightDown;
    if (userToggle) {
        // A checked radio box ignores the press, but the message is still consumed below.
        if (!(m_radio && m_checked))
            Toggle(true);
    } else if (message.type == UIMessageMouseEnter && !wasHovered && IsHovered()) {
        PlayMouseOverSound();
    }
    return true;
}

// Needs a non-null style, which Render checks first. It leaves the tint and opacity in the canvas
// state and relies on Render to put them back.
void UICheckbox::RenderBox(UICanvas& canvas)
{
    const UIRectangleStyle* rectangle =
        GetStateRectangleStyles().SelectRectangleStyle(*this, &m_style->GetStateRectangleStyles());
    UICanvasState& state = canvas.GetState();
    const UIColor& tint = GetBackgroundTint();
    // Multiplied into the incoming colour rather than replacing it, so a tint already in force on
    // the canvas still applies.
    state.colorR = Modulate(state.colorR, tint.r);
    state.colorG = Modulate(state.colorG, tint.g);
    state.colorB = Modulate(state.colorB, tint.b);
    state.SetOpacity(state.opacity * (static_cast<float>(GetBackgroundOpacityByte()) / 255.0f));

    if (rectangle == nullptr || rectangle->GetPart(UIRectangleStyle::Center) == nullptr) {
        // Kept so the background colour affects only the plain fill; a rectangle drawn afterwards
        // gets the tint alone.
        const uint8_t tinted[3] = {state.colorR, state.colorG, state.colorB};
        const UIColor background = GetBackgroundColor();
        state.colorR = Modulate(state.colorR, background.r);
        state.colorG = Modulate(state.colorG, background.g);
        state.colorB = Modulate(state.colorB, background.b);
        canvas.BltFrom(nullptr, {0, 0}, GetScrollLocation(), GetSize());
        UICanvasState& after = canvas.GetState();
        after.colorR = tinted[0];
        after.colorG = tinted[1];
        after.colorB = tinted[2];
    }
    if (rectangle == nullptr)
        return;
    // Only 0 by 0 means the widget's scroll extent; a size such as 0 by 12 is used as it stands.
    UIPoint box = m_style->GetCheckboxSize();
    if (box.x == 0 && box.y == 0)
        box = GetScrollExtent();
    const UIPoint& offset = m_style->GetCheckboxOffset();
    // The offset is confined to the box by the push and pop, so it does not shift the label.
    canvas.PushState();
    canvas.Translate(offset.x, offset.y);
    rectangle->Render(GetClock().GetTicks(), canvas, box);
    canvas.PopState();
}

void UICheckbox::Render(UICanvas& canvas)
{
    if (!m_style)
        return;
    // A copy, because GetState hands out a reference to the state that drawing changes.
    const UICanvasState saved = canvas.GetState();
    auto restoreColor = [&] {
        UICanvasState& state = canvas.GetState();
        state.colorR = saved.colorR;
        state.colorG = saved.colorG;
        state.colorB = saved.colorB;
        state.colorA = saved.colorA;
        state.opacity = saved.opacity;
    };
    if (GetBackgroundOpacityByte() > 0)
        RenderBox(canvas);

    const UITextStyle* textStyle = m_style->GetTextStyle(IsEnabled());
    if (!GetLocalText().empty() && textStyle != nullptr) {
        // RenderBox may have left its tint and opacity behind; without this the label would fade
        // along with the background.
        restoreColor();
        UICanvasState& state = canvas.GetState();
        const UIColor& textColor = GetTextColor();
        state.colorR = textColor.r;
        state.colorG = textColor.g;
        state.colorB = textColor.b;
        const UIPoint& offset = m_style->GetTextOffset();
        // The width shrinks by the offset so the label ends at the widget's right edge: 100 wide
        // with an offset of 20 leaves 80. The label is limited to one line.
        textStyle->RenderText(m_style->GetTextAlignment(), GetLocalText(), canvas, offset,
                              m_style->GetShadowStyle(IsEnabled()), GetWidth() - offset.x, 1, true);
    }
    restoreColor();
}
