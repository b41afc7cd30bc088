// The drawable overlay item: a lifetime timer that deletes it, a drop shadow, and the two ways of putting a
// picture on a screen quad (an engine material, or a UI image style's current frame).
#include "vlclient/map/OHI_UIOverlayRenderedObject.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/ScreenVertex.h"
#include "ui/core/UICanvas.h"
#include "ui/widgets/UIImageFrame.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/Timer.h"

#include <vector>

namespace {

const char kClassName[] = "OHI_UIOverlayRenderedObject";

// UI times are ticks of 1/60 s.
int32_t UiTicksNow()
{
    return static_cast<int32_t>(int64_t(Timer::Instance()->GetMilliseconds()) * 60 / 1000);
}

UIColor ToUiColor(uint32_t argb)
{
    UIColor color;
    color.a = uint8_t(argb >> 24);
    color.r = uint8_t(argb >> 16);
    color.g = uint8_t(argb >> 8);
    color.b = uint8_t(argb);
    return color;
}

// A frame's pieces: the frame itself when it has no children, else its child fragments.
void CollectFragments(const UIImageFragment& fragment, std::vector<const UIImageFragment*>& out)
{
    const auto* frame = dynamic_cast<const UIImageFrame*>(&fragment);
    if (!frame || frame->GetChildCount() == 0) {
        out.push_back(&fragment);
        return;
    }
    for (int i = 0; i < frame->GetChildCount(); ++i)
        if (const UIImageFragment* child = frame->GetFrame(i))
            CollectFragments(*child, out);
}

} // namespace

OHI_UIOverlayRenderedObject::OHI_UIOverlayRenderedObject(OHI_UIOverlayObject* parent, bool enabled)
    : OHI_UIOverlayObject(parent, enabled)
{
}

const char* OHI_UIOverlayRenderedObject::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayRenderedObject::IsA(const char* className) const
{
    return className == kClassName || OHI_UIOverlayObject::IsA(className);
}

void OHI_UIOverlayRenderedObject::OnExpired()
{
    delete this;
}

bool OHI_UIOverlayRenderedObject::NeedsClip(const OverlayContext&, const OverlayQuad& quad,
                                            int classification)
{
    if (classification == 1)
        return true;
    Engine3d* engine = Engine3d::Get();
    if (!engine)
        return false;
    const float width = engine->GetScreenWidth();
    const float height = engine->GetScreenHeight();
    for (const OverlayPoint& corner : quad.corners)
        if (corner.x < 0.0f || corner.x > width || corner.y < 0.0f || corner.y > height)
            return true;
    return false;
}

void OHI_UIOverlayRenderedObject::DrawMaterialQuad(EngineHandle* material, UICanvas& canvas,
                                                   const OverlayContext& context, const OverlayQuad& quad)
{
    if (!material)
        return;
    const uint32_t color = CanvasColor(canvas);
    const uint32_t colors[4] = {color, color, color, color};
    const OverlayPoint uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    DrawTexturedQuad(material, canvas, context, colors, quad, uvs, false);
}

void OHI_UIOverlayRenderedObject::DrawStyleImage(UIImageStyle* image, UICanvas& canvas,
                                                 const OverlayContext& context, const OverlayQuad& quad)
{
    if (!image)
        return;
    const uint32_t color = CanvasColor(canvas);
    const uint32_t colors[4] = {color, color, color, color};
    DrawStyleImageQuad(image, canvas, context, colors, quad, false);
}

void OHI_UIOverlayRenderedObject::DrawTexturedQuad(EngineHandle* material, UICanvas& canvas,
                                                   const OverlayContext& context, const uint32_t colors[4],
                                                   const OverlayQuad& quad, const OverlayPoint uvs[4],
                                                   bool flipDiagonal)
{
    if (EmitEngineQuad(material, context, colors, quad, uvs, flipDiagonal))
        canvas.Flush();
}

bool OHI_UIOverlayRenderedObject::EmitEngineQuad(EngineHandle* material, const OverlayContext& context,
                                                 const uint32_t colors[4], const OverlayQuad& quad,
                                                 const OverlayPoint uvs[4], bool flipDiagonal)
{
    if (!material)
        return false;
    const int classification = context.ClassifyQuad(quad);
    MyThunk* thunk = MyThunk::Get();
    if (classification == 0 || !thunk || QuadArea(quad) == 0.0f)
        return false;
    ScreenVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = quad.corners[i].x;
        vertices[i].y = quad.corners[i].y;
        vertices[i].z = kQuadDepth;
        vertices[i].colour = colors[i];
        vertices[i].u = uvs[i].x;
        vertices[i].v = uvs[i].y;
    }
    const int first = flipDiagonal ? 1 : 0;
    thunk->DrawScreenQuad(material, vertices[first], vertices[(first + 1) % 4], vertices[(first + 2) % 4],
                          vertices[(first + 3) % 4], NeedsClip(context, quad, classification));
    return true;
}

void OHI_UIOverlayRenderedObject::DrawStyleImageQuad(UIImageStyle* image, UICanvas& canvas,
                                                     const OverlayContext& context, const uint32_t colors[4],
                                                     const OverlayQuad& quad, bool flipDiagonal)
{
    if (!image)
        return;
    const int classification = context.ClassifyQuad(quad);
    if (classification == 0 || QuadArea(quad) == 0.0f)
        return;
    const UIImageFrame* frame = nullptr;
    if (!image->GetFrameAtTime(UiTicksNow(), frame) || !frame)
        return;
    const bool clip = NeedsClip(context, quad, classification);
    const bool wasClipping = canvas.IsClipEnabled();
    if (clip)
        canvas.SetClipEnabled(true);

    // The canvas takes corners in strip order: top-left, top-right, bottom-left, bottom-right; the flip
    // starts the ring one corner later.
    const int first = flipDiagonal ? 1 : 0;
    const int ring[4] = {first, (first + 1) % 4, (first + 3) % 4, (first + 2) % 4};
    UIQuadPoints corners;
    UIQuadColors cornerColors;
    for (int i = 0; i < 4; ++i) {
        corners[size_t(i)] = {quad.corners[ring[i]].x, quad.corners[ring[i]].y};
        cornerColors[size_t(i)] = ToUiColor(colors[ring[i]]);
    }
    std::vector<const UIImageFragment*> fragments;
    CollectFragments(*frame, fragments);
    for (const UIImageFragment* fragment : fragments) {
        UICanvas* texture = fragment->GetSource();
        if (!texture)
            continue;
        const float width = float(texture->GetWidth());
        const float height = float(texture->GetHeight());
        if (width <= 0.0f || height <= 0.0f)
            continue;
        const UIRect& source = fragment->GetSourceRect();
        const float u0 = float(source.left) / width, u1 = float(source.right) / width;
        const float v0 = float(source.top) / height, v1 = float(source.bottom) / height;
        const OverlayPoint ringUv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        UIQuadPoints texCoords;
        for (int i = 0; i < 4; ++i)
            texCoords[size_t(i)] = {ringUv[ring[i]].x, ringUv[ring[i]].y};
        canvas.DrawQuadColored(texture, corners, texCoords, cornerColors);
    }
    if (clip)
        canvas.SetClipEnabled(wasClipping);
    canvas.Flush();
}

void OHI_UIOverlayRenderedObject::DrawWithShadow(EngineHandle* material, UIImageStyle* image,
                                                 UICanvas& canvas, const OverlayContext& context,
                                                 const OverlayQuad& quad)
{
    if (hasShadow) {
        canvas.PushState();
        UICanvasState& state = canvas.GetState();
        state.colorR = state.colorG = state.colorB = 0;
        OverlayQuad shadow = quad;
        for (OverlayPoint& corner : shadow.corners)
            corner = PointAdd(corner, shadowOffsetX, shadowOffsetY);
        DrawMaterialQuad(material, canvas, context, shadow);
        DrawStyleImage(image, canvas, context, shadow);
        canvas.PopState();
    }
    DrawMaterialQuad(material, canvas, context, quad);
    DrawStyleImage(image, canvas, context, quad);
}
