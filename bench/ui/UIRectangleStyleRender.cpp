// Cost of drawing a nine-part frame over a window: tiled edges and centre of 8-pixel pictures, on a canvas
// that only computes the quads, whole and with most of the window clipped away.
#include "ui/core/UICanvas.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIRectangleStyle.h"

#include <benchmark/benchmark.h>

namespace {

class NullCanvas : public UICanvas {
public:
    NullCanvas() : UICanvas({800, 600}) {}
    UIBaseObject* NewInstance() const override { return nullptr; }
    bool DrawQuad(UICanvas*, const UIQuadPoints& corners, const UIQuadPoints&) override
    {
        benchmark::DoNotOptimize(corners);
        return true;
    }
};

UIImageStyle* Picture(int32_t x)
{
    auto* frame = new UIImageFrame;
    frame->SetSourceRect({x, 0, x + 8, 8});
    auto* picture = new UIImageStyle;
    picture->AddChild(frame);
    return picture;
}

void Render(benchmark::State& state, bool clipped)
{
    UIRectangleStyle style;
    style.Attach(nullptr);
    for (int part = 0; part < UIRectangleStyle::PartCount; ++part)
        style.SetPart(part, Picture(part * 8));
    NullCanvas canvas;
    if (clipped)
        canvas.ClipIntersect(100, 100, 164, 164);
    for (auto _ : state)
        style.Render(0, canvas, {800, 600});
}

void BM_RectangleStyleWholeWindow(benchmark::State& state)
{
    Render(state, false);
}
BENCHMARK(BM_RectangleStyleWholeWindow);

void BM_RectangleStyleMostlyClipped(benchmark::State& state)
{
    Render(state, true);
}
BENCHMARK(BM_RectangleStyleMostlyClipped);

} // namespace
