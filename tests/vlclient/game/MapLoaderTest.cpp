// The map script read through the file database and the command parser, edited and saved back; meshes
// placed over the tiles of a tiled space; and script objects made in a real object manager.
#include "vlclient/game/MapLoader.h"

#include "game_objects/model/GameObject.h"
#include "platform/sys/FileSystem.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/DiskFileDatabase.h"
#include "testkit/RecordingWorldEngine.h"
#include "utils/CommandParser.h"
#include "utils/IdPool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Counts the lines of a command that the script must not be able to run.
class Probe final : public CommandHandler {
public:
    // Constructing a probe registers the word "probe" as a command, so a probe has to be alive
    // while a script loads; without one a count of 0 would prove nothing.
    Probe() { AddToken(InternedName("probe"), 0); }
    void CommandCallback(int, const std::vector<std::string>&) override { ++calls; }
    int calls = 0;
};

class MapLoaderTest : public ::testing::Test {
protected:
    // The script goes into the file database before the loader is built, because the constructor
    // already reads it: the records can be checked as soon as this returns.
    std::unique_ptr<MapLoader> Load(const char* map, const std::string& script)
    {
        files.Add(std::string("script_") + map + ".lst", script);
        return std::make_unique<MapLoader>(InternedName(map), &engine);
    }

    testkit::DiskFileDatabase files;
    testkit::RecordingWorldEngine engine;
    EngineHandle* tree = engine.NewHandle();
};

// Covers a whole round trip: which lines become records, how their numbers are converted, and that
// the written text reads back to the same text.
TEST_F(MapLoaderTest, ScriptLinesAreReadUnderTheParsersRestrictionAndWrittenBackTheSame)
{
    Probe probe;
    Probe outer;
    // A handler is already set before the load, so the test can tell whether the loader puts back
    // the restriction it found or merely clears its own.
    files.parser.SetSecureHandlers(&outer, nullptr);
    // A line needs exactly six words after the command: type, name, three coordinates and a
    // heading in degrees. The lines with five and seven words are dropped, which leaves three
    // records from five "scriptobject" lines.
    auto loader = Load("map07", "# comment\n"
                                "scriptobject gameobject barrel 10 20 30 90\n"
                                "scriptobject gameobject barrel 1 2 3\n"
                                "scriptobject a b c d e f\n"
                                "scriptobject a b c d e f g\n"
                                "probe\n"
                                "scriptobject crate box -1.5 2.25 0 -45\n");
    EXPECT_EQ(0, probe.calls);
    EXPECT_EQ(&outer, files.parser.SecureHandler1());
    files.parser.SetSecureHandlers(nullptr, nullptr);

    const std::vector<ScriptObjectRecord>& records = loader->Records();
    ASSERT_EQ(3u, records.size());
    EXPECT_STREQ("barrel", records[0].name.Text());
    // Headings are kept in units of 16384 to the full turn, so 90 degrees becomes 90 / 360 * 16384
    // = 4096, and -45 becomes -2048 with its sign kept.
    EXPECT_EQ(4096, records[0].angles[2]);
    // Record numbers start at 200000 and rise by one for each accepted line; the dropped lines use
    // up none, so the third line read gets 200001.
    EXPECT_EQ(200000, records[0].index);
    // Unreadable numbers read 0.
    EXPECT_FLOAT_EQ(0.0f, records[1].position.x);
    EXPECT_EQ(200001, records[1].index);
    EXPECT_EQ(-2048, records[2].angles[2]);
    // Text is written with two decimals and the heading is turned back into degrees, so the
    // unreadable words come out as 0.00 and not as they were typed.
    EXPECT_EQ("scriptobject gameobject barrel 10.00 20.00 30.00 90.00\n"
              "scriptobject a b 0.00 0.00 0.00 0.00\n"
              "scriptobject crate box -1.50 2.25 0.00 -45.00\n",
              loader->ScriptText());

    // Saved into ./maps/ and read back the same.
    const std::string start = platform::CurrentDirectory();
    // SaveScript writes to a path relative to the current directory, so the test moves into the
    // temporary one. Writing a file under maps first makes sure that the folder exists.
    platform::ChangeDirectory(files.directory.Path());
    files.directory.Write("maps/keep", "");
    loader->SaveScript();
    // The start directory is restored before the checks, so a failing one cannot leave later tests
    // in the temporary directory.
    platform::ChangeDirectory(start);
    const std::string saved = files.directory.Read("maps/script_map07.lst");
    EXPECT_EQ(loader->ScriptText(), saved);
    // The "scriptobject" lines go to the first script object alive: the old one goes first.
    loader.reset();
    // Loading the saved text must give that text again: 90.00 becomes 4096 and then 90.00, so
    // repeated saves do not drift.
    auto again = Load("map07", saved);
    EXPECT_EQ(saved, again->ScriptText());
}

TEST_F(MapLoaderTest, UnsafeMapNamesReadAndWriteNothing)
{
    // The sink has to exist before the loader, since the name is already refused in the
    // constructor.
    testkit::CapturingLogSink log;
    files.directory.Write("maps/script_x.lst", "scriptobject a b 1 2 3 4\n");
    MapLoader loader(InternedName("../maps/x"), &engine);
    EXPECT_TRUE(loader.Records().empty());
    EXPECT_TRUE(log.Contains("Refused the map name"));
    loader.SaveScript();
    // Two lines in all over the load and the save, the refusal found above among them.
    EXPECT_EQ(2u, log.Lines().size());
}

// Walks through tiled and untiled maps in one go; the engine's placement list is shared by the
// loaders, so its counts carry on from step to step.
TEST_F(MapLoaderTest, TiledSpacesPlaceOneCopyPerTileAndRefuseMeshesOutsideTheFirst)
{
    // Tiles times size is 8192 for each tiled map: 8 * 1024, 2 * 4096 and 4 * 2048. An untiled map
    // reports one tile of size 0, so the size must not be used as a divisor without a check. MAP14
    // shows that an upper-case name is recognised too.
    struct Space {
        const char* map;
        int32_t tiles;
        float size;
    } spaces[] = {{"MAP14", 8, 1024.0f}, {"map15", 2, 4096.0f}, {"map16", 4, 2048.0f}, {"map07", 1, 0.0f}};
    for (const Space& space : spaces) {
        MapLoader loader(InternedName(space.map), &engine);
        EXPECT_EQ(space.tiles, loader.TilesX());
        EXPECT_EQ(space.tiles, loader.TilesY());
        EXPECT_FLOAT_EQ(space.size, loader.TileSize());
    }

    MapLoader loader(InternedName("map15"), &engine);
    const int32_t angles[3] = {1, 2, 3};
    // The result is the next free id, 7 + 1, however many copies were placed. No mesh system was
    // added for "rock", so the tiled path places a mesh without asking whether it exists.
    EXPECT_EQ(8, loader.PlaceMesh(tree, InternedName("rock"), 7, {100, 200, 0}, {1, 1, 1}, angles));
    ASSERT_EQ(4u, engine.placements.size());
    // Copy n gets the id 7 + n * 100000, which keeps the copies of one mesh apart from those of
    // its neighbours. Tiles run along x first and then y, each a step of 4096: x = 100 + 4096 =
    // 4196, y = 200 + 4096 = 4296.
    const int32_t ids[4] = {7, 100007, 200007, 300007};
    const float xs[4] = {100, 4196, 100, 4196};
    const float ys[4] = {200, 200, 4296, 4296};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ids[i], engine.placements[i].id);
        EXPECT_FLOAT_EQ(xs[i], engine.placements[i].position.x);
        EXPECT_FLOAT_EQ(ys[i], engine.placements[i].position.y);
    }
    // 5000 lies past the first tile's 4096, so nothing is placed and the id comes back unchanged.
    EXPECT_EQ(7, loader.PlaceMesh(tree, InternedName("rock"), 7, {5000, 200, 0}, {1, 1, 1}, angles));
    // Every ordered comparison with NaN is false, so a test for "too small or too large" would let
    // it through; the range check has to refuse whatever is not proven inside.
    EXPECT_EQ(7, loader.PlaceMesh(tree, InternedName("rock"), 7, {std::nanf(""), 200, 0}, {1, 1, 1}, angles));
    EXPECT_EQ(4u, engine.placements.size());
    // The map's objects stand once, where they are placed, whichever tile that is.
    engine.AddMeshSystem("hut");
    EXPECT_EQ(8, loader.PlaceObject(tree, InternedName("hut"), 7, {5000, 200, 0}, {1, 1, 1}, angles));
    // An object without a mesh system still uses up its id, 8 to 9, but adds no placement: the
    // count below rises by the hut alone.
    EXPECT_EQ(9, loader.PlaceObject(tree, InternedName("rock"), 8, {100, 200, 0}, {1, 1, 1}, angles));
    ASSERT_EQ(5u, engine.placements.size());
    EXPECT_EQ("hut", engine.placements.back().mesh);
    EXPECT_EQ(7, engine.placements.back().id);
    EXPECT_FLOAT_EQ(5000, engine.placements.back().position.x);
    // Drops the hut so that the list is back at four and the next count of five stands for the
    // tree alone.
    engine.placements.pop_back();

    // Untiled: only meshes that exist are placed; the id moves on either way.
    MapLoader plain(InternedName("map07"), &engine);
    engine.AddMeshSystem("tree");
    EXPECT_EQ(11, plain.PlaceMesh(tree, InternedName("rock"), 10, {5000, 200, 0}, {1, 1, 1}, angles));
    EXPECT_EQ(12, plain.PlaceMesh(tree, InternedName("tree"), 11, {5000, 200, 0}, {1, 1, 1}, angles));
    ASSERT_EQ(5u, engine.placements.size());
    EXPECT_EQ("tree", engine.placements.back().mesh);
    EXPECT_EQ(11, engine.placements.back().id);
}

TEST_F(MapLoaderTest, ScriptObjectsAreMadeOnceInATiledSpaceToo)
{
    testkit::DefinitionsFixture definitions;
    definitions.Define("barrel").Set("type", "generic");
    testkit::TestObjectManager objects(definitions.Database());
    // Guids are handed out from 500, so the first object made can be looked up by that number.
    IdPool ids(500, 10, false);
    auto loader =
        Load("map15", "scriptobject gameobject barrel 10 20 30 90\nscriptobject x nothing 1 1 1 0\n");
    // The map has 2 * 2 tiles, yet the barrel must be made once, at its own position and not once
    // per tile. The second record names an undefined class and must fail without stopping the
    // load.
    loader->CreateScriptObjects(objects, ids);
    GameObject* object = objects.GetObject(500);
    ASSERT_NE(nullptr, object);
    EXPECT_FLOAT_EQ(10, object->mPosition.x);
    EXPECT_FLOAT_EQ(20, object->mPosition.y);
    EXPECT_EQ(4096, object->mOrientation.z);
    EXPECT_EQ(nullptr, objects.GetObject(501));
    // The failed creations gave their guids back.
    uint16_t next = 0;
    EXPECT_TRUE(ids.Allocate(next));
    EXPECT_EQ(nullptr, objects.GetObject(next));
}

TEST_F(MapLoaderTest, EditorShowsSelectsMovesAndDeletesScriptObjects)
{
    engine.AddMeshSystem("barrel");
    auto loader =
        Load("map07", "scriptobject gameobject barrel 10 0 0 90\nscriptobject gameobject crate 50 0 0 0\n");
    // The selection works before an editor tree is attached. The selected index is the place in
    // the record list, 0 here, and not the record number 200000.
    loader->SelectNearest({0, 0, 0});
    EXPECT_EQ(0, loader->SelectedIndex());
    MapLoader empty(InternedName("map08"), &engine);
    empty.SelectNearest({0, 0, 0});
    EXPECT_EQ(-1, empty.SelectedIndex());
    EXPECT_STREQ("None selected", empty.GetEditorStatus());
    EXPECT_TRUE(engine.spheres.empty());

    // Attaching places one mesh per record under its record number. No mesh system exists for the
    // crate, so "bolt_driver" stands in and the record stays visible and selectable.
    loader->AttachEditor(tree);
    ASSERT_EQ(2u, engine.placements.size());
    EXPECT_EQ("barrel", engine.placements[0].mesh);
    EXPECT_EQ("bolt_driver", engine.placements[1].mesh);
    EXPECT_EQ(200001, engine.placements[1].id);

    EXPECT_STREQ("scriptobject gameobject barrel 10.00 0.00 0.00 90.00", loader->GetEditorStatus());
    ASSERT_EQ(2u, engine.spheres.size());
    // The selected record's sphere has its own colour; the other record gets the second one.
    EXPECT_EQ(0xFFFF00u, engine.spheres[0].colour);
    EXPECT_EQ(0x808080u, engine.spheres[1].colour);
    EXPECT_FLOAT_EQ(2.0f, engine.spheres[1].radius);

    const int32_t angles[3] = {100, 200, 8192};
    // The name comes before the type here, the reverse of the script line's order. The new record
    // becomes the selected one.
    loader->AddScriptObject(InternedName("barrel"), InternedName("gameobject"), {5, 5, 5}, angles);
    EXPECT_EQ(2, loader->SelectedIndex());
    EXPECT_EQ(200002, engine.placements.back().id);
    // The first angle, 100, is dropped and the third kept: a script line has room for one angle,
    // so a tilt would be lost on saving.
    EXPECT_EQ(0, engine.placements.back().angles[0]);
    EXPECT_EQ(8192, engine.placements.back().angles[2]);

    // A move takes the mesh out of the tree and places it again under the same id, so the number
    // of placements stays at three.
    loader->MoveSelected({7, 7, 7}, angles);
    EXPECT_EQ("DeleteFromQuadTree 200002", engine.calls.back());
    EXPECT_FLOAT_EQ(7.0f, engine.placements.back().position.x);
    EXPECT_EQ(3u, engine.placements.size());

    // The crate at x = 50 is one unit away and the barrel at x = 10 is 39, so list position 1 is
    // selected and deleted.
    loader->SelectNearest({49, 0, 0});
    loader->DeleteSelected();
    EXPECT_EQ("DeleteFromQuadTree 200001", engine.calls.back());
    EXPECT_EQ(-1, loader->SelectedIndex());
    ASSERT_EQ(2u, loader->Records().size());
    // The remaining records keep their numbers after a deletion: position 1 now holds 200002, so a
    // number cannot be worked out from a position.
    EXPECT_EQ(200002, loader->Records()[1].index);
    // With the selection cleared by the first deletion, both calls must leave the list alone.
    loader->DeleteSelected();
    loader->MoveSelected({1, 1, 1}, angles);
    EXPECT_EQ(2u, loader->Records().size());
}

} // namespace
