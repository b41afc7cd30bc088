// Tests of the arena page allocator: fragment and run sizes, block return, coalescing and a random model run.
#include "game_engine/core/ArenaAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Drives ArenaAllocator over plain heap memory and judges it by the addresses it returns and by
// GetUsed, GetFragmentBlocks and CheckIntegrity. Most tests go through Arena, which runs Init
// while it is built, so a case starts from an allocator that has handed out nothing. Addresses are
// turned into integers by Addr, because block alignment and the containing block are arithmetic on
// them. The small tests each pin down one rule with exact sizes, and the random one at the end
// compares the allocator with its own map of live ranges.
constexpr size_t kBlock = ArenaAllocator::kBlockSize;

struct Arena {
    // The allocator is declared after the memory, so it is destroyed first, while its arena still
    // exists.
    explicit Arena(size_t size) : memory(static_cast<char*>(std::malloc(size))), size(size)
    {
        allocator.Init(memory.get(), size);
    }
    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, FreeDeleter> memory;
    size_t size;
    ArenaAllocator allocator;
};

uintptr_t Addr(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

TEST(ArenaAllocatorTest, RequestSizesPickFragmentsOrRuns)
{
    // The log is that of the fragment size: 9 bytes need 16, which is 1 << 4. 2048 bytes still fit
    // a fragment of 1 << 11, one byte more takes a whole block, and 4097 bytes take two.
    struct Case {
        size_t request;
        int fragmentLog; // 0: a run of whole blocks
        size_t runBlocks;
    };
    const Case cases[] = {{1, 3, 0}, {8, 3, 0}, {9, 4, 0}, {2048, 11, 0}, {2049, 0, 1}, {4097, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Arena arena(1 << 20);
        ArenaAllocator& a = arena.allocator;
        char* first = static_cast<char*>(a.Alloc(c.request));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Addr(first) % kBlock, 0u);
        // Sampled after the first request, which also pays for the block table and alignment, so
        // the comparison below sees the second request alone.
        size_t usedAfterFirst = a.GetUsed();
        char* second = static_cast<char*>(a.Alloc(c.request));
        if (c.fragmentLog) {
            // A fresh split hands out the block's start, then its last fragment, without new core.
            EXPECT_EQ(a.GetFragmentBlocks(c.fragmentLog), 1);
            // For the 9-byte request this is first + 4096 - 16, the last 16-byte fragment of the
            // same block.
            EXPECT_EQ(second, first + kBlock - (size_t(1) << c.fragmentLog));
            EXPECT_EQ(a.GetUsed(), usedAfterFirst);
        } else {
            for (int log = ArenaAllocator::kMinFragmentLog; log <= ArenaAllocator::kMaxFragmentLog; ++log)
                EXPECT_EQ(a.GetFragmentBlocks(log), 0);
            EXPECT_EQ(second, first + c.runBlocks * kBlock);
            EXPECT_EQ(a.GetUsed(), usedAfterFirst + c.runBlocks * kBlock);
        }
        // An empty text means that no inconsistency was found; otherwise the text itself appears
        // in the failure.
        EXPECT_EQ(a.CheckIntegrity(), "");
    }
}

TEST(ArenaAllocatorTest, ZeroSizeIsNull)
{
    Arena arena(1 << 20);
    EXPECT_EQ(arena.allocator.Alloc(0), nullptr);
}

TEST(ArenaAllocatorTest, OnlySplitBlockStaysSplitButSecondGoesBack)
{
    Arena arena(1 << 20);
    ArenaAllocator& a = arena.allocator;
    std::vector<void*> first, second;
    // 512 fragments of 8 bytes fill a block of 4096 exactly, so the next loop has to split another
    // one.
    for (int i = 0; i < 512; ++i)
        first.push_back(a.Alloc(8));
    for (int i = 0; i < 512; ++i)
        second.push_back(a.Alloc(8));
    ASSERT_EQ(a.GetFragmentBlocks(3), 2);
    // The first fragment of a fresh split lies at the block's start, so its address stands for the
    // whole block.
    const uintptr_t secondBlock = Addr(second[0]);

    for (void* p : second)
        a.Free(p);
    EXPECT_EQ(a.GetFragmentBlocks(3), 1);
    EXPECT_EQ(a.CheckIntegrity(), "");
    // The returned block is a free run again: the next whole-block request gets it.
    EXPECT_EQ(Addr(a.Alloc(kBlock)), secondBlock);

    for (void* p : first)
        a.Free(p);
    EXPECT_EQ(a.GetFragmentBlocks(3), 1);
    EXPECT_EQ(a.CheckIntegrity(), "");
    const size_t used = a.GetUsed();
    // The fragment may come from anywhere in the block, so the low bits are masked off before
    // comparing. Unchanged use below shows that the block was still split and ready.
    EXPECT_EQ(Addr(a.Alloc(8)) & ~(kBlock - 1), Addr(first[0]));
    EXPECT_EQ(a.GetUsed(), used);
}

TEST(ArenaAllocatorTest, AdjacentRunsCoalesce)
{
    Arena arena(1 << 20);
    ArenaAllocator& a = arena.allocator;
    void* three = a.Alloc(3 * kBlock);
    void* two = a.Alloc(2 * kBlock);
    ASSERT_NE(a.Alloc(kBlock), nullptr); // keeps the pair away from the top of the heap
    // The upper run goes first, so the second Free has to join its run with the free one that
    // follows it.
    a.Free(two);
    a.Free(three);
    EXPECT_EQ(a.CheckIntegrity(), "");
    const size_t used = a.GetUsed();
    // Neither run holds five blocks alone. Getting the lower address without growing the heap
    // proves that 3 and 2 were merged.
    EXPECT_EQ(a.Alloc(5 * kBlock), three);
    EXPECT_EQ(a.GetUsed(), used);
}

TEST(ArenaAllocatorTest, TopRunOfEightBlocksGoesBackToTheArena)
{
    for (size_t blocks : {7u, 8u, 20u}) {
        SCOPED_TRACE(blocks);
        Arena arena(1 << 20);
        ArenaAllocator& a = arena.allocator;
        // Makes the allocator set up its table before the use is sampled, so the difference below
        // is the run alone.
        ASSERT_NE(a.Alloc(kBlock), nullptr);
        const size_t before = a.GetUsed();
        void* run = a.Alloc(blocks * kBlock);
        ASSERT_EQ(a.GetUsed(), before + blocks * kBlock);
        a.Free(run);
        // A top run of 7 blocks stays in the heap as a free run, while 8 and 20 lower the use to
        // what it was.
        EXPECT_EQ(a.GetUsed(), blocks >= 8 ? before : before + blocks * kBlock);
        EXPECT_EQ(a.CheckIntegrity(), "");
    }
}

TEST(ArenaAllocatorTest, RequestPastTheArenaEndIsNullAndChangesNothing)
{
    Arena arena(100'000'000);
    ArenaAllocator& a = arena.allocator;
    // Rounded up to blocks this is 24415 * 4096 = 100,003,840 bytes, more than the arena has.
    EXPECT_EQ(a.Alloc(100'000'000), nullptr);
    void* big = a.Alloc(90'000'000);
    ASSERT_NE(big, nullptr);
    const size_t used = a.GetUsed();
    EXPECT_EQ(a.Alloc(20'000'000), nullptr);
    EXPECT_EQ(a.GetUsed(), used);
    EXPECT_EQ(a.CheckIntegrity(), "");
    a.Free(big);
    // The arena has no room for two such runs, so this succeeds only by reusing the one just
    // released.
    EXPECT_NE(a.Alloc(90'000'000), nullptr);
}

TEST(ArenaAllocatorTest, TableThatCannotGrowGivesTheCoreBack)
{
    // The first table covers 1023 blocks; this arena holds a few more but has no room for a doubled table.
    Arena arena(1030 * kBlock);
    ArenaAllocator& a = arena.allocator;
    ASSERT_NE(a.Alloc(kBlock), nullptr);
    const size_t used = a.GetUsed();
    // Rounded down to whole blocks, so the request itself fits in what is left and only the table
    // can stand in its way.
    const size_t rest = (arena.size - used) / kBlock * kBlock;
    EXPECT_EQ(a.Alloc(rest), nullptr);
    EXPECT_EQ(a.GetUsed(), used);
    EXPECT_NE(a.Alloc(10 * kBlock), nullptr);
    EXPECT_EQ(a.CheckIntegrity(), "");
}

TEST(ArenaAllocatorTest, CoreThatCannotBeAlignedIsGivenBackWhole)
{
    // Room for the first block table but not for the bytes that align it to a block boundary.
    char* memory = static_cast<char*>(std::aligned_alloc(kBlock, 5 * kBlock));
    ArenaAllocator a;
    // Starting 8 bytes past a boundary costs 4088 bytes of alignment, and the 12388 bytes given
    // here cannot hold those as well as the table's three blocks.
    a.Init(memory + 8, 3 * kBlock + 100);
    EXPECT_EQ(a.Alloc(8), nullptr);
    EXPECT_EQ(a.GetUsed(), 0u);
    a.Init(memory + 8, 5 * kBlock - 8);
    void* block = a.Alloc(kBlock);
    ASSERT_NE(block, nullptr) << "enough room for the aligned table and one block";
    // The first boundary is memory + 4096, the table takes the three blocks from there, and the
    // fourth boundary is the caller's. Counted from memory + 8, the arena is then used up to its
    // last byte.
    EXPECT_EQ(block, memory + 4 * kBlock);
    EXPECT_EQ(a.GetUsed(), 5 * kBlock - 8);
    std::free(memory);
}

TEST(ArenaAllocatorTest, GetMoreRefusesBothEnds)
{
    Arena arena(10 * kBlock);
    ArenaAllocator& a = arena.allocator;
    char* start = static_cast<char*>(a.GetMore(0));
    EXPECT_EQ(start, arena.memory.get());
    EXPECT_EQ(a.GetMore(-1), nullptr);
    EXPECT_EQ(a.GetMore(static_cast<ptrdiff_t>(10 * kBlock + 1)), nullptr);
    // The old top is returned, as with sbrk: growing by 100 gives the start, shrinking by 40 gives
    // start + 100, and 60 bytes remain in use.
    EXPECT_EQ(a.GetMore(100), start);
    EXPECT_EQ(a.GetMore(-40), start + 100);
    EXPECT_EQ(a.GetUsed(), 60u);
}

// Random allocations and releases checked against a shadow map of live ranges: every block lies inside the
// arena, no two overlap, contents survive until released, and the allocator's tables stay consistent.
TEST(ArenaAllocatorTest, RandomModel)
{
    constexpr size_t kArena = 24 << 20;
    Arena arena(kArena);
    ArenaAllocator& a = arena.allocator;
    std::mt19937 random(12345);

    struct Live {
        size_t size;
        uint8_t seed;
    };
    std::map<uintptr_t, Live> live;
    std::vector<uintptr_t> order;

    // About 70 in 100 requests are 1 to 2048 bytes, 25 are 2049 to 32048 and the rest 40000 to
    // 439999, so fragments, short runs and long runs mix.
    auto pickSize = [&]() -> size_t {
        unsigned roll = random() % 100;
        if (roll < 70)
            return 1 + random() % (size_t(1) << (random() % 12)); // mostly fragments
        if (roll < 95)
            return 2049 + random() % 30000;
        return 40000 + random() % 400000;
    };
    // Large blocks are checked at both ends; small ones whole.
    auto forEachCheckedByte = [](uintptr_t p, size_t size, auto&& action) {
        const size_t edge = 256;
        for (size_t i = 0; i < size; ++i) {
            // For 1000 bytes this visits 0 to 255, then jumps to 744 and goes on to 999. The salt
            // varies with the offset, so shifted contents are noticed too.
            if (size > 2 * edge && i == edge)
                i = size - edge;
            action(reinterpret_cast<uint8_t*>(p)[i], static_cast<uint8_t>(i * 31));
        }
    };

    const uintptr_t lo = Addr(arena.memory.get());
    const uintptr_t hi = lo + kArena;
    for (int op = 0; op < 100'000; ++op) {
        // With nothing live there is nothing to release, and at 3000 live blocks only releases
        // happen until the number drops.
        const bool allocate = live.empty() || (live.size() < 3000 && random() % 100 < 55);
        if (allocate) {
            size_t size = pickSize();
            void* p = a.Alloc(size);
            if (!p)
                continue; // the arena is full for now; the caller would use the heap
            uintptr_t at = Addr(p);
            ASSERT_GE(at, lo);
            ASSERT_LE(at + size, hi);
            // The live ranges are already disjoint, so only the two neighbours can overlap the new
            // one. An address handed out twice is found as next and fails there.
            auto next = live.lower_bound(at);
            if (next != live.end()) {
                ASSERT_LE(at + size, next->first) << "overlaps the next live block";
            }
            if (next != live.begin()) {
                auto prev = std::prev(next);
                ASSERT_LE(prev->first + prev->second.size, at) << "overlaps the previous live block";
            }
            uint8_t seed = static_cast<uint8_t>(random());
            live[at] = {size, seed};
            order.push_back(at);
            forEachCheckedByte(at, size, [&](uint8_t& byte, uint8_t salt) { byte = seed ^ salt; });
        } else {
            size_t index = random() % order.size();
            uintptr_t at = order[index];
            // The last entry fills the gap, which keeps removal cheap; the order of the addresses
            // does not matter.
            order[index] = order.back();
            order.pop_back();
            Live block = live[at];
            bool intact = true;
            forEachCheckedByte(at, block.size,
                               [&](uint8_t& byte, uint8_t salt) { intact &= byte == (block.seed ^ salt); });
            ASSERT_TRUE(intact) << "contents of a live block changed";
            live.erase(at);
            a.Free(reinterpret_cast<void*>(at));
        }
        if (op % 2000 == 0) {
            ASSERT_EQ(a.CheckIntegrity(), "") << "after operation " << op;
        }
        ASSERT_LE(a.GetUsed(), kArena);
    }
    for (uintptr_t at : order)
        a.Free(reinterpret_cast<void*>(at));
    EXPECT_EQ(a.CheckIntegrity(), "");
    // Everything released: the few blocks that stay split and the table leave large runs free.
    EXPECT_NE(a.Alloc(kArena / 16), nullptr);
}

} // namespace
