// A grid style that records the boards it is asked to draw.
#pragma once

#include "ui/core/UICanvas.h"
#include "ui/widgets/UIGridStyle.h"

#include <vector>

namespace testkit {

class FakeGridStyle : public UIGridStyle {
public:
    struct Drawn {
        int32_t ticks;
        UIPoint cellSize;
        UIPoint cellCount;
        // The canvas origin at the time of the draw.
        UIPoint origin;
    };

    UIBaseObject* NewInstance() const override { return new FakeGridStyle; }
    void Draw(int32_t ticks, UICanvas& canvas, const UIPoint& cellSize, const UIPoint& cellCount,
              const uint8_t*) const override
    {
        drawn.push_back({ticks, cellSize, cellCount, {canvas.GetState().originX, canvas.GetState().originY}});
    }

    mutable std::vector<Drawn> drawn;
};

} // namespace testkit
