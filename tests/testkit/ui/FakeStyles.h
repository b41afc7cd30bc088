// Looks for tests: image and rectangle styles that record what they draw, and the smallest widget style.
#pragma once

#include "ui/core/UICanvas.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIRectangleStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <map>
#include <string>
#include <vector>

namespace testkit {

// A real image style with one solid frame of a given size (no source: it fills its rectangle in the canvas
// colour, so that drawing shows up in a RecordingCanvas) that also records every Draw.
class RecordingImageStyle : public UIImageStyle {
public:
    struct Drawn {
        int32_t ticks;
        UIPoint offset;
        // The canvas origin at the time of the draw.
        UIPoint origin;
    };

    explicit RecordingImageStyle(UIPoint size = {});

    UIBaseObject* NewInstance() const override { return new RecordingImageStyle; }
    void Draw(int32_t ticks, UICanvas& canvas, const UIPoint& offset) const override
    {
        draws.push_back({ticks, offset, {canvas.GetState().originX, canvas.GetState().originY}});
        UIImageStyle::Draw(ticks, canvas, offset);
    }

    mutable std::vector<Drawn> draws;
};

// A real rectangle style that records every Render before drawing.
class RecordingRectangleStyle : public UIRectangleStyle {
public:
    struct Rendered {
        int32_t ticks;
        UIPoint size;
        uint8_t colorA;
    };

    UIBaseObject* NewInstance() const override { return new RecordingRectangleStyle; }
    void Render(int32_t ticks, UICanvas& canvas, const UIPoint& size) const override
    {
        renders.push_back({ticks, size, canvas.GetState().colorA});
        UIRectangleStyle::Render(ticks, canvas, size);
    }

    mutable std::vector<Rendered> renders;
};

// The smallest concrete widget style: the real class with a NewInstance.
class FakeWidgetStyle : public UIWidgetStyle {
public:
    UIBaseObject* NewInstance() const override { return new FakeWidgetStyle; }
};

} // namespace testkit
