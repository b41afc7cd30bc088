// The deploy rig, the deploy requests and their refusals, the harvester and the force field of vehicles made
// by the client object manager: the rig's joints, terminal and doors stepped to the deployed pose and back,
// the change finished locally, the silo and warpgate tests, the offline harvester, the sphere list's limit
// and the look of a placed vehicle repairing itself.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "testkit/MemoryFileSource.h"
#include "utils/SinCosTables.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "game_engine/core/ForceFieldSpheres.h"

#include "support/DrivingFixture.h"
#include "support/PlacedSoundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

class VehicleDeployTest : public testing::Test, public testkit::DrivingFixture {
protected:
    VehicleDeployTest() : strings(noFiles)
    {
        // The one refusal given a text here. The other refusals are expected to show their key, as
        // in (@TooFastToDeploy).
        strings.Parse("@CannotDeploy_TooCloseToVehiclePad=Too close to a vehicle pad\n");
        host.strings = &strings;
        definitions.Define("vpad").Set("type", "vehicle_creation_pad");
        definitions.Define("gate").Set("type", "warpgate").Set("radius", "100");
        definitions.Define("silo").Set("type", "resource_silo").Set("useradius", "20");
        definitions.Define("base").Set("type", "building");
        definitions.Define("rock").Set("type", "vehicle");
        // The mobile base (kind 0): one jack of 90 degrees at 45 a second (4096 and 2048 angle units).
        definitions.Define("ams")
            .Set("type", "vehicle")
            .Set("canvehiclebedeployed", "true")
            .Set("deploybonename", "jack")
            .Set("deploymaxangle", "90 0 0")
            .Set("deployrate", "45 0 0");
        // The harvester (kind 1), which holds 1000 and deploys its scoop.
        definitions.Define("ant")
            .Set("type", "vehicle")
            .Set("canvehiclebedeployed", "true")
            .Set("max_resource_level", "1000")
            .Set("deploybonename", "scoop")
            .Set("sound_special_mode", "special.wav 0.5 30");
        // The journal prints these bone numbers: the jack's 20 is the 20 in "engine SetRot seq:ams
        // 20 4096 0 0".
        engine.bones["jack"] = 20;
        engine.bones["scoop"] = 21;
        engine.bones["arm"] = 22;
        engine.packageEffects["pkg:ant"] = {{"harvest"}, {"unload"}};
    }

    // A vehicle of the class at the point, its state received.
    ClientVehicle& Make(const char* className, const Vector3d& at = {})
    {
        // Started on first use, so a test can still add definitions or set up the host before it
        // makes its first vehicle.
        if (manager == nullptr)
            Start();
        ClientVehicle* vehicle = MakeVehicle(className);
        EXPECT_NE(vehicle, nullptr);
        vehicle->GetGameObject()->SetPosition(at);
        vehicle->GetGameObject()->SetStateReceived(true);
        return *vehicle;
    }
    // Unlike Make, this does not start the manager: tests call Start, PlayerSoldier or Make before
    // it.
    GameObject& Place(const char* className, const Vector3d& at)
    {
        GameObject* object = Create(className);
        EXPECT_NE(object, nullptr);
        object->SetPosition(at);
        return *object;
    }
    // A building at the origin with its silo, turned by the yaw.
    GameObject& Silo(int32_t yaw = 0)
    {
        GameObject& building = Place("base", {});
        // The journal names the building by this id, as in "building resource 77 6".
        building.mMapObjectId = 77;
        GameObject& silo = Place("silo", {});
        // The harvester finds the silo, but the resource lines carry the building's id, so the two
        // must be linked.
        EXPECT_TRUE(building.AddChild(&silo, 0));
        // The yaw uses the same angle units as the deploy joints, 4096 to a quarter turn.
        silo.mOrientation = EulerAngles16{0, 0, yaw};
        return silo;
    }
    // The player's soldier, whose guid the online requests carry.
    GameObject& PlayerSoldier()
    {
        if (manager == nullptr)
            Start();
        GameObject& soldier = *Create("trmdef");
        host.playerObject = &soldier;
        return soldier;
    }
    // The states as the tests use them: 0 is folded up, 2 on the way out, 3 deployed and 1 on the
    // way back.
    static int32_t Deploy(ClientVehicle& vehicle) { return vehicle.GetVehicle()->GetDeployState(); }
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The lines keep their journal order, so comparing the result checks order and repeats as well
    // as content.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Declared before the string map, whose construction takes it: members are built in the order
    // of declaration.
    testkit::MemoryFileSource noFiles;
    VorlaneStringMap strings;
};

TEST_F(VehicleDeployTest, AJointOutTakesTwoSecondsThenTheVehicleIsDeployedAndBackAllIsZero)
{
    ClientVehicle& ams = Make("ams");
    ams.GetVehicle()->SetDeployState(2);
    // The jack needs 4096 / 2048 = 2.0 s, so a step of 0.1 s turns it by about 205 units. After 19
    // steps it stands near 3891, still short of its maximum.
    for (int step = 1; step < 20; ++step) {
        ams.Update(0.1f);
        ASSERT_EQ(Deploy(ams), 2) << "still deploying after step " << step;
    }
    ams.Update(0.1f);
    EXPECT_EQ(Deploy(ams), 3) << "arrived after 2.0 s";
    // Compared exactly: the joint must end on its maximum angle, with no remainder from adding up
    // twenty steps.
    EXPECT_EQ(ams.GetDeployRig()->jointAngles[0], (std::array<int32_t, 3>{4096, 0, 0}));
    EXPECT_TRUE(ams.HasStateFlag(ClientVehicle::kStateControlsLimited));
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), "engine SetRot seq:ams 20 4096 0 0") !=
                journal.end());

    // The way back starts from the full 4096 at the same rate, so it takes twenty steps too.
    ams.GetVehicle()->SetDeployState(1);
    for (int step = 0; step < 20; ++step)
        ams.Update(0.1f);
    EXPECT_EQ(Deploy(ams), 0);
    EXPECT_EQ(ams.GetDeployRig()->jointAngles[0], (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_FALSE(ams.HasStateFlag(ClientVehicle::kStateControlsLimited));
}

TEST_F(VehicleDeployTest, TheTerminalTravelsToItsDeployedDistanceEitherWay)
{
    // The rate is positive in both classes; the sign of the maximum distance alone tells which way
    // the terminal travels. No joint angle is set, so the terminal's travel is what the change of
    // state waits for.
    for (const char* name : {"terminal_out", "terminal_in"})
        definitions.Define(name)
            .Set("type", "vehicle")
            .Set("canvehiclebedeployed", "true")
            .Set("deploybonename", "jack")
            .Set("terminalbonename", "arm")
            .Set("terminalmaxdist", name == std::string("terminal_out") ? "1.5" : "-1.5")
            .Set("terminalrate", "1");
    for (const auto& [name, target] : {std::pair{"terminal_out", 1.5f}, std::pair{"terminal_in", -1.5f}}) {
        ClientVehicle& rig = Make(name);
        rig.GetVehicle()->SetDeployState(2);
        // At one unit a second, 1.5 units take three steps of 0.5 s. After two steps the terminal
        // is 1.0 out, two thirds of the way.
        rig.StepDeployRig(0.5f);
        rig.StepDeployRig(0.5f);
        EXPECT_FLOAT_EQ(rig.GetDeployRig()->terminalDistance, target * 2.0f / 3.0f) << name;
        EXPECT_EQ(Deploy(rig), 2) << name;
        rig.StepDeployRig(0.5f);
        EXPECT_FLOAT_EQ(rig.GetDeployRig()->terminalDistance, target) << name;
        EXPECT_EQ(Deploy(rig), 3) << name;
        rig.GetVehicle()->SetDeployState(1);
        for (int step = 0; step < 3; ++step)
            rig.StepDeployRig(0.5f);
        // Exactly zero from either side: the terminal must not run past its folded place,
        // whichever sign it returns from.
        EXPECT_EQ(rig.GetDeployRig()->terminalDistance, 0.0f) << name;
        EXPECT_EQ(Deploy(rig), 0) << name;
    }
}

TEST_F(VehicleDeployTest, RefusedRequestsShowTheirTextAndChangeNothing)
{
    struct Case {
        const char* name;
        // Puts the obstacle in place for the vehicle and the point it stands at, just before the
        // request is made.
        std::function<void(ClientVehicle&, const Vector3d&)> arrange;
        std::vector<std::string> hud;
        std::vector<std::string> chat;
    };
    const std::vector<Case> cases = {
        {"an object on the scoop",
         [&](ClientVehicle& ams, const Vector3d& at) { ams.SetRotatedChild(&Place("rock", at)); },
         {"(@OnScoopCannotDeploy)"},
         {}},
        {"a vehicle pad 14 away",
         [&](ClientVehicle&, const Vector3d& at) {
             // Refused at 14, while the pad 16 away at the end of the test is accepted, so the
             // limit lies between the two.
             Place("vpad", at + Vector3d{14, 0, 0});
         },
         {},
         {"chat text Too close to a vehicle pad"}},
        {"moving at 2.5",
         [&](ClientVehicle& ams, const Vector3d&) {
             ams.GetVehicle()->mVelocity = {2.5f, 0.0f, 0.0f};
         },
         {"(@TooFastToDeploy)"},
         {}},
    };
    PlayerSoldier();
    float x = 0.0f;
    for (const Case& c : cases) {
        hud.shown.clear();
        journal.clear();
        // Each case gets its own spot 1000 further on, because nothing is removed: the pad of the
        // second case must not refuse the third.
        const Vector3d at{x += 1000.0f, 0.0f, 0.0f};
        ClientVehicle& ams = Make("ams", at);
        c.arrange(ams, at);
        ams.RequestDeploy(1);
        EXPECT_EQ(hud.shown, c.hud) << c.name;
        EXPECT_EQ(Lines("chat text"), c.chat) << c.name;
        EXPECT_EQ(Deploy(ams), 0) << c.name;
        // The sent messages are not cleared between cases, so this also covers the cases before.
        EXPECT_TRUE(comm.sent.empty()) << c.name;
    }
    // A pad 16 away is far enough.
    Place("vpad", {x += 1000.0f, 0.0f, 0.0f});
    ClientVehicle& ams = Make("ams", {x + 16.0f, 0.0f, 0.0f});
    ams.RequestDeploy(1);
    // Exactly one message in the whole test, which again shows that the refused requests sent
    // nothing.
    EXPECT_EQ(comm.sent.size(), 1u);
}

TEST_F(VehicleDeployTest, AHarvesterByAWarpgateDeploysOnlyNearlyEmpty)
{
    PlayerSoldier();
    Place("gate", {50.0f, 0.0f, 0.0f});
    // The two levels sit on either side of the limit: 10 is already too much, 9 still passes.
    for (const auto& [level, sent] : {std::pair{10.0f, false}, std::pair{9.0f, true}}) {
        comm.sent.clear();
        // At the origin it is 50 from the gate, inside the gate's radius of 100.
        ClientVehicle& ant = Make("ant");
        EXPECT_TRUE(ant.IsNearWarpgate());
        ant.GetVehicle()->SetResourceLevel(level);
        ant.RequestDeploy(0);
        EXPECT_EQ(comm.sent.size(), sent ? 1u : 0u) << level;
    }
    // Far from the gate and without a silo a harvester has nothing to do.
    comm.sent.clear();
    // 150 from the gate, which reaches only 100.
    ClientVehicle& far = Make("ant", {200.0f, 0.0f, 0.0f});
    EXPECT_FALSE(far.IsNearWarpgate());
    far.RequestDeploy(0);
    EXPECT_TRUE(comm.sent.empty());
}

TEST_F(VehicleDeployTest, OfflineTheStateChangesLocallyOnlineTheRequestGoesToTheServer)
{
    PlayerSoldier();
    ClientVehicle& ams = Make("ams");
    // Cruise is switched on first so that the request can be seen to switch it off, even though
    // the deploy state has yet to change.
    ams.SetOwnDriveFlags(ClientVehicle::kDriveCruise, true);
    ams.RequestDeploy(1);
    ASSERT_EQ(comm.sent.size(), 1u);
    EXPECT_FALSE(ams.HasDriveFlag(ClientVehicle::kDriveCruise));
    EXPECT_EQ(Deploy(ams), 0) << "the server changes it";

    host.offlineTraining = true;
    ams.RequestDeploy(1);
    EXPECT_EQ(Deploy(ams), 2);
    ams.RequestDeploy(1);
    EXPECT_EQ(Deploy(ams), 2) << "ignored while deploying";
    // Set by hand because no update runs here to bring the rig out. From the deployed state the
    // same request means folding up.
    ams.GetVehicle()->SetDeployState(3);
    ams.RequestDeploy(1);
    EXPECT_EQ(Deploy(ams), 1);
    // Still the one message from the online request: none of the offline requests sent anything.
    EXPECT_EQ(comm.sent.size(), 1u);
}

TEST_F(VehicleDeployTest, TheOnlineRequestCarriesPlayerVehiclePointAndState)
{
    GameObject& player = PlayerSoldier();
    ClientVehicle& ams = Make("ams");
    ams.RequestDeploy(1);
    // Stands in for the server's answer; from state 3 the next request asks for the way back.
    ams.GetVehicle()->SetDeployState(3);
    ams.RequestDeploy(4);
    ASSERT_EQ(comm.sent.size(), 2u);
    // Each guid is expected low byte first with a zero high byte, so the comparison holds only
    // while the test's guids stay below 256.
    const auto bytes = [&](uint16_t vehicle, uint8_t stateAndPoint) {
        return std::vector<uint8_t>{0x49, static_cast<uint8_t>(player.GetGuid()),
                                    0x00, static_cast<uint8_t>(vehicle),
                                    0x00, stateAndPoint};
    };
    // State in three bits, then the point in five: deploy (2) from point 1, undeploy (1) from point 4.
    EXPECT_EQ(comm.sent[0].bytes, bytes(ams.GetGuid(), 0x41));
    // State 2 moved up five bits is 0x40, plus point 1 gives 0x41; state 1 gives 0x20, plus point
    // 4 gives 0x24.
    EXPECT_EQ(comm.sent[1].bytes, bytes(ams.GetGuid(), 0x24));
    EXPECT_TRUE(comm.sent[0].reliable);
}

TEST_F(VehicleDeployTest, HarvestingSwitchedOnTwiceStartsOnceAndTheAttributesStartTheEffects)
{
    testkit::PlacedSoundFixture sound(host, {"ANT_initiate_harvest.wav", "ANT_end_harvest.wav"});
    ASSERT_TRUE(sound.opened);
    ClientVehicle& ant = Make("ant");
    ant.StartRefuelEffect();
    // The refuel effect has already started the harvest, so this second start must add neither a
    // sound nor a fade.
    ant.SetHarvesting(true);
    EXPECT_TRUE(ant.HasStateFlag(ClientVehicle::kStateHarvestEffect));
    EXPECT_EQ(sound.Sounds().size(), 1u);
    EXPECT_EQ(Lines("engine FadeInKey"), (std::vector<std::string>{"engine FadeInKey pkg:ant harvest 2"}));
    ant.SetHarvesting(false);
    EXPECT_EQ(sound.Sounds().size(), 2u);
    // The 30 is the last number of the class's sound_special_mode, "special.wav 0.5 30".
    EXPECT_FLOAT_EQ(sound.Sounds()[1]->maximumDistance, 30.0f) << "the class's special-mode range";
    EXPECT_EQ(Lines("engine FadeOutKey"), (std::vector<std::string>{"engine FadeOutKey pkg:ant harvest 1"}));
    ant.StartUnloadEffect();
    EXPECT_TRUE(ant.HasStateFlag(ClientVehicle::kStateUnloadEffect));
    // Folding up ends both.
    ant.GetVehicle()->SetDeployState(1);
    // No update runs in between: the change of state itself ends the effect.
    EXPECT_FALSE(ant.HasStateFlag(ClientVehicle::kStateUnloadEffect));
}

TEST_F(VehicleDeployTest, TheOfflineHarvesterFillsByTwoAnUpdateThenFoldsUp)
{
    host.offlineTraining = true;
    ClientVehicle& ant = Make("ant", {500.0f, 0.0f, 0.0f});
    // Three updates short of full at 2 an update: 996, 998, then 1000. The level is set before the
    // state, since arriving in state 3 starts the harvest at once.
    ant.GetVehicle()->SetResourceLevel(994.0f);
    ant.GetVehicle()->SetDeployState(3);
    ASSERT_TRUE(ant.HasStateFlag(ClientVehicle::kStateHarvestEffect))
        << "deployed with no silo near: harvest";
    std::vector<float> levels;
    for (int update = 0; update < 3; ++update) {
        ant.Update(0.1f);
        levels.push_back(ant.GetVehicle()->GetResourceLevel());
    }
    EXPECT_EQ(levels, (std::vector<float>{996.0f, 998.0f, 1000.0f}));
    // The update that reaches 1000 does not fold it up; the next one finds it full and does.
    EXPECT_EQ(Deploy(ant), 3);
    // Full: it folds up (its scoop has nothing to fold, so it is undeployed at once).
    ant.Update(0.1f);
    EXPECT_EQ(Deploy(ant), 0);
    EXPECT_FALSE(ant.HasStateFlag(ClientVehicle::kStateHarvestEffect));
}

TEST_F(VehicleDeployTest, TheOfflineHarvesterUnloadsIntoTheSiloAndTellsItsBuilding)
{
    host.offlineTraining = true;
    Start();
    Silo();
    ClientVehicle& ant = Make("ant", {10.0f, 0.0f, 0.0f});
    // Chosen so that the rounding changes between two updates. The first reports before it takes
    // its 2: 1000 - 351 = 649 gives 6. The second sees 349, so 651 gives 7, and leaves 347.
    ant.GetVehicle()->SetResourceLevel(351.0f);
    ant.GetVehicle()->SetDeployState(3);
    ASSERT_TRUE(ant.HasStateFlag(ClientVehicle::kStateUnloadEffect)) << "deployed by a silo: unload";
    journal.clear();
    for (int update = 0; update < 2; ++update)
        ant.Update(0.1f);
    // The gap to full, 649 then 651, shown as a hundredth, rounded.
    EXPECT_EQ(Lines("building"),
              (std::vector<std::string>{"building resource 77 6", "building resource 77 7"}));
    EXPECT_EQ(ant.GetVehicle()->GetResourceLevel(), 347.0f);
    // The last of it goes, then the empty harvester folds up.
    ant.GetVehicle()->SetResourceLevel(1.0f);
    ant.Update(0.1f);
    // Less than a full step of 2 was left, and the level stops at 0 instead of going to -1.
    EXPECT_EQ(ant.GetVehicle()->GetResourceLevel(), 0.0f);
    EXPECT_EQ(Deploy(ant), 3);
    ant.Update(0.1f);
    EXPECT_EQ(Deploy(ant), 0) << "empty: folded up";
    EXPECT_FALSE(ant.HasStateFlag(ClientVehicle::kStateUnloadEffect));
}

TEST_F(VehicleDeployTest, TheSiloTestKeepsTheUseRadiusAndTheSilosFront)
{
    BuildSinCosTables();
    Start();
    GameObject& silo = Silo(4096); // a quarter turn: its front faces +y
    struct Case {
        Vector3d at;
        bool found;
    };
    // The last two are well inside the radius, the last only about 5.02 away, so the silo's front
    // alone rules them out.
    const Case cases[] = {
        {{0.0f, 19.0f, 0.0f}, true},
        {{0.0f, 21.0f, 0.0f}, false}, // the use radius
        {{0.0f, -5.0f, 0.0f}, false},
        {{5.0f, -0.5f, 0.0f}, false}, // behind, and beside a little behind
    };
    for (const Case& c : cases) {
        ClientVehicle& ant = Make("ant", c.at);
        // Starts at 0 and must still be 0 when no silo is found.
        uint16_t guid = 0;
        EXPECT_EQ(ant.FindNearestSilo(guid), c.found) << c.at.x << " " << c.at.y;
        EXPECT_EQ(guid, c.found ? silo.GetGuid() : 0) << c.at.x << " " << c.at.y;
    }
}

TEST_F(VehicleDeployTest, AMannedTurretRepairingShedsItsSmokeAndTakesItsNormalLook)
{
    definitions.Define("manned_turret").Set("type", "vehicle");
    ClientVehicle& turret = Make("manned_turret");
    // Drops the lines from making the turret, so only the repair calls are counted.
    journal.clear();
    for (float fraction : {0.1f, 0.2f, 0.4f, 0.6f})
        turret.ApplyRepairLook(fraction);
    // The runs grow: smoke3, then smoke3 and smoke2, then all three. A smoke that was faded before
    // is faded again, so the repeats belong to the expected result.
    EXPECT_EQ(
        Lines("engine FadeOutKey"),
        (std::vector<std::string>{
            "engine FadeOutKey pkg:manned_turret smoke3 0", "engine FadeOutKey pkg:manned_turret smoke3 0",
            "engine FadeOutKey pkg:manned_turret smoke2 0", "engine FadeOutKey pkg:manned_turret smoke3 0",
            "engine FadeOutKey pkg:manned_turret smoke2 0", "engine FadeOutKey pkg:manned_turret smoke1 0"}));
    // Four calls, but the normal look is set just once.
    EXPECT_EQ(Lines("engine SetSwapPackage"),
              (std::vector<std::string>{"engine SetSwapPackage seq:manned_turret normal"}));
}

TEST_F(VehicleDeployTest, ANinthForceFieldIsNotDrawnButTheVehicleKeepsItsFlag)
{
    std::vector<ClientVehicle*> bases;
    for (int i = 0; i < 9; ++i) {
        ClientVehicle& ams = Make("ams", {100.0f * static_cast<float>(i), 0.0f, 0.0f});
        // Setting the state raises the field at once, with no update needed.
        ams.GetVehicle()->SetDeployState(3);
        bases.push_back(&ams);
    }
    EXPECT_EQ(engine.forceFields.Count(), 8u);
    EXPECT_EQ(engine.forceFields.Find(bases[8]->GetGuid()), nullptr);
    // The flag follows the deploy state, not whether a sphere was found for the vehicle, so it
    // cannot be used to tell that a dome is drawn.
    EXPECT_TRUE(bases[8]->HasDriveFlag(ClientVehicle::kDriveForceFieldOn));
    // Folding one up frees its place.
    bases[0]->GetVehicle()->SetDeployState(0);
    // Seven, not eight: the ninth base does not move into the freed place by itself at this
    // moment.
    EXPECT_EQ(engine.forceFields.Count(), 7u);
    EXPECT_FALSE(bases[0]->HasDriveFlag(ClientVehicle::kDriveForceFieldOn));
}

TEST_F(VehicleDeployTest, AHitOnTheForceFieldHidesTheDomeBehindItsDamageEffectUntilItsTimeRunsOut)
{
    // Hit points 10..100 give 0.5..5.0 s of the damage effect.
    definitions.Define("ams")
        .Set("type", "vehicle")
        .Set("canvehiclebedeployed", "true")
        .Set("maxhealth", "1000")
        .Set("force_field_damage_effect", "ff_hit");
    // The cloak effect must be on offer, because the dome counts as showing only while that effect
    // is active.
    engine.packageEffects["pkg:ams"] = {{"cloak"}};
    ClientVehicle& ams = Make("ams");
    GameObject& generic = *ams.GetGameObject();
    generic.SetHealth(1000.0f);
    // Stands in for one rendered frame: the vehicle is marked as drawn, then updated.
    const auto frame = [&](float seconds) {
        ams.SetClientFlags(ClientGameObject::kFlagDrawn, true);
        ams.Update(seconds);
    };
    // Three things must agree: a sphere is listed under the vehicle's guid, it is visible, and the
    // cloak effect is running.
    const auto domeShows = [&] {
        const ForceFieldSpheres::Sphere* sphere = engine.forceFields.Find(ams.GetGuid());
        return sphere != nullptr && sphere->visible && ams.GetHardpoints()->IsEffectActive(EffectHardpointSet::kCloak);
    };
    ams.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    ams.GetVehicle()->SetDeployState(3);
    ASSERT_TRUE(domeShows());

    // 50 hit points: 2.5 s. A second, smaller hit makes no second effect.
    generic.SetHealth(950.0f);
    EXPECT_EQ(Lines("engine CreateEffect ff_hit").size(), 1u);
    // Each hit point is worth 0.05 s, so 1000 - 950 = 50 points give 2.5 s.
    EXPECT_NEAR(ams.GetForceFieldDamageTime(), 2.5f, 1e-4f);
    EXPECT_FALSE(domeShows());
    generic.SetHealth(945.0f);
    EXPECT_EQ(Lines("engine CreateEffect ff_hit").size(), 1u);
    // The new hit replaces the remaining time, even with a shorter one: 2.5 s drops to 0.5 s
    // rather than growing to 3.0 s.
    EXPECT_NEAR(ams.GetForceFieldDamageTime(), 0.5f, 1e-4f) << "5 hit points count as 10";
    frame(0.4f);
    EXPECT_NE(ams.GetForceFieldDamageEffect(), nullptr);
    EXPECT_FALSE(domeShows());
    // 0.4 s left 0.1 s on the clock, so this frame runs past the end; the time must then read
    // exactly 0, not below.
    frame(0.2f);
    EXPECT_EQ(ams.GetForceFieldDamageEffect(), nullptr);
    EXPECT_EQ(Lines("engine TerminateEffect effect:ff_hit").size(), 1u);
    EXPECT_EQ(ams.GetForceFieldDamageTime(), 0.0f);
    EXPECT_TRUE(domeShows());

    // Jammed, the effect stays however long; let go, it ends at the next frame.
    generic.SetJammed(true);
    // Counted over the whole journal: one effect from the hits and one from the jamming.
    EXPECT_EQ(Lines("engine CreateEffect ff_hit").size(), 2u);
    EXPECT_FALSE(domeShows());
    // As long as the longest time a hit can give, so only the jamming can be keeping the effect
    // alive.
    frame(5.0f);
    EXPECT_NE(ams.GetForceFieldDamageEffect(), nullptr);
    generic.SetJammed(false);
    frame(0.1f);
    EXPECT_EQ(ams.GetForceFieldDamageEffect(), nullptr);
    EXPECT_TRUE(domeShows());

    // Out of view the dome goes; back in view it shows before the vehicle is drawn again.
    ams.SetClientFlags(ClientGameObject::kFlagDrawn, false);
    ams.OnVisibilityChanged(false);
    EXPECT_FALSE(domeShows());
    // The drawn flag is still off here, so the dome's return comes from the visibility change
    // alone.
    ams.OnVisibilityChanged(true);
    EXPECT_TRUE(domeShows());
}

} // namespace
