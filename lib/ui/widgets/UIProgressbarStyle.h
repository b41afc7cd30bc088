// The look of a progress bar: orientation, step size, the three track images, the three bar images and
// whether a vertical bar fills from the top.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <cstdint>

class UIProgressbarStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeProgressbarStyle;

    enum Image : int {
        StartCap = 0,
        Background = 1,
        EndCap = 2,
        BarStartCap = 3,
        BarBackground = 4,
        BarEndCap = 5,
        ImageCount = 6,
    };
    enum Layout : int { Horizontal = 0, Vertical = 1 };

    UIProgressbarStyle() = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "ProgressbarStyle"; }
    UIBaseObject* NewInstance() const override { return new UIProgressbarStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Null for an index outside the six images.
    UIImageStyle* GetImage(int index) const;
    void SetImage(int index, UIImageStyle* image);
    int GetLayout() const { return m_layout; }
    void SetLayout(int layout) { m_layout = layout; }
    // As stored; drawing treats a step below 1 as 1.
    int32_t GetStepSize() const { return m_stepSize; }
    void SetStepSize(int32_t step) { m_stepSize = step; }
    bool IsInverted() const { return m_inverted; }
    void SetInverted(bool on) { m_inverted = on; }

private:
    int m_layout = Horizontal;
    int32_t m_stepSize = 1;
    UIObjectRef<UIImageStyle> m_images[ImageCount]{
        UIObjectRef<UIImageStyle>(this), UIObjectRef<UIImageStyle>(this), UIObjectRef<UIImageStyle>(this),
        UIObjectRef<UIImageStyle>(this), UIObjectRef<UIImageStyle>(this), UIObjectRef<UIImageStyle>(this)};
    bool m_inverted = false;
};
