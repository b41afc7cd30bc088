// Tree view: building rows from the container, row geometry, expansion, selection by mouse, keys, wheel and
// drag with auto-scrolling, and drawing of selection, lines, icons and labels.
#include "ui/widgets/UITreeView.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

constexpr const char* kDataSourceContainer = "DataSourceContainer";
constexpr const char* kSelectedRow = "SelectedRow";
constexpr const char* kSelectedRowCount = "SelectedRowCount";
constexpr const char* kMultiRow = "SelectionAllowedMultiRow";
constexpr const char* kStyle = "Style";

int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

uint8_t Modulate(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>(a * b / 255);
}

UIString LabelOf(const UIBaseObject& object)
{
    UIString label;
    if (!object.GetProperty("LocalText", label) || label.empty()) {
        label.clear();
        object.GetProperty("Text", label);
    }
    return label;
}

} // namespace

UITreeView::UITreeView()
    : m_selection(UIRowSelection::Rules::AlwaysReplace, [this] { FireSelectionChanged(); })
{
    SetBackgroundColor({200, 200, 200, 255});
    SetBackgroundOpacity(1.0f);
    AddCallback(this);
}

UITreeView::~UITreeView()
{
    RemoveCallback(this);
    ListenToClock(false);
    if (UIDataSourceContainer* container = m_container.Get())
        container->Detach(static_cast<UINotification*>(this));
    m_container.Set(nullptr);
    m_style.Set(nullptr);
}

void UITreeView::FireSelectionChanged()
{
    FireEvent(&UIEventCallback::OnSelectionChanged, this, nullptr);
}

void UITreeView::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kDataSourceContainer);
    names.insert(kSelectedRow);
    names.insert(kSelectedRowCount);
    names.insert(kMultiRow);
    names.insert(kStyle);
    UIWidget::GetPropertyNames(names);
}

bool UITreeView::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, kDataSourceContainer)) {
        if (value.empty()) {
            SetDataSourceContainer(nullptr);
            return true;
        }
        if (UIBaseObject* found = GetObjectFromPath(std::u16string_view(value), UITypeDataSourceContainer)) {
            SetDataSourceContainer(static_cast<UIDataSourceContainer*>(found));
            return true;
        }
        return UIWidget::SetProperty(name, value);
    }
    if (AsciiEqualsNoCase(name, kStyle)) {
        if (value.empty()) {
            SetStyle(nullptr);
            return true;
        }
        if (UIBaseObject* found = GetObjectFromPath(std::u16string_view(value), UITypeTreeViewStyle)) {
            SetStyle(static_cast<UITreeViewStyle*>(found));
            return true;
        }
        return UIWidget::SetProperty(name, value);
    }
    if (AsciiEqualsNoCase(name, kSelectedRow)) {
        int row = 0;
        if (!UIParseInteger(value, row))
            return false;
        SelectRow(row);
        return true;
    }
    if (AsciiEqualsNoCase(name, kSelectedRowCount))
        return false;
    if (AsciiEqualsNoCase(name, kMultiRow)) {
        bool on = true;
        if (!UIParseBoolean(value, on))
            return false;
        m_selection.SetMultiRow(on);
        return true;
    }
    return UIWidget::SetProperty(name, value);
}

bool UITreeView::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kDataSourceContainer))
        return m_container.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kSelectedRow))
        return UIFormatInteger(value, GetSelectedRow());
    if (AsciiEqualsNoCase(name, kSelectedRowCount))
        return UIFormatInteger(value, m_selection.GetCount());
    if (AsciiEqualsNoCase(name, kMultiRow))
        return UIFormatBoolean(value, m_selection.IsMultiRow());
    return UIWidget::GetProperty(name, value);
}

void UITreeView::Link()
{
    UIWidget::Link();
    if (UITreeViewStyle* style = m_style.Get())
        style->Link();
}

void UITreeView::SetDataSourceContainer(UIDataSourceContainer* container)
{
    UIDataSourceContainer* previous = m_container.Get();
    if (previous != nullptr)
        previous->Detach(static_cast<UINotification*>(this));
    if (container != previous)
        m_container.Set(container);
    if (container != nullptr)
        container->Attach(static_cast<UINotification*>(this));
    RebuildTree();
}

void UITreeView::SetStyle(UITreeViewStyle* style)
{
    if (style != m_style.Get())
        m_style.Set(style);
    UpdateContentSize();
}

void UITreeView::SetSelectOnHover(bool on)
{
    m_hoverSuspended = false;
    m_selectOnHover = on;
}

void UITreeView::RebuildTree()
{
    m_root.reset();
    if (UIDataSourceContainer* container = m_container.Get()) {
        m_root = std::make_unique<UITreeViewNode>(UIString(), nullptr);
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
        if (item == nullptr || !item->IsA(UITypeDataSourceContainer))
            continue;
        auto* child = new UITreeViewNode(LabelOf(*item), &node);
        BuildTreeNodes(*child, *static_cast<UIDataSourceContainer*>(item));
        UIString underline;
        bool on = false;
        if (item->GetProperty("Underline", underline) && UIParseBoolean(underline, on))
            child->underline = on;
    }
}

void UITreeView::UpdateContentSize()
{
    if (!m_style)
        return;
    const int64_t visible = m_root ? m_root->CountVisibleDescendants() : 0;
    m_contentSize = {GetWidth(), Clamp32(visible * RowHeight())};
    SetMinimumScrollExtent(m_contentSize);
    SetScrollExtent(m_contentSize);
}

void UITreeView::SetSize(const UIPoint& size)
{
    if (size == GetSize())
        return;
    UIWidget::SetSize(size);
    UpdateContentSize();
}

void UITreeView::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    UIWidget::GetScrollSizes(page, line);
    if (!m_style)
        return;
    page = {GetWidth() / 2, GetHeight() / 2};
    line = {0, RowHeight()};
}

UITreeViewNode* UITreeView::GetNodeAtRow(int32_t row) const
{
    if (!m_root || row < 0)
        return nullptr;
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

bool UITreeView::GetRowAtPoint(const UIPoint& point, int32_t& row, UITreeViewNode** hitNode) const
{
    row = -1;
    if (hitNode != nullptr)
        *hitNode = nullptr;
    const int64_t height = RowHeight();
    // Rows without height cover nothing: no point selects one.
    if (!m_style || !m_root || height <= 0)
        return false;
    const int64_t contentY = int64_t{GetScrollLocation().y} + point.y;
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
    if (!GetRowSpan(row, top, bottom))
        return;
    UIPoint scroll = GetScrollLocation();
    if (int64_t{bottom} >= int64_t{GetHeight()} + scroll.y)
        scroll.y = Clamp32(int64_t{bottom} - GetHeight());
    else if (top < scroll.y)
        scroll.y = top;
    else
        return;
    SetScrollLocationClamped({0, scroll.y});
}

void UITreeView::ToggleExpanded(int32_t row, UITreeViewNode* node)
{
    if (node == nullptr)
        return;
    const bool wasExpanded = node->expanded;
    node->expanded = !wasExpanded;
    if (wasExpanded) {
        bool anySelected = false;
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

void UITreeView::ListenToClock(bool on)
{
    if (on == m_listeningToClock)
        return;
    m_listeningToClock = on;
    UINotification* listener = this;
    if (on)
        GetClock().Attach(listener);
    else
        GetClock().Detach(listener);
}

bool UITreeView::HandleLeftDown(const UIMessage& message)
{
    m_releasedInside = false;
    int32_t row = -1;
    UITreeViewNode* node = nullptr;
    if (!GetRowAtPoint({message.x, message.y}, row, &node))
        return false;
    if (node != nullptr && int64_t{message.x} < int64_t{node->GetDepth() - 1} * m_style->GetIndentation()) {
        ToggleExpanded(row, node);
        return true;
    }
    if (message.leftControl != 0) {
        if (m_selection.IsRowSelected(row))
            RemoveRowFromSelection(row);
        else if (m_selection.IsMultiRow())
            AddRowToSelection(row);
        else
            SelectRow(row);
    } else if (m_selection.IsMultiRow() && (message.leftShift != 0 || message.rightShift != 0)) {
        const int32_t from = std::max(GetSelectedRow(), 0);
        if (row >= 0)
            SelectRows(from, row);
    } else {
        SelectRow(row);
    }
    m_dragSelecting = true;
    m_selection.anchor = row;
    m_selection.cursor = row;
    ListenToClock(true);
    m_hoverSuspended = false;
    return true;
}

bool UITreeView::HandleKey(const UIMessage& message)
{
    const int32_t cursor = m_selection.cursor;
    const int32_t height = RowHeight();
    const int32_t page = height > 0 ? GetHeight() / 2 / height : 0;
    int64_t target = cursor;
    bool arrow = false;
    switch (message.key) {
    case UIMessage::Down:
        target = int64_t{cursor} + 1;
        arrow = true;
        break;
    case UIMessage::Up:
        target = int64_t{cursor} - 1;
        arrow = true;
        break;
    case UIMessage::PageDown:
        target = int64_t{cursor} + page;
        break;
    case UIMessage::PageUp:
        target = int64_t{cursor} - page;
        break;
    case UIMessage::Home:
        target = 0;
        break;
    case UIMessage::End:
        target = int64_t{GetRowCount()} - 1;
        break;
    default:
        break;
    }
    return MoveCursor(Clamp32(target), arrow, message.leftShift != 0 || message.rightShift != 0);
}

bool UITreeView::ProcessMessage(const UIMessage& message)
{
    if (UIWidget::ProcessMessage(message))
        return true;
    if (!m_style || !m_root)
        return false;
    const UIPoint point{message.x, message.y};
    switch (message.type) {
    case UIMessageLeftDown:
        return HandleLeftDown(message);
    case UIMessageMouseMove: {
        if (!m_dragSelecting && !(m_selectOnHover && !m_hoverSuspended))
            return false;
        int32_t row = -1;
        GetRowAtPoint(point, row);
        if (row >= 0) {
            if (!m_selection.IsMultiRow())
                SelectRow(row);
            else if (row != m_selection.cursor)
                m_selection.ExtendTo(row);
        }
        m_selection.cursor = row;
        m_lastPointer = point;
        return true;
    }
    case UIMessageLeftUp:
    case UIMessageMouseLeave: {
        const bool wasDragging = m_dragSelecting;
        m_dragSelecting = false;
        ListenToClock(false);
        if (message.type == UIMessageMouseLeave)
            return false;
        if (IsPointInside(point)) {
            m_releasedInside = true;
            FireSelectionChanged();
            return false;
        }
        return wasDragging;
    }
    case UIMessageLeftDoubleClick: {
        m_releasedInside = false;
        int32_t row = -1;
        UITreeViewNode* node = nullptr;
        GetRowAtPoint(point, row, &node);
        if (node != nullptr)
            ToggleExpanded(row, node);
        return true;
    }
    case UIMessageKeyDown:
    case UIMessageKeyRepeat:
        return HandleKey(message);
    case UIMessageCharacter:
        if (message.key == UIMessage::Space) {
            if (UITreeViewNode* node = GetNodeAtRow(m_selection.cursor)) {
                ToggleExpanded(m_selection.cursor, node);
                return true;
            }
        }
        return false;
    case UIMessageWheel:
        return true;
    default:
        return false;
    }
}

bool UITreeView::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (widget != this || message.type != UIMessageWheel || message.wheel == 0)
        return true;
    const int64_t target = int64_t{m_selection.cursor} + (message.wheel < 0 ? 1 : -1);
    if (!MoveCursor(Clamp32(target), true, false))
        return true;
    m_hoverSuspended = true;
    return false;
}

void UITreeView::AutoScroll()
{
    UIPoint scroll = GetScrollLocation();
    if (m_lastPointer.y < 0)
        scroll.y = Clamp32(int64_t{scroll.y} + m_lastPointer.y);
    else if (m_lastPointer.y > GetHeight())
        scroll.y = Clamp32(int64_t{scroll.y} + m_lastPointer.y - GetHeight());
    if (m_lastPointer.x < 0)
        scroll.x = Clamp32(int64_t{scroll.x} + m_lastPointer.x);
    else if (m_lastPointer.x > GetWidth())
        scroll.x = Clamp32(int64_t{scroll.x} + m_lastPointer.x - GetWidth());
    SetScrollLocationClamped(scroll);
}

void UITreeView::Notify(UINotificationServer* server, UIBaseObject*, int)
{
    if (server == static_cast<UINotificationServer*>(&GetClock())) {
        if (m_dragSelecting)
            AutoScroll();
        return;
    }
    if (m_container && server == static_cast<UINotificationServer*>(m_container.Get())) {
        RebuildTree();
        SelectRow(-1);
    }
}

void UITreeView::DrawLineAt(UICanvas& canvas, int32_t y, bool rowSelected, const UITreeViewNode* above,
                            int32_t aboveRow)
{
    const UIColor* color = nullptr;
    if (rowSelected || (above != nullptr && m_selection.IsRowSelected(aboveRow)))
        color = &m_style->GetSelectionLineColor();
    else if (above != nullptr && above->underline)
        color = &m_style->GetGridColor();
    if (color == nullptr)
        return;
    canvas.PushState();
    UICanvasState& state = canvas.GetState();
    state.colorR = Modulate(state.colorR, color->r);
    state.colorG = Modulate(state.colorG, color->g);
    state.colorB = Modulate(state.colorB, color->b);
    state.colorA = Modulate(state.colorA, color->a);
    const float left = static_cast<float>(GetScrollLocation().x);
    const float segment[4] = {left, static_cast<float>(y), left + static_cast<float>(GetWidth()),
                              static_cast<float>(y)};
    canvas.DrawLine(segment);
    canvas.PopState();
}

void UITreeView::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    if (!m_style || !m_root || m_root->children.empty())
        return;
    const UITreeViewStyle& style = *m_style.Get();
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
        while (top < bandEnd) {
            const UITreeViewNode* node = walker.Next();
            if (node == nullptr) {
                ended = true;
                break;
            }
            const int32_t row = walker.GetRow();
            const bool selected = m_selection.IsRowSelected(row);
            if (selected && top + height >= scroll.y) {
                const UICanvasState& state = canvas.GetState();
                const UIColor& fill = style.GetSelectionBackgroundColor();
                const UIColor color{Modulate(fill.r, state.colorR), Modulate(fill.g, state.colorG),
                                    Modulate(fill.b, state.colorB), Modulate(fill.a, state.colorA)};
                const int32_t y = Clamp32(top + padding.y / 2);
                canvas.FillRect(color, {scroll.x, y, Clamp32(int64_t{scroll.x} + GetWidth()),
                                        Clamp32(int64_t{y} + style.GetCellHeight())});
            }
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

    UIText& label = style.GetLabelText();
    int64_t y = padding.y / 2;
    UITreeViewIterator walker(m_root.get(), true);
    walker.SkipStart();
    while (UITreeViewNode* node = walker.Next()) {
        const int64_t x = padding.x / 2 + int64_t{node->GetDepth() - 2} * style.GetIndentation();
        canvas.PushState();
        canvas.Translate(Clamp32(x), Clamp32(y));
        if (!node->children.empty()) {
            UIImage& icon = style.GetExpandIcon(node->expanded);
            canvas.PushState();
            canvas.Translate(icon.GetLocation().x, icon.GetLocation().y);
            icon.Render(canvas);
            canvas.PopState();
        }
        const int64_t shift = padding.x / 2 + style.GetIndentation();
        canvas.Translate(Clamp32(shift), 0);
        label.SetTextLocked(true);
        label.SetMaxLines(1);
        label.SetTruncateElipsis(true);
        label.SetLocalText(node->label);
        const UIPoint size{Clamp32(int64_t{GetWidth()} - padding.x / 2 - (x + shift)), style.GetCellHeight()};
        label.SetSize(size);
        if (canvas.ClipIntersect(0, 0, size.x, size.y))
            label.Render(canvas);
        canvas.PopState();
        y += height;
    }
}
