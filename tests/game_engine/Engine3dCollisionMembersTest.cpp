// Tests of the engine's collision-representation, collision-zone and fast-physics members on a whole engine:
// a representation built, saved and reopened with its mesh system, a zone gathering from the universe's
// objects quadtree, bodies of the global world, and the failure results for bad handles.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/spatial/CollisionZone.h"
#include "game_engine/spatial/FastPhysics.h"
#include "game_engine/spatial/FastPhysicsObject.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"

#include "MeshTestKit.h"
#include "WorldTestKit.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using meshtest::Unlit;

// The coordinate a zone reports as its last query location before it has gathered and after Clear.
// The tests compare it exactly, which works because a float holds this number without rounding.
constexpr float kNoLocation = 1.0e9f;

// Each test gets a whole engine of its own, and the quadtree exists only in tests that call
// PlaceGround. Zones and bodies are created and released by the tests themselves.
class Engine3dCollisionMembersTest : public ::testing::Test {
protected:
    Engine3dCollisionMembersTest() : engine(std::make_unique<testkit::TestEngine>(nullptr, &kPools))
    {
        (*engine)->InitResources();
    }
    // The order matters. The universe lets go of the quadtree before it is deleted, so it is not
    // left pointing at freed memory. All of this runs in the destructor body, before the members
    // are destroyed, so the engine is still alive when the memory manager is asked to free things.
    ~Engine3dCollisionMembersTest() override
    {
        if (Universe* universe = Universe::Get())
            universe->SetStructures(nullptr, nullptr, nullptr, nullptr);
        // Still null in the tests that never place ground.
        if (objects)
            MyMem::Get()->Delete(objects);
        // The zones' shared scratch arrays stay with the memory manager until released.
        CollisionZone::ReleaseScratch();
    }

    Engine3d& e() { return **engine; }

    // A tile of ground 10 units square at (100, 100, 3) in the objects quadtree.
    void PlaceGround()
    {
        // The tile mesh is added first, because the quadtree entry below refers to it by the name
        // "ground".
        meshes.AddTile("ground");
        // Made by the memory manager, so it must also go back through it, as the destructor does,
        // and not through plain delete.
        objects = MyMem::Get()->New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 3);
        // A failed ASSERT leaves only this helper, not the test that called it. The universe would
        // then stay without the quadtree and the caller would carry on.
        ASSERT_NE(objects->AddQuadTree(InternedName("ground"), 1, {100, 100, 3}, worldtest::kUnitScale,
                                       worldtest::kNoRotation),
                  nullptr);
        // Only the objects quadtree is set and the other three places stay null, so whatever a
        // zone or a ground query finds comes from the tile.
        Universe::Get()->SetStructures(nullptr, nullptr, objects->GetHandle(), nullptr);
    }

    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 256, 64, 64, 64};
    // Declared before the engine, so it is built first and destroyed last and is there for the
    // engine's whole life.
    testkit::CapturingLogSink log;
    std::unique_ptr<testkit::TestEngine> engine;
    worldtest::MeshDirectory meshes;
    QuadTree* objects = nullptr;
};

// Runs every member against three kinds of bad handle: a null pointer, a handle of another type,
// and a handle of the right type with no object. Each must give its failure result without
// touching an object, and outputs are filled beforehand so that a change, or the lack of one, can
// be seen.
TEST_F(Engine3dCollisionMembersTest, BadHandlesGiveEachMemberItsFailureResult)
{
    // A plain integer stands behind the mistyped handle. The object pointer is not null, so only
    // the type field can give it away, and a member that skipped that check would treat the
    // integer as one of its own objects.
    int32_t wrongObject = 0;
    EngineHandle wrong{&wrongObject, EHT_EFFECT};
    EngineHandle emptyRepresentation{nullptr, EHT_COLLISION_REPRESENTATION};
    EngineHandle emptyZone{nullptr, EHT_COLLISION_ZONE};
    EngineHandle emptyBody{nullptr, EHT_FAST_PHYSICS_OBJECT};
    const struct {
        const char* name;
        EngineHandle* representation;
        EngineHandle* zone;
        EngineHandle* body;
    } cases[] = {{"null", nullptr, nullptr, nullptr},
                 {"mistyped", &wrong, &wrong, &wrong},
                 {"empty", &emptyRepresentation, &emptyZone, &emptyBody}};
    const Vector3d a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        EXPECT_FALSE(e().ReleaseCollisionRepresentation(bad.representation));
        EXPECT_FALSE(e().SaveCollisionRepresentation(bad.representation, nullptr));
        EXPECT_FALSE(e().AddToCollisionRepresentation(bad.representation, InternedName("p"), a, b, c));
        // The failure result is a name whose text is "null", not a null pointer, so callers can
        // print it without a check.
        EXPECT_STREQ(e().GetCollisionRepresentationName(bad.representation).Text(), "null");
        // Starts at 7 so that the 0 below proves the member wrote it. The later resets to 7 serve
        // the same end.
        int32_t count = 7;
        EXPECT_EQ(e().GetCollisionRepresentationNames(bad.representation, count), nullptr);
        EXPECT_EQ(count, 0);
        Vector3d centre{4, 4, 4};
        float radius = 9.0f;
        EXPECT_FALSE(e().GetSphereInfo(bad.representation, InternedName("p"), centre, radius));
        // On failure the radius keeps the caller's value, unlike the counts, which are set to 0.
        EXPECT_EQ(radius, 9.0f);

        EXPECT_FALSE(e().ReleaseCollisionZone(bad.zone));
        EXPECT_FALSE(e().SetAcquireRegion(bad.zone, 4.0f));
        EXPECT_FALSE(e().SetAcquireRegion(bad.zone, a, b, 1.0f, 1.0f));
        EXPECT_FALSE(e().Clear(bad.zone));
        EXPECT_FALSE(e().Acquire(bad.zone, a));
        EXPECT_FALSE(e().ReAcquire(bad.zone, a));
        EXPECT_FALSE(e().Render(bad.zone));
        EXPECT_FALSE(e().IsDirty(bad.zone));
        EXPECT_FALSE(e().GetLastQueryLocation(bad.zone, centre));
        EXPECT_FALSE(e().SetCollisionZoneState(bad.zone, 3));
        EXPECT_FALSE(e().SetMaxTriangles(bad.zone, 100));
        EXPECT_FALSE(e().SetWaterOffset(bad.zone, 1.0f));
        // A failed query answers 0, which is also a valid ground height, so the result alone
        // cannot tell a caller that the handle was bad.
        EXPECT_EQ(e().GetGroundZ(bad.zone, a), 0.0f);
        int32_t angles[3] = {1, 2, 3};
        EXPECT_EQ(e().GetGroundZ(bad.zone, a, angles, 0), 0.0f);
        count = 7;
        EXPECT_EQ(e().GetWorld(bad.zone, count), nullptr);
        EXPECT_EQ(count, 0);
        count = 7;
        EXPECT_EQ(e().GetCylinders(bad.zone, count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(e().GetSpheres(bad.zone, count), nullptr);
        EXPECT_EQ(e().GetOBBs(bad.zone, count), nullptr);
        EXPECT_EQ(e().GetSphereContactList(bad.zone, &a, 1.0f, count), nullptr);

        EXPECT_FALSE(e().ReleaseFastPhysicsObject(bad.body));
        EXPECT_FALSE(e().SetFastPhysicsObjectProperties(bad.body, a, b, 1.0f, 1.0f, 0.0f, 0.5f));
        Vector3d position{5, 5, 5}, velocity;
        EXPECT_FALSE(e().SetFastPhysicsObjectProperties(bad.body, position, velocity));
        // With a bad handle the position is left as the caller had it.
        EXPECT_EQ(position.x, 5.0f);
    }
    // The log has gathered messages from all three rounds. These three lines take one from each
    // kind of bad handle: null, mistyped and empty.
    EXPECT_TRUE(log.Contains("Null CollisionZone Pointer Passed to GetGroundZ"));
    EXPECT_TRUE(log.Contains("CollisionRepresentation Pointer Invalid, bogus type field. GetSphereInfo"));
    EXPECT_TRUE(log.Contains("FastPhysicsObject Pointer Has Empty Contents. ReleaseFastPhysicsObject."));

    // A good zone with a null sphere centre has no contacts.
    EngineHandle* zone = e().CreateCollisionZone();
    ASSERT_NE(zone, nullptr);
    int32_t count = 7;
    EXPECT_EQ(e().GetSphereContactList(zone, nullptr, 1.0f, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(e().ReleaseCollisionZone(zone));
}

TEST_F(Engine3dCollisionMembersTest, ARepresentationSavedAndReopenedWithItsMeshSystemAnswersAsBuilt)
{
    EngineHandle* built = e().CreateCollisionRepresentation(InternedName("crate"));
    ASSERT_NE(built, nullptr);
    EXPECT_STREQ(e().GetCollisionRepresentationName(built).Text(), "crate");
    // A sphere fitted to the cube from -1 to 1 moved to (2, 0, 0), and 299 more primitives: 300 in all.
    const Vector3d cube[9] = {{1, -1, -1}, {3, -1, -1}, {1, 1, -1}, {3, 1, -1}, {1, -1, 1},
                              {3, -1, 1},  {1, 1, 1},   {3, 1, 1},  {3, 1, 1}};
    // Points go in three at a time, and the three calls share one name, so they build one
    // primitive. A cube has eight corners, so the last is given twice to fill the third call. That
    // does not alter the fit: x runs from 1 to 3, which puts the centre at 2, and a corner is 1
    // away on each axis, a radius of the square root of 3.
    for (int i = 0; i < 9; i += 3)
        ASSERT_TRUE(e().AddToCollisionRepresentation(built, InternedName("cdsph_ball"), cube[i], cube[i + 1],
                                                     cube[i + 2]));
    // Each round uses a new name and so adds a primitive of its own. The total has to pass 255 for
    // the cut in the name list to show below.
    for (int i = 0; i < 299; ++i) {
        const float x = float(i);
        ASSERT_TRUE(e().AddToCollisionRepresentation(built,
                                                     InternedName(("cdtri_" + std::to_string(i)).c_str()),
                                                     {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}));
    }
    ASSERT_TRUE(e().SaveCollisionRepresentation(built, nullptr));
    ASSERT_TRUE(e().ReleaseCollisionRepresentation(built));
    // As with the mesh file further down, the saved bytes are copied into the host's table so that
    // the engine can open them by name.
    engine->host.files["crate.crp"] = testkit::ReadWholeFile("crate.crp");

    // The mesh system of the same name, marked as having a representation, loads it from the file.
    EngineHandle* system = e().CreateMeshSystem(InternedName("crate"), false);
    ASSERT_NE(system, nullptr);
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    ASSERT_TRUE(e().AddTri(system, "Body", "Steel", VertexFormat::kUnlit, &a, &b, &c));
    // The true flag marks the mesh system as having a collision representation. It has to be saved
    // this way, since the reopened system is asked for its representation below.
    ASSERT_TRUE(e().SaveMeshSystem(system, true, 0));
    ASSERT_TRUE(e().ReleaseMeshSystem(system));
    engine->host.files["crate.msh"] = testkit::ReadWholeFile("crate.msh");
    bool newlyLoaded = false;
    EngineHandle* loaded = e().LocateMeshSystem(InternedName("crate"), newlyLoaded);
    ASSERT_NE(loaded, nullptr);
    EngineHandle* reopened = e().GetCollisionRepresentation(loaded);
    ASSERT_NE(reopened, nullptr);

    Vector3d centre;
    float radius = 0.0f;
    ASSERT_TRUE(e().GetSphereInfo(reopened, InternedName("cdsph_ball"), centre, radius));
    EXPECT_FLOAT_EQ(centre.x, 2.0f);
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-5f);
    // The primitive is in the file but is not a sphere, so its name gives no sphere data.
    EXPECT_FALSE(e().GetSphereInfo(reopened, InternedName("cdtri_7"), centre, radius));

    int32_t count = 0;
    const char* const* names = e().GetCollisionRepresentationNames(reopened, count);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(count, 255) << "300 names are cut to 255";
    EXPECT_EQ(names[255], nullptr) << "followed by the end marker";
    EXPECT_STREQ(e().GetCollisionRepresentationName(reopened).Text(), "crate");

    // With no primitives the name list is a null pointer and a count of 0, not a list holding just
    // the end marker.
    EngineHandle* empty = e().CreateCollisionRepresentation(InternedName("empty"));
    count = 7;
    EXPECT_EQ(e().GetCollisionRepresentationNames(empty, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(e().SaveCollisionRepresentation(empty, nullptr)) << "nothing to save";
}

// Follows one zone through its life: set up, first gathering, queries on the result, then the
// things that make it gather again. The steps build on each other, as the answer of Acquire
// depends on the last point, the flags and the mode left by the calls before it.
TEST_F(Engine3dCollisionMembersTest, AZoneGathersTheObjectsAroundItsPointAndAnswersOnThem)
{
    PlaceGround();
    EngineHandle* zone = e().CreateCollisionZone();
    ASSERT_NE(zone, nullptr);
    // Gives access to the size, state, limit and capacity, which are checked on the zone itself.
    CollisionZone* object = static_cast<CollisionZone*>(zone->object);
    // Only objects are gathered and generic terrain is kept out, so the triangle count below is
    // that of the tile alone.
    ASSERT_TRUE(e().SetCollisionZoneState(zone, Universe::kGatherObjects | Universe::kNoGenericTerrain));

    // Box mode: the ends 10 apart give a half-length of 5; nothing gathered yet.
    ASSERT_TRUE(e().SetAcquireRegion(zone, {-5, 0, 0}, {5, 0, 0}, 2.0f, 1.0f));
    EXPECT_FLOAT_EQ(object->GetSize(), 5.0f);
    Vector3d location;
    ASSERT_TRUE(e().GetLastQueryLocation(zone, location));
    EXPECT_EQ(location.x, kNoLocation);
    EXPECT_FALSE(e().IsDirty(zone));

    // The zone's box reaches 5 across and 0 up or down, from a point on the tile.
    const Vector3d point{105, 105, 3};
    // The box has no height, so the point must lie at the tile's own height of 3 to find it.
    EXPECT_TRUE(e().Acquire(zone, point));
    EXPECT_TRUE(e().IsDirty(zone));
    int32_t count = 0;
    const CollisionTri* triangles = e().GetWorld(zone, count);
    ASSERT_NE(triangles, nullptr);
    // The square tile is made of two triangles.
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(e().IsDirty(zone)) << "reading the world clears the dirty flag";
    // Asked from z = 10, above the tile, the answer is the height of the ground below and not the
    // distance down to it.
    EXPECT_FLOAT_EQ(e().GetGroundZ(zone, {104, 104, 10}), 3.0f);
    int32_t angles[3] = {9, 9, 9};
    EXPECT_FLOAT_EQ(e().GetGroundZ(zone, {104, 104, 10}, angles, 0), 3.0f);
    EXPECT_EQ(angles[0], 0) << "a level tile has no slope";
    // Half a unit above the tile with a radius of 1, the sphere reaches down to 2.5 and so cuts
    // the ground at 3, which is where the contact point lies.
    const Vector3d centre{104, 104, 3.5f};
    const SphereContact* contacts = e().GetSphereContactList(zone, &centre, 1.0f, count);
    ASSERT_NE(contacts, nullptr);
    EXPECT_GE(count, 1);
    EXPECT_FLOAT_EQ(contacts[0].point.z, 3.0f);
    EXPECT_EQ(e().GetCylinders(zone, count), nullptr);
    EXPECT_EQ(count, 0);

    // The same point does not gather again, until Clear or new flags; the same flags change nothing.
    EXPECT_FALSE(e().Acquire(zone, point));
    // Clear puts the last location back to the far marker, so the zone no longer counts the point
    // as already gathered.
    ASSERT_TRUE(e().Clear(zone));
    ASSERT_TRUE(e().GetLastQueryLocation(zone, location));
    EXPECT_EQ(location.z, kNoLocation);
    EXPECT_TRUE(e().Acquire(zone, point)) << "after Clear the same point gathers anew";
    ASSERT_TRUE(e().GetLastQueryLocation(zone, location));
    EXPECT_EQ(location.x, 105.0f);
    // Read back from the zone, so the next call sets exactly the flags it already has. One added
    // flag after that is enough to make the same point gather again.
    const int32_t state = object->GetState();
    ASSERT_TRUE(e().SetCollisionZoneState(zone, state));
    EXPECT_FALSE(e().Acquire(zone, point)) << "the same state keeps what was gathered";
    ASSERT_TRUE(e().SetCollisionZoneState(zone, state | CollisionZone::kKeepLandingZones));
    EXPECT_TRUE(e().Acquire(zone, point));

    // The triangle limit is capped at 8192 and the arrays are made again; the water offset sets its flag.
    ASSERT_TRUE(e().SetMaxTriangles(zone, 10000));
    EXPECT_EQ(object->GetMaxTriangles(), 8192);
    EXPECT_EQ(object->GetCapacity(), -1);
    // The limit can also go down again: 10000 was cut to 8192, while 100 is below the cap and is
    // taken as it is.
    ASSERT_TRUE(e().SetMaxTriangles(zone, 100));
    EXPECT_EQ(object->GetMaxTriangles(), 100);
    ASSERT_TRUE(e().SetWaterOffset(zone, 0.5f));
    EXPECT_NE(object->GetState() & CollisionZone::kRaiseWater, 0);

    // Point mode gathers only when asked again.
    ASSERT_TRUE(e().SetAcquireRegion(zone, 8.0f));
    // The point is new, yet Acquire still gathers nothing in this mode. ReAcquire below does the
    // work.
    EXPECT_FALSE(e().Acquire(zone, {200, 200, 0}));
    EXPECT_TRUE(e().ReAcquire(zone, point));
    EXPECT_TRUE(e().Render(zone));
    EXPECT_TRUE(e().ReleaseCollisionZone(zone));
}

// These queries need no zone or handle; they read the universe's quadtrees directly. The first
// call runs before any ground is placed, to show the fallback of height 0 and a normal pointing
// straight up.
TEST_F(Engine3dCollisionMembersTest, StaticGroundHeightComesFromTheQuadtrees)
{
    // Starts at -1 so that the 0 expected below must have been written by the call.
    float height = -1.0f;
    Vector3d normal;
    e().GetStaticGroundZ({105, 105, 10}, height, &normal);
    EXPECT_EQ(height, 0.0f) << "no ground without quadtrees";
    EXPECT_EQ(normal.z, 1.0f);

    PlaceGround();
    e().GetStaticGroundZ({105, 105, 10}, height, &normal);
    EXPECT_FLOAT_EQ(height, 3.0f);
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
    e().GetStaticGroundZ({105, 105, 10}, height, nullptr);
    EXPECT_FLOAT_EQ(height, 3.0f) << "the normal may be left out";
}

TEST_F(Engine3dCollisionMembersTest, FastPhysicsBodiesAreReachedThroughTheirRecords)
{
    FastPhysics* world = GetFastPhysics();
    ASSERT_NE(world, nullptr);
    EngineHandle* body = e().CreateFastPhysicsObject();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->type, EHT_FAST_PHYSICS_OBJECT);
    // The new body is the only one in the global world. The count is read again after the release,
    // where it must be back at 0.
    EXPECT_EQ(world->GetBodyCount(), 1);

    // After position and velocity come radius, density, friction and restitution, as the getters
    // below show. All the values differ, so two that were swapped would be noticed.
    ASSERT_TRUE(e().SetFastPhysicsObjectProperties(body, {1, 2, 3}, {0, 0, 4}, 2.0f, 3.0f, 0.25f, 0.75f));
    auto* object = static_cast<FastPhysicsObject*>(body->object);
    EXPECT_FLOAT_EQ(object->GetRadius(), 2.0f);
    EXPECT_FLOAT_EQ(object->GetDensity(), 3.0f);
    // The volume grows with the cube of the radius: 2 cubed is 8, times a density of 3, so the
    // mass is 24 times the sphere constant.
    EXPECT_FLOAT_EQ(object->GetMass(), FastPhysicsObject::kSphereVolume * 8.0f * 3.0f)
        << "the density is set before the radius, so the mass follows both";
    EXPECT_FLOAT_EQ(object->GetFriction(), 0.25f);
    EXPECT_FLOAT_EQ(object->GetRestitution(), 0.75f);
    Vector3d position, velocity;
    // Despite its name, this form reads: it fills the two vectors from the body and changes
    // nothing in it.
    ASSERT_TRUE(e().SetFastPhysicsObjectProperties(body, position, velocity));
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(velocity.z, 4.0f);

    // Releasing answers false though it released the body; the record is then a bad handle.
    EXPECT_FALSE(e().ReleaseFastPhysicsObject(body));
    // The count, not the return value, shows that the body is gone.
    EXPECT_EQ(world->GetBodyCount(), 0);
    // The record outlives the body with its object pointer set to null, which is how a second
    // release can be recognised and refused.
    EXPECT_EQ(body->object, nullptr);
    // Emptied so that the message found below can only come from the second release.
    log.Clear();
    EXPECT_FALSE(e().ReleaseFastPhysicsObject(body));
    EXPECT_TRUE(log.Contains("FastPhysicsObject Pointer Has Empty Contents. ReleaseFastPhysicsObject."));

    e().SetFastPhysicsFlag(1);
    EXPECT_TRUE(world->GetPostStepHook());
    // The hook belongs to the global world, so switching it off both tests the way back and leaves
    // the world as it was found.
    e().SetFastPhysicsFlag(0);
    EXPECT_FALSE(world->GetPostStepHook());
}

} // namespace
