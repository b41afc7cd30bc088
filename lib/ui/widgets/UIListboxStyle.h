// The look of list boxes: which way the rows run, and the grid style that paints the row cells under them.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIGridStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <cstdint>

class UIListboxStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeListboxStyle;

    static constexpr int32_t LayoutHorizontal = 0;
    static constexpr int32_t LayoutVertical = 1;

    UIListboxStyle() = default;
    ~UIListboxStyle() override = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "ListboxStyle"; }
    UIBaseObject* NewInstance() const override { return new UIListboxStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "Layout" (an orientation) and "GridStyle" (a path to a grid style; one that does not resolve yet is
    // kept for Link and the reference stays).
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    int32_t GetLayout() const { return m_layout; }
    void SetLayout(int32_t layout) { m_layout = layout; }
    bool IsVertical() const { return m_layout == LayoutVertical; }
    UIGridStyle* GetGridStyle() const { return m_gridStyle.Get(); }
    void SetGridStyle(UIGridStyle* style) { m_gridStyle.Set(style); }

private:
    int32_t m_layout = LayoutVertical;
    UIObjectRef<UIGridStyle> m_gridStyle{this};
};
