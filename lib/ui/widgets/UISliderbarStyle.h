// The look of a slider bar: its orientation, the three track images and the thumb image.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

// Describes how a slider bar looks through a layout number and four image references, reached
// either by property name or by index. The property methods work on the same fields as the typed
// getters and setters, so both routes see the same state.
class UISliderbarStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeSliderbarStyle;

    // ImageCount is the array size and the upper bound of the index checks, so a new image goes
    // before it, with a name added at the same position in the name table.
    enum Image : int { StartCap = 0, Background = 1, EndCap = 2, Slider = 3, ImageCount = 4 };
    enum Layout : int { Horizontal = 0, Vertical = 1 };

    UISliderbarStyle() = default;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "SliderbarStyle"; }
    UIBaseObject* NewInstance() const override { return new UISliderbarStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Null for an index outside the four images.
    UIImageStyle* GetImage(int index) const;
    void SetImage(int index, UIImageStyle* image);
    int GetLayout() const { return m_layout; }
    void SetLayout(int layout) { m_layout = layout; }
    bool IsVertical() const { return m_layout == Vertical; }

private:
    int m_layout = Horizontal;
    // Each reference is constructed with this style, so a larger ImageCount needs another entry
    // here.
    UIObjectRef<UIImageStyle> m_images[ImageCount]{
        UIObjectRef<UIImageStyle>(this), UIObjectRef<UIImageStyle>(this), UIObjectRef<UIImageStyle>(this),
        UIObjectRef<UIImageStyle>(this)};
};
