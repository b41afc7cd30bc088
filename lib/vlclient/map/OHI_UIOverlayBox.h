// A rectangle of a map between two world points: an optional stretched picture and a textured border of a
// fixed pixel width, shading from its outer to its inner colour (selection and area frames).
#pragma once

#include "vlclient/map/OHI_UIOverlayRenderedObject.h"

#include <cstdint>

struct EngineHandle;
class UIImageStyle;

// Boxes are never picked: the base's hit tests (false) and its empty placement are kept.
class OHI_UIOverlayBox : public OHI_UIOverlayRenderedObject {
public:
    // Where the border lies: inside the rectangle, outside it, or (any other value) centred on its edge.
    enum Placement : int32_t { kInside = 0, kOutside = 2 };

    explicit OHI_UIOverlayBox(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;
    // The border's shadow, the fill, then the eight border pieces.
    void DrawSelf(UICanvas& canvas, const OverlayContext& context) override;

    // The border between the pixel corners p0 and p1 (in any order), in the two colours; nothing without a
    // border material or its size.
    void DrawBorder(const OverlayPoint& p0, const OverlayPoint& p1, uint32_t outer, uint32_t inner,
                    UICanvas& canvas, const OverlayContext& context);

    EngineHandle* fillMaterial = nullptr;
    UIImageStyle* fillImage = nullptr;
    uint32_t fillColor = 0xFFFFFFFF;
    EngineHandle* borderMaterial = nullptr;
    int32_t borderPlacement = kInside;
    float borderWidth = 1.0f;
    uint32_t outerColor = 0xFFFFFFFF;
    uint32_t innerColor = 0xFFFFFFFF;
    OverlayPoint corner0;
    OverlayPoint corner1;
};

// The band between a rectangle and the same rectangle shrunk by inset on every side (widened where inset is
// negative); an inner rectangle that would turn inside out collapses to its middle line.
OverlayRect InsetRect(const OverlayRect& rect, float inset);
