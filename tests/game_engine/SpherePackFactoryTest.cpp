// The sphere-pack factory: automatic guids, cells and moves, creation and release with the sphere-pack
// system, the visibility scan around the renderer's camera, the ray walk, the collision cylinder and the
// sphere query.
#include "game_engine/spatial/SpherePackFactory.h"

#include "RenderFakes.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/PortalMembership.h"
#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackRayReceiver.h"
#include "game_engine/spatial/SpherePackSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;

namespace {

// Records what the factory asks of the sphere-pack system.
class RecordingSpherePackSystem final : public SpherePackSystem {
public:
    // Registers itself as the current sphere-pack system, so the factory's calls arrive here from
    // the moment the object exists.
    RecordingSpherePackSystem() { Set(this); }
    // Unregisters when the test body ends. TearDown deletes the factory after that, and its
    // releases must not reach a destroyed recorder.
    ~RecordingSpherePackSystem() override { Set(nullptr); }
    bool ReleaseSpherePackListener(SearchMessenger* record, SpherePack* spherePack) override
    {
        // Copies the guid rather than the pointer, because the test reads the entry after the
        // sphere pack has been released.
        released.push_back({record, spherePack->guid});
        return true;
    }
    std::vector<std::pair<SearchMessenger*, int32_t>> released;
};

// Guids of the sphere packs reported, in order.
class HitRecorder final : public SpherePackRayReceiver {
public:
    void OnSpherePackHit(const Vector3d&, const Vector3d&, float, const Vector3d& hitPoint,
                         EngineHandle* handle) override
    {
        // The handle is resolved and dereferenced at once, so this recorder relies on being given
        // handles of sphere packs; FromHandle gives null for a handle of another type.
        hits.push_back(SpherePack::FromHandle(handle)->guid);
        points.push_back(hitPoint);
    }
    void OnSpherePackInSphere(const Vector3d&, float, EngineHandle* handle, int32_t kind) override
    {
        // Keeps the reported kind beside the guid, so a test can check both with one Pair.
        found.push_back({SpherePack::FromHandle(handle)->guid, kind});
    }
    std::vector<int32_t> hits;
    std::vector<Vector3d> points;
    std::vector<std::pair<int32_t, int32_t>> found;
};

class SpherePackFactoryTest : public testing::Test {
protected:
    // The automatic guid counter is static and outlives a factory. Without the reset, the expected
    // -1 and -2 would depend on which tests ran before.
    void SetUp() override { SpherePackFactory::ResetAutomaticGuids(); }
    // The factory came from memory and has to be deleted while that member still exists; TearDown
    // runs before the members are destroyed.
    void TearDown() override { memory.Delete(factory); }

    // Guid 0 asks for an automatic guid. The result is null when the guid is already taken, so a
    // test that reuses one must not dereference it.
    SpherePack* Make(int32_t guid, const Vector3d& position, float radius = 1.0f)
    {
        return factory->CreateSpherePack(position, radius, nullptr, guid, "pack");
    }
    // A cell index is row * 128 + column. Index 9984, for example, gives 9984 % 128 = column 0 and
    // 9984 / 128 = row 78.
    static int32_t Column(const SpherePack* spherePack) { return spherePack->cellIndex % 128; }
    static int32_t Row(const SpherePack* spherePack) { return spherePack->cellIndex / 128; }

    testkit::RecordingEngineHost host;
    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // Initialised from memory, so it has to stay declared after it.
    SpherePackFactory* factory = memory.New<SpherePackFactory>();
};

// Automatic guids count down from -1, which keeps them apart from positive guids chosen by a
// caller. The handle checks at the end show that FromHandle tests the type: the factory's handle
// yields no sphere pack.
TEST_F(SpherePackFactoryTest, AGuidOfZeroTakesTheNextAutomaticGuid)
{
    SpherePack* first = Make(0, {10, 10, 0});
    SpherePack* second = Make(0, {10, 10, 0});
    SpherePack* chosen = Make(7, {10, 10, 0});
    EXPECT_EQ(first->guid, -1);
    EXPECT_EQ(second->guid, -2);
    EXPECT_EQ(chosen->guid, 7);
    EXPECT_EQ(factory->Find(-2), second);
    EXPECT_EQ(factory->Find(8), nullptr);
    EXPECT_EQ(factory->GetCount(), 3);
    EXPECT_EQ(SpherePack::FromHandle(first->GetHandle()), first);
    EXPECT_EQ(SpherePackFactory::FromHandle(factory->GetHandle()), factory);
    EXPECT_EQ(SpherePack::FromHandle(factory->GetHandle()), nullptr);
}

// The coordinate is rounded to a whole number, divided by 64 with truncation towards zero, then
// wrapped to 128 cells. So 63.6 becomes 64 and column 1, -10 / 64 is 0, -100 / 64 is -1 and wraps
// to 127, and 8192 / 64 is 128 and wraps to 0. In y, 5000 / 64 gives row 78.
TEST_F(SpherePackFactoryTest, CellsRoundBeforeDividingAndWrapAroundTheGrid)
{
    const struct {
        Vector3d position;
        int32_t column, row;
    } cases[] = {
        {{63.4f, 0, 0}, 0, 0},  {{63.6f, 0, 0}, 1, 0},     {{-100, 0, 0}, 127, 0},   {{-10, 0, 0}, 0, 0},
        {{0, 127.5f, 0}, 0, 2}, {{8191.4f, 0, 0}, 127, 0}, {{8192, 5000, 0}, 0, 78},
    };
    for (const auto& c : cases) {
        SpherePack* spherePack = Make(0, c.position);
        EXPECT_EQ(Column(spherePack), c.column) << c.position.x << "," << c.position.y;
        EXPECT_EQ(Row(spherePack), c.row) << c.position.x << "," << c.position.y;
        // Several cases share a cell, such as x = 63.4 and x = -10 in cell 0, so this holds only
        // if a newcomer goes before those already there.
        EXPECT_EQ(factory->GetCellHead(spherePack->cellIndex), spherePack) << "pushed at the head";
    }
}

// Uses list order as evidence: b is created last and heads cell 0 with a behind it. Relinking a
// would put it at the head, so an unchanged head means that the move left the list alone.
TEST_F(SpherePackFactoryTest, OnlyAMoveToAnotherCellRelinks)
{
    SpherePack* a = Make(1, {10, 10, 0});
    SpherePack* b = Make(2, {20, 20, 0});
    a->SetPortalMembership(memory.New<PortalMembership>());
    ASSERT_EQ(factory->GetCellHead(0), b);

    a->SetPosition({30, 30, 5}); // within the cell: the list keeps its order
    EXPECT_EQ(factory->GetCellHead(0), b);
    EXPECT_EQ(b->nextInCell, a);
    a->SetPosition({30, 30, 5}); // the same position: nothing at all
    EXPECT_EQ(a->portalMembership->lastPosition.z, 5.0f) << "the membership follows the move";
    EXPECT_TRUE(a->portalMembership->IsOutside()) << "no universe: nothing covers the point";

    // 70 / 64 is column 1, still in row 0, so a leaves cell 0 for cell 1. It was the last link
    // behind b, whose next pointer must become null.
    a->SetPosition({70, 10, 0});
    EXPECT_EQ(Column(a), 1);
    EXPECT_EQ(factory->GetCellHead(1), a);
    EXPECT_EQ(factory->GetCellHead(0), b);
    EXPECT_EQ(b->nextInCell, nullptr);
    EXPECT_EQ(a->portalMembership->lastPosition.x, 70.0f);

    // The offset applies from the next move to a different position; a cylinder forces the next move.
    a->SetCentreOffset({0, 0, 2});
    a->SetPosition({70, 10, 0});
    EXPECT_EQ(a->position.z, 0.0f);
    a->SetCollisionCylinder(0.5f);
    // The coordinates equal the stored ones, yet this move goes through because of the cylinder,
    // and the waiting offset is added: 0 + 2 = 2.
    a->SetPosition({70, 10, 0});
    EXPECT_EQ(a->position.z, 2.0f);
}

TEST_F(SpherePackFactoryTest, CreationAndReleaseReachTheSpherePackSystem)
{
    RecordingSpherePackSystem system;
    // Any value other than kRebuildNow will do; it makes the change caused by the creation
    // visible.
    system.SetRebuildTimer(0.25f);
    SpherePack* a = Make(5, {10, 10, 0});
    EXPECT_EQ(system.GetRebuildTimer(), SpherePackSystem::kRebuildNow) << "a creation rebuilds the tree";
    SearchMessenger record;
    // Links the record directly, without registering a listener. The recorder stores just its
    // address and does not look inside.
    a->listener = &record;
    // The live count is static and shared by all factories, so the test compares the difference
    // and not an absolute number.
    const int32_t live = SpherePackFactory::GetLiveCount();
    factory->ReleaseSpherePack(a);
    EXPECT_THAT(system.released, ElementsAre(Pair(&record, 5)));
    EXPECT_EQ(factory->Find(5), nullptr);
    EXPECT_EQ(factory->GetCellHead(0), nullptr);
    EXPECT_EQ(SpherePackFactory::GetLiveCount(), live - 1);
    EXPECT_TRUE(host.errors.empty());
}

// The host records fatal errors and lets the test run on, so what the factory does after reporting
// can be checked: the duplicate yields null and the count stays at 1. Text, file and line are
// compared as literals and have to change together with the factory.
TEST_F(SpherePackFactoryTest, ADuplicateOrUnknownGuidIsFatal)
{
    Make(9, {10, 10, 0});
    EXPECT_EQ(Make(9, {20, 20, 0}), nullptr);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].text, "Tried to add SpherePack with guid: 9, that guid *aready* exists!");
    EXPECT_EQ(host.errors[0].file, "Lib/game_engine/spherepack");
    EXPECT_EQ(host.errors[0].line, 109);
    EXPECT_EQ(factory->GetCount(), 1);

    // A sphere pack of another factory is unknown here, and is left alone.
    SpherePackFactory* other = memory.New<SpherePackFactory>();
    SpherePack* stranger = other->CreateSpherePack({10, 10, 0}, 1, nullptr, 4, "stranger");
    // Guid 4 exists in the other factory but not in this one, so the release ends in an error and
    // the stranger can still be found where it belongs.
    factory->ReleaseSpherePack(stranger);
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[1].text, "Tried to remove spherepack, guid 4 that doesn't exist!?");
    EXPECT_EQ(host.errors[1].line, 155);
    EXPECT_EQ(other->Find(4), stranger);
    // TearDown deletes just the fixture's own factory, so the second one is deleted here.
    memory.Delete(other);
}

TEST_F(SpherePackFactoryTest, TheContextDescribesTheSpherePackAndItsListener)
{
    // Its address is all that counts: the context must hand back the same pointer that was given
    // at creation.
    int clientObject = 0;
    SpherePack* a = factory->CreateSpherePack({1, 2, 3}, 4, &clientObject, 12, "a");
    SpherePackContext context;
    a->GetContext(context);
    EXPECT_EQ(context.handle, a->GetHandle());
    EXPECT_EQ(context.guid, 12);
    EXPECT_EQ(context.userData, &clientObject);
    EXPECT_EQ(context.listenerMask, 0u);
    EXPECT_EQ(context.z, 3.0f);
    EXPECT_EQ(context.radius, 4.0f);
    SearchMessenger record;
    record.listenerMask = 0x30;
    record.typeFlags = 0x4;
    a->listener = &record;
    a->GetContext(context);
    EXPECT_EQ(context.listenerMask, 0x30u);
    EXPECT_EQ(context.listenerTypeFlags, 0x4u);

    Make(3, {9, 9, 9})->listener = &record;
    Make(-4, {9, 9, 9})->listener = &record;
    Make(1, {9, 9, 9});
    SpherePack* listening[4];
    // The listening sphere packs come in ascending guid order: -4, 3, 12, although they were
    // created as 12, 3, -4. Guid 1 has no listener and is left out.
    ASSERT_EQ(factory->GetListeningSpherePacks(listening, 4), 3);
    EXPECT_EQ(listening[0]->guid, -4);
    EXPECT_EQ(listening[1]->guid, 3);
    EXPECT_EQ(listening[2]->guid, 12);
    // With room for two, the third listening sphere pack is dropped and the return value is the
    // number written, not the number that exist.
    EXPECT_EQ(factory->GetListeningSpherePacks(listening, 2), 2);
}

// The renderer's camera at (1000, 1000, 10) looking along +y.
class SpherePackVisibilityTest : public SpherePackFactoryTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to be called by hand, since this override replaces it; it resets the
        // automatic guids.
        SpherePackFactoryTest::SetUp();
        renderer.SetScreenWidth(1024);
        renderer.SetScreenHeight(768);
        renderer.SetViewport(0, 0, 1023, 767);
        renderer.SetProjection(1.5707963f, 1.0f, 1.0f, 1000.0f);
        renderer.SetCamera(1000, 1000, 10, 1000, 1100, 10, 0, 0, 1);
    }
    // The guid and kind of each report of one scan.
    std::vector<std::pair<int32_t, int32_t>> Scan(int32_t capacity = 400)
    {
        // Sized to the capacity passed on, because the factory may fill that many entries. Entries
        // from count onwards are not read.
        std::vector<SpherePackContext> out(static_cast<size_t>(capacity));
        const int32_t count = factory->GetVisibilityChange(out.data(), capacity);
        std::vector<std::pair<int32_t, int32_t>> reports;
        for (int32_t i = 0; i < count; ++i)
            reports.push_back({out[static_cast<size_t>(i)].guid, out[static_cast<size_t>(i)].visibilityKind});
        return reports;
    }

    RenderCore renderer;
};

// The kinds seen here are 1 for visible, 2 for partly visible and 3 for hidden. A sphere pack
// inside the window gets a first report even when it starts out hidden, as guid 2 does, and after
// that it is reported when its kind changes.
TEST_F(SpherePackVisibilityTest, AChangeIsReportedOnceAndLeavingTheWindowHidesOnce)
{
    SpherePack* ahead = Make(1, {1000, 1100, 10});
    Make(2, {1000, 900, 10}); // behind the camera
    // It stands behind the camera like guid 2, but the flag makes its kind 2 instead of 3.
    Make(3, {1400, 900, 10})->SetAlwaysPartlyVisible(true);
    Make(4, {5000, 5000, 10}); // outside the window: never looked at

    EXPECT_THAT(Scan(), UnorderedElementsAre(Pair(1, 1), Pair(2, 3), Pair(3, 2)));
    EXPECT_TRUE(Scan().empty());
    ahead->SetPosition({1000, 1000.5f, 10}); // nearer to the camera than its radius: crossing
    EXPECT_THAT(Scan(), ElementsAre(Pair(1, 2)));
    ahead->SetPosition({4000, 4000, 10});
    EXPECT_THAT(Scan(), ElementsAre(Pair(1, 3)));
    EXPECT_TRUE(Scan().empty());
    ahead->SetPosition({1000, 1100, 10});
    EXPECT_THAT(Scan(), ElementsAre(Pair(1, 1)));
}

// An inactive sphere pack that was never listed yields no report at all. One that was listed as
// visible is reported hidden once when it is switched off, and comes back as a fresh change when
// it is switched on.
TEST_F(SpherePackVisibilityTest, InactiveSpherePacksAreSkipped)
{
    SpherePack* seen = Make(1, {1000, 1100, 10});
    SpherePack* hidden = Make(2, {1000, 900, 10});
    Make(3, {1000, 1200, 10})->SetActive(0);
    EXPECT_THAT(Scan(), UnorderedElementsAre(Pair(1, 1), Pair(2, 3))) << "never reported while inactive";

    seen->SetActive(0);
    // This one was already reported with kind 3, so switching it off changes nothing that needs a
    // report.
    hidden->SetActive(0);
    EXPECT_THAT(Scan(), ElementsAre(Pair(1, 3))) << "listed before: hidden once";
    EXPECT_TRUE(Scan().empty());
    seen->SetActive(1);
    EXPECT_THAT(Scan(), ElementsAre(Pair(1, 1)));
}

// A change that does not fit must stay pending and not be marked as reported. Three newcomers with
// room for two therefore arrive as 2, then 1, then 0.
TEST_F(SpherePackVisibilityTest, AChangeThatFindsTheOutputFullIsReportedLater)
{
    std::vector<SpherePack*> packs;
    for (int32_t guid = 1; guid <= 3; ++guid)
        packs.push_back(Make(guid, {1000.0f + 5.0f * static_cast<float>(guid), 1100, 10}));
    EXPECT_EQ(Scan(2).size(), 2u);
    EXPECT_EQ(Scan(2).size(), 1u);
    EXPECT_TRUE(Scan(2).empty());

    // All three leave the window while there is room for one report a scan.
    for (SpherePack* spherePack : packs)
        spherePack->SetPosition({6000, 6000, 10});
    std::vector<int32_t> hiddenGuids;
    // Three scans deliver one report each and the fourth comes back empty. The exact match below
    // would fail if a guid were lost or repeated.
    for (int scan = 0; scan < 4; ++scan)
        for (const auto& [guid, kind] : Scan(1)) {
            EXPECT_EQ(kind, 3);
            hiddenGuids.push_back(guid);
        }
    EXPECT_THAT(hiddenGuids, UnorderedElementsAre(1, 2, 3));
}

// A release has to unlink the sphere pack from the lists that the scan keeps between calls;
// otherwise the next scan would still meet it there.
TEST_F(SpherePackVisibilityTest, ReleasedSpherePacksLeaveTheVisibleLists)
{
    SpherePack* a = Make(1, {1000, 1100, 10});
    Make(2, {1010, 1100, 10});
    EXPECT_EQ(Scan().size(), 2u);
    factory->ReleaseSpherePack(a);
    EXPECT_TRUE(Scan().empty()) << "the released one is not reported hidden";
}

TEST_F(SpherePackFactoryTest, TheRayWalkTestsThePathAndTheCellsBesideIt)
{
    // Along x at y = 96 (row 1): the rows above and below are tested, not two rows away.
    Make(1, {300, 96, 10}, 5);    // on the path
    Make(2, {300, 160, 10}, 70);  // row 2, reaches the ray
    Make(3, {310, 230, 10}, 140); // row 3, reaches the ray all the same
    // Lies on the path with its centre, but is switched off for rays.
    Make(4, {200, 96, 10}, 5)->SetRaytrace(false);
    HitRecorder alongX;
    factory->RayTrace({100, 96, 10}, {1, 0, 0}, 400, alongX);
    // Guid 2 is 64 from the ray with radius 70, one row away, and is hit. Guid 3 is 134 away with
    // radius 140 and would be hit too, but row 3 is two rows from row 1 and is not tested.
    EXPECT_THAT(alongX.hits, UnorderedElementsAre(1, 2));

    // Along y: the columns left and right.
    Make(5, {96, 300, 10}, 5);
    Make(6, {160, 300, 10}, 70);
    Make(7, {230, 310, 10}, 140);
    HitRecorder alongY;
    factory->RayTrace({96, 100, 10}, {0, 1, 0}, 400, alongY);
    EXPECT_THAT(alongY.hits, UnorderedElementsAre(5, 6));

    // Each sphere pack at most once, where the segment meets its sphere; nothing beyond the length.
    HitRecorder shortRay;
    // The segment ends at x = 250. Guid 1 begins at x = 295, and guid 2 first touches the line y =
    // 96 near x = 272, so neither is met.
    factory->RayTrace({100, 96, 10}, {1, 0, 0}, 150, shortRay);
    EXPECT_TRUE(shortRay.hits.empty());
}

TEST_F(SpherePackFactoryTest, ARayOverLongIsLoggedAndWalksEightHundredUnits)
{
    testkit::CapturingLogSink log;
    EngineLog engineLog("engine3d.txt");
    // From x = 40 the 800-unit walk ends at x = 744, in column 11; the sphere pack in column 12 reaches back
    // to x = 730, within the ray's 700 units, but its cell is never reached. (An uncut walk of 828 units
    // would have reached it.)
    Make(1, {780, 32, 0}, 50);
    Make(2, {600, 32, 0}, 5);
    HitRecorder hits;
    factory->RayTrace({40, 32, 0}, {1, 0, 0}, 700, hits);
    // The shortened walk still reports what lies in the cells it does cover.
    EXPECT_THAT(hits.hits, ElementsAre(2));
    EXPECT_TRUE(log.Contains("ERROR: Bad Raytrace of 700.00 meters!??? Start: (40.00,32.00,0.00)"));
    log.Clear();
    // The walk is 128 units longer than the ray: 700 + 128 = 828 exceeds 800 and is logged, while
    // 672 + 128 = 800 is exactly at the limit and passes. The log was cleared first so that the
    // earlier line cannot be found again.
    factory->RayTrace({40, 32, 0}, {1, 0, 0}, 672, hits);
    EXPECT_FALSE(log.Contains("Bad Raytrace"));
}

TEST_F(SpherePackFactoryTest, TheCollisionCylinderStandsARadiusBelowTheCentre)
{
    // Based at z = 8, 4 high (8 to 12) with height scale 1, radius 1.
    SpherePack* post = Make(1, {0, 0, 10}, 2);
    post->SetCollisionCylinder(1.0f);
    // The height is twice the radius times the height scale, so a scale of 2 stretches the post to
    // z = 16 and the ray at 13 hits. At y = 0.5 the wall is met at x = -sqrt(1 - 0.25) = -0.866.
    // In the last case the entry is where the ray crosses the side, x = -1 at about z = 7, not
    // where it passes the base at z = 8.
    const struct {
        Vector3d start, direction;
        float heightScale;
        bool hit;
        float entryX;
    } cases[] = {
        {{-5, 0, 10}, {1, 0, 0}, 1.0f, true, -1.0f},
        {{-5, 0, 13}, {1, 0, 0}, 1.0f, false, 0.0f}, // above the top
        {{-5, 0, 7}, {1, 0, 0}, 1.0f, false, 0.0f},  // below the base
        {{-5, 0, 13}, {1, 0, 0}, 2.0f, true, -1.0f}, // a taller cylinder
        {{-5, 0.5f, 9}, {1, 0, 0}, 1.0f, true, -0.8660254f},
        {{-5, 2, 10}, {1, 0, 0}, 1.0f, false, 0.0f},                  // beside it
        {{-3, 0, 6}, {0.7071068f, 0, 0.7071068f}, 1.0f, true, -1.0f}, // enters below, leaves inside
        {{-3, 0, -2.8f}, {0.19996f, 0, 0.97980f}, 1.0f, true, -1.0f}, // enters below, leaves above
    };
    for (const auto& c : cases) {
        post->SetHeightScale(c.heightScale);
        Vector3d entry, exit;
        EXPECT_EQ(post->TestCollisionCylinder(c.start, c.direction, 20, &entry, &exit), c.hit)
            << c.start.y << " " << c.start.z;
        // The entry point is compared for hits alone; the misses carry a placeholder 0 in the
        // table.
        if (c.hit) {
            EXPECT_NEAR(entry.x, c.entryX, 1e-3f);
        }
    }
    // Both output pointers may be null when a caller wants just the answer.
    EXPECT_TRUE(post->TestCollisionCylinder({-5, 0, 10}, {1, 0, 0}, 20, nullptr, nullptr));
}

// A sphere is found when the distance between centres is less than the sum of the radii, here 26 +
// 5 = 31. Guid 2 at 30 qualifies and guid 5 at exactly 31 does not. Height counts as well: guid 3
// is 40 away straight up.
TEST_F(SpherePackFactoryTest, TheSphereQueryFindsEverySphereThatMeetsIt)
{
    Make(1, {100, 100, 0}, 5);
    Make(2, {130, 100, 0}, 5);  // 30 away: meets a radius of 26
    Make(3, {100, 100, 40}, 5); // straight above, beyond reach
    Make(4, {300, 300, 0}, 5);
    Make(5, {131, 100, 0}, 5); // just too far
    HitRecorder found;
    factory->QuerySphere({100, 100, 0}, 26, found);
    EXPECT_THAT(found.found, UnorderedElementsAre(Pair(1, 2), Pair(2, 2)));
}

TEST_F(SpherePackFactoryTest, DebugDrawingIsASphereOrAStandingCylinder)
{
    renderfakes::Journal journal;
    renderfakes::FakeDebugWireQueue queue(journal);
    SpherePack* ball = Make(1, {10, 20, 30}, 2);
    ball->DebugRender(0xFF0000, 0.0f);
    // Starting from impossible extremes makes the checks fail if nothing was queued at all.
    float top = -1e9f, bottom = 1e9f;
    for (const auto& t : queue.triangles)
        for (const Vector3d* p : {&t.p0, &t.p1, &t.p2}) {
            top = std::max(top, p->z);
            bottom = std::min(bottom, p->z);
        }
    EXPECT_NEAR(top, 32.0f, 1e-4f);
    EXPECT_NEAR(bottom, 28.0f, 1e-4f);
    // Drops the sphere's triangles; together with the cylinder's they would spoil the measurements
    // that follow.
    queue.triangles.clear();
    ball->SetCollisionCylinder(0.5f);
    ball->SetHeightScale(3.0f); // not drawn
    ball->DebugRender(0xFF0000, 0.0f);
    top = -1e9f;
    bottom = 1e9f;
    float widest = 0.0f;
    for (const auto& t : queue.triangles)
        for (const Vector3d* p : {&t.p0, &t.p1, &t.p2}) {
            top = std::max(top, p->z);
            bottom = std::min(bottom, p->z);
            // Horizontal distance from the axis at (10, 20). A largest value of 0.5 shows that the
            // width comes from the cylinder's radius and not from the sphere's radius of 2, which
            // still sets the height from 28 to 32.
            widest = std::max(widest, std::hypot(p->x - 10.0f, p->y - 20.0f));
        }
    EXPECT_NEAR(bottom, 28.0f, 1e-4f);
    EXPECT_NEAR(top, 32.0f, 1e-4f);
    EXPECT_NEAR(widest, 0.5f, 1e-4f);
}

} // namespace
