// The abstract base of everything that occupies a rectangle on screen: geometry, state flags, properties,
// event callbacks and firing, default input handling, child mouse dispatch, drawing helpers and hit testing.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UIEventCallback.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPackRules.h"
#include "ui/core/UIStateRectangleStyles.h"
#include "ui/widgets/UIBoundary.h"
#include "ui/widgets/UICursor.h"
#include "ui/widgets/UICursorSet.h"
#include "ui/widgets/UITooltipStyle.h"

#include <memory>
#include <vector>

class UICanvas;
class UIClock;
class UIEffector;
class UIImageStyle;
class UIStyle;
class UIWidgetStyle;

class UIWidget : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeWidget;

    // The flag word.
    enum Flag : uint32_t {
        FlagVisible = 0x1,
        // A second visibility bit, set and cleared without events (SetVisibleSilently).
        FlagVisibleSilent = 0x2,
        FlagEnabled = 0x4,
        FlagFocused = 0x8,
        FlagHover = 0x10,
        FlagDragable = 0x40,
        FlagNotCloneable = 0x80,
        FlagGetsInput = 0x100,
        FlagActivated = 0x200,
        FlagDropToParent = 0x400,
        FlagContextToParent = 0x800,
        FlagAcceptsDrop = 0x1000,
        FlagUserMovable = 0x2000,
        FlagUserResizable = 0x4000,
        FlagContextCapable = 0x8000,
        FlagAbsorbsInput = 0x10000,
        // Kept by pages for their own bookkeeping; a change of 0x1, 0x2, 0x4 or 0x100 clears it.
        FlagPackMark = 0x20000,
    };
    static constexpr uint32_t InitialFlags = 0x11105;

    // What a left-button drag on the widget is doing: resizing at an edge or corner, moving, scrolling the
    // content, or nothing. While a zone from 0 to 9 is active it is also the index of the cursor shown.
    enum Zone : int32_t {
        ZoneTop = 0,
        ZoneTopRight = 1,
        ZoneRight = 2,
        ZoneBottomRight = 3,
        ZoneBottom = 4,
        ZoneBottomLeft = 5,
        ZoneLeft = 6,
        ZoneTopLeft = 7,
        ZoneMove = 8,
        ZoneScroll = 9,
        ZoneNone = 10,
    };

    static constexpr int32_t DefaultMaximumSize = 16384;

    UIWidget();
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;
    // Releases the references, the packing records, the callback list (the callbacks are not told) and the
    // boundaries.
    ~UIWidget() override;

    // UIBaseObject
    bool IsA(int typeId) const override;
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Copies every property, then the contents of the source's packing records into this widget's records of
    // the same axis where both exist.
    void CopyPropertiesFrom(const UIBaseObject& source) override;
    // Null for a widget marked not cloneable.
    UIBaseObject* Clone() const override;

    // Geometry
    // Location from the rectangle's left and top, then its size when that differs.
    virtual void SetRect(const UIRect& rect);
    // Clamped to the limits and stepped by the size increment; see the .cpp.
    virtual void SetSize(const UIPoint& size);
    virtual void SetWidth(int32_t width);
    virtual void SetHeight(int32_t height);
    // Each axis becomes at least the minimum scroll extent and the size; a scroll location that no longer
    // fits is pulled back.
    virtual void SetScrollExtent(const UIPoint& extent);
    virtual UIPoint GetScrollExtent() const;
    // Page and line steps of scrolling: the size, and 1,1 (text-like widgets give their line height).
    virtual void GetScrollSizes(UIPoint& page, UIPoint& line) const;

    // Input and focus
    // The widget's own cursor while no user operation is active, else the cursor of the zone from the
    // cursor sets up the widget ancestors.
    virtual UICursor* GetCursor();
    virtual UICursor* GetCursor() const;
    // This widget when the point (widget coordinates) is inside; null when input is required and the widget
    // does not get input or is disabled. Pages ask their children first.
    virtual UIWidget* GetWidgetFromPoint(const UIPoint& point, bool requireInput);
    virtual bool CanFocus() const;
    virtual void SetFocused(bool on);
    virtual void SetHover(bool on);
    virtual UIWidget* GetFocusedWidget();
    virtual bool WantsKeyboardMessage(const UIMessage& message) const;
    // Callbacks first, then hover, wheel scrolling and drops, then an active user operation.
    virtual bool ProcessMessage(const UIMessage& message);
    // A child reports a message it handled; nothing here.
    virtual void OnChildMessage(UIWidget* child, const UIMessage& message);
    virtual UIWidgetStyle* GetWidgetStyle() const = 0;
    // The style whose stored sounds, event scripts and event effectors serve when the widget has none of its
    // own: the widget style, except for images, which take them from their image style.
    virtual UIStyle* GetFallbackStyle() const;
    virtual void Render(UICanvas& canvas) = 0;
    // The AcceptsDrop flag; the drag type and the point (widget coordinates) are for overrides.
    virtual bool CanAcceptDrop(UIWidget* draggedObject, const UIString& dragType, const UIPoint& point);
    virtual UIWidget* GetDragObject(const UIPoint& point);
    virtual void SetColor(const UIColor& color);
    virtual void SetOpacity(float opacity);

    // Location and scrolling
    const UIPoint& GetLocation() const { return m_location; }
    void SetLocation(const UIPoint& location);
    void SetLocation(int32_t x, int32_t y) { SetLocation(UIPoint{x, y}); }
    // Both coordinates made odd.
    void SetLocationOdd(int32_t x, int32_t y);
    // Centres the widget in the nearest widget ancestor; nothing without one.
    void CenterInParent();
    const UIPoint& GetSize() const { return m_size; }
    int32_t GetWidth() const { return m_size.x; }
    int32_t GetHeight() const { return m_size.y; }
    UIRect GetRect() const;
    const UIPoint& GetScrollLocation() const { return m_scrollLocation; }
    void SetScrollLocation(const UIPoint& location) { m_scrollLocation = location; }
    // Each axis lowered to GetScrollExtent() - size, then raised to 0.
    void SetScrollLocationClamped(const UIPoint& location);
    void ScrollToBottom();

    // Limits
    const UIPoint& GetMinimumSize() const { return m_minimumSize; }
    const UIPoint& GetMaximumSize() const { return m_maximumSize; }
    const UIPoint& GetMinimumScrollExtent() const { return m_minimumScrollExtent; }
    const UIPoint& GetSizeIncrement() const { return m_sizeIncrement; }
    void SetMinimumSize(const UIPoint& size);
    void SetMaximumSize(const UIPoint& size);
    void SetMinimumScrollExtent(const UIPoint& extent);
    void SetSizeIncrement(const UIPoint& increment) { m_sizeIncrement = increment; }
    const UIFloatPoint& GetShear() const { return m_shear; }
    void SetShear(float x, float y) { m_shear = {x, y}; }
    float GetRotation() const { return m_rotation; }
    void SetRotation(float turns) { m_rotation = turns; }

    // Appearance
    float GetOpacity() const { return m_opacity; }
    const UIColor& GetColor() const { return m_color; }
    // All four bytes: the alpha becomes the background opacity.
    void SetBackgroundColor(const UIColor& color);
    UIColor GetBackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundTint(const UIColor& tint) { m_backgroundTint = tint; }
    const UIColor& GetBackgroundTint() const { return m_backgroundTint; }
    // Clamped to 0..1 and stored as round(x * 255).
    void SetBackgroundOpacity(float opacity);
    uint8_t GetBackgroundOpacityByte() const { return m_backgroundColor.a; }
    UIStateRectangleStyles& GetStateRectangleStyles() { return m_rectangleStyles; }
    const UIStateRectangleStyles& GetStateRectangleStyles() const { return m_rectangleStyles; }

    // References, each attached with the widget as user
    void SetCursor(UICursor* cursor) { m_cursor.Set(cursor); }
    void SetDragGoodCursor(UICursor* cursor) { m_dragGoodCursor.Set(cursor); }
    void SetDragBadCursor(UICursor* cursor) { m_dragBadCursor.Set(cursor); }
    void SetCursorSet(UICursorSet* set) { m_cursorSet.Set(set); }
    void SetTooltipStyle(UITooltipStyle* style) { m_tooltipStyle.Set(style); }
    UICursor* GetOwnCursor() const { return m_cursor.Get(); }
    UICursor* GetDragGoodCursor() const { return m_dragGoodCursor.Get(); }
    UICursor* GetDragBadCursor() const { return m_dragBadCursor.Get(); }
    UICursorSet* GetCursorSet() const { return m_cursorSet.Get(); }
    UITooltipStyle* GetTooltipStyle() const { return m_tooltipStyle.Get(); }
    // Stores the source text and its localised form.
    void SetTooltip(const UIString& text);
    void SetLocalTooltip(const UIString& text) { m_localTooltip = text; }
    const UIString& GetTooltip() const { return m_tooltip; }
    const UIString& GetLocalTooltip() const { return m_localTooltip; }
    // The shared clock whose tick animates the widget's images.
    UIClock& GetClock() const { return *m_clock; }

    // Flags
    uint32_t GetFlags() const { return m_flags; }
    bool HasFlag(uint32_t mask) const { return (m_flags & mask) != 0; }
    // Sets or clears the bits of the mask; true when a bit changed.
    bool SetFlag(uint32_t mask, bool on);
    bool IsVisible() const { return HasFlag(FlagVisible | FlagVisibleSilent); }
    bool IsEnabled() const { return HasFlag(FlagEnabled); }
    bool IsFocused() const { return HasFlag(FlagFocused); }
    bool IsHovered() const { return HasFlag(FlagHover); }
    bool IsActivated() const { return HasFlag(FlagActivated); }
    bool GetsInput() const { return HasFlag(FlagGetsInput); }
    bool IsDragable() const { return HasFlag(FlagDragable); }
    bool IsContextCapable() const { return HasFlag(FlagContextCapable); }
    bool AbsorbsInput() const { return HasFlag(FlagAbsorbsInput); }
    // Events of their own: see the .cpp. Nothing happens when the flag already has the value.
    void SetVisible(bool on);
    void SetEnabled(bool on);
    void SetActivated(bool on);
    // The second visibility bit, without events.
    void SetVisibleSilently(bool on);
    void SetGetsInput(bool on);
    void SetDragable(bool on) { SetFlag(FlagDragable, on); }
    void SetNotCloneable(bool on) { SetFlag(FlagNotCloneable, on); }
    void SetDropToParent(bool on) { SetFlag(FlagDropToParent, on); }
    void SetContextToParent(bool on) { SetFlag(FlagContextToParent, on); }
    void SetCanAcceptDrop(bool on) { SetFlag(FlagAcceptsDrop, on); }
    void SetUserMovable(bool on) { SetFlag(FlagUserMovable, on); }
    void SetUserResizable(bool on) { SetFlag(FlagUserResizable, on); }
    void SetContextCapable(bool on) { SetFlag(FlagContextCapable, on); }
    void SetAbsorbsInput(bool on) { SetFlag(FlagAbsorbsInput, on); }
    // 2 when disabled, else 1 when focused, else 0.
    int GetVisualState() const;

    // The nearest ancestor that is a widget, or null.
    UIWidget* GetParentWidget() const;
    // The parent when it is a widget, else null.
    UIWidget* GetDirectParentWidget() const;
    // The widget whose coordinates the location is in: the parent widget, unless another widget shows this
    // one among its own children without being its parent (a drop-down box's open list in its host page).
    UIWidget* GetPlacingWidget() const;
    // Names the widget that shows this one without being its parent (null: the parent places it again). It
    // is not held: whoever sets it clears it before that widget lets this one go.
    void SetPlacingWidget(UIWidget* widget) { m_placedIn = widget; }

    // Focus, drag and context
    // Gives the widget the keyboard focus: the parent first takes the focus itself when it is a widget, then
    // makes this widget its focus child. Nothing without a parent.
    void SetFocus();
    // This widget or the nearest draggable widget ancestor through widget parents only.
    UIWidget* GetDraggableWidget();
    // This widget when context-capable, else up through widget parents while ContextToParent is set.
    UIWidget* GetContextWidget();
    // Whether an entry of "DragAccepts" equals the drag type (ASCII case ignored).
    bool AcceptsDragType(std::u16string_view dragType) const;
    // The cursor of a zone from this widget's cursor set, else from the widget ancestors'; null outside 0..9.
    UICursor* GetCursorFromSet(int index) const;
    int32_t GetUserOperation() const { return m_userOperation; }

    // Callbacks and events
    // Moves an existing entry to the end, so each callback is listed once and the newest is last.
    void AddCallback(UIEventCallback* callback);
    void RemoveCallback(UIEventCallback* callback);
    bool HasCallback(const UIEventCallback* callback) const;
    int GetCallbackCount() const { return m_callbacks ? static_cast<int>(m_callbacks->size()) : 0; }
    // Tells the callbacks, then runs the event's script, then starts its effector (the widget's own first,
    // else the style's). Without an event name only the callbacks are told.
    void FireEvent(UIEventHandler handler, UIWidget* sender, const char* eventName);
    // Stops the widget's and the style's effector of the event on this widget.
    void CancelEventEffector(const char* eventName);
    void StartEffector(UIEffector* effector);
    void StopEffector(UIEffector* effector);
    // False as soon as a callback consumes the message.
    bool DispatchMessageToCallbacks(const UIMessage& message, UIWidget* sender = nullptr);
    void NotifyPropertyChanged(std::string_view name, const UIString& value);

    // User moving, resizing and drag-scrolling
    // The zone a left press at the point (widget coordinates) starts.
    int32_t ZoneAt(const UIPoint& point) const;
    bool HandleUserMoveResize(const UIMessage& message);

    // A page's mouse dispatch to its children, front-most first; the page keeps its hover and pressed child
    // (each held by a reference) in the variables given. A child may leave the list during the visit (the
    // container calls OnDispatchChildRemoved).
    bool DispatchMouseToChildren(const UIMessage& message, const UIObjectList& children,
                                 UIWidget*& pressedChild, UIWidget*& hoverChild, UIWidget* focusChild,
                                 bool& childWasHit);
    // Tells a running dispatch that the child at this list position was removed.
    void OnDispatchChildRemoved(size_t index);

    // World coordinates and hit testing
    UIPoint GetWorldLocation() const;
    UIRect GetWorldRect() const;
    // The point in widget coordinates; the right and bottom edges are inside. Boundaries narrow the area.
    bool IsPointInside(const UIPoint& point) const;
    // Appends a boundary, which the widget then owns.
    void AddBoundary(std::unique_ptr<UIBoundary> boundary);
    // Removes and destroys every entry that is this boundary.
    void RemoveBoundary(const UIBoundary* boundary);
    void RemoveAllBoundaries() { m_boundaries.reset(); }
    const UIBoundaryList* GetBoundaries() const { return m_boundaries.get(); }

    // Drawing
    // Draws the widgets from the last to the first, so the first ends up on top.
    static void RenderChildren(UICanvas& canvas, const UIObjectList& widgets);
    void RenderBackground(UICanvas& canvas, const UIStateRectangleStyles* fallbackStyles = nullptr);
    // Three-part strips of image styles (each part optional) along the widget's width or height.
    void DrawStripHorizontal(UICanvas& canvas, int32_t length, const UIImageStyle* start,
                             const UIImageStyle* middle, const UIImageStyle* end,
                             const UIColor* color = nullptr) const;
    void DrawStripVertical(UICanvas& canvas, int32_t length, const UIImageStyle* start,
                           const UIImageStyle* middle, const UIImageStyle* end,
                           const UIColor* color = nullptr) const;
    void DrawStripVerticalFromBottom(UICanvas& canvas, int32_t length, const UIImageStyle* start,
                                     const UIImageStyle* middle, const UIImageStyle* end,
                                     const UIColor* color = nullptr) const;
    // False, leaving the rectangle, when the two do not overlap (touching edges do not); else the
    // rectangle becomes the intersection.
    static bool IntersectRect(UIRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Packing, driven by the page layout
    bool ApplyPackSize();
    bool ApplyPackLocation();
    void UpdatePackSizeRecords();
    void UpdatePackLocationRecords();
    // Axis 0 is horizontal, 1 vertical; null when that axis is not packed.
    const UIPackSize* GetPackSizeRecord(int axis) const { return m_packSize[axis & 1].get(); }
    const UIPackLocation* GetPackLocationRecord(int axis) const { return m_packLocation[axis & 1].get(); }

protected:
    // Plays the sound that the widget's property of that name gives, else its fallback style's; nothing for
    // an empty or missing name.
    void PlayStateSound(const char* name);
    // The packing texts are rules, not references: written again at Link they would re-capture the records
    // from a layout the page has not packed yet (a resize of the page waits for the next pack) and undo it.
    bool RewritesOnLink(std::string_view name) const override;

private:
    enum class StripAxis { Horizontal, Vertical, VerticalFromBottom };

    void DrawStrip(UICanvas& canvas, StripAxis axis, int32_t length, const UIImageStyle* start,
                   const UIImageStyle* middle, const UIImageStyle* end, const UIColor* color) const;
    // Reads a text property from the widget, else from its widget style.
    bool GetOwnOrStyleProperty(std::string_view name, UIString& value) const;
    // Sets the packing records of "PackSize" or "PackLocation" from the text; true when a named rule changed
    // a record.
    bool SetPackRecords(const UIString& text, bool sizeRecords);
    void FormatPackRecords(UIString& value, bool sizeRecords) const;
    // Copies the contents of the source's packing records where both widgets have one.
    void CopyPackRecordsFrom(const UIWidget& source);
    // Runs the change and then puts back the contents of the packing records that exist.
    template <typename Change> void KeepingPackRecords(Change&& change);
    bool MoveOrResize(const UIMessage& message);

    float m_opacity = 1.0f;
    UIColor m_color{255, 255, 255, 255};
    UIPoint m_location;
    UIPoint m_size;
    UIPoint m_scrollLocation;
    UIPoint m_scrollExtent;
    float m_rotation = 0.0f;
    UIObjectRef<UICursor> m_cursor{this};
    UIObjectRef<UICursor> m_dragBadCursor{this};
    UIObjectRef<UICursor> m_dragGoodCursor{this};
    UIString m_tooltip;
    UIString m_localTooltip;
    UIObjectRef<UITooltipStyle> m_tooltipStyle{this};
    UIClock* m_clock;
    std::unique_ptr<std::vector<UIEventCallback*>> m_callbacks;
    uint32_t m_flags = InitialFlags;
    std::unique_ptr<UIPackSize> m_packSize[2];
    std::unique_ptr<UIPackLocation> m_packLocation[2];
    // Background colour with the background opacity as its alpha byte.
    UIColor m_backgroundColor{0, 0, 0, 0};
    UIColor m_backgroundTint{255, 255, 255, 0};
    UIStateRectangleStyles m_rectangleStyles;
    UIPoint m_minimumSize;
    UIPoint m_maximumSize{DefaultMaximumSize, DefaultMaximumSize};
    UIPoint m_minimumScrollExtent;
    UIPoint m_sizeIncrement{1, 1};
    UIFloatPoint m_shear;
    int32_t m_userOperation = ZoneNone;
    UIPoint m_pressPoint;
    UIRect m_startRect;
    UIObjectRef<UICursorSet> m_cursorSet{this};
    std::unique_ptr<UIBoundaryList> m_boundaries;
    // The loop position of a running DispatchMouseToChildren (the index of the next child), or null.
    size_t* m_childCursor = nullptr;
    // Set while a widget other than the parent shows this one (see SetPlacingWidget).
    UIWidget* m_placedIn = nullptr;
};
