// The device vertex and index buffers on the recording device: shared and game buffers, placing sections with
// eviction by age, uploads with base vertices, and device resets and changes.
#include "game_engine/render/VertexBufferMap.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/IndexBuffer.h"
#include "game_engine/render/IndexBufferMap.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/VertexBuffer.h"
#include "platform/gfx/RecordingDevice.h"

#include "VertexPoolFiles.h"
#include "testkit/CapturingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <numeric>
#include <vector>

namespace {

using ::testing::ElementsAre;
using vertexfiles::Sample;

// Checks the vertex and index buffer maps through what a recording device saw: the text of its
// calls, its live resources by pool, and the vertices and indices a draw read. The fixture
// installs a vertex manager, fixes the frame counter and gives both maps the device, which makes
// the shared buffers before a test body starts. Tests then place mesh sections in those buffers,
// upload a buffer when it is dirty and draw with the section's start offset as base vertex.
// Sections and buffers point at each other, so removal, eviction, reset and shutdown are checked
// from both sides.
const uint16_t kTriangle[3] = {0, 1, 2};
// Sections get their age by subtracting from this frame, so it has to exceed the largest age used:
// 50000 - 5049 still leaves frame 44951.
constexpr int32_t kNow = 50000;

class VertexBufferMapTest : public ::testing::Test {
protected:
    // The vertex map is given its device first, and that call alone creates the 14 shared buffers,
    // so a game buffer made by a test gets number 15.
    VertexBufferMapTest()
    {
        // The installed manager is global state, so the one it replaces is kept and put back by
        // the destructor.
        previous = VertexBufferManager::Install(&manager);
        RenderCounters::frame = kNow;
        vertexBuffers.SetDevice(&device);
        indexBuffers.SetDevice(&device);
    }
    // A destructor body runs before the members are destroyed, so the previous manager is already
    // installed again when the sections, maps and device go away.
    ~VertexBufferMapTest() override { VertexBufferManager::Install(previous); }

    // A section of count vertices without vertex data, last drawn age frames ago, with one triangle.
    MeshSection& Section(int32_t format, int32_t count, int32_t age = 0)
    {
        // The returned reference stays usable while more sections are added, because a deque does
        // not move its elements when it grows at an end.
        MeshSection& section = sections.emplace_back();
        section.vertexFormat = format;
        section.vertexCount = count;
        section.lastDrawnFrame = kNow - age;
        section.indices = kTriangle;
        section.indexCount = 3;
        return section;
    }

    // A lit section whose pool holds count sample vertices starting at sample first.
    MeshSection& LitSection(int first, int count)
    {
        MeshSection& section = Section(VertexFormat::kLit, count);
        // The cast is unchecked: it holds only because the format passed to Create is the one
        // LitVertexPool stores.
        auto* pool = static_cast<LitVertexPool*>(VertexPool::Create(VertexFormat::kLit));
        for (int i = 0; i < count; ++i)
            pool->AddVertex(Sample<LitVertex>(first + i));
        // Finalize comes after the last AddVertex, and its result becomes the section's byte
        // count.
        section.vertexBytes = pool->Finalize(0, 0);
        section.vertexPool = pool;
        return section;
    }

    // Keeps the map's own order, so element 0 is the lowest-numbered buffer of the format. Game
    // buffers of that format would be included too, as nothing here asks IsShared.
    std::vector<VertexBuffer*> Buffers(int32_t format)
    {
        std::vector<VertexBuffer*> found;
        for (const auto& [id, buffer] : vertexBuffers.GetBuffers())
            if (buffer->format == format)
                found.push_back(buffer);
        return found;
    }

    // Draws the section's triangle from its buffer and returns the vertices the draw read.
    std::vector<uint8_t> DrawnVertices(platform::Device& on, MeshSection& section)
    {
        // The section must already be placed: both its vertex buffer and its index buffer are
        // dereferenced without a check.
        VertexBuffer& buffer = *section.vertexBuffer;
        // The upload has to come before bufferStart is read below, because packing can move a
        // section, for example from vertex 3 to vertex 0 once the section ahead of it is removed.
        if (buffer.dirty)
            buffer.Upload();
        on.BeginScene();
        on.SetVertexFormat(buffer.fvf);
        on.SetStreamSource(0, buffer.device, uint32_t(buffer.stride));
        // The start offset is added to each index, so a section starting at vertex 3 reads
        // vertices 3, 4 and 5 for its triangle 0 1 2.
        on.SetIndices(section.indexBuffer->device, uint32_t(section.bufferStart));
        // The vertex count passed is the section's whole range, and the recorded draw covers that
        // range: a section of 4 vertices gives back 4 although its triangle uses three.
        on.DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, uint32_t(section.bufferCount), 0,
                                1);
        on.EndScene();
        // Unbinds both buffers after the draw, so the device is not left set to buffers that a
        // test goes on to release.
        on.SetStreamSource(0, nullptr, 0);
        on.SetIndices(nullptr, 0);
        // Calling back() on an empty list would be undefined; the empty result instead fails the
        // caller's comparison with the expected bytes.
        return recorded(on).Draws().empty() ? std::vector<uint8_t>() : recorded(on).Draws().back().vertices;
    }
    // Valid only for a RecordingDevice, which is what the tests here pass.
    static platform::RecordingDevice& recorded(platform::Device& on)
    {
        return static_cast<platform::RecordingDevice&>(on);
    }

    // The device buffer's bytes, read without discarding them.
    static std::vector<uint8_t> ReadBack(const VertexBuffer& buffer)
    {
        void* bits = nullptr;
        // Locks the device buffer directly instead of through VertexBuffer::Lock, so the record's
        // own lock pointer plays no part. A missing device buffer or a failed lock gives an empty
        // vector.
        if (!buffer.device || buffer.device->Lock(0, 0, &bits, platform::kLockReadOnly) != platform::kGfxOk)
            return {};
        const auto* bytes = static_cast<const uint8_t*>(bits);
        // Copied before the unlock, since the pointer may only be used while the lock is held.
        std::vector<uint8_t> copy(bytes, bytes + buffer.device->Size());
        buffer.device->Unlock();
        return copy;
    }

    static std::vector<uint8_t> SampleBytes(int first, int count)
    {
        // Builds the raw bytes that a run of lit samples has in a packed buffer: SampleBytes(10,
        // 4) is samples 10 to 13 at 24 bytes each, 96 bytes.
        std::vector<uint8_t> bytes(size_t(count) * sizeof(LitVertex));
        for (int i = 0; i < count; ++i) {
            const LitVertex v = Sample<LitVertex>(first + i);
            std::memcpy(&bytes[size_t(i) * sizeof(v)], &v, sizeof(v));
        }
        return bytes;
    }

    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    VertexBufferManager* previous = nullptr;
    platform::RecordingDevice device;
    IndexBufferMap indexBuffers;
    // Takes a reference to indexBuffers, so it must be declared after it.
    VertexBufferMap vertexBuffers{indexBuffers};
    // Declared last and so destroyed first: sections that are still placed go while the maps, the
    // device and the memory they use exist. A deque also keeps their addresses fixed, which the
    // buffers rely on because they store pointers to sections.
    std::deque<MeshSection> sections;
};

TEST_F(VertexBufferMapTest, TheSharedBuffersHaveTheirSizesInMapOrder)
{
    // The byte sizes are capacity times stride: 25000 * 40, 25000 * 32, 4000 * 20 and 4000 * 24.
    const struct {
        int32_t format;
        int32_t capacity;
        const char* create;
    } expected[] = {
        {6, 25000, "CreateVertexBuffer(1000000, 0x208, 0x212, 0)"},
        {2, 25000, "CreateVertexBuffer(800000, 0x208, 0x112, 0)"},
        {3, 4000, "CreateVertexBuffer(80000, 0x208, 0x102, 0)"},
        {1, 4000, "CreateVertexBuffer(96000, 0x208, 0x142, 0)"},
    };
    // Buffers per row of the table above: 6 + 6 + 1 + 1 = 14.
    const int copies[] = {6, 6, 1, 1};
    std::vector<std::string> creates;
    for (const std::string& call : device.CallsStartingWith("CreateVertexBuffer("))
        creates.push_back(call.substr(0, call.find(" ->")));
    // Both counts must hold before the loop, which indexes creates and advances the map iterator
    // 14 times without checking for the end.
    ASSERT_EQ(creates.size(), 14u);
    ASSERT_EQ(vertexBuffers.GetCount(), 14u);
    auto buffer = vertexBuffers.GetBuffers().begin();
    size_t at = 0;
    for (int group = 0; group < 4; ++group)
        for (int i = 0; i < copies[group]; ++i, ++buffer, ++at) {
            EXPECT_EQ(buffer->first, int32_t(at + 1)) << "running numbers from 1";
            EXPECT_EQ(buffer->second->format, expected[group].format);
            EXPECT_EQ(buffer->second->capacity, expected[group].capacity);
            EXPECT_EQ(buffer->second->freeVertices, expected[group].capacity);
            EXPECT_EQ(buffer->second->usedVertices, 0);
            EXPECT_TRUE(buffer->second->IsShared());
            EXPECT_EQ(creates[at], expected[group].create);
        }

    // A second set-up on the same device makes nothing new.
    device.ClearCalls();
    vertexBuffers.SetDevice(&device);
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(VertexBufferMapTest, GameBuffersLockUnlockAndRelease)
{
    const uint8_t data[2 * 12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    VertexBuffer* game = vertexBuffers.Create(VertexFormat::kRaw, data, 2, 1);
    ASSERT_NE(game, nullptr);
    // The shared buffers took numbers 1 to 14.
    EXPECT_EQ(game->id, 15);
    EXPECT_EQ(game->capacity, 2);
    EXPECT_EQ(game->usedVertices, 1);
    // One of the two vertices is unused, yet none counts as free: a game buffer does not keep free
    // as capacity minus used, as the shared ones do.
    EXPECT_EQ(game->freeVertices, 0);
    EXPECT_EQ(game->stride, 12);
    EXPECT_EQ(game->GetHandle()->object, game);
    EXPECT_EQ(game->GetHandle()->type, EHT_VERTEX_BUFFER);

    EXPECT_EQ(ReadBack(*game), std::vector<uint8_t>(data, data + sizeof(data))) << "filled from the data";
    auto* bytes = static_cast<uint8_t*>(game->Lock());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(game->Lock(), bytes) << "a second lock returns the same pointer";
    bytes[0] = 99;
    // The argument is the number of vertices now in use; 7 is cut to the capacity of 2.
    game->Unlock(7);
    EXPECT_EQ(game->usedVertices, 2) << "kept within the capacity";
    device.ClearCalls();
    // The single Unlock(7) ended both Lock calls, so locks do not nest and this call has nothing
    // left to do.
    game->Unlock();
    EXPECT_TRUE(device.Calls().empty()) << "unlocking an unlocked buffer does nothing";

    VertexBuffer* zeroed = vertexBuffers.Create(VertexFormat::kFat, nullptr, 3, 3);
    // Without data the buffer is filled with zeros: 3 vertices of 40 bytes are 120.
    EXPECT_EQ(ReadBack(*zeroed), std::vector<uint8_t>(120, 0));
    ASSERT_FALSE(device.CallsStartingWith("Lock(vb").empty());
    // Entry 0 is the lock that filled the new buffer, because the calls were cleared just before
    // it was made and ReadBack's read-only lock comes later.
    EXPECT_THAT(device.CallsStartingWith("Lock(vb")[0], ::testing::EndsWith(", 0, 0, 0x2000)"))
        << "discarding";

    EXPECT_EQ(vertexBuffers.Create(VertexFormat::kFat, nullptr, -1, 0), nullptr);
    // 60,000,000 * 40 is 2,400,000,000 bytes, more than an int32_t can hold.
    EXPECT_EQ(vertexBuffers.Create(VertexFormat::kFat, nullptr, 60'000'000, 0), nullptr) << "too many bytes";
    VertexBuffer* deform = vertexBuffers.Create(VertexFormat::kDeform, nullptr, 10, 10);
    ASSERT_NE(deform, nullptr);
    EXPECT_EQ(deform->device, nullptr) << "no device buffer for deform vertices";
    EXPECT_EQ(deform->Lock(), nullptr);

    // Fetched before the release so that the test never has to go through the released record to
    // reach it.
    EngineHandle* handle = game->GetHandle();
    vertexBuffers.Release(game);
    EXPECT_EQ(handle->type, EHT_RELEASED);
    // 14 shared buffers plus game, zeroed and deform make 17, less the released one. The two
    // refused creations left no record.
    EXPECT_EQ(vertexBuffers.GetCount(), 16u);

    // Without a device, records have no device buffers and index buffers are not made.
    IndexBufferMap noIndices;
    VertexBufferMap noDevice(noIndices);
    VertexBuffer* record = noDevice.Create(VertexFormat::kLit, nullptr, 4, 4);
    ASSERT_NE(record, nullptr);
    // Numbers are counted per map, and without a device this one has made no shared buffers to
    // take the first ones.
    EXPECT_EQ(record->id, 1);
    EXPECT_EQ(record->Lock(), nullptr);
    EXPECT_EQ(noIndices.Create(kTriangle, 3, nullptr, true), nullptr);
}

TEST_F(VertexBufferMapTest, SectionsFillTheFirstBufferWithRoomAndGetAManagedIndexBuffer)
{
    const std::vector<VertexBuffer*> fat = Buffers(VertexFormat::kFat);
    MeshSection& first = Section(VertexFormat::kFat, 10000);
    MeshSection& second = Section(VertexFormat::kFat, 10000);
    MeshSection& third = Section(VertexFormat::kFat, 10000);
    // Clears the set-up calls so that the count of index buffer creations below covers these three
    // placements only.
    device.ClearCalls();
    for (MeshSection* section : {&first, &second, &third})
        EXPECT_TRUE(vertexBuffers.PlaceSection(*section));
    EXPECT_EQ(first.vertexBuffer, fat[0]);
    EXPECT_EQ(second.vertexBuffer, fat[0]);
    // Two sections of 10000 leave 5000 of the 25000 vertices free, too few for the third, which
    // moves on to the next buffer.
    EXPECT_EQ(third.vertexBuffer, fat[1]);
    EXPECT_EQ(fat[0]->freeVertices, 5000);
    EXPECT_EQ(fat[0]->usedVertices, 20000);
    EXPECT_TRUE(fat[0]->dirty);
    EXPECT_THAT(fat[0]->sections, ElementsAre(&first, &second));

    ASSERT_NE(first.indexBuffer, nullptr);
    EXPECT_TRUE(first.indexBuffer->managed);
    EXPECT_EQ(first.indexBuffer->owner, &first);
    EXPECT_EQ(first.indexBuffer->indexCount, 3);
    EXPECT_EQ(first.indexBuffer->triangleCount, 1);
    // Three 16-bit indices take 6 bytes; the last argument is 1 for the managed pool, where the
    // vertex buffers have 0.
    EXPECT_EQ(device.CallsStartingWith("CreateIndexBuffer(6, 0x8, INDEX16, 1)").size(), 3u);
    EXPECT_EQ(first.indexBuffer->id + 1, second.indexBuffer->id) << "running numbers from the map";

    // Formats without device buffers, and empty sections, are not placed.
    EXPECT_FALSE(vertexBuffers.PlaceSection(Section(VertexFormat::kDeform, 10)));
    EXPECT_FALSE(vertexBuffers.PlaceSection(Section(VertexFormat::kRaw, 10))) << "no shared raw buffer";
    EXPECT_FALSE(vertexBuffers.PlaceSection(Section(VertexFormat::kUnlit, 0)));

    // A section that is released leaves its buffer.
    sections.pop_back();
    sections.pop_back();
    sections.pop_back();
    // Counted once the three refused sections have been popped, so the drop by one below is due to
    // the first section alone.
    const int32_t indexBuffersBefore = int32_t(indexBuffers.GetCount());
    sections.pop_front(); // first
    // From here the reference first dangles; only the second section may still be used.
    EXPECT_THAT(fat[0]->sections, ElementsAre(&second));
    // The 10000 vertices are free again at once, without waiting for an upload.
    EXPECT_EQ(fat[0]->freeVertices, 15000);
    EXPECT_EQ(int32_t(indexBuffers.GetCount()), indexBuffersBefore - 1);
}

TEST_F(VertexBufferMapTest, ASectionLargerThanAnyBufferFailsAtOnceWithoutEvicting)
{
    // A section of 25000 fills a whole buffer, so the loop leaves one in each fat buffer. At 5000
    // frames old they could be evicted, so their survival shows that the size is refused before
    // eviction starts.
    for (size_t i = 0; i < Buffers(VertexFormat::kFat).size(); ++i)
        ASSERT_TRUE(vertexBuffers.PlaceSection(Section(VertexFormat::kFat, 25000, 5000)));
    testkit::CapturingLogSink log;
    MeshSection& huge = Section(VertexFormat::kFat, 30000);
    EXPECT_FALSE(vertexBuffers.PlaceSection(huge));
    EXPECT_FALSE(vertexBuffers.PlaceSection(huge));
    EXPECT_EQ(huge.vertexBuffer, nullptr);
    for (VertexBuffer* buffer : Buffers(VertexFormat::kFat))
        EXPECT_EQ(buffer->sections.size(), 1u) << "nothing was evicted for it";
    // Two failed attempts with the same section log one line between them.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(VertexBufferMapTest, EvictionTakesUpTo40OldestSectionsOfABufferPerPass)
{
    // One fat buffer holds 50 sections, all old enough for the first pass; the others are full of sections
    // drawn this frame, which are never evicted.
    const std::vector<VertexBuffer*> fat = Buffers(VertexFormat::kFat);
    std::vector<MeshSection*> old;
    for (int i = 0; i < 50; ++i) {
        // Ages 5049 down to 5000, with a tie between sections 10 and 11.
        MeshSection& section = Section(VertexFormat::kFat, 500, i == 11 ? 5039 : 5049 - i);
        ASSERT_TRUE(vertexBuffers.PlaceSection(section));
        old.push_back(&section);
    }
    ASSERT_EQ(old[0]->vertexBuffer, fat[0]);
    // These five have age 0 and each fills a buffer, leaving fat[0] as the only one that eviction
    // can use.
    for (size_t b = 1; b < fat.size(); ++b)
        ASSERT_TRUE(vertexBuffers.PlaceSection(Section(VertexFormat::kFat, 25000)));
    const size_t indexRecords = indexBuffers.GetCount();

    // Fixes the order in which buffers are visited. The result does not hang on it, since only
    // fat[0] has sections old enough to go.
    vertexBuffers.SetPlacementSeed(7);
    MeshSection& incoming = Section(VertexFormat::kFat, 100);
    ASSERT_TRUE(vertexBuffers.PlaceSection(incoming));
    EXPECT_EQ(incoming.vertexBuffer, fat[0]);
    // The 40 oldest went, even though the first freed room enough; the youngest ten stay, in order.
    std::vector<MeshSection*> kept(fat[0]->sections.begin(), fat[0]->sections.end() - 1);
    EXPECT_EQ(kept, std::vector<MeshSection*>(old.begin() + 40, old.end()));
    EXPECT_EQ(fat[0]->sections.back(), &incoming);
    // Ten sections of 500 and the new one of 100 leave 19900 vertices free.
    EXPECT_EQ(fat[0]->freeVertices, 25000 - 10 * 500 - 100);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(old[size_t(i)]->vertexBuffer, nullptr);
        EXPECT_EQ(old[size_t(i)]->indexBuffer, nullptr) << "evicted sections release their index buffers";
    }
    // 50 + 5 records before, 40 released and one made for the new section: 16.
    EXPECT_EQ(indexBuffers.GetCount(), indexRecords - 40 + 1);

    // Every fat buffer full of sections drawn this frame: nothing is evicted and the placement fails.
    for (MeshSection* section : old)
        if (section->vertexBuffer)
            section->lastDrawnFrame = kNow;
    incoming.lastDrawnFrame = kNow;
    // Takes exactly the 19900 free vertices, so that even a single vertex finds no room
    // afterwards.
    ASSERT_TRUE(vertexBuffers.PlaceSection(Section(VertexFormat::kFat, 25000 - 10 * 500 - 100)));
    EXPECT_FALSE(vertexBuffers.PlaceSection(Section(VertexFormat::kFat, 1)));
    // The ten that were kept, incoming and the filler.
    EXPECT_EQ(fat[0]->sections.size(), 12u);
}

// The buffers the placement visits in its last pass, as positions in map order, for a seed: the generator
// steps x = x * 214013 + 2531011 and each visit takes ((x >> 16) & 0x7FFF) mod the buffers left.
std::vector<int> LastPassOrder(uint32_t seed, int buffers)
{
    uint32_t x = seed;
    std::vector<int> visits(static_cast<size_t>(buffers));
    std::iota(visits.begin(), visits.end(), 0);
    std::vector<int> order;
    // Neither x nor visits is reset between passes, so the earlier passes have to be run through
    // to reach the state in which the last one starts.
    for (int pass = 0; pass < VertexBufferMap::kPasses; ++pass) {
        order.clear();
        for (int left = buffers; left > 0; --left) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator depends on.
            x = x * 214013u + 2531011u;
            // For seed 1 the first x is 2745024, which gives 41 after the shift, and 41 % 14 = 13:
            // the first visit goes to position 13.
            const int r = int((x >> 16) & 0x7FFF) % left;
            order.push_back(visits[size_t(r)]);
            // Moves the pick behind the part still to be drawn from, so no buffer is visited twice
            // in a pass.
            std::swap(visits[size_t(r)], visits[size_t(left - 1)]);
        }
    }
    return order;
}

TEST_F(VertexBufferMapTest, PassesLowerTheAgeThresholdAndVisitBuffersInTheGeneratorsOrder)
{
    // Fat buffers 0 and 1 (map positions 0 and 1) each hold one full section; the rest are full of
    // sections drawn this frame.
    // Which of the two is evicted for the new section: A, B, or the one the last pass visits first.
    enum Outcome { kA, kB, kFirstVisited };
    // The age limits are inclusive: 1,001 goes at 1,001, while 500 just misses 501. In the first
    // two cases the sections fall due in different passes, so the same one must go whichever
    // buffer is visited first; in the third only the order decides.
    const struct {
        const char* name;
        int32_t ageA, ageB;
        Outcome evicted;
    } cases[] = {
        {"600 frames old goes in the pass at 501, before a section 1 frame old", 600, 1, kA},
        {"1,001 frames old goes in the pass at 1,001, before one 600 frames old", 600, 1001, kB},
        {"500 and 1 frames old both wait for the last pass", 500, 1, kFirstVisited},
    };
    // Seeds for which the last pass visits buffer 1 before buffer 0, and the other way round.
    uint32_t bFirst = 0, aFirst = 0;
    // Zero stands for not found yet, which is why the seeds start at 1.
    for (uint32_t seed = 1; seed < 200 && (!bFirst || !aFirst); ++seed) {
        // The order runs over all 14 shared buffers, not just the six fat ones.
        const std::vector<int> order = LastPassOrder(seed, 14);
        const auto a = std::find(order.begin(), order.end(), 0);
        const auto b = std::find(order.begin(), order.end(), 1);
        (b < a ? bFirst : aFirst) = seed;
    }
    ASSERT_TRUE(bFirst && aFirst);

    for (const auto& c : cases)
        for (uint32_t seed : {bFirst, aFirst}) {
            SCOPED_TRACE(std::string(c.name) + (seed == bFirst ? ", B visited first" : ", A visited first"));
            // Fresh maps for each run, so that one run's evictions cannot affect the next.
            IndexBufferMap indices;
            VertexBufferMap map(indices);
            map.SetDevice(&device);
            indices.SetDevice(&device);
            // Declared after the maps, so the sections are destroyed before them even when an
            // ASSERT leaves the test early.
            std::deque<MeshSection> held;
            // Each call fills one fat buffer, so the first two calls take positions 0 and 1, which
            // LastPassOrder was searched for.
            const auto hold = [&](int32_t age) -> MeshSection& {
                MeshSection& s = held.emplace_back();
                s.vertexFormat = VertexFormat::kFat;
                s.vertexCount = 25000;
                s.lastDrawnFrame = kNow - age;
                EXPECT_TRUE(map.PlaceSection(s));
                return s;
            };
            MeshSection& a = hold(c.ageA);
            MeshSection& b = hold(c.ageB);
            for (int i = 0; i < 4; ++i)
                hold(0);
            // Seeded after the six full sections are in place, so the placement under test starts
            // from the same generator state as LastPassOrder.
            map.SetPlacementSeed(seed);
            MeshSection& incoming = held.emplace_back();
            incoming.vertexFormat = VertexFormat::kFat;
            incoming.vertexCount = 10;
            ASSERT_TRUE(map.PlaceSection(incoming));
            const bool evictA = c.evicted == kA || (c.evicted == kFirstVisited && seed == aFirst);
            // Exactly one of the two goes: evicting either frees 25000 vertices, plenty for the 10
            // needed.
            const bool evictB = !evictA;
            EXPECT_EQ(a.vertexBuffer == nullptr, evictA);
            EXPECT_EQ(b.vertexBuffer == nullptr, evictB);
            held.clear();
        }
}

TEST_F(VertexBufferMapTest, UploadsPackSectionsWithTheirBaseVertices)
{
    MeshSection& first = LitSection(0, 3);
    // The samples start at 10 so that they differ from the first section's, and a wrong base
    // vertex shows up as wrong bytes.
    MeshSection& second = LitSection(10, 4);
    ASSERT_TRUE(vertexBuffers.PlaceSection(first));
    ASSERT_TRUE(vertexBuffers.PlaceSection(second));
    VertexBuffer& lit = *first.vertexBuffer;
    ASSERT_EQ(second.vertexBuffer, &lit);

    // The counter is global, so only its increase is checked.
    const int32_t uploads = RenderCounters::uploads;
    lit.Upload();
    EXPECT_FALSE(lit.dirty);
    EXPECT_EQ(RenderCounters::uploads, uploads + 1);
    EXPECT_EQ(lit.usedVertices, 7);
    EXPECT_EQ(lit.freeVertices, 4000 - 7);
    // The second section is packed straight after the 3 vertices of the first.
    EXPECT_EQ(second.bufferStart, 3);
    EXPECT_EQ(second.indexBuffer->baseVertex, 3);
    EXPECT_EQ(second.indexBuffer->vertexCount, 4);
    EXPECT_EQ(first.indexBuffer->baseVertex, 0);

    EXPECT_EQ(DrawnVertices(device, second), SampleBytes(10, 4)) << "the triangle 0 1 2 from base vertex 3";
    EXPECT_EQ(DrawnVertices(device, first), SampleBytes(0, 3));
    EXPECT_TRUE(device.CallsStartingWith("DrawIndexedPrimitive(4, 0, 4, 0, 1) -> error").empty());

    // Removing the first section moves the second to the front at the next upload.
    lit.RemoveSection(first);
    EXPECT_TRUE(lit.dirty);
    EXPECT_EQ(first.vertexBuffer, nullptr);
    EXPECT_EQ(DrawnVertices(device, second), SampleBytes(10, 4));
    // Checked after the draw, because it is the upload inside DrawnVertices that repacks the
    // buffer.
    EXPECT_EQ(second.indexBuffer->baseVertex, 0);
}

TEST_F(VertexBufferMapTest, AResetAndRestoreKeepGameBuffersAndSectionsValid)
{
    MeshSection& section = LitSection(20, 3);
    ASSERT_TRUE(vertexBuffers.PlaceSection(section));
    const std::vector<uint8_t> drawn = DrawnVertices(device, section);
    ASSERT_EQ(drawn, SampleBytes(20, 3));
    VertexBuffer* game = vertexBuffers.Create(VertexFormat::kThin, nullptr, 8, 8);
    EngineHandle* handle = game->GetHandle();
    // Left locked on purpose: the release below has to clear the lock pointer, and the 42 must be
    // gone after the restore.
    static_cast<uint8_t*>(game->Lock())[0] = 42;
    const IndexBuffer* sectionIndices = section.indexBuffer;

    // Before the reset every default-pool buffer goes; the records, the handle and the managed index
    // buffer stay.
    vertexBuffers.ReleaseDeviceObjects();
    indexBuffers.ReleaseDeviceObjects();
    // Only the default pool has to be empty; the section's index buffer is in the managed pool and
    // stays alive through the reset.
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), 0u);
    EXPECT_EQ(game->locked, nullptr);
    ASSERT_EQ(device.Reset(platform::PresentParams{}), platform::kGfxOk);
    EXPECT_EQ(handle->object, game);
    EXPECT_EQ(handle->type, EHT_VERTEX_BUFFER);
    EXPECT_EQ(section.vertexBuffer->device, nullptr);
    // The same record as before, still with its device buffer, whereas the vertex buffer's record
    // has lost its own.
    EXPECT_EQ(section.indexBuffer, sectionIndices);
    EXPECT_NE(section.indexBuffer->device, nullptr);

    // Gives the existing records new device buffers, so pointers and handles taken before the
    // reset still lead to them.
    vertexBuffers.SetDevice(&device);
    indexBuffers.SetDevice(&device);
    ASSERT_NE(game->device, nullptr);
    EXPECT_TRUE(game->dirty);
    EXPECT_EQ(ReadBack(*game), std::vector<uint8_t>(8 * 20, 0)) << "a game buffer comes back zero-filled";
    EXPECT_TRUE(section.vertexBuffer->dirty) << "the shared buffer uploads again";
    // The vertices come from the section's pool again, so the pool has to outlive the first
    // upload.
    EXPECT_EQ(DrawnVertices(device, section), drawn);

    // On another device the managed index buffers are made again from their sections' indices.
    vertexBuffers.ReleaseDeviceObjects();
    indexBuffers.ReleaseDeviceObjects();
    // A local of the test, destroyed before the fixture's maps, so the maps have to let go of its
    // buffers before the test ends; ReleaseAll below does that.
    platform::RecordingDevice other;
    vertexBuffers.SetDevice(&other);
    indexBuffers.SetDevice(&other);
    // Managed buffers outlive ReleaseDeviceObjects, so it is the move to another device that drops
    // them from the old one.
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Managed), 0u) << "nothing is left on the old device";
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), 0u);
    EXPECT_EQ(DrawnVertices(other, section), drawn);
    EXPECT_THAT(other.Draws().back().indices, ElementsAre(0, 1, 2));

    // At shutdown the sections forget their buffers.
    vertexBuffers.ReleaseAll();
    indexBuffers.ReleaseAll();
    // The section lives on in the fixture, so its pointers must be cleared along with the buffers.
    EXPECT_EQ(section.vertexBuffer, nullptr);
    EXPECT_EQ(section.indexBuffer, nullptr);
    // The handle can still be read after its buffer is gone, which is how a holder learns of the
    // release.
    EXPECT_EQ(handle->type, EHT_RELEASED);
    EXPECT_EQ(other.LiveResourceCount(platform::Pool::Managed), 0u);
    EXPECT_EQ(other.LiveResourceCount(platform::Pool::Default), 0u);
}

} // namespace
