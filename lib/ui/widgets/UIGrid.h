// A board of equal cells showing data items the way an inventory does: each
// item starts at a cell ("L"), covers a number of cells ("E") and is drawn from
// a template ("T"); items are selected by click and arrows.
#pragma once

#include "ui/core/UIDataSource.h"
#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIGridStyle.h"

#include <cstdint>
#include <set>
#include <vector>

class UIGrid : public UIWidget, public UINotification {
public:
    static constexpr int TypeId = UITypeGrid;

    // The most cells a grid keeps a selection map for; "CellCount" refuses more.
    static constexpr int64_t MaxCells = int64_t{1} << 20;

    UIGrid() = default;
    // Releases the style, the instances, the data source and every template in
    // use.
    ~UIGrid() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Grid"; }
    UIBaseObject* NewInstance() const override { return new UIGrid; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "CellCount", "DataSource" and "Style" are also kept by the widget as text
    // (so an unresolved path waits for Link); "SelectedItem.<name>" writes the
    // first selected item's property through the data source.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Cell size times cell count.
    UIPoint GetScrollExtent() const override;
    // The widget's page step; a line is a cell.
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    // Widgets of built instances under the point come first.
    UIWidget* GetWidgetFromPoint(const UIPoint& point, bool requireInput) override;
    bool ProcessMessage(const UIMessage& message) override;
    UIGridStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // Changes of the data source and of the templates in use.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    // False, changing nothing, for a negative count or more than MaxCells cells.
    bool SetCellCount(const UIPoint& count);
    const UIPoint& GetCellCount() const { return m_cellCount; }
    void SetCellSize(const UIPoint& size) { m_cellSize = size; }
    const UIPoint& GetCellSize() const { return m_cellSize; }
    void SetDataSource(UIDataSource* source);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    void SetStyle(UIGridStyle* style) { m_style.Set(style); }
    UIGridStyle* GetStyle() const { return m_style.Get(); }

    void SetSingleSelection(bool on);
    bool IsSingleSelection() const { return m_singleSelection; }
    void ClearSelection();
    void AddToSelection(UIData* item);
    bool RemoveFromSelection(UIData* item);
    UIData* GetSelectedItem() const { return m_selection.empty() ? nullptr : m_selection.front(); }
    void GetSelection(std::vector<UIData*>& selection) const { selection = m_selection; }

    static bool GetItemLocation(const UIData* item, UIPoint& location);
    static bool GetItemExtent(const UIData* item, UIPoint& extent);
    // The item's pixel rectangle; false when "L" or "E" is missing.
    bool GetItemRect(const UIData* item, UIRect& rect) const;
    // Whether the cells lie on the board; an area without cells does not.
    bool IsAreaInside(const UIPoint& location, const UIPoint& extent) const;
    // The first item, in data source order, whose rectangle holds the content
    // point (edges included).
    UIData* GetItemAtPoint(const UIPoint& point) const;
    // The first item covering the cell.
    UIData* GetItemAtCell(int32_t column, int32_t row) const;
    // The item whose instance holds the widget, or null.
    UIData* FindItemOfWidget(const UIWidget* widget) const;
    // The item's instance widgets, built from its template on first use and
    // placed on its cells; null when its template cannot be found.
    const UIObjectList* GetItemWidgets(UIData* item);
    // Moves each widget by the cell's pixel origin.
    void OffsetWidgets(const UIObjectList& widgets, const UIPoint& cell) const;

private:
    // An item's pixel rectangle in 64 bits.
    struct Area {
        int64_t left = 0;
        int64_t top = 0;
        int64_t right = 0;
        int64_t bottom = 0;
    };

    // Location and extent of an item that covers at least one cell.
    static bool GetItemCells(const UIData* item, UIPoint& location, UIPoint& extent);
    Area CellArea(const UIPoint& location, const UIPoint& extent) const;
    void RebuildOccupancy();
    UINotificationServer* DataSourceServer() const;

    UIObjectRef<UIGridStyle> m_style{this};
    UIObjectRef<UIDataSource> m_dataSource{this};
    bool m_singleSelection = true;
    UIPoint m_cellCount;
    UIPoint m_cellSize;
    std::set<UITemplate*> m_templates;
    UITemplateCache m_cache;
    // Plain pointers: the data source says when an item leaves.
    std::vector<UIData*> m_selection;
    // One byte per cell, 1 where a selected item lies; empty without cells.
    std::vector<uint8_t> m_selectionMap;
    bool m_mapStale = false;
};
