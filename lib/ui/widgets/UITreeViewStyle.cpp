// Tree view look: icon and indentation properties and the placement of the expand icon.
#include "ui/widgets/UITreeViewStyle.h"

#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Keeps two icon styles and an indentation as named properties, and fits the expand icon into the
// indentation column of a row. Names it does not know go to UIListStyle. GetExpandIcon reads the
// current values at each call, so a changed property shows the next time an icon is drawn.
constexpr const char* kCollapsed = "ImageStyleCollapsed";
constexpr const char* kExpanded = "ImageStyleExpanded";
constexpr const char* kIndentation = "Indentation";

} // namespace

void UITreeViewStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kCollapsed);
    names.insert(kExpanded);
    names.insert(kIndentation);
    UIListStyle::GetPropertyNames(names);
}

bool UITreeViewStyle::SetProperty(std::string_view name, const UIString& value)
{
    const auto base = [&] { return UIListStyle::SetProperty(name, value); };
    if (AsciiEqualsNoCase(name, kIndentation)) {
        int indentation = 0;
        // Parsed into a local, so unreadable text fails and leaves the old indentation in place.
        if (!UIParseInteger(value, indentation))
            return false;
        m_indentation = indentation;
        return true;
    }
    if (AsciiEqualsNoCase(name, kCollapsed))
        return m_collapsed.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, kExpanded))
        return m_expanded.SetFromTextOrBase(value, base);
    return UIListStyle::SetProperty(name, value);
}

bool UITreeViewStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kIndentation))
        return UIFormatInteger(value, m_indentation);
    if (AsciiEqualsNoCase(name, kCollapsed))
        return m_collapsed.Format(value) || UIListStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kExpanded))
        return m_expanded.Format(value) || UIListStyle::GetProperty(name, value);
    return UIListStyle::GetProperty(name, value);
}

void UITreeViewStyle::SetIcon(int index, UIImageStyle* icon)
{
    // Index 0 is the collapsed icon and 1 the expanded one; another index changes nothing here and
    // reads as null in GetIcon.
    if (index == 0)
        m_collapsed.Set(icon);
    else if (index == 1)
        m_expanded.Set(icon);
}

UIImageStyle* UITreeViewStyle::GetIcon(int index) const
{
    return index == 0 ? m_collapsed.Get() : index == 1 ? m_expanded.Get() : nullptr;
}

UIImage& UITreeViewStyle::GetExpandIcon(bool expanded) const
{
    UIImage& image = GetIconImage();
    image.SetStyle(expanded ? m_expanded.Get() : m_collapsed.Get());
    // The largest square that fits both ways, then centred. With cell height 20, indentation 16
    // gives side 16 at (0, 2), and indentation 24 gives side 20 at (2, 0).
    const int32_t side = std::min(GetCellHeight(), m_indentation);
    image.SetSize({side, side});
    image.SetLocation({(m_indentation - side) / 2, (GetCellHeight() - side) / 2});
    return image;
}
