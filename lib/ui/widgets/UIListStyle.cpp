// List look: row geometry and colour properties, and the label text's font and colour.
#include "ui/widgets/UIListStyle.h"

#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Exposes a list's look as named text properties, read and written through matching chains of
// case-insensitive name tests. Geometry and colours live in the style's own fields, while the two
// text properties are passed on to the label object it owns. Names not matched here go to the base
// class. Work on the children that may involve paths runs inside WithParent, which lends them this
// style as parent for the length of one call and then restores the former parent.
constexpr const char* kCellPadding = "CellPadding";
constexpr const char* kCellHeight = "CellHeight";
constexpr const char* kGridColor = "GridColor";
constexpr const char* kDefaultTextStyle = "DefaultTextStyle";
constexpr const char* kDefaultTextColor = "DefaultTextColor";
constexpr const char* kSelectionColorBackground = "SelectionColorBackground";
constexpr const char* kSelectionColorRect = "SelectionColorRect";

} // namespace

UIListStyle::UIListStyle() : m_label(new UIText), m_image(new UIImage)
{
    // The style holds a reference on both children from here until its destructor gives them back
    // with the same holder.
    m_label->Attach(this);
    m_image->Attach(this);
}

UIListStyle::~UIListStyle()
{
    m_label->Detach(this);
    m_image->Detach(this);
}

int32_t UIListStyle::GetRowHeight() const
{
    // The sum is taken in 64 bits and saturated, as both parts come from properties. The defaults
    // give 16 + 2 = 18.
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{m_cellHeight} + m_cellPadding.y, INT32_MIN, INT32_MAX));
}

void UIListStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kCellPadding);
    names.insert(kCellHeight);
    names.insert(kGridColor);
    names.insert(kDefaultTextStyle);
    names.insert(kDefaultTextColor);
    names.insert(kSelectionColorBackground);
    names.insert(kSelectionColorRect);
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIListStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, kCellHeight)) {
        int height = 0;
        // Parsed into a local, so text that is not an integer leaves the present height alone.
        if (!UIParseInteger(value, height))
            return false;
        m_cellHeight = height;
        return true;
    }
    if (AsciiEqualsNoCase(name, kCellPadding))
        return UIParsePoint(value, m_cellPadding);
    if (AsciiEqualsNoCase(name, kGridColor))
        return UIParseColor(value, m_gridColor);
    if (AsciiEqualsNoCase(name, kSelectionColorBackground))
        return UIParseColor(value, m_selectionBackground);
    if (AsciiEqualsNoCase(name, kSelectionColorRect))
        return UIParseColor(value, m_selectionLine);
    // The font may be named by a relative path, hence the borrowed parent; a colour needs none and
    // is set directly.
    if (AsciiEqualsNoCase(name, kDefaultTextStyle))
        return WithParent(*m_label, [&] { return m_label->SetProperty("Font", value); });
    if (AsciiEqualsNoCase(name, kDefaultTextColor))
        return m_label->SetProperty("TextColor", value);
    return UIWidgetStyle::SetProperty(name, value);
}

bool UIListStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kCellHeight))
        return UIFormatInteger(value, m_cellHeight);
    if (AsciiEqualsNoCase(name, kCellPadding))
        return UIFormatPoint(value, m_cellPadding);
    if (AsciiEqualsNoCase(name, kGridColor))
        return UIFormatColor(value, m_gridColor);
    if (AsciiEqualsNoCase(name, kSelectionColorBackground))
        return UIFormatColor(value, m_selectionBackground);
    if (AsciiEqualsNoCase(name, kSelectionColorRect))
        return UIFormatColor(value, m_selectionLine);
    if (AsciiEqualsNoCase(name, kDefaultTextStyle))
        return WithParent(*m_label, [&] { return m_label->GetProperty("Font", value); });
    if (AsciiEqualsNoCase(name, kDefaultTextColor))
        return m_label->GetProperty("TextColor", value);
    return UIWidgetStyle::GetProperty(name, value);
}

void UIListStyle::Link()
{
    UIWidgetStyle::Link();
    WithParent(*m_label, [&] {
        // WithParent stores the action's result in a variable, which cannot be void, so the lambda
        // returns a dummy value.
        m_label->Link();
        return 0;
    });
    WithParent(*m_image, [&] {
        m_image->Link();
        return 0;
    });
}
