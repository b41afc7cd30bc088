// The name plates' projecting canvas.
#include "vlclient/hud/NamePlateCanvas.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenVertex.h"
#include "vlclient/shell/TextureCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Packs alpha into the top byte, then red, green and blue: a 255, r 255, g 128, b 0 gives
// 0xFFFF8000.
uint32_t Argb(const UIColor& c)
{
    return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
}

} // namespace

NamePlateCanvas::NamePlateCanvas()
{
    // A text 1000 wide drawn at the origin is centred on the anchor.
    Translate(-500, 0);
}

// Fixes the anchor, scale and depth that Queue applies to every later quad, so it must succeed
// before anything is drawn for a plate.
bool NamePlateCanvas::Project(const Vector3d& point, float height)
{
    // Cleared first so that each early return leaves Queue refusing quads instead of drawing at
    // the previous point's anchor.
    mVisible = false;
    Engine3d* engine = Engine3d::Get();
    if (engine == nullptr)
        return false;
    const Vector3d raised{point.x, point.y, point.z + height};
    ProjectedPoint projected;
    bool onScreen = false;
    const float reciprocalDepth = engine->ProjectToScreen(&raised, &projected, &onScreen);
    // Written as a negated comparison so that a NaN is rejected too; the distance test below does
    // the same.
    if (!onScreen || !(reciprocalDepth > 0.0f))
        return false;

    Vector3d camera;
    engine->GetCameraPosition(camera);
    const float dx = raised.x - camera.x, dy = raised.y - camera.y, dz = raised.z - camera.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(distance >= kNearestDistance))
        return false;
    // The scale falls with distance: at twice kScaleDistance the raw value is 0.5. Only mScale has
    // the lower bound; mRawScale keeps the unbounded value.
    mRawScale = kScaleDistance / distance;
    mScale = std::max(mRawScale, kMinScale);

    // The lift towards smaller y is the reciprocal of the projected z, capped at kMaxRaise. A zero
    // or negative z takes the cap, which also avoids dividing by zero.
    const float raise = projected.z > 0.0f ? std::min(1.0f / projected.z, kMaxRaise) : kMaxRaise;
    mAnchor[0] = projected.x;
    mAnchor[1] = projected.y - raise;
    mDepthArgs[0] = projected.z;
    mDepthArgs[1] = reciprocalDepth;
    mVisible = true;
    return true;
}

// Stored in the canvas state, where DrawQuad picks it up; DrawQuadColored and FillQuad bring their
// own colours and ignore it.
void NamePlateCanvas::SetColour(const UIColor& colour)
{
    UICanvasState& state = GetState();
    state.colorR = colour.r;
    state.colorG = colour.g;
    state.colorB = colour.b;
    state.colorA = colour.a;
}

UIColor NamePlateCanvas::GetColour() const
{
    const UICanvasState& state = GetState();
    return {state.colorR, state.colorG, state.colorB, state.colorA};
}

EngineHandle* NamePlateCanvas::MaterialFor(UICanvas* image)
{
    if (auto* texture = dynamic_cast<TextureCanvas*>(image))
        return texture->ResolveTexture();
    // Looked up once and kept even when the result is null, so a missing material isn't requested
    // again for each quad. Queue checks for the thunk before it calls here.
    if (!mFallbackKnown) {
        mFallbackKnown = true;
        if (MyThunk* thunk = MyThunk::Get())
            mFallback = thunk->GetMaterial(InternedName(TextureCanvasFactory::kFallbackTexture));
    }
    return mFallback;
}

bool NamePlateCanvas::Queue(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords,
                            const uint32_t colours[4])
{
    MyThunk* thunk = MyThunk::Get();
    if (!mVisible || thunk == nullptr)
        return false;
    EngineHandle* material = MaterialFor(image);
    if (material == nullptr)
        return false;
    ScreenVertex vertices[4];
    // Corners are scaled about the anchor: with anchor x 400 and scale 0.5, a corner at x -100
    // lands at 350. All four share the anchor's depth.
    for (int k = 0; k < 4; ++k)
        vertices[k] = {mAnchor[0] + corners[k].x * mScale,
                       mAnchor[1] + corners[k].y * mScale,
                       mDepthArgs[0],
                       mDepthArgs[1],
                       colours[k],
                       texCoords[k].x,
                       texCoords[k].y};
    thunk->DrawScreenQuadRotated(material, vertices[0], vertices[1], vertices[2], vertices[3], false);
    return true;
}

bool NamePlateCanvas::DrawQuad(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords)
{
    const uint32_t colour = Argb(GetColour());
    const uint32_t colours[4] = {colour, colour, colour, colour};
    return Queue(image, corners, texCoords, colours);
}

bool NamePlateCanvas::DrawQuadColored(UICanvas* image, const UIQuadPoints& corners,
                                      const UIQuadPoints& texCoords, const UIQuadColors& colors)
{
    uint32_t colours[4];
    for (int k = 0; k < 4; ++k)
        colours[k] = Argb(colors[k]);
    return Queue(image, corners, texCoords, colours);
}

void NamePlateCanvas::FillQuad(const UIColor& colour, float left, float top, float right, float bottom)
{
    UIQuadPoints corners{{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
    // Queue adds only the scale and anchor, so the canvas transform has to be applied here.
    for (UIFloatPoint& corner : corners)
        TransformPoint(corner.x, corner.y);
    const uint32_t argb = Argb(colour);
    const uint32_t colours[4] = {argb, argb, argb, argb};
    // A null image makes MaterialFor choose the fallback material.
    Queue(nullptr, corners, UIQuadPoints{}, colours);
}
