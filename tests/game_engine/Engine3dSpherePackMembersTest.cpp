// Tests of the engine's sphere-pack, universe and ray-query members on a whole engine: sphere packs made,
// moved and queried through the members, listeners, searches, messages and timers of the sphere-pack
// system, queued and immediate rays, the segment view test, leaving the world, and the failure results of
// every member for bad handles.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/spatial/PortalMembership.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackListener.h"

#include "MeshTestKit.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One message as a listener heard it: its kind, the guid of its context (0 without one) and word 0.
struct Heard {
    int32_t kind;
    int32_t about;
    int32_t word;
    // Compares member by member, so a test can check a whole list of messages, including their
    // order and number, with one EXPECT_EQ.
    bool operator==(const Heard&) const = default;
};

// Notes every message in order of arrival. It keeps the guid instead of the context pointer, so
// the list can still be read after the sphere pack is gone. The record member that comes with the
// base class shows the tests whether the listener is registered.
class Ear final : public SpherePackListener {
public:
    void OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                             const int32_t (&words)[kWordCount]) override
    {
        heard.push_back({kind, context ? context->guid : 0, words[0]});
    }
    std::vector<Heard> heard;
};

// A queued ray's listener: whether it was called, and what the ray hit.
class RayEar final : public RaytraceCallback {
public:
    void OnRaytraceDone(bool hit, RaytraceTask& task) override
    {
        // Copies the results out of the task and keeps no reference to it. The count tells a
        // report of a miss apart from no report at all, since lastHit is false in both cases.
        ++calls;
        lastHit = hit;
        lastGuid = task.hitGuid;
    }
    int32_t calls = 0;
    bool lastHit = false;
    int32_t lastGuid = 0;
};

constexpr int32_t kNoWords[Engine3d::kSpherePackWordCount] = {};

class Engine3dSpherePackMembersTest : public ::testing::Test {
protected:
    Engine3dSpherePackMembersTest()
        : engine(std::make_unique<testkit::TestEngine>(nullptr, &testkit::TestEngine::kSmallPools))
    {
        e().InitResources();
        // The sphere-pack system is created before the factory, and the universe is given the
        // factory last. No objects tree is passed, which matters to the test about leaving the
        // world.
        e().CreateSpherePackSystem();
        factory = e().CreateSpherePackFactory();
        e().SetUniverse(nullptr, nullptr, factory, nullptr);
    }
    // The factory goes back before the engine: its sphere packs release the records of the fixture's ears.
    ~Engine3dSpherePackMembersTest() override
    {
        // Null when a test has released the factory itself. This body runs before any member is
        // destroyed, so the ears are still alive while the packs let go of them.
        if (factory)
            e().ReleaseSpherePackFactory(factory);
    }

    Engine3d& e() { return **engine; }

    // A listener that outlives the sphere packs that name it, as a game object's does.
    Ear& NewEar() { return ears.emplace_back(); }
    EngineHandle* Pack(int32_t guid, const Vector3d& position, float radius = 1.0f)
    {
        return e().CreateSpherePack(factory, position, radius, nullptr, guid, "pack");
    }
    // Sphere packs have type flags only through a listener, so a pack that should be found by type
    // is made here and not with Pack.
    EngineHandle* Listening(int32_t guid, const Vector3d& position, Ear& ear, uint32_t typeFlags = 1)
    {
        EngineHandle* pack = Pack(guid, position);
        EXPECT_TRUE(e().SetSpherePackListener(pack, &ear, 0, 0, typeFlags));
        return pack;
    }
    // The grid has 128 cells in a row, so the remainder is the cell's place along x.
    static int32_t ColumnOf(EngineHandle* pack) { return SpherePack::FromHandle(pack)->cellIndex % 128; }

    // A mesh sequence of a one-triangle system, loaded by name through the engine.
    EngineHandle* Sequence()
    {
        // Builds the system, writes it to a file and releases it before handing the file to the
        // host, so that the sequence is made from the loaded system.
        EngineHandle* system = e().CreateMeshSystem(InternedName("crate"), false);
        const UnlitVertex a = meshtest::Unlit(0, 0, 0), b = meshtest::Unlit(1, 0, 0),
                          c = meshtest::Unlit(0, 1, 0);
        EXPECT_TRUE(e().AddTri(system, "Body", "Steel", VertexFormat::kUnlit, &a, &b, &c));
        EXPECT_TRUE(e().SaveMeshSystem(system, false, 0));
        EXPECT_TRUE(e().ReleaseMeshSystem(system));
        engine->host.files["crate.msh"] = testkit::ReadWholeFile("crate.msh");
        return e().CreateMeshSequence(InternedName("crate"));
    }

    // Declared before the engine and so destroyed after it; messages logged while the engine shuts
    // down still have a sink.
    testkit::CapturingLogSink log;
    std::unique_ptr<testkit::TestEngine> engine;
    EngineHandle* factory = nullptr;
    // A deque does not move its elements when it grows at the end. References from NewEar and the
    // pointers held by the engine stay valid, which a growing vector would break.
    std::deque<Ear> ears;
};

TEST_F(Engine3dSpherePackMembersTest, BadHandlesGiveEachMemberItsFailureResult)
{
    Ear& ear = NewEar();
    EngineHandle* pack = Listening(7, {1, 2, 3}, ear);
    ASSERT_NE(pack, nullptr);
    // This call also fills the position that GetSpherePackPos shares between calls. The loop below
    // relies on it: 1 + 2 + 3 = 6 is what each failing call must still show.
    EXPECT_EQ(e().GetSpherePackPos(pack).x, 1.0f);

    // Gives the mistyped handle contents that are not null, so that it can be refused for its type
    // alone.
    int32_t object = 0;
    EngineHandle wrong{&object, EHT_EFFECT};
    EngineHandle emptyPack{nullptr, EHT_SPHERE_PACK};
    EngineHandle emptyFactory{nullptr, EHT_SPHERE_PACK_FACTORY};
    struct Bad {
        const char* name;
        EngineHandle* pack;
        EngineHandle* factory;
    };
    for (const Bad& bad : {Bad{"null", nullptr, nullptr}, Bad{"mistyped", &wrong, &wrong},
                           Bad{"empty", &emptyPack, &emptyFactory}}) {
        SCOPED_TRACE(bad.name);
        Vector3d position{5, 5, 5};
        // A bad handle gives radius 0 and overwrites the caller's point with zeros, unlike
        // GetSpherePackPos below, which leaves its shared point as it was.
        EXPECT_EQ(e().GetSpherePackPosition(bad.pack, position), 0.0f);
        EXPECT_EQ(position.x + position.y + position.z, 0.0f) << "the point is zeroed";
        const Vector3d& shared = e().GetSpherePackPos(bad.pack);
        EXPECT_EQ(shared.x + shared.y + shared.z, 6.0f) << "the previous position, unchanged";
        EXPECT_EQ(e().GetSpherePackContext(bad.pack), nullptr);
        // Each of the two handles is tried bad beside a good one. The good pack has to survive all
        // rounds, because it is released properly at the end.
        EXPECT_FALSE(e().ReleaseSpherePack(bad.factory, pack));
        EXPECT_FALSE(e().ReleaseSpherePack(factory, bad.pack));
        EXPECT_EQ(e().CreateSpherePack(bad.factory, {}, 1, nullptr, 0, "x"), nullptr);
        EXPECT_FALSE(e().ReleaseSpherePackFactory(bad.factory));
        EXPECT_FALSE(e().SetSpherePackPos(bad.pack, {9, 9, 9}));
        EXPECT_FALSE(e().SetSpherePackPosRadius(bad.pack, {9, 9, 9}, 4));
        EXPECT_EQ(e().GetSpherePackUserData(bad.pack), nullptr);
        EXPECT_FALSE(e().SetSpherePackMeshSequence(bad.pack, nullptr));
        EXPECT_FALSE(e().SetSpherePackFlagBit(bad.pack, true));
        EXPECT_FALSE(e().SetTypeFlags(bad.pack, 3));
        EXPECT_FALSE(e().HasTypeFlag(bad.pack, ~0u));
        EXPECT_FALSE(e().SetSpherePackRangeSearch(bad.pack, 1, 10, 1));
        EXPECT_FALSE(e().SpherePackSendMessage(bad.pack, pack, 1000, kNoWords));
        EXPECT_FALSE(e().SpherePackSendMessage(pack, bad.pack, 1000, kNoWords));
        int32_t count = 7;
        EXPECT_EQ(e().GetInRange(bad.pack, 0, count), nullptr);
        // The count is reset on failure, so a caller that loops over it does nothing even without
        // testing the pointer.
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(e().BeginRaytrace(&ear, bad.pack, nullptr, nullptr, 1, 4));
        // Null is left out because it is a valid argument here: it unbinds the pack's mesh
        // sequence and succeeds.
        if (bad.pack) {
            EXPECT_FALSE(e().SetSpherePackMeshSequence(pack, bad.pack)) << "a bad sequence handle";
        }
    }
    // The texts are compared as the engine writes them, including their uneven captions, so
    // rewording a message means changing it here as well.
    EXPECT_TRUE(log.Contains("Null SpherePackFactory Pointer Passed to ReleaseSpherePack : (get factory)"));
    EXPECT_TRUE(
        log.Contains("SpherePack Pointer Invalid, bogus type field. ReleaseSpherePack : (get spherepack)"));
    EXPECT_TRUE(log.Contains("SpherePack Pointer Has Empty Contents. getspherepackcontext."));
    EXPECT_TRUE(log.Contains("Null SpherePack Pointer Passed to blah"));

    // A sphere pack is released only by its own factory.
    EngineHandle* other = e().CreateSpherePackFactory();
    // The refused release must change nothing: the pack is still found by its guid and can then be
    // released through its own factory.
    EXPECT_FALSE(e().ReleaseSpherePack(other, pack));
    EXPECT_NE(e().GetSpherePackFromGuid(7), nullptr);
    EXPECT_TRUE(e().ReleaseSpherePackFactory(other));
    EXPECT_TRUE(e().ReleaseSpherePack(factory, pack));
    EXPECT_EQ(e().GetSpherePackFromGuid(7), nullptr);
    EXPECT_FALSE(e().SetSpherePackPos(pack, {1, 1, 1})) << "a released sphere pack's handle fails";
}

TEST_F(Engine3dSpherePackMembersTest, MovesRefileByTheRoundedCellAndKeepTheShape)
{
    struct Move {
        Vector3d from, to;
        int32_t fromColumn, toColumn;
    };
    int32_t guid = 1;
    // A cell is 64 units wide and x is rounded first: 63.4 becomes 63 in column 0, 63.6 becomes 64
    // in column 1. Negative x goes to column 0. At the far edge 8191.6 becomes 8192, which is
    // column 128 and wraps round to 0.
    for (const Move& move : {Move{{63.4f, 0, 0}, {63.6f, 0, 0}, 0, 1}, Move{{100, 0, 0}, {-10, 0, 0}, 1, 0},
                             Move{{8190, 5, 0}, {8191.6f, 5, 0}, 127, 0}}) {
        SCOPED_TRACE(move.to.x);
        EngineHandle* pack = Pack(guid++, move.from);
        EXPECT_EQ(ColumnOf(pack), move.fromColumn);
        EXPECT_TRUE(e().SetSpherePackPos(pack, move.to));
        EXPECT_EQ(ColumnOf(pack), move.toColumn);
    }

    EngineHandle* pack = Pack(guid++, {10, 20, 30}, 2.0f);
    Vector3d at;
    // The position is the same as before, so this checks that a new radius is not skipped along
    // with the move. The stored square has to follow it, from 4 to 25.
    EXPECT_TRUE(e().SetSpherePackPosRadius(pack, {10, 20, 30}, 5.0f));
    EXPECT_EQ(e().GetSpherePackPosition(pack, at), 5.0f) << "the radius is taken without a move";
    EXPECT_EQ(SpherePack::FromHandle(pack)->radiusSquared, 25.0f);

    // The centre offset counts from the next move to another position; the cylinder makes the next move
    // count even to the same position.
    EXPECT_TRUE(e().SetSpherePackCollisionCylinder(pack, Vector3d{0, 0, 2}));
    EXPECT_TRUE(e().SetSpherePackPos(pack, {10, 20, 30}));
    // The offset of 2 is stored but not applied yet, since the move led to the same place and was
    // skipped.
    EXPECT_EQ(e().GetSpherePackPos(pack).z, 30.0f);
    EXPECT_TRUE(e().SetSpherePackCollisionCylinder(pack, 0.5f));
    EXPECT_TRUE(e().SetSpherePackPos(pack, {10, 20, 30}));
    // The offset is now added to the given position: 30 + 2 = 32. Both getters report the shifted
    // centre.
    EXPECT_EQ(e().GetSpherePackPos(pack).z, 32.0f);
    e().GetSpherePackPosition(pack, at);
    EXPECT_EQ(at.z, 32.0f);

    EXPECT_TRUE(e().SetSpherePackRaytrace(pack, false));
    EXPECT_TRUE(e().SetSpherePackActiveBit(pack, 0));
    EXPECT_TRUE(e().SetSpherePackFlagBit(pack, true));
    // The five bits are 0x80, 0x40, 0x20, 0x10 and 0x01. Switching rays and activity back on
    // clears 0x80 and 0x01 below, so these two are set while their feature is off.
    EXPECT_EQ(SpherePack::FromHandle(pack)->flags & 0xF1u, 0xF1u)
        << "no ray, cylinder, offset, partly, inactive";
    EXPECT_TRUE(e().SetSpherePackRaytrace(pack, true));
    EXPECT_TRUE(e().SetSpherePackActiveBit(pack, 1));
    EXPECT_EQ(SpherePack::FromHandle(pack)->flags & 0x81u, 0u);
}

TEST_F(Engine3dSpherePackMembersTest, AMeshSequenceIsBoundToThePackAndItsPortalMembership)
{
    EngineHandle* sequence = Sequence();
    ASSERT_NE(sequence, nullptr);
    EngineHandle* pack = Pack(1, {0, 0, 0});
    SpherePack* spherePack = SpherePack::FromHandle(pack);
    // The membership is made through the engine's memory manager and handed to the pack; the test
    // does not delete it.
    spherePack->SetPortalMembership(MyMem::Get()->New<PortalMembership>());

    EXPECT_TRUE(e().SetSpherePackMeshSequence(pack, sequence));
    // The sequence is stored in the pack and again in its portal membership. Both have to change
    // together, on binding and on unbinding.
    EXPECT_EQ(e().GetSpherePackContext(pack)->meshSequence, sequence->object);
    EXPECT_EQ(spherePack->portalMembership->meshSequence, sequence->object);
    // Holds the right object under the wrong type, so a refusal must come from the type field and
    // not from the contents.
    EngineHandle mistyped{sequence->object, EHT_MESH_SYSTEM};
    EXPECT_FALSE(e().SetSpherePackMeshSequence(pack, &mistyped));
    EXPECT_EQ(spherePack->meshSequence, sequence->object) << "a bad handle changes nothing";
    EXPECT_TRUE(e().SetSpherePackMeshSequence(pack, nullptr));
    EXPECT_EQ(spherePack->meshSequence, nullptr);
    EXPECT_EQ(spherePack->portalMembership->meshSequence, nullptr);

    EXPECT_TRUE(e().CollectMeshSystemBounds(InternedName("crate")));
    EXPECT_FALSE(e().CollectMeshSystemBounds(InternedName("nowhere")));
    const InternedName names[] = {InternedName("nowhere"), InternedName("crate")};
    // A name that cannot be found does not make the whole call fail, although the same name alone
    // gives false above.
    EXPECT_TRUE(e().CollectBounds(2, names));
}

TEST_F(Engine3dSpherePackMembersTest, ListenersSearchesAndMessagesReachTheSystem)
{
    // A listener of its own with a null position source is still registered (and the check still logs).
    Ear& watcher = NewEar();
    EXPECT_TRUE(e().SetSpherePackListener(&watcher, 0, 0, 0, nullptr));
    EXPECT_NE(watcher.record, nullptr);
    EXPECT_TRUE(log.Contains("Null SpherePack Pointer Passed to SetSpherePackListener"));
    EXPECT_TRUE(e().SetListenerRangeSearch(&watcher, 0, 10, 1, nullptr)) << "mask 0 only ends the search";
    // Never registered, so it has no messenger. Searches, timers and ray cancelling fail for it,
    // yet releasing it counts as a success.
    Ear& stranger = NewEar();
    EXPECT_FALSE(e().SetListenerRangeSearch(&stranger, 1, 10, 1, nullptr)) << "no messenger";
    EXPECT_FALSE(e().SetSpherePackTimer(&stranger, 1, 1.0f));
    EXPECT_FALSE(e().CancelRaytrace(&stranger));
    EXPECT_TRUE(e().ReleaseSpherePackListener(&stranger, nullptr));
    // Releasing a listener that has no sphere pack of its own is no fault: nothing is logged.
    Ear& loner = NewEar();
    ASSERT_TRUE(e().SetSpherePackListener(&loner, 0, 0, 0, nullptr));
    // Empties the log so that the check below sees only what releasing the loner writes.
    log.Clear();
    EXPECT_TRUE(e().ReleaseSpherePackListener(&loner, nullptr));
    EXPECT_EQ(loner.record, nullptr);
    EXPECT_FALSE(log.Contains("Passed to ReleaseSpherePackListener"));

    Ear& ear = NewEar();
    EngineHandle* sender = Listening(1, {100, 100, 0}, ear, 0x2);
    EngineHandle* deaf = Pack(2, {105, 100, 0});
    EXPECT_FALSE(e().CancelRangeSearch(sender)) << "never anything but false";
    const int32_t twelve[12] = {};
    EXPECT_EQ(e().SpherePackSendMessageInRange(sender, twelve), 0);
    EXPECT_FALSE(e().SpherePackSendMessage(sender, deaf, 1000, kNoWords)) << "a receiver without listener";
    EXPECT_FALSE(e().SetTypeFlags(deaf, 1));
    EXPECT_FALSE(e().HasTypeFlag(deaf, ~0u));
    EXPECT_TRUE(e().HasTypeFlag(sender, 0x2));
    // The new flags replace the old ones instead of joining them: 0x2 is gone afterwards. The
    // searches below therefore look for 0x4.
    EXPECT_TRUE(e().SetTypeFlags(sender, 0x4));
    EXPECT_FALSE(e().HasTypeFlag(sender, 0x2));

    // A tracking search around a fixed point hears the sphere packs of its types enter.
    const Vector3d centre{100, 100, 0};
    ASSERT_TRUE(e().SetSpherePackListener(&watcher, 0x1, 0, 0, nullptr));
    EXPECT_TRUE(e().SetListenerRangeSearch(&watcher, 0x4, 20, 1, &centre));
    const int32_t words[Engine3d::kSpherePackWordCount] = {42};
    // A pack without a listener may send, though it cannot receive. Its guid 2 arrives as the
    // sender, while the call without a sender below arrives with 0.
    EXPECT_TRUE(e().SpherePackSendMessage(deaf, sender, 1001, words));
    EXPECT_TRUE(e().SpherePackSendMessage(sender, 1002, words));
    // Messages and search results wait for an update. The second update brings no further message
    // for a pack that stays in range. The deaf pack is in range too, but it has no type and is not
    // reported.
    e().UpdateSpherePacks(0.0f);
    e().UpdateSpherePacks(0.0f);
    EXPECT_EQ(ear.heard, (std::vector<Heard>{{1001, 2, 42}, {1002, 0, 42}}));
    EXPECT_EQ(watcher.heard, (std::vector<Heard>{{0, 1, 0}}));

    int32_t count = 0;
    EXPECT_EQ(e().GetInRange(sender, 0, count), nullptr) << "the sender runs no search";
    // The search is centred on the sender, whose own type matches the mask, so it finds itself:
    // one result with guid 1.
    EXPECT_TRUE(e().SetSpherePackRangeSearch(sender, 0x4, 20, 1));
    e().UpdateSpherePacks(0.0f);
    e().UpdateSpherePacks(0.0f);
    const SpherePackContext* found = e().GetInRange(sender, 0, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0].guid, 1);
    EXPECT_EQ(e().GetInRange(sender, 0x2, count), nullptr);
    EXPECT_EQ(count, 0);

    EXPECT_TRUE(e().ReleaseSpherePackListener(&ear, sender));
    EXPECT_EQ(ear.record, nullptr);
    // The type flags belong to the listener's registration and go with it, although the sphere
    // pack itself still exists.
    EXPECT_FALSE(e().HasTypeFlag(sender, ~0u));
}

TEST_F(Engine3dSpherePackMembersTest, AMessengerHasThirtyTwoTimersAndAKeySetTwiceKeepsOneSlot)
{
    Ear& ear = NewEar();
    EngineHandle* pack = Listening(1, {0, 0, 0}, ear);
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(e().SetSpherePackTimer(&ear, 1, 5.0f));
    // Key 1 is set twice but takes one slot. With the keys 2 to 32 that makes 32 slots, so key 33
    // is refused while a key already pending can still be set again.
    EXPECT_TRUE(e().SetSpherePackTimer(&ear, 1, 9.0f));
    for (int32_t key = 2; key <= 32; ++key)
        EXPECT_TRUE(e().SetSpherePackTimer(&ear, key, 5.0f)) << key;
    EXPECT_FALSE(e().SetSpherePackTimer(&ear, 33, 5.0f)) << "all 32 are pending";
    EXPECT_TRUE(e().SetSpherePackTimer(&ear, 7, 1.0f)) << "a pending key is refreshed";
}

TEST_F(Engine3dSpherePackMembersTest, QueriesAnswerInTheSharedArrayOfFourHundred)
{
    int32_t count = 7;
    EXPECT_EQ(e().QuerySpherePacks({100, 100, 0}, 50, 0, count, 0), nullptr);
    EXPECT_EQ(count, 0);

    Ear& ear = NewEar();
    // Places 500 packs, x from 100 to 119 and y from 100 to 125. All lie within 17 units of the
    // query's centre, well inside its radius of 50, so the array's size is the only thing that
    // limits the result to 400.
    for (int32_t guid = 1; guid <= 500; ++guid)
        Listening(guid, {100.0f + float(guid % 20), 100.0f + float(guid / 20), 0}, ear);
    e().UpdateSpherePacks(0.0f); // files the listeners in the system's tree
    const SpherePackContext* found = e().QuerySpherePacks({110, 112, 0}, 50, 0, count, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(count, Engine3d::kSpherePackResultCapacity);
    EXPECT_EQ(e().QuerySpherePacks({110, 112, 0}, 50, 0x2, count, 0), nullptr) << "no pack of that type";

    const SpherePackContext* byGuid = e().GetSpherePackFromGuid(250);
    ASSERT_NE(byGuid, nullptr);
    // Guid 250 was placed at 100 + 250 % 20 = 110.
    EXPECT_EQ(byGuid->x, 110.0f);
    EXPECT_EQ(e().GetSpherePackFromGuid(501), nullptr);

    // The camera among them: the first scan reports at most the array's capacity, a second nothing new.
    e().SetCamera(110, 90, 2, 110, 130, 2, 0, 0, 1);
    e().SetProjection(1.2f, 1.0f, 1.0f, 1000.0f);
    EXPECT_NE(e().GetVisibilityChange(count), nullptr);
    EXPECT_GT(count, 0);
    EXPECT_LE(count, Engine3d::kSpherePackResultCapacity);
}

TEST_F(Engine3dSpherePackMembersTest, QueuedRaysReachTheirListenersWhenProcessed)
{
    // The rays run along x = 100 from y 80 to y 120, straight through this pack's centre, so any
    // ray that is traced without an ignored guid must hit it.
    EngineHandle* target = Pack(9, {100, 100, 0}, 2.0f);
    ASSERT_NE(target, nullptr);
    RayEar listener;
    EXPECT_FALSE(e().QueueRaytraceWithListener({100, 80, 0}, {100, 120, 0}, &listener, 0, 0, 3, 4))
        << "no queue of type 3";
    // Types 0, 1 and 2 name the queues. Queuing only stores the ray; the listener is called from
    // ProcessRaytraces.
    EXPECT_TRUE(e().QueueRaytraceWithListener({100, 80, 0}, {100, 120, 0}, &listener, 0, 0, 2, 4));
    e().ProcessRaytraces();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(listener.lastHit);
    EXPECT_EQ(listener.lastGuid, 9);

    EXPECT_TRUE(e().QueueRaytraceWithListener({100, 80, 0}, {100, 120, 0}, &listener, 0, 0, 0, 4));
    EXPECT_TRUE(e().CancelRaytraces(&listener));
    e().ProcessRaytraces();
    EXPECT_EQ(listener.calls, 1) << "a cancelled ray is not reported";

    EXPECT_NE(e().QueueRaytrace({100, 80, 0}, {100, 120, 0}, 0, 4), nullptr);
    e().ProcessRaytraces();
    // Traced at once without a queue. The result is a task when something was hit and null when
    // nothing was.
    const RaytraceTask* now = e().Raytrace({100, 80, 0}, {100, 120, 0}, 0, 4);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->hitGuid, 9);
    EXPECT_EQ(e().Raytrace({100, 80, 0}, {100, 120, 0}, 9, 4), nullptr)
        << "the ignored guid is passed through";

    // A line of sight from a listener's sphere pack comes back as message 3 with the guid hit.
    Ear& ear = NewEar();
    Listening(1, {100, 70, 0}, ear);
    Ear& stranger = NewEar();
    EXPECT_FALSE(e().BeginRaytrace(&stranger, target, nullptr, nullptr, 1, 4))
        << "a listener without messenger";
    EXPECT_TRUE(e().BeginRaytrace(&ear, target, nullptr, nullptr, 1, 4));
    // Two steps are needed: processing traces the ray, and the update then delivers the answer to
    // the listener as a message.
    e().ProcessRaytraces();
    e().UpdateSpherePacks(0.0f);
    ASSERT_FALSE(ear.heard.empty());
    EXPECT_EQ(ear.heard.front(), (Heard{3, 9, 9}));
    // The line of sight is still running after its first answer, so cancelling succeeds once and
    // then finds nothing.
    EXPECT_TRUE(e().CancelRaytrace(&ear));
    EXPECT_FALSE(e().CancelRaytrace(&ear)) << "nothing running any more";
}

TEST_F(Engine3dSpherePackMembersTest, LeavingTheWorldDropsQueuedRaysAndListeners)
{
    EngineHandle* target = Pack(9, {100, 100, 0}, 2.0f);
    RayEar listener;
    Ear& ear = NewEar();
    Listening(1, {100, 70, 0}, ear);
    ASSERT_TRUE(e().QueueRaytraceWithListener({100, 80, 0}, {100, 120, 0}, &listener, 0, 0, 1, 4));
    ASSERT_TRUE(e().SetSpherePackTimer(&ear, 1, 5.0f));
    ASSERT_TRUE(e().AddEffectPointLight({100, 100, 0}, 10, 5, true));

    // Setting a universe without an objects tree counts as leaving the world, even with the same
    // factory as before. Rays, listeners and point lights are dropped, but the factory's packs
    // stay.
    EXPECT_TRUE(e().SetUniverse(nullptr, nullptr, factory, nullptr));
    EXPECT_FALSE(e().RemoveEffectPointLight(5)) << "the point lights went with the world";
    e().ProcessRaytraces();
    EXPECT_EQ(listener.calls, 0) << "the queued ray went with the world";
    EXPECT_FALSE(e().SetSpherePackTimer(&ear, 1, 5.0f)) << "the messenger went with the world";
    EXPECT_NE(e().GetSpherePackFromGuid(9), nullptr) << "the factory is the universe's";
    EXPECT_NE(target, nullptr);

    // A universe with an objects tree keeps what is queued.
    QuadTree* tree = MyMem::Get()->New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 4);
    EngineHandle* objects = tree->GetHandle();
    // The same ray and light as above, now followed by a universe that has an objects tree, so
    // both have to survive the call.
    ASSERT_TRUE(e().QueueRaytraceWithListener({100, 80, 0}, {100, 120, 0}, &listener, 0, 0, 1, 4));
    ASSERT_TRUE(e().AddEffectPointLight({100, 100, 0}, 10, 5, true));
    EXPECT_TRUE(e().SetUniverse(nullptr, objects, factory, nullptr));
    e().ProcessRaytraces();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(e().RemoveEffectPointLight(5));
    // Takes the tree's handle out of the universe before the tree is deleted.
    EXPECT_TRUE(e().SetUniverse(nullptr, nullptr, factory, nullptr));
    MyMem::Get()->Delete(tree);
}

TEST_F(Engine3dSpherePackMembersTest, ReleasingTheUniversesFactoryLetsGoOfItsSpherePacks)
{
    Ear& target = NewEar();
    Ear& watcher = NewEar();
    EngineHandle* aimed = Listening(9, {100, 100, 0}, target);
    // A listener of its own, outside the factory, whose line of sight aims at one of the factory's packs.
    ASSERT_TRUE(e().SetSpherePackListener(&watcher, 0, 0, 0, nullptr));
    ASSERT_TRUE(e().BeginRaytrace(&watcher, aimed, nullptr, nullptr, 1, 4));

    // Sets the fixture's handle to null in the same step, so the destructor does not release the
    // factory a second time.
    EXPECT_TRUE(e().ReleaseSpherePackFactory(std::exchange(factory, nullptr)));
    EXPECT_EQ(e().GetSpherePackFromGuid(9), nullptr);
    EXPECT_EQ(target.record, nullptr);
    e().ProcessRaytraces();
    e().UpdateSpherePacks(0.0f);
    // The pack no longer exists, so message 4 comes without a context, hence the 0, and names the
    // lost target by its guid in word 0.
    EXPECT_EQ(watcher.heard, (std::vector<Heard>{{4, 0, 9}})) << "the ray's target was released";
}

TEST_F(Engine3dSpherePackMembersTest, ASegmentIsOutOfViewOnlyBeyondOneSideOfTheView)
{
    e().SetCamera(0, 0, 0, 0, 1, 0, 0, 0, 1);
    e().SetProjection(1.2f, 1.0f, 1.0f, 1000.0f);
    struct Segment {
        const char* name;
        Vector3d first, second;
        bool inView;
    };
    // A segment is rejected when both ends lie beyond the same side of the view; one that runs
    // from behind to ahead passes. The two rows near the eye hold the same segment with its ends
    // swapped and expect different answers, so the order of the ends matters.
    for (const Segment& segment : {
             Segment{"ahead", {0, 50, 0}, {0, 60, 0}, true},
             Segment{"behind", {0, -50, 0}, {5, -60, 0}, false},
             Segment{"behind, first near the eye", {0, -5, 0}, {0, -60, 0}, true},
             Segment{"behind, second near the eye", {0, -60, 0}, {0, -5, 0}, false},
             Segment{"from behind to ahead", {0, -50, 0}, {0, 50, 0}, true},
             Segment{"far to the side", {1000, 10, 0}, {1000, 20, 0}, false},
             Segment{"beyond the far plane", {0, 2000, 0}, {0, 3000, 0}, false},
         }) {
        EXPECT_EQ(e().IsSegmentInView(segment.first, segment.second), segment.inView) << segment.name;
    }
}

} // namespace
