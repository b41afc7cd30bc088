// The UI's drawing destination: turns the library's quads and lines into the engine's batched screen drawing.
#pragma once

#include "ui/core/UICanvas.h"

#include <cstdint>

struct EngineHandle;
struct ScreenVertex;

// Quads go to the engine's per-material screen batches through MyThunk (one draw per texture when flushed),
// lines are drawn at once. The viewport is the engine's. Every frame also sums up what it drew (materials,
// corners, texture coordinates, colours, clip rectangles) into a signature; with drawing off the canvas only
// sums up, so that a frame can tell whether its picture would differ from the one drawn before.
class ScreenCanvas : public UICanvas {
public:
    static constexpr float kDepth = 0.1f;

    explicit ScreenCanvas(UIPoint size = {});

    UIBaseObject* NewInstance() const override { return new ScreenCanvas(GetSizeRef()); }

    // Starts the frame's signature; answers true.
    bool BeginFrame() override;
    // Off: quads, lines and clip rectangles only go into the signature (the clip rectangle is kept here),
    // and nothing reaches the engine.
    void SetDrawing(bool drawing) { m_drawing = drawing; }
    bool IsDrawing() const { return m_drawing; }
    // The sum of what the frame drew so far; equal sums mean the same picture.
    uint64_t GetSignature() const { return m_signature; }
    // The viewport: the batches are flushed first, then the engine's viewport is set (inclusive corners).
    void SetClipRect(const UIRect& rect) override;
    void GetClipRect(UIRect& rect) override;
    // With clip-quads set, quads are clipped to the screen clip rectangle by the engine.
    void SetClipEnabled(bool enabled) override { m_clipQuads = enabled; }
    bool IsClipEnabled() override { return m_clipQuads; }
    // Segments through the canvas transform, without the half-pixel shift, clipped to the clip rectangle.
    void DrawLines(UICanvas* image, int count, const float* segments) override;
    void DrawLineStrip(UICanvas* image, int count, const float* points) override;
    // Corners shifted by half a pixel onto pixel centres, in the source's texture (the fallback texture
    // without a source), in the canvas colour.
    bool DrawQuad(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords) override;
    bool DrawQuadColored(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords,
                         const UIQuadColors& colors) override;
    // Draws the engine's screen batches.
    void Flush() override;

    // The material a quad from this source is drawn with: the texture canvas's own, else the fallback.
    EngineHandle* MaterialFor(UICanvas* image);
    // The material of "ui_null", used without a source or texture; looked up on first need.
    void SetFallback(EngineHandle* fallback)
    {
        m_fallback = fallback;
        m_fallbackKnown = true;
    }
    float GetDepth() const { return m_depth; }

private:
    bool Queue(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords,
               const uint32_t colours[4]);
    void DrawSegment(float x1, float y1, float x2, float y2);
    uint32_t StateColour() const;

    void Sign(const void* bytes, size_t count);

    float m_depth = kDepth;
    bool m_drawing = true;
    uint64_t m_signature = 0;
    UIRect m_clipRect;
    bool m_clipQuads = false;
    EngineHandle* m_fallback = nullptr;
    bool m_fallbackKnown = false;
    bool m_missingReported = false;
};
