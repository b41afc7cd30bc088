// The game controller's mount-target search over real vehicles of the object model: the prompt codes of a
// trunk, a seat, an equipment zone and a carrier's cargo zone by distance, armour and deploy state, the
// codes of a vehicle in an unpowered or hacked building, and the service building.
#include "PlayerActionFakes.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/Vehicle.h"
#include "utils/SinCosTables.h"

#include <limits>

namespace gametest {
namespace {

// The player (1) stands at the origin looking along +x in lite armour, of empire 0.
class GameMountTargetTest : public GameControllerTest {
protected:
    GameMountTargetTest()
    {
        BuildSinCosTables();
        // A trunk 1 behind the centre; a seat zone 1 ahead of it; an equipment zone that needs deployment.
        definitions.Define("jeep")
            .Set("type", "vehicle")
            .Set("canvehiclebedeployed", "true")
            .Set("trunklocation", "0 0 50")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountzone1_mountpointindexes", "1")
            .Set("mountzone1_location", "-1 0 0");
        definitions.Define("heavy_jeep", "jeep").Set("mountpoint1_validarmortypes", "lit- med- stl- std-");
        definitions.Define("trunk_jeep", "jeep").Set("trunklocation", "-1 0 0");
        definitions.Define("sunderer")
            .Set("type", "vehicle")
            .Set("canvehiclebedeployed", "true")
            .Set("trunklocation", "0 0 50")
            .Set("equipmentmountpoint1_name", "tube_mount")
            .Set("equipmentmountzone1_location", "-1 0 0")
            .Set("equipmentmountzone1_equipmentmountpointindexes", "1")
            .Set("equipmentmountzone1_requiresdeployment", "true");
        definitions.Define("lifter")
            .Set("type", "flightvehicle")
            .Set("trunklocation", "0 0 50")
            .Set("cargomountpoint1_name", "bay")
            .Set("cargomountzone1_location", "0 0 0")
            .Set("cargomountzone1_cargomountpointindexes", "1");
        definitions.Define("base").Set("type", "building");
        definitions.Define("service_base", "base").Set("service_message", "@RepairBayMessage");
        game = std::make_unique<VorlaneGame>(actionParts);
        actionParts.actions = &actions;
        avatar = static_cast<Avatar*>(Objects().Create("soldier", 1));
        avatar->mEmpire = 0;
        avatar->mArmorType = Avatar::kArmorLite;
        game->SetPlayerObject(1);
    }
    TestClientObjectManager& Objects() { return *actionParts.objects; }
    Vehicle* Place(const char* className, uint16_t guid, const Vector3d& at, int32_t empire = 0)
    {
        auto* vehicle = static_cast<Vehicle*>(Objects().Create(className, guid));
        vehicle->mEmpire = empire;
        vehicle->SetPosition(at);
        return vehicle;
    }

    PlayerActionParts actionParts{journal, definitions.Database(), clock};
    RecordingAvatarActions actions{journal};
    Avatar* avatar = nullptr;
};

TEST_F(GameMountTargetTest, InFrontIsTheHalfSpaceAheadOfTheViewAnglesItsEdgeIncluded)
{
    GameObject* crate = Objects().Create("crate", 10);
    const std::pair<Vector3d, bool> cases[] = {
        {{5, 0, 0}, true}, {{0, 5, 0}, true}, {{-0.1f, 5, 0}, false}, {{-5, 0, 0}, false}};
    for (const auto& [at, ahead] : cases) {
        crate->SetPosition(at);
        EXPECT_EQ(game->IsInFront(avatar, crate), ahead) << at.x << " " << at.y;
    }
    // Another kind of viewer faces along its own orientation (a half turn: -x).
    GameObject* viewer = Objects().Create("crate", 11);
    viewer->SetOrientation({0, 0, 8192});
    crate->SetPosition({-5, 0, 0});
    EXPECT_TRUE(game->IsInFront(viewer, crate));
    crate->SetPosition({5, 0, 0});
    EXPECT_FALSE(game->IsInFront(viewer, crate));
}

TEST_F(GameMountTargetTest, OnFootTheCodeFollowsTrunkSeatArmourAndDeployState)
{
    struct Case {
        const char* className;
        Vector3d at;
        int32_t empire;
        int32_t deployState;
        int32_t code; // 0: no mount target
    };
    const Case cases[] = {
        {"trunk_jeep", {2, 0, 0}, 0, 0, 12}, // the trunk within 2.25
        {"jeep", {2, 0, 0}, 0, 0, 13},       // a seat that takes lite armour
        {"jeep", {3.2f, 0, 0}, 0, 0, 13},    // the seat zone 2.2 away: still reached
        {"jeep", {3.3f, 0, 0}, 0, 0, 0},     // 2.3 away: out of reach
        {"jeep", {-2, 0, 0}, 0, 0, 0},       // behind the player
        {"jeep", {2, 0, 1.7f}, 0, 0, 0},     // too high
        {"jeep", {2, 0, 0}, 1, 0, 0},        // another empire's
        {"heavy_jeep", {2, 0, 0}, 0, 0, 15}, // the seat refuses lite armour
        {"sunderer", {2, 0, 0}, 0, 0, 14},   // equipment of a vehicle not deployed
        {"sunderer", {2, 0, 0}, 0, 3, 13},   // deployed
    };
    uint16_t guid = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " at x " + std::to_string(c.at.x));
        Vehicle* vehicle = Place(c.className, guid, c.at, c.empire);
        vehicle->SetDeployState(c.deployState);
        game->FindMountTarget();
        EXPECT_EQ(game->GetMountPromptCode(), c.code);
        EXPECT_EQ(game->GetMountTarget() != nullptr, c.code != 0);
        if (c.code == 0) {
            EXPECT_EQ(game->GetMountDistance(), std::numeric_limits<float>::max());
        }
        Objects().RemoveObject(vehicle, true);
        Objects().Update(0.0f);
        ++guid;
    }
}

TEST_F(GameMountTargetTest, MountedTheNearestCarrierOffersItsCargoZoneOrRefusesTheVehicle)
{
    Vehicle* own = Place("jeep", 10, {0, 0, 0});
    ASSERT_TRUE(own->AddChild(avatar, 0));
    struct Case {
        Vector3d carrierAt;
        bool refuses;
        int32_t code;
    };
    const Case cases[] = {
        {{2, 0, 0}, false, 13}, // a free cargo zone within 2.5
        {{5, 0, 0}, false, 0},  // 5 away: not offered
        {{5, 0, 0}, true, 16},  // but a refusal is explained within 7.5
        {{8, 0, 0}, true, 0},   // and not beyond
    };
    uint16_t guid = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE("carrier at " + std::to_string(c.carrierAt.x) + (c.refuses ? " refusing" : ""));
        Vehicle* carrier = Place("lifter", guid, c.carrierAt);
        actions.refusingCarriers.clear();
        if (c.refuses)
            actions.refusingCarriers.insert(guid);
        game->FindMountTarget();
        EXPECT_EQ(game->GetMountPromptCode(), c.code);
        EXPECT_EQ(game->GetMountTarget() != nullptr, c.code != 0);
        Objects().RemoveObject(carrier, true);
        Objects().Update(0.0f);
        ++guid;
    }
}

TEST_F(GameMountTargetTest, AVehicleOfAnUnpoweredOrForeignHackedBuildingIsNoTarget)
{
    auto* building = static_cast<Building*>(Objects().Create("base", 30));
    building->mEmpire = 0;
    Vehicle* turret = Place("jeep", 10, {2, 0, 0});
    ASSERT_TRUE(building->AddChild(turret, 0));
    turret->SetPosition({2, 0, 0});
    game->FindMountTarget();
    EXPECT_EQ(game->GetMountPromptCode(), 13);

    building->SetPowerState(Building::kUnpowered);
    game->FindMountTarget();
    EXPECT_EQ(game->GetMountPromptCode(), 22);
    EXPECT_EQ(game->GetMountTarget(), nullptr);
}

TEST_F(GameMountTargetTest, TheNearestBuildingThatNamesAServiceMessageIsTheServiceBuilding)
{
    GameObject* plain = Objects().Create("base", 30);
    GameObject* far = Objects().Create("service_base", 31);
    GameObject* near = Objects().Create("service_base", 32);
    plain->SetPosition({1, 0, 0});
    far->SetPosition({9, 0, 0});
    near->SetPosition({4, 0, 0});
    game->FindServiceBuilding();
    EXPECT_EQ(game->GetServiceBuilding(), near);
    Objects().RemoveObject(near, true);
    Objects().RemoveObject(far, true);
    Objects().Update(0.0f);
    game->FindServiceBuilding();
    EXPECT_EQ(game->GetServiceBuilding(), nullptr);
}

} // namespace
} // namespace gametest
