// The canvas of the name plates: UI drawing placed at a world point projected onto the screen and scaled
// with its distance from the camera.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "ui/core/UICanvas.h"

#include <cstdint>

struct EngineHandle;

// Everything drawn through it lands around the projected anchor: a corner (x, y) goes to (anchor x + x ×
// scale, anchor y + y × scale). Single-colour quads take the canvas colour with its alpha, textured quads
// keep their own colours. Without a texture the quads use "ui_null".
class NamePlateCanvas : public UICanvas {
public:
    // The scale is 3 over the camera distance, never below this.
    static constexpr float kMinScale = 0.5f;
    static constexpr float kScaleDistance = 3.0f;
    // A point nearer the camera than this draws nothing: it stands over the viewer's own head (another
    // soldier where the player stands), where a plate scaled by its nearness would fill the view.
    static constexpr float kNearestDistance = 1.0f;
    // The anchor rises by 1 over the projected depth, at most this many pixels.
    static constexpr float kMaxRaise = 15.0f;

    NamePlateCanvas();

    UIBaseObject* NewInstance() const override { return new NamePlateCanvas; }

    // Projects the point raised by the height: the anchor, the scale and whether it lies in front of the
    // camera, on screen and not nearer than the nearest distance (false: nothing is to be drawn for it).
    bool Project(const Vector3d& point, float height);

    bool DrawQuad(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords) override;
    bool DrawQuadColored(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords,
                         const UIQuadColors& colors) override;
    // A rectangle in canvas coordinates (from the origin) filled with the colour.
    void FillQuad(const UIColor& colour, float left, float top, float right, float bottom);

    // The colour (its alpha included) and the opacity whose byte becomes the colour's alpha.
    void SetColour(const UIColor& colour);
    UIColor GetColour() const;

    float GetAnchorX() const { return mAnchor[0]; }
    float GetAnchorY() const { return mAnchor[1]; }
    float GetScale() const { return mScale; }
    float GetRawScale() const { return mRawScale; }
    bool IsVisible() const { return mVisible; }

private:
    bool Queue(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords,
               const uint32_t colours[4]);
    EngineHandle* MaterialFor(UICanvas* image);

    float mAnchor[2] = {0.0f, 0.0f};
    // Depth and reciprocal w of the projected anchor, given to every vertex.
    float mDepthArgs[2] = {0.0f, 1.0f};
    float mScale = 1.0f;
    float mRawScale = 1.0f;
    bool mVisible = false;
    EngineHandle* mFallback = nullptr;
    bool mFallbackKnown = false;
};
