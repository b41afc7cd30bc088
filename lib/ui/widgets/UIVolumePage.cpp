// The volume page: properties, cell layout, selection by mouse and keys, scrolling to cells and drawing the
// selection.
#include "ui/widgets/UIVolumePage.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIWordChoice.h"

#include <algorithm>

namespace {

// The position of a word is the number stored in the alignment field, so both lists must keep the
// order of the alignment enums: "bottom" is at position 2, which is AlignBottom.
constexpr std::initializer_list<const char*> VerticalWords = {"top", "center", "bottom"};
constexpr std::initializer_list<const char*> HorizontalWords = {"left", "center", "right"};

// The type check comes before the cast because a page can also be given children that are not
// widgets; those, and null, give null.
UIWidget* AsWidget(UIBaseObject* object)
{
    return object != nullptr && object->IsA(UITypeWidget) ? static_cast<UIWidget*>(object) : nullptr;
}

bool IsArrowKey(uint16_t key)
{
    return key == UIMessage::Left || key == UIMessage::Right || key == UIMessage::Up ||
           key == UIMessage::Down;
}

} // namespace

UIVolumePage::UIVolumePage()
{
    AddCallback(this);
}

UIVolumePage::~UIVolumePage()
{
    // The constructor registered the page on itself and AddCell registered it on each widget
    // child. Both registrations go here, because a child that outlives the page would otherwise
    // keep a pointer to a destroyed callback.
    RemoveCallback(this);
    for (UIBaseObject* child : WidgetChildren())
        static_cast<UIWidget*>(child)->RemoveCallback(this);
}

// Builds a new list on each call, holding the widget children only. The callers cast its entries
// to UIWidget without a check, and cell indices throughout the page are positions in this list, so
// other children do not shift them.
UIObjectList UIVolumePage::WidgetChildren() const
{
    UIObjectList widgets;
    GetWidgetChildren(widgets);
    return widgets;
}

void UIVolumePage::FireSelectionChanged()
{
    FireEvent(&UIEventCallback::OnVolumePageSelectionChanged, this, nullptr);
}

// Properties

void UIVolumePage::GetPropertyNames(UIPropertyNameSet& names) const
{
    // "CellDragAccepts" is listed here but has no field: SetProperty and GetProperty leave it to
    // UIPage, and Pack reads it back by name.
    names.insert({"CellPadding", "CellSize", "CellMax", "CellCount", "CellCountFixed", "CellForceDragable",
                  "CellSelectable", "CellDragAccepts", "MultiSelection", "CellAlignmentV", "CellAlignmentH",
                  "CellSelectionOverlay"});
    UIPage::GetPropertyNames(names);
}

bool UIVolumePage::SetProperty(std::string_view name, const UIString& value)
{
    // The flag in each entry tells whether a new value calls for a layout. "CellCount" does not,
    // since it is a result that the next Pack normally overwrites.
    for (auto [field, key, packs] :
         {std::tuple{&m_cellSize, "CellSize", true}, std::tuple{&m_cellPadding, "CellPadding", true},
          std::tuple{&m_cellCountFixed, "CellCountFixed", true},
          std::tuple{&m_cellCount, "CellCount", false}}) {
        if (AsciiEqualsNoCase(name, key)) {
            if (!UIParsePoint(value, *field))
                return false;
            if (packs)
                SetNeedsPack(true);
            return true;
        }
    }
    if (AsciiEqualsNoCase(name, "CellMax")) {
        // Parsed into a local first, so text that is no number leaves the limit as it was. No
        // layout is requested: the limit only matters when children are added.
        int cellMax = 0;
        if (!UIParseInteger(value, cellMax))
            return false;
        m_cellMax = cellMax;
        return true;
    }
    if (AsciiEqualsNoCase(name, "CellForceDragable"))
        return UIParseBoolean(value, m_forceDragable);
    if (AsciiEqualsNoCase(name, "CellSelectable"))
        return UIParseBoolean(value, m_selectable);
    if (AsciiEqualsNoCase(name, "MultiSelection")) {
        bool on = false;
        if (!UIParseBoolean(value, on))
            return false;
        // Goes through the setter rather than the field, because switching the mode off must also
        // deselect the surplus cells.
        SetMultiSelection(on);
        return true;
    }
    for (auto [field, key, words] : {std::tuple{&m_alignmentV, "CellAlignmentV", VerticalWords},
                                     std::tuple{&m_alignmentH, "CellAlignmentH", HorizontalWords}}) {
        if (AsciiEqualsNoCase(name, key)) {
            int32_t parsed = 0;
            if (!UIParseWordChoice(value, words, parsed))
                return false;
            // The position found in the word list is the enum value, and setting the same
            // alignment again does not cost a layout.
            if (parsed != *field) {
                *field = parsed;
                SetNeedsPack(true);
            }
            return true;
        }
    }
    if (AsciiEqualsNoCase(name, "CellSelectionOverlay"))
        return m_selectionOverlay.SetFromTextOrBase(value, [&] { return UIPage::SetProperty(name, value); });
    return UIPage::SetProperty(name, value);
}

bool UIVolumePage::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "CellSize"))
        return UIFormatPoint(value, m_cellSize);
    if (AsciiEqualsNoCase(name, "CellPadding"))
        return UIFormatPoint(value, m_cellPadding);
    if (AsciiEqualsNoCase(name, "CellCountFixed"))
        return UIFormatPoint(value, m_cellCountFixed);
    if (AsciiEqualsNoCase(name, "CellCount"))
        return UIFormatPoint(value, m_cellCount);
    if (AsciiEqualsNoCase(name, "CellMax"))
        return UIFormatInteger(value, static_cast<int>(m_cellMax));
    if (AsciiEqualsNoCase(name, "CellForceDragable"))
        return UIFormatBoolean(value, m_forceDragable);
    if (AsciiEqualsNoCase(name, "CellSelectable"))
        return UIFormatBoolean(value, m_selectable);
    if (AsciiEqualsNoCase(name, "MultiSelection"))
        return UIFormatBoolean(value, m_multiSelection);
    if (AsciiEqualsNoCase(name, "CellAlignmentV"))
        return UIFormatWordChoice(value, VerticalWords, m_alignmentV);
    if (AsciiEqualsNoCase(name, "CellAlignmentH"))
        return UIFormatWordChoice(value, HorizontalWords, m_alignmentH);
    // When the reference has nothing to format, the text that SetProperty may have left with
    // UIPage is returned instead.
    if (AsciiEqualsNoCase(name, "CellSelectionOverlay"))
        return m_selectionOverlay.Format(value) || UIPage::GetProperty(name, value);
    return UIPage::GetProperty(name, value);
}

// Children

namespace {

// What every cell gets on joining the page: the page's callback and no packing rules of its own.
template <typename Insert> bool AddCell(UIVolumePage& page, UIBaseObject* child, Insert&& insert)
{
    // The insertion comes first, so a child the page refuses keeps its callbacks and packing rules
    // untouched. A child that is not a widget is inserted but gets no callback and causes no
    // layout.
    if (!insert())
        return false;
    if (UIWidget* widget = AsWidget(child)) {
        widget->AddCallback(&page);
        // Pack assigns the location and Render the size, so packing rules carried over from
        // elsewhere would compete with them.
        widget->SetProperty("PackSize", UIString());
        widget->SetProperty("PackLocation", UIString());
        page.SetNeedsPack(true);
    }
    return true;
}

} // namespace

bool UIVolumePage::AddChild(UIBaseObject* child)
{
    // Compares with the number stored by the last Pack, which counts widgets only, yet the refusal
    // applies to a child of any type.
    if (m_laidOutCells >= m_cellMax)
        return false;
    return AddCell(*this, child, [&] { return UIPage::AddChild(child); });
}

bool UIVolumePage::InsertChildBefore(UIBaseObject* child, UIBaseObject* reference)
{
    if (m_laidOutCells >= m_cellMax)
        return false;
    return AddCell(*this, child, [&] { return UIPage::InsertChildBefore(child, reference); });
}

bool UIVolumePage::InsertChildAfter(UIBaseObject* child, UIBaseObject* reference)
{
    if (m_laidOutCells >= m_cellMax)
        return false;
    return AddCell(*this, child, [&] { return UIPage::InsertChildAfter(child, reference); });
}

void UIVolumePage::ForgetCell(UIWidget* cell)
{
    // The pointer is not counted, so it must be dropped before the cell leaves the page.
    if (m_selectedCell == cell)
        m_selectedCell = nullptr;
}

bool UIVolumePage::RemoveChild(UIBaseObject* child)
{
    bool wasActive = false;
    // All that needs the cell happens before the base call, since the page may have held the last
    // reference to it. Whether it was selected is remembered here, so that the event can be fired
    // once the cell is gone and listeners see the page without it.
    if (UIWidget* widget = AsWidget(child)) {
        widget->RemoveCallback(this);
        ForgetCell(widget);
        wasActive = widget->IsActivated();
        if (wasActive)
            widget->SetActivated(false);
    }
    if (!UIPage::RemoveChild(child))
        return false;
    SetNeedsPack(true);
    if (wasActive)
        FireSelectionChanged();
    return true;
}

void UIVolumePage::RemoveAllChildren()
{
    const bool hadChildren = GetChildCount() > 0;
    UIPage::RemoveAllChildren();
    if (hadChildren)
        FireSelectionChanged();
}

bool UIVolumePage::MoveChild(UIBaseObject* child, int direction)
{
    const bool moved = UIPage::MoveChild(child, direction);
    // Cells are placed in child order, so a changed order means new locations.
    SetNeedsPack(true);
    return moved;
}

void UIVolumePage::SetSize(const UIPoint& size)
{
    UIPage::SetSize(size);
    // The number of cells in a row follows from the width, and with a fixed count the cell size
    // follows from the page size too.
    SetNeedsPack(true);
}

void UIVolumePage::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    page = GetSize();
    line = m_cellSize + m_cellPadding;
}

void UIVolumePage::SetCellCountFixed(const UIPoint& count)
{
    // Zero on an axis means not fixed: Pack then keeps the cell size of that axis.
    m_cellCountFixed = count;
    SetNeedsPack(true);
}

// Layout

void UIVolumePage::Pack()
{
    // Setting the scroll extent further down may lead back into Pack; the flag makes such a nested
    // call return at once instead of recursing.
    if (m_packing)
        return;
    const UIObjectList cells = WidgetChildren();
    const int32_t count = static_cast<int32_t>(cells.size());
    m_laidOutCells = count;
    // A fixed count overwrites the cell size with what fits: n cells need n + 1 gaps. With a width
    // of 172, a padding of 2 and 5 columns this gives (172 - 6 * 2) / 5 = 32. The test for zero
    // also keeps the division valid.
    if (m_cellCountFixed.x != 0)
        m_cellSize.x = (GetWidth() - (m_cellCountFixed.x + 1) * m_cellPadding.x) / m_cellCountFixed.x;
    if (m_cellCountFixed.y != 0)
        m_cellSize.y = (GetHeight() - (m_cellCountFixed.y + 1) * m_cellPadding.y) / m_cellCountFixed.y;

    const UIPoint pitch = m_cellSize + m_cellPadding;
    // The pitch is a divisor below. A pitch of zero, such as no size and no padding, places
    // nothing, and the request is still cleared so that Render does not try again for each frame.
    if (pitch.x == 0 || pitch.y == 0) {
        SetNeedsPack(false);
        return;
    }
    // The right edge that rows may reach. With a fixed row count it is derived from the cells per
    // row: 8 cells in 2 rows at a pitch of 34 and a padding of 2 give 2 + 34 * 4 = 138.
    const int32_t rowLimit = m_cellCountFixed.y != 0
                                 ? m_cellPadding.x + pitch.x * (count / m_cellCountFixed.y)
                                 : GetWidth() - m_cellPadding.x;

    UIString accepts;
    GetProperty("CellDragAccepts", accepts);
    UIPoint position = m_cellPadding;
    for (UIBaseObject* object : cells) {
        auto* cell = static_cast<UIWidget*>(object);
        cell->SetLocation(position);
        // Only ever switches dragging on; clearing "CellForceDragable" later leaves the cells as
        // they are.
        if (m_forceDragable)
            cell->SetDragable(true);
        if (!accepts.empty()) {
            UIString own;
            cell->GetProperty("DragAccepts", own);
            // The page's text is appended only when the cell's own list does not contain it yet,
            // so repeated layouts do not lengthen the list: "a" with "b" becomes "a,b" once and
            // stays so.
            if (own.find(accepts) == UIString::npos)
                cell->SetProperty("DragAccepts", own.empty() ? accepts : own + u"," + accepts);
        }
        position.x += pitch.x;
        if (position.x + pitch.x > rowLimit) {
            position.x = m_cellPadding.x;
            position.y += m_cellPadding.y + m_cellSize.y;
        }
    }

    if (count == 0) {
        m_cellCount = {0, 0};
    } else {
        // At least one column, so that the divisions here and the arrow keys work on a page
        // narrower than a cell. A partly filled last row counts as a row: 7 cells in 3 columns
        // give 7 / 3 + 1 = 3 rows.
        const int32_t columns = rowLimit / pitch.x > 1 ? rowLimit / pitch.x : 1;
        m_cellCount = {columns, count / columns + (count % columns != 0 ? 1 : 0)};
    }
    // One pitch per cell plus the closing gap: 3 columns at a pitch of 34 and a padding of 2 are 3
    // * 34 + 2 = 104 wide.
    const UIPoint extent{m_cellCount.x * pitch.x + m_cellPadding.x,
                         m_cellCount.y * pitch.y + m_cellPadding.y};
    m_packing = true;
    SetMinimumScrollExtent(extent);
    SetScrollExtent(extent);
    m_packing = false;

    // Applies only when the content is shorter than the page: an extent of 172 in a height of 300
    // moves every cell down by 128. The loop above has just placed all cells from the top, so the
    // shift does not add up over several layouts.
    if (m_alignmentV == AlignBottom && extent.y < GetHeight()) {
        const int32_t shift = GetHeight() - extent.y;
        for (UIBaseObject* object : cells) {
            auto* cell = static_cast<UIWidget*>(object);
            cell->SetLocation(cell->GetLocation().x, cell->GetLocation().y + shift);
        }
    }
    SetNeedsPack(false);
}

UIPoint UIVolumePage::GetCellCoordinates(int index) const
{
    // Without columns the remainder and the division would be by zero. Otherwise index 7 in 3
    // columns is column 1, row 2.
    if (m_cellCount.x == 0)
        return {0, 0};
    return {index % m_cellCount.x, index / m_cellCount.x};
}

// Selection

void UIVolumePage::GetSelectedCells(UIObjectList& cells) const
{
    cells.clear();
    // The activated flag of each cell is the selection itself. m_selectedCell only names the
    // current cell, the one the arrow keys start from.
    for (UIBaseObject* object : WidgetChildren()) {
        if (static_cast<UIWidget*>(object)->IsActivated())
            cells.push_back(object);
    }
}

int UIVolumePage::GetSelectedIndex() const
{
    const UIObjectList cells = WidgetChildren();
    const auto it = std::find(cells.begin(), cells.end(), m_selectedCell);
    return it == cells.end() || m_selectedCell == nullptr ? -1 : static_cast<int>(it - cells.begin());
}

void UIVolumePage::SelectIndex(int index)
{
    const UIObjectList cells = WidgetChildren();
    // An index outside the list changes nothing and fires no event.
    if (index < 0 || index >= static_cast<int>(cells.size()))
        return;
    SelectCell(static_cast<UIWidget*>(cells[static_cast<size_t>(index)]));
}

void UIVolumePage::SelectCell(UIWidget* cell)
{
    const UIObjectList cells = WidgetChildren();
    // Only the pointer is compared, so null or a widget that is not a child is turned away before
    // it is used. The same check keeps m_selectedCell pointing at a child.
    if (std::find(cells.begin(), cells.end(), cell) == cells.end())
        return;
    for (UIBaseObject* object : cells)
        static_cast<UIWidget*>(object)->SetActivated(object == cell);
    // Stored before the event, so a listener that asks for the selected cell gets the new one. The
    // event fires even if this cell was already the only one selected, unlike a plain click in
    // ProcessMessage.
    m_selectedCell = cell;
    FireSelectionChanged();
}

void UIVolumePage::SetMultiSelection(bool on)
{
    // Only the change from on to off has to trim the selection. Without a current cell every cell
    // is deselected, and the event fires whether or not a cell changed.
    const bool switchedOff = m_multiSelection && !on;
    m_multiSelection = on;
    if (!switchedOff)
        return;
    for (UIBaseObject* object : WidgetChildren()) {
        if (object != m_selectedCell)
            static_cast<UIWidget*>(object)->SetActivated(false);
    }
    FireSelectionChanged();
}

// Finds the cell a key or a mouse press is aimed at, or null. otherKey is only ever set to true
// here, so the caller has to start it as false; it separates a key that is no arrow from a message
// that merely hits no cell.
UIWidget* UIVolumePage::FindTargetCell(const UIMessage& message, bool& otherKey) const
{
    const UIObjectList cells = WidgetChildren();
    const int32_t count = static_cast<int32_t>(cells.size());
    if (message.type == UIMessageKeyDown || message.type == UIMessageKeyRepeat) {
        if (!IsArrowKey(message.key)) {
            otherKey = true;
            return nullptr;
        }
        const int selected = GetSelectedIndex();
        // With no current cell any arrow key starts at the first one.
        if (selected < 0)
            return count > 0 ? static_cast<UIWidget*>(cells[0]) : nullptr;
        // The column count is zero until a layout has seen cells, and the row is found by dividing
        // by it.
        const int32_t columns = std::max(m_cellCount.x, 1);
        const int32_t rows = m_cellCount.y;
        const int32_t row = selected / columns;
        int32_t index = selected;
        switch (message.key) {
        case UIMessage::Left:
            --index;
            break;
        case UIMessage::Right:
            ++index;
            break;
        case UIMessage::Up:
            // In a single row Up and Down act like Left and Right. Otherwise they move by a whole
            // row and stay put in the first or last one.
            if (rows == 1)
                --index;
            else if (row > 0)
                index -= columns;
            break;
        default:
            if (rows == 1)
                ++index;
            else if (row < rows - 1)
                index += columns;
            break;
        }
        // Left from the first cell is held at 0, while a step past the end gives no target and
        // leaves the selection alone. With 7 cells in 3 columns, Up from 4 reaches 1, but Down
        // from 4 would be 7, where there is no cell.
        index = std::max(std::min(index, count), 0);
        return index < count ? static_cast<UIWidget*>(cells[static_cast<size_t>(index)]) : nullptr;
    }
    if (message.type == UIMessageLeftDown || message.type == UIMessageRightDown) {
        const UIPoint& scroll = GetScrollLocation();
        for (UIBaseObject* object : cells) {
            auto* cell = static_cast<UIWidget*>(object);
            // Message coordinates are relative to the visible part, cell locations to the whole
            // content. A press at y 10 with the page scrolled by 68 is at 78 in the content, so 8
            // inside a cell located at 70. The first visible cell in child order that contains the
            // point wins.
            const UIPoint local{message.x + scroll.x - cell->GetLocation().x,
                                message.y + scroll.y - cell->GetLocation().y};
            if (cell->IsVisible() && cell->IsPointInside(local))
                return cell;
        }
    }
    return nullptr;
}

bool UIVolumePage::ProcessMessage(const UIMessage& message)
{
    if (!m_selectable)
        return UIPage::ProcessMessage(message);
    bool otherKey = false;
    UIWidget* target = FindTargetCell(message, otherKey);
    // A key that is no arrow ends here as not handled and does not reach UIPage either.
    if (otherKey)
        return false;

    bool handled = false;
    if (target != nullptr) {
        const bool control = message.leftControl != 0 || message.rightControl != 0;
        const bool shift = message.leftShift != 0 || message.rightShift != 0;
        UIWidget* scrollTo = target;
        // In single selection Control may only toggle the current cell, or select one when there
        // is none. On any other cell it falls through to the last branch, which replaces the
        // selection, so two cells are never selected together. Control is tested before Shift and
        // wins when both are held.
        if ((m_multiSelection || m_selectedCell == nullptr || target == m_selectedCell) && control) {
            const bool wasActive = target->IsActivated();
            target->SetActivated(!wasActive);
            if (wasActive) {
                // The most recently placed cell that is still selected takes over.
                m_selectedCell = nullptr;
                const UIObjectList cells = WidgetChildren();
                for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
                    if (static_cast<UIWidget*>(*it)->IsActivated()) {
                        m_selectedCell = static_cast<UIWidget*>(*it);
                        break;
                    }
                }
                // Null when the last selected cell was just switched off; the view then stays
                // where it is.
                scrollTo = m_selectedCell;
            } else {
                m_selectedCell = target;
            }
            FireSelectionChanged();
        } else if (m_multiSelection && shift) {
            target->SetActivated(true);
            m_selectedCell = target;
            FireSelectionChanged();
        } else {
            // A plain press or arrow key leaves the target as the only selected cell. The flag
            // keeps the event from firing when that was already so, for instance on a second click
            // on the same cell.
            bool changed = false;
            for (UIBaseObject* object : WidgetChildren()) {
                auto* cell = static_cast<UIWidget*>(object);
                if (cell->IsActivated() != (cell == target)) {
                    cell->SetActivated(cell == target);
                    changed = true;
                }
            }
            if (changed) {
                m_selectedCell = target;
                FireSelectionChanged();
            }
        }
        if (scrollTo != nullptr)
            ScrollCellIntoView(scrollTo);
        handled = true;
    }
    // The page gets the message even when a cell took it. The call is kept out of the return
    // expression, where a true on its left would skip it.
    const bool pageHandled = UIPage::ProcessMessage(message);
    return pageHandled || handled;
}

// Scrolling

void UIVolumePage::ScrollCellIntoView(UIWidget* cell)
{
    // The location of a cell is relative to its parent, so it means nothing for a widget that is
    // not a direct child.
    if (cell == nullptr || cell->GetParent() != this)
        return;
    SetScrollExtent({0, 0});
    const UIPoint& at = cell->GetLocation();
    // The box includes the padding around the cell, so the gap becomes visible along with it.
    const int32_t left = at.x - m_cellPadding.x;
    const int32_t top = at.y - m_cellPadding.y;
    const int32_t right = at.x + cell->GetWidth() + m_cellPadding.x;
    const int32_t bottom = at.y + cell->GetHeight() + m_cellPadding.y;
    const UIPoint before = GetScrollLocation();
    UIPoint view = before;
    // Moves the view just far enough: a bottom edge at 134 in a view of height 100 scrolled to 0
    // gives a new y of 34.
    if (right > view.x + GetWidth())
        view.x += right - (view.x + GetWidth());
    else if (bottom > view.y + GetHeight())
        view.y += bottom - (view.y + GetHeight());
    // Tested after the far edges and against the moved view, so for a cell taller than the page
    // the top edge wins over the bottom one.
    if (left < view.x)
        view.x = left;
    else if (top < view.y)
        view.y = top;
    else if (view == before)
        return;
    SetScrollLocationClamped(view);
}

void UIVolumePage::CenterOnCell(UIWidget* cell)
{
    if (cell == nullptr)
        return;
    const UIPoint& at = cell->GetLocation();
    // Puts the middle of the cell on the middle of the page: a cell at y 104 with a height of 32
    // in a page 100 high gives 104 + 16 - 50 = 70. Near the borders the result can be negative,
    // hence the clamped setter.
    SetScrollLocationClamped(
        {at.x + cell->GetWidth() / 2 - GetWidth() / 2, at.y + cell->GetHeight() / 2 - GetHeight() / 2});
}

// Drawing

void UIVolumePage::Render(UICanvas& canvas)
{
    // A pending layout has to run first, because the cell size and locations used below come from
    // it.
    if (NeedsPack())
        Pack();
    const UIPoint& scroll = GetScrollLocation();
    auto overlapsView = [&](const UIWidget& cell) {
        // Both rectangles are in content coordinates, so the view starts at the scroll location
        // rather than at zero.
        UIRect view{scroll.x, scroll.y, scroll.x + GetWidth(), scroll.y + GetHeight()};
        const UIRect box = cell.GetRect();
        return IntersectRect(view, box.left, box.top, box.right, box.bottom);
    };
    const UIObjectList cells = WidgetChildren();
    for (UIBaseObject* object : cells) {
        auto* cell = static_cast<UIWidget*>(object);
        // Sizes are applied here and not in Pack, so cells out of view are not resized until they
        // are scrolled in.
        if (overlapsView(*cell) && cell->GetSize() != m_cellSize) {
            cell->SetMaximumSize(m_cellSize);
            cell->SetMinimumSize(m_cellSize);
            cell->SetMaximumSize(m_cellSize);
        }
    }

    // The cells are drawn here; the selection comes after it so that it lies on top of them.
    UIPage::Render(canvas);

    UICanvasState& state = canvas.GetState();
    for (UIBaseObject* object : cells) {
        auto* cell = static_cast<UIWidget*>(object);
        if (!cell->IsActivated() || !overlapsView(*cell))
            continue;
        const UIPoint& at = cell->GetLocation();
        if (const UIRectangleStyle* overlay = m_selectionOverlay.Get()) {
            // The overlay draws from the origin, so the canvas is moved to the cell and back by
            // the same amount; otherwise each further overlay would be displaced by the ones
            // before it.
            canvas.Translate(at.x, at.y);
            overlay->Render(GetClock().GetTicks(), canvas, cell->GetScrollExtent());
            canvas.Translate(-at.x, -at.y);
            continue;
        }
        const float x = static_cast<float>(at.x);
        const float y = static_cast<float>(at.y);
        const float w = static_cast<float>(cell->GetWidth());
        const float h = static_cast<float>(cell->GetHeight());
        // Five points for four corners: the first is repeated to close the strip.
        const float outline[10] = {x, y, x, y + h, x + w, y + h, x + w, y, x, y};
        // The canvas state is shared with whatever is drawn next, so the three channels changed
        // for the yellow outline are saved and put back. The rest of the state is left alone.
        const uint8_t r = state.colorR;
        const uint8_t g = state.colorG;
        const uint8_t b = state.colorB;
        state.colorR = 255;
        state.colorG = 255;
        state.colorB = 0;
        canvas.DrawLineStrip(nullptr, 5, outline);
        state.colorR = r;
        state.colorG = g;
        state.colorB = b;
    }
}

// Callbacks

bool UIVolumePage::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // The page is registered on itself, so passing a cell's message to its own callbacks also
    // calls this method again with the same cell. The flag lets that inner call return at once;
    // without it the two would call each other endlessly.
    if (widget == this || widget == nullptr || widget->GetParent() != this || m_forwarding)
        return true;
    m_forwarding = true;
    const bool verdict = DispatchMessageToCallbacks(message, widget);
    m_forwarding = false;
    // For a left press the answer is true whatever the callbacks said; for other messages their
    // verdict counts.
    return message.type == UIMessageLeftDown ? true : verdict;
}

void UIVolumePage::OnShow(UIWidget* widget)
{
    // Cells report to this callback as well, so only the page's own event may act on all cells.
    if (widget != this)
        return;
    for (UIBaseObject* object : WidgetChildren())
        static_cast<UIWidget*>(object)->SetVisible(true);
}

void UIVolumePage::OnHide(UIWidget* widget)
{
    if (widget != this)
        return;
    for (UIBaseObject* object : WidgetChildren()) {
        auto* cell = static_cast<UIWidget*>(object);
        cell->SetVisible(false);
        cell->SetActivated(false);
    }
    // All flags are cleared by now, so the current cell has to go too. The event fires once for
    // the whole page, even if nothing was selected.
    m_selectedCell = nullptr;
    FireSelectionChanged();
}
