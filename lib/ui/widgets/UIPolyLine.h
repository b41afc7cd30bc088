// A chain of points drawn as a line or as a band of a given thickness, optionally textured by an image style.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIImageStyle.h"

#include <vector>

class UIPolyLine : public UIWidget {
public:
    static constexpr int TypeId = UITypePolyLine;

    UIPolyLine();

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "PolyLine"; }
    UIBaseObject* NewInstance() const override { return new UIPolyLine; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    bool CanFocus() const override { return false; }
    bool WantsKeyboardMessage(const UIMessage&) const override { return false; }
    // Takes every message and does nothing with it.
    bool ProcessMessage(const UIMessage&) override { return true; }
    // The band's image style is not a widget style; it serves as the fallback style instead.
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    UIStyle* GetFallbackStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // The band's texture; held by a counted reference so it lives as long as the line draws with it.
    void SetStyle(UIImageStyle* style) { m_style.Set(style); }
    UIImageStyle* GetStyle() const { return m_style.Get(); }
    void SetThickness(float thickness);

    // The points are in widget coordinates; they are not properties and are not written to markup.
    void AddPoint(const UIFloatPoint& point);
    void AddPoints(const std::vector<UIFloatPoint>& points);
    // Before the index, or appended when the index is past the end.
    void InsertPoint(int index, const UIFloatPoint& point);
    void InsertPoints(int index, const std::vector<UIFloatPoint>& points);
    void ClearPoints();
    const std::vector<UIFloatPoint>& GetPoints() const { return m_points; }

private:
    void Rebuild(const UICanvas& canvas);
    // Textured by every fragment of the image style's current frame, or untextured without one.
    void DrawBand(UICanvas& canvas) const;

    UIObjectRef<UIImageStyle> m_style{this};
    float m_thickness = 0.0f;
    std::vector<UIFloatPoint> m_points;
    // A thin line keeps the points (the canvas maps line strips itself); a band keeps four device corners
    // per segment.
    std::vector<UIFloatPoint> m_geometry;
    UIPoint m_builtLocation;
    bool m_geometryStale = true;
};
