// Screen drawing of the UI: quads into the engine's screen batches, lines straight to the screen.
#include "vlclient/shell/ScreenCanvas.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/ScreenVertex.h"
#include "utils/LogDevice.h"
#include "utils/LogDeviceManager.h"
#include "vlclient/shell/TextureCanvas.h"

namespace {

// Alpha goes in the top byte: r 0x11, g 0x22, b 0x33, a 0x80 gives 0x80112233. Each channel is
// widened to unsigned first, so an alpha of 0x80 or more does not shift into the sign bit of an
// int.
uint32_t Argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}

} // namespace

ScreenCanvas::ScreenCanvas(UIPoint size) : UICanvas(size)
{
}

// FNV-1a over the bytes.
void ScreenCanvas::Sign(const void* bytes, size_t count)
{
    // Carries on from the current signature, so the order of the calls counts as well as their
    // bytes.
    const auto* byte = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        m_signature = (m_signature ^ byte[i]) * 0x100000001B3ull;
}

bool ScreenCanvas::BeginFrame()
{
    UICanvas::BeginFrame();
    // Must be reset each frame, or the sum would depend on the frames before and equal pictures
    // would differ.
    m_signature = 0xCBF29CE484222325ull;
    // Takes over the engine's viewport as the starting clip rectangle; without an engine the
    // previous one stays.
    if (Engine3d* engine = Engine3d::Get())
        engine->GetViewport(m_clipRect.left, m_clipRect.top, m_clipRect.right, m_clipRect.bottom);
    return true;
}

void ScreenCanvas::SetClipRect(const UIRect& rect)
{
    const int32_t corners[4] = {rect.left, rect.top, rect.right, rect.bottom};
    // Signed before the drawing test, so a frame that only sums up gets the same signature as one
    // that draws.
    Sign(corners, sizeof corners);
    m_clipRect = rect;
    if (!m_drawing)
        return;
    // Quads queued so far belong to the old viewport. They have to be drawn before it changes, or
    // they would appear under the new one.
    if (MyThunk* thunk = MyThunk::Get())
        thunk->RenderScreenPipelines();
    if (Engine3d* engine = Engine3d::Get())
        engine->SetViewport(rect.left, rect.top, rect.right, rect.bottom);
}

void ScreenCanvas::GetClipRect(UIRect& rect)
{
    Engine3d* engine = Engine3d::Get();
    // With drawing off SetClipRect does not touch the engine's viewport, so only the kept
    // rectangle is current.
    if (!m_drawing || engine == nullptr)
        rect = m_clipRect;
    else
        engine->GetViewport(rect.left, rect.top, rect.right, rect.bottom);
}

// The colour is read at the time of the call and stored in the vertices, so a later change of
// state does not recolour quads already queued.
uint32_t ScreenCanvas::StateColour() const
{
    const UICanvasState& state = GetState();
    return Argb(state.colorR, state.colorG, state.colorB, state.colorA);
}

void ScreenCanvas::DrawSegment(float x1, float y1, float x2, float y2)
{
    const UICanvasState& state = GetState();
    const float* m = state.transform;
    // The transform is two rows of three, with the offset last in each: {2, 0, 10, 0, 2, 5} takes
    // (3, 4) to (16, 13).
    float ax = x1 * m[0] + y1 * m[1] + m[2];
    float ay = x1 * m[3] + y1 * m[4] + m[5];
    float bx = x2 * m[0] + y2 * m[1] + m[2];
    float by = x2 * m[3] + y2 * m[4] + m[5];
    // A rejected segment returns before signing and leaves the signature as it was.
    if (!state.clipOff && !ClipSegment(ax, ay, bx, by, state.ClipRect()))
        return;
    const uint32_t colour = StateColour();
    ScreenVertex line[2];
    line[0] = {ax, ay, m_depth, 1.0f, colour, 0.0f, 0.0f};
    line[1] = {bx, by, m_depth, 1.0f, colour, 0.0f, 0.0f};
    Sign(line, sizeof line);
    MyThunk* thunk = MyThunk::Get();
    if (m_drawing && thunk != nullptr)
        thunk->DrawScreenLineStrip(2, line);
}

void ScreenCanvas::DrawLines(UICanvas*, int count, const float* segments)
{
    if (segments == nullptr)
        return;
    // Each segment takes four floats, so the array must hold 4 * count of them.
    for (int i = 0; i < count; ++i) {
        const float* s = segments + 4 * i;
        DrawSegment(s[0], s[1], s[2], s[3]);
    }
}

void ScreenCanvas::DrawLineStrip(UICanvas*, int count, const float* points)
{
    if (points == nullptr)
        return;
    // Here count is in points of two floats: three points give two segments, and fewer than two
    // give none. The bound keeps p[2] and p[3] inside the array.
    for (int i = 0; i + 1 < count; ++i) {
        const float* p = points + 2 * i;
        DrawSegment(p[0], p[1], p[2], p[3]);
    }
}

EngineHandle* ScreenCanvas::MaterialFor(UICanvas* image)
{
    // A null image fails the cast and gets the fallback. For a texture canvas its own answer is
    // final, even when null.
    if (auto* texture = dynamic_cast<TextureCanvas*>(image))
        return texture->ResolveTexture();
    if (!m_fallbackKnown) {
        // Set before the lookup, so it is tried only once, even when there is no thunk or no such
        // texture; SetFallback can still supply one later.
        m_fallbackKnown = true;
        if (MyThunk* thunk = MyThunk::Get())
            m_fallback = thunk->GetMaterial(InternedName(TextureCanvasFactory::kFallbackTexture));
    }
    return m_fallback;
}

bool ScreenCanvas::Queue(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords,
                         const uint32_t colours[4])
{
    MyThunk* thunk = MyThunk::Get();
    if (thunk == nullptr)
        return false;
    EngineHandle* material = MaterialFor(image);
    if (material == nullptr) {
        // Neither the texture nor "ui_null" exists: nothing to draw with.
        if (!m_missingReported) {
            // Stays set for the life of the canvas, so the log gets one line instead of one for
            // each quad.
            m_missingReported = true;
            LogDeviceManager* logs = LogDeviceManager::Instance();
            LogDevice::Log(logs ? logs->GetDefaultDevice() : nullptr, LOG_ERROR, "UI", "ScreenCanvas",
                           "No texture and no \"%s\" texture: UI quads are not drawn",
                           TextureCanvasFactory::kFallbackTexture);
        }
        return false;
    }
    ScreenVertex vertices[4];
    // The corners are used as passed, without the state's transform that DrawSegment applies; a
    // corner at 10 lands at 9.5.
    for (int k = 0; k < 4; ++k)
        vertices[k] = {corners[k].x - 0.5f, corners[k].y - 0.5f, m_depth,       m_depth,
                       colours[k],          texCoords[k].x,      texCoords[k].y};
    // The material's address is signed, not the contents of its texture.
    Sign(&material, sizeof material);
    Sign(vertices, sizeof vertices);
    // The clip flag is part of what the engine is told to draw, so a change of it alone must
    // change the signature.
    Sign(&m_clipQuads, sizeof m_clipQuads);
    if (m_drawing)
        thunk->DrawScreenQuadRotated(material, vertices[0], vertices[1], vertices[2], vertices[3],
                                     m_clipQuads);
    return true;
}

bool ScreenCanvas::DrawQuad(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords)
{
    const uint32_t colour = StateColour();
    const uint32_t colours[4] = {colour, colour, colour, colour};
    // The result is dropped: the answer is true even when there was no thunk or material to draw
    // with.
    Queue(image, corners, texCoords, colours);
    return true;
}

bool ScreenCanvas::DrawQuadColored(UICanvas* image, const UIQuadPoints& corners,
                                   const UIQuadPoints& texCoords, const UIQuadColors& colors)
{
    // The four corner colours replace the canvas colour, which is not consulted here.
    uint32_t colours[4];
    for (int k = 0; k < 4; ++k)
        colours[k] = Argb(colors[k].r, colors[k].g, colors[k].b, colors[k].a);
    Queue(image, corners, texCoords, colours);
    return true;
}

void ScreenCanvas::Flush()
{
    UICanvas::Flush();
    // With drawing off this canvas has queued nothing, so the engine's batches are left alone.
    if (!m_drawing)
        return;
    if (MyThunk* thunk = MyThunk::Get())
        thunk->RenderScreenPipelines();
}
