// Facility buildings made by the object manager from their definitions: barriers built once all map
// objects exist, the interior lights by hack and power state, the empire's colour, the silo's level and
// warning, the capture core, and the chat lines for a player inside the facility.
#include "vlclient/vehicles/ClientBuilding.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/vehicles/ClientBarrier.h"

#include "support/PlacedObjectFixture.h"
#include "testkit/vlclient/StringTableFixture.h"
#include "utils/AsciiCase.h"
#include "utils/VorlaneStringMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class ClientBuildingTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    ClientBuildingTest()
    {
        definitions.Define("tower").Set("type", "building").Set("soi_radius", "50");
        definitions.Define("walled")
            .Set("type", "building")
            .Set("barrier1", "10 0 0")
            .Set("anglebarrier1", "90")
            .Set("physicsbarrier1", "vehicle_wall")
            .Set("barrier2", "0 0 5");
        definitions.Define("barrier").Set("type", "barrier");
        definitions.Define("silo").Set("type", "resource_silo");
        definitions.Define("capture").Set("type", "capture_terminal");
        definitions.Define("capture_core_fx").Set("type", "warp_zone");
        definitions.Define("generator").Set("type", "GS_genbase");
        definitions.Define("soldier").Set("type", "avatar");
    }
    void SetUp() override { ASSERT_TRUE(Start()); }

    Building* MakeBuilding(const char* className, uint16_t guid)
    {
        GameObject* object = Create(className, guid);
        return object != nullptr ? static_cast<Building*>(object) : nullptr;
    }
    // A child of the class in the building's next slot, with a placed mesh state when one is named.
    GameObject* AddChild(Building& building, const char* className, const char* meshState)
    {
        GameObject* child = Create(className, ++m_guid);
        if (child == nullptr)
            return nullptr;
        if (meshState != nullptr)
            child->mClientObject->SetEngineMeshState(Handle(meshState));
        building.AddChild(child, static_cast<uint32_t>(building.mChildren.size()));
        return child;
    }
    ClientBuilding& ClientOfBuilding(Building* building) { return *ClientOf<ClientBuilding>(building); }

private:
    uint16_t m_guid = 100;
};

TEST_F(ClientBuildingTest, BarriersAreBuiltOnceInTheBuildingsFrameWhenTheMapIsLoaded)
{
    Building* plain = MakeBuilding("tower", 1);
    Building* walled = MakeBuilding("walled", 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(walled, nullptr);
    EXPECT_EQ(plain->mClientObject->GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    EXPECT_NE(walled->mClientObject->GetClientFlags() & ClientGameObject::kFlagInUpdateSet, 0u);
    walled->SetPosition({100.0f, 0.0f, 0.0f});
    walled->SetOrientation({0, 0, 4096});

    manager->NotifyMapObjectsLoaded();
    manager->NotifyMapObjectsLoaded(); // a second load adds none
    EXPECT_TRUE(ClientOfBuilding(plain).GetBarriers().empty());
    const auto& barriers = ClientOfBuilding(walled).GetBarriers();
    ASSERT_EQ(barriers.size(), 2u);
    EXPECT_EQ(Lines("physics CreateFixedPhysics").size(), 2u);

    // The first: its offset turned a quarter with the building, its angle added to the third.
    const GameObject& first = *barriers[0]->GetGameObject();
    EXPECT_NEAR(first.mPosition.x, 100.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(first.mPosition.y), 10.0f, 1e-3f);
    EXPECT_EQ(first.mOrientation.z, 8192);
    EXPECT_EQ(barriers[0]->GetBarrierKind(), ClientBarrier::kKindVehicle);
    // The second has no angle nor physics name of its own.
    EXPECT_EQ(barriers[1]->GetGameObject()->mOrientation.z, 4096);
    EXPECT_EQ(barriers[1]->GetBarrierName(), InternedName("null"));

    Vector3d position;
    EulerAngles16 angles;
    InternedName name;
    EXPECT_TRUE(ClientOfBuilding(walled).FindNearestBarrier(first.mPosition, position, angles, name));
    EXPECT_EQ(name, InternedName("vehicle_wall"));
    EXPECT_EQ(angles.z, 8192);
    EXPECT_FALSE(ClientOfBuilding(plain).FindNearestBarrier({}, position, angles, name));

    // A barrier the manager deletes is forgotten: the nearest to where it stood is then the other.
    const Vector3d firstAt = first.mPosition;
    manager->RemoveObject(barriers[0]->GetGameObject(), true);
    manager->GameObjectManager::Update();
    ASSERT_EQ(ClientOfBuilding(walled).GetBarriers().size(), 1u);
    EXPECT_TRUE(ClientOfBuilding(walled).FindNearestBarrier(firstAt, position, angles, name));
    EXPECT_EQ(name, InternedName("null"));
}

TEST_F(ClientBuildingTest, LightsFollowHackAndPowerWithHackedWinning)
{
    Building* building = MakeBuilding("tower", 1);
    building->mClientObject->SetEngineMeshState(Handle("tower_state"));
    auto* terminal = static_cast<CaptureTerminal*>(AddChild(*building, "capture", nullptr));
    ASSERT_NE(terminal, nullptr);
    struct Case {
        int32_t hackingEmpire;
        int32_t power;
        const char* light;
        const char* surface; // the "em" effect, or null when it is removed
        bool spins;
    };
    const Case cases[] = {
        {-1, 0, "global_interior", nullptr, false},
        {-1, 1, "global_interior_offline", "em_red", true},
        {1, 1, "global_interior_hacked", "em_yellow", true}, // hacked beats powerless
        {1, 0, "global_interior_hacked", "em_yellow", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hackingEmpire << " " << c.power);
        terminal->SetHackState(c.hackingEmpire, 60000, false);
        journal.clear();
        ClientOfBuilding(building).UpdateInteriorLights(ClientBuilding::kLightsFromBuilding);
        building->SetPowerState(c.power == 0 ? 1 : 0); // a change either way runs the reaction
        building->SetPowerState(c.power);
        const auto lights = Lines("engine SetInteriorLighting");
        ASSERT_FALSE(lights.empty());
        EXPECT_EQ(lights.back(), std::string("engine SetInteriorLighting tower_state ") + c.light + " 1");
        const auto surfaces = Lines(c.surface != nullptr ? "engine AddMeshStateSurfaceEffect"
                                                         : "engine RemoveMeshStateSurfaceEffect");
        ASSERT_FALSE(surfaces.empty());
        EXPECT_EQ(surfaces.back(),
                  c.surface != nullptr
                      ? std::string("engine AddMeshStateSurfaceEffect tower_state ") + c.surface + " 11 em"
                      : std::string("engine RemoveMeshStateSurfaceEffect tower_state 11 em"));
        const auto spin = Lines(c.spins ? "engine TriggerAnimation tower_state spin 11"
                                        : "engine StopAnimation tower_state spin 11");
        EXPECT_FALSE(spin.empty());
    }
    // The world's forced state, and a building without any mesh state changes nothing.
    journal.clear();
    ClientOfBuilding(building).SetLightingState(3);
    EXPECT_TRUE(Saw("engine SetInteriorLighting tower_state global_interior_offline 1"));
    Building* bare = MakeBuilding("tower", 2);
    journal.clear();
    ClientOfBuilding(bare).UpdateInteriorLights(ClientBuilding::kLightsHacked);
    EXPECT_TRUE(Lines("engine SetInteriorLighting").empty());
    EXPECT_TRUE(Saw("engine LocateObject tower 0,0,0")) << "the world's placed object is looked for";
}

TEST_F(ClientBuildingTest, EmpireSiloLevelAndCaptureCoreShowOnTheirMeshStates)
{
    Building* building = MakeBuilding("tower", 1);
    AddChild(*building, "capture_core_fx", "core_state");
    auto* terminal = static_cast<CaptureTerminal*>(AddChild(*building, "capture", nullptr));
    auto* silo = static_cast<BuildingResourceSilo*>(AddChild(*building, "silo", "silo_state"));
    ASSERT_NE(ClientOfBuilding(building).GetCaptureCore(), nullptr);

    const std::pair<int32_t, const char*> empires[] = {
        {2, "engine AddMeshStateSurfaceEffect core_state VS 11 null"}, // on the first placed child
        {-1, "engine RemoveMeshStateSurfaceEffect core_state 11 null"},
        {0, "engine AddMeshStateSurfaceEffect core_state TR 11 null"}};
    for (const auto& [empire, line] : empires) {
        journal.clear();
        building->SetEmpire(empire);
        // Effect names are interned ignoring case: the spelling seen first in the process is the one shown.
        const std::string expected = line;
        EXPECT_TRUE(std::any_of(journal.begin(), journal.end(), [&](const std::string& seen) {
            return AsciiEqualsNoCase(seen, expected);
        })) << empire;
    }

    const std::pair<int32_t, const char*> levels[] = {
        {7, "70_percent"}, {0, "00_percent"}, {10, "100_percent"}};
    for (const auto& [tenths, effect] : levels) {
        silo->SetLevelTenths(tenths);
        EXPECT_EQ(Lines("engine AddMeshStateSurfaceEffect silo_state").back(),
                  std::string("engine AddMeshStateSurfaceEffect silo_state ") + effect + " 9 null");
    }

    building->SetEmpire(0);
    terminal->SetHackState(1, 60000, false); // the building passes the terminal's hack on as 151
    EXPECT_TRUE(Saw("engine TriggerAnimation core_state open 9"));
    terminal->SetHackState(-1, 0, false);
    EXPECT_TRUE(Saw("engine TriggerAnimation core_state close 9"));
}

TEST_F(ClientBuildingTest, OneWarningEffectPerCriticalSpell)
{
    Building* building = MakeBuilding("tower", 1);
    GameObject* silo = AddChild(*building, "silo", nullptr);
    silo->SetPosition({10.0f, 0.0f, 0.0f});
    for (int32_t state : {1, 2, 1, 0, 0, 1})
        building->SetResourceState(state);
    // Critical, depleted and critical again keep the first effect; nominal ends it; a new spell makes one.
    EXPECT_EQ(Lines("engine CreateEffect resource_silo_warning_effect").size(), 2u);
    EXPECT_EQ(Lines("engine CreateEffect resource_silo_warning_effect").front(),
              "engine CreateEffect resource_silo_warning_effect 8.5,-0.5,8.25 1");
    EXPECT_EQ(Count("engine TerminateEffect effect:resource_silo_warning_effect"), 1u);
    ASSERT_NE(ClientOfBuilding(building).GetSiloWarningEffect(), nullptr);
    manager->RemoveObject(building, true);
    manager->GameObjectManager::Update();
    EXPECT_EQ(Count("engine TerminateEffect effect:resource_silo_warning_effect"), 2u);
}

TEST_F(ClientBuildingTest, ChatLinesReachOnlyAPlayerInsideTheSphereOfInfluence)
{
    Building* building = MakeBuilding("tower", 1);
    building->mMapObjectId = 77;
    host.facilityNames[77] = u"Ishundar";
    GameObject* generator = AddChild(*building, "generator", "generator_state");
    ASSERT_NE(generator, nullptr);
    GameObject* player = manager->GameObjectManager::CreateGameObject(InternedName("soldier"), 50, 0);
    host.playerObject = player;
    struct Case {
        Vector3d position;
        bool loadPending;
        bool printed;
    };
    const Case cases[] = {
        {{10.0f, 0.0f, 0.0f}, false, true},
        {{80.0f, 0.0f, 0.0f}, false, false}, // outside the radius of 50
        {{10.0f, 0.0f, 0.0f}, true, false},  // a map is loading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << " " << c.loadPending);
        player->SetPosition(c.position);
        host.mapLoadPending = c.loadPending;
        journal.clear();
        building->SetPowerState(1);
        building->SetPowerState(0);
        // The generator's keys and the lights change either way.
        EXPECT_TRUE(Saw("engine ToggleKey generator_state power_down 0.01 9"));
        EXPECT_TRUE(Saw("engine ToggleKey generator_state power_up 0.01 9"));
        EXPECT_EQ(Lines("chat text").size(), c.printed ? 2u : 0u);
    }
    // The texts: "%1" the building's display name, "%2" the facility name, which is never a format itself.
    testkit::StringTableFixture table(
        "@tower=Tower\n@BuildingPowerOffline=Power lost at %1 (%2)\n@BuildingGeneratorAtCriticalDamageLevel="
        "Generator of %1 critical%2\n");
    host.strings = VorlaneStringMap::Instance();
    host.facilityNames[77] = u"%1 Hall";
    host.mapLoadPending = false;
    player->SetPosition({});
    journal.clear();
    building->SetPowerState(1);
    building->SetGeneratorState(1);
    EXPECT_EQ(Lines("chat text"), (std::vector<std::string>{"chat text Power lost at Tower (%1 Hall)",
                                                            "chat text Generator of Tower critical"}));
    host.strings = nullptr;
    host.playerObject = nullptr;
}

} // namespace
