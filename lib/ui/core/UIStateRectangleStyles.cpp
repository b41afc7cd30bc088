// State rectangle style slots and their selection.
#include "ui/core/UIStateRectangleStyles.h"

#include "ui/core/UIPropertyTable.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIRectangleStyle.h"

namespace {

// The position of a name is its slot number, so the order must match the Index enum:
// "RStyleMouseOver" at position 3 is MouseOver = 3. A name too many does not compile, but a name
// too few leaves a null pointer at the end.
const char* const kStyleNames[UIStateRectangleStyles::Count] = {
    "RStyleDefault",           "RStyleDisabled",  "RStyleSelected",           "RStyleMouseOver",
    "RStyleMouseOverSelected", "RStyleActivated", "RStyleMouseOverActivated", "RStyleDisabledActivated",
};

// The table is built on the first call and then shared by all sets. Its entries are written out
// one by one, so a ninth name in kStyleNames also needs a ninth entry here.
const UIPropertyTable& StyleNameTable()
{
    static const UIPropertyTable table{kStyleNames[0], kStyleNames[1], kStyleNames[2], kStyleNames[3],
                                       kStyleNames[4], kStyleNames[5], kStyleNames[6], kStyleNames[7]};
    return table;
}

} // namespace

UIStateRectangleStyles::~UIStateRectangleStyles()
{
    // Going through SetStyle gives each filled slot the Detach that balances its earlier Attach.
    for (int i = 0; i < Count; ++i)
        SetStyle(i, nullptr);
}

int UIStateRectangleStyles::GetStyleIndex(std::string_view name)
{
    const int index = StyleNameTable().Find(name);
    // Count doubles as the "no such name" result. The slot functions reject it by their range
    // check, which is why the by-name calls can pass it on untested.
    return index == UIPropertyTable::NotFound ? Count : index;
}

const char* UIStateRectangleStyles::GetStyleName(int index)
{
    return index >= 0 && index < Count ? kStyleNames[index] : "";
}

bool UIStateRectangleStyles::SetRectangleStyleProperty(const UIBaseObject& owner, std::string_view name,
                                                       const UIString& value)
{
    return SetRectangleStyleAt(owner, GetStyleIndex(name), value);
}

bool UIStateRectangleStyles::SetRectangleStyleAt(const UIBaseObject& owner, int index, const UIString& value)
{
    if (index < 0 || index >= Count)
        return false;
    // Resolving comes before the test for empty text, so a value that resolves always fills the
    // slot. The type argument restricts the search to rectangle styles, which the cast below
    // relies on.
    UIBaseObject* found = owner.ResolveReference(std::u16string_view(value), UITypeRectangleStyle);
    if (found != nullptr) {
        SetStyle(index, static_cast<UIRectangleStyle*>(found));
        return true;
    }
    if (value.empty()) {
        SetStyle(index, nullptr);
        return true;
    }
    return false;
}

bool UIStateRectangleStyles::GetRectangleStyleProperty(const UIBaseObject& owner, std::string_view name,
                                                       UIString& value) const
{
    return GetRectangleStyleAt(owner, GetStyleIndex(name), value);
}

bool UIStateRectangleStyles::GetRectangleStyleAt(const UIBaseObject& owner, int index, UIString& value) const
{
    if (index < 0 || index >= Count || m_styles[static_cast<size_t>(index)] == nullptr)
        return false;
    owner.FormatObjectReference(value, m_styles[static_cast<size_t>(index)]);
    return true;
}

void UIStateRectangleStyles::AddRectangleStylePropertyNames(UIPropertyNameSet& names)
{
    for (const char* name : kStyleNames)
        names.insert(name);
}

UIRectangleStyle* UIStateRectangleStyles::GetStyle(int index) const
{
    return index >= 0 && index < Count ? m_styles[static_cast<size_t>(index)] : nullptr;
}

void UIStateRectangleStyles::SetStyle(int index, UIRectangleStyle* style)
{
    if (index < 0 || index >= Count)
        return;
    UIRectangleStyle*& slot = m_styles[static_cast<size_t>(index)];
    UIRectangleStyle* previous = slot;
    // The new style is attached before the old one is detached. If the same style is set again,
    // this slot's hold on it goes 1, 2, 1 and never drops to 0 in between.
    if (style != nullptr)
        style->Attach(nullptr);
    // The slot changes before Detach runs, so it no longer points to the old style if that call
    // releases it.
    slot = style;
    if (previous != nullptr)
        previous->Detach(nullptr);
}

UIRectangleStyle* UIStateRectangleStyles::SelectRectangleStyle(const UIWidget& widget,
                                                               const UIStateRectangleStyles* fallback) const
{
    // The fallback set is asked without a fallback of its own, so the lookup goes one level deep.
    UIRectangleStyle* fallbackPick = fallback != nullptr ? fallback->SelectRectangleStyle(widget) : nullptr;

    const bool activated = widget.HasFlag(UIWidget::FlagActivated);
    const bool focused = widget.HasFlag(UIWidget::FlagFocused);
    // Each rule names the slots it tries in order; a missing style falls through to the next.
    auto first = [&](std::initializer_list<std::pair<bool, int>> candidates) -> UIRectangleStyle* {
        for (const auto& [applies, index] : candidates) {
            if (applies && m_styles[static_cast<size_t>(index)] != nullptr)
                return m_styles[static_cast<size_t>(index)];
        }
        return nullptr;
    };

    UIRectangleStyle* pick = nullptr;
    // A disabled widget without a fitting disabled style stays at null here and goes on to the
    // hover and normal rules.
    if (!widget.IsEnabled())
        pick = first({{activated, DisabledActivated}, {true, Disabled}});
    // Activated outranks the plain hover styles: a hovered, activated widget with only slots 5 and
    // 3 filled gets 5, Activated.
    if (pick == nullptr && widget.HasFlag(UIWidget::FlagHover))
        pick = first({{activated, MouseOverActivated},
                      {activated, Activated},
                      {focused, MouseOverSelected},
                      {true, MouseOver}});
    if (pick == nullptr)
        pick = first({{activated, Activated}, {focused, Selected}, {true, Default}});
    // This set wins with any match, even a less specific one: for a hovered widget, its own
    // Default beats a MouseOver in the fallback.
    return pick != nullptr ? pick : fallbackPick;
}
