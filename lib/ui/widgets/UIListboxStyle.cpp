// List box look: layout and grid style as properties.
#include "ui/widgets/UIListboxStyle.h"

#include "ui/core/UIValueCodec.h"

// Maps the two text properties of the look onto its fields and passes other names to the base
// style. Names are compared without regard to case. Setting, getting and listing each spell the
// names out, so a new property has to be added in all three places.
void UIListboxStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("GridStyle");
    names.insert("Layout");
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIListboxStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Layout"))
        return UIParseOrientation(value, m_layout);
    if (AsciiEqualsNoCase(name, "GridStyle"))
        return m_gridStyle.SetFromTextOrBase(value, [&] { return UIWidgetStyle::SetProperty(name, value); });
    return UIWidgetStyle::SetProperty(name, value);
}

bool UIListboxStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Layout"))
        return UIFormatOrientation(value, m_layout);
    if (AsciiEqualsNoCase(name, "GridStyle"))
        return m_gridStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    return UIWidgetStyle::GetProperty(name, value);
}
