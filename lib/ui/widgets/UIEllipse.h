// A circle or arc drawn as a line, or as a ring of a given thickness whose inner edge has its own colour
// and opacity.
#pragma once

#include "ui/core/UIWidget.h"

#include <vector>

class UIEllipse : public UIWidget {
public:
    static constexpr int TypeId = UITypeEllipse;

    UIEllipse();

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Ellipse"; }
    UIBaseObject* NewInstance() const override { return new UIEllipse; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    bool CanFocus() const override { return false; }
    bool WantsKeyboardMessage(const UIMessage&) const override { return false; }
    // Takes every message and does nothing with it.
    bool ProcessMessage(const UIMessage&) override { return true; }
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    void Render(UICanvas& canvas) override;
    // Also the inner edge's colour, which then counts as given, so colour effectors recolour the whole ring.
    void SetColor(const UIColor& color) override;
    // Also the inner edge's opacity.
    void SetOpacity(float opacity) override;

    // Arc angles in turns (1 is a full circle), clockwise on screen from the right-hand side.
    void SetArc(float begin, float end);
    void SetThickness(float thickness);
    // Forces a rebuild of the points at the next draw.
    void MarkGeometryStale() { m_geometryStale = true; }
    // The built geometry: line points, or inner/outer pairs for a ring, in widget coordinates.
    const std::vector<UIFloatPoint>& GetPoints() const { return m_points; }

private:
    void Rebuild(float radius);

    float m_arcBegin = 0.0f;
    float m_arcEnd = 1.0f;
    float m_thickness = 0.0f;
    bool m_innerColorGiven = false;
    UIColor m_innerColor{255, 255, 255, 255};
    float m_innerOpacity = 1.0f;
    bool m_geometryStale = true;
    UIPoint m_builtSize;
    UIPoint m_builtLocation;
    std::vector<UIFloatPoint> m_points;
};
