// Vertex pools: welding, finalising, "vertexpool" chunks written by our pools and read back, binding to uber
// streams and decoding, the vertex buffer manager's blocks and sweep, and the format table's helpers.
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/RenderCore.h"
#include "platform/gfx/GfxTypes.h"

#include "FakeUberVertexStreams.h"
#include "VertexPoolFiles.h"
#include "testkit/CapturingLogSink.h"
#include "utils/LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace vertexfiles;
using uberfakes::FakeUberVertexStreams;

// The fixtures also use its negation: -kNan differs from this value in its sign bit but is still a
// NaN.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A byte comparison is stricter than ==: 0 and -0 differ, a NaN equals a copy of itself, and
// reserved bytes count too. It shows that a vertex came back exactly, not just with equal values.
template <class V> bool SameBytes(const V& a, const V& b)
{
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

// A memory manager and a registered vertex buffer manager for one test.
class VertexPoolTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the nullptr default of previous cannot
    // overwrite the pointer saved here.
    VertexPoolTest() { previous = VertexBufferManager::Install(&manager); }
    // Runs while manager is still alive, so the installed pointer is put back before the object it
    // named is destroyed.
    ~VertexPoolTest() override { VertexBufferManager::Install(previous); }

    // Declared ahead of manager, so it is built first and destroyed last. 16 << 20 is 16,777,216
    // bytes.
    MyMem memory{16 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    VertexBufferManager* previous = nullptr;
};

TEST_F(VertexPoolTest, WeldingFollowsEachFormatsFields)
{
    FatVertexPool fat;
    const FatVertex a = Sample<FatVertex>(3);
    EXPECT_EQ(fat.AddVertex(a), 0);
    EXPECT_EQ(fat.AddVertex(a), 0) << "the same vertex twice";
    FatVertex negativeZero = a;
    negativeZero.nx = -0.0f;
    EXPECT_EQ(fat.AddVertex(negativeZero), 0) << "0 and -0 are one value";
    // The two calls before this one welded to vertex 0, so the first real difference takes index 1
    // and two vertices are staged in the end.
    FatVertex secondPair = a;
    secondPair.v2 += 0.5f;
    EXPECT_EQ(fat.AddVertex(secondPair), 1) << "the second texture pair counts";
    EXPECT_EQ(fat.GetStagedCount(), 2);

    DeformVertexPool deform;
    DeformVertex d = Sample<DeformVertex>(2);
    EXPECT_EQ(deform.AddVertex(d), 0);
    d.reserved[0] = 7;
    d.reserved[1] = 9;
    EXPECT_EQ(deform.AddVertex(d), 0) << "the reserved bytes take no part";
    // The addition is done in int, and the cast brings it back to a byte. Even if 255 wraps to 0,
    // the value differs from the staged one.
    d.secondBone = uint8_t(d.secondBone + 1);
    EXPECT_EQ(deform.AddVertex(d), 1);

    LitVertexPool lit;
    LitVertex l = Sample<LitVertex>(1);
    EXPECT_EQ(lit.AddVertex(l), 0);
    l.colour = 0x80FFFFFFu; // also above 0x7FFFFFFF: colours compare unsigned
    EXPECT_EQ(lit.AddVertex(l), 1) << "lit vertices of different colours stay apart";
    // As unsigned numbers 0x00000001 sorts below 0x80FFFFFF, as signed ones above it. With both
    // staged, the lookup that follows must still find index 1, which an inconsistent ordering
    // could miss.
    l.colour = 0x00000001u;
    EXPECT_EQ(lit.AddVertex(l), 2);
    l.colour = 0x80FFFFFFu;
    EXPECT_EQ(lit.AddVertex(l), 1);
}

TEST_F(VertexPoolTest, NaNCoordinatesKeepTheWeldIndexConsistent)
{
    // NaN welds with NaN, and -0 with 0, field by field; any other difference keeps vertices apart.
    const float values[] = {kNan, 0.0f, -0.0f, 1.0f, -1.0f, -kNan};
    // 6 x values, 6 y values and 2 z values give 72 vertices, many of them duplicates under the
    // weld rule.
    std::vector<RawVertex> vertices;
    for (float x : values)
        for (float y : values)
            for (float z : {kNan, 2.0f})
                vertices.push_back({x, y, z});
    // The NaN test has to stand beside ==, because a NaN compares unequal even to itself.
    const auto same = [](float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    // A plain quadratic model of the weld, independent of the pool's own index. The first vertices
    // get 0 and 1 (y is NaN), 2 and 3 (y is 0), then 2 and 3 again for y of -0, and 4 and 5 for y
    // of 1.
    std::vector<int32_t> expected;
    for (size_t i = 0; i < vertices.size(); ++i) {
        int32_t index = -1;
        for (size_t j = 0; j < i && index < 0; ++j)
            if (same(vertices[i].x, vertices[j].x) && same(vertices[i].y, vertices[j].y) &&
                same(vertices[i].z, vertices[j].z))
                index = expected[j];
        // No earlier vertex matched, so this one takes the next free index: the highest handed out
        // so far plus one, or 0 for the very first.
        if (index < 0)
            index = expected.empty() ? 0 : *std::max_element(expected.begin(), expected.end()) + 1;
        expected.push_back(index);
    }

    RawVertexPool pool;
    for (size_t i = 0; i < vertices.size(); ++i)
        EXPECT_EQ(pool.AddVertex(vertices[i]), expected[i]) << i;
    // Every vertex is already staged, so this pass must add nothing. Going backwards looks them up
    // in another order than they were inserted, which an inconsistent NaN ordering would not
    // survive. The decrement in the condition lets an unsigned counter reach 0.
    for (size_t i = vertices.size(); i-- > 0;)
        EXPECT_EQ(pool.AddVertex(vertices[i]), expected[i]) << "again, backwards: " << i;
    // The six values form four classes: the two NaNs, the two zeros, 1 and -1. That gives 4 for x,
    // 4 for y and 2 for z, or 32 vertices out of 72.
    EXPECT_EQ(pool.GetStagedCount(), 4 * 4 * 2);
}

TEST_F(VertexPoolTest, AVertexPast65536IsRefusedWithOneLogLine)
{
    testkit::CapturingLogSink log;
    RawVertexPool pool;
    // Whole numbers this small are exact as floats, so no two of these vertices weld and the pool
    // fills to its limit. ASSERT stops at the first mismatch instead of reporting tens of
    // thousands.
    for (int i = 0; i < VertexPool::kMaxVertices; ++i)
        ASSERT_EQ(pool.AddVertex({float(i), 0, 0}), i);
    // The staged x values start at 0, so a negative x cannot weld and would need a new slot.
    EXPECT_EQ(pool.AddVertex({-1, 0, 0}), -1);
    EXPECT_EQ(pool.AddVertex({-2, 0, 0}), -1);
    EXPECT_EQ(pool.AddVertex({5, 0, 0}), 5) << "a vertex already staged still welds";
    EXPECT_EQ(pool.GetStagedCount(), VertexPool::kMaxVertices);
    // Two vertices were refused but one line was logged: the pool reports being full once, not per
    // vertex.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("65536"));
}

TEST_F(VertexPoolTest, FinalizeMovesTheStagedVerticesIntoAPinnedBlock)
{
    ThinVertexPool pool;
    // With nothing staged, finalising takes no block from the manager, as the reference count
    // below confirms.
    EXPECT_EQ(pool.Finalize(10, 20), 0) << "nothing staged";
    EXPECT_EQ(pool.GetBlock(), nullptr);
    EXPECT_EQ(pool.GetVertexCount(), 0);
    EXPECT_EQ(manager.GetReferencesInUse(), 0);

    pool.AddVertex({15, 25, 3, 0.5f, 0.25f});
    pool.AddVertex({1, 2, 3, 0, 0});
    ASSERT_NE(pool.Vertex(1), nullptr) << "staged vertices read back before finalising";
    EXPECT_EQ(pool.Vertex(1)->x, 1.0f);
    EXPECT_EQ(pool.Vertex(2), nullptr);
    EXPECT_EQ(pool.GetVertexCount(), 0) << "0 while building";

    // The arguments are an origin that is subtracted from x and y but not from z: (15, 25, 3)
    // becomes (5, 5, 3), and (1, 2, 3) becomes (-9, -18, 3). The result is the size in bytes, two
    // thin vertices of 20.
    EXPECT_EQ(pool.Finalize(10, 20), 2 * 20);
    ASSERT_NE(pool.GetBlock(), nullptr);
    EXPECT_TRUE(pool.GetBlock()->pinned);
    EXPECT_EQ(manager.GetPinnedBytes(), 40);
    EXPECT_EQ(pool.GetStagedCount(), 0);
    const ThinVertex* v = pool.Vertices();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].x, 5.0f);
    EXPECT_EQ(v[0].y, 5.0f);
    EXPECT_EQ(v[0].z, 3.0f);
    EXPECT_EQ(v[0].u, 0.5f);
    float x = 0, y = 0, z = 0;
    EXPECT_TRUE(pool.GetPosition(1, x, y, z));
    EXPECT_EQ(x, -9.0f);
    EXPECT_EQ(y, -18.0f);

    // Reset has to give the block back to the manager. The materialised byte count is static, so
    // data left behind would also show up in later tests that expect it to start at 0.
    pool.Reset();
    EXPECT_EQ(pool.GetBlock(), nullptr);
    EXPECT_EQ(manager.GetTotalBytes(), 0);
    EXPECT_EQ(VertexBufferManager::GetMaterializedBytes(), 0);
}

// Writes count sample vertices through a pool of V's format, loads them into a second pool made
// from the format code alone, and compares bytes. A failed ASSERT leaves just this helper, so the
// caller goes on to the next format.
template <class V> void ExpectChunkRoundTrip(int count)
{
    SCOPED_TRACE(VertexFormat::ReportName(V::kFormat));
    const Bytes file = PoolFile<V>(count);
    auto reader = ReadChunkFile(file);
    uint8_t major = 0, minor = 0;
    // Load looks for the pool from the reader's current place, so the reader must stand at the
    // section first.
    ASSERT_TRUE(reader->FindChunk("meshsection", major, minor));

    // The pool comes from Create, so the smart pointer is given Destroy in place of delete.
    const std::unique_ptr<VertexPool, void (*)(VertexPool*)> pool(VertexPool::Create(V::kFormat),
                                                                  &VertexPool::Destroy);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetFormat(), V::kFormat);
    // The result counts bytes in memory, not in the file: a deform vertex counts as 40 here
    // although its file record has 38.
    EXPECT_EQ(pool->Load(*reader, 1.0f, -2.0f), count * int32_t(sizeof(V)));
    ASSERT_EQ(pool->GetVertexCount(), count);
    ASSERT_NE(pool->GetBlock(), nullptr);
    EXPECT_TRUE(pool->GetBlock()->pinned);
    const V* read = static_cast<const V*>(pool->GetVertices());
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < count; ++i) {
        V expected = Sample<V>(i);
        // The sample moved by the origin given to Load: x - 1, and y - (-2), which is y + 2.
        expected.x -= 1.0f;
        expected.y += 2.0f;
        EXPECT_TRUE(SameBytes(read[i], expected)) << "vertex " << i;
    }
}

TEST_F(VertexPoolTest, EveryFormatsPoolWritesAndReadsBack)
{
    ExpectChunkRoundTrip<LitVertex>(5);
    ExpectChunkRoundTrip<UnlitVertex>(4);
    ExpectChunkRoundTrip<ThinVertex>(3);
    ExpectChunkRoundTrip<RawVertex>(7);
    ExpectChunkRoundTrip<FatVertex>(2);
    ExpectChunkRoundTrip<DeformVertex>(6);
    // A stored count of 0 is a valid chunk: the load returns 0 bytes, yet the pool must still hold
    // a pinned block with a non-null pointer. Finalising an empty pool differs, as it leaves no
    // block.
    ExpectChunkRoundTrip<RawVertex>(0);
}

TEST_F(VertexPoolTest, ADeformPoolWritesThirtyEightBytesAVertexAndCopiesItsChunkToTheUberWriter)
{
    const int count = 9;
    const Bytes file = PoolFile<DeformVertex>(count);
    auto reader = ReadChunkFile(file);
    uint8_t major = 0, minor = 0;
    ASSERT_TRUE(reader->FindChunk("meshsection", major, minor));
    // Peeking moves the reader into the pool chunk. The position is saved and restored so that
    // LoadDeform below starts from the section again.
    reader->SavePosition();
    ASSERT_TRUE(reader->PeekChunk("vertexpool", major, minor));
    // The chunk is a 4-byte count followed by the records: 4 + 38 * 9 = 346 bytes.
    EXPECT_EQ(reader->Cursor().Remaining(), 4u + 38u * count);
    reader->RestorePosition();

    FakeUberVertexStreams uber;
    DeformVertexPool loaded;
    // Fills the pool and, on the way, copies the vertices to the uber writer: the count as one
    // int, then one position index and three attributes a vertex, so 9 and 27.
    EXPECT_EQ(loaded.LoadDeform(*reader, &uber, 0, 0), count * 40);
    ASSERT_EQ(uber.ints.size(), 1u);
    EXPECT_EQ(uber.ints[0], count);
    EXPECT_EQ(uber.positionIndices.size(), size_t(count));
    EXPECT_EQ(uber.attributes.size(), size_t(3 * count));

    // Bound to what it copied, a pool decodes the same vertices.
    DeformVertexPool bound;
    // The count is read from the int stream before the pool is bound, in the order in which the
    // load wrote it.
    ASSERT_TRUE(bound.BindUber(uber, uber.ReadInt()));
    const DeformVertex* decoded = bound.Vertices();
    ASSERT_NE(decoded, nullptr);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(SameBytes(decoded[i], loaded.Vertices()[i])) << i;

    // Without a usable chunk the writer still gets a count, so that its records stay in step.
    const Bytes noPool = WriteChunkFile([](ChunkWriter& writer) {
        writer.BeginChunk("meshsection", 1, 0);
        writer.EndChunk();
    });
    auto empty = ReadChunkFile(noPool);
    ASSERT_TRUE(empty->FindChunk("meshsection", major, minor));
    EXPECT_EQ(loaded.LoadDeform(*empty, &uber, 0, 0), 0);
    EXPECT_EQ(uber.ints.back(), 0);
}

TEST_F(VertexPoolTest, ChunksThatCannotHoldTheirCountLeaveThePoolEmpty)
{
    // The record count is overwritten in a file our pool wrote; the chunk keeps its 3 records.
    const Bytes good = PoolFile<FatVertex>(3);
    // Finds the pool's record count by searching for the chunk name. The count follows a 16-byte
    // name field, two version bytes and a 4-byte length, 22 bytes past the match. A result of 0
    // can therefore only mean not found.
    const auto countAt = [&](const Bytes& file) {
        for (size_t at = 0; at + 10 < file.size(); ++at)
            if (std::memcmp(&file[at], "vertexpool", 10) == 0)
                return at + 16 + 6; // name field, major, minor, length
        return size_t(0);
    };
    ASSERT_NE(countAt(good), 0u);
    ASSERT_EQ(GetU32LE(&good[countAt(good)]), 3u);
    // The chunk holds 4 + 3 * 40 = 124 bytes, and four records would need 164. 0xFFFFFFFF is -1 as
    // a signed count, and 65537 is one past the pool's limit. A count of 2 fits, so the third
    // record is ignored without a log line.
    const struct {
        const char* name;
        uint32_t count;
        bool logged;
    } cases[] = {
        {"count past the chunk", 4, true},
        {"negative count", 0xFFFFFFFFu, true},
        {"count past 65536", 65537, true},
        {"fewer than the chunk holds", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        PutU32LE(&file[countAt(file)], c.count);
        testkit::CapturingLogSink log;
        auto reader = ReadChunkFile(file);
        uint8_t major = 0, minor = 0;
        ASSERT_TRUE(reader->FindChunk("meshsection", major, minor));
        FatVertexPool pool;
        const int32_t bytes = pool.Load(*reader, 0, 0);
        if (c.logged) {
            EXPECT_EQ(bytes, 0);
            EXPECT_EQ(pool.GetVertexCount(), 0);
            EXPECT_EQ(pool.GetBlock(), nullptr);
            EXPECT_EQ(log.Lines().size(), 1u);
        } else {
            EXPECT_EQ(bytes, 2 * 40);
            EXPECT_TRUE(log.Lines().empty());
        }
    }

    // A pool chunk of another version, and a section followed by the next section instead of its pool.
    const Bytes otherVersion = WriteChunkFile([](ChunkWriter& writer) {
        // The payload is a count of 0, which a chunk of the expected version would load into a
        // block. A null block below thus shows that the version was what turned it away.
        writer.BeginChunk("vertexpool", 1, 1);
        writer.Write("\0\0\0\0", 4);
        writer.EndChunk();
    });
    FatVertexPool pool;
    EXPECT_EQ(pool.Load(*ReadChunkFile(otherVersion), 0, 0), 0);
    EXPECT_EQ(pool.GetBlock(), nullptr);

    const Bytes missing = WriteChunkFile([](ChunkWriter& writer) {
        writer.BeginChunk("meshsection", 1, 0);
        writer.EndChunk();
        writer.BeginChunk("meshsection", 1, 0);
        writer.EndChunk();
        FatVertexPool next;
        next.AddVertex(Sample<FatVertex>(1));
        next.Write(writer);
    });
    auto reader = ReadChunkFile(missing);
    uint8_t major = 0, minor = 0;
    ASSERT_TRUE(reader->FindChunk("meshsection", major, minor));
    // The search stops at the next section and puts the reader back. Had it consumed that
    // section's header, the FindChunk below would fail; instead it finds the second section, whose
    // single vertex loads as 40 bytes.
    EXPECT_EQ(pool.Load(*reader, 0, 0), 0) << "the next section's pool is not taken";
    EXPECT_TRUE(reader->FindChunk("meshsection", major, minor));
    EXPECT_EQ(pool.Load(*reader, 0, 0), 40);
}

TEST_F(VertexPoolTest, WithEveryBlockInUseThePoolStaysEmpty)
{
    std::vector<VertexBufferReference*> taken;
    // Blocks of size 0 use up the manager's references without asking for vertex memory, so the
    // failure below comes from the number of blocks and not from their size.
    for (int i = 0; i < VertexBufferManager::kReferenceCount; ++i)
        taken.push_back(manager.Allocate(0, true));
    ASSERT_NE(taken.back(), nullptr);

    testkit::CapturingLogSink log;
    LitVertexPool pool;
    pool.AddVertex(Sample<LitVertex>(1));
    EXPECT_EQ(pool.Finalize(0, 0), 0);
    EXPECT_EQ(pool.GetVertexCount(), 0);
    EXPECT_EQ(pool.GetVertices(), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("in use"));

    // Frees exactly one reference, which the pool's next Finalize can take.
    manager.Release(taken.back());
    pool.AddVertex(Sample<LitVertex>(1));
    // 24 bytes is one lit vertex. The same sample welds with itself, so the size would be the same
    // whether or not the failed Finalize kept its staged copy.
    EXPECT_EQ(pool.Finalize(0, 0), 24);
    // This reference was released above and may now serve the pool, so the clean-up loop must not
    // release it again.
    taken.pop_back();
    for (VertexBufferReference* reference : taken)
        manager.Release(reference);
}

TEST_F(VertexPoolTest, UberBoundPoolsDecodeOnFirstUseAndRestoreTheLoadsCursors)
{
    FakeUberVertexStreams uber;
    std::vector<UnlitVertex> written;
    for (int i = 0; i < 4; ++i) {
        written.push_back(Sample<UnlitVertex>(i));
        written.back().WriteUber(uber);
    }
    // A vertex takes one position and two attributes, so the second one starts at position 1 and
    // attribute 2. Binding two vertices moves the cursors on to 1 + 2 = 3 and 2 + 2 * 2 = 6.
    uber.SetVertexCursors(1, 2); // the second vertex

    UnlitVertexPool pool;
    ASSERT_TRUE(pool.BindUber(uber, 2));
    EXPECT_EQ(uber.GetPositionCursor(), 3);
    EXPECT_EQ(uber.GetAttributeCursor(), 6);
    ASSERT_NE(pool.GetBlock(), nullptr);
    // The block can be rebuilt from the streams, so it is left open to eviction, unlike the pinned
    // block of a loaded or finalised pool.
    EXPECT_FALSE(pool.GetBlock()->pinned);
    EXPECT_EQ(pool.GetBlock()->data, nullptr) << "nothing decoded at binding";

    float x = 0, y = 0, z = 0;
    // Pool vertex 1 is stream vertex 2, since the binding began at stream vertex 1. Index 2, tried
    // below, is past the pool's two vertices.
    EXPECT_TRUE(pool.GetPosition(1, x, y, z));
    EXPECT_EQ(x, written[2].x);
    EXPECT_EQ(uber.positionLookups, 1);
    EXPECT_EQ(pool.GetBlock()->data, nullptr) << "a position does not materialise the block";
    EXPECT_FALSE(pool.GetPosition(2, x, y, z));

    // The decode comes in the middle of a load: the load's cursors are put back.
    uber.SetVertexCursors(9, 11);
    const UnlitVertex* decoded = pool.Vertices();
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(SameBytes(decoded[0], written[1]));
    EXPECT_TRUE(SameBytes(decoded[1], written[2]));
    EXPECT_EQ(uber.GetPositionCursor(), 9);
    EXPECT_EQ(uber.GetAttributeCursor(), 11);

    testkit::CapturingLogSink log;
    // One more than the limit and a negative count are refused before anything moves, each with
    // its own log line.
    EXPECT_FALSE(pool.BindUber(uber, VertexPool::kMaxVertices + 1));
    EXPECT_FALSE(pool.BindUber(uber, -1));
    EXPECT_EQ(uber.GetPositionCursor(), 9) << "a refused binding leaves the cursors";
    EXPECT_EQ(log.Lines().size(), 2u);
}

// Frames are stamped from the renderer's counter; each test sets it.
class VertexDataSweepTest : public VertexPoolTest {
protected:
    // The frame counter is static and keeps its value between tests, so it is set again for each
    // one.
    VertexDataSweepTest() { RenderCounters::frame = kStart; }

    // An unpinned block of size bytes with its data, used now.
    VertexBufferReference* Materialized(int32_t size, bool pinned = false)
    {
        VertexBufferReference* reference = manager.Allocate(size, pinned);
        bool justAllocated = false;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper returns a
        // pointer.
        EXPECT_NE(reference->Materialize(justAllocated), nullptr);
        EXPECT_TRUE(justAllocated);
        return reference;
    }

    // More than 1,000 frames above 0, so that a new manager's first sweep does look.
    static constexpr int32_t kStart = 100000;
};

TEST_F(VertexDataSweepTest, IdleEvictableDataGoesAtTheNextSweepThatLooksAndRebuildsIdentical)
{
    // The count is shared by all managers, and the exact sums below need it to start at 0.
    ASSERT_EQ(VertexBufferManager::GetMaterializedBytes(), 0);
    FakeUberVertexStreams uber;
    for (int i = 0; i < 100; ++i)
        Sample<FatVertex>(i).WriteUber(uber);
    FatVertexPool pool;
    ASSERT_TRUE(pool.BindUber(uber, 100));
    const auto* first = reinterpret_cast<const uint8_t*>(pool.Vertices());
    ASSERT_NE(first, nullptr);
    // A copy, because the sweep below frees the memory that first points to.
    const std::vector<uint8_t> before(first, first + 100 * 40);

    // With the pool's 4,000 bytes and the busy block's 4,000 the evictable data comes to exactly
    // 9,000,000. The pinned block adds 1,000 to the total.
    VertexBufferReference* idle = Materialized(9'000'000 - 4000 - 4000);
    VertexBufferReference* pinned = Materialized(1000, true);
    VertexBufferReference* busy = Materialized(4000);
    EXPECT_EQ(VertexBufferManager::GetMaterializedBytes(), 9'000'000 + 1000);
    manager.Sweep(); // looks (more than 1,000 frames since frame 0), finds nothing idle
    EXPECT_EQ(manager.GetLastSweep(), kStart);

    RenderCounters::frame = kStart + 900;
    bool justAllocated = false;
    // Stamps the block with frame kStart + 900. At the sweep on kStart + 1001 it is 101 frames
    // old, while the idle block and the pool's block are 1,001 frames old.
    busy->Materialize(justAllocated);
    manager.Sweep();
    EXPECT_NE(idle->data, nullptr) << "within 1,000 frames of the last look nothing is looked at";

    RenderCounters::frame = kStart + 1001;
    manager.Sweep();
    EXPECT_EQ(manager.GetLastSweep(), kStart + 1001);
    EXPECT_EQ(idle->data, nullptr);
    EXPECT_EQ(pool.GetBlock()->data, nullptr);
    EXPECT_NE(pinned->data, nullptr) << "pinned data stays";
    EXPECT_NE(busy->data, nullptr) << "used 101 frames ago";
    EXPECT_EQ(VertexBufferManager::GetMaterializedBytes(), 1000 + 4000);
    EXPECT_EQ(manager.GetTotalBytes(), 9'000'000 + 1000) << "the blocks stay taken";

    // The pool notices that its data is gone and decodes the vertices again from the uber streams,
    // which must therefore outlive the binding.
    const auto* rebuilt = reinterpret_cast<const uint8_t*>(pool.Vertices());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(rebuilt, rebuilt + 100 * 40), before);
    for (VertexBufferReference* reference : {idle, pinned, busy})
        manager.Release(reference);
}

TEST_F(VertexDataSweepTest, ExactlyTheBudgetEvictsNothing)
{
    ASSERT_EQ(VertexBufferManager::GetMaterializedBytes(), 0);
    VertexBufferReference* a = Materialized(5'000'000);
    VertexBufferReference* b = Materialized(3'000'000);
    // Both blocks are long idle and the sweep does look, as its stamp shows. What keeps them is
    // the total: 5,000,000 + 3,000,000 does not exceed the budget.
    RenderCounters::frame = kStart + 5000;
    manager.Sweep();
    EXPECT_EQ(manager.GetLastSweep(), kStart + 5000);
    EXPECT_NE(a->data, nullptr);
    EXPECT_NE(b->data, nullptr);
    manager.Release(a);
    manager.Release(b);
    EXPECT_EQ(VertexBufferManager::GetMaterializedBytes(), 0);
}

TEST(VertexFormatTest, TheTableAgreesWithTheDeviceStridesAndTheRecords)
{
    // Screen vertices have no file record, so their file size is 0. Deform vertices have no device
    // format code, so theirs is 0. Code 5 stands for a code that the table does not know.
    const struct {
        int32_t code;
        int32_t size;
        int32_t fileSize;
        uint32_t fvf;
        const char* name;
    } rows[] = {
        {1, 24, 24, 0x142, "litvertex"}, {2, 32, 32, 0x112, "unlitvertex"}, {3, 20, 20, 0x102, "thinvertex"},
        {4, 12, 12, 0x002, "rawvertex"}, {6, 40, 40, 0x212, "fatvertex"},   {8, 28, 0, 0x144, "screenvertex"},
        {14, 40, 38, 0, "deformvertex"}, {5, 0, 0, 0, "unknownvertex"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(VertexFormat::Size(row.code), row.size);
        EXPECT_EQ(VertexFormat::FileRecordSize(row.code), row.fileSize);
        EXPECT_EQ(VertexFormat::Fvf(row.code), row.fvf);
        EXPECT_STREQ(VertexFormat::ReportName(row.code), row.name);
        if (row.fvf) {
            // The stride follows from the flag bits: 0x142 is a position (12), a diffuse colour
            // (4) and one texture pair (8), 24 bytes; 0x212 is a position, a normal (12) and two
            // pairs (16), 40 bytes.
            EXPECT_EQ(int32_t(platform::FvfStride(row.fvf)), row.size);
        }
    }

    const FatVertex fat = Sample<FatVertex>(2);
    // The 9s are markers that show whether CopyPosition wrote to its outputs.
    float x = 9, y = 9, z = 9;
    VertexFormat::CopyPosition(VertexFormat::kScreen, &fat, x, y, z);
    EXPECT_EQ(x, 9.0f) << "screen vertices have no pool position";
    VertexFormat::CopyPosition(VertexFormat::kFat, &fat, x, y, z);
    EXPECT_EQ(x, fat.x);
    EXPECT_EQ(y, fat.y);
    EXPECT_EQ(z, fat.z);
}

TEST(AABBTest, GrowTransformedTakesThePointAsARowVector)
{
    Matrix m;
    m.SetIdentity();
    m.m[0][0] = 0, m.m[0][1] = 1;  // x goes to y
    m.m[1][0] = -1, m.m[1][1] = 0; // y goes to -x
    m.m[3][0] = 10, m.m[3][1] = 20, m.m[3][2] = 30;
    AABB box;
    box.SetEmpty();
    // As a row vector (1, 2, 3) gives x = 2 * -1 + 10 = 8, y = 1 * 1 + 20 = 21 and z = 3 + 30 =
    // 33. Taken as a column vector, the same rotation would give x = 12 and y = 19. In an empty
    // box the first point sets both corners.
    box.GrowTransformed(m, 1, 2, 3);
    EXPECT_EQ(box.minimum.x, 8.0f);
    EXPECT_EQ(box.minimum.y, 21.0f);
    EXPECT_EQ(box.minimum.z, 33.0f);
    // The origin maps to the translation (10, 20, 30), which widens the box in x upwards and in y
    // downwards.
    box.GrowTransformed(m, 0, 0, 0);
    EXPECT_EQ(box.minimum.x, 8.0f);
    EXPECT_EQ(box.maximum.x, 10.0f);
    EXPECT_EQ(box.minimum.y, 20.0f);
    EXPECT_EQ(box.maximum.y, 21.0f);
}

} // namespace
