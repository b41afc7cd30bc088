// The interface through which program code observes widgets: one handler per event, each with a default.
#pragma once

#include "ui/core/UIString.h"
#include "ui/core/UITypes.h"

#include <string_view>

class UIWidget;
struct UIMessage;

// Registered on widgets with UIWidget::AddCallback, which hold it by plain pointer. Unless stated otherwise
// a handler's argument is the widget that fired the event.
class UIEventCallback {
public:
    UIEventCallback() = default;
    UIEventCallback(const UIEventCallback&) = default;
    UIEventCallback& operator=(const UIEventCallback&) = default;

    // A widget is about to handle the message; false consumes it and ends the widget's own handling.
    virtual bool OnMessage(UIWidget* widget, const UIMessage& message);
    virtual void OnShow(UIWidget* widget);
    virtual void OnHide(UIWidget* widget);
    virtual void OnMouseEnter(UIWidget* widget);
    virtual void OnMouseLeave(UIWidget* widget);
    virtual void OnEnable(UIWidget* widget);
    virtual void OnDisable(UIWidget* widget);
    virtual void OnActivate(UIWidget* widget);
    virtual void OnDeactivate(UIWidget* widget);
    virtual void OnGainFocus(UIWidget* widget);
    virtual void OnLoseFocus(UIWidget* widget);
    // The argument is the dragged object, not the widget it was dropped on.
    virtual void OnDragDrop(UIWidget* draggedObject);
    // The user changed a widget value.
    virtual void OnPropertyChanged(UIWidget* widget, std::string_view name, const UIString& value);
    virtual void OnButtonPressed(UIWidget* widget);
    virtual void OnCheckboxSet(UIWidget* widget);
    virtual void OnCheckboxChecked(UIWidget* widget);
    virtual void OnCheckboxUnchecked(UIWidget* widget);
    virtual void OnDropdownboxSelectionChanged(UIWidget* widget);
    virtual void OnGridSelectionChanged(UIWidget* widget);
    virtual void OnListboxSelectionChanged(UIWidget* widget);
    virtual void OnListboxDataChanged(UIWidget* widget);
    virtual void OnListboxDoubleClick(UIWidget* widget);
    virtual void OnPagePacked(UIWidget* widget);
    virtual void OnSliderbarChanged(UIWidget* widget);
    virtual void OnSliderplaneChanged(UIWidget* widget);
    virtual void OnScrollbarChanged(UIWidget* widget);
    virtual void OnTextboxChanged(UIWidget* widget);
    virtual void OnTextboxOverflow(UIWidget* widget);
    virtual void OnTextboxFocusChanged(UIWidget* widget);
    virtual void OnTextboxFocusChanging(UIWidget* widget);
    virtual void OnTabbedPaneChanged(UIWidget* widget);
    virtual void OnPopupMenuItemSelected(UIWidget* widget);
    virtual void OnVolumePageSelectionChanged(UIWidget* widget);
    // The user is moving or resizing the widget; the handler may change the rectangle it will get.
    virtual void OnUserMoveResize(UIWidget* widget, UIRect& rect);
    virtual void OnSelectionChanged(UIWidget* widget);
    // Removes the callback from every widget of the displayed tree (the manager's root page and everything
    // below it). Widgets outside that tree must be told with UIWidget::RemoveCallback before this runs.
    virtual ~UIEventCallback();
};

// An event handler of the kind UIWidget::FireEvent calls.
using UIEventHandler = void (UIEventCallback::*)(UIWidget*);
