// The tabbed pane style's button style reference.
#include "ui/widgets/UITabbedPaneStyle.h"

// Exposes one reference to a button style as the text property ButtonStyle, matched without regard
// to ASCII case, and leaves every other name to the widget style base.
void UITabbedPaneStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("ButtonStyle");
    UIWidgetStyle::GetPropertyNames(names);
}

bool UITabbedPaneStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "ButtonStyle"))
        return m_buttonStyle.SetFromTextOrBase(value,
                                               [&] { return UIWidgetStyle::SetProperty(name, value); });
    return UIWidgetStyle::SetProperty(name, value);
}

bool UITabbedPaneStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "ButtonStyle"))
        return m_buttonStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    return UIWidgetStyle::GetProperty(name, value);
}

void UITabbedPaneStyle::Link()
{
    UIWidgetStyle::Link();
    // The reference may be empty, so it is tested before the referenced style is linked.
    if (m_buttonStyle)
        m_buttonStyle->Link();
}
