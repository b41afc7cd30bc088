// Engine memory: the arena allocator beside glibc malloc and a pmr pool in a churn of fragment and run sizes,
// the memory manager's per-block bookkeeping, and pool take and return.
#include "game_engine/core/ArenaAllocator.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory_resource>
#include <random>
#include <vector>

namespace {

constexpr size_t kLive = 1024; // blocks kept alive: each step frees the oldest and allocates a new one
// Must not be smaller than kLive, since Churn computes kSizes - kLive in unsigned arithmetic.
constexpr size_t kSizes = 4096;

std::vector<size_t> MakeSizes(size_t lo, size_t hi)
{
    // The fixed seed gives every allocator the same sequence of sizes, so their times can be
    // compared.
    std::mt19937 random(7);
    std::vector<size_t> sizes(kSizes);
    for (size_t& size : sizes)
        size = lo + random() % (hi - lo + 1);
    return sizes;
}

template <class AllocFn, class FreeFn>
void Churn(benchmark::State& state, const std::vector<size_t>& sizes, AllocFn&& allocate, FreeFn&& release)
{
    std::vector<void*> live(kLive, nullptr);
    size_t step = 0;
    for (auto _ : state) {
        void*& slot = live[step % kLive];
        // The block in this slot was made kLive steps ago, and adding kSizes keeps the index from
        // going below zero. At step 5000 the slot is 904 and the size index is 8072 % 4096 = 3976,
        // the step that filled it. During the first 1,024 steps the slot is still null, so release
        // must accept null.
        release(slot, sizes[(step + kSizes - kLive) % kSizes]);
        slot = allocate(sizes[step % kSizes]);
        benchmark::DoNotOptimize(slot);
        ++step;
    }
    for (size_t i = 0; i < kLive; ++i)
        release(live[i], sizes[(step + kSizes - kLive + i) % kSizes]);
    state.SetItemsProcessed(state.iterations());
}

const std::vector<size_t> kFragmentSizes = MakeSizes(16, 2048);
const std::vector<size_t> kRunSizes = MakeSizes(4096, 65536);

const std::vector<size_t>& SizesOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? kFragmentSizes : kRunSizes;
}

void BM_Arena(benchmark::State& state)
{
    // At most 1,024 blocks of 65,536 bytes are alive, 64 MiB of payload, so the arena has eight
    // times that to work in.
    const size_t arenaSize = 512u << 20;
    char* base = static_cast<char*>(std::malloc(arenaSize));
    ArenaAllocator arena;
    arena.Init(base, arenaSize);
    Churn(
        state, SizesOf(state), [&](size_t size) { return arena.Alloc(size); },
        [&](void* p, size_t) { arena.Free(p); });
    // The arena hands out pieces of this block, so it is freed only after Churn has released them.
    std::free(base);
}
BENCHMARK(BM_Arena)->Arg(0)->Arg(1)->ArgName("runs");

void BM_Malloc(benchmark::State& state)
{
    Churn(
        state, SizesOf(state), [](size_t size) { return std::malloc(size); },
        [](void* p, size_t) { std::free(p); });
}
BENCHMARK(BM_Malloc)->Arg(0)->Arg(1)->ArgName("runs");

void BM_PmrPool(benchmark::State& state)
{
    std::pmr::unsynchronized_pool_resource pool;
    Churn(
        state, SizesOf(state), [&](size_t size) { return pool.allocate(size, 16); },
        [&](void* p, size_t size) {
            // Slots not yet filled arrive here as null, and deallocate may only be given a pointer
            // that allocate returned.
            if (p)
                pool.deallocate(p, size, 16);
        });
}
BENCHMARK(BM_PmrPool)->Arg(0)->Arg(1)->ArgName("runs");

// The memory manager on top of the arena: header and statistics (the memory is not touched, as above).
void BM_MyMem(benchmark::State& state)
{
    // The arena size matches BM_Arena's, so the difference between the two is the manager's own
    // work. The churn takes nothing from the pools, hence the capacities of one.
    MyMem memory(512u << 20, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    Churn(
        state, SizesOf(state), [&](size_t size) { return memory.Alloc(MyMemKind::Char, 1, size); },
        [&](void* p, size_t) { memory.Free(p); });
}
BENCHMARK(BM_MyMem)->Arg(0)->Arg(1)->ArgName("runs");

void BM_PoolTakeReturn(benchmark::State& state)
{
    MyMem memory(64u << 20, MyMem::kPoolCapacities);
    std::vector<Texture*> live(256, nullptr);
    for (Texture*& texture : live)
        texture = memory.Take<Texture>();
    size_t step = 0;
    for (auto _ : state) {
        Texture*& slot = live[step++ % live.size()];
        // Returning before taking keeps the number of textures out at 256 or fewer throughout the
        // loop.
        memory.Return(slot);
        slot = memory.Take<Texture>();
        benchmark::DoNotOptimize(slot);
    }
    for (Texture* texture : live)
        memory.Return(texture);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolTakeReturn);

} // namespace
