// A frame-and-fill look of nine image parts laid around and inside a rectangle of any size, tiled or
// stretched per part, with a tint and an opacity over the whole: what widget backgrounds draw.
#pragma once

#include "ui/core/UITypes.h"
#include "ui/widgets/UIStyle.h"

#include <array>
#include <cstdint>

class UICanvas;
class UIImageStyle;

class UIRectangleStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeRectangleStyle;

    enum PartIndex : int {
        North = 0,
        South = 1,
        East = 2,
        West = 3,
        Center = 4,
        NorthEast = 5,
        NorthWest = 6,
        SouthEast = 7,
        SouthWest = 8,
        PartCount = 9,
    };
    // Indices of the stretch and shrink flags.
    enum FlagIndex : int {
        FlagNorth = 0,
        FlagSouth = 1,
        FlagEast = 2,
        FlagWest = 3,
        FlagCenterH = 4,
        FlagCenterV = 5,
        FlagCount = 6,
    };

    UIRectangleStyle() = default;
    UIRectangleStyle(const UIRectangleStyle&) = delete;
    UIRectangleStyle& operator=(const UIRectangleStyle&) = delete;
    // Detaches the nine parts.
    ~UIRectangleStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "RectangleStyle"; }
    UIBaseObject* NewInstance() const override { return new UIRectangleStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Draws the frame over (0, 0, size) from the canvas's present origin: the centre, then the corners that
    // have both borders beside them, then the edges. The ticks animate the parts. The canvas state and scale
    // are as before afterwards. Virtual so that tests can watch it.
    virtual void Render(int32_t ticks, UICanvas& canvas, const UIPoint& size) const;

    // The image of a part, or null (also for an index out of range).
    UIImageStyle* GetPart(int index) const;
    // Attaches the new image and detaches the old one; ignored out of range.
    void SetPart(int index, UIImageStyle* image);
    bool GetStretch(int flag) const { return flag >= 0 && flag < FlagCount && m_stretch[flag]; }
    void SetStretch(int flag, bool on);
    bool GetShrink(int flag) const { return flag >= 0 && flag < FlagCount && m_shrink[flag]; }
    void SetShrink(int flag, bool on);
    const UIColor& GetColor() const { return m_color; }
    // The alpha byte is set to 255 and not used.
    void SetColor(const UIColor& color) { m_color = {color.r, color.g, color.b, 255}; }
    float GetOpacity() const { return m_opacity; }
    void SetOpacity(float opacity) { m_opacity = opacity; }

    // Draws one part over an area, tiled from its corner: columns and rows of 0 mean as many as the image
    // needs (the last one cut), 1 means one piece. A squeezed last column or row is scaled to the space left
    // instead of cut. Parts and areas without width or height draw nothing.
    static void DrawPart(const UIImageStyle& image, int32_t ticks, UICanvas& canvas, const UIPoint& corner,
                         const UIPoint& area, int32_t columns, int32_t rows, bool squeezeLastColumn,
                         bool squeezeLastRow);

private:
    std::array<UIImageStyle*, PartCount> m_parts{};
    std::array<bool, FlagCount> m_stretch{};
    std::array<bool, FlagCount> m_shrink{};
    UIColor m_color{255, 255, 255, 255};
    float m_opacity = 1.0f;
};
