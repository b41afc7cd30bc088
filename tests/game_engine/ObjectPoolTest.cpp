// Tests of the object pool and of the memory manager's pooled take and return.
#include "game_engine/core/ObjectPool.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a pool hands out, takes back, walks and lazily builds its records, and how the memory
// manager's Take and Return behave on top of such pools. Record counts its constructions and
// destructions in statics that outlive a single test, so a test that compares a count sets it to
// zero first. The first fixture pairs one separate pool with a manager whose own pools are empty,
// and a test calls Init before it expects a record. The second fixture leaves the manager to each
// test, because the pool capacities are constructor arguments.
struct Record {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Wiretri;
    static int builds;
    static int cleanUps;
    int value = 0;
    Record() { ++builds; }
    ~Record() { ++cleanUps; }
};
int Record::builds = 0;
int Record::cleanUps = 0;

constexpr MyMem::PoolCapacities kNoPools = {0, 0, 0, 0, 0, 0, 0, 0, 0};

class ObjectPoolTest : public ::testing::Test {
protected:
    testkit::RecordingEngineHost host;
    testkit::CapturingLogSink sink;
    MyMem memory{1 << 20, kNoPools};
    // Declared last and so destroyed first: the pool gives up its storage while the memory
    // manager, log sink and host still exist.
    ObjectPool<Record> pool;

    // GetNext wraps round instead of ending with null, so the walk is bounded by the number in
    // use. With nothing in use the result is empty.
    std::vector<Record*> Walk()
    {
        std::vector<Record*> seen;
        pool.BeginWalk();
        for (int i = 0, n = pool.GetInUse(); i < n; ++i)
            seen.push_back(pool.GetNext());
        return seen;
    }
};

TEST_F(ObjectPoolTest, HandsOutStorageInOrderUntilEmptyThenTheLastReturned)
{
    pool.Init(3);
    // The statistics count storage, not records handed out: all three are live before the first
    // Acquire.
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Wiretri).liveElements, 3);
    Record* a = pool.Acquire();
    Record* b = pool.Acquire();
    Record* c = pool.Acquire();
    EXPECT_EQ(a, pool.GetStorageItem(0));
    EXPECT_EQ(b, pool.GetStorageItem(1));
    EXPECT_EQ(c, pool.GetStorageItem(2));
    // An empty pool answers null; it doesn't grow.
    EXPECT_EQ(pool.Acquire(), nullptr);
    EXPECT_EQ(pool.GetFree(), 0);
    EXPECT_EQ(pool.GetInUse(), 3);

    // Release returns the number of free records after the call: from 0 free to 1 here, then to 2.
    EXPECT_EQ(pool.Release(a), 1);
    EXPECT_EQ(pool.Release(c), 2);
    EXPECT_EQ(pool.Acquire(), c) << "last released, first taken";
    EXPECT_EQ(pool.Acquire(), a);
    // The number in use went 3, 1, 3, and the peak doesn't follow it down.
    EXPECT_EQ(pool.GetMaxInUse(), 3);
}

TEST_F(ObjectPoolTest, WalkGoesNewestToOldestAndWraps)
{
    pool.Init(4);
    EXPECT_EQ(pool.GetNext(), nullptr);
    Record* a = pool.Acquire();
    EXPECT_EQ(pool.GetNext(), a);
    EXPECT_EQ(pool.GetNext(), a) << "a single record comes back on every call";
    Record* b = pool.Acquire();
    Record* c = pool.Acquire();
    // Each Acquire puts its record at the front of the in-use list, so acquiring a, b, c is walked
    // as c, b, a.
    EXPECT_EQ(Walk(), (std::vector<Record*>{c, b, a}));

    // A walk left in mid-list continues there and wraps to the newest.
    pool.BeginWalk();
    // Takes c, the newest, so the checks below see b, then a, then c again after the wrap.
    pool.GetNext();
    EXPECT_EQ(pool.GetNext(), b);
    EXPECT_EQ(pool.GetNext(), a);
    EXPECT_EQ(pool.GetNext(), c);
}

TEST_F(ObjectPoolTest, ReleasingTheRecordUnderTheCursorMovesTheWalkOn)
{
    pool.Init(4);
    Record* a = pool.Acquire();
    Record* b = pool.Acquire();
    Record* c = pool.Acquire();
    pool.BeginWalk();
    EXPECT_EQ(pool.GetNext(), c);
    // The cursor holds the record to return next, not the last one returned. Release has to move
    // it on to a, or the next call would yield a record that is already free.
    pool.Release(b); // the cursor stood on b
    EXPECT_EQ(pool.GetNext(), a);
    EXPECT_EQ(pool.GetNext(), c);
    pool.Release(c); // the newest, also the list head
    EXPECT_EQ(Walk(), (std::vector<Record*>{a}));
}

TEST_F(ObjectPoolTest, InitCleansUpOldStorageAndKeepsTheMostInUse)
{
    pool.Init(5);
    pool.Acquire()->value = 1;
    pool.Acquire();
    // Builds a third record without handing it out. Items 3 and 4 are never reached, so Init has 3
    // records to clean up, neither the 2 in use nor all 5.
    pool.GetStorageItem(2)->value = 3;
    Record::cleanUps = 0;
    pool.Init(2);
    EXPECT_EQ(Record::cleanUps, 3) << "every record built, in use or not";
    EXPECT_EQ(pool.GetInUse(), 0);
    EXPECT_EQ(pool.GetFree(), 2);
    // Init empties the in-use list but carries the peak of 2 over from the old storage.
    EXPECT_EQ(pool.GetMaxInUse(), 2);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Wiretri).liveElements, 2);
    pool.Destroy();
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Wiretri).liveBlocks, 0);
    // After Destroy the pool acts like an exhausted one until another Init.
    EXPECT_EQ(pool.Acquire(), nullptr);
}

TEST_F(ObjectPoolTest, BuildsARecordWhenItIsFirstHandedOutOrReachedAndReusesReturnedOnesAsLeft)
{
    Record::builds = 0;
    pool.Init(1000);
    EXPECT_EQ(Record::builds, 0) << "a large pool touches none of its storage until it hands a record out";
    EXPECT_EQ(pool.GetFree(), 1000);
    Record* a = pool.Acquire();
    a->value = 7;
    pool.Acquire();
    EXPECT_EQ(Record::builds, 2);
    pool.Release(a);
    EXPECT_EQ(pool.Acquire(), a);
    EXPECT_EQ(a->value, 7) << "a returned record comes back as its last user left it";
    EXPECT_EQ(Record::builds, 2);

    // A walk over the storage builds what it reaches; those records are still handed out in storage order.
    Record* fourth = pool.GetStorageItem(3);
    // Reaching item 3 also builds item 2 before it, which takes the count from 2 to 4.
    EXPECT_EQ(Record::builds, 4);
    EXPECT_EQ(pool.Acquire(), pool.GetStorageItem(2));
    EXPECT_EQ(pool.Acquire(), fourth);
    EXPECT_EQ(pool.Acquire(), pool.GetStorageItem(4));
    // Items 2 and 3 were already built when they were handed out, so only item 4 adds a build.
    EXPECT_EQ(Record::builds, 5);
    EXPECT_EQ(pool.GetInUse(), 5);
    // Records not built yet count as free: 1000 less the 5 in use.
    EXPECT_EQ(pool.GetFree(), 995);
}

#ifndef NDEBUG
TEST_F(ObjectPoolTest, DoubleReleaseIsCaughtInDebugBuilds)
{
    pool.Init(2);
    Record* a = pool.Acquire();
    pool.Release(a);
    // EXPECT_DEATH runs the second release in a child process, so the pool in this process sees
    // only the first.
    EXPECT_DEATH(pool.Release(a), "released twice");
}
#endif

class MyMemPoolTest : public ::testing::Test {
protected:
    testkit::RecordingEngineHost host;
    testkit::CapturingLogSink sink;
};

TEST_F(MyMemPoolTest, ExhaustedPoolIsReportedAsFatalWithTheReport)
{
    // The seventh capacity belongs to Texture: two can be taken and the third take fails.
    MyMem memory(1 << 20, {0, 0, 0, 0, 0, 0, 2, 0, 0});
    EngineLog* log = memory.New<EngineLog>("engine3d.txt");
    Texture* first = memory.Take<Texture>();
    Texture* second = memory.Take<Texture>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(host.errors.empty());

    // Drops earlier lines, so that the first captured line must be the opening marker.
    sink.Clear();
    EXPECT_EQ(memory.Take<Texture>(), nullptr);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].text, "Engine3d used up memory pool (Texture)");
    EXPECT_EQ(host.errors[0].file, "Lib/game_engine/mymem");
    // File and line are part of the expected report, so both must stay the same when the reporting
    // code changes.
    EXPECT_EQ(host.errors[0].line, 3857);
    const auto& lines = sink.Lines();
    ASSERT_GE(lines.size(), 3u);
    const std::string marker = "============ OUT OF POOL MEMORY FOR POOL: Texture ====================";
    EXPECT_EQ(lines.front().text, marker);
    EXPECT_EQ(lines.back().text, marker);
    EXPECT_TRUE(sink.Contains("Texture                        : Used:      2 ("))
        << "the report runs in between";

    // A return makes room again and the next take yields the returned item.
    host.errors.clear();
    memory.Return(first);
    EXPECT_EQ(memory.Take<Texture>(), first);
    EXPECT_TRUE(host.errors.empty());
    memory.Delete(log);
}

TEST_F(MyMemPoolTest, TakeAndReturnNeverTouchTheArenaOrTheHeap)
{
    MyMem memory(1 << 20, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    // Measured after construction, when the pools already have their storage, so a later
    // difference could only come from the takes and returns.
    const int64_t arena = memory.GetArenaBytesInUse();
    std::vector<MyMemKind> kinds;
    // The log is a static setting that points at a local vector. It is switched off below before
    // the vector goes out of scope.
    MyMem::SetAllocationLog(&kinds);
    CustomMaterial* material = memory.Take<CustomMaterial>();
    MeshSystem* system = memory.Take<MeshSystem>();
    UberAnimSpline* spline = memory.Take<UberAnimSpline>();
    memory.Return(spline);
    memory.Return(system);
    memory.Return(material);
    // Returning null is allowed and does nothing.
    memory.Return(static_cast<Mesh*>(nullptr));
    MyMem::SetAllocationLog(nullptr);
    EXPECT_TRUE(kinds.empty());
    EXPECT_EQ(memory.GetArenaBytesInUse(), arena);
    EXPECT_EQ(memory.GetHeapBytesInUse(), 0);
    EXPECT_EQ(memory.GetPools().Get<CustomMaterial>().GetInUse(), 0);
    EXPECT_EQ(memory.GetPools().Get<CustomMaterial>().GetMaxInUse(), 1);
}

TEST_F(MyMemPoolTest, ReturnedCustomMaterialReleasesItsRecordsAndTheReportReadsTheInUseOnes)
{
    // Room for three custom materials, one texture and one material.
    MyMem memory(1 << 20, {3, 0, 0, 0, 0, 0, 1, 1, 0});
    EngineLog* log = memory.New<EngineLog>("engine3d.txt");
    CustomMaterial* a = memory.Take<CustomMaterial>();
    CustomMaterial* b = memory.Take<CustomMaterial>();
    CustomMaterial* c = memory.Take<CustomMaterial>();
    // The attached records are allocated separately, outside the custom material pool, and Return
    // has to free them along with their material.
    a->hide = memory.New<CustomHide>();
    a->hide->count = 7;
    a->swapCount = 2;
    b->swapCount = 3;
    c->color = memory.New<CustomColor>();
    c->hide = memory.New<CustomHide>();
    c->hide->count = 9;
    EXPECT_EQ(c->color->yon, 1024.0f);
    EXPECT_EQ(c->color->tFactor, 0xFFFFFFFFu);

    // c carries the largest hide count, 9. Once it is returned, only the hide record of a is left,
    // and the report must ignore c even though its storage still exists.
    memory.Return(c);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::CustomHide).liveBlocks, 1);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::CustomColor).liveBlocks, 0);

    memory.Take<Texture>(InternedName("rock"));
    Material* material = memory.Take<Material>();
    material->name = InternedName("rock_mat");

    sink.Clear();
    memory.Report();
    // The maxima are taken separately over the materials in use: 7 comes from a, and 3 from b,
    // which beats the 2 of a.
    EXPECT_EQ(sink.Lines().back().text, "MaxHide: 7 MaxSwap: 3");
    sink.Clear();
    memory.ReportTexturesAndMaterials();
    // A heading and one line per item in use, for textures and then for materials.
    ASSERT_EQ(sink.Lines().size(), 4u);
    EXPECT_EQ(sink.Lines()[0].text, "There are 1 textures!");
    EXPECT_EQ(sink.Lines()[1].text,
              "TEXTURE: rock                                     : rock.dds                     "
              "           s : null                                    s");
    EXPECT_EQ(sink.Lines()[2].text, "There are 1 materials!");
    EXPECT_EQ(sink.Lines()[3].text, "MATERIAL: rock_mat");
    memory.Delete(log);
}

} // namespace
