// The widget container.
#include "ui/core/UIPage.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIButton.h"

#include <algorithm>

namespace {

// The IsA test is what makes the static_cast valid. Null and objects that are not widgets both
// give null, so callers need a single check.
UIWidget* AsWidget(UIBaseObject* object)
{
    return object != nullptr && object->IsA(UITypeWidget) ? static_cast<UIWidget*>(object) : nullptr;
}

UIPage* AsPage(UIBaseObject* object)
{
    return object != nullptr && object->IsA(UITypePage) ? static_cast<UIPage*>(object) : nullptr;
}

bool IsShiftDown(const UIMessage& message)
{
    return message.leftShift != 0 || message.rightShift != 0;
}

// The common condition for hovering, for keeping the keyboard focus and for being found as a
// default or cancel button.
bool IsUsable(const UIWidget& widget)
{
    return widget.IsVisible() && widget.GetsInput() && widget.IsEnabled();
}

} // namespace

UIPage::~UIPage()
{
    // The list is emptied before any child is touched, so code run by SetParent or Detach finds a
    // page without children. The local copy still carries the page's references until the loop
    // gives them back.
    const UIObjectList children = std::move(m_children);
    m_children.clear();
    m_focusOrder.clear();
    ReleaseHeld(m_focusChild);
    ReleaseHeld(m_pressedChild);
    ReleaseHeld(m_hoverChild);
    for (UIBaseObject* child : children) {
        // A child may sit in this list while its parent is another object; that link is not this
        // page's to clear.
        if (child->GetParent() == this)
            child->SetParent(nullptr);
        child->Detach(this);
    }
}

// Clears the field before giving up the reference, so it never points at an object the page no
// longer holds. An empty field is left as it is.
void UIPage::ReleaseHeld(UIWidget*& held)
{
    UIWidget* previous = held;
    held = nullptr;
    if (previous != nullptr)
        previous->Detach(this);
}

void UIPage::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("ClipToPage");
    UIWidget::GetPropertyNames(names);
}

bool UIPage::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "ClipToPage"))
        return UIParseBoolean(value, m_clipToPage);
    // Pack is an action written as a property: the value is ignored and the layout runs at once.
    if (AsciiEqualsNoCase(name, "Pack")) {
        Pack();
        return true;
    }
    // A dotted name is routed to a child: "Ok.Text" sets "Text" on the first child named "Ok".
    // That child's answer is final, even when false. If no child matches, the whole name goes on
    // to UIWidget.
    if (const size_t dot = name.find('.'); dot != std::string_view::npos) {
        for (UIBaseObject* child : m_children) {
            if (child->IsNamed(name.substr(0, dot)))
                return child->SetProperty(name.substr(dot + 1), value);
        }
    }
    return UIWidget::SetProperty(name, value);
}

bool UIPage::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "ClipToPage"))
        return UIFormatBoolean(value, m_clipToPage);
    // Reads by the same route as SetProperty, so a dotted name reaches the same child both ways.
    if (const size_t dot = name.find('.'); dot != std::string_view::npos) {
        for (UIBaseObject* child : m_children) {
            if (child->IsNamed(name.substr(0, dot)))
                return child->GetProperty(name.substr(dot + 1), value);
        }
    }
    return UIWidget::GetProperty(name, value);
}

void UIPage::ResetLocalizedStrings()
{
    UIWidget::ResetLocalizedStrings();
    // Walks a copy, since a child's call that adds or removes children would invalidate iterators
    // into the list itself. The other loops over a UIObjectList copy do so for the same reason.
    for (UIBaseObject* child : UIObjectList(m_children))
        child->ResetLocalizedStrings();
}

void UIPage::ClearTemplateCache()
{
    for (UIBaseObject* child : UIObjectList(m_children))
        child->ClearTemplateCache();
}

void UIPage::Link()
{
    UIBaseObject::Link();
    for (UIBaseObject* child : UIObjectList(m_children))
        child->Link();
}

// Appending puts the child at the back: index 0 is the front, the first place hit testing looks.
bool UIPage::AddChild(UIBaseObject* child)
{
    return InsertChildAt(child, m_children.size());
}

bool UIPage::InsertChildBefore(UIBaseObject* child, UIBaseObject* reference)
{
    // A reference that is not in the list makes find return the end, so the child is appended.
    const auto it = std::find(m_children.begin(), m_children.end(), reference);
    return InsertChildAt(child, static_cast<size_t>(it - m_children.begin()));
}

bool UIPage::InsertChildAfter(UIBaseObject* child, UIBaseObject* reference)
{
    // A missing reference needs its own case here, because one past the end would be an invalid
    // insertion index.
    const auto it = std::find(m_children.begin(), m_children.end(), reference);
    const size_t index =
        it == m_children.end() ? m_children.size() : static_cast<size_t>(it - m_children.begin()) + 1;
    return InsertChildAt(child, index);
}

// The index must not exceed the child count. Null and the page itself are refused, but nothing
// checks whether the child is already listed. A widget joins the end of the focus order whatever
// its index, so Tab order starts out as the order of insertion, not the order of the list.
bool UIPage::InsertChildAt(UIBaseObject* child, size_t index)
{
    if (child == nullptr || child == this)
        return false;
    // Room for a few children at once: pages are filled a child at a time as their markup is read.
    constexpr size_t kFirstRoom = 8;
    if (m_children.capacity() == 0)
        m_children.reserve(kFirstRoom);
    if (m_focusOrder.capacity() == 0)
        m_focusOrder.reserve(kFirstRoom);
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    UIWidget* widget = AsWidget(child);
    if (widget != nullptr)
        m_focusOrder.push_back(widget);
    child->SetParent(this);
    child->Attach(this);
    if (widget != nullptr) {
        // Done last, when the widget is already listed and has its parent, because pack rules are
        // measured against the parent's extent.
        widget->UpdatePackLocationRecords();
        widget->UpdatePackSizeRecords();
    }
    return true;
}

// Puts the widget in front with a reference only. Its parent is left alone and it does not enter
// the focus order, so the focus searches do not come across it.
void UIPage::PushChildFront(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->Attach(this);
    m_children.insert(m_children.begin(), widget);
}

bool UIPage::RemoveChild(UIBaseObject* child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (child == nullptr || it == m_children.end())
        return false;
    // Focus is given up while the child is still listed and referenced, because this step fires
    // events and the handlers may still use the child.
    if (m_focusChild != nullptr && m_focusChild->IsDescendantOf(child))
        SetFocusChild(nullptr);
    if (m_pressedChild == child)
        ReleaseHeld(m_pressedChild);
    if (m_hoverChild == child)
        ReleaseHeld(m_hoverChild);
    // Looked up again: the focus change may have run callbacks that changed the list.
    const auto at = std::find(m_children.begin(), m_children.end(), child);
    // A callback has already taken the child out, and that removal also dropped its reference, so
    // a second Detach here would be one too many.
    if (at == m_children.end())
        return true;
    // Taken before the erase, since the iterator is invalid afterwards; it tells the dispatch hook
    // which position was vacated.
    const size_t index = static_cast<size_t>(at - m_children.begin());
    m_children.erase(at);
    OnDispatchChildRemoved(index);
    std::erase(m_focusOrder, static_cast<UIWidget*>(AsWidget(child)));
    if (child->GetParent() == this)
        child->SetParent(nullptr);
    // Comes last because it may drop the final reference; the child must not be used after it.
    child->Detach(this);
    return true;
}

bool UIPage::HasChild(const UIBaseObject* object) const
{
    return object != nullptr && std::find(m_children.begin(), m_children.end(), object) != m_children.end();
}

// Goes through RemoveChild so that focus, pressed and hover references are dropped along with each
// child.
void UIPage::RemoveAllChildren()
{
    for (UIBaseObject* child : UIObjectList(m_children))
        RemoveChild(child);
}

// The front is the start of the list, so the first child cannot move frontward nor the last one
// backward. Null, an object that is no child and an unknown direction give false.
bool UIPage::CanMoveChild(UIBaseObject* child, int direction) const
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (child == nullptr || it == m_children.end())
        return false;
    const bool first = it == m_children.begin();
    const bool last = it + 1 == m_children.end();
    switch (direction) {
    case UIMoveTowardFront:
    case UIMoveToFront:
        return !first;
    case UIMoveTowardBack:
    case UIMoveToBack:
        return !last;
    default:
        return false;
    }
}

bool UIPage::MoveChild(UIBaseObject* child, int direction)
{
    if (!CanMoveChild(child, direction))
        return false;
    const size_t from =
        static_cast<size_t>(std::find(m_children.begin(), m_children.end(), child) - m_children.begin());
    // The target index counts positions after the child has been taken out. In [A, B, C], moving A
    // toward the back gives to = 1: the erase leaves [B, C] and the insert makes [B, A, C].
    size_t to = from;
    switch (direction) {
    case UIMoveTowardFront:
        to = from - 1;
        break;
    case UIMoveTowardBack:
        to = from + 1;
        break;
    case UIMoveToFront:
        to = 0;
        break;
    // Only UIMoveToBack gets here, since CanMoveChild has refused unknown directions. The size is
    // read before the erase, so size - 1 is the end of the shortened list.
    default:
        to = m_children.size() - 1;
        break;
    }
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(from));
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(to), child);

    UIWidget* moved = AsWidget(child);
    const auto inFocus = std::find(m_focusOrder.begin(), m_focusOrder.end(), moved);
    if (moved == nullptr || inFocus == m_focusOrder.end())
        return true;
    UIWidget* following = to + 1 < m_children.size() ? AsWidget(m_children[to + 1]) : nullptr;
    const bool nothingFollows = to + 1 >= m_children.size();
    // After a single step the widget goes before its new follower in the focus order. If that
    // follower is not a widget there is no such place, and the focus order stays as it was.
    if (direction != UIMoveToFront && direction != UIMoveToBack && !nothingFollows && following == nullptr)
        return true;
    m_focusOrder.erase(inFocus);
    if (direction == UIMoveToFront) {
        m_focusOrder.insert(m_focusOrder.begin(), moved);
    } else if (direction == UIMoveToBack || nothingFollows) {
        m_focusOrder.push_back(moved);
    } else {
        // Searched after the erase, which invalidated earlier iterators. A follower absent from
        // the focus order yields the end, so the widget is appended.
        const auto before = std::find(m_focusOrder.begin(), m_focusOrder.end(), following);
        m_focusOrder.insert(before, moved);
    }
    return true;
}

void UIPage::GetWidgetChildren(UIObjectList& widgets) const
{
    for (UIBaseObject* child : m_children) {
        if (AsWidget(child) != nullptr)
            widgets.push_back(child);
    }
}

void UIPage::GetChildrenOfType(int typeId, UIObjectList& children) const
{
    for (UIBaseObject* child : m_children) {
        if (child != nullptr && child->IsA(typeId))
            children.push_back(child);
    }
}

void UIPage::SetScrollExtent(const UIPoint& extent)
{
    // Compares the extent as stored before and after, not the argument, so only a real change asks
    // for packing. The work itself waits for PackIfNeeded, which drawing, hit testing and hover
    // updates call first; several changes in between cost one Pack.
    const UIPoint before = GetScrollExtent();
    UIWidget::SetScrollExtent(extent);
    if (GetScrollExtent() != before)
        m_needsPack = true;
}

void UIPage::PackIfNeeded()
{
    if (m_needsPack)
        Pack();
}

void UIPage::Pack()
{
    for (UIBaseObject* child : UIObjectList(m_children)) {
        UIWidget* widget = AsWidget(child);
        if (widget == nullptr)
            continue;
        // Size goes before location, because Center and Far anchors are computed from the width. A
        // child page packs its own children only after its own size is settled.
        widget->ApplyPackSize();
        widget->ApplyPackLocation();
        if (UIPage* page = AsPage(child))
            page->Pack();
    }
    // Cleared before the event, so a handler that changes the scroll extent can mark the page for
    // packing again.
    m_needsPack = false;
    FireEvent(&UIEventCallback::OnPagePacked, this, nullptr);
}

void UIPage::PackChild(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->ApplyPackSize();
    widget->ApplyPackLocation();
}

// Takes a point in the page's own coordinates and returns the innermost widget under it. Children
// are tried from the front, and one that finds nothing lets the search go on behind it. If none
// answers, the base class decides for the page itself.
UIWidget* UIPage::GetWidgetFromPoint(const UIPoint& point, bool requireInput)
{
    PackIfNeeded();
    const UIPoint& scroll = GetScrollLocation();
    for (UIBaseObject* object : m_children) {
        UIWidget* child = AsWidget(object);
        if (child == nullptr || !child->IsVisible())
            continue;
        // Scrolling is added and the child's place subtracted: a point at x = 10 with scroll 5 and
        // a child at 12 gives a local x of 3.
        const UIPoint local{point.x + scroll.x - child->GetLocation().x,
                            point.y + scroll.y - child->GetLocation().y};
        if (!child->IsPointInside(local) || (requireInput && (!child->GetsInput() || !child->IsEnabled())))
            continue;
        if (UIWidget* found = child->GetWidgetFromPoint(local, requireInput))
            return found;
    }
    return UIWidget::GetWidgetFromPoint(point, requireInput);
}

// Focus

bool UIPage::CanFocus() const
{
    // A page takes focus only on behalf of a child, so an empty page, or one whose children all
    // refuse, is passed over.
    if (!UIWidget::CanFocus())
        return false;
    return std::any_of(m_children.begin(), m_children.end(), [](UIBaseObject* child) {
        const UIWidget* widget = AsWidget(child);
        return widget != nullptr && widget->CanFocus();
    });
}

void UIPage::SetFocusChild(UIBaseObject* child)
{
    UIWidget* next = AsWidget(child);
    // Attached before the old child is released, so choosing the same widget again cannot drop its
    // last reference in between.
    if (next != nullptr)
        next->Attach(this);
    if (UIWidget* old = m_focusChild) {
        // The field is emptied before the handlers run: a nested SetFocusChild must not release
        // the old child a second time, and the check below must be able to tell whether a handler
        // chose a new one.
        m_focusChild = nullptr;
        old->SetFocused(false);
        FireEvent(&UIEventCallback::OnLoseFocus, old, nullptr);
        old->Detach(this);
    }
    // The lose-focus handlers may have given the focus to a child themselves (a window that wants the
    // keyboard takes it back): theirs is the later choice, and it holds its own reference.
    if (m_focusChild != nullptr) {
        // Returns the reference taken at the top, since this widget does not become the focus
        // child.
        if (next != nullptr)
            next->Detach(this);
        return;
    }
    // The reference taken at the top now belongs to the field and is returned when the focus next
    // changes.
    m_focusChild = next;
    if (next != nullptr) {
        next->SetFocused(true);
        FireEvent(&UIEventCallback::OnGainFocus, next, nullptr);
    }
}

void UIPage::SetFocused(bool on)
{
    // Events fire only on a change, so repeated calls are harmless to listeners.
    if (IsFocused() == on)
        return;
    SetFlag(FlagFocused, on);
    if (on) {
        FireEvent(&UIEventCallback::OnGainFocus, this, nullptr);
        return;
    }
    // Losing focus reaches every widget child, then drops the focus, pressed and hover references,
    // and only then tells the listeners about the page itself.
    for (UIBaseObject* child : UIObjectList(m_children)) {
        if (UIWidget* widget = AsWidget(child))
            widget->SetFocused(false);
    }
    SetFocusChild(nullptr);
    ReleaseHeld(m_pressedChild);
    ReleaseHeld(m_hoverChild);
    FireEvent(&UIEventCallback::OnLoseFocus, this, nullptr);
}

// Follows the chain of focus children down through nested pages to the innermost one.
UIWidget* UIPage::GetFocusedWidget()
{
    return m_focusChild != nullptr ? m_focusChild->GetFocusedWidget() : UIWidget::GetFocusedWidget();
}

// Searches strictly after the given widget and does not wrap; null tells MoveFocus that the end is
// reached. A null or hidden start begins with the first widget, while a visible one missing from
// the order ends the search.
UIWidget* UIPage::FindNextFocusable(UIWidget* after) const
{
    auto it = m_focusOrder.begin();
    if (after != nullptr && after->IsVisible()) {
        it = std::find(m_focusOrder.begin(), m_focusOrder.end(), after);
        if (it == m_focusOrder.end())
            return nullptr;
        ++it;
    }
    for (; it != m_focusOrder.end(); ++it) {
        if ((*it)->CanFocus())
            return *it;
    }
    return nullptr;
}

UIWidget* UIPage::FindPreviousFocusable(UIWidget* before) const
{
    auto end = m_focusOrder.end();
    if (before != nullptr)
        end = std::find(m_focusOrder.begin(), m_focusOrder.end(), before);
    // A reverse iterator made from a position starts at the element before it: in [A, B, C] with C
    // given, B is tried first, then A. With null or an unlisted widget the search starts at the
    // last one.
    for (auto it = std::make_reverse_iterator(end); it != m_focusOrder.rend(); ++it) {
        if ((*it)->CanFocus())
            return *it;
    }
    return nullptr;
}

void UIPage::MoveFocus(const UIMessage& message)
{
    const bool forward = !IsShiftDown(message);
    UIWidget* old = m_focusChild;
    // Keeps the old widget alive until the end of the method, because changing the focus releases
    // the page's own reference to it.
    if (old != nullptr)
        old->Attach(this);
    UIWidget* next = forward ? FindNextFocusable(old) : FindPreviousFocusable(old);
    // With no candidate left in this direction, a nested page hands the move to its parent, so Tab
    // leaves the page. The outermost page wraps round instead: to its first focusable widget going
    // forward, to its last with Shift.
    if (next == nullptr) {
        if (UIPage* parent = AsPage(GetParent())) {
            parent->MoveFocus(message);
            if (old != nullptr && old != m_focusChild)
                old->SetFocused(false);
        } else {
            SetFocusChild(forward ? FindNextFocusable(nullptr) : FindPreviousFocusable(nullptr));
            if (old != nullptr && old != m_focusChild)
                old->SetFocused(false);
            if (UIPage* page = AsPage(m_focusChild))
                page->MoveFocus(message);
        }
    } else {
        SetFocusChild(next);
        if (next != old) {
            next->SetFocused(true);
            if (old != nullptr)
                old->SetFocused(false);
        }
    }
    if (old != nullptr)
        old->Detach(this);
}

UIButton* UIPage::FindButton(bool descend, bool cancel) const
{
    // The focused page is asked first, so its button wins over this page's own. Then come the
    // direct buttons, then usable child pages in list order. The descend flag governs only the
    // first of these steps; child pages are searched either way.
    if (descend) {
        if (UIPage* page = AsPage(m_focusChild)) {
            if (UIButton* found = page->FindButton(true, cancel))
                return found;
        }
    }
    for (UIBaseObject* child : m_children) {
        if (child->IsA(UITypeButton)) {
            UIButton* button = static_cast<UIButton*>(child);
            if ((cancel ? button->IsCancelButton() : button->IsDefaultButton()) && IsUsable(*button))
                return button;
        }
    }
    for (UIBaseObject* child : m_children) {
        UIPage* page = AsPage(child);
        if (page != nullptr && IsUsable(*page)) {
            if (UIButton* found = page->FindButton(descend, cancel))
                return found;
        }
    }
    return nullptr;
}

UIButton* UIPage::FindDefaultButton(bool descend) const
{
    return FindButton(descend, false);
}

UIButton* UIPage::FindCancelButton(bool descend) const
{
    return FindButton(descend, true);
}

// Hover

void UIPage::SetHover(bool on)
{
    if (IsHovered() == on)
        return;
    UIWidget::SetHover(on);
    if (on)
        return;
    // A page that is hidden, disabled or without input when hover leaves it gets this flag, and
    // its parent's UpdateHover passes over widgets that carry it.
    if (!IsUsable(*this))
        SetFlag(FlagPackMark, true);
    for (UIBaseObject* child : UIObjectList(m_children)) {
        if (UIWidget* widget = AsWidget(child))
            widget->SetHover(false);
    }
}

// Hover goes to the frontmost usable child under the point and on to those behind it, until one
// absorbs input. Children that are not hit, or lie behind the absorbing one, lose their hover, so
// no stale hover remains after the pointer moves.
void UIPage::UpdateHover(const UIPoint& point)
{
    PackIfNeeded();
    UIWidget::SetHover(true);
    const UIPoint& scroll = GetScrollLocation();
    bool absorbed = false;
    UIObjectList widgets;
    GetWidgetChildren(widgets);
    for (UIBaseObject* object : widgets) {
        UIWidget* child = static_cast<UIWidget*>(object);
        if (child->HasFlag(FlagPackMark))
            continue;
        bool hovered = false;
        if (!absorbed && IsUsable(*child)) {
            const UIPoint local{point.x + scroll.x - child->GetLocation().x,
                                point.y + scroll.y - child->GetLocation().y};
            if (child->IsPointInside(local)) {
                hovered = true;
                // A child page is handed the point in its own coordinates; its UpdateHover sets
                // its own hover and carries on inside.
                if (UIPage* page = AsPage(child))
                    page->UpdateHover(local);
                else
                    child->SetHover(true);
                absorbed = child->AbsorbsInput();
            }
        }
        if (!hovered)
            child->SetHover(false);
    }
}

// Pressed child

void UIPage::SetPressedChild(UIWidget* widget)
{
    // Attached before the previous widget is released, so pressing the same widget again keeps its
    // reference throughout.
    if (widget != nullptr)
        widget->Attach(this);
    UIWidget* previous = m_pressedChild;
    m_pressedChild = widget;
    if (previous != nullptr)
        previous->Detach(this);
}

void UIPage::ReleasePressedOutside(const UIPoint& point)
{
    // A pressed child that hit testing does not find at the point is told the mouse has left
    // before it is let go.
    if (m_pressedChild != nullptr && GetWidgetFromPoint(point, false) != m_pressedChild) {
        UIMessage leave;
        leave.type = UIMessageMouseLeave;
        m_pressedChild->ProcessMessage(leave);
    }
    ReleaseHeld(m_pressedChild);
    for (UIBaseObject* child : UIObjectList(m_children)) {
        if (UIPage* page = AsPage(child))
            page->ReleasePressedOutside({point.x - page->GetLocation().x, point.y - page->GetLocation().y});
    }
}

// Message routing

bool UIPage::ProcessMessage(const UIMessage& message)
{
    // The base class has first claim; what it leaves is sorted by type number: 0 to 5 goes to the
    // keyboard path and 6 to 22 to the mouse path.
    if (UIWidget::ProcessMessage(message))
        return true;
    const int32_t type = message.type;
    // Tested ahead of the ranges, so these types are refused even on a page that absorbs input.
    if (type == UIMessagePressAndHold || (type >= 23 && type <= 28))
        return false;
    if (type >= 0 && type <= 5)
        return ProcessKeyboard(message);
    if (type >= 6 && type <= 22)
        return ProcessMouse(message);
    return AbsorbsInput();
}

bool UIPage::ProcessKeyboard(const UIMessage& message)
{
    // Moves the focus on from a child that does not want this message. That leaves no focus child
    // when nothing focusable follows.
    if (m_focusChild == nullptr || !m_focusChild->WantsKeyboardMessage(message))
        SetFocusChild(FindNextFocusable(m_focusChild));

    if (message.key != UIMessage::Tab) {
        // With the focus lost above, the search starts again from the first widget, so in effect
        // it wraps.
        if (m_focusChild == nullptr || !IsUsable(*m_focusChild))
            SetFocusChild(FindNextFocusable(m_focusChild));
        if (UIWidget* focus = m_focusChild; focus != nullptr && focus->WantsKeyboardMessage(message)) {
            // The handler may move the focus or remove the widget, so an extra reference holds it
            // until the call returns.
            focus->Attach(this);
            const bool consumed = focus->ProcessMessage(message);
            focus->Detach(this);
            if (consumed)
                return true;
        }
        // Releasing a key stops here, so letting go of Enter or Escape does not press a button.
        if (message.type == UIMessageKeyUp)
            return false;
        UIButton* button = nullptr;
        if (message.key == UIMessage::Enter)
            button = FindDefaultButton(true);
        else if (message.key == UIMessage::Escape)
            button = FindCancelButton(true);
        if (button == nullptr)
            return false;
        button->Press();
        return true;
    }

    // Releasing Tab is consumed without moving the focus again.
    if (message.type == UIMessageKeyUp)
        return true;
    // With no focus yet, Tab enters at the first widget, or at the last with Shift. Landing there
    // is the whole move, except that a page gets the message too, to choose a child of its own.
    if (m_focusChild == nullptr) {
        UIWidget* found = IsShiftDown(message) ? FindPreviousFocusable(nullptr) : FindNextFocusable(nullptr);
        SetFocusChild(found);
        if (found != nullptr) {
            if (UIPage* page = AsPage(found))
                return page->ProcessMessage(message);
            found->SetFocused(true);
            return true;
        }
    }
    // A focused page handles Tab first. Once it runs out of widgets, its MoveFocus calls this
    // page's, which then steps past it.
    if (UIPage* page = AsPage(m_focusChild))
        return page->ProcessMessage(message);
    MoveFocus(message);
    return true;
}

bool UIPage::ProcessMouse(const UIMessage& message)
{
    // While a child is pressed it receives all mouse messages, wherever the pointer is, so a drag
    // can go on outside it.
    if (UIWidget* pressed = m_pressedChild) {
        UIPoint offset{};
        // The pressed widget may lie several levels down, so the locations on the way up to this
        // page are summed. With x = 50, scroll 10 and a summed offset of 40, it sees x = 20.
        for (UIWidget* w = pressed; w != nullptr && w != this; w = w->GetPlacingWidget()) {
            offset.x += w->GetLocation().x;
            offset.y += w->GetLocation().y;
        }
        UIMessage local = message;
        local.x = GetScrollLocation().x + message.x - offset.x;
        local.y = GetScrollLocation().y + message.y - offset.y;
        pressed->Attach(this);
        const bool answer = pressed->ProcessMessage(local);
        const int32_t type = message.type;
        // Releasing any of these buttons, or the mouse leaving, ends the capture. The pressed
        // child is checked again because its handler may have cleared it.
        if (type == UIMessageLeftUp || type == UIMessageMiddleUp || type == UIMessageRightUp ||
            type == UIMessageMouseLeave) {
            if (m_pressedChild != nullptr && !m_pressedChild->IsPointInside({local.x, local.y}) &&
                m_hoverChild != nullptr) {
                UIWidget* hover = m_hoverChild;
                // Emptied before the call so a nested message finds no hover child; the reference
                // is returned only after the widget has handled the leave.
                m_hoverChild = nullptr;
                UIMessage leave = local;
                leave.type = UIMessageMouseLeave;
                hover->ProcessMessage(leave);
                hover->Detach(this);
            }
            ReleaseHeld(m_pressedChild);
        }
        pressed->Detach(this);
        return answer;
    }

    bool childWasHit = false;
    if (DispatchMouseToChildren(message, m_children, m_pressedChild, m_hoverChild, m_focusChild, childWasHit))
        return true;
    // Unconsumed messages can move or resize the page only if they hit a child or the page absorbs
    // input; otherwise false leaves them to the caller.
    if (childWasHit || AbsorbsInput())
        return HandleUserMoveResize(message);
    return false;
}

// Drawing

void UIPage::Render(UICanvas& canvas)
{
    // Packing first ensures that children are drawn at their current places.
    PackIfNeeded();
    // A page without a parent sets up the canvas itself: clip, origin and opacity. At x = 100 with
    // scroll 30 the origin moves to 70. A hidden root returns before PushState, so the stack stays
    // balanced.
    const bool root = GetParent() == nullptr;
    if (root) {
        if (!IsVisible())
            return;
        canvas.PushState();
        const UIPoint& at = GetLocation();
        canvas.ClipIntersect(at.x, at.y, at.x + GetWidth(), at.y + GetHeight());
        canvas.Translate(at.x - GetScrollLocation().x, at.y - GetScrollLocation().y);
        UICanvasState& state = canvas.GetState();
        state.SetOpacity(state.opacity * GetOpacity());
    }

    bool drawChildren = true;
    bool restoreClip = false;
    UIRect savedRect;
    bool savedEnabled = false;
    if (m_clipToPage) {
        savedEnabled = canvas.IsClipEnabled();
        canvas.GetClipRect(savedRect);
        const UIRect world = GetWorldRect();
        UIRect clip = savedRect;
        // Narrows the existing clip to the page, so nested clipping pages can only shrink it.
        // Without any overlap the canvas clip is left alone and the children are skipped, though
        // the background is still drawn.
        if (IntersectRect(clip, world.left, world.top, world.right - 1, world.bottom - 1)) {
            canvas.SetClipEnabled(true);
            canvas.SetClipRect(clip);
            restoreClip = true;
        } else {
            drawChildren = false;
        }
    }

    RenderBackground(canvas);
    if (drawChildren)
        RenderChildren(canvas, m_children);
    // Puts back both the rectangle and the enabled flag, so whatever is drawn next is not cut to
    // this page.
    if (restoreClip) {
        canvas.SetClipRect(savedRect);
        canvas.SetClipEnabled(savedEnabled);
    }
    if (root)
        canvas.PopState();
}
