// One background picture of a map: a tile whose outer edges fade out on the outermost tiles of the grid.
#pragma once

#include "vlclient/map/OHI_UIOverlayImage.h"

class OHI_UIOverlayMapTile : public OHI_UIOverlayImage {
public:
    // Texture corners half a texel of a 257-texel picture in from each edge, so neighbours do not bleed.
    static constexpr float kTexelInset = 0.0019455253f;
    static constexpr float kTexelFar = 0.9980545f;

    explicit OHI_UIOverlayMapTile(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;
    // The quad with transparent corners on the grid's outer edges, no shadow.
    void DrawSelf(UICanvas& canvas, const OverlayContext& context) override;

    // The corner colours (top-left, top-right, bottom-right, bottom-left) for a colour, and whether the
    // other diagonal splits the quad.
    void CornerColors(uint32_t color, uint32_t out[4]) const;
    bool FlipsDiagonal() const;

    // 0 for the first column (row), 2 for the last, 1 otherwise.
    int32_t columnEdge = 1;
    int32_t rowEdge = 1;
};
