// The client's world host: option bits, the lighting of the building nearest a point, and the map script it
// makes.
#include "vlclient/game/ClientWorldHost.h"

#include "game_objects/model/GameObject.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/DiskFileDatabase.h"
#include "testkit/RecordingWorldEngine.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/MapLoader.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/vehicles/ClientBuilding.h"

#include <gtest/gtest.h>

namespace {

// A building's client object that keeps the lighting state the world asks for.
class LitBuilding final : public ClientBuilding {
public:
    explicit LitBuilding(GameObject* object) : ClientBuilding(object, nullptr) {}
    // Only the last value is kept, so a test can tell which building was chosen.
    void SetLightingState(int32_t value) override { state = value; }
    int32_t state = 0;
};

TEST(ClientWorldHostTest, OptionBitsAndTheNearestBuildingsLighting)
{
    ClientOptions options;
    // A bit set beforehand shows that the toggle leaves the others alone: 0x1 becomes 0x801 and
    // then returns to 0x1.
    options.diagnosticFlags = 0x1;
    ClientWorldHost host(options, nullptr, nullptr);
    host.SetDetailFloraLevel(3);
    EXPECT_EQ(3, options.detailFlora);
    EXPECT_EQ(3, host.GetDetailFloraLevel());
    EXPECT_TRUE(host.ToggleWorkingSetAnalysis());
    EXPECT_EQ(0x801u, options.diagnosticFlags);
    EXPECT_FALSE(host.ToggleWorkingSetAnalysis());
    options.renderFlags = kRenderRebuildTriangleWeb | kRenderFlag4096;
    // Taking the request also clears its bit, so the second call returns false while the unrelated
    // flag survives.
    EXPECT_TRUE(host.TakeTriangleWebRebuild());
    EXPECT_EQ(kRenderFlag4096, options.renderFlags);
    EXPECT_FALSE(host.TakeTriangleWebRebuild());
    // With no object manager set yet, the call has to do nothing.
    host.SetNearestBuildingLighting({0, 0, 0}, 2);

    testkit::DefinitionsFixture definitions;
    definitions.Define("bunker").Set("type", "building");
    definitions.Define("crate").Set("type", "generic");
    testkit::TestObjectManager objects(definitions.Database());
    GameObject* near = objects.CreateGameObject(InternedName("bunker"), 10, 0);
    GameObject* far = objects.CreateGameObject(InternedName("bunker"), 11, 0);
    GameObject* crate = objects.CreateGameObject(InternedName("crate"), 12, 0);
    near->SetPosition({10, 0, 0});
    far->SetPosition({100, 0, 0});
    // The crate is closest to the origin but is not a building, so the bunker at 10 gets the value
    // 2. From x = 90 the far bunker is 10 away and the near one 80, so the far one gets 3.
    crate->SetPosition({1, 0, 0});
    LitBuilding nearClient(near);
    LitBuilding farClient(far);
    near->mClientObject = &nearClient;
    far->mClientObject = &farClient;
    host.SetObjectManager(&objects);
    host.SetNearestBuildingLighting({0, 0, 0}, 2);
    host.SetNearestBuildingLighting({90, 0, 0}, 3);
    EXPECT_EQ(2, nearClient.state);
    EXPECT_EQ(3, farClient.state);
    // The client objects are destroyed before the object manager, being declared after it, so the
    // game objects must not keep pointers to them.
    near->mClientObject = nullptr;
    far->mClientObject = nullptr;
}

TEST(ClientWorldHostTest, MapScriptsAreTheMapLoader)
{
    testkit::DiskFileDatabase files;
    // The loader finds the file by the map's name between "script_" and ".lst", and its single
    // line becomes one record.
    files.Add("script_map15.lst", "scriptobject gameobject barrel 1 2 3 0\n");
    testkit::RecordingWorldEngine engine;
    ClientWorldHost host(ClientOptions::Global(), nullptr, &engine);
    std::unique_ptr<MapScript> script = host.CreateMapScript(InternedName("map15"));
    // The cast is unchecked and holds only as long as the host makes a MapLoader here.
    auto* loader = static_cast<MapLoader*>(script.get());
    EXPECT_TRUE(loader->Tiled());
    EXPECT_EQ(1u, loader->Records().size());
}

TEST(ClientWorldHostTest, TerrainHeightsComeFromTheTerrainGrid)
{
    ClientWorldHost host(ClientOptions::Global(), nullptr, nullptr);
    TerrainMap& terrain = TerrainMap::Instance();
    // The terrain is one instance for the whole process, so a grid left by another test is
    // released first, and this test's own grid at the end.
    terrain.Release();
    EXPECT_EQ(host.GetTerrainHeightAt(10.0f, 10.0f), 0.0f); // no grid
    ASSERT_TRUE(terrain.CreateGeneric());
    terrain.SetCell(2, 3, 37.0f, true, 0.0f, false);
    // Cells are 4 units wide, so cell (2, 3) begins at (8, 12) and the point (9, 13) lies inside
    // it.
    EXPECT_EQ(host.GetTerrainHeightAt(2 * 4 + 1.0f, 3 * 4 + 1.0f), terrain.GetHeightAt(9.0f, 13.0f));
    // A height above 0 rules out the answer given without a grid.
    EXPECT_GT(host.GetTerrainHeightAt(9.0f, 13.0f), 0.0f);
    terrain.Release();
}

} // namespace
