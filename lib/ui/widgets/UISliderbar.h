// An integer value between two limits, shown as a thumb on a three-part track and set by pressing and
// dragging on it.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UISliderbarStyle.h"

class UISliderbar : public UIWidget {
public:
    static constexpr int TypeId = UITypeSliderbar;

    UISliderbar() = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Sliderbar"; }
    UIBaseObject* NewInstance() const override { return new UISliderbar; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Button down presses, mouse moves drag while pressed, button up releases. Without a style nothing is
    // consumed; without a thumb image everything is, and nothing happens.
    bool ProcessMessage(const UIMessage& message) override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // Clamps the value to the limits (lower first); when it changes, stores it and, when fire is set, fires
    // "OnChange".
    void SetValue(int32_t value, bool fire);
    int32_t GetValue() const { return m_value; }
    // Each limit pushes the other one along when they would cross, and pulls the value in with an
    // "OnChange" when it lies beyond.
    void SetUpperLimit(int32_t limit);
    void SetLowerLimit(int32_t limit);
    int32_t GetLowerLimit() const { return m_lowerLimit; }
    int32_t GetUpperLimit() const { return m_upperLimit; }
    bool IsContinuous() const { return m_continuous; }
    void SetContinuous(bool on) { m_continuous = on; }
    bool IsDragging() const { return m_dragging; }
    UISliderbarStyle* GetStyle() const { return m_style.Get(); }
    void SetStyle(UISliderbarStyle* style) { m_style.Set(style); }
    // One drag step to the pointer (widget coordinates); force fires "OnChange" on a change even when the
    // slider is not continuous.
    void DragTo(const UIPoint& point, bool force);

private:
    bool IsVertical() const { return m_style && m_style->IsVertical(); }
    int32_t AlongAxis(const UIPoint& point) const { return IsVertical() ? point.y : point.x; }
    int32_t ThumbLength() const;
    // The widget's length along the axis less the thumb's; 0 or less leaves the value at the lower limit.
    int32_t TrackLength() const;
    int64_t Range() const { return int64_t{m_upperLimit} - m_lowerLimit; }
    // Stores the clamped value when it differs; true when it changed.
    bool StoreClamped(int64_t value);
    void FireChange();
    void Press(const UIPoint& point);
    void Release();

    UIObjectRef<UISliderbarStyle> m_style{this};
    int32_t m_lowerLimit = 0;
    int32_t m_upperLimit = 0;
    int32_t m_value = 0;
    bool m_dragging = false;
    int32_t m_dragStartCoordinate = 0;
    int64_t m_dragStartValue = 0;
    bool m_continuous = true;
};
