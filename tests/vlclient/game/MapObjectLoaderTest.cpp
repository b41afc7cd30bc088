// Map objects from a recording engine's quadtree into a real object manager: records ordered leaves first,
// then by class and position; parts made children of their buildings through the building's class remap;
// and the empty map and missing-parent paths.
#include "vlclient/game/MapObjectLoader.h"

#include "game_objects/model/GameObject.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/FatalErrorRecorder.h"
#include "testkit/RecordingWorldEngine.h"
#include "utils/IdPool.h"

#include <gtest/gtest.h>

namespace {

using MeshState = testkit::RecordingWorldEngine::MeshState;

// Scale 2 and a quarter turn about z differ from the plain values, so a test can see whether they
// were carried over to the object.
QuadTreeLeafInfo Leaf(const char* name, uint32_t id, Vector3d position)
{
    QuadTreeLeafInfo info;
    info.name = InternedName(name);
    info.id = id;
    info.position = position;
    info.scale = {2.0f, 2.0f, 2.0f};
    info.angles[2] = 4096;
    return info;
}

class MapObjectLoaderTest : public ::testing::Test {
protected:
    // "mystery" is left undefined on purpose of the tests that need a failing creation, and
    // "door_generic" has no definition either: such a door can be made only through the bunker's
    // remap to "door_bunker".
    std::unique_ptr<testkit::TestObjectManager> MakeObjects()
    {
        definitions.Define("bunker").Set("type", "building").Set("child_remap", "door_generic door_bunker");
        definitions.Define("door_bunker").Set("type", "door");
        definitions.Define("tree").Set("type", "generic");
        return std::make_unique<testkit::TestObjectManager>(definitions.Database());
    }
    std::vector<std::string> Names(const MapObjectRecordList& records) const
    {
        std::vector<std::string> names;
        for (const auto& record : records)
            names.emplace_back(record->className.Text());
        return names;
    }

    // The order of these members matters: the object manager is built from the definitions, and
    // the loader takes pointers to the manager, the pool and the engine, so each must be declared
    // before its user and is destroyed after it.
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects = MakeObjects();
    testkit::RecordingWorldEngine engine;
    EngineHandle* tree = engine.NewHandle();
    IdPool ids{1000, 100, false};
    MapObjectLoader loader{objects.get(), &ids, &engine};
    testkit::CapturingLogSink log;
};

// Entries are added out of order, a door even before its building, so that the sort has to bring
// each parent ahead of its parts. Otherwise a door would find no object to hang on.
TEST_F(MapObjectLoaderTest, BuildingsComeBeforeTheirDoorsWhichBecomeChildrenAtTheNextSlot)
{
    engine.AddLeaf(tree, Leaf("tree", 3, {30, 0, 0}));
    EngineHandle* door1 = engine.AddMeshState(tree, {nullptr, "door_generic", true, {11, 1, 0}, {0, 0, 100}});
    EngineHandle* bunker = engine.AddLeaf(tree, Leaf("bunker", 5, {10, 0, 0}));
    // The door was added before the bunker had a handle, so its parent is filled in afterwards.
    engine.meshStates[door1].parent = bunker;
    engine.AddLeaf(tree, Leaf("tree", 4, {20, 0, 0}));
    engine.AddLeaf(tree, Leaf("tree", 6, {20, -1, 0}));
    engine.AddLeaf(tree, Leaf("mystery", 9, {0, 0, 0}));
    EngineHandle* door2 = engine.AddMeshState(tree, {bunker, "door_generic", true, {11, 1, -1}});

    MapObjectRecordList records;
    // False means that nothing failed here, the opposite sense of LoadMapObjects, whose true means
    // success.
    EXPECT_FALSE(loader.CollectRecords(tree, &records));
    EXPECT_EQ((std::vector<std::string>{"bunker", "mystery", "tree", "tree", "tree", "door_generic",
                                        "door_generic"}),
              Names(records));
    // Both trees stand at x = 20, so y decides: id 6 at y = -1 comes before id 4 at y = 0, and id
    // 3 at x = 30 comes last.
    EXPECT_EQ(6u, records[2]->id);
    // The doors differ in z alone, so the one at -1, added last, comes first.
    EXPECT_EQ(door2, records[5]->meshState);
    // A part names its building by the building's map id, 5, and has no map id of its own.
    EXPECT_EQ(5u, records[6]->parentId);
    EXPECT_EQ(0u, records[6]->mapId);

    // An unknown class among the leaves is logged and skipped; the load as a whole still succeeds.
    ASSERT_TRUE(loader.LoadMapObjects(records));
    EXPECT_TRUE(log.Contains("Did not create a game object for map object with type name mystery"));
    GameObject* building = records[0]->object;
    ASSERT_NE(nullptr, building);
    EXPECT_EQ(1000, building->GetGuid());
    EXPECT_EQ(5, building->mMapObjectId);
    EXPECT_NE(0u, building->mFlags & GameObject::kFlagMapObject);
    EXPECT_FLOAT_EQ(2.0f, building->mScale.x);
    EXPECT_EQ(4096, building->mOrientation.z);
    EXPECT_EQ(nullptr, records[1]->object);
    // The failed "mystery" came between the bunker and this tree, yet the guids run on from 1000
    // to 1001: a failed creation gives its guid back.
    EXPECT_EQ(1001, records[2]->object->GetGuid());

    // Records 5 and 6 are the doors, which take slots 0 and 1 in record order. Each new guid is
    // also written into the engine's mesh state, which ties the drawn part to its object.
    for (int i = 5; i < 7; ++i) {
        GameObject* door = records[size_t(i)]->object;
        ASSERT_NE(nullptr, door);
        EXPECT_STREQ("door_bunker", door->GetClassName());
        EXPECT_EQ(building, door->mParent);
        EXPECT_EQ(uint32_t(i - 5), door->mSlotIndex);
        EXPECT_EQ(0, door->mMapObjectId);
        EXPECT_EQ(door->GetGuid(), engine.meshStates[records[size_t(i)]->meshState].guid);
    }
    // The door keeps scale 1 and does not take over the building's 2.
    EXPECT_FLOAT_EQ(1.0f, records[6]->object->mScale.x);
    // The line shows both numbers, the map's id 5 and the assigned guid 1000, and gives the angle
    // 4096 in degrees, as 90.0.
    EXPECT_TRUE(log.Contains("Created map object Guid 5, type name bunker, Position: [10.00, 0.00, 0.00] "
                             "Orientation: [0.0, 0.0, 90.0], Guid Assigned: 1000"));

    MapObjectLoader::ReleaseRecords(records);
    EXPECT_TRUE(records.empty());
}

TEST_F(MapObjectLoaderTest, UnreadableEntriesAreSkippedAndEqualRecordsKeepTheirOrder)
{
    engine.AddLeaf(tree, Leaf("tree", 3, {1, 1, 1}), false);
    EngineHandle* bunker = engine.AddLeaf(tree, Leaf("bunker", 5, {10, 0, 0}));
    std::vector<EngineHandle*> states;
    // Six doors alike in class and position compare equal both ways, so their order survives only
    // if the sort is stable; their slots in the building depend on it.
    for (int i = 0; i < 6; ++i)
        states.push_back(engine.AddMeshState(tree, {bunker, "door_generic", true, {1, 1, 1}}));
    // Three states that yield no record: one that cannot be read, one without a parent and one
    // named "null".
    engine.AddMeshState(tree, {bunker, "door_generic", false, {}});
    engine.AddMeshState(tree, {nullptr, "door_generic", true, {}});
    engine.AddMeshState(tree, {bunker, "null", true, {}});

    MapObjectRecordList records;
    EXPECT_TRUE(loader.CollectRecords(tree, &records));
    // One bunker and six doors remain, and the bunker sorts first, hence the offset of one below.
    ASSERT_EQ(7u, records.size());
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i], records[i + 1]->meshState);
    // A missing tree or list collects nothing.
    EXPECT_TRUE(loader.CollectRecords(nullptr, &records));
    // The early return leaves the list as it was and does not clear it.
    EXPECT_EQ(7u, records.size());
    EXPECT_TRUE(loader.CollectRecords(tree, nullptr));
}

TEST_F(MapObjectLoaderTest, AnEmptyMapCreatesNothing)
{
    MapObjectRecordList records;
    // An empty tree is no failure to collect, but the load that follows reports false because
    // there is nothing to create.
    EXPECT_FALSE(loader.CollectRecords(tree, &records));
    EXPECT_FALSE(loader.LoadMapObjects(records));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ("Map contained no game objects", log.Lines().back().text);
    EXPECT_EQ("ZoneServer", log.Lines().back().category);
}

TEST_F(MapObjectLoaderTest, APartWhoseParentMadeNoObjectEndsTheLoad)
{
    // In both cases the parent has no object. If its leaf is in the loaded tree, its record
    // supplies the type name for the message; if it hangs in another tree, no record matches id 9
    // and the type is unknown.
    struct Case {
        bool parentListed;
        const char* fatalLine;
    } cases[] = {
        {true,
         "Could not find parent object of type 'mystery' with Guid 9 for object type name door_bunker."},
        {false, "Could not find parent object of unknown type with Guid 9 for object type name door_bunker"}};
    for (const Case& c : cases) {
        // Each case gets a fresh engine and loader, so the leaves of the first cannot supply the
        // parent in the second.
        testkit::RecordingWorldEngine parts;
        EngineHandle* partsTree = parts.NewHandle();
        EngineHandle* elsewhere = parts.NewHandle();
        EngineHandle* parent = parts.AddLeaf(c.parentListed ? partsTree : elsewhere, Leaf("mystery", 9, {}));
        parts.AddMeshState(partsTree, {parent, "door_bunker", true, {1, 2, 3}});
        parts.AddLeaf(partsTree, Leaf("tree", 3, {}));
        MapObjectLoader partsLoader(objects.get(), &ids, &parts);
        MapObjectRecordList records;
        partsLoader.CollectRecords(partsTree, &records);

        // Records the fatal error so that the test can go on and read its text; it lives for one
        // case, so one text is expected each time.
        testkit::FatalErrorRecorder fatal;
        // Cleared so that a line logged in the first case cannot satisfy the second.
        log.Clear();
        EXPECT_FALSE(partsLoader.LoadMapObjects(records));
        ASSERT_EQ(1u, fatal.Texts().size());
        EXPECT_NE(std::string::npos, fatal.Texts()[0].find("Could not load map"));
        EXPECT_TRUE(log.Contains(c.fatalLine)) << c.parentListed;
        // The fatal line is the last one logged, so the load stops there.
        EXPECT_EQ(LOG_FATAL, log.Lines().back().level);
    }
}

TEST(MapObjectLoadOrderTest, LeavesFirstThenNamesWithoutCaseThenPosition)
{
    const auto record = [](const char* name, uint32_t id, Vector3d p) {
        MapObjectLoadRecord r;
        r.className = InternedName(name);
        r.id = id;
        r.position = p;
        return r;
    };
    // Id 0 marks a part, which goes behind any leaf whatever its name. "Barn" against "apc" needs
    // a comparison without case, since plain character order puts "B" before "a". Position counts
    // x, then y, then z: x = 1 wins over 2 in spite of the larger y and z. Full equality gives
    // false although the ids differ, as a sort's ordering must.
    struct Case {
        MapObjectLoadRecord a, b;
        bool aFirst;
    } cases[] = {
        {record("zz", 1, {}), record("aa", 0, {}), true},
        {record("aa", 0, {}), record("zz", 1, {}), false},
        {record("Barn", 1, {}), record("apc", 2, {}), false},
        {record("tree", 1, {1, 9, 9}), record("TREE", 2, {2, 0, 0}), true},
        {record("tree", 1, {1, 1, 5}), record("tree", 2, {1, 1, 4}), false},
        {record("tree", 1, {1, 1, 4}), record("tree", 2, {1, 1, 4}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.aFirst, MapObjectLoadOrder(c.a, c.b))
            << c.a.className.Text() << " " << c.b.className.Text();
}

} // namespace
