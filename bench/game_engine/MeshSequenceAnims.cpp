// One animation step of a mesh sequence of 60 chained bones under two looping controls (120 track samples and
// blends, the animated bones' local matrices, the world and skin matrices), with the allocations made inside
// the step counted; and the sequence's bone composition alone beside a plain loop of the same 120
// Matrix::Multiply calls.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/Skeleton.h"

#include "../tests/game_engine/AnimationFakes.h"
#include "../tests/game_engine/MeshTestKit.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kBones = 60;
constexpr float kFrame = 1.0f / 60;

// A saved mesh system of one 60-bone chain, each bone a unit above its parent and turned a little, and a
// sequence of it.
struct ChainSequence {
    ChainSequence()
    {
        names.push_back(InternedName("bip01"));
        for (int i = 1; i < kBones; ++i)
            names.emplace_back(("bip01_link" + std::to_string(i)).c_str());
        std::vector<SkeletonBone> bones(kBones);
        for (int i = 0; i < kBones; ++i) {
            bones[size_t(i)].name = names[size_t(i)];
            bones[size_t(i)].parent = i - 1;
            bones[size_t(i)].key.position = {0.0f, 0.0f, 1.0f};
            bones[size_t(i)].key.rotation = {0.0f, 0.05f, 0.0f, 0.99875f};
        }
        MeshSystem* built = world.Create("chain");
        const UnlitVertex a = meshtest::Unlit(0, 0, 0), b = meshtest::Unlit(1, 0, 0),
                          c = meshtest::Unlit(0, 1, 0);
        built->AddTri("Link", "Steel", VertexFormat::kUnlit, &a, &b, &c);
        auto* skeleton = world.memory.New<Skeleton>("Bip01", bones.data(), kBones);
        skeleton->entries = {{InternedName("link"), 0, kBones - 1, nullptr}};
        built->AddSkeleton(skeleton);
        built->Save(false);
        previous = MeshSequenceFactory::Install(&factory);
        sequence = factory.CreateMeshSequence(0, InternedName("chain"));
    }
    ~ChainSequence() { MeshSequenceFactory::Install(previous); }

    meshtest::MeshWorld world;
    std::vector<InternedName> names;
    MeshSequenceFactory factory;
    MeshSequenceFactory* previous = nullptr;
    MeshSequence* sequence = nullptr;
};

void BM_ProcessAnims(benchmark::State& state)
{
    ChainSequence chain;
    animfakes::SplineAnimation walk(2.0f, chain.names, 16);
    animfakes::SplineAnimation aim(1.5f, chain.names, 12);
    animfakes::FakeAnimationFactory animations;
    animations.Add("walk", walk);
    animations.Add("aim", aim);
    MeshSequence& sequence = *chain.sequence;
    const char* played[2] = {"walk", "aim"};
    for (int i = 0; i < 2; ++i) {
        MeshControl* control = sequence.AllocControl(InternedName(played[i]), nullptr, nullptr);
        if (!control) {
            state.SkipWithError("no control");
            return;
        }
        control->SetLayer(float(i + 1));
        control->SetFadeInTime(0.0f);
        control->SetTargetWeight(i == 0 ? 1.0f : 0.5f);
        control->Activate();
    }
    sequence.ProcessAnims(kFrame);

    long allocations = 0;
    for (auto _ : state) {
        const long before = bench_support::AllocationCount();
        sequence.ProcessAnims(kFrame);
        allocations += bench_support::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sequence.GetSkinMatrices());
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_ProcessAnims)->Unit(benchmark::kMicrosecond);

// World and skin matrices of every bone, as a dirty sequence recomputes them.
void BM_BoneComposition(benchmark::State& state)
{
    ChainSequence chain;
    MeshSequence& sequence = *chain.sequence;
    sequence.SetRot(1, 100, 200, 300);
    for (auto _ : state) {
        sequence.MarkDirty();
        sequence.UpdateBones();
    }
    benchmark::DoNotOptimize(sequence.GetSkinMatrices());
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_BoneComposition)->Unit(benchmark::kMicrosecond);

// The reference: world = local x parent world and skin = inverse x world for 60 bones, nothing else.
void BM_PlainMatrixMultiply(benchmark::State& state)
{
    std::vector<Matrix> local(kBones), inverse(kBones), world(kBones), skin(kBones);
    for (int i = 0; i < kBones; ++i) {
        local[size_t(i)].SetRotationFromRadians(0.0f, 0.1f, 0.0f);
        local[size_t(i)].m[3][2] = 1.0f;
        inverse[size_t(i)].SetIdentity();
        inverse[size_t(i)].m[3][2] = -float(i);
    }
    for (auto _ : state) {
        world[0] = local[0];
        Matrix::Multiply(inverse[0], world[0], skin[0]);
        for (size_t i = 1; i < size_t(kBones); ++i) {
            Matrix::Multiply(local[i], world[i - 1], world[i]);
            Matrix::Multiply(inverse[i], world[i], skin[i]);
        }
        benchmark::DoNotOptimize(skin.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_PlainMatrixMultiply)->Unit(benchmark::kMicrosecond);

} // namespace
