// Check box style properties and the enabled/disabled label style lookups.
#include "ui/widgets/UICheckboxStyle.h"

#include "ui/core/UIValueCodec.h"

// Keeps the look of check boxes as named properties and decides which text and shadow style a
// label gets. SetProperty and GetProperty handle the same nine names and pass others to
// UIWidgetStyle, including the three sounds that are listed here but not stored here. UICheckbox
// reads the geometry and styles while drawing, so a change shows at its next render. The normal
// styles double as the fallback for the disabled ones.
void UICheckboxStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : {"CheckboxSize", "CheckboxOffset", "NormalTextStyle", "NormalTextShadowStyle",
                             "DisabledTextStyle", "DisabledTextShadowStyle", "TextOffset", "TextAlignment",
                             "TextAlignmentVertical", "SetSound", "UnsetSound", "MouseOverSound"})
        names.insert(name);
    UIWidgetStyle::GetPropertyNames(names);
}

bool UICheckboxStyle::SetProperty(std::string_view name, const UIString& value)
{
    // Gives the four style references a way to pass the same name and value on to the widget
    // style.
    const auto base = [&] { return UIWidgetStyle::SetProperty(name, value); };
    // A size of 0 by 0 makes UICheckbox draw the box over its scroll extent.
    if (AsciiEqualsNoCase(name, "CheckboxSize"))
        return UIParsePoint(value, m_boxSize);
    if (AsciiEqualsNoCase(name, "CheckboxOffset"))
        return UIParsePoint(value, m_boxOffset);
    // The x part also narrows the label, because UICheckbox subtracts it from the text width.
    if (AsciiEqualsNoCase(name, "TextOffset"))
        return UIParsePoint(value, m_textOffset);
    if (AsciiEqualsNoCase(name, "TextAlignment"))
        return UIParseTextAlignment(value, m_textAlignment);
    if (AsciiEqualsNoCase(name, "TextAlignmentVertical"))
        return UIParseTextAlignmentVertical(value, m_textAlignmentVertical);
    if (AsciiEqualsNoCase(name, "NormalTextStyle"))
        return m_normalTextStyle.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, "NormalTextShadowStyle"))
        return m_normalShadowStyle.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, "DisabledTextStyle"))
        return m_disabledTextStyle.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, "DisabledTextShadowStyle"))
        return m_disabledShadowStyle.SetFromTextOrBase(value, base);
    return UIWidgetStyle::SetProperty(name, value);
}

bool UICheckboxStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "CheckboxSize"))
        return UIFormatPoint(value, m_boxSize);
    if (AsciiEqualsNoCase(name, "CheckboxOffset"))
        return UIFormatPoint(value, m_boxOffset);
    if (AsciiEqualsNoCase(name, "TextOffset"))
        return UIFormatPoint(value, m_textOffset);
    if (AsciiEqualsNoCase(name, "TextAlignment"))
        return UIFormatTextAlignment(value, m_textAlignment);
    if (AsciiEqualsNoCase(name, "TextAlignmentVertical"))
        return UIFormatTextAlignmentVertical(value, m_textAlignmentVertical);
    if (AsciiEqualsNoCase(name, "NormalTextStyle"))
        return m_normalTextStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "NormalTextShadowStyle"))
        return m_normalShadowStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    // Reports the disabled slot itself: when it yields nothing the base class is asked, and the
    // normal style used as fallback is not given in its place.
    if (AsciiEqualsNoCase(name, "DisabledTextStyle"))
        return m_disabledTextStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "DisabledTextShadowStyle"))
        return m_disabledShadowStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    return UIWidgetStyle::GetProperty(name, value);
}

UITextStyle* UICheckboxStyle::GetTextStyle(bool enabled) const
{
    // A disabled box without a style of its own uses the normal one. The result can still be null,
    // in which case UICheckbox draws no label.
    if (!enabled && m_disabledTextStyle)
        return m_disabledTextStyle.Get();
    return m_normalTextStyle.Get();
}

UIShadowStyle* UICheckboxStyle::GetShadowStyle(bool enabled) const
{
    // Decided apart from the text style, so a disabled text style can be paired with the normal
    // shadow.
    if (!enabled && m_disabledShadowStyle)
        return m_disabledShadowStyle.Get();
    return m_normalShadowStyle.Get();
}

// Writing the enabled style also changes disabled labels for as long as the disabled slot is
// empty, because GetTextStyle falls back to it.
void UICheckboxStyle::SetTextStyle(bool enabled, UITextStyle* style)
{
    (enabled ? m_normalTextStyle : m_disabledTextStyle).Set(style);
}

// The same sharing holds for shadows: the enabled one serves both states until a disabled one is
// set.
void UICheckboxStyle::SetShadowStyle(bool enabled, UIShadowStyle* style)
{
    (enabled ? m_normalShadowStyle : m_disabledShadowStyle).Set(style);
}
