// The recording canvas: every device call kept in order.
#include "testkit/ui/RecordingCanvas.h"

#include <cstdio>

namespace testkit {

namespace {

// Stores device calls as data instead of drawing them, and turns them into text on request. The
// drawing and clip overrides go through Record, which adds an entry with the current colour; the
// override then fills in the fields its kind uses. Transcript runs Describe over the list in call
// order. Entries keep plain image pointers whose names are read only when described, so an image
// must still exist at that point.
std::string Number(float value)
{
    char buffer[32];
    // %g drops trailing zeros, so 10.0 reads "10" and 0.5 reads "0.5"; it keeps six significant
    // digits, which hides tiny float differences.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

std::string Points(const UIQuadPoints& points)
{
    std::string text;
    for (const UIFloatPoint& point : points)
        text += "(" + Number(point.x) + "," + Number(point.y) + ")";
    return text;
}

std::string Color(const UIColor& color)
{
    return std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b) + "," +
           std::to_string(color.a);
}

std::string ImageName(const UICanvas* image)
{
    return image == nullptr ? "-" : image->GetName();
}

} // namespace

// Prints only the fields that belong to the call's kind; the others hold defaults.
std::string Describe(const RecordedCall& call)
{
    switch (call.kind) {
    case RecordedCall::Quad:
        return "Quad " + ImageName(call.image) + " " + Points(call.corners) + " uv" + Points(call.texCoords) +
               " rgba " + Color(call.color);
    case RecordedCall::QuadColored: {
        std::string colors;
        // These are the per-corner colours; the state colour in call.color is left out of this
        // line.
        for (const UIColor& color : call.colors)
            colors += " " + Color(color);
        return "QuadColored " + ImageName(call.image) + " " + Points(call.corners) + " uv" +
               Points(call.texCoords) + colors;
    }
    case RecordedCall::Lines:
    case RecordedCall::LineStrip: {
        std::string text = call.kind == RecordedCall::Lines ? "Lines " : "LineStrip ";
        text += ImageName(call.image);
        for (float value : call.points)
            text += " " + Number(value);
        return text + " rgba " + Color(call.color);
    }
    case RecordedCall::Flush:
        return "Flush";
    case RecordedCall::SetClipRect:
        return "SetClipRect " + std::to_string(call.rect.left) + "," + std::to_string(call.rect.top) + "," +
               std::to_string(call.rect.right) + "," + std::to_string(call.rect.bottom);
    case RecordedCall::SetClipEnabled:
        return std::string("SetClipEnabled ") + (call.flag ? "true" : "false");
    case RecordedCall::SetTransformActive:
        return std::string("SetTransformActive ") + (call.flag ? "true" : "false");
    }
    // Reached only if kind holds a value outside the enum.
    return "?";
}

RecordingCanvas::RecordingCanvas(UIPoint size) : UICanvas(size), m_deviceClip{0, 0, size.x, size.y}
{
}

// The returned reference points into m_calls, and the next Record may move the vector's storage,
// so callers must fill the entry in before recording again.
RecordedCall& RecordingCanvas::Record(RecordedCall::Kind kind, UICanvas* image)
{
    RecordedCall call;
    call.kind = kind;
    call.image = image;
    const UICanvasState& state = GetState();
    // Copied now, because the canvas state may change before the call is examined.
    call.color = {state.colorR, state.colorG, state.colorB, state.colorA};
    m_calls.push_back(call);
    return m_calls.back();
}

void RecordingCanvas::SetClipRect(const UIRect& rect)
{
    Record(RecordedCall::SetClipRect, nullptr).rect = rect;
    // Kept so that GetClipRect answers with the rectangle last set. Clear empties the call list
    // but leaves this clip as it is.
    m_deviceClip = rect;
}

void RecordingCanvas::GetClipRect(UIRect& rect)
{
    rect = m_deviceClip;
}

void RecordingCanvas::SetClipEnabled(bool enabled)
{
    Record(RecordedCall::SetClipEnabled, nullptr).flag = enabled;
    m_deviceClipEnabled = enabled;
}

bool RecordingCanvas::IsClipEnabled()
{
    return m_deviceClipEnabled;
}

void RecordingCanvas::DrawLines(UICanvas* image, int count, const float* segments)
{
    RecordedCall& call = Record(RecordedCall::Lines, image);
    // A segment is two x,y points, so a count of 2 copies 8 floats. With a count of zero or less
    // the pointer is not read and points stays empty.
    if (count > 0)
        call.points.assign(segments, segments + 4 * count);
}

void RecordingCanvas::DrawLineStrip(UICanvas* image, int count, const float* points)
{
    RecordedCall& call = Record(RecordedCall::LineStrip, image);
    // Here count means points, not segments: 3 points copy 6 floats.
    if (count > 0)
        call.points.assign(points, points + 2 * count);
}

bool RecordingCanvas::DrawQuadColored(UICanvas* image, const UIQuadPoints& corners,
                                      const UIQuadPoints& texCoords, const UIQuadColors& colors)
{
    RecordedCall& call = Record(RecordedCall::QuadColored, image);
    call.corners = corners;
    call.texCoords = texCoords;
    call.colors = colors;
    return true;
}

bool RecordingCanvas::DrawQuad(UICanvas* image, const UIQuadPoints& corners, const UIQuadPoints& texCoords)
{
    RecordedCall& call = Record(RecordedCall::Quad, image);
    call.corners = corners;
    call.texCoords = texCoords;
    return true;
}

void RecordingCanvas::Flush()
{
    // Recorded before the base runs, so whatever the base call records in turn comes after this
    // entry.
    Record(RecordedCall::Flush, nullptr);
    UICanvas::Flush();
}

void RecordingCanvas::SetTransformActive(bool active)
{
    Record(RecordedCall::SetTransformActive, nullptr).flag = active;
    UICanvas::SetTransformActive(active);
}

std::vector<RecordedCall> RecordingCanvas::CallsOf(RecordedCall::Kind kind) const
{
    // Returns copies, so the result stays valid after Clear or further drawing.
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : m_calls) {
        if (call.kind == kind)
            calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> RecordingCanvas::Transcript() const
{
    std::vector<std::string> lines;
    for (const RecordedCall& call : m_calls)
        lines.push_back(Describe(call));
    return lines;
}

} // namespace testkit
