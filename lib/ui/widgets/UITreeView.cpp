// Tree view: building rows from the container, row geometry over visible rows, expansion by press, double
// click and Space, cursor steps onto visible rows, and drawing of selection, lines, icons and labels.
#include "ui/widgets/UITreeView.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Shows the nested containers of a data source container as an indented, expandable list.
// RebuildTree copies labels and underline flags into a node tree, and geometry, input and drawing
// then work on those nodes through a walker that numbers rows in pre-order. Two measures must be
// kept apart: row numbers count hidden nodes, while vertical positions add up visible ones only.
// The selection holds row numbers, so Notify empties it after a rebuild.
constexpr const char* kDataSourceContainer = "DataSourceContainer";

} // namespace

UITreeView::UITreeView()
    : UIRowWidget(UIRowSelection::Rules::AlwaysReplace, UITypeTreeViewStyle, ReleaseReport::Always)
{
}

UITreeView::~UITreeView()
{
    // A container that others still hold must not go on notifying a destroyed view.
    m_container.SetListened(nullptr, static_cast<UINotification*>(this));
}

void UITreeView::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kDataSourceContainer);
    UIRowWidget::GetPropertyNames(names);
}

bool UITreeView::SetProperty(std::string_view name, const UIString& value)
{
    // The setter handed over is SetDataSourceContainer, so a container given as text is also
    // listened to and gets its tree built.
    if (AsciiEqualsNoCase(name, kDataSourceContainer))
        return m_container.SetFromTextOrBase(
            value, [this](UIDataSourceContainer* container) { SetDataSourceContainer(container); },
            [&] { return UIWidget::SetProperty(name, value); });
    return UIRowWidget::SetProperty(name, value);
}

bool UITreeView::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kDataSourceContainer))
        return m_container.Format(value) || UIWidget::GetProperty(name, value);
    return UIRowWidget::GetProperty(name, value);
}

void UITreeView::SetDataSourceContainer(UIDataSourceContainer* container)
{
    // The reference must change first, because RebuildTree reads m_container.
    m_container.SetListened(container, static_cast<UINotification*>(this));
    RebuildTree();
}

// Makes a fresh tree instead of updating the old one: node pointers obtained earlier dangle, and
// nodes below the root start collapsed again. Without a container there are no rows.
void UITreeView::RebuildTree()
{
    m_root.reset();
    if (UIDataSourceContainer* container = m_container.Get()) {
        m_root = std::make_unique<UITreeViewNode>(UIString(), nullptr);
        // The root stands for the container itself and is not a row. Were it collapsed,
        // visible-only walkers would not enter it and no row would be drawn or hit.
        m_root->expanded = true;
        BuildTreeNodes(*m_root, *container);
    }
    UpdateContentSize();
}

void UITreeView::BuildTreeNodes(UITreeViewNode& node, const UIDataSourceContainer& container)
{
    UIObjectList items;
    container.GetChildren(items);
    for (UIBaseObject* item : items) {
        // Other kinds of items get no row. GetContainerAtRow applies the same test; if the two
        // differed, its rows would lead to the wrong containers.
        if (item == nullptr || !item->IsA(UITypeDataSourceContainer))
            continue;
        // The constructor appends the node to its parent, which owns it from then on.
        auto* child = new UITreeViewNode(LabelOf(*item), &node);
        BuildTreeNodes(*child, *static_cast<UIDataSourceContainer*>(item));
        UIString underline;
        bool on = false;
        if (item->GetProperty("Underline", underline) && UIParseBoolean(underline, on))
            child->underline = on;
    }
}

UITreeViewNode* UITreeView::GetNodeAtRow(int32_t row) const
{
    if (!m_root || row < 0)
        return nullptr;
    // After SkipStart the walker stands at row -1, so reaching row 2 takes three steps; past the
    // last row Advance gives null.
    UITreeViewIterator walker(m_root.get(), false);
    walker.SkipStart();
    return walker.Advance(row + 1);
}

bool UITreeView::IsRowVisible(int32_t row) const
{
    const UITreeViewNode* node = GetNodeAtRow(row);
    if (node == nullptr)
        return false;
    for (const UITreeViewNode* above = node->parent; above != nullptr; above = above->parent) {
        if (!above->expanded)
            return false;
    }
    return true;
}

// Nodes hold no pointer to their container, so this searches the containers again; the row fits
// only while they still match the built tree.
UIDataSourceContainer* UITreeView::GetContainerAtRow(int32_t row) const
{
    if (row < 0 || !m_container)
        return nullptr;
    // The same pre-order walk as the rows, over the containers themselves.
    int32_t remaining = row;
    UIDataSourceContainer* found = nullptr;
    auto walk = [&](auto& self, const UIDataSourceContainer& container) -> bool {
        UIObjectList items;
        container.GetChildren(items);
        for (UIBaseObject* item : items) {
            if (item == nullptr || !item->IsA(UITypeDataSourceContainer))
                continue;
            auto* nested = static_cast<UIDataSourceContainer*>(item);
            // For row 2, a first container and the one nested in it are met at 2 and 1, and its
            // next sibling is found at 0.
            if (remaining-- == 0) {
                found = nested;
                return true;
            }
            if (self(self, *nested))
                return true;
        }
        return false;
    };
    walk(walk, *m_container.Get());
    return found;
}

bool UITreeView::GetRowAtPoint(const UIPoint& point, int32_t& row) const
{
    return GetNodeAtPoint(point, row, nullptr);
}

// Walks the visible rows from the top, adding one height for each. A true result does not mean a
// hit: below the last row it comes with row -1 and a null node. A row hit outside the view's
// height gives false, with row and node still set.
bool UITreeView::GetNodeAtPoint(const UIPoint& point, int32_t& row, UITreeViewNode** hitNode) const
{
    row = -1;
    if (hitNode != nullptr)
        *hitNode = nullptr;
    const int64_t height = RowHeight();
    // Rows without height cover nothing: no point selects one.
    if (!m_style || !m_root || height <= 0)
        return false;
    const int64_t contentY = int64_t{GetScrollLocation().y} + point.y;
    // The bands start at half the cell padding, where Render puts the first label: with height 20
    // and padding 4, content y 2 to 21 is the first row.
    int64_t top = m_style->GetCellPadding().y / 2;
    UITreeViewIterator walker(m_root.get(), true);
    walker.SkipStart();
    while (UITreeViewNode* node = walker.Next()) {
        if (contentY >= top && contentY < top + height) {
            row = walker.GetRow();
            if (hitNode != nullptr)
                *hitNode = node;
            return point.y >= 0 && point.y < GetHeight() && contentY >= 0 && contentY < m_contentSize.y;
        }
        top += height;
    }
    return true;
}

bool UITreeView::GetRowSpan(int32_t row, int32_t& top, int32_t& bottom) const
{
    if (!m_root || row < 0)
        return false;
    const int64_t height = RowHeight();
    int64_t at = 0;
    UITreeViewIterator walker(m_root.get(), true);
    walker.SkipStart();
    while (walker.Next() != nullptr) {
        if (walker.GetRow() == row) {
            top = Clamp32(at);
            bottom = Clamp32(at + height);
            return true;
        }
        // Row numbers only grow along the walk, so a jump past the wanted one means it is hidden.
        // If row 0 is collapsed over rows 1 and 2, the walk goes 0, 3: row 1 fails, and row 3
        // spans 20 to 40 at height 20.
        if (walker.GetRow() > row)
            return false;
        at += height;
    }
    return false;
}

void UITreeView::ScrollRowIntoView(int32_t row)
{
    int32_t top = 0;
    int32_t bottom = 0;
    if (GetRowSpan(row, top, bottom))
        ScrollSpanIntoView(top, bottom);
}

void UITreeView::ToggleExpanded(int32_t row, UITreeViewNode* node)
{
    if (node == nullptr)
        return;
    const bool wasExpanded = node->expanded;
    node->expanded = !wasExpanded;
    if (wasExpanded) {
        bool anySelected = false;
        // Descendants directly follow their node in pre-order, so for row 2 with three descendants
        // rows 3 to 5 are tested. Left alone, they would stay selected out of sight.
        const int32_t descendants = node->CountDescendants();
        for (int32_t offset = 1; offset <= descendants; ++offset) {
            const int32_t inner = Clamp32(int64_t{row} + offset);
            if (m_selection.IsRowSelected(inner)) {
                m_selection.RemoveRow(inner);
                anySelected = true;
            }
        }
        if (anySelected && row >= 0)
            m_selection.AddRow(row);
    }
    UpdateContentSize();
}

bool UITreeView::MoveCursor(int32_t target, bool arrowKey, bool extend)
{
    if (!m_container || !m_root)
        return false;
    const int32_t count = GetRowCount();
    if (count <= 0)
        return false;
    target = std::clamp(target, 0, count - 1);

    // Onto a visible row: forwards past hidden rows when moving down, backwards otherwise.
    int32_t lastVisible = -1;
    int32_t firstAfter = -1;
    int32_t lastBefore = -1;
    bool targetVisible = false;
    UITreeViewIterator walker(m_root.get(), true);
    walker.SkipStart();
    while (walker.Next() != nullptr) {
        const int32_t row = walker.GetRow();
        lastVisible = row;
        if (row == target)
            targetVisible = true;
        if (row >= target && firstAfter < 0)
            firstAfter = row;
        if (row < target)
            lastBefore = row;
    }
    // With row 0 collapsed over rows 1 and 2, then row 3: from cursor 0, target 1 goes on to 3;
    // from cursor 3, target 2 goes back to 0. If nothing visible follows, a downward move ends on
    // the last visible row.
    if (target > m_selection.cursor)
        target = firstAfter >= 0 ? firstAfter : lastVisible;
    else if (!targetVisible && lastBefore >= 0)
        target = lastBefore;

    if (!extend) {
        if (target == m_selection.anchor)
            return false;
        m_selection.anchor = target;
        m_selection.cursor = target;
        ScrollRowIntoView(target);
        if (arrowKey)
            SelectRow(target);
        return true;
    }
    if (!m_selection.IsMultiRow() || target == m_selection.cursor)
        return false;
    m_selection.ExtendTo(target);
    ScrollRowIntoView(target);
    return true;
}

bool UITreeView::HandleLeftDown(const UIMessage& message)
{
    SetReleasedInside(false);
    int32_t row = -1;
    UITreeViewNode* node = nullptr;
    if (!GetNodeAtPoint({message.x, message.y}, row, &node))
        return false;
    // The root has depth 1 and top rows depth 2, so with indentation 16 a press left of 16 toggles
    // a top row, and left of 32 a child of one. A node is hit only when a style is set, which the
    // indentation needs.
    if (node != nullptr &&
        int64_t{message.x} < int64_t{node->GetDepth() - 1} * GetStyle()->GetIndentation()) {
        ToggleExpanded(row, node);
        return true;
    }
    // A press below the last row also gets here, with row -1.
    PressRow(row, message);
    return true;
}

bool UITreeView::HandleKey(const UIMessage& message)
{
    bool arrow = false;
    const int64_t target = GetKeyTarget(message, arrow);
    return MoveCursor(Clamp32(target), arrow, message.leftShift != 0 || message.rightShift != 0);
}

bool UITreeView::HandleOtherMessage(const UIMessage& message)
{
    switch (message.type) {
    case UIMessageLeftDoubleClick: {
        SetReleasedInside(false);
        int32_t row = -1;
        UITreeViewNode* node = nullptr;
        GetNodeAtPoint({message.x, message.y}, row, &node);
        if (node != nullptr)
            ToggleExpanded(row, node);
        return true;
    }
    case UIMessageCharacter:
        if (message.key == UIMessage::Space) {
            // Without a node at the cursor row, Space stays unhandled.
            if (UITreeViewNode* node = GetNodeAtRow(m_selection.cursor)) {
                ToggleExpanded(m_selection.cursor, node);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

void UITreeView::Notify(UINotificationServer* server, UIBaseObject*, int)
{
    if (NotifyClock(server))
        return;
    if (m_container && server == static_cast<UINotificationServer*>(m_container.Get())) {
        RebuildTree();
        SelectRow(-1);
    }
}

void UITreeView::DrawLineAt(UICanvas& canvas, int32_t y, bool rowSelected, const UITreeViewNode* above,
                            int32_t aboveRow)
{
    // The row number of the row above is read only when there is such a row, so the first row can
    // pass -1.
    const UIColor* color = nullptr;
    if (rowSelected || (above != nullptr && m_selection.IsRowSelected(aboveRow)))
        color = &m_style->GetSelectionLineColor();
    else if (above != nullptr && above->underline)
        color = &m_style->GetGridColor();
    if (color != nullptr)
        DrawRowLine(canvas, y, *color);
}

void UITreeView::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    if (!m_style || !m_root || m_root->children.empty())
        return;
    const UITreeViewStyle& style = *GetStyle();
    const int64_t height = RowHeight();
    const UIPoint padding = style.GetCellPadding();
    const UIPoint scroll = GetScrollLocation();
    const int64_t bandEnd = int64_t{scroll.y} + GetHeight();

    // Selection fills, and the line above each visible row; "above" is the visible row before it.
    if (padding.y > 0 && height > 0) {
        int64_t top = 0;
        const UITreeViewNode* above = nullptr;
        int32_t aboveRow = -1;
        bool ended = false;
        UITreeViewIterator walker(m_root.get(), true);
        walker.SkipStart();
        // With height 20, scroll 50 and view height 100, the row at 40 is still filled although
        // its top line is out of view, and the loop ends at 160, after the row at 140.
        while (top < bandEnd) {
            const UITreeViewNode* node = walker.Next();
            if (node == nullptr) {
                ended = true;
                break;
            }
            const int32_t row = walker.GetRow();
            const bool selected = m_selection.IsRowSelected(row);
            if (selected && top + height >= scroll.y)
                FillSelectedRow(canvas, top);
            if (top >= scroll.y)
                DrawLineAt(canvas, Clamp32(top), selected, above, aboveRow);
            above = node;
            aboveRow = row;
            top += height;
        }
        // The bottom edge of the last row.
        if (ended && top >= scroll.y)
            DrawLineAt(canvas, Clamp32(top), false, above, aboveRow);
    }

    int64_t y = padding.y / 2;
    UITreeViewIterator walker(m_root.get(), true);
    walker.SkipStart();
    while (UITreeViewNode* node = walker.Next()) {
        // Top rows have depth 2 and so no indent. With padding 4, indentation 16 and width 200, a
        // node of depth 3 has x 18, its label starts at 18 + 18 = 36, and 200 - 2 - 36 leaves 162
        // for it.
        const int64_t x = padding.x / 2 + int64_t{node->GetDepth() - 2} * style.GetIndentation();
        canvas.PushState();
        canvas.Translate(Clamp32(x), Clamp32(y));
        if (!node->children.empty()) {
            UIImage& icon = style.GetExpandIcon(node->expanded);
            // A state of its own keeps the icon's offset from shifting the label.
            canvas.PushState();
            canvas.Translate(icon.GetLocation().x, icon.GetLocation().y);
            icon.Render(canvas);
            canvas.PopState();
        }
        const int64_t shift = padding.x / 2 + style.GetIndentation();
        canvas.Translate(Clamp32(shift), 0);
        const UIPoint size{Clamp32(int64_t{GetWidth()} - padding.x / 2 - (x + shift)), style.GetCellHeight()};
        DrawLabel(canvas, node->label, size);
        canvas.PopState();
        y += height;
    }
}
