// The drawing surface of the UI library: the drawing state (origin, transform, clip, colour, opacity) with
// its stack, blit geometry, and the device primitives that concrete canvases implement.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UITypes.h"

#include <array>
#include <cstdint>
#include <vector>

// Four points in the order top-left, top-right, bottom-left, bottom-right.
using UIQuadPoints = std::array<UIFloatPoint, 4>;
using UIQuadColors = std::array<UIColor, 4>;

struct UICanvasState {
    int32_t originX = 0;
    int32_t originY = 0;
    // Rows (m00 m01 m02), (m10 m11 m12), (m20 m21 m22): canvas to device coordinates, translation in
    // column 2.
    float transform[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t clipLeft = -2147483;
    int32_t clipTop = -2147483;
    int32_t clipRight = 2147483;
    int32_t clipBottom = 2147483;
    uint8_t colorR = 255;
    uint8_t colorG = 255;
    uint8_t colorB = 255;
    // Derived from the opacity; see SetOpacity.
    uint8_t colorA = 255;
    float opacity = 1.0f;
    // The clip rectangle is not applied (a rotation is in effect).
    bool clipOff = false;
    // A rotation is in effect; mirrored to the device through UICanvas::SetTransformActive.
    bool transformActive = false;

    // Stores the opacity and recomputes the alpha byte: 255 at 1 or more, 0 at 0 or less, else rounded.
    void SetOpacity(float value);
    // The clip rectangle in canvas coordinates.
    UIRect ClipRect() const { return {clipLeft, clipTop, clipRight, clipBottom}; }
};

class UICanvas : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeCanvas;

    explicit UICanvas(UIPoint size = {});
    UICanvas(const UICanvas&) = delete;
    UICanvas& operator=(const UICanvas&) = delete;
    // Detaches the render target.
    ~UICanvas() override;

    bool IsA(int typeId) const override;
    const char* GetTypeName() const override;

    // True when no render target is set; a canvas that uses render targets answers for them.
    virtual bool IsRenderTargetReady();
    // Attaches the new target and detaches the old one.
    virtual void SetRenderTarget(UIBaseObject* target);
    virtual UIBaseObject* GetRenderTarget() const;
    // Resets the flush count; false when the frame cannot be drawn.
    virtual bool BeginFrame();
    virtual void EndFrame();
    virtual void SetSize(const UIPoint& size);
    virtual const UIPoint& GetSizeRef() const;
    // A texture canvas loads its image on first use of these three.
    virtual void GetSize(UIPoint& size);
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();
    // Device clipping, in device coordinates; the base canvas has none.
    virtual void SetClipRect(const UIRect& rect);
    virtual void GetClipRect(UIRect& rect);
    virtual void SetClipEnabled(bool enabled);
    virtual bool IsClipEnabled();
    // Blits the source rectangle at the source point, of the given size, to the destination point (relative
    // to the origin), clipped to the clip rectangle unless clipOff is set; a null source fills with the state
    // colour. False when nothing is visible; otherwise DrawQuad's answer.
    virtual bool BltFrom(UICanvas* source, const UIPoint& sourcePoint, const UIPoint& destination,
                         const UIPoint& size);
    // Fills the rectangle (relative to the origin) with the colour, through BltFrom.
    virtual bool FillRect(const UIColor& color, const UIRect& rect);
    // Segments of four floats x1, y1, x2, y2 in canvas coordinates, drawn in the state colour.
    virtual void DrawLines(UICanvas* image, int count, const float* segments);
    // count points as pairs of floats, giving count - 1 segments.
    virtual void DrawLineStrip(UICanvas* image, int count, const float* points);
    // Corners already transformed to device coordinates; a null image is untextured.
    virtual bool DrawQuadColored(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords,
                                 const UIQuadColors& colors);
    virtual bool DrawQuad(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords);
    // Submits what has been batched; the base counts the calls since BeginFrame.
    virtual void Flush();
    virtual void SetTransformActive(bool active);
    // Restores device resources after they were lost.
    virtual void Refresh();

    UICanvasState& GetState() { return m_state; }
    const UICanvasState& GetState() const { return m_state; }
    int32_t GetFlushCount() const { return m_flushCount; }
    void SetScale(float x, float y) { m_scale = {x, y}; }
    const UIFloatPoint& GetScale() const { return m_scale; }

    void Translate(int32_t dx, int32_t dy);
    // Intersects the clip rectangle with one relative to the origin. False, leaving the clip unchanged, when
    // they do not overlap (touching edges do not overlap).
    bool ClipIntersect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Rotates by a number of turns and switches clipping off.
    void Rotate(float turns);
    void TransformPoint(float& x, float& y) const;
    void SetTransform(const float matrix[9], const UIPoint& origin, bool clipOff);
    void SetOpacity(float opacity) { m_state.SetOpacity(opacity); }
    void PushState();
    // Restores the last pushed state, telling the device first when transformActive changes. Nothing when
    // the stack is empty.
    void PopState();
    int GetStateDepth() const { return static_cast<int>(m_stateStack.size()); }
    void DrawLine(const float segment[4]);

    // Cohen-Sutherland clipping of a segment to a rectangle, in place. False when nothing is visible.
    static bool ClipSegment(float& x1, float& y1, float& x2, float& y2, const UIRect& rect);

private:
    UIPoint m_size;
    UIFloatPoint m_scale{1.0f, 1.0f};
    UIObjectRef<UIBaseObject> m_renderTarget{this};
    UICanvasState m_state;
    std::vector<UICanvasState> m_stateStack;
    int32_t m_flushCount = 0;
};
