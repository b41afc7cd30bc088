// Menu items arranged around a centre: one on top, pairs in rows to the left and right, one at the bottom
// for an even count, each styled by its compass position. Hovering an item opens a popup of its sub-items.
#pragma once

#include "ui/core/UINamespace.h"
#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIItemMenu.h"
#include "ui/widgets/UIPopupMenu.h"
#include "ui/widgets/UIRadialMenuStyle.h"

#include <string_view>

class UIRadialMenu : public UIItemMenu {
public:
    static constexpr int TypeId = UITypeRadialMenu;

    // Registers itself as its own callback and listens to the UI clock.
    UIRadialMenu();
    ~UIRadialMenu() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIItemMenu::IsA(typeId); }
    const char* GetTypeName() const override { return "RadialMenu"; }
    UIBaseObject* NewInstance() const override { return new UIRadialMenu; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }

    // UIEventCallback: hover tracking over the items, the clock while shown, and the selections of the items
    // and of the item popup.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnShow(UIWidget* widget) override;
    void OnHide(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnPopupMenuItemSelected(UIWidget* widget) override;
    // UINotification: data source changes rebuild; clock ticks time the item popup.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    void SetStyle(UIRadialMenuStyle* style);
    void SetPopupDataNamespace(UINamespace* space) { m_popupDataNamespace.Set(space); }
    UIRadialMenuStyle* GetStyle() const { return m_style.Get(); }
    UINamespace* GetPopupDataNamespace() const { return m_popupDataNamespace.Get(); }
    // Creates a data source named "DefaultDataSource" first when there is none.
    void AddItem(std::string_view name, std::string_view text, bool enabled = true);
    // Empties the data source and drops the sub-items.
    void ClearItems();
    // The sub-item data source named after the item, made (with its namespace) when create is set.
    UIDataSource* GetPopupDataSource(std::string_view itemName, bool create);
    UIDataSource* GetItemPopupDataSource(int index, bool create);
    // Adds a sub-item unless the data source already has one of that name, which is returned instead.
    UIData* AddPopupItem(UIDataSource* source, std::string_view name, std::string_view text,
                         bool enabled = true);
    // The child at that index when it is a button.
    UIButton* GetChildButtonAt(int index) const;
    UIPopupMenu* GetItemPopup() const { return m_itemPopup.Get(); }
    int GetOpenItem() const { return m_openItem; }

    // Items only with a style; each takes its button style from its compass position.
    void Rebuild() override;
    void Layout();
    void OpenItemPopup(int index);
    // Replaces the item popup; a new one becomes the front child of the menu's parent page.
    void SetItemPopup(UIPopupMenu* popup);
    // Next to the item, above it for the top row, below it otherwise, kept inside the parent page.
    void PositionItemPopup(int index, UIPopupMenu& popup);

private:
    UIObjectRef<UIRadialMenuStyle> m_style{this};
    int32_t m_hoveredItem = -1;
    int32_t m_hoverTicks = 0;
    int32_t m_lastTick = 0;
    int32_t m_awayTicks = 0;
    int32_t m_openItem = -1;
    UIObjectRef<UIPopupMenu> m_itemPopup{this};
    UIObjectRef<UINamespace> m_popupDataNamespace{this};
    bool m_forwarding = false;
};
