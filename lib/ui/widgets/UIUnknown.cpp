// The unknown-tag placeholder widget.
#include "ui/widgets/UIUnknown.h"

// The fallback covers an empty tag only here: GetProperty hands out the stored tag as it is, so
// "Type" reads back as empty text while this returns "Unknown".
const char* UIUnknown::GetTypeName() const
{
    return m_typeName.empty() ? "Unknown" : m_typeName.c_str();
}

void UIUnknown::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("Type");
    UIWidget::GetPropertyNames(names);
}

bool UIUnknown::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Type")) {
        // Goes through the virtual setter, so a subclass that overrides SetTypeName also sees tags
        // set as a property.
        SetTypeName(UIWideToNarrow(value));
        return true;
    }
    return UIWidget::SetProperty(name, value);
}

bool UIUnknown::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Type")) {
        value = UINarrowToWide(m_typeName);
        return true;
    }
    return UIWidget::GetProperty(name, value);
}

void UIUnknown::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
}
