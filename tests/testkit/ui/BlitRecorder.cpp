// Blit notes of the recording canvas.
#include "testkit/ui/BlitRecorder.h"

#include <cstdio>

namespace testkit {

// Notes each blit with the canvas state at that moment, then passes it on to the base canvas, so
// the recorded device calls are still made. BlitTranscript later formats the stored notes and
// changes nothing.
bool BlitRecorder::BltFrom(UICanvas* source, const UIPoint& sourcePoint, const UIPoint& destination,
                           const UIPoint& size)
{
    const UICanvasState& state = GetState();
    // The origin is added here because later state changes would lose it: destination (5,6) under
    // origin (100,50) is noted as (105,56).
    blits.push_back({source == nullptr ? "-" : source->GetName(),
                     sourcePoint,
                     {destination.x + state.originX, destination.y + state.originY},
                     size,
                     GetScale()});
    // The base gets the caller's own destination, without the origin added for the note.
    return RecordingCanvas::BltFrom(source, sourcePoint, destination, size);
}

std::vector<std::string> BlitRecorder::BlitTranscript() const
{
    std::vector<std::string> lines;
    for (const Blit& blit : blits) {
        char text[160];
        int length = std::snprintf(text, sizeof text, "%s src(%d,%d) at(%d,%d) size(%d,%d)",
                                   blit.source.c_str(), blit.sourcePoint.x, blit.sourcePoint.y, blit.at.x,
                                   blit.at.y, blit.size.x, blit.size.y);
        if (blit.scale.x != 1.0f || blit.scale.y != 1.0f)
            std::snprintf(text + length, sizeof text - static_cast<size_t>(length), " scale(%g,%g)",
                          static_cast<double>(blit.scale.x), static_cast<double>(blit.scale.y));
        lines.emplace_back(text);
    }
    return lines;
}

} // namespace testkit
