// Widget input, focus and events: callbacks, event firing, state events, default message handling, user
// moving and resizing, and the mouse dispatch of pages to their children.
#include "ui/core/UIWidget.h"

#include "ui/core/UIEffector.h"
#include "ui/core/UIManager.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <algorithm>
#include <string>

namespace {

// Turns input messages and flag changes of a widget into callbacks, scripts, effectors and sounds,
// and carries out scrolling, moving and resizing by the user. A page passes a mouse message to
// DispatchMouseToChildren, which converts the point to the child's coordinates and calls its
// ProcessMessage; there the callbacks have the first say, then the default handling, then an
// active user operation. The setters for visible, enabled, activated and hover change the flag
// first and reach FireEvent only if it really changed. m_userOperation, m_pressPoint and
// m_startRect carry a drag from the press in HandleUserMoveResize through the moves in
// MoveOrResize to the release. Callback lists are copied before they are walked, because a handler
// may change them.
std::string EffectorPropertyName(const char* eventName)
{
    return std::string(eventName) + "Effector";
}

// Wider than IsButtonDown: double clicks also move the focus to the child, while only a plain
// press makes it the pressed child.
bool IsPressForFocus(int32_t type)
{
    switch (type) {
    case 6:
    case UIMessageLeftDown:
    case UIMessageLeftDoubleClick:
    case UIMessageMiddleDown:
    case UIMessageRightDown:
    case UIMessageRightDoubleClick:
    case UIMessageMiddleDoubleClick:
    case 16:
        return true;
    default:
        return false;
    }
}

bool IsButtonDown(int32_t type)
{
    return type == UIMessageLeftDown || type == UIMessageMiddleDown || type == UIMessageRightDown;
}

// Splits a "DragAccepts" text into entries at white space and commas; quotes group and are dropped.
std::vector<std::u16string> SplitDragAccepts(std::u16string_view text)
{
    // For example, the text a, "b c" d gives the entries a, b c and d. A quote may open in the
    // middle of an entry, an unclosed one runs to the end of the text, and an empty pair of quotes
    // adds no entry.
    std::vector<std::u16string> entries;
    std::u16string current;
    char16_t quote = 0;
    for (const char16_t c : text) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                current.push_back(c);
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u',' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' ||
                   c == u'\f') {
            if (!current.empty())
                entries.push_back(std::move(current));
            // Needed after the move above, which leaves the string in an unspecified state; it
            // also makes runs of separators yield no empty entries.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        entries.push_back(std::move(current));
    return entries;
}

// Folds only A to Z by adding 32, so letters outside ASCII must match exactly. The length check
// first keeps the index into b in range.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char16_t y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// The list holds plain pointers and does not own them, so a callback has to be removed before it
// is destroyed. A null callback is ignored.
void UIWidget::AddCallback(UIEventCallback* callback)
{
    if (callback == nullptr)
        return;
    if (!m_callbacks)
        m_callbacks = std::make_unique<std::vector<UIEventCallback*>>();
    const auto it = std::find(m_callbacks->begin(), m_callbacks->end(), callback);
    if (it != m_callbacks->end())
        m_callbacks->erase(it);
    m_callbacks->push_back(callback);
}

void UIWidget::RemoveCallback(UIEventCallback* callback)
{
    if (!m_callbacks)
        return;
    const auto it = std::find(m_callbacks->begin(), m_callbacks->end(), callback);
    if (it == m_callbacks->end())
        return;
    m_callbacks->erase(it);
    // An empty list is dropped, so a null m_callbacks means there is nobody to tell. Loops that
    // are running walk their own copy and do not notice.
    if (m_callbacks->empty())
        m_callbacks.reset();
}

bool UIWidget::HasCallback(const UIEventCallback* callback) const
{
    return m_callbacks && std::find(m_callbacks->begin(), m_callbacks->end(), callback) != m_callbacks->end();
}

UIStyle* UIWidget::GetFallbackStyle() const
{
    return GetWidgetStyle();
}

bool UIWidget::GetOwnOrStyleProperty(std::string_view name, UIString& value) const
{
    // A property found on the widget wins even if its text is empty; the style is asked only when
    // the widget has no such property.
    if (GetProperty(name, value))
        return true;
    const UIStyle* style = GetFallbackStyle();
    return style != nullptr && style->GetProperty(name, value);
}

namespace {

// Keeps a widget alive while its event runs: a callback or script may take it out of its page, which would
// otherwise destroy it while the event still reads its properties. Destruction waits until the event ends;
// a widget nobody held stays as it was.
class EventHold {
public:
    // The reference count is read before Attach adds the hold's own reference; afterwards it would
    // no longer show whether anyone else held the widget.
    explicit EventHold(UIWidget& widget) : m_widget(widget), m_wasHeld(widget.GetReferenceCount() > 0)
    {
        m_widget.Attach(&m_widget);
    }
    ~EventHold()
    {
        // A widget that was held gets a normal Detach, which may be the last one if the event
        // dropped the other references. One that nobody held goes through ReleaseHold instead, so
        // that ending the event does not destroy it.
        if (m_wasHeld)
            m_widget.Detach(&m_widget);
        else
            m_widget.ReleaseHold();
    }
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;

private:
    UIWidget& m_widget;
    bool m_wasHeld;
};

} // namespace

// The script and the effector look in different places. The script comes from this widget, else
// from the sender's fallback style, and runs on this widget; the effector's path comes from this
// widget or its own style, but is resolved from the sender and runs on the sender. With a null
// sender, the callbacks and the widget's own script still run, but no style script and no
// effector.
void UIWidget::FireEvent(UIEventHandler handler, UIWidget* sender, const char* eventName)
{
    const EventHold hold(*this);
    if (m_callbacks) {
        // A copy: a handler may add or remove callbacks.
        const std::vector<UIEventCallback*> callbacks = *m_callbacks;
        // The copy fixes who is told: a callback removed by an earlier one is still called, and
        // one added meanwhile first hears the next event.
        for (UIEventCallback* callback : callbacks)
            (callback->*handler)(sender);
    }
    // Has to come before the property lookups, which build names such as "OnShowEffector" from
    // this text and cannot take null.
    if (eventName == nullptr)
        return;

    UIManager& manager = UIManager::Instance();
    UIString script;
    if (GetProperty(eventName, script)) {
        manager.ExecuteScript(script, this);
    } else if (sender != nullptr) {
        const UIStyle* style = sender->GetFallbackStyle();
        if (style != nullptr && style->GetProperty(eventName, script))
            manager.ExecuteScript(script, this);
    }

    UIString effectorPath;
    if (!GetOwnOrStyleProperty(EffectorPropertyName(eventName), effectorPath) || sender == nullptr)
        return;
    UIBaseObject* effector = sender->GetObjectFromPath(std::u16string_view(effectorPath), UITypeEffector);
    if (effector != nullptr)
        manager.ExecuteEffector(static_cast<UIEffector*>(effector), sender);
}

// Cancels both the widget's own effector and the style's, without tracking which of them FireEvent
// started. The paths are resolved from this widget, which matches FireEvent when the widget is its
// own sender, as in the state setters.
void UIWidget::CancelEventEffector(const char* eventName)
{
    const std::string name = EffectorPropertyName(eventName);
    UIString paths[2];
    bool found[2] = {GetProperty(name, paths[0]), false};
    if (const UIStyle* style = GetFallbackStyle())
        found[1] = style->GetProperty(name, paths[1]);
    for (int i = 0; i < 2; ++i) {
        if (!found[i])
            continue;
        UIBaseObject* effector = GetObjectFromPath(std::u16string_view(paths[i]), UITypeEffector);
        if (effector != nullptr)
            UIManager::Instance().CancelEffector(static_cast<UIEffector*>(effector), this);
    }
}

void UIWidget::StartEffector(UIEffector* effector)
{
    UIManager::Instance().ExecuteEffector(effector, this);
}

void UIWidget::StopEffector(UIEffector* effector)
{
    UIManager::Instance().CancelEffector(effector, this);
}

bool UIWidget::DispatchMessageToCallbacks(const UIMessage& message, UIWidget* sender)
{
    // True means that the message is still open, so a widget without callbacks goes on to its
    // default handling. ProcessMessage turns a false from here into its own true, meaning handled.
    if (!m_callbacks)
        return true;
    const std::vector<UIEventCallback*> callbacks = *m_callbacks;
    for (UIEventCallback* callback : callbacks) {
        if (!callback->OnMessage(sender != nullptr ? sender : this, message))
            return false;
    }
    return true;
}

void UIWidget::NotifyPropertyChanged(std::string_view name, const UIString& value)
{
    if (!m_callbacks)
        return;
    const std::vector<UIEventCallback*> callbacks = *m_callbacks;
    for (UIEventCallback* callback : callbacks)
        callback->OnPropertyChanged(this, name, value);
}

void UIWidget::PlayStateSound(const char* name)
{
    UIString sound;
    // An empty sound on the widget silences the style's sound, since the widget's own property is
    // found first.
    if (GetOwnOrStyleProperty(name, sound) && !sound.empty())
        UIManager::Instance().PlaySound(UIWideToNarrow(sound));
}

// Changes only FlagVisible. IsVisible also accepts the silent bit, so a widget with that bit set
// still counts as visible after SetVisible(false).
void UIWidget::SetVisible(bool on)
{
    if (!SetFlag(FlagVisible, on))
        return;
    if (on) {
        PlayStateSound("ShowSound");
        // The opposite event's effector is stopped before the new event fires, so a hide effect
        // that is still running does not work against the show effect.
        CancelEventEffector("OnHide");
        FireEvent(&UIEventCallback::OnShow, this, "OnShow");
    } else {
        PlayStateSound("HideSound");
        CancelEventEffector("OnShow");
        FireEvent(&UIEventCallback::OnHide, this, "OnHide");
        // Follows OnHide, so a hovered widget reports OnHide first and OnHoverOut second. If it
        // was not hovered, nothing more fires.
        SetHover(false);
    }
}

void UIWidget::SetEnabled(bool on)
{
    if (!SetFlag(FlagEnabled, on))
        return;
    if (on) {
        CancelEventEffector("OnDisable");
        FireEvent(&UIEventCallback::OnEnable, this, "OnEnable");
    } else {
        CancelEventEffector("OnEnable");
        FireEvent(&UIEventCallback::OnDisable, this, "OnDisable");
        SetHover(false);
    }
}

void UIWidget::SetActivated(bool on)
{
    if (!SetFlag(FlagActivated, on))
        return;
    if (on) {
        CancelEventEffector("OnDeactivate");
        FireEvent(&UIEventCallback::OnActivate, this, "OnActivate");
    } else {
        CancelEventEffector("OnActivate");
        FireEvent(&UIEventCallback::OnDeactivate, this, "OnDeactivate");
    }
}

void UIWidget::SetHover(bool on)
{
    if (!SetFlag(FlagHover, on))
        return;
    const char* eventName = on ? "OnHoverIn" : "OnHoverOut";
    CancelEventEffector(eventName);
    FireEvent(on ? &UIEventCallback::OnMouseEnter : &UIEventCallback::OnMouseLeave, this, eventName);
}

// Sets the flag alone and fires no event, unlike the other state setters here.
void UIWidget::SetFocused(bool on)
{
    SetFlag(FlagFocused, on);
}

bool UIWidget::CanFocus() const
{
    return IsVisible() && IsEnabled() && GetsInput();
}

// DispatchMouseToChildren asks this for mouse messages too, so an override that returns false also
// cuts the widget off from the mouse.
bool UIWidget::WantsKeyboardMessage(const UIMessage&) const
{
    return IsVisible() && GetsInput();
}

UIWidget* UIWidget::GetFocusedWidget()
{
    return IsFocused() ? this : nullptr;
}

void UIWidget::SetFocus()
{
    UIBaseObject* parent = GetParent();
    if (parent == nullptr)
        return;
    // The recursion runs to the outermost widget first, so focus children are set from the outside
    // in and each widget on the path is focused within its parent before its own child is. A
    // parent that is not a widget ends the climb but is still given its focus child.
    if (UIWidget* parentWidget = GetDirectParentWidget())
        parentWidget->SetFocus();
    parent->SetFocusChild(this);
}

UIWidget* UIWidget::GetDraggableWidget()
{
    for (UIWidget* widget = this; widget != nullptr; widget = widget->GetDirectParentWidget()) {
        if (widget->IsDragable())
            return widget;
    }
    return nullptr;
}

UIWidget* UIWidget::GetContextWidget()
{
    UIWidget* widget = this;
    while (true) {
        if (widget->IsContextCapable())
            return widget;
        UIWidget* parent = widget->GetDirectParentWidget();
        // The climb needs the flag on each widget it leaves, so one ancestor that is neither
        // context-capable nor marked ContextToParent ends it with null.
        if (!widget->HasFlag(FlagContextToParent) || parent == nullptr)
            return nullptr;
        widget = parent;
    }
}

bool UIWidget::AcceptsDragType(std::u16string_view dragType) const
{
    UIString accepts;
    // Reads only the widget's own property, not the style's; without one no drag type is accepted.
    if (!GetProperty("DragAccepts", accepts))
        return false;
    for (const std::u16string& entry : SplitDragAccepts(accepts)) {
        if (EqualsNoCase(entry, dragType))
            return true;
    }
    return false;
}

bool UIWidget::CanAcceptDrop(UIWidget*, const UIString&, const UIPoint&)
{
    return HasFlag(FlagAcceptsDrop);
}

UIWidget* UIWidget::GetDragObject(const UIPoint&)
{
    return this;
}

UICursor* UIWidget::GetCursor()
{
    // The cast selects the const overload; without it the function would call itself without end.
    // The call stays virtual, so an override of the const version takes effect here too.
    return static_cast<const UIWidget*>(this)->GetCursor();
}

UICursor* UIWidget::GetCursor() const
{
    if (m_userOperation == ZoneNone)
        return m_cursor.Get();
    return GetCursorFromSet(m_userOperation);
}

UICursor* UIWidget::GetCursorFromSet(int index) const
{
    // Also turns away ZoneNone (10), which has no cursor.
    if (index < 0 || index > ZoneScroll)
        return nullptr;
    for (const UIWidget* widget = this; widget != nullptr; widget = widget->GetDirectParentWidget()) {
        if (const UICursorSet* set = widget->m_cursorSet.Get()) {
            // A set that lacks this cursor does not end the search; the next widget ancestor with
            // a set is tried.
            if (UICursor* cursor = set->GetCursor(index))
                return cursor;
        }
    }
    return nullptr;
}

void UIWidget::OnChildMessage(UIWidget*, const UIMessage&)
{
}

bool UIWidget::ProcessMessage(const UIMessage& message)
{
    if (!DispatchMessageToCallbacks(message))
        return true;

    switch (message.type) {
    case UIMessageLeftUp:
    case UIMessageMiddleUp:
    case UIMessageRightUp:
        // A release inside the widget leaves the hover as it is; only one outside ends it here.
        if (!IsPointInside({message.x, message.y}))
            SetHover(false);
        break;
    case UIMessageMouseEnter:
        SetHover(true);
        break;
    case UIMessageMouseLeave:
        SetHover(false);
        break;
    // Scrolls vertically when the extent and the size differ in height, and horizontally only when
    // the heights are equal. With a location of 40, a line of 20 and a wheel of 1, the target is
    // 20. With an extent of 300, a page of 100 and a wheel of -10, the wanted 240 is cut to 200.
    case UIMessageWheel: {
        const UIPoint extent = GetScrollExtent();
        UIPoint page;
        UIPoint line;
        GetScrollSizes(page, line);
        UIPoint target = m_scrollLocation;
        int32_t* position = nullptr;
        int64_t wanted = 0;
        int32_t upper = 0;
        if (extent.y != m_size.y) {
            position = &target.y;
            // Computed in 64 bits, because the product of wheel and line step could overflow 32
            // bits before it is clamped.
            wanted = int64_t{m_scrollLocation.y} - int64_t{message.wheel} * line.y;
            upper = extent.y - page.y;
        } else if (extent.x != m_size.x) {
            position = &target.x;
            wanted = int64_t{m_scrollLocation.x} - int64_t{message.wheel} * line.x;
            upper = extent.x - page.x;
        }
        if (position != nullptr) {
            *position = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(wanted, upper), 0));
            // At the end of the range the target equals the current location, so the message is
            // not reported as handled.
            if (target != m_scrollLocation) {
                SetScrollLocationClamped(target);
                return true;
            }
        }
        break;
    }
    case UIMessageDrop:
        // The sender is the dragged object, not this widget, and without an event name only the
        // callbacks are told.
        FireEvent(&UIEventCallback::OnDragDrop, message.dragObject, nullptr);
        break;
    default:
        break;
    }

    if (m_userOperation != ZoneNone)
        return HandleUserMoveResize(message);
    return false;
}

// Content whose extent differs from the widget's size makes the whole area a scroll zone, so such
// a widget gives no move or resize zones. Otherwise a border of 4 units counts as edge: at a width
// of 100, x from 0 to 3 is left and 97 to 100 is right, since the far edge is inside. Corners are
// tested along with the sides.
int32_t UIWidget::ZoneAt(const UIPoint& point) const
{
    const UIPoint extent = GetScrollExtent();
    if (extent != m_size)
        return ZoneScroll;
    const int32_t border = 4;
    const bool top = point.y <= border - 1;
    const bool bottom = point.y > m_size.y - border;
    if (point.x < border)
        return top ? ZoneTopLeft : bottom ? ZoneBottomLeft : ZoneLeft;
    if (point.x > m_size.x - border)
        return top ? ZoneTopRight : bottom ? ZoneBottomRight : ZoneRight;
    return top ? ZoneTop : bottom ? ZoneBottom : ZoneMove;
}

// ProcessMessage calls this only while an operation is active, so the left press that starts one
// has to come from a direct call. The release ends the operation but returns false, leaving the
// message open to others.
bool UIWidget::HandleUserMoveResize(const UIMessage& message)
{
    if (message.type == UIMessageLeftUp) {
        m_userOperation = ZoneNone;
        return false;
    }
    if (message.type == UIMessageMouseMove && m_userOperation != ZoneNone)
        return MoveOrResize(message);
    if (message.type != UIMessageLeftDown)
        return false;

    const UIPoint point{message.x, message.y};
    int32_t zone = ZoneAt(point);
    if (zone != ZoneScroll) {
        // Without FlagUserResizable a press on an edge counts as a move, and a move then needs
        // FlagUserMovable. Scrolling needs neither flag.
        if (!HasFlag(FlagUserResizable))
            zone = ZoneMove;
        if (zone == ZoneMove && !HasFlag(FlagUserMovable))
            return false;
    }
    // A press that could start a drag or belongs to a context widget starts no operation here. The
    // hit may be this widget itself or, in a page, one of its children.
    if (UIWidget* hit = GetWidgetFromPoint(point, true)) {
        UIWidget* hitParent = hit->GetDirectParentWidget();
        if (hit->IsDragable() || (hitParent != nullptr && hitParent->GetDraggableWidget() != nullptr))
            return false;
        if (hit->IsContextCapable())
            return false;
        if (hit->HasFlag(FlagContextToParent) && hitParent != nullptr &&
            hitParent->GetContextWidget() != nullptr)
            return false;
    }
    m_userOperation = zone;
    m_pressPoint = point;
    // For scrolling, left and top hold the scroll location at the press instead of the widget's
    // position; MoveOrResize relies on that.
    if (zone == ZoneScroll)
        m_startRect = {m_scrollLocation.x, m_scrollLocation.y, m_location.x + m_size.x,
                       m_location.y + m_size.y};
    else
        m_startRect = GetRect();
    return true;
}

bool UIWidget::MoveOrResize(const UIMessage& message)
{
    if (m_userOperation == ZoneScroll) {
        // The content follows the pointer: moving 10 to the right lowers the scroll location by
        // 10. It is computed from the values at the press, so earlier steps and their clamping do
        // not add up.
        SetScrollLocationClamped(
            {m_startRect.left + m_pressPoint.x - message.x, m_startRect.top + m_pressPoint.y - message.y});
        return true;
    }

    const UIWidget* parent = GetDirectParentWidget();
    const UIPoint P = parent != nullptr ? parent->m_size : UIPoint{};
    // Message points are relative to the widget, which moves during the drag, so its current
    // location is added to get the whole distance since the press. Pressed at 10 with the widget
    // at 100, now at 105 with the pointer at 12: 12 + 105 - 10 - 100 = 7.
    const int32_t dx = message.x + m_location.x - m_pressPoint.x - m_startRect.left;
    const int32_t dy = message.y + m_location.y - m_pressPoint.y - m_startRect.top;
    // Steps are rounded towards zero, as % keeps the sign: with an increment of 4, 7 becomes 4 and
    // -7 becomes -4. An increment of 0 means no stepping and also avoids dividing by zero. Only
    // resizing uses these values; a move uses dx and dy directly.
    const int32_t sx = m_sizeIncrement.x != 0 ? dx - dx % m_sizeIncrement.x : dx;
    const int32_t sy = m_sizeIncrement.y != 0 ? dy - dy % m_sizeIncrement.y : dy;
    auto clampX = [&](int32_t v) { return std::max(std::min(v, P.x), 0); };
    auto clampY = [&](int32_t v) { return std::max(std::min(v, P.y), 0); };

    UIRect r = m_startRect;
    const int32_t zone = m_userOperation;
    if (zone == ZoneMove) {
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        // The size is taken before the edges are corrected, so a widget pushed against the
        // parent's border stops there without shrinking: in a parent 200 wide, 150..210 becomes
        // 140..200.
        const int32_t width = r.Width();
        const int32_t height = r.Height();
        if (r.top < 0) {
            r.top = 0;
            r.bottom = height;
        } else if (r.bottom > P.y) {
            r.bottom = P.y;
            r.top = P.y - height;
        }
        if (r.left < 0) {
            r.left = 0;
            r.right = width;
        } else if (r.right > P.x) {
            r.right = P.x;
            r.left = P.x - width;
        }
    } else {
        // A corner zone moves two edges, a side zone one; the others keep their place from the
        // press. Each moved edge is held within the parent: a right edge at 180 dragged by 50 in a
        // parent 200 wide stops at 200.
        const bool movesTop = zone == ZoneTop || zone == ZoneTopRight || zone == ZoneTopLeft;
        const bool movesBottom = zone == ZoneBottomRight || zone == ZoneBottom || zone == ZoneBottomLeft;
        const bool movesLeft = zone == ZoneBottomLeft || zone == ZoneLeft || zone == ZoneTopLeft;
        const bool movesRight = zone == ZoneTopRight || zone == ZoneRight || zone == ZoneBottomRight;
        if (movesTop)
            r.top = clampY(m_startRect.top + sy);
        if (movesBottom)
            r.bottom = clampY(m_startRect.bottom + sy);
        if (movesLeft)
            r.left = clampX(m_startRect.left + sx);
        if (movesRight)
            r.right = clampX(m_startRect.right + sx);
    }

    // A move that changes nothing is still consumed, but the callbacks are not told.
    if (r == GetRect())
        return true;

    const bool leftZones = zone == ZoneBottomLeft || zone == ZoneLeft || zone == ZoneTopLeft;
    const bool topZones = zone == ZoneTop || zone == ZoneTopRight || zone == ZoneTopLeft;
    const bool rightZones = zone == ZoneTopRight || zone == ZoneRight || zone == ZoneBottomRight;
    const bool bottomZones = zone == ZoneBottomRight || zone == ZoneBottom || zone == ZoneBottomLeft;
    // The dragged edge gives way and the opposite one stays: with a minimum width of 50 and the
    // right edge at 200, a left edge dragged to 170 goes back to 150. Left to SetRect alone, the
    // size would grow from the left edge and push the right one out.
    if (r.Width() < m_minimumSize.x && leftZones)
        r.left = r.right - m_minimumSize.x;
    if (r.Height() < m_minimumSize.y && topZones)
        r.top = r.bottom - m_minimumSize.y;
    if (r.Width() > m_maximumSize.x && rightZones)
        r.right = r.left + m_maximumSize.x;
    if (r.Height() > m_maximumSize.y && bottomZones)
        r.bottom = r.top + m_maximumSize.y;

    // The callbacks hear of the new rectangle before it is applied, so GetRect still returns the
    // old one while they run.
    if (m_callbacks) {
        const std::vector<UIEventCallback*> callbacks = *m_callbacks;
        for (UIEventCallback* callback : callbacks)
            callback->OnUserMoveResize(this, r);
    }
    SetRect(r);
    return true;
}

bool UIWidget::DispatchMouseToChildren(const UIMessage& message, const UIObjectList& children,
                                       UIWidget*& pressedChild, UIWidget*& hoverChild, UIWidget* focusChild,
                                       bool& childWasHit)
{
    size_t next = 0;
    // The outer position is kept and put back after the loop, so a dispatch started on this widget
    // from within a child's handling has a position of its own.
    size_t* const outerCursor = m_childCursor;
    m_childCursor = &next;

    UIWidget* target = nullptr;
    bool answer = false;
    UIMessage local = message;
    while (next < children.size()) {
        // The position moves on before the child is handled, so it already names the next child
        // when OnDispatchChildRemoved corrects it.
        UIBaseObject* object = children[next++];
        if (object == nullptr || !object->IsA(UITypeWidget))
            continue;
        UIWidget* child = static_cast<UIWidget*>(object);
        if (!child->IsEnabled() || !child->WantsKeyboardMessage(message))
            continue;
        // From this widget's coordinates to the child's: a message at 30 with a scroll location of
        // 100 and a child at 120 gives 10.
        const UIPoint point{message.x + m_scrollLocation.x - child->m_location.x,
                            message.y + m_scrollLocation.y - child->m_location.y};
        // A leave goes only to the hovered child and skips the position test, as the pointer may
        // already be outside it.
        if (message.type == UIMessageMouseLeave) {
            if (child != hoverChild)
                continue;
        } else if (!child->IsVisible() || point.x < 0 || point.y < 0 || point.x > child->m_size.x ||
                   point.y > child->m_size.y ||
                   (child->m_boundaries && !child->m_boundaries->HitTestBoundaries(point, child->m_size))) {
            continue;
        }

        // Only ever set here, never cleared, so the caller has to initialise it. It stays true
        // when the child hit lets the message pass, which keeps the hover from being ended below.
        childWasHit = true;
        local.x = point.x;
        local.y = point.y;
        // Held across its handling, which may remove it from the list.
        child->Attach(this);
        const bool handled = child->ProcessMessage(local);
        // The pressed child gets a reference of its own, apart from the one held for this visit.
        // The variable is changed before the previous child is detached, so it does not name a
        // child that has just been released.
        if (handled && IsButtonDown(message.type) && pressedChild != child) {
            child->Attach(this);
            UIWidget* previous = pressedChild;
            pressedChild = child;
            if (previous != nullptr)
                previous->Detach(this);
        }
        // A child that neither handled the message nor absorbs input lets it through to the next
        // one behind. An absorbing child stops the search even when unhandled, and the answer is
        // then false.
        if (!handled && !child->AbsorbsInput()) {
            child->Detach(this);
            continue;
        }
        target = child;
        answer = handled;
        break;
    }
    m_childCursor = outerCursor;

    if (target == nullptr) {
        // The pointer moved off the children altogether. The variable is cleared before the leave
        // is sent, so the handling sees no hovered child, and the reference is dropped only
        // afterwards.
        if (!childWasHit && message.type == UIMessageMouseMove && hoverChild != nullptr) {
            UIWidget* previous = hoverChild;
            hoverChild = nullptr;
            UIMessage leave = message;
            leave.type = UIMessageMouseLeave;
            leave.x = message.x + m_scrollLocation.x - previous->m_location.x;
            leave.y = message.y + m_scrollLocation.y - previous->m_location.y;
            previous->ProcessMessage(leave);
            previous->Detach(this);
        }
        return false;
    }

    if (message.type == UIMessageMouseMove && target != hoverChild) {
        // The reference for the new hover child is taken before the old one is told to leave. The
        // old child gets its leave message before the new one gets its enter.
        target->Attach(this);
        if (UIWidget* previous = hoverChild) {
            UIMessage leave = message;
            leave.type = UIMessageMouseLeave;
            leave.x = 0;
            leave.y = 0;
            previous->ProcessMessage(leave);
            if (hoverChild == previous)
                hoverChild = nullptr;
            previous->Detach(this);
        }
        hoverChild = target;
        UIMessage enter = local;
        enter.type = UIMessageMouseEnter;
        target->ProcessMessage(enter);
    }
    // Only a child of this widget takes the focus: what another widget shows in front of the children
    // (a drop-down box's open list) is no focus child, and a press in it leaves the focus where it is.
    if (IsPressForFocus(message.type) && target->CanFocus() && target != focusChild &&
        target->GetParent() == this)
        SetFocusChild(target);
    // Gives back the reference taken for the visit, last of all because the hover and focus steps
    // above still use the target.
    target->Detach(this);
    return answer;
}

void UIWidget::OnDispatchChildRemoved(size_t index)
{
    // Removing a child that was already visited shifts the rest down by one. With next at 3,
    // removing index 1 makes it 2, where the old child 3 now stands; without this that child would
    // be skipped. Removals at or behind the position need no change.
    if (m_childCursor != nullptr && index < *m_childCursor)
        --*m_childCursor;
}
