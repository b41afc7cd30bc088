// The base of the styles that belong to one widget class: the eight state rectangle styles, and the values a
// widget takes from its style when it has none of its own.
#pragma once

#include "ui/core/UIStateRectangleStyles.h"
#include "ui/widgets/UIStyle.h"

#include <memory>

// Sounds ("ShowSound", "HideSound"), event scripts ("OnPress", ...) and event effectors ("OnShowEffector",
// ...) are not fields: they are kept as dynamic properties and read by name through GetProperty, which is
// how a widget reaches them when it has no value of its own.
class UIWidgetStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeWidgetStyle;

    UIWidgetStyle();
    UIWidgetStyle(const UIWidgetStyle&) = delete;
    UIWidgetStyle& operator=(const UIWidgetStyle&) = delete;
    // Detaches the eight state rectangle styles.
    ~UIWidgetStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // The state names first; a path that does not resolve yet is kept as dynamic text until Link.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // The fallback set that buttons and check boxes pass to their background drawing.
    UIStateRectangleStyles& GetStateRectangleStyles() { return *m_rectangleStyles; }
    const UIStateRectangleStyles& GetStateRectangleStyles() const { return *m_rectangleStyles; }

private:
    // Never null while the style lives.
    std::unique_ptr<UIStateRectangleStyles> m_rectangleStyles;
};
