// Animation playback: one curve span evaluated through the key window and the span evaluator (degree 2, a
// quaternion curve of 64 keys, rising times) beside a plain de Boor loop on the same keys; and one frame of a
// sequence of 64 bones under 16 looping controls (1,024 track samples and blends), with the allocations made
// inside the frame counted, beside the same samples and writes without the controls.
#include "game_engine/anim/CurveSampling.h"
#include "game_engine/anim/Matrix3.h"
#include "game_engine/anim/MeshControl.h"

#include "../tests/game_engine/AnimationFakes.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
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
    float Time(int sample) const { return knots.back() * (sample + 0.5f) / kSamples; }
};

void BM_SpanEvaluation(benchmark::State& state)
{
    const QuaternionCurve curve;
    const SplineKeys keys{2, kKeys, curve.knots.data(), kKeys * 4, curve.points.data()};
    float knotWindow[kMaxSpanWindowKeys];
    float pointWindow[kMaxSpanWindowKeys * kMaxSplineDimension];
    float out[4];
    for (auto _ : state) {
        int32_t span = 0;
        for (int s = 0; s < kSamples; ++s) {
            const float t = curve.Time(s);
            span = FindKeyAtOrAfter(kKeys, curve.knots.data(), t, span);
            const float* k = nullptr;
            const float* p = nullptr;
            GatherSpanKeys(4, nullptr, keys, nullptr, span, knotWindow, pointWindow, k, p);
            EvaluateSpan(2, 4, k + 2, p + 2 * 4, t, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_SpanEvaluation);

// The textbook algorithm: the span found by the same forward walk, then de Boor's triangle of degree 2 over
// the knots around it, clamped at the ends, and the same renormalisation.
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
            for (int c = 0; c < 4; ++c)
                out[c] = d[2][c];
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PlainDeBoor);

constexpr int kBones = 64;
constexpr int kControls = 16;
constexpr float kFrame = 1.0f / 60;

void BM_AdvanceControls(benchmark::State& state)
{
    const std::vector<InternedName> bones = animfakes::Names("bone", kBones);
    animfakes::SplineAnimation animation(2.0f, bones, 16);
    animfakes::FakeAnimationFactory factory;
    factory.Add("run", animation);
    animfakes::FakeMeshSequence sequence(bones);
    sequence.recordBlends = false;
    for (int i = 0; i < kControls; ++i) {
        MeshControl* control = sequence.AllocControl(InternedName("run"), nullptr, nullptr);
        control->SetTargetWeight(1.0f / (i + 1));
        control->Activate();
    }
    sequence.ProcessAnims(kFrame);

    long allocations = 0;
    for (auto _ : state) {
        const long before = bench_support::AllocationCount();
        sequence.ProcessAnims(kFrame);
        allocations += bench_support::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sequence.poses.data());
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kControls * kBones);
}
BENCHMARK(BM_AdvanceControls)->Unit(benchmark::kMicrosecond);

// The floor: the same 1,024 samples written into the same poses, with no controls around them.
void BM_DirectSampling(benchmark::State& state)
{
    const std::vector<InternedName> bones = animfakes::Names("bone", kBones);
    animfakes::SplineAnimation animation(2.0f, bones, 16);
    animfakes::FakeMeshSequence sequence(bones);
    sequence.recordBlends = false;
    BoneKey key;
    float time = 0.001f;
    for (auto _ : state) {
        time = std::fmod(time + kFrame, 1.998f) + 0.001f;
        sequence.NextBlendPass();
        for (int c = 0; c < kControls; ++c)
            for (int bone = 0; bone < kBones; ++bone) {
                animation.SampleTrack(bone, time, true, key);
                sequence.BlendBoneKey(key, bone, 1.0f / (c + 1));
            }
    }
    benchmark::DoNotOptimize(sequence.poses.data());
    state.SetItemsProcessed(state.iterations() * kControls * kBones);
}
BENCHMARK(BM_DirectSampling)->Unit(benchmark::kMicrosecond);

} // namespace
