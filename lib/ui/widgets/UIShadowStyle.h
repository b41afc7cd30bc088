// The drop shadow of drawn text: colour, offset, opacity and whether it is drawn at all.
#pragma once

#include "ui/core/UITypes.h"
#include "ui/widgets/UIStyle.h"

// Holds four independent values, by default a black shadow at full opacity, offset by one on both
// axes. The setters only store, and the property methods read and write the same fields as text.
class UIShadowStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeShadowStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "ShadowStyle"; }
    // Starts from the defaults below; nothing is copied from this object.
    UIBaseObject* NewInstance() const override { return new UIShadowStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    const UIColor& GetColor() const { return m_color; }
    void SetColor(const UIColor& color) { m_color = color; }
    const UIPoint& GetOffset() const { return m_offset; }
    void SetOffset(const UIPoint& offset) { m_offset = offset; }
    float GetOpacity() const { return m_opacity; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    bool GetRenderShadow() const { return m_renderShadow; }
    void SetRenderShadow(bool on) { m_renderShadow = on; }

private:
    UIColor m_color = UIColor::black;
    UIPoint m_offset{1, 1};
    float m_opacity = 1.0f;
    // Separate from the opacity, so switching the shadow off and on again keeps its colour, offset
    // and opacity.
    bool m_renderShadow = true;
};
