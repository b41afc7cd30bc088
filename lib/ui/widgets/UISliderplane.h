// A two-dimensional slider: a button knob moved inside a rectangle, whose position maps to a point between
// two limit points (x grows to the right, y grows upward).
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIWidgetStyle.h"

class UIButton;

class UISliderplane : public UIWidget, public UIEventCallback {
public:
    static constexpr int TypeId = UITypeSliderplane;
    // The only type of object "Style" accepts; no class of the library has it.
    static constexpr int StyleTypeId = 54;

    UISliderplane() = default;
    // Lets go of the knob: no longer its callback or parent, and detached.
    ~UISliderplane() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Sliderplane"; }
    UIBaseObject* NewInstance() const override { return new UISliderplane; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Only a button is taken: it replaces the knob, the value becomes the middle of the limits, the knob is
    // placed for it and "OnChange" fires.
    bool AddChild(UIBaseObject* child) override;
    bool RemoveChild(UIBaseObject* child) override;
    void SetFocusChild(UIBaseObject* child) override;
    UIBaseObject* GetChild(std::string_view path) const override;
    void GetChildren(UIObjectList& children) const override;
    int GetChildCount() const override { return m_knob != nullptr ? 1 : 0; }
    void Link() override;
    // A visible knob under the point answers for itself when it takes the point; else the plane.
    UIWidget* GetWidgetFromPoint(const UIPoint& point, bool requireInput) override;
    bool ProcessMessage(const UIMessage& message) override;
    // No class has the style's type, so there is never a widget style.
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    void Render(UICanvas& canvas) override;

    // Clamps each coordinate to its limits; on a change stores it, places the knob and, when fire is set,
    // fires "OnChange".
    void SetValue(const UIPoint& value, bool fire);
    const UIPoint& GetValue() const { return m_value; }
    // Centres the knob on the point (plane coordinates) within its travel; when it moves, the value follows
    // its new place and, when fire is set, "OnChange" fires.
    void MoveKnobTo(const UIPoint& point, bool fire);
    UIPoint GetKnobLocationForValue() const;
    UIPoint GetValueForKnobLocation() const;

    const UIPoint& GetLowerLimit() const { return m_lowerLimit; }
    const UIPoint& GetUpperLimit() const { return m_upperLimit; }
    void SetLowerLimit(const UIPoint& limit) { m_lowerLimit = limit; }
    void SetUpperLimit(const UIPoint& limit) { m_upperLimit = limit; }
    bool IsContinuous() const { return m_continuous; }
    void SetContinuous(bool on) { m_continuous = on; }
    bool IsDragging() const { return m_dragging; }
    UIButton* GetKnob() const { return m_knob; }

private:
    // The plane's size less the knob's, per axis.
    UIPoint Travel() const;
    // Stops holding the knob; it stays alive while someone else holds it.
    void ReleaseKnob();
    void FireChange();

    UIObjectRef<UIBaseObject> m_style{this, StyleTypeId};
    UIPoint m_lowerLimit;
    UIPoint m_upperLimit;
    UIPoint m_value;
    bool m_dragging = false;
    UIButton* m_knob = nullptr;
    bool m_continuous = true;
};
