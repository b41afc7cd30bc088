// The stack-panel page: properties, and the fill, natural, spread and align layouts along its axis.
#include "ui/widgets/UIComposite.h"

#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIWordChoice.h"

namespace {

// A word's position in its list is the value handed to the setter and formatted back by
// GetProperty, so the order must match the constants used in the layout code, such as Vertical,
// Fill and Center.
constexpr std::initializer_list<const char*> OrientationWords = {"Horizontal", "Vertical"};
constexpr std::initializer_list<const char*> AlignmentWords = {"Front", "Center", "Back"};
constexpr std::initializer_list<const char*> SpacingTypeWords = {"Fill", "Spread", "Constant"};
constexpr std::initializer_list<const char*> PaddingWords = {"Internal", "External", "Both"};

// The type test makes the cast valid; null and objects that are not widgets both give null.
UIWidget* AsWidget(UIBaseObject* object)
{
    return object != nullptr && object->IsA(UITypeWidget) ? static_cast<UIWidget*>(object) : nullptr;
}

} // namespace

void UIComposite::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Orientation", "Spacing", "SpacingType", "Alignment", "Padding"});
    UIPage::GetPropertyNames(names);
}

bool UIComposite::SetProperty(std::string_view name, const UIString& value)
{
    int32_t parsed = 0;
    if (AsciiEqualsNoCase(name, "Orientation")) {
        // A word that is not in the list leaves the current setting and the layout untouched. The
        // other properties below behave the same way.
        if (!UIParseWordChoice(value, OrientationWords, parsed))
            return false;
        SetOrientation(parsed);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Spacing")) {
        int spacing = 0;
        if (!UIParseInteger(value, spacing))
            return false;
        SetSpacing(spacing);
        return true;
    }
    if (AsciiEqualsNoCase(name, "SpacingType")) {
        if (!UIParseWordChoice(value, SpacingTypeWords, parsed))
            return false;
        SetSpacingType(parsed);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Alignment")) {
        if (!UIParseWordChoice(value, AlignmentWords, parsed))
            return false;
        SetAlignment(parsed);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Padding")) {
        if (!UIParseWordChoice(value, PaddingWords, parsed))
            return false;
        SetPadding(parsed);
        return true;
    }
    return UIPage::SetProperty(name, value);
}

bool UIComposite::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Orientation"))
        return UIFormatWordChoice(value, OrientationWords, m_orientation);
    if (AsciiEqualsNoCase(name, "Spacing"))
        return UIFormatInteger(value, static_cast<int>(m_spacing));
    if (AsciiEqualsNoCase(name, "SpacingType"))
        return UIFormatWordChoice(value, SpacingTypeWords, m_spacingType);
    if (AsciiEqualsNoCase(name, "Alignment"))
        return UIFormatWordChoice(value, AlignmentWords, m_alignment);
    if (AsciiEqualsNoCase(name, "Padding"))
        return UIFormatWordChoice(value, PaddingWords, m_padding);
    return UIPage::GetProperty(name, value);
}

void UIComposite::SetOrientation(int32_t orientation)
{
    // The setters only store the value and ask for a new layout; children move when Pack runs, so
    // several changes can share one pass.
    m_orientation = orientation;
    SetNeedsPack(true);
}

void UIComposite::SetSpacing(int32_t spacing)
{
    m_spacing = spacing;
    SetNeedsPack(true);
}

void UIComposite::SetAlignment(int32_t alignment)
{
    m_alignment = alignment;
    SetNeedsPack(true);
}

void UIComposite::SetSpacingType(int32_t spacingType)
{
    m_spacingType = spacingType;
    SetNeedsPack(true);
}

void UIComposite::SetPadding(int32_t padding)
{
    m_padding = padding;
    SetNeedsPack(true);
}

bool UIComposite::AddChild(UIBaseObject* child)
{
    const bool added = UIPage::AddChild(child);
    // Asked for even if the page refused the child; that costs at most a needless layout. The
    // other child methods do the same.
    SetNeedsPack(true);
    return added;
}

bool UIComposite::RemoveChild(UIBaseObject* child)
{
    const bool removed = UIPage::RemoveChild(child);
    SetNeedsPack(true);
    return removed;
}

bool UIComposite::MoveChild(UIBaseObject* child, int direction)
{
    const bool moved = UIPage::MoveChild(child, direction);
    SetNeedsPack(true);
    return moved;
}

void UIComposite::Link()
{
    UIPage::Link();
    SetNeedsPack(true);
}

bool UIComposite::InsertChildBefore(UIBaseObject* child, UIBaseObject* reference)
{
    const bool inserted = UIPage::InsertChildBefore(child, reference);
    SetNeedsPack(true);
    return inserted;
}

bool UIComposite::InsertChildAfter(UIBaseObject* child, UIBaseObject* reference)
{
    const bool inserted = UIPage::InsertChildAfter(child, reference);
    SetNeedsPack(true);
    return inserted;
}

// Hidden children take no room and get no gap. The result keeps the child order and holds widgets
// only, which the unchecked casts in the layout methods depend on.
UIObjectList UIComposite::VisibleWidgets() const
{
    UIObjectList children;
    GetChildren(children);
    UIObjectList visible;
    for (UIBaseObject* child : children) {
        const UIWidget* widget = AsWidget(child);
        if (widget != nullptr && widget->IsVisible())
            visible.push_back(child);
    }
    return visible;
}

// Replaces the coordinate on the stacking axis and keeps the other: (10, 20) with value 5 becomes
// (10, 5) when vertical and (5, 20) when horizontal. The layouts use it so that they never disturb
// a child's cross position.
UIPoint UIComposite::WithAlong(UIPoint point, int32_t value) const
{
    (m_orientation == Vertical ? point.y : point.x) = value;
    return point;
}

// Runs in two stages: a layout that places the children from the front and returns the length
// used, then a correction that hands out any length left over.
void UIComposite::Pack()
{
    // A Pack that arrives while the extent is being set or children are being shifted returns at
    // once, so the correction cannot restart itself.
    if (m_packing)
        return;
    UIPage::Pack();
    const UIObjectList children = VisibleWidgets();
    // Spread lays the children out without gaps, because its gaps come entirely from the leftover
    // shared out below.
    const int32_t extent = m_spacingType == Fill
                               ? LayoutFill(children)
                               : LayoutNatural(children, m_spacingType == Constant ? m_spacing : 0);

    m_packing = true;
    SetScrollExtent(WithAlong(GetScrollExtent(), extent));
    // The extent is read back after being set, so there is leftover only if the page reports more
    // length than the children use.
    const int32_t leftover = Along(GetScrollExtent()) - extent;
    if (leftover > 0) {
        // A single child has no neighbour to be spread from, so it stays at the front.
        if (m_spacingType == Spread && children.size() > 1)
            SpreadLeftover(children, leftover);
        else if (m_spacingType != Spread)
            AlignLeftover(children, leftover);
    }
    m_packing = false;
}

// Divides the page's length equally. With length 100, spacing 10, three children and padding
// inside and outside, 100 - 10 - 20 = 70 is shared as 23, 23 and 24. They start at 5, 38 and 71,
// and 95 is returned; the outer half gap at the end is not counted.
int32_t UIComposite::LayoutFill(const UIObjectList& children)
{
    const int32_t n = static_cast<int32_t>(children.size());
    // Also keeps the division by n below from dividing by zero.
    if (n == 0)
        return 0;
    int32_t available = Along(GetSize());
    int32_t lead = 0;
    if (PadsOutside()) {
        lead = m_spacing / 2;
        available -= m_spacing;
    }
    if (PadsInside())
        available -= m_spacing * (n - 1);
    const int32_t share = available / n;
    // The last child takes the remainder of the division, so no pixels are lost to rounding.
    const int32_t lastShare = share + available % n;

    auto setAlong = [this](UIWidget* widget, int32_t value) {
        if (m_orientation == Vertical)
            widget->SetHeight(value);
        else
            widget->SetWidth(value);
    };

    // Children that took their share exactly stay in the working list and share what is left over.
    UIObjectList working;
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        auto* widget = static_cast<UIWidget*>(children[static_cast<size_t>(i)]);
        const int32_t wanted = i == n - 1 ? lastShare : share;
        setAlong(widget, wanted);
        // The size is read back because a child may not accept its share. Only those that took it
        // exactly are candidates for more.
        const int32_t got = Along(widget->GetSize());
        if (got == wanted)
            working.push_back(widget);
        total += got;
    }
    // Skipped when children that refused to shrink already use up the length. Otherwise, with 90
    // available and three shares of 30, a child that stops at 10 leaves 20, and the other two grow
    // to 40 each.
    if (total < available && !working.empty()) {
        const int32_t m = static_cast<int32_t>(working.size());
        const int32_t rest = static_cast<int32_t>(available - total);
        const int32_t extra = rest / m;
        const int32_t lastExtra = extra + rest % m;
        int32_t count = 1;
        for (UIBaseObject* object : working) {
            auto* widget = static_cast<UIWidget*>(object);
            setAlong(widget, Along(widget->GetSize()) + (count == n ? lastExtra : extra));
            ++count;
        }
    }

    // Positions follow from the final sizes, so this pass must come after all resizing.
    int32_t position = lead;
    for (int32_t i = 0; i < n; ++i) {
        auto* widget = static_cast<UIWidget*>(children[static_cast<size_t>(i)]);
        widget->SetLocation(WithAlong(widget->GetLocation(), position));
        position += Along(widget->GetSize());
        if (PadsInside() && m_spacing > 0 && i != n - 1)
            position += m_spacing;
    }
    return position;
}

// Gives each child the length of its own content. With gap 10, padding inside and outside, and
// contents of 20 and 30, the children start at 5 and 35 and the result is 70, both outer half gaps
// included.
int32_t UIComposite::LayoutNatural(const UIObjectList& children, int32_t gap)
{
    const size_t n = children.size();
    if (n == 0)
        return 0;
    int32_t position = PadsOutside() ? gap / 2 : 0;
    for (size_t i = 0; i < n; ++i) {
        auto* widget = static_cast<UIWidget*>(children[i]);
        // Texts and nested composites shrink to their content before they are measured.
        if (widget->IsA(UITypeText) || widget->IsA(UITypeComposite))
            widget->SetSize(WithAlong(widget->GetSize(), 0));
        // Must be read after the shrink above; for texts and composites the old size could
        // otherwise hide that the content has become shorter.
        const int32_t extent = Along(widget->GetScrollExtent());
        widget->SetLocation(WithAlong(widget->GetLocation(), position));
        widget->SetSize(WithAlong(widget->GetSize(), extent));
        // Advances by the size the child really took, which may differ from the one just
        // requested, so neighbours neither overlap nor drift apart.
        position += Along(widget->GetSize());
        if (PadsInside() && gap > 0 && i != n - 1)
            position += gap;
    }
    if (PadsOutside())
        position += gap / 2;
    return position;
}

// Moves the whole row as one block, gaps unchanged. A leftover of 21 shifts it by 10 for Center
// and by 21 otherwise. Front needs no move, and in Fill the children keep their places.
void UIComposite::AlignLeftover(const UIObjectList& children, int32_t leftover)
{
    if (m_spacingType != Constant || children.empty() || m_alignment == Front)
        return;
    const int32_t shift = m_alignment == Center ? leftover / 2 : leftover;
    for (UIBaseObject* object : children) {
        auto* widget = static_cast<UIWidget*>(object);
        widget->SetLocation(WithAlong(widget->GetLocation(), Along(widget->GetLocation()) + shift));
    }
}

// Places the children again from zero, using the sizes LayoutNatural gave them, with the leftover
// as the space between or around them.
void UIComposite::SpreadLeftover(const UIObjectList& children, int32_t leftover)
{
    const int32_t n = static_cast<int32_t>(children.size());
    int32_t position = 0;
    int32_t gap = 0;
    int32_t lastGap = 0;
    if (m_padding == Internal) {
        if (n < 2)
            return;
        // The last gap takes the remainder: a leftover of 10 among four children gives gaps of 3,
        // 3 and 4, so the last child ends flush with the far edge. The test above rules out a
        // division by zero.
        gap = leftover / (n - 1);
        lastGap = gap + leftover % (n - 1);
    } else if (m_padding == External) {
        // The children stay together without gaps, with half of the leftover in front of them.
        position = leftover / 2;
    } else {
        // Each child gets an equal share, half on either side: a leftover of 30 for three children
        // gives 5 in front, gaps of 10, and 5 at the end.
        const int32_t share = leftover / n;
        position = share / 2;
        gap = share;
        lastGap = share;
    }
    for (int32_t i = 0; i < n; ++i) {
        auto* widget = static_cast<UIWidget*>(children[static_cast<size_t>(i)]);
        // The first child has no gap before it, only the starting position. With two children the
        // single gap is the last one, so it carries the remainder.
        if (i > 0)
            position += i == n - 1 ? lastGap : gap;
        widget->SetLocation(WithAlong(widget->GetLocation(), position));
        position += Along(widget->GetSize());
    }
}
