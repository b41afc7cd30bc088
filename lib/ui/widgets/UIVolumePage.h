// A page of equal cells in rows, wrapping at the page width or at a fixed column count, scrolling vertically,
// whose cells the user selects with the mouse or the arrow keys; selected cells get an overlay.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIRectangleStyle.h"

#include <cstdint>

class UIVolumePage : public UIPage, public UIEventCallback {
public:
    static constexpr int TypeId = UITypeVolumePage;

    enum VerticalAlignment : int32_t { AlignTop = 0, AlignMiddle = 1, AlignBottom = 2 };
    enum HorizontalAlignment : int32_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

    // Registers its own callback on itself.
    UIVolumePage();
    // Takes its callback off itself and off every widget child.
    ~UIVolumePage() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIPage::IsA(typeId); }
    const char* GetTypeName() const override { return "VolumePage"; }
    UIBaseObject* NewInstance() const override { return new UIVolumePage; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Refused once the cells of the last layout reach "CellMax". A widget child gets the page's callback and
    // loses its own packing rules.
    bool AddChild(UIBaseObject* child) override;
    bool RemoveChild(UIBaseObject* child) override;
    bool MoveChild(UIBaseObject* child, int direction) override;
    void SetSize(const UIPoint& size) override;
    // A page step of the page's size, a line step of one cell pitch.
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    // Selection by clicks (Control toggles, Shift adds) and arrow keys, then the page's handling.
    bool ProcessMessage(const UIMessage& message) override;
    // Forces visible cells to the cell size, draws the page, then the overlay over each selected cell.
    void Render(UICanvas& canvas) override;
    bool InsertChildBefore(UIBaseObject* child, UIBaseObject* reference) override;
    bool InsertChildAfter(UIBaseObject* child, UIBaseObject* reference) override;
    // Lays the cells out in rows and sets the scroll extent to hold them.
    void Pack() override;
    void RemoveAllChildren() override;

    // UIEventCallback: cells' messages are passed on to the page's own callbacks; showing the page shows
    // its cells, hiding it hides and deselects them.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;

    void SetCellCountFixed(const UIPoint& count);
    // Switching it off keeps only the selected cell selected.
    void SetMultiSelection(bool on);
    bool IsMultiSelection() const { return m_multiSelection; }
    // The activated widget children in child order.
    void GetSelectedCells(UIObjectList& cells) const;
    // The selected cell's position among the widget children; -1 when none.
    int GetSelectedIndex() const;
    UIWidget* GetSelectedCell() const { return m_selectedCell; }
    // Selects exactly that cell and fires the selection event.
    void SelectIndex(int index);
    void SelectCell(UIWidget* cell);
    void ScrollCellIntoView(UIWidget* cell);
    void CenterOnCell(UIWidget* cell);
    void SetSelectionOverlay(UIRectangleStyle* overlay) { m_selectionOverlay.Set(overlay); }
    // Column and row of a cell position in the last layout; 0,0 without columns.
    UIPoint GetCellCoordinates(int index) const;
    const UIPoint& GetCellSize() const { return m_cellSize; }
    const UIPoint& GetCellCount() const { return m_cellCount; }

private:
    UIObjectList WidgetChildren() const;
    void ForgetCell(UIWidget* cell);
    UIWidget* FindTargetCell(const UIMessage& message, bool& otherKey) const;
    void FireSelectionChanged();

    UIPoint m_cellSize{32, 32};
    UIPoint m_cellPadding{2, 2};
    UIPoint m_cellCount;
    UIPoint m_cellCountFixed;
    int32_t m_cellMax = 16384;
    int32_t m_laidOutCells = 0;
    bool m_packing = false;
    bool m_forwarding = false;
    // Not held: every widget child is held by the page, and a removed one is forgotten here.
    UIWidget* m_selectedCell = nullptr;
    bool m_multiSelection = true;
    bool m_forceDragable = false;
    bool m_selectable = true;
    int32_t m_alignmentV = AlignTop;
    int32_t m_alignmentH = AlignCenter;
    // Counted, so the overlay cannot go away while the page draws with it.
    UIObjectRef<UIRectangleStyle> m_selectionOverlay{this};
};
