// Tests of the engine memory manager: statistics, heap fallback, warnings, damaged headers, typed operations
// and the memory report.
#include "game_engine/core/MyMem.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Exercises the engine memory manager through its public calls, checking results against its live
// counters, the 16-byte header in front of a block, and what it sends to the recording host, a
// warning callback or the captured log. Each test builds its own manager with an arena size chosen
// to force the case it needs. Clean-ups, warnings and allocation kinds reach a test through static
// or global pointers to its local lists, so each pointer is set just for the calls under test and
// cleared before its list goes away. With kNoPools all nine pools have capacity zero, yet each
// still costs one empty block.
constexpr MyMem::PoolCapacities kNoPools = {0, 0, 0, 0, 0, 0, 0, 0, 0};

// A record whose clean-ups are counted, in the order they run.
struct Tracked {
    // Blocks made for this type are booked under Meshcontrol, so the tests read that kind's
    // statistics to follow Tracked objects.
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshcontrol;
    // Null means clean-ups go unrecorded. It is shared by all Tracked objects, so a test must
    // reset it to null before its local list is destroyed.
    static std::vector<int>* cleanUps;
    // Stays -1 for default-built array elements until a test numbers them, which makes an
    // unnumbered element visible in the clean-up list.
    int id = -1;
    Tracked() = default;
    explicit Tracked(int value) : id(value) {}
    // Appends this object's id to the current list, so the list shows both how many destructors
    // ran and in which order. Without a list it does nothing.
    ~Tracked()
    {
        if (cleanUps)
            cleanUps->push_back(id);
    }
};
std::vector<int>* Tracked::cleanUps = nullptr;

// An object with its handle embedded in its own storage. The handle points back at the object, so
// a test can keep the handle's address and see what a release writes into it.
struct Handled {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalmembership;
    Handled() : handle{this, EHT_PORTAL_MEMBERSHIP} {}
    EngineHandle* GetHandle() { return &handle; }
    int32_t region = 37;
    EngineHandle handle;
};

// Steps back one header from the address a caller was given. It is valid just for the start of a
// block obtained from the manager; an address inside a block would read payload bytes as a header.
const MyMemBlockHeader* HeaderOf(const void* address)
{
    return static_cast<const MyMemBlockHeader*>(address) - 1;
}

// Host and log sink are fixture members, so they exist before a test body builds its manager and
// outlive that manager's destruction. Errors raised by the manager collect in host.errors, where a
// test can count them or require none.
class MyMemTest : public ::testing::Test {
protected:
    testkit::RecordingEngineHost host;
    testkit::CapturingLogSink sink;
};

// A count of zero must still give a real, releasable block: it raises the block count by one, the
// element count by nothing, and uses arena space for its header alone.
TEST_F(MyMemTest, CountZeroBlockIsLiveAndItsReleaseRestoresEveryCounter)
{
    MyMem memory(1 << 20, kNoPools);
    // A copy, taken before the allocation. The reference taken further down follows the live
    // counters, so the two can be compared after the release.
    const MyMemKindStats before = memory.GetKindStats(MyMemKind::Meshcontrol);
    const int64_t liveBefore = memory.GetLiveBlocks();
    const int64_t arenaBefore = memory.GetArenaBytesInUse();

    Tracked* none = memory.NewArray<Tracked>(0);
    ASSERT_NE(none, nullptr);
    const MyMemKindStats& stats = memory.GetKindStats(MyMemKind::Meshcontrol);
    EXPECT_EQ(stats.liveBlocks, 1);
    EXPECT_EQ(stats.liveElements, 0);
    EXPECT_STREQ(stats.name, "Meshcontrol");
    EXPECT_EQ(memory.GetLiveBlocks(), liveBefore + 1);
    // No payload, so the 16 bytes are just the header.
    EXPECT_EQ(memory.GetArenaBytesInUse(), arenaBefore + 16);

    std::vector<int> cleanUps;
    Tracked::cleanUps = &cleanUps;
    memory.Delete(none);
    Tracked::cleanUps = nullptr;
    EXPECT_TRUE(cleanUps.empty());
    EXPECT_EQ(stats.liveBlocks, before.liveBlocks);
    EXPECT_EQ(stats.liveElements, before.liveElements);
    EXPECT_EQ(stats.liveBytes, before.liveBytes);
    // The free counter is a running total and does not return to its earlier value as the live
    // counters do.
    EXPECT_EQ(stats.frees, 1);
    EXPECT_EQ(memory.GetLiveBlocks(), liveBefore);
    EXPECT_EQ(memory.GetArenaBytesInUse(), arenaBefore);
}

// The arena holds 65,536 bytes, so the 1,000-byte block fits and the 100,000-byte one cannot. The
// header's magic records which side a block came from.
TEST_F(MyMemTest, FullArenaFallsBackToTheHeap)
{
    MyMem memory(64 * 1024, kNoPools);
    char* inArena = memory.NewBuffer<MyMemKind::Char>(1000);
    EXPECT_EQ(HeaderOf(inArena)->magic, MyMem::kArenaMagic);
    char* onHeap = memory.NewBuffer<MyMemKind::Char>(100'000);
    ASSERT_NE(onHeap, nullptr);
    EXPECT_EQ(HeaderOf(onHeap)->magic, MyMem::kHeapMagic);
    // 100,000 bytes of payload plus the 16-byte header; the heap total counts headers, while a
    // kind's liveBytes does not.
    EXPECT_EQ(memory.GetHeapBytesInUse(), 100'016);
    onHeap[99'999] = 1; // the whole block is usable

    memory.Delete(onHeap);
    EXPECT_EQ(memory.GetHeapBytesInUse(), 0);
    // The statistics of a kind cover arena and heap blocks together, so releasing the heap block
    // leaves exactly the arena block's 1,000 bytes.
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Char).liveBytes, 1000);
    memory.Delete(inArena);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Char).liveBytes, 0);
    EXPECT_TRUE(host.errors.empty());
}

// RecordWarning takes nothing but the text, so it finds the running test's list through this
// pointer.
std::vector<std::string>* g_warnings = nullptr;
// Needs g_warnings to be set, so a test must detach this callback from the manager before it
// clears the pointer.
void RecordWarning(const char* text)
{
    g_warnings->push_back(text);
}

// The total is compared with the one at the last warning when an allocation starts, before the new
// block is counted. A large block therefore triggers its warning at the next allocation, and a
// large release does so too.
TEST_F(MyMemTest, HeapGrowthWarnsInStepsOfMoreThan200000BytesEitherWay)
{
    // No arena: every block, the nine empty pool blocks (144 bytes) included, comes from the heap.
    MyMem memory(0, kNoPools);
    std::vector<std::string> warnings;
    g_warnings = &warnings;
    memory.SetWarningLog(RecordWarning);

    char* a = memory.NewBuffer<MyMemKind::Char>(150'000);
    char* b = memory.NewBuffer<MyMemKind::Char>(100'000);
    EXPECT_TRUE(warnings.empty()) << "only 150,160 bytes were in use before the second block";
    // Now 150,160 + 100,016 = 250,176 bytes are in use, more than 200,000 above the start, so this
    // small request brings the warning that the second block caused.
    char* c = memory.NewBuffer<MyMemKind::Char>(16);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "MEMWARN: 0 MB 0.00 0.25");
    char* d = memory.NewBuffer<MyMemKind::Char>(16);
    EXPECT_EQ(warnings.size(), 1u);

    memory.Delete(a);
    memory.Delete(b);
    // The two releases leave 208 bytes: 144 for the pools and 32 each for c and d. That is 249,968
    // below the last warned total, so the fall is reported as well.
    char* e = memory.NewBuffer<MyMemKind::Char>(16);
    ASSERT_EQ(warnings.size(), 2u) << "the total fell by more than 200,000 bytes";
    EXPECT_EQ(warnings[1], "MEMWARN: 0 MB 0.00 0.00");

    memory.SetWarningLog(nullptr);
    char* f = memory.NewBuffer<MyMemKind::Char>(300'000);
    // With a callback installed, the 300,000 bytes just taken would have produced a warning here.
    char* g = memory.NewBuffer<MyMemKind::Char>(16);
    EXPECT_EQ(warnings.size(), 2u) << "no warnings without the performance monitor";
    for (char* p : {c, d, e, f, g})
        memory.Delete(p);
    g_warnings = nullptr;
}

// A release must check the header before it touches anything: with a wrong magic it reports one
// error, runs no destructors and leaves the counters and the arena as they were.
TEST_F(MyMemTest, DamagedHeaderStopsTheReleaseThroughTheHostError)
{
    MyMem memory(1 << 20, kNoPools);
    Tracked* array = memory.NewArray<Tracked>(2);
    // Copied on purpose, since a reference would change along with the counters and the comparison
    // below could not fail.
    const MyMemKindStats stats = memory.GetKindStats(MyMemKind::Meshcontrol);
    const int64_t arena = memory.GetArenaBytesInUse();
    MyMemBlockHeader* header = const_cast<MyMemBlockHeader*>(HeaderOf(array));
    // The whole header is kept so that the block can be made valid again and properly released at
    // the end.
    const MyMemBlockHeader saved = *header;

    for (uint32_t magic : {0u, 0x1a98d0b5u}) {
        SCOPED_TRACE(magic);
        host.errors.clear();
        header->magic = magic;
        std::vector<int> cleanUps;
        Tracked::cleanUps = &cleanUps;
        memory.Delete(array);
        Tracked::cleanUps = nullptr;
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0].text, "Corrupted memory block in Engine3d");
        EXPECT_EQ(host.errors[0].file, "Lib/game_engine/mymem");
        EXPECT_EQ(host.errors[0].line, 468);
        EXPECT_TRUE(cleanUps.empty());
        EXPECT_EQ(memory.GetKindStats(MyMemKind::Meshcontrol).liveBlocks, stats.liveBlocks);
        EXPECT_EQ(memory.GetArenaBytesInUse(), arena);
        // The count query checks the magic too and answers 0, not the 2 still stored in the
        // header.
        EXPECT_EQ(memory.GetBlockCount(array), 0u);
    }
    *header = saved;
    // The last pass leaves its error in the list; dropping it lets the final check speak for the
    // valid release alone.
    host.errors.clear();
    EXPECT_EQ(memory.GetBlockCount(array), 2u);
    memory.Delete(array);
    EXPECT_TRUE(host.errors.empty());
}

// Oversized requests must return null with one host error and leave no trace in the counters.
TEST_F(MyMemTest, SizesThatDoNotFitTheHeaderAreRefused)
{
    MyMem memory(1 << 20, kNoPools);
    const int64_t live = memory.GetLiveBlocks();
    struct Case {
        size_t elementSize;
        size_t count;
    };
    // A count or size of 2^32 is one more than 32 bits can hold and would be cut to 0. SIZE_MAX
    // times SIZE_MAX wraps to 1 in size_t arithmetic, so an unchecked product would look like a
    // one-byte request.
    for (Case c : {Case{1, size_t(1) << 32}, Case{size_t(1) << 32, 1}, Case{SIZE_MAX, SIZE_MAX}}) {
        host.errors.clear();
        EXPECT_EQ(memory.Alloc(MyMemKind::Float, c.elementSize, c.count), nullptr);
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_NE(host.errors[0].text.find("too large"), std::string::npos) << host.errors[0].text;
    }
    EXPECT_EQ(memory.GetLiveBlocks(), live);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Float).liveBlocks, 0);
}

// Kinds 37 and 108 differ just in the case of one letter, and kind 38 ends in a space, so the
// names are compared exactly. Kind 148 is the first past the table, and -1 lies before it.
TEST_F(MyMemTest, KindNames)
{
    struct Case {
        int kind;
        const char* name;
    };
    for (Case c :
         {Case{0, "CustomUV"}, Case{37, "AsciiDatabase"}, Case{38, "Int "}, Case{108, "Asciidatabase"},
          Case{147, "EffectSpool"}, Case{148, "unknown"}, Case{-1, "unknown"}})
        EXPECT_STREQ(MyMem::GetKindName(c.kind), c.name) << c.kind;
    MyMem memory(1 << 20, kNoPools);
    // Nothing of this kind has been allocated, so its statistics carry the placeholder; after an
    // allocation they carry the kind's own name, as the zero-count test shows.
    EXPECT_STREQ(memory.GetKindStats(MyMemKind::Decal).name, "undefined");
}

// The log is static, so it can be attached before the manager exists and catch what its
// constructor does. The inner scope also destroys the manager while the log is attached, so
// destruction must add no entries.
TEST_F(MyMemTest, ConstructionAllocatesThePoolStorageInTableOrder)
{
    std::vector<MyMemKind> kinds;
    MyMem::SetAllocationLog(&kinds);
    {
        MyMem memory(1 << 20, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    }
    MyMem::SetAllocationLog(nullptr);
    const std::vector<MyMemKind> expected = {
        MyMemKind::Custommaterial, MyMemKind::Meshsection, MyMemKind::Mesh,
        MyMemKind::Meshsystem,     MyMemKind::Leafnode,    MyMemKind::Quadtreenode,
        MyMemKind::Texture,        MyMemKind::Material,    MyMemKind::UberAnimSpline};
    EXPECT_EQ(kinds, expected);
}

// Follows single objects and arrays through creation and release. Two blocks hold 1 + 3 = 4
// elements, and liveBytes counts the payload without headers.
TEST_F(MyMemTest, TypedOperations)
{
    MyMem memory(1 << 20, kNoPools);
    std::vector<int> cleanUps;
    Tracked::cleanUps = &cleanUps;

    Tracked* one = memory.New<Tracked>(7);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->id, 7);
    Tracked* three = memory.NewArray<Tracked>(3);
    for (int i = 0; i < 3; ++i)
        three[i].id = 10 + i;
    const MyMemKindStats& stats = memory.GetKindStats(MyMemKind::Meshcontrol);
    EXPECT_EQ(stats.liveBlocks, 2);
    EXPECT_EQ(stats.liveElements, 4);
    EXPECT_EQ(stats.liveBytes, static_cast<int64_t>(4 * sizeof(Tracked)));

    memory.Delete(three);
    // Elements are destroyed first to last, the reverse of what delete[] does in C++.
    EXPECT_EQ(cleanUps, (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(stats.frees, 1) << "an array is freed once";
    memory.Delete(one);
    EXPECT_EQ(cleanUps.back(), 7);
    Tracked::cleanUps = nullptr;

    const int64_t live = memory.GetLiveBlocks();
    // Releasing null is a no-op: neither the live blocks nor the free count move.
    memory.Delete(static_cast<Tracked*>(nullptr));
    EXPECT_EQ(memory.GetLiveBlocks(), live);
    EXPECT_EQ(stats.frees, 2);
}

// Fresh memory may be zero by chance, so the test fills a block with a pattern, releases it, and
// makes sure the same block is handed out again before trusting the zeros.
TEST_F(MyMemTest, BuffersAndIntegerArraysAreZeroFilled)
{
    MyMem memory(1 << 20, kNoPools);
    // None of these sizes is a multiple of four, so a fill that works in whole words and forgets
    // the tail would leave pattern bytes behind.
    for (size_t n : {1u, 7u, 13u, 1021u, 5003u}) {
        SCOPED_TRACE(n);
        // Dirty a block, release it, and take buffers of the same size until that block comes back (a freed
        // fragment is handed out second, a freed run first).
        char* dirty = memory.NewBuffer<MyMemKind::UserData>(n);
        std::memset(dirty, 0xAB, n);
        memory.Delete(dirty);
        std::vector<char*> buffers;
        // Takes one or two buffers and holds on to them, since releasing the first would let it be
        // handed out again in place of the dirty one.
        while (buffers.size() < 2 && (buffers.empty() || buffers.back() != dirty)) {
            char* buffer = memory.NewBuffer<MyMemKind::ScratchBuildVertexBuffer>(n);
            EXPECT_EQ(std::string(buffer, n), std::string(n, '\0'));
            EXPECT_EQ(HeaderOf(buffer)->kind, static_cast<int32_t>(MyMemKind::ScratchBuildVertexBuffer));
            buffers.push_back(buffer);
        }
        // Proves that the dirty block did come back; otherwise the zero checks would say nothing
        // about reuse.
        EXPECT_EQ(buffers.back(), dirty);
        for (char* buffer : buffers)
            memory.Delete(buffer);
    }
    int32_t* dirty = memory.NewIntArray(9);
    std::memset(dirty, 0xCD, 9 * sizeof(int32_t));
    memory.Delete(dirty);
    int32_t* first = memory.NewIntArray(9);
    int32_t* second = memory.NewIntArray(9);
    EXPECT_TRUE(first == dirty || second == dirty);
    // The OR is zero only if both values are, so one check covers whichever array reused the dirty
    // block.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(first[i] | second[i], 0);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Int).liveBytes, 72);
    memory.Delete(first);
    memory.Delete(second);
}

// Code that kept a handle must be able to tell that its object is gone, so both ways of giving an
// object up, Delete and Return, have to set the type to released and clear the object pointer.
TEST_F(MyMemTest, ReleaseMarksAnEmbeddedHandleReleased)
{
    // The seventh capacity belongs to textures, so the pool has a single slot and the second Take
    // must reuse the one just returned.
    MyMem memory(1 << 20, {0, 0, 0, 0, 0, 0, 1, 0, 0});
    Handled* membership = memory.New<Handled>();
    EngineHandle* kept = membership->GetHandle();
    EXPECT_EQ(kept->type, EHT_PORTAL_MEMBERSHIP);
    memory.Delete(membership);
    // The block went back to the arena, which is still ours to read.
    EXPECT_EQ(kept->type, EHT_RELEASED);
    EXPECT_EQ(kept->object, nullptr);

    Texture* texture = memory.Take<Texture>();
    ASSERT_NE(texture, nullptr);
    EngineHandle* textureHandle = texture->GetHandle();
    EXPECT_EQ(textureHandle->object, texture);
    EXPECT_EQ(textureHandle->type, EHT_TEXTURE);
    memory.Return(texture);
    EXPECT_EQ(textureHandle->type, EHT_RELEASED);
    EXPECT_EQ(textureHandle->object, nullptr);
    // The next take builds a fresh texture with a live handle.
    EXPECT_EQ(memory.Take<Texture>()->GetHandle()->type, EHT_TEXTURE);
}

// Random buffers of several kinds over an arena small enough to spill to the heap: the per-kind statistics
// and the arena and heap totals always equal what a shadow list of the live blocks says.
TEST_F(MyMemTest, StatisticsFollowARandomMixOfArenaAndHeapBlocks)
{
    MyMem memory(256 * 1024, kNoPools);
    const int64_t baseArena = memory.GetArenaBytesInUse();
    const int64_t baseHeap = memory.GetHeapBytesInUse();
    const int64_t baseBlocks = memory.GetLiveBlocks();
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(99);
    struct Block {
        char* address;
        MyMemKind kind;
        size_t size;
    };
    std::vector<Block> live;
    const MyMemKind kinds[] = {MyMemKind::Char, MyMemKind::UserData, MyMemKind::EffectExecuteBuffer};
    for (int op = 0; op < 20'000; ++op) {
        // Below 400 live blocks a coin flip chooses between taking and releasing; at 400 it must
        // release, and with none it must take.
        if (live.empty() || (live.size() < 400 && random() % 2)) {
            // Two thirds of the sizes are below 2,000 and the rest below 20,000, about 4,000 on
            // average, so some 65 live blocks fill the 262,144-byte arena and later ones spill.
            // Size 0 can occur too.
            size_t size = random() % 3 ? random() % 2000 : random() % 20'000;
            MyMemKind kind = kinds[random() % 3];
            char* address = kind == MyMemKind::Char ? memory.NewBuffer<MyMemKind::Char>(size)
                            : kind == MyMemKind::UserData
                                ? memory.NewBuffer<MyMemKind::UserData>(size)
                                : memory.NewBuffer<MyMemKind::EffectExecuteBuffer>(size);
            ASSERT_NE(address, nullptr);
            // Writes the full size asked for, so a block shorter than promised would have its
            // neighbour's header overwritten and show up in later releases or checks.
            std::memset(address, op & 0xFF, size);
            live.push_back({address, kind, size});
        } else {
            size_t index = random() % live.size();
            memory.Delete(live[index].address);
            // Fills the gap with the last entry, which keeps removal cheap; the order of the
            // shadow list does not matter.
            live[index] = live.back();
            live.pop_back();
        }
        if (op % 500 != 0)
            continue;
        // Rebuilt from the shadow list at each check. A kind with no live blocks gets a zero pair
        // on lookup, which is the expected value.
        std::map<MyMemKind, std::pair<int64_t, int64_t>> expected; // blocks, bytes
        // The starting totals already include the empty pool blocks, so the shadow list adds just
        // the test's own blocks, each with its 16-byte header.
        int64_t arena = baseArena;
        int64_t heap = baseHeap;
        for (const Block& block : live) {
            expected[block.kind].first += 1;
            expected[block.kind].second += static_cast<int64_t>(block.size);
            (HeaderOf(block.address)->magic == MyMem::kArenaMagic ? arena : heap) +=
                static_cast<int64_t>(block.size) + 16;
        }
        for (MyMemKind kind : kinds) {
            EXPECT_EQ(memory.GetKindStats(kind).liveBlocks, expected[kind].first);
            EXPECT_EQ(memory.GetKindStats(kind).liveBytes, expected[kind].second);
            // The elements of these buffers are single bytes, so the element count equals the byte
            // count.
            EXPECT_EQ(memory.GetKindStats(kind).liveElements, expected[kind].second);
        }
        ASSERT_EQ(memory.GetArenaBytesInUse(), arena);
        ASSERT_EQ(memory.GetHeapBytesInUse(), heap);
        ASSERT_EQ(memory.GetLiveBlocks(), baseBlocks + static_cast<int64_t>(live.size()));
        ASSERT_EQ(memory.GetArena().CheckIntegrity(), "");
    }
    // Guards the test itself: without a spill the heap bookkeeping would not have been exercised.
    EXPECT_GT(memory.GetHeapBytesInUse(), 0) << "the mix should have spilled to the heap";
    for (const Block& block : live)
        memory.Delete(block.address);
    EXPECT_EQ(memory.GetArenaBytesInUse(), baseArena);
    EXPECT_EQ(memory.GetHeapBytesInUse(), baseHeap);
}

// Joins the lines of the EngineLog category, each ended by a newline, so a whole report can be
// compared as one string and other categories cannot disturb it.
std::string Lines(const testkit::CapturingLogSink& sink)
{
    std::string text;
    for (const testkit::LoggedLine& line : sink.Lines())
        if (line.category == "EngineLog")
            text += line.text + "\n";
    return text;
}

// Builds the report line of a pool with no slots. The slot size comes from sizeof, so the expected
// text follows when the pooled type changes size.
template <class T> std::string EmptyPoolLine(const char* name)
{
    char text[200];
    std::snprintf(
        text, sizeof(text),
        "%-30s : Used:      0 (     0k) MaxUsed:      0 Free:      0 (     0k) Reserved:      0 @ %4d = "
        "(     0k)\n",
        name, static_cast<int>(sizeof(typename ObjectPool<T>::Slot)));
    return text;
}

// Checks the whole report text, then a second report after changes, then the silence once the log
// object is gone. Kinds are sorted by live bytes, and ties go to the lower kind number.
TEST_F(MyMemTest, ReportListsKindsLargestFirstAndThePools)
{
    MyMem memory(1 << 20, kNoPools);
    // The report is written through this object, which is itself a block from the manager and so
    // appears in the list with its 32 bytes.
    EngineLog* log = memory.New<EngineLog>("engine3d.txt");
    char* chars = memory.NewBuffer<MyMemKind::Char>(1000);
    char* moreChars = memory.NewBuffer<MyMemKind::Char>(500);
    float* floats = memory.NewArray<float>(100);
    int32_t* ints = memory.NewIntArray(100); // as large as the floats: the lower kind comes first
    memory.Delete(memory.NewBuffer<MyMemKind::UserData>(10)); // released: not listed
    // The Log lines and the 2,332-byte total below are written out with this size, so a change
    // should stop the build here and not surface as a text mismatch.
    static_assert(sizeof(EngineLog) == 32);

    sink.Clear();
    memory.Report();
    char pool[64];
    // Read from the arena because the figure depends on its own bookkeeping, and before anything
    // else is allocated.
    std::snprintf(pool, sizeof(pool), "%0.4f", memory.GetArena().GetUsed() * 0.000001);
    const std::string sep(70, '=');
    // The Size column is the average per allocation: 1,500 bytes in two blocks give 750. The
    // overall total is 2,332 + 14 x 32 = 2,780 bytes, printed as 0.0028 MB. The Log line is marked
    // as grown although its difference prints as 0.0000, since the 32 bytes are compared before
    // rounding.
    std::string expected =
        "+ : Char                                     : Allocations:        2 Count:     1500  Size:      "
        "750  "
        "Total: 0.0015 MB FREECOUNT:        0 Last: 0.0000 MB Diff: 0.0015 MB\n"
        "+ : float                                    : Allocations:        1 Count:      100  Size:      "
        "400  "
        "Total: 0.0004 MB FREECOUNT:        0 Last: 0.0000 MB Diff: 0.0004 MB\n"
        "+ : Int                                      : Allocations:        1 Count:      100  Size:      "
        "400  "
        "Total: 0.0004 MB FREECOUNT:        0 Last: 0.0000 MB Diff: 0.0004 MB\n"
        "+ : Log                                      : Allocations:        1 Count:        1  Size:       "
        "32  "
        "Total: 0.0000 MB FREECOUNT:        0 Last: 0.0000 MB Diff: 0.0000 MB\n"
        // 2332 bytes of blocks plus 14 live blocks (nine of them the empty pools) x 32
        "Total Memory Allocated: 0.0028 MB Memory Allocated From Our Pool: " +
        std::string(pool) +
        " MB\n"
        "MemoryAllocations Performed: 14 accounting for 0.0004 bytes of extra memory.\n" +
        sep + "\nMemoryPools Report\n" + sep + "\n" + EmptyPoolLine<CustomMaterial>("CustomMaterial") +
        EmptyPoolLine<MeshSection>("MeshSection") + EmptyPoolLine<Mesh>("Mesh") +
        EmptyPoolLine<MeshSystem>("MeshSystem") + EmptyPoolLine<LeafNode>("LeafNode") +
        EmptyPoolLine<QuadTreeNode>("QuadTreeNode") + EmptyPoolLine<Texture>("Texture") +
        EmptyPoolLine<Material>("Material") + EmptyPoolLine<UberAnimSpline>("UberAnimSpline") + sep +
        "\n"
        "Total Used:     0.00 MB\n"
        "Total Free:     0.00 MB\n"
        "Total Reserved: 0.00 MB\n" +
        sep + "\nMaxHide: 0 MaxSwap: 0\n";
    EXPECT_EQ(Lines(sink), expected);

    // The next report marks each kind's trend since the last one.
    memory.Delete(moreChars);
    int32_t* moreInts = memory.NewIntArray(50);
    sink.Clear();
    memory.Report();
    const std::string report = Lines(sink);
    // Keeps just the kind lines. They contain "Total:" themselves, so the cut looks for the longer
    // text that starts the summary.
    const std::string kinds = report.substr(0, report.find("Total Memory"));
    // Char falls from 1,500 to 1,000 bytes and gets a minus; Int grows from 400 to 600 and moves
    // ahead of float, which is unchanged and gets an equals sign.
    EXPECT_EQ(kinds, "- : Char                                     : Allocations:        1 Count:     1000  "
                     "Size:     1000  "
                     "Total: 0.0010 MB FREECOUNT:        1 Last: 0.0015 MB Diff: -0.0005 MB\n"
                     "+ : Int                                      : Allocations:        2 Count:      150  "
                     "Size:      300  "
                     "Total: 0.0006 MB FREECOUNT:        0 Last: 0.0004 MB Diff: 0.0002 MB\n"
                     "= : float                                    : Allocations:        1 Count:      100  "
                     "Size:      400  "
                     "Total: 0.0004 MB FREECOUNT:        0 Last: 0.0004 MB Diff: 0.0000 MB\n"
                     "= : Log                                      : Allocations:        1 Count:        1  "
                     "Size:       32  "
                     "Total: 0.0000 MB FREECOUNT:        0 Last: 0.0000 MB Diff: 0.0000 MB\n");

    memory.Delete(chars);
    memory.Delete(floats);
    memory.Delete(ints);
    memory.Delete(moreInts);
    memory.Delete(log);
    // Drops the second report, so any line found afterwards must come from the call below.
    sink.Clear();
    memory.Report();
    EXPECT_TRUE(sink.Lines().empty()) << "without an engine log nothing is written";
}

} // namespace
