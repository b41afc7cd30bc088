// The look of radial menus: a button style per compass position, the item metrics, the hover time before
// an item's popup opens and the popups' style.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UIPopupMenuStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <array>
#include <cstdint>
#include <memory>

class UIRadialMenuStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeRadialMenuStyle;

    enum Position : int { NW = 0, N = 1, NE = 2, E = 3, SE = 4, S = 5, SW = 6, W = 7 };

    UIRadialMenuStyle();

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "RadialMenuStyle"; }
    UIBaseObject* NewInstance() const override { return new UIRadialMenuStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // The style references also keep their text among the dynamic properties.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // The base's link, then the eight button styles' and the popup style's.
    void Link() override;

    // The style of a position, falling back to N's; null outside 0..7.
    UIButtonStyle* GetButtonStyle(int position) const;
    void SetButtonStyle(int position, UIButtonStyle* style);
    int32_t GetItemHeight() const { return m_itemHeight; }
    const UIPoint& GetItemMargin() const { return m_itemMargin; }
    int32_t GetItemPopupTimeout() const { return m_itemPopupTimeout; }
    UIPopupMenuStyle* GetItemPopupMenuStyle() const { return m_itemPopupMenuStyle.Get(); }
    void SetItemPopupMenuStyle(UIPopupMenuStyle* style) { m_itemPopupMenuStyle.Set(style); }

private:
    std::array<std::unique_ptr<UIObjectRef<UIButtonStyle>>, 8> m_buttonStyles;
    int32_t m_itemHeight = 16;
    UIPoint m_itemMargin{8, 4};
    int32_t m_itemPopupTimeout = 15;
    UIObjectRef<UIPopupMenuStyle> m_itemPopupMenuStyle{this};
};
