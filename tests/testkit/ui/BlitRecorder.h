// A recording canvas that also notes every blit as asked, before clipping: the form in which pictures are
// drawn.
#pragma once

#include "testkit/ui/RecordingCanvas.h"

#include <string>
#include <vector>

namespace testkit {

class BlitRecorder : public RecordingCanvas {
public:
    struct Blit {
        std::string source; // the source canvas's name, "-" for none
        UIPoint sourcePoint;
        UIPoint at; // the destination plus the canvas origin
        UIPoint size;
        UIFloatPoint scale;
    };

    bool BltFrom(UICanvas* source, const UIPoint& sourcePoint, const UIPoint& destination,
                 const UIPoint& size) override;

    // "name src(x,y) at(x,y) size(w,h)", with " scale(sx,sy)" when the scale is not 1,1.
    std::vector<std::string> BlitTranscript() const;

    std::vector<Blit> blits;
};

} // namespace testkit
