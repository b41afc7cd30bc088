// The client vehicle where it touches the world: contact records and impact reports, the side a hit strikes,
// the bounce and head-on sounds and their cooldown, forbidden surfaces reported once and withdrawn once, the
// drive in water, the rear wheels' dirt and the special contacts of gates.
#include "vlclient/vehicles/ClientVehicle.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MessageTypes.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CombatReportMessages.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/vehicles/ClientWarpgate.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ForceSource.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlengine/WorldEngine.h"

#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A world with one surface under every point, met only by a ray that reaches the floor's height; it answers
// the material's name by its handle.
class FloorWorld final : public WorldEngine {
public:
    bool LocateMeshSystemPosition(EngineHandle*, InternedName, Vector3d&, int32_t[3]) override { return false; }
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    bool RaytraceHit(const Vector3d& from, const Vector3d& to, int32_t, uint32_t, WorldRayHit& hit) override
    {
        ++rays;
        if (!present || to.z > floor || from.z < floor)
            return false;
        hit.point = {to.x, to.y, floor};
        hit.surfaceType = surfaceType;
        hit.material = reinterpret_cast<EngineHandle*>(&materialName);
        return true;
    }
    InternedName GetMaterialName(EngineHandle* material) override
    {
        return material == reinterpret_cast<EngineHandle*>(&materialName) ? InternedName(materialName.c_str())
                                                                          : InternedName("null");
    }

    bool present = true;
    float floor = 0.0f;
    int32_t surfaceType = 1;
    std::string materialName = "null";
    int rays = 0;
};

class VehicleContactsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    VehicleContactsTest()
    {
        definitions.Define("trooper").Set("type", "avatar");
        host.comm = &comm;
    }

    ClientVehicle& Buggy()
    {
        if (manager == nullptr) {
            DefineBuggy();
            Start();
        }
        ClientVehicle* vehicle = MakeVehicle();
        EXPECT_NE(vehicle, nullptr);
        return *vehicle;
    }
    Avatar& Soldier() { return *static_cast<Avatar*>(Create("trooper")); }
    // The player at the buggy's wheel, settled in.
    Avatar& Drive(ClientVehicle& buggy)
    {
        Avatar& player = Soldier();
        host.playerObject = &player;
        EXPECT_TRUE(buggy.GetVehicle()->AddChild(&player, 0));
        buggy.SetDriverTime(5.0f);
        return player;
    }
    size_t Sent(int type) const
    {
        const std::vector<int> types = comm.Types();
        return static_cast<size_t>(std::count(types.begin(), types.end(), type));
    }
    void Touch(ClientVehicle& buggy, GameObject& other, const Vector3d& impulse)
    {
        const char* own = "root";
        const char* theirs = "root";
        buggy.OnContactWith(other.mClientObject, impulse, {0.0f, 0.0f, 1.0f}, other.mPosition, 0, 0, own, theirs);
    }

    testkit::CapturingVlComm comm;
};

TEST_F(VehicleContactsTest, ContactRecordsAreReportedAfterHalfASecondWhenTheyMatter)
{
    ClientVehicle& buggy = Buggy();
    Avatar& soldier = Soldier();
    ClientVehicle& parked = Buggy();
    parked.GetVehicle()->SetPosition({5.0f, 0.0f, 0.0f});

    // Struck slowly, a soldier makes no record; at speed one that is reported after half a second.
    Touch(buggy, soldier, {10.0f, 0.0f, 0.0f});
    EXPECT_EQ(buggy.GetContactCount(), 0u);
    buggy.SetForwardSpeed(5.0f);
    Touch(buggy, soldier, {10.0f, 0.0f, 0.0f});
    ASSERT_EQ(buggy.GetContactCount(), 1u);
    buggy.AgeContacts(0.3f);
    EXPECT_EQ(Sent(PPT_GROUNDVEHICLEIMPACT), 0u);
    buggy.AgeContacts(0.3f);
    EXPECT_EQ(Sent(PPT_GROUNDVEHICLEIMPACT), 1u);
    EXPECT_EQ(buggy.GetContactCount(), 0u);
    auto report = comm.Last<GroundVehicleImpactMessage>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetImpact().guid2, soldier.GetGuid());
    EXPECT_EQ(report->GetImpact().guid1, buggy.GetGameObject()->GetGuid());

    // A driverless vehicle is pushed; a light touch goes unreported, a heavy one (past a third of the
    // top speed's impulse) is reported.
    Touch(buggy, *parked.GetGameObject(), {100.0f, 0.0f, 0.0f});
    EXPECT_TRUE(parked.IsBeingPushed());
    buggy.AgeContacts(0.6f);
    EXPECT_EQ(Sent(PPT_GROUNDVEHICLEIMPACT), 1u);
    EXPECT_EQ(buggy.GetContactCount(), 0u);
    Touch(buggy, *parked.GetGameObject(), {30000.0f, 2000.0f, 0.0f});
    buggy.AgeContacts(0.6f);
    EXPECT_EQ(Sent(PPT_GROUNDVEHICLEIMPACT), 2u);

    // A record whose object is deleted goes with it.
    Touch(buggy, soldier, {10.0f, 0.0f, 0.0f});
    ASSERT_EQ(buggy.GetContactCount(), 1u);
    GameObjectEvent deleted(&soldier, kEventObjectDeleted);
    buggy.NotifyObjectChanged(deleted);
    EXPECT_EQ(buggy.GetContactCount(), 0u);
}

TEST_F(VehicleContactsTest, TheSideAHitStrikes)
{
    const struct {
        int32_t yaw;
        int32_t angle;
        int32_t side;
    } cases[] = {
        {0, 0, 1},     {0, -4095, 1},    {0, -4096, 0},    {0, 8192, 3},  {0, -12288, 2},
        {4096, 0, 0},  {100, 200, 2},    {16000, 0, 2},    {0, 4096, 2},  {8192, 0, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientVehicle::ImpactSide(c.yaw, c.angle), c.side) << c.yaw << " " << c.angle;
}

TEST_F(VehicleContactsTest, ImpactSoundsByKindLevelAndCooldown)
{
    // Between the thresholds the volume and the range follow the impulse; outside, they hold at the ends.
    const struct {
        float impulse;
        float volume;
        float range;
    } levels[] = {{10.0f, 0.4f, 45.0f}, {100.0f, 0.4f, 45.0f}, {150.0f, 0.6f, 67.5f}, {200.0f, 0.8f, 90.0f},
                  {900.0f, 0.8f, 90.0f}};
    for (const auto& c : levels) {
        const ClientVehicle::BounceLevel level = ClientVehicle::BounceSoundLevel(c.impulse, 100.0f, 200.0f, 0.4f, 0.8f);
        EXPECT_FLOAT_EQ(level.volume, c.volume) << c.impulse;
        EXPECT_FLOAT_EQ(level.range, c.range) << c.impulse;
    }

    DefineBuggy()
        .Set("headonsoundname", "crash")
        .Set("numheadonsounds", "3")
        .Set("bouncesoundname", "thud")
        .Set("numbouncesounds", "1");
    Start();
    ClientVehicle& buggy = Buggy();
    buggy.PlayBounceSound({500.0f, 0.0f, 10.0f}, {});
    const std::string first = buggy.GetLastBounceSound();
    EXPECT_TRUE(first == "crash01.wav" || first == "crash02.wav" || first == "crash03.wav") << first;
    buggy.CoolDownImpacts(1.4f);
    buggy.PlayBounceSound({0.0f, 0.0f, 500.0f}, {});
    EXPECT_EQ(buggy.GetLastBounceSound(), first) << "within 1.5 s nothing plays";
    buggy.CoolDownImpacts(0.1f);
    buggy.PlayBounceSound({0.0f, 0.0f, 500.0f}, {});
    EXPECT_EQ(buggy.GetLastBounceSound(), "thud.wav") << "a single bounce sound plays its own name";
}

TEST_F(VehicleContactsTest, AForbiddenSurfaceIsReportedOnceAndWithdrawnOnce)
{
    EXPECT_TRUE(ClientVehicle::IsForbiddenMaterial("bldg_roof_metal"));
    EXPECT_TRUE(ClientVehicle::IsForbiddenMaterial("landing_pad"));
    EXPECT_TRUE(ClientVehicle::IsForbiddenMaterial("pavement_wall"));
    EXPECT_FALSE(ClientVehicle::IsForbiddenMaterial("pavement"));
    EXPECT_FALSE(ClientVehicle::IsForbiddenMaterial("grass"));

    ClientVehicle& buggy = Buggy();
    Drive(buggy);
    buggy.SetTerrainTimer(2.0f);
    buggy.OnSurfaceMaterial("bldg_roof_metal");
    EXPECT_EQ(Sent(PPT_VEHICLE_ON_INVALID_TERRAIN), 0u) << "not before 2.5 s";
    buggy.SetTerrainTimer(2.5f);
    buggy.OnSurfaceMaterial("bldg_roof_metal");
    buggy.OnSurfaceMaterial("bldg_roof_metal");
    EXPECT_EQ(Sent(PPT_VEHICLE_ON_INVALID_TERRAIN), 1u);
    buggy.OnSurfaceMaterial("dirt");
    buggy.ProcessContacts(0, 0);
    EXPECT_EQ(Sent(PPT_VEHICLE_ON_INVALID_TERRAIN), 2u);
    auto withdrawal = comm.Last<VehicleOnInvalidTerrainMessage>();
    ASSERT_NE(withdrawal, nullptr);
    EXPECT_FALSE(withdrawal->GetOnInvalidTerrain());
}

TEST_F(VehicleContactsTest, TheGroundUnderTheVehicleByItsMaterial)
{
    const struct {
        const char* name;
        int32_t kind;
    } terrain[] = {{"grass_long", ClientVehicle::kSurfaceGrass}, {"ARCTIC_DIRT", ClientVehicle::kSurfaceSnow},
                   {"arctic_dirt_2", ClientVehicle::kSurfaceGround}, {"pack_ice", ClientVehicle::kSurfaceSnow},
                   {"snowfield", ClientVehicle::kSurfaceSnow}, {"mud", ClientVehicle::kSurfaceGround},
                   {"null", ClientVehicle::kSurfaceGround}};
    for (const auto& c : terrain)
        EXPECT_EQ(ClientVehicle::TerrainSurfaceKind(c.name), c.kind) << c.name;

    // The material met below by its surface type: terrain (no surfaces loaded: ground), man-made, trees,
    // water, anything else; a floor 2 units down is met by the second, longer ray only.
    FloorWorld world;
    host.world = &world;
    ClientVehicle& buggy = Buggy();
    buggy.GetVehicle()->SetPosition({10.0f, 10.0f, 5.0f});
    Drive(buggy);
    world.floor = 3.0f;
    const struct {
        int32_t surfaceType;
        const char* material;
        int32_t kind;
    } hits[] = {{1, "map01", ClientVehicle::kSurfaceGround},   {2, "bldg_floor", ClientVehicle::kSurfaceManMade},
                {17, "bark", ClientVehicle::kSurfaceGround},   {20, "lake", ClientVehicle::kSurfaceWater},
                {5, "grate", ClientVehicle::kSurfaceNone}};
    for (const auto& c : hits) {
        world.surfaceType = c.surfaceType;
        world.materialName = c.material;
        world.rays = 0;
        EXPECT_EQ(buggy.ProbeSurfaceBelow(), c.kind) << c.material;
        EXPECT_EQ(world.rays, 2) << c.material;
    }
    world.present = false;
    EXPECT_EQ(buggy.ProbeSurfaceBelow(), ClientVehicle::kSurfaceNone);
    EXPECT_EQ(Sent(PPT_VEHICLE_ON_INVALID_TERRAIN), 0u);

    // Standing still on a roof: the half-second look reports it once the terrain timer has reached 2.5 s,
    // once; on the grass again the report is withdrawn, once. Between looks the last answer holds, untraced.
    world.present = true;
    world.surfaceType = 2;
    world.materialName = "bldg_roof_metal";
    buggy.SetTerrainTimer(0.0f);
    for (int frame = 0; frame < 40; ++frame)
        buggy.Update(0.1f);
    EXPECT_EQ(Sent(PPT_VEHICLE_ON_INVALID_TERRAIN), 1u);
    auto report = comm.Last<VehicleOnInvalidTerrainMessage>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->GetOnInvalidTerrain());
    world.rays = 0;
    EXPECT_EQ(buggy.GetSurfaceKind(), ClientVehicle::kSurfaceManMade);
    EXPECT_EQ(world.rays, 0);
    world.surfaceType = 1;
    for (int frame = 0; frame < 20; ++frame)
        buggy.Update(0.1f);
    EXPECT_EQ(Sent(PPT_VEHICLE_ON_INVALID_TERRAIN), 2u);
    report = comm.Last<VehicleOnInvalidTerrainMessage>();
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->GetOnInvalidTerrain());
    host.world = nullptr;
}

TEST_F(VehicleContactsTest, WaterSlowsThenStopsTheDrive)
{
    DefineBuggy()
        .Set("water_maxdragdepth", "2")
        .Set("water_maxspeedpercentage", "0.2")
        .Set("water_underwaterlifespan", "5");
    DefineBuggy("amphibian").Set("water_disableatmaxdepth", "false").Set("water_underwaterlifespan", "5");
    Start();
    ClientVehicle& buggy = Buggy();
    const struct {
        float depth;
        float factor;
    } cases[] = {{-1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 0.6f}, {3.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(buggy.WaterFactorAtDepth(c.depth), c.factor) << c.depth;

    ClientVehicle& amphibian = *MakeVehicle("amphibian");
    EXPECT_FLOAT_EQ(amphibian.WaterFactorAtDepth(3.0f), 0.2f);

    // Once the life under water has run out, the drive stops and the player hears of it once.
    Drive(amphibian);
    amphibian.StartUnderwaterTimer(0.0f, true);
    EXPECT_EQ(amphibian.WaterFactorAtDepth(3.0f), 0.0f);
    EXPECT_EQ(amphibian.WaterFactorAtDepth(3.0f), 0.0f);
    EXPECT_EQ(Count("chat @VehicleIsDisabledDueToWater"), 1);
    EXPECT_TRUE(amphibian.HasStateFlag(ClientVehicle::kStateDisabledByWater));
    amphibian.StartUnderwaterTimer(0.5f, true);
    EXPECT_FLOAT_EQ(amphibian.GetUnderwaterTimeLeft(), 2.5f);
}

TEST_F(VehicleContactsTest, OnlyTheRearEmittersRaiseDirt)
{
    engine.packageEffects["pkg:buggy"] = {{"spray_dirt1"}, {"spray_dirt_r1"}};
    ClientVehicle& buggy = Buggy();
    buggy.SetOwnDriveFlags(ClientVehicle::kDriveForward, true);
    const char* front = "frontleftdirt";
    buggy.OnContact(front, {}, {5000.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {}, 1);
    const size_t before = journal.size();
    buggy.UpdateDirtEffects(5000.0f, "frontleftdirt");
    buggy.UpdateDirtEffects(5000.0f, "dirt");
    EXPECT_EQ(journal.size(), before);
    buggy.UpdateDirtEffects(5000.0f, "rearleftdirt");
    EXPECT_GT(journal.size(), before);
}

TEST_F(VehicleContactsTest, AGateLetsTheVehicleThroughWhileItDoesNotBlock)
{
    definitions.Define("gate").Set("type", "warpgate");
    ClientVehicle& buggy = Buggy();
    EXPECT_FALSE(buggy.StartPathTravel({}, 5)) << "no gate";

    // A gate made before there is a player blocks; one made for the player lets him through.
    GameObject* shut = Create("gate");
    ASSERT_NE(shut, nullptr);
    shut->SetPosition({100.0f, 0.0f, 0.0f});
    host.playerObject = &Soldier();
    GameObject* open = Create("gate");
    ASSERT_NE(open, nullptr);
    auto* shutGate = dynamic_cast<ClientWarpgate*>(shut->mClientObject);
    auto* openGate = dynamic_cast<ClientWarpgate*>(open->mClientObject);
    ASSERT_TRUE(shutGate != nullptr && openGate != nullptr);
    ASSERT_TRUE(shutGate->IsBlocking());
    ASSERT_FALSE(openGate->IsBlocking());
    EXPECT_TRUE(buggy.StartPathTravel({}, 5));
    buggy.GetVehicle()->SetPosition({99.0f, 0.0f, 0.0f});
    EXPECT_FALSE(buggy.StartPathTravel({}, 5)) << "the nearest gate blocks";

    // Another kind with no building about: nothing queued.
    EXPECT_FALSE(buggy.StartPathTravel({}, 1));
    EXPECT_FALSE(buggy.HasStateFlag(ClientVehicle::kStateTransportEffectPending));
}

TEST_F(VehicleContactsTest, ABarrierContactQueuesTheNearestWalledBuildingsTransportEffect)
{
    definitions.Define("tower").Set("type", "building");
    definitions.Define("walled")
        .Set("type", "building")
        .Set("barrier1", "10 0 0")
        .Set("physicsbarrier1", "vehicle_wall");
    definitions.Define("barrier").Set("type", "barrier");
    ClientVehicle& buggy = Buggy();
    host.playerObject = &Soldier();
    GameObject* plain = Create("tower");
    GameObject* walled = Create("walled");
    ASSERT_TRUE(plain != nullptr && walled != nullptr);
    plain->SetPosition({5.0f, 0.0f, 0.0f});
    walled->SetPosition({200.0f, 0.0f, 0.0f});
    manager->NotifyMapObjectsLoaded();

    // The plain building stands nearer; the walled one's barrier is taken all the same. The contact
    // never lets the vehicle through.
    EXPECT_FALSE(buggy.StartPathTravel({}, 1));
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStateTransportEffectPending));

    // Another player's vehicle leaves it to its driver.
    ClientVehicle& other = Buggy();
    ASSERT_TRUE(other.GetVehicle()->AddChild(&Soldier(), 0));
    EXPECT_FALSE(other.StartPathTravel({}, 1));
    EXPECT_FALSE(other.HasStateFlag(ClientVehicle::kStateTransportEffectPending));
}

TEST_F(VehicleContactsTest, TheSteeringWheelTurnsAndTheLightsFollowTheDrive)
{
    engine.bones = {{"wheel_bone", 3}};
    engine.packageEffects["pkg:buggy"] = {{"headlight1"}, {"tail1"}, {"exhaust1"}};
    ClientVehicle& buggy = Buggy();
    ASSERT_EQ(buggy.GetSteeringWheelBone(), 3);
    auto turned = [&](const std::string& tail) {
        return std::any_of(journal.begin(), journal.end(), [&](const std::string& line) {
            return line.rfind("engine SetRot ", 0) == 0 && line.size() > tail.size() &&
                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        });
    };
    // A third of the way to the full lock (30 degrees), each way: a third of each side's wheel turn.
    buggy.SetSteeringAngle(455);
    buggy.UpdateSteeringAndEffects(0.1f);
    EXPECT_TRUE(turned(" 3 0 0 -455"));
    buggy.SetSteeringAngle(-455);
    buggy.UpdateSteeringAndEffects(0.1f);
    EXPECT_TRUE(turned(" 3 0 0 455"));

    // Braking lights the tail; a driver the headlights, and the exhaust while standing; an unpowered vehicle
    // shows nothing.
    EffectHardpointSet& lights = *buggy.GetHardpoints();
    Vehicle& vehicle = *buggy.GetVehicle();
    vehicle.mBrake = true;
    Drive(buggy);
    vehicle.SetHealth(1000.0f);
    buggy.UpdateSteeringAndEffects(0.1f);
    EXPECT_TRUE(lights.IsEffectActive(EffectHardpointSet::kTailLights));
    EXPECT_TRUE(lights.IsEffectActive(EffectHardpointSet::kHeadlights));
    EXPECT_TRUE(lights.IsEffectActive(EffectHardpointSet::kExhaust));
    buggy.SetForwardSpeed(5.0f);
    vehicle.SetHealth(10.0f);
    buggy.UpdateSteeringAndEffects(0.1f);
    EXPECT_FALSE(lights.IsEffectActive(EffectHardpointSet::kExhaust));
    EXPECT_FALSE(lights.IsEffectActive(EffectHardpointSet::kHeadlights)) << "below the second critical health";
    vehicle.mPowered = 0;
    buggy.UpdateSteeringAndEffects(0.1f);
    EXPECT_FALSE(lights.IsEffectActive(EffectHardpointSet::kTailLights));
}

TEST_F(VehicleContactsTest, APlacedVehicleRestsOnTheTerrainAndTakesItsSlope)
{
    // Terrain rising 1 unit per 4-unit column along x, level along y; the vehicle stands where a column ends.
    TerrainMap& terrain = TerrainMap::Instance();
    terrain.Release();
    ASSERT_TRUE(terrain.CreateGeneric());
    for (int32_t column = 0; column < 8; ++column)
        for (int32_t row = 0; row < 8; ++row)
            terrain.SetCell(column, row, static_cast<float>(column), false, 0.0f, false);
    host.terrain = &terrain;
    ClientVehicle& buggy = Buggy();
    buggy.GetVehicle()->SetPosition({11.5f, 10.0f, 0.0f});
    buggy.FitToGround();
    EXPECT_FLOAT_EQ(buggy.GetGroundHeightValue(), terrain.GetHeightAt(11.5f, 10.0f) + 0.1f);
    EXPECT_GT(buggy.GetGroundAngles().y, 0) << "nose up the slope";
    EXPECT_LT(buggy.GetGroundAngles().y, 4096);
    EXPECT_EQ(buggy.GetGroundAngles().x, 0) << "level across";
    host.terrain = nullptr;
    terrain.Release();
}

// Wheels in water, run by the vehicle's frame: a wheel moving through shallow water leaves a wake; a wet
// side sprays while the vehicle moves or, under its own driver, while the motor spins that side's wheel; a
// side deeper than twice the wheel's radius does not spray; leaving the water ends both. The vehicle is in
// the water only while every physical wheel is and it moves.
TEST_F(VehicleContactsTest, WheelsInWaterSprayByDepthSpeedAndSpin)
{
    DefineBuggy().Set("wheel1_wakeindex", "1");
    Start();
    engine.packageEffects["pkg:buggy"] = {{"wake1"}, {"spray_water1"}, {"spray_water2"}, {"spray_water3"},
                                          {"spray_water4"}};
    physics.models = {{"whl_fl", reinterpret_cast<PhysicsPart*>(0x100)},
                      {"whl_rr", reinterpret_cast<PhysicsPart*>(0x200)}};
    // The water stands at one height over the whole map; every wheel's point is at the origin, so a wheel
    // of radius 1 reaches 1 below it.
    auto flood = [](float height) {
        WaterHeightManager& water = WaterHeightManager::Instance();
        water.Clear();
        std::vector<uint8_t> wet(16, 1);
        std::vector<float> heights(16, height);
        water.BuildFromCells(256, 64, 2, wet.data(), heights.data(), 0, nullptr, nullptr);
    };
    struct Case {
        const char* what;
        float surface;
        float speed;
        bool ownDriver;
        float frontLeftSpin;
        std::vector<std::string> started;
        bool inWater;
    };
    const Case cases[] = {
        {"shallow, moving", -0.7f, 3.0f, false, 0.0f,
         {"FadeIn pkg:buggy wake1 0.6", "FadeIn pkg:buggy spray_water1 0.5", "FadeIn pkg:buggy spray_water4 0.5"},
         true},
        {"very deep, moving", 1.5f, 3.0f, false, 0.0f, {}, true},
        {"shallow, standing, spinning under its own driver", -0.7f, 0.0f, true, 2.0f,
         {"FadeIn pkg:buggy spray_water1 0.5"}, false},
        {"shallow, standing, spinning under the server", -0.7f, 0.0f, false, 2.0f, {}, false},
        {"dry, moving", -2.0f, 3.0f, false, 0.0f, {}, false},
    };
    const std::vector<std::string> all = {"FadeIn pkg:buggy wake1 0.6", "FadeIn pkg:buggy spray_water1 0.5",
                                          "FadeIn pkg:buggy spray_water4 0.5"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientVehicle& buggy = Buggy();
        ASSERT_NE(buggy.GetHardpoints(), nullptr);
        if (c.ownDriver)
            buggy.SetControlled(true);
        buggy.GetWheels()[0]->driveState[0] = c.frontLeftSpin;
        static_cast<testkit::FakePhysics*>(buggy.GetPhysics())->velocity = {c.speed, 0.0f, 0.0f};
        buggy.StepMotion(MotionStep{0.001f});
        ASSERT_NEAR(buggy.GetSpeed(), c.speed, 0.05f);
        buggy.SetForwardSpeed(c.speed);
        flood(c.surface);
        journal.clear();
        buggy.UpdateWheelEffects(0.05f);
        for (const std::string& line : all)
            EXPECT_EQ(Count("engine " + line),
                      std::count(c.started.begin(), c.started.end(), line) > 0 ? 1 : 0)
                << line;
        EXPECT_EQ(buggy.HasStateFlag(ClientVehicle::kStateInWater), c.inWater);
    }

    // Out of the water, the wake and the spray fade out.
    ClientVehicle& buggy = Buggy();
    static_cast<testkit::FakePhysics*>(buggy.GetPhysics())->velocity = {3.0f, 0.0f, 0.0f};
    buggy.StepMotion(MotionStep{0.001f});
    flood(-0.7f);
    buggy.Update(0.05f);
    journal.clear();
    flood(-2.0f);
    buggy.Update(0.05f);
    EXPECT_EQ(Count("engine FadeOut pkg:buggy wake1 1.2"), 1);
    EXPECT_EQ(Count("engine FadeOut pkg:buggy spray_water1 0.25"), 1);
    WaterHeightManager::Instance().Clear();
}

} // namespace
