// The popup menu style's properties.
#include "ui/widgets/UIPopupMenuStyle.h"

#include "ui/core/UIValueCodec.h"

// Reads and writes the button style and item height as text, leaving other names to the base
// style. Linking is passed on to the button style, because it is held by reference here and the
// base has no knowledge of this field.
void UIPopupMenuStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"ButtonStyle", "ItemHeight"});
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIPopupMenuStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "ButtonStyle"))
        return m_buttonStyle.SetFromTextOrBase(value,
                                               [&] { return UIWidgetStyle::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, "ItemHeight")) {
        int height = 0;
        // The local keeps the stored height unchanged when the text is not a number. The value is
        // not range checked, so zero and negative heights are accepted.
        if (!UIParseInteger(value, height))
            return false;
        m_itemHeight = height;
        return true;
    }
    return UIWidgetStyle::SetProperty(name, value);
}

bool UIPopupMenuStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "ButtonStyle"))
        return m_buttonStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "ItemHeight"))
        return UIFormatInteger(value, static_cast<int>(m_itemHeight));
    return UIWidgetStyle::GetProperty(name, value);
}

void UIPopupMenuStyle::Link()
{
    UIWidgetStyle::Link();
    if (m_buttonStyle)
        m_buttonStyle->Link();
}
