// Animation data: keys of an animation curve's B-spline and of an uber file's spline evaluated at rising
// times (degree 2, a quaternion curve of 64 keys) beside a plain de Boor loop on the same keys; and the
// start-up read of an uber animation file of 1,000 animations, loaded and mapped.
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/BSpline.h"
#include "game_engine/anim/CurveSampling.h"
#include "game_engine/anim/CurveType.h"
#include "game_engine/anim/Matrix3.h"
#include "game_engine/anim/UberAnimSpline.h"
#include "game_engine/core/MyMem.h"

#include "../tests/game_engine/AnimationDataFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 64;
constexpr int kSamples = 1000;

struct QuaternionCurve {
    std::vector<float> knots;
    std::vector<float> points;
    QuaternionCurve()
    {
        for (int k = 0; k < kKeys; ++k) {
            knots.push_back(0.05f * k + 0.01f * (k % 3));
            const float a = 0.07f * k;
            points.insert(points.end(), {std::sin(a) * 0.3f, 0.0f, std::sin(a), std::cos(a)});
        }
    }
    // Rising times over the curve; each pass starts again at the beginning.
    float Time(int sample) const { return knots.back() * (sample + 0.5f) / kSamples; }
};

void BM_AnimationCurveSpline(benchmark::State& state)
{
    const QuaternionCurve curve;
    BSpline spline(kCurveRotation);
    spline.SetKeys(kKeys, curve.knots, curve.points);
    float out[4];
    for (auto _ : state)
        for (int s = 0; s < kSamples; ++s) {
            spline.Evaluate(curve.Time(s), out, false);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_AnimationCurveSpline);

void BM_UberFileSpline(benchmark::State& state)
{
    const QuaternionCurve curve;
    UberAnimSpline spline(kKeys, curve.knots.data(), curve.points.data());
    float out[4];
    for (auto _ : state)
        for (int s = 0; s < kSamples; ++s) {
            spline.Evaluate(1, curve.Time(s), out, false);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_UberFileSpline);

// The textbook algorithm: the span found by a forward walk, then de Boor's triangle of degree 2 over the
// knots around it, clamped at the ends, and the same renormalisation.
void BM_PlainDeBoor(benchmark::State& state)
{
    const QuaternionCurve curve;
    const float* u = curve.knots.data();
    const float* q = curve.points.data();
    float out[4];
    for (auto _ : state) {
        int span = 0;
        for (int s = 0; s < kSamples; ++s) {
            const float t = curve.Time(s);
            while (span < kKeys && u[span] < t)
                ++span;
            float d[3][4];
            for (int j = 0; j < 3; ++j) {
                const int index = std::min(std::max(span - 2 + j, 0), kKeys - 1);
                for (int c = 0; c < 4; ++c)
                    d[j][c] = q[4 * index + c];
            }
            for (int r = 1; r <= 2; ++r)
                for (int j = 2; j >= r; --j) {
                    const float lo = u[std::min(std::max(span - 3 + j, 0), kKeys - 1)];
                    const float hi = u[std::min(std::max(span + j - r, 0), kKeys - 1)];
                    const float alpha = hi > lo ? (t - lo) / (hi - lo) : 0.0f;
                    for (int c = 0; c < 4; ++c)
                        d[j][c] = (1.0f - alpha) * d[j - 1][c] + alpha * d[j][c];
                }
            NormalizeQuaternionFast(d[2]);
            std::copy(d[2], d[2] + 4, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PlainDeBoor);

constexpr int kAnimations = 1000;
constexpr int kTracks = 20;

// 1,000 animations of 20 tracks, each with a position and a rotation spline, written to "anims.ubr" by the
// uber animation writer from ".anm" files of four shapes.
void BuildUberFile(animdata::AnimationFolder& folder)
{
    using namespace animdata;
    AnimationFactory factory;
    for (int shape = 0; shape < 4; ++shape) {
        const std::string name = "shape" + std::to_string(shape);
        Animation* animation = factory.CreateAnimation(InternedName(name.c_str()));
        animation->SetTiming(2.0f, 0.05f);
        for (int track = 0; track < kTracks; ++track) {
            const Keys p = SmoothKeys(8 + shape, 0.25f, 3, float(track));
            const Keys q = SmoothKeys(12 + shape, 0.15f, 4, float(track));
            const std::string bone = "bone" + std::to_string(track);
            animation->AddTrack(Track(bone.c_str(), Curve(kCurvePosition, {0, 0, 0}, p.knots, p.points),
                                      Curve(kCurveRotation, {0, 0, 0, 1}, q.knots, q.points)));
        }
        animation->Save();
        factory.ReleaseAnimation(animation);
    }
    for (int i = 0; i < kAnimations; ++i)
        folder.Write("anim" + std::to_string(i) + ".anm",
                     folder.Read("shape" + std::to_string(i % 4) + ".anm"));
    factory.BeginUberAnimations(InternedName("anims"));
    for (int i = 0; i < kAnimations; ++i)
        factory.AddUberAnimation(InternedName(("anim" + std::to_string(i)).c_str()));
    factory.SaveUberAnimations();
}

void BM_LoadUberAnimations(benchmark::State& state)
{
    animdata::AnimationFolder folder;
    MyMem memory(64 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 90000});
    BuildUberFile(folder);
    const bool mapped = state.range(0) != 0;
    size_t registered = 0;
    for (auto _ : state) {
        AnimationFactory factory;
        factory.LoadUberAnimations(InternedName("anims"), mapped);
        registered = factory.GetAnimations().size();
    }
    state.counters["animations"] = double(registered);
    state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_LoadUberAnimations)->ArgName("mapped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
