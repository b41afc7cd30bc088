// Shadow style properties.
#include "ui/widgets/UIShadowStyle.h"

#include "ui/core/UIValueCodec.h"

// Gives the shadow's four values their text form: listing, parsing and formatting work on the same
// fields as the typed accessors, and other names go to UIStyle.
void UIShadowStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Color", "Offset", "Opacity", "RenderShadow"});
    UIStyle::GetPropertyNames(names);
}

// A matched name returns the parser's result directly, so text it rejects is not passed on to
// UIStyle.
bool UIShadowStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Color"))
        return UIParseColor(value, m_color);
    if (AsciiEqualsNoCase(name, "Offset"))
        return UIParsePoint(value, m_offset);
    if (AsciiEqualsNoCase(name, "Opacity"))
        return UIParseFloat(value, m_opacity);
    if (AsciiEqualsNoCase(name, "RenderShadow"))
        return UIParseBoolean(value, m_renderShadow);
    return UIStyle::SetProperty(name, value);
}

// Answers to the same four names as SetProperty; a new property has to be added to both and to
// GetPropertyNames.
bool UIShadowStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Color"))
        return UIFormatColor(value, m_color);
    if (AsciiEqualsNoCase(name, "Offset"))
        return UIFormatPoint(value, m_offset);
    if (AsciiEqualsNoCase(name, "Opacity"))
        return UIFormatFloat(value, m_opacity);
    if (AsciiEqualsNoCase(name, "RenderShadow"))
        return UIFormatBoolean(value, m_renderShadow);
    return UIStyle::GetProperty(name, value);
}
