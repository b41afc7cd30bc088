// Tests of the engine's world-query and placed-object editor members on a whole engine whose universe holds
// terrain and objects quadtrees of placed mesh systems: mesh-state look-ups, triangles under a point, map
// fix-ups of saved mesh systems, and the editor's selection, duplicates, dropping and saving.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MeshStateCollector.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PlacedObject.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"

#include "MeshTestKit.h"
#include "WorldTestKit.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using meshtest::Unlit;
using worldtest::kNoRotation;
using worldtest::kUnitScale;

// The fixture relies on member order. The engine is built with kPools before the two quadtrees,
// whose initialisers take them from MyMem::Get(), so moving either tree above engine would ask for
// memory too early. Tests place objects straight into the trees, then call UseQuadTrees() to let
// the engine's members reach them through the universe.
class Engine3dWorldQueriesTest : public ::testing::Test {
protected:
    Engine3dWorldQueriesTest() : engine(std::make_unique<testkit::TestEngine>(nullptr, &kPools))
    {
        (*engine)->InitResources();
        meshes.AddTile("tile");
        meshes.AddTile("hut", 2.0f);
        // The two items differ only in baseName, which is the name FindMeshState compares with the
        // one asked for.
        hall.baseName = InternedName("hall");
        shed.baseName = InternedName("shed");
    }
    // The order matters: the universe lets go of the tree handles first, then the trees are
    // returned. The engine is a member, so it is destroyed only after this body and its memory is
    // still there for both Delete calls.
    ~Engine3dWorldQueriesTest() override
    {
        Universe::Get()->SetStructures(nullptr, nullptr, nullptr, nullptr);
        MyMem::Get()->Delete(terrain);
        MyMem::Get()->Delete(objects);
    }

    // The first dereference goes through the unique_ptr, the second through TestEngine to the
    // Engine3d it wraps.
    Engine3d& e() { return **engine; }

    // Not part of the constructor because one test needs the universe without its objects
    // quadtree. Terrain goes in the second slot and objects in the third; the other two stay
    // empty.
    void UseQuadTrees()
    {
        Universe::Get()->SetStructures(nullptr, terrain->GetHandle(), objects->GetHandle(), nullptr);
    }

    // Bypasses AddPlacedObject, so the caller picks the id: from 10000 up the engine treats the
    // leaf as a placed object, while low ids such as 7 or 9 stand for objects of the map.
    // Duplicate ids are possible this way too.
    LeafNode* Place(QuadTree* tree, const char* name, int32_t id, const Vector3d& position,
                    const int32_t* angles = kNoRotation)
    {
        return tree->AddQuadTree(InternedName(name), id, position, kUnitScale, angles);
    }

    // A saved mesh system of one triangle with the corners given, loaded back so that it is registered.
    EngineHandle* SaveAndLoad(const char* name, const Vector3d corners[3],
                              const std::vector<float>& contour = {})
    {
        EngineHandle* system = e().CreateMeshSystem(InternedName(name), false);
        const UnlitVertex a = Unlit(corners[0].x, corners[0].y, corners[0].z),
                          b = Unlit(corners[1].x, corners[1].y, corners[1].z),
                          c = Unlit(corners[2].x, corners[2].y, corners[2].z);
        EXPECT_TRUE(e().AddTri(system, "Body", "Stone", VertexFormat::kUnlit, &a, &b, &c));
        if (!contour.empty()) {
            // The contour is a flat run of x, y, z values, so the point count is a third of its
            // size: {8, 0, 0} is one point.
            EXPECT_TRUE(e().AddContour(system, int32_t(contour.size() / 3), contour.data()));
        }
        EXPECT_TRUE(e().SaveMeshSystem(system, false, 0));
        // The built system is released before the look-up below, so that the handle returned comes
        // from the saved file.
        EXPECT_TRUE(e().ReleaseMeshSystem(system));
        const std::string file = std::string(name) + ".msh";
        // Saving writes to disk, but the engine loads through its host, so the bytes are copied
        // into the host's file table under the same name.
        engine->host.files[file] = testkit::ReadWholeFile(file);
        bool newlyLoaded = false;
        return e().LocateMeshSystem(InternedName(name), newlyLoaded);
    }

    std::vector<int32_t> PlacedIds() const
    {
        // Lists map objects as well as placed ones, in the order GetLeaves() holds them; the
        // duplicates test compares that order too.
        std::vector<int32_t> ids;
        for (const LeafNode* leaf : objects->GetLeaves())
            ids.push_back(leaf->id);
        return ids;
    }

    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 256, 1024, 64, 64, 64};
    // Declared before the engine, so it captures from the engine's construction on and is still
    // there while the engine is destroyed.
    testkit::CapturingLogSink log;
    std::unique_ptr<testkit::TestEngine> engine;
    MeshItem hall;
    MeshItem shed;
    worldtest::MeshDirectory meshes;
    QuadTree* terrain = MyMem::Get()->New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 3);
    QuadTree* objects = MyMem::Get()->New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 3);
};

TEST_F(Engine3dWorldQueriesTest, WithoutAnObjectsQuadtreeEveryEditorMemberFails)
{
    // The hut is in the tree, but the universe is never given that tree. Each failure below
    // therefore comes from the missing handle, not from an empty tree.
    Place(objects, "hut", 10000, {5, 5, 0});
    Universe::Get()->SetStructures(nullptr, terrain->GetHandle(), nullptr, nullptr);
    Vector3d position{7, 7, 7}, scale;
    int32_t angles[3] = {1, 2, 3};
    EXPECT_EQ(e().SelectNearestPlacedObject({5, 5, 0}, position, angles, scale, 1), 0);
    // A failed selection leaves the caller's position as it was.
    EXPECT_EQ(position.x, 7.0f);
    PlacedObject record;
    EXPECT_FALSE(e().GetPlacedObject(10000, record));
    EXPECT_EQ(e().AddPlacedObject(InternedName("hut"), {1, 1, 0}, kNoRotation, kUnitScale), 0);
    EXPECT_FALSE(e().MoveSelectedPlacedObject({1, 1, 0}, kNoRotation, kUnitScale));
    EXPECT_FALSE(e().SetSelectedPlacedObject(InternedName("hut"), {1, 1, 0}, kNoRotation));
    EXPECT_FALSE(e().ReplaceSelectedPlacedObject(InternedName("hut"), {1, 1, 0}, kNoRotation));
    EXPECT_FALSE(e().DeleteSelectedPlacedObject());
    // The name comes back as the text "null", not as a null pointer, so callers can print it
    // unchecked.
    EXPECT_STREQ(e().GetSelectedPlacedObjectName(), "null");
    EXPECT_EQ(e().RemoveDuplicatePlacedObjects(), 0);
    EXPECT_EQ(e().DropPlacedObjectsToGround(), 0);
    EXPECT_FALSE(e().SavePlacedObjects("placed.txt"));
    // Starts at 7 so that the 0 below proves a failed look-up writes the count.
    int32_t count = 7;
    EXPECT_EQ(e().FindMeshState(InternedName("hut"), count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(e().LocateObject(InternedName("hut"), {5, 5, 0}), nullptr);
    EXPECT_EQ(e().GetMeshState(10000), nullptr);
    EXPECT_EQ(e().GetObjectsQuadTree(), nullptr);
    EXPECT_EQ(e().GetTerrainQuadTree(), terrain->GetHandle());
    EXPECT_EQ(e().GetThirdQuadTree(), nullptr);
    EXPECT_EQ(e().GetSpherePackFactory(), nullptr);
}

// The same point is tested against a terrain tile at height 5 and an objects tile at height 9.
// Code 1 answers with 5 and code 2 with 9; the other codes tried find nothing and leave z at 100.
TEST_F(Engine3dWorldQueriesTest, LineTestsFindTheTriangleUnderAPointInTheQuadtreeOfTheCode)
{
    UseQuadTrees();
    Place(terrain, "tile", 1, {0, 0, 5});
    Place(objects, "tile", 2, {0, 0, 9});
    Vector3d corners[3];
    const struct {
        int32_t code;
        int32_t result;
        float z;
    } cases[] = {{1, 1, 5.0f}, {2, 1, 9.0f}, {8, 0, 100.0f}, {4, 0, 100.0f}, {0, 0, 100.0f}};
    for (const auto& c : cases) {
        // Made anew for each case because a hit overwrites z with the height found.
        Vector3d point{5, 5, 100};
        EXPECT_EQ(e().UniverseLineTest(c.code, point, corners), c.result) << c.code;
        EXPECT_EQ(point.z, c.z) << c.code;
    }
}

TEST_F(Engine3dWorldQueriesTest, MeshStatesAreFoundByTheMeshSystemTheirItemPlaces)
{
    UseQuadTrees();
    // Three state entries give the one placed object three mesh states, enough to tell a filtered
    // result from a full one.
    meshes.AddTile("hall").stateEntries = 3;
    Place(objects, "hall", 10, {40, 40, 0});
    int32_t count = 0;
    EngineHandle* const* states = e().GetPlacedObjectMeshStates(10, count);
    ASSERT_EQ(count, 3);
    // Copied out so that the comparisons below don't depend on the engine's array staying
    // unchanged through later queries.
    const std::vector<EngineHandle*> handles(states, states + count);
    // The items are set by hand to hall, shed, hall, so a search for "hall" must skip the middle
    // state and return the first and third in order.
    static_cast<MeshState*>(handles[0]->object)->item = &hall;
    static_cast<MeshState*>(handles[1]->object)->item = &shed;
    static_cast<MeshState*>(handles[2]->object)->item = &hall;

    EngineHandle* const* found = e().FindMeshState(InternedName("hall"), count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(found[0], handles[0]);
    EXPECT_EQ(found[1], handles[2]);
    EXPECT_EQ(e().FindMeshState(InternedName("cellar"), count), nullptr);
    EXPECT_EQ(count, 0);
    // Looking up by id gives the first of the object's three states.
    EXPECT_EQ(e().GetMeshState(10), handles[0]);
    EXPECT_EQ(e().GetMeshState(11), nullptr);
    // The object stands at 40, 40, yet a search from the origin finds it: the position need not
    // match. "tile" is a known mesh but none is placed, so it gives null.
    EXPECT_EQ(e().LocateObject(InternedName("hall"), {0, 0, 0}), handles[0]);
    EXPECT_EQ(e().LocateObject(InternedName("tile"), {0, 0, 0}), nullptr);
    EXPECT_EQ(e().GetPlacedObjectMeshStates(99, count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(Engine3dWorldQueriesTest, FindMeshStateKeepsAtMost2048)
{
    UseQuadTrees();
    // 3000 matching states exceed the collector's capacity, so the search has to stop adding while
    // matches remain.
    meshes.AddTile("hall").stateEntries = 3000;
    Place(objects, "hall", 10, {40, 40, 0});
    int32_t count = 0;
    EngineHandle* const* states = e().GetPlacedObjectMeshStates(10, count);
    ASSERT_EQ(count, 3000);
    for (int32_t i = 0; i < count; ++i)
        static_cast<MeshState*>(states[i]->object)->item = &hall;
    EngineHandle* const* found = e().FindMeshState(InternedName("hall"), count);
    EXPECT_EQ(count, MeshStateCollector::kCapacity);
    ASSERT_NE(found, nullptr);
    // Index 2047 is the last slot of a full collector; reading it shows the result is filled to
    // the end.
    EXPECT_EQ(static_cast<MeshState*>(found[2047]->object)->item, &hall);
    // The collector still holds the name of the last search after the search has ended.
    EXPECT_EQ(MeshStateCollector::Get().GetWanted(), InternedName("hall"));
}

TEST_F(Engine3dWorldQueriesTest, MapFixupGivesTheOffsetsOfTheSavedMapSystem)
{
    // The expected offsets 100 and 200 are the smallest x and y among the corners, and also those
    // of the first corner.
    const Vector3d corners[3] = {{100, 200, 0}, {110, 200, 1}, {100, 210, 0}};
    EngineHandle* map = SaveAndLoad("map07", corners);
    ASSERT_NE(map, nullptr);
    // Both start at -1, a value no corner has, so the checks prove that both were written.
    float x = -1.0f, y = -1.0f;
    ASSERT_TRUE(e().MapFixup(map, x, y));
    EXPECT_EQ(x, 100.0f);
    EXPECT_EQ(y, 200.0f);
    EXPECT_FALSE(e().MapFixup(nullptr, x, y));
}

TEST_F(Engine3dWorldQueriesTest, TheEditorSelectsMovesReplacesAndDeletesPlacedObjects)
{
    UseQuadTrees();
    EXPECT_STREQ(e().GetSelectedPlacedObjectName(), "null");
    // Id 7 lies below the range given to placed objects. It sits at the origin to show below when
    // a search takes map objects and when it passes them over.
    Place(objects, "tile", 7, {0, 0, 0}); // a map object
    const int32_t angles[3] = {0, 0, 4096};
    // New ids count up from 10000, so the two huts get 10000 and 10001. An unknown mesh system
    // gives 0, which is no placed object's id.
    const int32_t first = e().AddPlacedObject(InternedName("hut"), {10, 10, 0}, angles, {2, 2, 2});
    const int32_t second = e().AddPlacedObject(InternedName("hut"), {30, 30, 0}, kNoRotation, kUnitScale);
    EXPECT_EQ(first, 10000);
    EXPECT_EQ(second, 10001);
    EXPECT_EQ(e().AddPlacedObject(InternedName("nothing"), {1, 1, 1}, kNoRotation, kUnitScale), 0);

    Vector3d position, scale;
    int32_t turned[3] = {};
    // From 12, 12 the first hut is about 2.8 away and the second about 25. Besides returning the
    // id, the search fills in position, angles and scale and makes the object the selection that
    // the later calls act on.
    EXPECT_EQ(e().SelectNearestPlacedObject({12, 12, 0}, position, turned, scale, 1), first);
    EXPECT_EQ(position.x, 10.0f);
    EXPECT_EQ(scale.x, 2.0f);
    EXPECT_EQ(turned[2], 4096);
    EXPECT_STREQ(e().GetSelectedPlacedObjectName(), "hut");
    EXPECT_EQ(e().SelectNearestPlacedObject({1, 1, 0}, position, turned, scale, 0), 7) << "map objects";
    // The search before this one moved the selection to map object 7, so the hut has to be
    // selected again before it is moved.
    EXPECT_EQ(e().SelectNearestPlacedObject({12, 12, 0}, position, turned, scale, 1), first);

    // Moving files the object again; setting keeps its filing and scale; both keep the id.
    ASSERT_TRUE(e().MoveSelectedPlacedObject({50, 50, 1}, kNoRotation, {3, 3, 3}));
    PlacedObject record;
    ASSERT_TRUE(e().GetPlacedObject(first, record));
    EXPECT_EQ(record.position.x, 50.0f);
    EXPECT_EQ(record.scale.y, 3.0f);
    EXPECT_TRUE(record.selected);
    // This call takes no scale, so the 3 given by the move must survive it, while position and
    // angles change.
    ASSERT_TRUE(e().SetSelectedPlacedObject(InternedName("hut"), {51, 50, 1}, angles));
    ASSERT_TRUE(e().GetPlacedObject(first, record));
    EXPECT_EQ(record.position.x, 51.0f);
    EXPECT_EQ(record.scale.z, 3.0f);
    EXPECT_EQ(record.angles[2], 4096);

    // Replacing puts another mesh system in its place and id; an unknown one changes nothing.
    EXPECT_FALSE(e().ReplaceSelectedPlacedObject(InternedName("nothing"), {0, 0, 0}, kNoRotation));
    ASSERT_TRUE(e().GetPlacedObject(first, record));
    EXPECT_STREQ(record.name, "hut");
    // Only the mesh system, position and angles are passed. The id and the scale of 3 carry over
    // from the object replaced.
    ASSERT_TRUE(e().ReplaceSelectedPlacedObject(InternedName("tile"), {52, 50, 1}, kNoRotation));
    ASSERT_TRUE(e().GetPlacedObject(first, record));
    EXPECT_STREQ(record.name, "tile");
    EXPECT_EQ(record.position.x, 52.0f);
    EXPECT_EQ(record.scale.x, 3.0f);
    EXPECT_STREQ(e().GetSelectedPlacedObjectName(), "tile");

    // Deleting also clears the selection, which is why a second delete and a move fail right after
    // it.
    ASSERT_TRUE(e().DeleteSelectedPlacedObject());
    EXPECT_FALSE(e().GetPlacedObject(first, record));
    EXPECT_STREQ(e().GetSelectedPlacedObjectName(), "null");
    EXPECT_FALSE(e().DeleteSelectedPlacedObject());
    EXPECT_FALSE(e().MoveSelectedPlacedObject({1, 1, 1}, kNoRotation, kUnitScale));

    // A search that finds nothing leaves nothing selected.
    EXPECT_EQ(e().SelectNearestPlacedObject({0, 0, 0}, position, turned, scale, 1), second);
    ASSERT_TRUE(e().DeleteSelectedPlacedObject());
    EXPECT_EQ(e().SelectNearestPlacedObject({0, 0, 0}, position, turned, scale, 1), 0);
    EXPECT_STREQ(e().GetSelectedPlacedObjectName(), "null");
}

// Of two placed objects closer than 0.2 the earlier one goes and the later stays. The ids are
// chosen so that removing by id instead of by record would take the wrong leaf.
TEST_F(Engine3dWorldQueriesTest, DuplicatesCloserThanAFifthOfAUnitGoOnceEach)
{
    UseQuadTrees();
    Place(objects, "hut", 10001, {50, 50, 0});    // shares its id with the next, far away
    Place(objects, "hut", 10001, {60, 60, 0});    // 0.1 from the next: removed
    Place(objects, "hut", 10002, {60.1f, 60, 0}); // kept
    Place(objects, "hut", 10003, {80, 80, 0});    // 0.3 apart: both kept
    Place(objects, "hut", 10004, {80.3f, 80, 0});
    Place(objects, "hut", 10005, {90, 90, 0}); // three at one spot: the first two go
    Place(objects, "hut", 10006, {90, 90, 0});
    Place(objects, "hut", 10007, {90, 90, 0});
    Place(objects, "hut", 8, {90, 90, 0}); // a map object is no placed object

    // One is removed at 60, 60 and two at 90, 90. Object 8 shares that last spot but neither goes
    // nor causes 10007 to go.
    EXPECT_EQ(e().RemoveDuplicatePlacedObjects(), 3);
    EXPECT_EQ(PlacedIds(), (std::vector<int32_t>{10001, 10002, 10003, 10004, 10007, 8}));
    EXPECT_EQ(objects->GetLeaves()[0]->position.x, 50.0f) << "the very record that had a duplicate went";
    // A second pass finds nothing, so the first left no close pair behind.
    EXPECT_EQ(e().RemoveDuplicatePlacedObjects(), 0);
}

// Each object's ground is sampled under its centre and under its outline, and the lowest height
// above 0 wins. Unturned at x 5, the outline reaches 13.8, over the tile at height 2; with 5 under
// the centre, the result is 2.
TEST_F(Engine3dWorldQueriesTest, PlacedObjectsDropToTheLowestPositiveGroundUnderThem)
{
    UseQuadTrees();
    // The outline reaches 8 units along x; with the scale and margin, 8.8.
    const Vector3d corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_NE(SaveAndLoad("hut", corners, {8, 0, 0}), nullptr);
    Place(terrain, "tile", 1, {0, 0, 5});   // under the centres
    Place(terrain, "tile", 2, {10, 0, 2});  // under the outline of the unturned object
    Place(terrain, "tile", 3, {0, 10, -1}); // below 0, under the outline turned one way
    const int32_t quarterTurn[3] = {0, 0, 4096};
    Place(objects, "hut", 10000, {5, 5, 40});
    // A quarter turn swings the outline from x to y, away from the tile at height 2. It then
    // reaches either y 14.3, over the tile at -1, or y -3.3, so only the 5 under the centre
    // counts.
    Place(objects, "hut", 10001, {5, 5.5f, 40}, quarterTurn);
    Place(objects, "hut", 9, {30, 30, 40});

    // Only the two placed objects are counted; map object 9 keeps its height of 40.
    EXPECT_EQ(e().DropPlacedObjectsToGround(), 2);
    PlacedObject record;
    ASSERT_TRUE(e().GetPlacedObject(10000, record));
    EXPECT_FLOAT_EQ(record.position.z, 2.0f) << "the outline's lower ground wins";
    ASSERT_TRUE(e().GetPlacedObject(10001, record));
    EXPECT_FLOAT_EQ(record.position.z, 5.0f) << "negative or missing ground is passed over";
    EXPECT_EQ(record.angles[2], 4096);
    ASSERT_TRUE(e().GetPlacedObject(9, record));
    EXPECT_EQ(record.position.z, 40.0f);
    // Filed again at the new height: the objects quadtree finds the object's triangle there.
    Vector3d point{5.5f, 5.5f, 100};
    Vector3d found[3];
    ASSERT_EQ(e().UniverseLineTest(2, point, found), 1);
    // Both huts stood at 40 before the drop, so a hit below 40 can only come from a leaf filed at
    // its new height.
    EXPECT_LT(point.z, 40.0f);
}

TEST_F(Engine3dWorldQueriesTest, SavedPlacedObjectLinesParseBack)
{
    UseQuadTrees();
    // A negative angle checks that the sign survives the round trip.
    const int32_t angles[3] = {1, -2, 4096};
    e().AddPlacedObject(InternedName("hut"), {10.126f, 20, -3.5f}, angles, {1.5f, 1, 2});
    e().AddPlacedObject(InternedName("tile"), {0, 0, 0}, kNoRotation, kUnitScale);
    Place(objects, "tile", 3, {1, 1, 1}); // a map object is not saved
    ASSERT_TRUE(e().SavePlacedObjects("placed.txt"));

    std::ifstream in("placed.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One line for each placed object, with the map object left out.
    ASSERT_EQ(lines.size(), 2u);
    char name[64] = {};
    int id = 0, ax = 0, ay = 0, az = 0;
    float x = 0, y = 0, z = 0, sx = 0, sy = 0, sz = 0;
    // All 11 fields must convert for sscanf to return 11. The width of 63 leaves room for the
    // terminator in name.
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "vle_exactobject %63s %d %f %f %f %f %f %f %d %d %d", name, &id,
                          &x, &y, &z, &sx, &sy, &sz, &ax, &ay, &az),
              11);
    EXPECT_STREQ(name, "hut");
    EXPECT_EQ(id, 10000);
    EXPECT_FLOAT_EQ(x, 10.13f) << "two decimals";
    EXPECT_FLOAT_EQ(z, -3.5f);
    EXPECT_FLOAT_EQ(sx, 1.5f);
    EXPECT_FLOAT_EQ(sz, 2.0f);
    EXPECT_EQ(ay, -2);
    EXPECT_EQ(az, 4096);
    // Compared as whole text to pin what parsing would forgive: single spaces, two decimals even
    // for whole numbers, and integer angles.
    EXPECT_EQ(lines[1], "vle_exactobject tile 10001 0.00 0.00 0.00 1.00 1.00 1.00 0 0 0");

    // The folder doesn't exist, so the file can't be opened and the save reports failure.
    EXPECT_FALSE(e().SavePlacedObjects("missing/folder/placed.txt"));
}

} // namespace
