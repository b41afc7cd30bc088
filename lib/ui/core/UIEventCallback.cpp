// Default event handlers and the unregistering destructor.
#include "ui/core/UIEventCallback.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIWidget.h"

namespace {

// Depth first: the object, then each child's subtree in list order.
void RemoveFromTree(UIBaseObject* object, UIEventCallback* callback)
{
    // The type test guards the cast, since a tree may hold objects that are not widgets. Those are
    // skipped here but still searched below, so a widget nested under one is reached too.
    if (object->IsA(UITypeWidget))
        static_cast<UIWidget*>(object)->RemoveCallback(callback);
    // Each level of the recursion fills a list of its own, so the walk down a child's subtree
    // leaves this level's loop undisturbed.
    UIObjectList children;
    object->GetChildren(children);
    for (UIBaseObject* child : children)
        RemoveFromTree(child, callback);
}

} // namespace

bool UIEventCallback::OnMessage(UIWidget*, const UIMessage&)
{
    // With false as the default, a callback that overrides only OnShow, say, would consume every
    // message of the widgets it is registered on.
    return true;
}

// This and the handlers below do nothing, so a subclass overrides just the events it needs.
void UIEventCallback::OnShow(UIWidget*)
{
}
void UIEventCallback::OnHide(UIWidget*)
{
}
void UIEventCallback::OnMouseEnter(UIWidget*)
{
}
void UIEventCallback::OnMouseLeave(UIWidget*)
{
}
void UIEventCallback::OnEnable(UIWidget*)
{
}
void UIEventCallback::OnDisable(UIWidget*)
{
}
void UIEventCallback::OnActivate(UIWidget*)
{
}
void UIEventCallback::OnDeactivate(UIWidget*)
{
}
void UIEventCallback::OnGainFocus(UIWidget*)
{
}
void UIEventCallback::OnLoseFocus(UIWidget*)
{
}
void UIEventCallback::OnDragDrop(UIWidget*)
{
}
// Its extra parameters keep this handler from being passed as a UIEventHandler, which takes the
// widget alone.
void UIEventCallback::OnPropertyChanged(UIWidget*, std::string_view, const UIString&)
{
}
void UIEventCallback::OnButtonPressed(UIWidget*)
{
}
void UIEventCallback::OnCheckboxSet(UIWidget*)
{
}
void UIEventCallback::OnCheckboxChecked(UIWidget*)
{
}
void UIEventCallback::OnCheckboxUnchecked(UIWidget*)
{
}
void UIEventCallback::OnDropdownboxSelectionChanged(UIWidget*)
{
}
void UIEventCallback::OnGridSelectionChanged(UIWidget*)
{
}
void UIEventCallback::OnListboxSelectionChanged(UIWidget*)
{
}
void UIEventCallback::OnListboxDataChanged(UIWidget*)
{
}
void UIEventCallback::OnListboxDoubleClick(UIWidget*)
{
}
void UIEventCallback::OnPagePacked(UIWidget*)
{
}
void UIEventCallback::OnSliderbarChanged(UIWidget*)
{
}
void UIEventCallback::OnSliderplaneChanged(UIWidget*)
{
}
void UIEventCallback::OnScrollbarChanged(UIWidget*)
{
}
void UIEventCallback::OnTextboxChanged(UIWidget*)
{
}
void UIEventCallback::OnTextboxOverflow(UIWidget*)
{
}
void UIEventCallback::OnTextboxFocusChanged(UIWidget*)
{
}
void UIEventCallback::OnTextboxFocusChanging(UIWidget*)
{
}
void UIEventCallback::OnTabbedPaneChanged(UIWidget*)
{
}
void UIEventCallback::OnPopupMenuItemSelected(UIWidget*)
{
}
void UIEventCallback::OnVolumePageSelectionChanged(UIWidget*)
{
}
// Leaving the rectangle untouched accepts the move or resize as proposed.
void UIEventCallback::OnUserMoveResize(UIWidget*, UIRect&)
{
}
void UIEventCallback::OnSelectionChanged(UIWidget*)
{
}

// Widgets hold plain pointers, so the object has to leave their lists before its memory goes. The
// tree is walked even for a callback that was never registered, so the cost grows with the tree.
UIEventCallback::~UIEventCallback()
{
    // Only an existing manager can have a root page; making one here (possibly at program exit) would
    // find nothing to walk.
    UIManager* manager = UIManager::Existing();
    if (manager == nullptr || manager->GetRootPage() == nullptr)
        return;
    // The derived part is already destroyed here: a handler called during the walk would run this
    // class's version, not the override.
    RemoveFromTree(manager->GetRootPage(), this);
}
