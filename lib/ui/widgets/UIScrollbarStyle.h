// The look of scroll bars: bar and thumb strips (start cap, background, end cap) per look, the stops at
// either end, the smallest thumb and the direction.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <array>
#include <cstdint>
#include <memory>

class UIScrollbarStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeScrollbarStyle;

    // Image index = look * 6 + part.
    enum Look : int { LookNormal = 0, LookDisabled = 1, LookPressed = 2 };
    enum Part : int {
        PartStartCap = 0,
        PartBackground = 1,
        PartEndCap = 2,
        PartThumbStartCap = 3,
        PartThumbBackground = 4,
        PartThumbEndCap = 5,
    };
    static constexpr int PartsPerLook = 6;
    static constexpr int ImageCount = 18;

    // Layout values, as the orientation text form reads them.
    static constexpr int32_t LayoutHorizontal = 0;
    static constexpr int32_t LayoutVertical = 1;

    UIScrollbarStyle();
    UIScrollbarStyle(const UIScrollbarStyle&) = delete;
    UIScrollbarStyle& operator=(const UIScrollbarStyle&) = delete;
    ~UIScrollbarStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "ScrollbarStyle"; }
    UIBaseObject* NewInstance() const override { return new UIScrollbarStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // The image at the index; one that is not set gives the Normal image of the same part. Null outside
    // 0-17.
    UIImageStyle* GetImage(int index) const;
    void SetImage(int index, UIImageStyle* image);
    // The index of an image property name (ASCII case ignored), or -1.
    static int FindImageIndex(std::string_view name);

    int32_t GetStartStopOffset() const { return m_startStopOffset; }
    void SetStartStopOffset(int32_t offset) { m_startStopOffset = offset; }
    int32_t GetEndStopOffset() const { return m_endStopOffset; }
    void SetEndStopOffset(int32_t offset) { m_endStopOffset = offset; }
    int32_t GetThumbMinimum() const { return m_thumbMinimum; }
    void SetThumbMinimum(int32_t minimum) { m_thumbMinimum = minimum; }
    // The width a bar of this style takes beside what it scrolls.
    int32_t GetThickness() const { return m_thickness; }
    void SetThickness(int32_t thickness) { m_thickness = thickness; }
    int32_t GetLayout() const { return m_layout; }
    void SetLayout(int32_t layout) { m_layout = layout; }
    bool IsVertical() const { return m_layout == LayoutVertical; }

private:
    int32_t m_startStopOffset = 0;
    int32_t m_endStopOffset = 0;
    int32_t m_thumbMinimum = 5;
    int32_t m_thickness = 16;
    int32_t m_layout = LayoutVertical;
    // Held behind pointers: a reference slot cannot move.
    std::array<std::unique_ptr<UIObjectRef<UIImageStyle>>, ImageCount> m_images;
};
