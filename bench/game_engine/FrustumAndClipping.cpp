// Frustum classification of 10,000 boxes (without and with 16 occluders, beside a plain eight-corner plane
// test on the same data) and segment clipping against a box.
#include "game_engine/mesh/ClipBox.h"
#include "game_engine/mesh/Frustum.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Measures how fast boxes are classified against a view frustum and how fast segments are clipped
// to a box. The two frustum benchmarks build the same frustum and, from a fixed seed, the same
// boxes, so their times per box can be compared. The clipping benchmark stands apart, with seeded
// points of its own. Setup stays outside the timed loops, and the summed answers go to
// DoNotOptimize so that the work behind them is not dropped.
constexpr int kBoxes = 10000;

struct Box {
    Vector3d minimum, maximum;
};

std::unique_ptr<Frustum> MakeFrustum()
{
    Matrix view;
    view.SetIdentity();
    Matrix projection = {};
    const float nearValue = 1.0f, farValue = 1000.0f;
    projection.m[0][0] = 1.0f;
    projection.m[1][1] = 1.0f;
    // With w equal to z, depth after the divide runs from -1 at the near plane to 1 at the far
    // one: z = 1 gives (1001 - 2000) / 999 = -1.
    projection.m[2][2] = (farValue + nearValue) / (farValue - nearValue);
    projection.m[3][2] = -2.0f * farValue * nearValue / (farValue - nearValue);
    projection.m[2][3] = 1.0f;
    auto frustum = std::make_unique<Frustum>();
    frustum->Set(view, projection, nearValue, farValue);
    return frustum;
}

// Boxes of 1 to 20 units scattered around and in front of the camera.
std::vector<Box> MakeBoxes()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> position(-1200.0f, 1200.0f);
    std::uniform_real_distribution<float> size(1.0f, 20.0f);
    std::vector<Box> boxes(kBoxes);
    for (Box& box : boxes) {
        box.minimum = {position(random), position(random), position(random)};
        // A size is at least 1, so maximum stays above minimum on all three axes.
        box.maximum = box.minimum + Vector3d{size(random), size(random), size(random)};
    }
    return boxes;
}

void BM_FrustumClassifyBoxes(benchmark::State& state)
{
    auto frustum = MakeFrustum();
    const int occluders = static_cast<int>(state.range(0));
    for (int i = 0; i < occluders; ++i) {
        // Sixteen occluders form a row from x = -400 to x = 390, each 40 wide with a gap of 10 to
        // the next.
        const float x = -400.0f + 50.0f * i, z = 300.0f;
        frustum->AddOccluder({0, 0, 0}, {x, -20, z}, {x + 40, -20, z}, {x + 40, 20, z}, {x, 20, z});
    }
    const std::vector<Box> boxes = MakeBoxes();
    for (auto _ : state) {
        int visible = 0;
        for (const Box& box : boxes)
            visible += frustum->ClassifyBox(box.minimum, box.maximum) != Frustum::kOutside;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_FrustumClassifyBoxes)->Arg(0)->Arg(16);

// The reference: every plane against all eight corners.
void BM_EightCornerPlaneTest(benchmark::State& state)
{
    auto frustum = MakeFrustum();
    const std::vector<Box> boxes = MakeBoxes();
    for (auto _ : state) {
        int visible = 0;
        for (const Box& box : boxes) {
            int answer = Frustum::kInside;
            for (const Plane& plane : frustum->planes) {
                int outside = 0;
                for (int corner = 0; corner < 8; ++corner) {
                    // Bits 0, 1 and 2 of corner choose the maximum for x, y and z: corner 5 takes
                    // maximum x, minimum y and maximum z.
                    const Vector3d p{corner & 1 ? box.maximum.x : box.minimum.x,
                                     corner & 2 ? box.maximum.y : box.minimum.y,
                                     corner & 4 ? box.maximum.z : box.minimum.z};
                    outside += plane.Value(p) > 0.0f;
                }
                // One plane with all eight corners on its positive side is enough to reject the
                // box, so the remaining planes are skipped.
                if (outside == 8) {
                    answer = Frustum::kOutside;
                    break;
                }
                // There is no break here, because a later plane may still reject the box.
                if (outside)
                    answer = Frustum::kCrossing;
            }
            visible += answer != Frustum::kOutside;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_EightCornerPlaneTest);

void BM_ClipSegment(benchmark::State& state)
{
    const ClipBox box({0, 0, 0}, {100, 100, 100});
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-50.0f, 150.0f);
    // Entries i and i + 1 are the two ends of one segment, so the count must stay even.
    // Coordinates reach 50 units past the box on both sides, which mixes segments inside, across
    // and outside it.
    std::vector<Vector3d> ends(2 * 4096);
    for (Vector3d& p : ends)
        p = {coordinate(random), coordinate(random), coordinate(random)};
    for (auto _ : state) {
        int clipped = 0;
        Vector3d p, q;
        for (size_t i = 0; i < ends.size(); i += 2)
            clipped += box.ClipSegment(ends[i], ends[i + 1], p, q, true);
        benchmark::DoNotOptimize(clipped);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ends.size() / 2));
}
BENCHMARK(BM_ClipSegment);

} // namespace
