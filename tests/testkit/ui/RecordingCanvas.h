// A canvas that records every device call with its arguments and keeps a fake device clip, for drawing tests.
#pragma once

#include "ui/core/UICanvas.h"

#include <string>
#include <vector>

namespace testkit {

struct RecordedCall {
    enum Kind { Quad, QuadColored, Lines, LineStrip, Flush, SetClipRect, SetClipEnabled, SetTransformActive };

    Kind kind = Quad;
    UICanvas* image = nullptr;
    UIQuadPoints corners{};
    UIQuadPoints texCoords{};
    // The state colour (with its alpha byte) at the time of the call; per-corner colours for QuadColored.
    UIColor color;
    UIQuadColors colors{};
    // Lines: four floats per segment; LineStrip: two per point.
    std::vector<float> points;
    UIRect rect;
    bool flag = false;
};

// Short readable form of a call, for failure messages and golden lists.
std::string Describe(const RecordedCall& call);

class RecordingCanvas : public UICanvas {
public:
    explicit RecordingCanvas(UIPoint size = {800, 600});

    UIBaseObject* NewInstance() const override { return nullptr; }

    void SetClipRect(const UIRect& rect) override;
    void GetClipRect(UIRect& rect) override;
    void SetClipEnabled(bool enabled) override;
    bool IsClipEnabled() override;
    void DrawLines(UICanvas* image, int count, const float* segments) override;
    void DrawLineStrip(UICanvas* image, int count, const float* points) override;
    bool DrawQuadColored(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords,
                         const UIQuadColors& colors) override;
    bool DrawQuad(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords) override;
    void Flush() override;
    void SetTransformActive(bool active) override;

    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    std::vector<RecordedCall> CallsOf(RecordedCall::Kind kind) const;
    // Describe() of every call, in order.
    std::vector<std::string> Transcript() const;
    void Clear() { m_calls.clear(); }

private:
    RecordedCall& Record(RecordedCall::Kind kind, UICanvas* image);

    std::vector<RecordedCall> m_calls;
    UIRect m_deviceClip{0, 0, 800, 600};
    bool m_deviceClipEnabled = false;
};

} // namespace testkit
