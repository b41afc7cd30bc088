// The drawable overlay item: a lifetime timer that deletes it, a drop shadow, and the two ways of putting a
// picture on a screen quad (an engine material, or a UI image style's current frame).
#pragma once

#include "vlclient/game/DeadlineTimer.h"
#include "vlclient/map/OHI_UIOverlayObject.h"

#include <cstdint>

struct EngineHandle;
class UIImageStyle;

// Quads are screen pixels with corners top-left, top-right, bottom-right, bottom-left; colours are ARGB per
// corner in the same order. A quad wholly off the map rectangle, or without area, makes no drawing call.
class OHI_UIOverlayRenderedObject : public OHI_UIOverlayObject, public DeadlineTimer {
public:
    // Engine quads lie at this depth.
    static constexpr float kQuadDepth = 0.01f;

    explicit OHI_UIOverlayRenderedObject(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;
    void DrawSelf(UICanvas& canvas, const OverlayContext& context) override = 0;
    // The lifetime is up: the item deletes itself, leaving its parent.
    void OnExpired() override;

    // The material drawn over the quad in the canvas's colour, texture corners (0, 0) to (1, 1).
    void DrawMaterialQuad(EngineHandle* material, UICanvas& canvas, const OverlayContext& context,
                          const OverlayQuad& quad);
    void DrawStyleImage(UIImageStyle* image, UICanvas& canvas, const OverlayContext& context,
                        const OverlayQuad& quad);
    // An engine quad with clipping asked for when it crosses the map rectangle or the render target's edge;
    // with flipDiagonal the other diagonal splits it. The canvas is flushed after.
    void DrawTexturedQuad(EngineHandle* material, UICanvas& canvas, const OverlayContext& context,
                          const uint32_t colors[4], const OverlayQuad& quad, const OverlayPoint uvs[4],
                          bool flipDiagonal);
    // The same engine quad without the flush; false when nothing was drawn.
    bool EmitEngineQuad(EngineHandle* material, const OverlayContext& context, const uint32_t colors[4],
                        const OverlayQuad& quad, const OverlayPoint uvs[4], bool flipDiagonal);
    // The image's frame at the game clock's time on the quad, a canvas quad per fragment of the frame, with
    // the canvas clipping on while the quad needs it.
    void DrawStyleImageQuad(UIImageStyle* image, UICanvas& canvas, const OverlayContext& context,
                            const uint32_t colors[4], const OverlayQuad& quad, bool flipDiagonal);
    // The shadow first when there is one (black in the canvas's opacity, moved by the offset), then the
    // material and the image.
    void DrawWithShadow(EngineHandle* material, UIImageStyle* image, UICanvas& canvas,
                        const OverlayContext& context, const OverlayQuad& quad);

    bool hasShadow = false;
    float shadowOffsetX = 1.0f;
    float shadowOffsetY = 1.0f;

protected:
    // Clipping is needed for a quad that crosses the map rectangle, or a corner outside the render target.
    static bool NeedsClip(const OverlayContext& context, const OverlayQuad& quad, int classification);
};
