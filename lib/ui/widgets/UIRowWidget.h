// The base of the list and the tree view: rows of one-line labels selected by mouse, keys, wheel or drag.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIListStyle.h"
#include "ui/widgets/UIRowSelection.h"

#include <cstdint>

// Holds the selection with its anchor and cursor, the style and the content size, and handles what both
// widgets do alike: the selection properties, pointer moves, releases, the key targets, the wheel, drag
// auto-scrolling on clock ticks and drawing of selection fills, lines and labels. The widget is its own
// event callback: it sees its wheel messages before the widget's scrolling does. A subclass says what its
// rows are (their source, count and geometry) and how a press and a cursor step act on them.
class UIRowWidget : public UIWidget, public UINotification, public UIEventCallback {
public:
    // Whether a left release inside the widget reports the selection always or only with select-on-hover.
    enum class ReleaseReport { Always, WithSelectOnHover };

    UIRowWidget(const UIRowWidget&) = delete;
    UIRowWidget& operator=(const UIRowWidget&) = delete;
    ~UIRowWidget() override;

    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void Link() override;
    void SetSize(const UIPoint& size) override;
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    bool ProcessMessage(const UIMessage& message) override;
    UIListStyle* GetWidgetStyle() const override { return m_style.Get(); }

    // Moves the cursor for the wheel over this widget; consumes the message when that changed something.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;

    void SelectRow(int32_t row) { m_selection.SelectRow(row); }
    void AddRowToSelection(int32_t row) { m_selection.AddRow(row); }
    void RemoveRowFromSelection(int32_t row) { m_selection.RemoveRow(row); }
    void SelectRows(int32_t from, int32_t to) { m_selection.AddRows(from, to); }
    void DeselectRows(int32_t from, int32_t to) { m_selection.RemoveRows(from, to); }
    bool IsRowSelected(int32_t row) const { return m_selection.IsRowSelected(row); }
    int32_t GetSelectedRow() const { return m_selection.GetSelectedRow(); }
    const UIRowSelection& GetSelection() const { return m_selection; }
    void SetSelectionAllowedMultiRow(bool on) { m_selection.SetMultiRow(on); }

    void SetSelectOnHover(bool on);
    void SetReleasedInside(bool on) { m_releasedInside = on; }
    bool IsReleasedInside() const { return m_releasedInside; }

    // All rows, hidden ones included.
    virtual int32_t GetRowCount() const = 0;
    // Moves the cursor to the target as a key would; true when the selection, anchor or cursor changed.
    virtual bool MoveCursor(int32_t target, bool arrowKey, bool extend) = 0;
    const UIPoint& GetContentSize() const { return m_contentSize; }

protected:
    // styleTypeId is the type a "Style" path must name; the style is held as the list look all share.
    UIRowWidget(UIRowSelection::Rules rules, int styleTypeId, ReleaseReport release);

    static int32_t Clamp32(int64_t value);
    // The "LocalText" of an item, or its "Text" when that is missing or empty.
    static UIString LabelOf(const UIBaseObject& item);

    // Whether the rows have a source: without one (or without a style) no message is handled.
    virtual bool HasRowSource() const = 0;
    // The rows drawn one under another, for the content height.
    virtual int32_t GetVisibleRowCount() const = 0;
    // The row under a point in widget coordinates; false when the point lies outside the widget or its
    // content (the row is still reported).
    virtual bool GetRowAtPoint(const UIPoint& point, int32_t& row) const = 0;
    // A left press: by default a press on the row under the pointer.
    virtual bool HandleLeftDown(const UIMessage& message);
    virtual bool HandleKey(const UIMessage& message) = 0;
    // Messages other than press, move, release, leave, keys and wheel; none by default.
    virtual bool HandleOtherMessage(const UIMessage& message);

    // Applies a click on the row (control toggles it, shift extends a multi-row selection, else it is
    // selected) and starts drag-selecting from it.
    void PressRow(int32_t row, const UIMessage& message);
    // The row a navigation key moves the cursor to (the cursor itself for other keys); arrow tells whether
    // the key was an arrow.
    int64_t GetKeyTarget(const UIMessage& message, bool& arrow) const;
    // Scrolls vertically just enough to show the content span, with x back at 0.
    void ScrollSpanIntoView(int64_t top, int64_t bottom);
    // The clock's tick scrolls while drag-selecting; false when the server is not the clock.
    bool NotifyClock(UINotificationServer* server);

    void SetRowStyle(UIListStyle* style);
    void UpdateContentSize();
    int32_t RowHeight() const { return m_style ? m_style->GetRowHeight() : 0; }

    void FireSelectionChanged();
    // The selection fill behind a row whose content span starts at top.
    void FillSelectedRow(UICanvas& canvas, int64_t top);
    // A line across the widget at content y, in the colour times the canvas colour.
    void DrawRowLine(UICanvas& canvas, int32_t y, const UIColor& color);
    // Draws the text as a one-line label of the size at the canvas origin, clipped to it.
    void DrawLabel(UICanvas& canvas, const UIString& text, const UIPoint& size);

    UIRowSelection m_selection;
    UIPoint m_contentSize;
    UIObjectRef<UIListStyle> m_style;

private:
    bool HandleMove(const UIPoint& point);
    bool HandleRelease(const UIMessage& message);
    void ListenToClock(bool on);
    void AutoScroll();

    ReleaseReport m_releaseReport;
    bool m_dragSelecting = false;
    UIPoint m_lastPointer;
    bool m_selectOnHover = false;
    bool m_hoverSuspended = false;
    bool m_releasedInside = false;
    bool m_listeningToClock = false;
};
