// The base of the popup and radial menus: a page of menu-item buttons, one per item of a data source it
// listens to, built again whenever the items change.
#pragma once

#include "ui/core/UIDataSource.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPage.h"

#include <string>
#include <string_view>

class UIButton;
class UIButtonStyle;

class UIItemMenu : public UIPage, public UIEventCallback, public UINotification {
public:
    UIItemMenu() = default;
    // Stops listening to the data source (a menu's own destructor drops it first, rebuilding to empty).
    ~UIItemMenu() override;

    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // The page's link, then the items are built again.
    void Link() override;
    // Items added, removed or changed rebuild the menu; a re-sort does not.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    // Removes the item buttons, then builds them again from the data source.
    virtual void Rebuild() = 0;

    void SetDataSource(UIDataSource* source);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    int GetItemCount() const;
    // The n-th button child, or null.
    UIButton* GetItem(int index) const;
    // The button's position among the button children; -1 when it is not one.
    int IndexOfItem(const UIWidget* button) const;
    const std::string& GetLastSelectedName() const { return m_lastSelectedName; }

    // Makes the widget exactly this size through its limits.
    static void FixSize(UIWidget& widget, const UIPoint& size);
    // A menu-item button of a data item: named after it, labelled with its "Text" ("UNNAMED" without one),
    // enabled by its "Enabled" (true without one), never cloned, with the callback registered.
    static UIButton* MakeItemButton(const UIBaseObject& item, UIEventCallback* callback,
                                    UIButtonStyle* style);

protected:
    // The data source that new items go to: one named "DefaultDataSource" is made first when there is none.
    UIDataSource& DataSourceForNewItems();
    // The data item at the index, or null.
    const UIData* ItemData(int index) const;
    UIObjectList ButtonChildren() const;
    // Removes every child, taking the menu's callback off the buttons.
    void RemoveItemButtons();
    // One button per data item, in order (nothing without a data source).
    void AddItemButtons(UIButtonStyle* style);
    void SetLastSelectedName(const std::string& name) { m_lastSelectedName = name; }

private:
    UIObjectRef<UIDataSource> m_dataSource{this};
    std::string m_lastSelectedName;
};
