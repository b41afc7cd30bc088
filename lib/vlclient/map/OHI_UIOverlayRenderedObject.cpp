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

// Puts pictures on screen quads by two routes: an engine quad through MyThunk, or one canvas quad
// per fragment of an image frame. Both routes classify the quad first, give up on class 0 or zero
// area, and share NeedsClip to decide about clipping. The engine route flushes the canvas only
// after a quad was really emitted; the image route flushes once after its fragments.
// DrawWithShadow runs both routes for the shadow, then both again for the picture itself.
const char kClassName[] = "OHI_UIOverlayRenderedObject";

// UI times are ticks of 1/60 s.
int32_t UiTicksNow()
{
    // The product is taken in 64 bits because 32 unsigned bits would overflow after about 71.6
    // million ms, a little under 20 hours. For example, 500 ms gives 30 ticks.
    return static_cast<int32_t>(int64_t(Timer::Instance()->GetMilliseconds()) * 60 / 1000);
}

UIColor ToUiColor(uint32_t argb)
{
    // Each cast keeps the low eight bits after the shift, so 0x80FF4000 becomes a 128, r 255, g
    // 64, b 0.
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
    // A fragment that is not a frame makes the cast null and counts as a leaf, just like a frame
    // without children.
    const auto* frame = dynamic_cast<const UIImageFrame*>(&fragment);
    if (!frame || frame->GetChildCount() == 0) {
        out.push_back(&fragment);
        return;
    }
    // Nested frames are opened depth first in child order, which later becomes the drawing order.
    // Null children are skipped, so the list holds no null pointers.
    for (int i = 0; i < frame->GetChildCount(); ++i)
        if (const UIImageFragment* child = frame->GetFrame(i))
            CollectFragments(*child, out);
}

// The part of the quad a fragment covers: its placed rectangle's share of the frame's, each corner found
// across the quad's sides (top-left, top-right, bottom-right, bottom-left), so that a frame made of pieces
// draws each piece where it lies in the frame.
OverlayQuad FragmentQuad(const OverlayQuad& quad, const UIRect& frame, const UIImageFragment& fragment)
{
    // An empty frame rectangle has no shares to compute and would divide by zero below, so the
    // fragment gets the whole quad.
    const float width = float(frame.right - frame.left), height = float(frame.bottom - frame.top);
    if (width <= 0.0f || height <= 0.0f)
        return quad;
    const UIRect& source = fragment.GetSourceRect();
    const UIPoint& offset = fragment.GetOffset();
    // The offset moves the source rectangle to its place in the frame. With a frame from 0 to 100,
    // a source from 10 to 30 and an offset of 40, s runs from 0.5 to 0.7. Nothing is clamped: a
    // piece reaching past the frame also reaches past the quad.
    const float s0 = float(source.left + offset.x - frame.left) / width;
    const float s1 = float(source.right + offset.x - frame.left) / width;
    const float t0 = float(source.top + offset.y - frame.top) / height;
    const float t1 = float(source.bottom + offset.y - frame.top) / height;
    // Finds the point at share s along the top side and along the bottom side, then goes share t
    // from the first to the second. This keeps pieces joined on rotated or skewed quads too.
    const auto at = [&](float s, float t) {
        const OverlayPoint* c = quad.corners;
        const float top[2] = {c[0].x + (c[1].x - c[0].x) * s, c[0].y + (c[1].y - c[0].y) * s};
        const float bottom[2] = {c[3].x + (c[2].x - c[3].x) * s, c[3].y + (c[2].y - c[3].y) * s};
        return OverlayPoint{top[0] + (bottom[0] - top[0]) * t, top[1] + (bottom[1] - top[1]) * t};
    };
    return {{at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)}};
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
    // The test compares pointers, not text: the argument has to be the one ClassName() returns,
    // since an equal string stored elsewhere need not match.
    return className == kClassName || OHI_UIOverlayObject::IsA(className);
}

void OHI_UIOverlayRenderedObject::OnExpired()
{
    // The object must have been created with new, and whoever triggers the expiry must not touch
    // it after this call returns.
    delete this;
}

bool OHI_UIOverlayRenderedObject::NeedsClip(const OverlayContext&, const OverlayQuad& quad,
                                            int classification)
{
    if (classification == 1)
        return true;
    // Without an engine there is no target size to compare with, so only the classification can
    // ask for clipping.
    Engine3d* engine = Engine3d::Get();
    if (!engine)
        return false;
    const float width = engine->GetScreenWidth();
    const float height = engine->GetScreenHeight();
    // A corner exactly on an edge still counts as inside: x equal to the width needs no clipping.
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
    // An area of exactly zero is refused here, before any vertex is built. The false result also
    // tells DrawTexturedQuad to skip its flush.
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
    // With the flip the vertices go out as corners 1, 2, 3, 0 instead of 0, 1, 2, 3. The outline
    // and its direction stay the same, and each corner keeps its own colour and texture point;
    // only the starting corner moves.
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
    // Like the checks above, this return comes before the canvas is changed, so no early exit can
    // leave clipping switched on.
    if (!image->GetFrameAtTime(UiTicksNow(), frame) || !frame)
        return;
    const bool clip = NeedsClip(context, quad, classification);
    const bool wasClipping = canvas.IsClipEnabled();
    if (clip)
        canvas.SetClipEnabled(true);

    // The canvas takes corners in strip order: top-left, top-right, bottom-left, bottom-right; the flip
    // starts the ring one corner later.
    const int first = flipDiagonal ? 1 : 0;
    // Gives corners 0, 1, 3, 2 without the flip and 1, 2, 0, 3 with it. Positions, colours and
    // texture points must all be read through this same table, or they would no longer belong
    // together.
    const int ring[4] = {first, (first + 1) % 4, (first + 3) % 4, (first + 2) % 4};
    UIQuadPoints corners;
    UIQuadColors cornerColors;
    for (int i = 0; i < 4; ++i)
        cornerColors[size_t(i)] = ToUiColor(colors[ring[i]]);
    std::vector<const UIImageFragment*> fragments;
    CollectFragments(*frame, fragments);
    for (const UIImageFragment* fragment : fragments) {
        // A frame without children comes back from CollectFragments as itself and fills the whole
        // quad, so only real pieces need placing.
        const OverlayQuad piece =
            fragment == frame ? quad : FragmentQuad(quad, frame->GetSourceRect(), *fragment);
        for (int i = 0; i < 4; ++i)
            corners[size_t(i)] = {piece.corners[ring[i]].x, piece.corners[ring[i]].y};
        UICanvas* texture = fragment->GetSource();
        if (!texture)
            continue;
        // The sizes are divisors below, so a texture without extent is skipped and the remaining
        // fragments are still drawn.
        const float width = float(texture->GetWidth());
        const float height = float(texture->GetHeight());
        if (width <= 0.0f || height <= 0.0f)
            continue;
        // Texture points come from the source rectangle alone; the offset affects only the
        // placement. Pixels 64 to 128 of a texture 256 wide give u from 0.25 to 0.5.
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
        // Only red, green and blue are cleared, so the alpha stays. The state has to be popped
        // before the picture is drawn, or the picture would come out black as well.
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
    // Each call returns at once on a null picture, so a caller may pass a material, an image, both
    // or neither.
    DrawMaterialQuad(material, canvas, context, quad);
    DrawStyleImage(image, canvas, context, quad);
}
