// The radial menu style's properties.
#include "ui/widgets/UIRadialMenuStyle.h"

#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Maps property names, ignoring ASCII case, to a radial menu's look and falls back to the base
// style for the rest. A name's place in this table is its slot in m_buttonStyles, so the order
// must match the Position enum. References go both to their slot and to the base as text; Link
// passes on to the objects they point to. Readers then ask by position, with N standing in for an
// empty slot.
constexpr const char* ButtonStyleNames[8] = {"ButtonStyleNW", "ButtonStyleN",  "ButtonStyleNE",
                                             "ButtonStyleE",  "ButtonStyleSE", "ButtonStyleS",
                                             "ButtonStyleSW", "ButtonStyleW"};

int ButtonStyleIndex(std::string_view name)
{
    for (int i = 0; i < 8; ++i) {
        if (AsciiEqualsNoCase(name, ButtonStyleNames[i]))
            return i;
    }
    return -1;
}

} // namespace

UIRadialMenuStyle::UIRadialMenuStyle()
{
    // Every slot gets its reference object here, owned by this style, so the other methods
    // dereference slots without a null check.
    for (auto& style : m_buttonStyles)
        style = std::make_unique<UIObjectRef<UIButtonStyle>>(this);
}

void UIRadialMenuStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : ButtonStyleNames)
        names.insert(name);
    names.insert({"ItemHeight", "ItemMargin", "ItemPopupTimeout", "ItemPopupMenuStyle"});
    UIWidgetStyle::GetPropertyNames(names);
}

bool UIRadialMenuStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (const int index = ButtonStyleIndex(name); index >= 0) {
        const bool stored = m_buttonStyles[static_cast<size_t>(index)]->SetFromText(value);
        // The base call comes first in the expression so that it runs even when the reference was
        // stored; a short circuit would lose the text.
        return UIWidgetStyle::SetProperty(name, value) || stored;
    }
    if (AsciiEqualsNoCase(name, "ItemPopupMenuStyle")) {
        const bool stored = m_itemPopupMenuStyle.SetFromText(value);
        return UIWidgetStyle::SetProperty(name, value) || stored;
    }
    if (AsciiEqualsNoCase(name, "ItemHeight")) {
        int height = 0;
        if (!UIParseInteger(value, height))
            return false;
        // Reached only after a successful parse, so bad text leaves the old height in place.
        m_itemHeight = height;
        return true;
    }
    if (AsciiEqualsNoCase(name, "ItemMargin"))
        return UIParsePoint(value, m_itemMargin);
    if (AsciiEqualsNoCase(name, "ItemPopupTimeout")) {
        int timeout = 0;
        if (!UIParseInteger(value, timeout))
            return false;
        // Negative times become 0, so -5 is stored as 0.
        m_itemPopupTimeout = std::max(timeout, 0);
        return true;
    }
    return UIWidgetStyle::SetProperty(name, value);
}

bool UIRadialMenuStyle::GetProperty(std::string_view name, UIString& value) const
{
    // When the reference has nothing to format, the base is asked, which holds the text kept by
    // SetProperty.
    if (const int index = ButtonStyleIndex(name); index >= 0)
        return m_buttonStyles[static_cast<size_t>(index)]->Format(value) ||
               UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "ItemPopupMenuStyle"))
        return m_itemPopupMenuStyle.Format(value) || UIWidgetStyle::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "ItemHeight"))
        return UIFormatInteger(value, static_cast<int>(m_itemHeight));
    if (AsciiEqualsNoCase(name, "ItemMargin"))
        return UIFormatPoint(value, m_itemMargin);
    if (AsciiEqualsNoCase(name, "ItemPopupTimeout"))
        return UIFormatInteger(value, static_cast<int>(m_itemPopupTimeout));
    return UIWidgetStyle::GetProperty(name, value);
}

void UIRadialMenuStyle::Link()
{
    UIWidgetStyle::Link();
    for (const auto& style : m_buttonStyles) {
        // Slots that refer to nothing are skipped.
        if (*style)
            (*style)->Link();
    }
    if (m_itemPopupMenuStyle)
        m_itemPopupMenuStyle->Link();
}

UIButtonStyle* UIRadialMenuStyle::GetButtonStyle(int position) const
{
    if (position < 0 || position >= 8)
        return nullptr;
    UIButtonStyle* style = m_buttonStyles[static_cast<size_t>(position)]->Get();
    // With only N and E set, asking for S (5) gives N's style; the result is null when N is empty
    // too.
    return style != nullptr ? style : m_buttonStyles[N]->Get();
}

void UIRadialMenuStyle::SetButtonStyle(int position, UIButtonStyle* style)
{
    if (position >= 0 && position < 8)
        m_buttonStyles[static_cast<size_t>(position)]->Set(style);
}
