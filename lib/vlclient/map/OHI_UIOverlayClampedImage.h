// An icon that stays on the edge of the map while its position lies outside, optionally turned to point at
// where it really is.
#pragma once

#include "vlclient/map/OHI_UIOverlayImage.h"

class OHI_UIOverlayClampedImage : public OHI_UIOverlayImage {
public:
    // 1: within the circle inside the map rectangle; 2: on the line from the map centre to the edge;
    // 3: each axis on its own. Any other mode never clamps.
    enum ClampMode : int32_t { kRound = 1, kTowardsCentre = 2, kPerAxis = 3 };

    explicit OHI_UIOverlayClampedImage(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;
    // The plain image's quad and picture inside the map; on the edge, the edge picture at the clamped place,
    // turned towards the real position when asked.
    UIImageStyle* GetScreenQuad(const OverlayContext& context, OverlayQuad& quad) override;

    // Where the position is drawn, in absolute pixels: the position itself when inside.
    OverlayPoint ClampedPixel(const OverlayContext& context, const OverlayPoint& pixel) const;

    UIImageStyle* edgeImage = nullptr;
    int32_t clampMode = kTowardsCentre;
    bool pointsToTarget = true;
    float pointAngleOffset = 0.0f;
    float edgeInset = 0.0f;
    bool useEdgeBounds = false;
    float edgeBoundsX0 = 0.0f, edgeBoundsX1 = 0.0f, edgeBoundsY0 = 0.0f, edgeBoundsY1 = 0.0f;
};
