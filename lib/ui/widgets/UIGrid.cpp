// Grid: cell arithmetic, selection by mouse and keys, instances built from item
// templates, the selection map and drawing.
#include "ui/widgets/UIGrid.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILog.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UISelectedItemName.h"

#include <algorithm>

namespace {

// Lays out the items of a data source on a grid of equal cells. Each item carries its cell
// location (L), its extent in cells (E) and a template path (T); its widgets are built from the
// template when the item is first drawn in view, then kept in m_cache. Mouse and keys change
// m_selection, a list of plain item pointers, and changes to it set m_mapStale so that Render
// rebuilds the byte-per-cell selection map before the style draws. Notify keeps the cache and
// selection in step with the data source and the templates.
constexpr const char* kCellCount = "CellCount";
constexpr const char* kCellSize = "CellSize";
constexpr const char* kDataSource = "DataSource";
constexpr const char* kStyle = "Style";

// Limits a 64-bit result to the 32-bit range, so huge cell sizes or counts stop at the end of the
// range and do not wrap.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

UIGrid::~UIGrid()
{
    m_style.Set(nullptr);
    m_cache.Clear();
    // The grid must leave the source's listeners before it goes away, or the source would go on
    // notifying a destroyed object.
    if (UIDataSource* source = m_dataSource.Get())
        source->Detach(static_cast<UINotification*>(this));
    m_dataSource.Set(nullptr);
    // GetItemWidgets attached to each of these templates twice, once through each base class, so
    // both attachments are undone here.
    for (UITemplate* tmpl : m_templates) {
        tmpl->Detach(static_cast<UINotification*>(this));
        tmpl->Detach(static_cast<UIBaseObject*>(this));
    }
}

void UIGrid::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kCellCount);
    names.insert(kCellSize);
    names.insert(kDataSource);
    names.insert(kStyle);
    UIWidget::GetPropertyNames(names);
}

bool UIGrid::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, kCellSize))
        return UIParsePoint(value, m_cellSize);
    std::string_view property;
    // Names that address the selected item are handled apart from the grid's own properties: the
    // remainder in property is set on the item, and the call fails when nothing is selected.
    if (UISplitSelectedItemName(name, property)) {
        UIData* item = GetSelectedItem();
        if (item == nullptr)
            return false;
        if (UIDataSource* source = m_dataSource.Get()) {
            // Through the data source, so that it re-sorts and tells its listeners.
            UIData change;
            // The change carries the item's name and the one new property.
            change.SetName(item->GetName());
            change.SetProperty(property, value);
            source->UpdateData(item, change);
        } else {
            item->SetProperty(property, value);
        }
        return true;
    }
    // These three properties are applied here and the text then also goes to UIWidget below, whose
    // result is returned. A bad cell count returns early, while a reference that does not resolve
    // leaves the current source or style in place.
    if (AsciiEqualsNoCase(name, kCellCount)) {
        UIPoint count;
        if (!UIParsePoint(value, count) || !SetCellCount(count))
            return false;
    } else if (AsciiEqualsNoCase(name, kDataSource)) {
        if (value.empty())
            SetDataSource(nullptr);
        else if (UIBaseObject* found = ResolveReference(std::u16string_view(value), UITypeDataSource))
            SetDataSource(static_cast<UIDataSource*>(found));
    } else if (AsciiEqualsNoCase(name, kStyle)) {
        if (UIBaseObject* found = ResolveReference(std::u16string_view(value), UITypeGridStyle))
            SetStyle(static_cast<UIGridStyle*>(found));
    }
    return UIWidget::SetProperty(name, value);
}

bool UIGrid::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kCellCount))
        return UIFormatPoint(value, m_cellCount);
    if (AsciiEqualsNoCase(name, kCellSize))
        return UIFormatPoint(value, m_cellSize);
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    std::string_view property;
    if (UISplitSelectedItemName(name, property)) {
        const UIData* item = GetSelectedItem();
        return item != nullptr && item->GetProperty(property, value);
    }
    return UIWidget::GetProperty(name, value);
}

// Negative counts and grids above MaxCells are refused with nothing changed. The product is taken
// in 64 bits, since two large counts would overflow 32.
bool UIGrid::SetCellCount(const UIPoint& count)
{
    if (count.x < 0 || count.y < 0)
        return false;
    const int64_t cells = int64_t{count.x} * count.y;
    if (cells > MaxCells)
        return false;
    // An unchanged count keeps the present map and its contents.
    if (count == m_cellCount)
        return true;
    // The old map is released first, so a count with a zero side leaves it empty, and Render then
    // passes the style a null map.
    m_selectionMap.clear();
    m_selectionMap.shrink_to_fit();
    m_cellCount = count;
    if (cells >= 1) {
        // One byte per cell, all clear: a 4 by 3 grid gets 12. The stale flag makes the next draw
        // mark the selected items again under the new row length.
        m_selectionMap.assign(static_cast<size_t>(cells), 0);
        m_mapStale = true;
    }
    return true;
}

UINotificationServer* UIGrid::DataSourceServer() const
{
    return m_dataSource.Get();
}

// Switches the source, drops the widgets built for the old items and keeps the selected items that
// the new source also lists. Setting the same source again does nothing, so the cache and
// selection survive.
void UIGrid::SetDataSource(UIDataSource* source)
{
    UIDataSource* previous = m_dataSource.Get();
    if (source == previous)
        return;
    if (source != nullptr)
        source->Attach(static_cast<UINotification*>(this));
    m_cache.Clear();
    if (previous != nullptr)
        previous->Detach(static_cast<UINotification*>(this));
    // The selection holds no references: items that are not in the new source may
    // be gone with the old one.
    const auto notListed = [source](const UIData* item) {
        // With no source there is nothing to look the items up in, so the whole selection goes.
        if (source == nullptr)
            return true;
        const auto& items = source->GetItems();
        return std::find(items.begin(), items.end(), item) == items.end();
    };
    const size_t before = m_selection.size();
    std::erase_if(m_selection, notListed);
    if (m_selection.size() != before)
        m_mapStale = true;
    m_dataSource.Set(source);
}

// Turning single selection on keeps the first selected item and drops the rest; turning it off
// leaves the selection alone.
void UIGrid::SetSingleSelection(bool on)
{
    m_singleSelection = on;
    if (on && m_selection.size() >= 2) {
        m_selection.resize(1);
        m_mapStale = true;
    }
}

void UIGrid::ClearSelection()
{
    m_selection.clear();
    m_mapStale = true;
}

// Adding an item twice keeps one entry, which RemoveFromSelection and the mouse code count on when
// they compare lists.
void UIGrid::AddToSelection(UIData* item)
{
    if (std::find(m_selection.begin(), m_selection.end(), item) == m_selection.end())
        m_selection.push_back(item);
    m_mapStale = true;
}

// Tells whether the item was selected; the map stays valid when it was not.
bool UIGrid::RemoveFromSelection(UIData* item)
{
    if (std::erase(m_selection, item) == 0)
        return false;
    m_mapStale = true;
    return true;
}

bool UIGrid::GetItemLocation(const UIData* item, UIPoint& location)
{
    return item != nullptr && item->GetPropertyPoint("L", location);
}

bool UIGrid::GetItemExtent(const UIData* item, UIPoint& extent)
{
    return item != nullptr && item->GetPropertyPoint("E", extent);
}

// Stricter than the two getters above: besides both tags it wants an extent of at least one cell
// each way, so empty items cannot be hit or marked as selected.
bool UIGrid::GetItemCells(const UIData* item, UIPoint& location, UIPoint& extent)
{
    return GetItemLocation(item, location) && GetItemExtent(item, extent) && extent.x > 0 && extent.y > 0;
}

// Turns cells into pixels of the scrolled content. With 32 by 32 cells, location (2, 1) and extent
// (3, 1) give left 64, top 32, right 160, bottom 64. The location is widened before the extent is
// added, so the sum cannot overflow 32 bits.
UIGrid::Area UIGrid::CellArea(const UIPoint& location, const UIPoint& extent) const
{
    const int64_t cw = m_cellSize.x;
    const int64_t ch = m_cellSize.y;
    return {cw * location.x, ch * location.y, cw * (int64_t{location.x} + extent.x),
            ch * (int64_t{location.y} + extent.y)};
}

// Needs both tags but accepts a zero or negative extent, unlike GetItemCells. The rectangle is in
// content coordinates, before scrolling, and is written only on success.
bool UIGrid::GetItemRect(const UIData* item, UIRect& rect) const
{
    UIPoint location;
    UIPoint extent;
    if (!GetItemLocation(item, location) || !GetItemExtent(item, extent))
        return false;
    const Area area = CellArea(location, extent);
    rect = {Clamp32(area.left), Clamp32(area.top), Clamp32(area.right), Clamp32(area.bottom)};
    return true;
}

// The far edge may equal the cell count: in 8 columns, location 6 with extent 2 fits and extent 3
// does not. RebuildOccupancy relies on this to stay within the map.
bool UIGrid::IsAreaInside(const UIPoint& location, const UIPoint& extent) const
{
    return extent.x > 0 && extent.y > 0 && location.x >= 0 && location.y >= 0 &&
           int64_t{location.x} + extent.x <= m_cellCount.x && int64_t{location.y} + extent.y <= m_cellCount.y;
}

// Takes a point in content coordinates, so callers add the scroll location first. Both edges count
// as inside: x = 32 touches an item spanning 0 to 32 and one spanning 32 to 64, and the first in
// source order is returned.
UIData* UIGrid::GetItemAtPoint(const UIPoint& point) const
{
    if (!m_dataSource)
        return nullptr;
    for (UIData* item : m_dataSource->GetItems()) {
        UIPoint location;
        UIPoint extent;
        if (!GetItemCells(item, location, extent))
            continue;
        const Area area = CellArea(location, extent);
        if (area.left <= point.x && point.x <= area.right && area.top <= point.y && point.y <= area.bottom)
            return item;
    }
    return nullptr;
}

// Here the far edge is excluded, so a cell belongs to an item at column 2 with extent 3 for
// columns 2, 3 and 4. Where items overlap, the first in source order is returned.
UIData* UIGrid::GetItemAtCell(int32_t column, int32_t row) const
{
    if (!m_dataSource)
        return nullptr;
    for (UIData* item : m_dataSource->GetItems()) {
        UIPoint location;
        UIPoint extent;
        if (!GetItemCells(item, location, extent))
            continue;
        if (location.x <= column && column < int64_t{location.x} + extent.x && location.y <= row &&
            row < int64_t{location.y} + extent.y)
            return item;
    }
    return nullptr;
}

// Finds the item whose built widgets contain the given widget. It looks in the cache alone, so an
// item that has not been built yet gives no match.
UIData* UIGrid::FindItemOfWidget(const UIWidget* widget) const
{
    if (!m_dataSource || widget == nullptr)
        return nullptr;
    for (UIData* item : m_dataSource->GetItems()) {
        const UIObjectList* widgets = m_cache.Find(item);
        if (widgets == nullptr)
            continue;
        for (const UIBaseObject* instance : *widgets) {
            if (widget->IsDescendantOf(instance))
                return item;
        }
    }
    return nullptr;
}

// Returns the item's widgets, building them on first use: the T property is resolved to a
// template, the template is instantiated with the grid as parent argument, and the result is moved
// to the item's cell. Null means the template was not found or gave no widgets.
const UIObjectList* UIGrid::GetItemWidgets(UIData* item)
{
    if (const UIObjectList* widgets = m_cache.Find(item))
        return widgets;
    UIString path;
    item->GetProperty("T", path);
    UIBaseObject* found = GetObjectFromPath(std::u16string_view(path), UITypeTemplate);
    if (found == nullptr) {
        UIReportError(this, "Encountered a data item which specified an undefined template", item);
        return nullptr;
    }
    auto* tmpl = static_cast<UITemplate*>(found);
    // The insert reports true just for a template not seen before, so each one is attached to a
    // single time through each base, matching the destructor.
    if (m_templates.insert(tmpl).second) {
        tmpl->Attach(static_cast<UIBaseObject*>(this));
        tmpl->Attach(static_cast<UINotification*>(this));
    }
    const UIObjectList* widgets = m_cache.Instantiate(item, *tmpl, this);
    if (widgets != nullptr) {
        UIPoint location;
        if (!GetItemLocation(item, location))
            location = {};
        // Done once, right after building; later calls return from the cache above. An item
        // without a location stays where the template put it.
        OffsetWidgets(*widgets, location);
    }
    return widgets;
}

// Adds the cell's pixel offset to each widget's own location from the template: with 32-pixel
// cells, a widget at (4, 4) in cell (2, 1) moves to (68, 36). The move is relative, so a second
// call on the same list would shift it again.
void UIGrid::OffsetWidgets(const UIObjectList& widgets, const UIPoint& cell) const
{
    const int64_t dx = int64_t{m_cellSize.x} * cell.x;
    const int64_t dy = int64_t{m_cellSize.y} * cell.y;
    for (UIBaseObject* object : widgets) {
        if (object == nullptr || !object->IsA(UITypeWidget))
            continue;
        auto* widget = static_cast<UIWidget*>(object);
        const UIPoint& at = widget->GetLocation();
        widget->SetLocation(Clamp32(at.x + dx), Clamp32(at.y + dy));
    }
}

void UIGrid::Notify(UINotificationServer* server, UIBaseObject* argument, int code)
{
    // The grid listens to its data source and to the templates it has used, so the sender alone
    // decides how a notification is read; the code is looked at just for the data source.
    if (server != DataSourceServer()) {
        // A template in use changed: every item is built again when next drawn.
        m_cache.Clear();
    } else if (code == UIDataItemRemoved) {
        // The argument is compared by address and not read. Dropping the pointer here matters
        // because the selection holds no reference that would keep the item alive.
        const auto isRemoved = [argument](const UIData* item) { return item == argument; };
        if (std::erase_if(m_selection, isRemoved) > 0)
            m_mapStale = true;
    } else if (code == UIDataItemChanged) {
        // The change may have moved or resized a selected item, so its marked cells must be worked
        // out again.
        m_mapStale = true;
    }
    // The cache is told about each notification too, after the grid's own bookkeeping.
    m_cache.Notify(server, argument, code);
}

UIPoint UIGrid::GetScrollExtent() const
{
    return {Clamp32(int64_t{m_cellSize.x} * m_cellCount.x), Clamp32(int64_t{m_cellSize.y} * m_cellCount.y)};
}

void UIGrid::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    UIWidget::GetScrollSizes(page, line);
    // The page size stays as the base class set it; a line step becomes one cell.
    line = m_cellSize;
}

// Clears the map and marks the cells of each selected item. Cells are stored row by row, so in 8
// columns the cell (2, 1) is entry 2 + 1 * 8 = 10.
void UIGrid::RebuildOccupancy()
{
    if (m_selectionMap.empty())
        return;
    std::fill(m_selectionMap.begin(), m_selectionMap.end(), 0);
    const int64_t columns = m_cellCount.x;
    for (const UIData* item : m_selection) {
        UIPoint location;
        UIPoint extent;
        // An item partly outside the grid is skipped whole, since its cells would fall beyond the
        // map or run into the next row.
        if (!GetItemCells(item, location, extent) || !IsAreaInside(location, extent))
            continue;
        for (int64_t row = location.y; row < int64_t{location.y} + extent.y; ++row) {
            for (int64_t column = location.x; column < int64_t{location.x} + extent.x; ++column)
                m_selectionMap[static_cast<size_t>(column + row * columns)] = 1;
        }
    }
    m_mapStale = false;
}

void UIGrid::Render(UICanvas& canvas)
{
    // Selection changes just set the flag, so several of them between two draws cost one rebuild.
    if (m_mapStale)
        RebuildOccupancy();
    if (m_style) {
        m_style->Draw(GetClock().GetTicks(), canvas, m_cellSize, m_cellCount,
                      m_selectionMap.empty() ? nullptr : m_selectionMap.data());
        // Sends the style's drawing out before the items, which must appear on top of it.
        canvas.Flush();
    }
    if (!m_dataSource)
        return;

    const UIPoint& scroll = GetScrollLocation();
    // The visible part of the content, in the same coordinates as CellArea, so the two can be
    // compared directly.
    const Area view{scroll.x, scroll.y, int64_t{scroll.x} + GetWidth(), int64_t{scroll.y} + GetHeight()};
    // Bounds of the items drawn since the last flush: an item overlapping them
    // flushes first, so that a canvas that batches its drawing keeps overlapping
    // items in order.
    Area batched;
    bool batchedEmpty = true;
    // A copy, so that the loop's iterators stay valid if building or drawing widgets changes the
    // source's own list.
    const std::vector<UIData*> items = m_dataSource->GetItems();
    for (UIData* item : items) {
        UIPoint location;
        UIPoint extent;
        if (!GetItemLocation(item, location)) {
            UIReportError(this, "Encountered a data item without a location tag (L)", item);
            continue;
        }
        if (!GetItemExtent(item, extent)) {
            UIReportError(this, "Encountered a data item without an extent tag (E)", item);
            continue;
        }
        if (!item->HasProperty("T")) {
            UIReportError(this, "Encountered a data item without a template tag (T)", item);
            continue;
        }
        if (extent.x <= 0 || extent.y <= 0)
            continue;
        const Area area = CellArea(location, extent);
        // Items out of view are passed over before GetItemWidgets, so no widgets are built for
        // them. The comparison is strict, so an item that just touches the edge is still drawn.
        if (area.right < view.left || area.left > view.right || area.bottom < view.top ||
            area.top > view.bottom)
            continue;
        // Sharing an edge is no overlap: for spans 0 to 32 and 32 to 64 the test 32 < 32 fails, so
        // neatly tiled items need no flush between them.
        const bool overlaps = !batchedEmpty && area.left < batched.right && batched.left < area.right &&
                              area.top < batched.bottom && batched.top < area.bottom;
        if (overlaps) {
            canvas.Flush();
            // After the flush nothing earlier is pending, so the bounds start again from this
            // item.
            batched = area;
        } else if (batchedEmpty) {
            batched = area;
            batchedEmpty = false;
        } else {
            // The bounds grow to one box around all pending items. It may cover gaps and cause a
            // flush that was not needed, but an overlap with a pending item's area cannot slip
            // past it.
            batched = {std::min(batched.left, area.left), std::min(batched.top, area.top),
                       std::max(batched.right, area.right), std::max(batched.bottom, area.bottom)};
        }
        if (const UIObjectList* widgets = GetItemWidgets(item))
            RenderChildren(canvas, *widgets);
    }
}

// Looks for a hit among the items' built widgets first and falls back to the base class when none
// takes the point.
UIWidget* UIGrid::GetWidgetFromPoint(const UIPoint& point, bool requireInput)
{
    if (m_dataSource) {
        // The point is relative to the grid's visible corner: with a scroll of 100, an x of 20
        // means content x 120.
        const UIPoint content = point + GetScrollLocation();
        for (UIData* item : m_dataSource->GetItems()) {
            UIPoint location;
            UIPoint extent;
            if (!GetItemCells(item, location, extent))
                continue;
            const Area area = CellArea(location, extent);
            if (content.x < area.left || content.x > area.right || content.y < area.top ||
                content.y > area.bottom)
                continue;
            // Only looks in the cache, so a hit test builds nothing and skips items that have not
            // been drawn yet.
            const UIObjectList* widgets = m_cache.Find(item);
            if (widgets == nullptr)
                continue;
            for (UIBaseObject* object : *widgets) {
                if (object == nullptr || !object->IsA(UITypeWidget))
                    continue;
                auto* widget = static_cast<UIWidget*>(object);
                // OffsetWidgets placed these widgets in content coordinates, so subtracting their
                // location gives a point local to the widget.
                const UIPoint local = content - widget->GetLocation();
                if (!widget->IsVisible() || !widget->IsPointInside(local))
                    continue;
                // A widget that contains the point may still refuse it, for example when input is
                // required; the search then goes on with the next one.
                if (UIWidget* hit = widget->GetWidgetFromPoint(local, requireInput))
                    return hit;
            }
        }
    }
    return UIWidget::GetWidgetFromPoint(point, requireInput);
}

// Arrow keys move the selection to a neighbouring item and scroll it into view; a left or right
// press selects the item under the pointer. Both paths end in the base class, which sees each
// message whether or not it was used here.
bool UIGrid::ProcessMessage(const UIMessage& message)
{
    switch (message.type) {
    case UIMessageKeyDown:
    case UIMessageKeyRepeat: {
        UIData* first = GetSelectedItem();
        if (first == nullptr)
            break;
        UIPoint start;
        if (!GetItemLocation(first, start))
            start = {};
        UIPoint target = start;
        // One step at most, without wrapping: at the border, or for another key, target stays
        // equal to start and the key has no effect here.
        if (message.key == UIMessage::Up && start.y > 0)
            --target.y;
        else if (message.key == UIMessage::Down && int64_t{start.y} < int64_t{m_cellCount.y} - 1)
            ++target.y;
        else if (message.key == UIMessage::Left && start.x > 0)
            --target.x;
        else if (message.key == UIMessage::Right && int64_t{start.x} < int64_t{m_cellCount.x} - 1)
            ++target.x;
        if (target == start)
            break;
        UIData* item = GetItemAtCell(target.x, target.y);
        // With no item in the target cell, both the selection and the scroll position stay as they
        // are.
        if (item == nullptr)
            break;
        // Replaces the whole selection, even when several items were selected.
        m_selection.assign(1, item);
        m_mapStale = true;
        // Scroll just enough to show the target cell.
        UIPoint scroll = GetScrollLocation();
        // Moves one axis as little as possible. With a view of 100 at position 200, a cell from
        // 320 to 352 ends past 300, so the position becomes 352 - 100 = 252; a cell starting
        // before 200 would become the new position itself.
        const auto reveal = [](int32_t& position, int64_t cellStart, int64_t cellEnd, int64_t view) {
            if (cellStart < position)
                position = Clamp32(cellStart);
            else if (cellEnd > position + view)
                position = Clamp32(std::max<int64_t>(cellEnd - view, 0));
        };
        reveal(scroll.y, int64_t{m_cellSize.y} * target.y, int64_t{m_cellSize.y} * (int64_t{target.y} + 1),
               GetHeight());
        reveal(scroll.x, int64_t{m_cellSize.x} * target.x, int64_t{m_cellSize.x} * (int64_t{target.x} + 1),
               GetWidth());
        SetScrollLocation(scroll);
        break;
    }
    case UIMessageLeftDown:
    case UIMessageRightDown: {
        // Kept for comparison at the end: pressing on the sole selected item clears and adds it
        // again, which leaves equal lists and fires no event.
        const std::vector<UIData*> before = m_selection;
        const bool shift = message.leftShift != 0 || message.rightShift != 0;
        // A press starts a new selection unless shift is held in multiple selection; single
        // selection ignores shift. Pressing on an empty spot therefore clears the selection.
        if (m_singleSelection || !shift) {
            m_selection.clear();
            m_mapStale = true;
        }
        UIData* item = GetItemAtPoint(UIPoint{message.x, message.y} + GetScrollLocation());
        // A shift press on an item already selected leaves it selected and does not toggle it.
        if (item != nullptr && std::find(m_selection.begin(), m_selection.end(), item) == m_selection.end()) {
            m_selection.push_back(item);
            m_mapStale = true;
        }
        if (m_selection != before) {
            m_mapStale = true;
            FireEvent(&UIEventCallback::OnGridSelectionChanged, this, nullptr);
        }
        break;
    }
    default:
        break;
    }
    return UIWidget::ProcessMessage(message);
}
