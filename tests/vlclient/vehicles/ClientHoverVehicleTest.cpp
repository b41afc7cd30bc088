// The hover vehicle: made by the client object manager for its classes, its rider queue and hull offset,
// its drive and its water and surface rules, on the fake engine and physics.
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "game_objects/model/Vehicle.h"
#include "utils/InputRecords.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/RenderContext.h"

#include "../../vlengine/FloraTestKit.h"
#include "support/DrivingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float kKmh = 0.27778f;

class ClientHoverVehicleTest : public testing::Test, public testkit::DrivingFixture {
protected:
    // A hover class with a driver's seat and a passenger's seat: 72 km/h top, 36 km/h strafe.
    testkit::DefinitionsFixture& DefineHover(const std::string& name = "skimmer")
    {
        return definitions.Define(name)
            .Set("type", "hovervehicle")
            .Set("usesphysics", "true")
            .Set("physics", name + "_phys")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint2_name", "passenger")
            .Set("maxspeed", "72")
            .Set("maxforward", "72")
            .Set("strafespeed", "36")
            .Set("hover_animzoffset", "-1")
            .Set("hover_animzoffsettime", "0.5");
    }
    ClientHoverVehicle* MakeHover(const char* className = "skimmer")
    {
        if (manager == nullptr)
            Start();
        GameObject* generic = Create(className);
        return generic != nullptr ? dynamic_cast<ClientHoverVehicle*>(generic->mClientObject) : nullptr;
    }
    // Another soldier, not the player's.
    ClientAvatar& Rider()
    {
        GameObject* generic = Create("trmdef");
        return *dynamic_cast<ClientAvatar*>(generic->mClientObject);
    }
    // The player driving a new hover vehicle, his own drive; seated once the hull is down when asked.
    ClientHoverVehicle& Drive(ClientAvatar& avatar, const char* className = "skimmer", bool settle = true)
    {
        ClientHoverVehicle* vehicle = MakeHover(className);
        EXPECT_NE(vehicle, nullptr);
        Seat(avatar, *vehicle);
        vehicle->SetControlled(true);
        for (int i = 0; settle && i < 20 && vehicle->GetQueuedRiderCount() > 0; ++i)
            vehicle->Update(0.25f);
        return *vehicle;
    }
};

TEST_F(ClientHoverVehicleTest, TheManagerMakesAHoverVehicleForHoverClassesOnly)
{
    DefineHover();
    DefineBuggy();
    Start();
    EXPECT_NE(MakeHover(), nullptr);
    ClientVehicle* buggy = MakeVehicle("buggy");
    ASSERT_NE(buggy, nullptr);
    EXPECT_EQ(dynamic_cast<ClientHoverVehicle*>(buggy), nullptr);
}

TEST_F(ClientHoverVehicleTest, QueuedRidersAreSeatedWhenTheHullHasSunk)
{
    DefineHover();
    DefineHover("upward").Set("hover_animzoffset", "1");
    DefineHover("flat").Set("hover_animzoffset", "0");
    DefineHover("sudden").Set("hover_animzoffsettime", "0");
    Start();
    struct Case {
        const char* className;
        int updatesToSeat; // updates of 0.25 s until the queue is empty
    };
    // 1 m in 0.5 s: two updates; a positive offset counts as its negative; no offset or no time: at once.
    const Case cases[] = {{"skimmer", 2}, {"upward", 2}, {"flat", 1}, {"sudden", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ClientHoverVehicle* vehicle = MakeHover(c.className);
        ASSERT_NE(vehicle, nullptr);
        ClientAvatar& first = Rider();
        ClientAvatar& second = Rider();
        vehicle->QueueRiderEntry(&first, 0);
        vehicle->QueueRiderEntry(&second, 1);
        vehicle->QueueRiderEntry(nullptr, 1);
        int32_t seat = -1;
        EXPECT_TRUE(vehicle->FindEnteringRider(&second, seat));
        EXPECT_EQ(seat, 1);
        EXPECT_EQ(vehicle->GetQueuedRiderCount(), 2u);
        int updates = 0;
        float lowest = 0.0f;
        while (vehicle->GetQueuedRiderCount() > 0 && updates < 10) {
            lowest = std::min(lowest, vehicle->GetCameraHeightOffset());
            vehicle->Update(0.25f);
            ++updates;
            if (vehicle->GetQueuedRiderCount() > 0) {
                EXPECT_EQ(vehicle->GetQueuedRiderCount(), 2u) << "both riders go in one update";
            }
        }
        EXPECT_EQ(updates, c.updatesToSeat);
        EXPECT_EQ(first.GetLastSeat(), 1);
        EXPECT_EQ(second.GetLastSeat(), 2);
        if (c.updatesToSeat > 1) {
            EXPECT_FLOAT_EQ(lowest, -0.5f) << "half way down after the first update";
        }
        // Other players' soldiers out of sight mount at once: the hull is up again at once.
        EXPECT_FLOAT_EQ(vehicle->GetCameraHeightOffset(), 0.0f);
    }
}

// The player's own soldier plays his mount: the hull stays down until the vehicle's part of it has ended,
// then rises back to rest in the lowering time; without an animation of the vehicle's to wait for it rises
// at once.
TEST_F(ClientHoverVehicleTest, TheHullRisesWhenTheSeatAnimationEnds)
{
    DefineHover();
    ClientAvatar& avatar = Player();
    ClientHoverVehicle& vehicle = Drive(avatar, "skimmer", false);
    EXPECT_EQ(vehicle.GetQueuedRiderCount(), 1u) << "seated by the object model, he waits for the hull";
    EXPECT_EQ(avatar.GetLastSeat(), -1);
    vehicle.Update(0.25f);
    vehicle.Update(0.25f);
    EXPECT_EQ(avatar.GetLastSeat(), 1);
    EXPECT_TRUE(engine.Saw("TriggerAnimation anim:skimmer 0 1 null")) << "the vehicle's part of the mount";
    for (int i = 0; i < 4; ++i) {
        vehicle.Update(0.25f);
        EXPECT_FLOAT_EQ(vehicle.GetCameraHeightOffset(), -1.0f) << "held down while the mount plays";
    }
    AnimationListener* listener = engine.listeners["anim:skimmer"];
    ASSERT_NE(listener, nullptr);
    listener->AnimationEnded(0);
    vehicle.Update(0.25f);
    EXPECT_FLOAT_EQ(vehicle.GetCameraHeightOffset(), -0.5f);
    vehicle.Update(0.25f);
    EXPECT_FLOAT_EQ(vehicle.GetCameraHeightOffset(), 0.0f);

    // A class without animations has no end to wait for: the hull rises right after the seating.
    DefineHover("still").Set("noanims", "true");
    ClientHoverVehicle* still = MakeHover("still");
    ASSERT_NE(still, nullptr);
    ClientAvatar& rider = Rider();
    rider.SetClientFlags(ClientGameObject::kFlagPlayer, true);
    Seat(rider, *still, 1);
    still->Update(0.25f);
    still->Update(0.25f);
    EXPECT_EQ(rider.GetLastSeat(), 2);
    still->Update(0.25f);
    EXPECT_FLOAT_EQ(still->GetCameraHeightOffset(), -0.5f);
}

// Getting off (the object model takes him out of the seat), the soldier stands at once at the mount point
// of his seat's zone; while he waits for the hull his body is drawn at the hull's root, going down with it.
TEST_F(ClientHoverVehicleTest, ALeavingRiderStandsAtHisMountPointAndIsDrawnInTheSinkingHull)
{
    DefineHover().Set("mountzone1_mountpointindexes", "2").Set("mountzone1_location", "3 0 0");
    Start();
    ClientHoverVehicle* vehicle = MakeHover();
    ASSERT_NE(vehicle, nullptr);
    vehicle->GetGameObject()->mPosition = {10.0f, 20.0f, 5.0f};
    ClientAvatar& rider = Rider();
    Seat(rider, *vehicle, 1);
    vehicle->Update(0.5f);
    ASSERT_EQ(rider.GetLastSeat(), 2);
    vehicle->GetGameObject()->RemoveChild(rider.GetGameObject());
    EXPECT_EQ(vehicle->GetQueuedRiderCount(), 1u);
    const Vector3d& at = rider.GetGameObject()->mPosition;
    EXPECT_FLOAT_EQ(at.x, 13.0f);
    EXPECT_FLOAT_EQ(at.y, 20.0f);

    engine.bonePositions[0] = {10.0f, 20.0f, 6.0f};
    rider.SetClientFlags(ClientGameObject::kFlagDraw, true);
    const auto drawnAt = [&](const std::string& z) {
        return std::any_of(journal.begin(), journal.end(), [&](const std::string& line) {
            return line.rfind("engine SetPos seq:trmdef", 0) == 0 && line.ends_with(" 0 10,20," + z);
        });
    };
    // Half way down (-0.5 of -1): the root lifted by the half the hull still has to sink.
    vehicle->Update(0.25f);
    rider.Render(RenderContext{});
    EXPECT_TRUE(drawnAt("6.5"));
    vehicle->Update(0.25f);
    EXPECT_EQ(vehicle->GetQueuedRiderCount(), 0u);
}

// Getting on while the hull sinks, the rider is drawn as far down as the drawn hull, and his body is put back
// where his object stands once the drawing is done.
TEST_F(ClientHoverVehicleTest, ARiderGettingOnIsDrawnAsFarDownAsTheSinkingHull)
{
    DefineHover();
    Start();
    ClientHoverVehicle* vehicle = MakeHover();
    ASSERT_NE(vehicle, nullptr);
    vehicle->GetGameObject()->SetPosition({10.0f, 20.0f, 5.0f});
    ClientAvatar& rider = Rider();
    Seat(rider, *vehicle, 1);
    vehicle->Update(0.25f);
    ASSERT_EQ(vehicle->GetQueuedRiderCount(), 1u);
    ASSERT_FLOAT_EQ(vehicle->GetCameraHeightOffset(), -0.5f);
    rider.GetGameObject()->SetPosition({10.0f, 20.0f, 6.0f});
    rider.SetClientFlags(ClientGameObject::kFlagDraw, true);

    journal.clear();
    vehicle->Render(RenderContext{});
    const auto first = [&](const std::string& prefix, const std::string& suffix) {
        const auto found = std::find_if(journal.begin(), journal.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0 && line.ends_with(suffix);
        });
        return found - journal.begin();
    };
    const auto end = static_cast<std::ptrdiff_t>(journal.size());
    const std::ptrdiff_t lowered = first("engine SetPos seq:trmdef", " 0 10,20,5.5");
    const std::ptrdiff_t drawn = first("engine RenderMeshSequence seq:trmdef", "");
    const std::ptrdiff_t restored = first("engine SetPos seq:trmdef", " 0 10,20,6");
    ASSERT_LT(drawn, end) << "the rider is drawn with the hull";
    EXPECT_LT(lowered, drawn) << "lowered with the hull before he is drawn";
    EXPECT_GT(restored, drawn);
    EXPECT_LT(restored, end) << "back where his object stands after the drawing";
}

// Floating at the surface with every pad over water deeper than its drag depth, the hull's drive falls
// linearly to its water share over the ramp time and stops past the underwater lifespan; lifted off the
// surface it is no longer over deep water and the surface under it is no longer water. A class whose air
// never runs out (a negative life span) keeps its share.
TEST_F(ClientHoverVehicleTest, OverDeepWaterTheDriveFallsToItsShareAndStopsPastTheLifespan)
{
    const auto define = [this](const std::string& name, const char* lifespan) {
        DefineHover(name)
            .Set("wheel1_model", "pad_l")
            .Set("wheel1_bonename", "bone_l")
            .Set("wheel2_model", "pad_r")
            .Set("wheel2_bonename", "bone_r")
            .Set("water_maxdragdepth", "1")
            .Set("water_maxspeedpercentage", "0.4")
            .Set("water_maxspeedpercentage_hover_secondstil", "2")
            .Set("water_underwaterlifespan", lifespan);
    };
    define("skimmer", "3");
    define("endless", "-1");
    Start();
    physics.models = {{"pad_l", reinterpret_cast<PhysicsPart*>(0x100)},
                      {"pad_r", reinterpret_cast<PhysicsPart*>(0x200)}};
    // Water 5 deep over the whole map; the pads' points are at its bottom.
    WaterHeightManager& water = WaterHeightManager::Instance();
    water.Clear();
    std::vector<uint8_t> wet(16, 1);
    std::vector<float> heights(16, 5.0f);
    water.BuildFromCells(256, 64, 2, wet.data(), heights.data(), 0, nullptr, nullptr);

    struct Step {
        float seconds;
        float share;
        float endlessShare;
    };
    // 0.6 of the drive lost over 2 s; past 3 s none left, but for the endless class.
    const Step steps[] = {{0.0f, 1.0f, 1.0f}, {1.0f, 0.7f, 0.7f}, {1.0f, 0.4f, 0.4f},
                          {0.9f, 0.4f, 0.4f}, {0.2f, 0.0f, 0.4f}, {5.0f, 0.0f, 0.4f}};
    for (const char* className : {"skimmer", "endless"}) {
        SCOPED_TRACE(className);
        const bool endless = std::string(className) == "endless";
        ClientHoverVehicle* vehicle = MakeHover(className);
        ASSERT_NE(vehicle, nullptr);
        vehicle->GetGameObject()->mPosition = {0.0f, 0.0f, 5.05f};
        float time = 0.0f;
        for (const Step& step : steps) {
            time += step.seconds;
            SCOPED_TRACE(time);
            vehicle->HoverStep(step.seconds, false);
            EXPECT_TRUE(vehicle->IsOverDeepWater());
            EXPECT_NEAR(vehicle->HoverWaterFactor(), endless ? step.endlessShare : step.share, 1e-4f);
            EXPECT_EQ(vehicle->GetHoverSurfaceKind(), 7);
        }
        vehicle->GetGameObject()->mPosition.z = 5.3f;
        vehicle->HoverStep(0.1f, false);
        EXPECT_FALSE(vehicle->IsOverDeepWater());
        EXPECT_FLOAT_EQ(vehicle->HoverWaterFactor(), 1.0f);
        EXPECT_EQ(vehicle->GetHoverSurfaceKind(), ClientHoverVehicle::kHoverSurfaceNone) << "no contact yet";
    }
    water.Clear();
}

// The server's underwater count running out drowns the hull: its drive stops and it wants water no more. A
// class whose air never runs out is not drowned by it.
TEST_F(ClientHoverVehicleTest, TheSpentUnderwaterCountDrownsTheHullUnlessItsAirNeverRunsOut)
{
    DefineHover().Set("wantswater", "true").Set("water_underwaterlifespan", "3");
    DefineHover("endless").Set("wantswater", "true").Set("water_underwaterlifespan", "-1");
    Start();
    for (const char* className : {"skimmer", "endless"}) {
        SCOPED_TRACE(className);
        const bool drowns = std::string(className) == "skimmer";
        ClientHoverVehicle* vehicle = MakeHover(className);
        ASSERT_NE(vehicle, nullptr);
        EXPECT_FLOAT_EQ(vehicle->HoverWaterFactor(), 1.0f) << "full drive before any count";
        EXPECT_TRUE(vehicle->WantsWater());
        vehicle->StartUnderwaterTimer(0.0f, true);
        EXPECT_EQ(vehicle->IsDrowned(), drowns);
        EXPECT_EQ(vehicle->WantsWater(), !drowns);
        EXPECT_FLOAT_EQ(vehicle->HoverWaterFactor(), drowns ? 0.0f : 1.0f);
    }
}

// On terrain the map's surface under the hull decides: an arctic dirt (the whole name), ice or snow is snow
// (6), any other surface ground (0).
TEST_F(ClientHoverVehicleTest, OnTerrainTheSurfaceNameGivesSnowOrGround)
{
    DefineHover();
    Start();
    ClientHoverVehicle* vehicle = MakeHover();
    ASSERT_NE(vehicle, nullptr);
    vehicle->GetGameObject()->mPosition = {10.0f, 10.0f, 0.0f};
    struct Case {
        const char* surface;
        int32_t kind;
    };
    const Case cases[] = {{"Arctic_Dirt", 6}, {"arctic_dirt_road", 0}, {"blue_ice", 6},
                          {"snowfield", 6},   {"grass_hills", 0},      {"rock", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        floratest::SurfaceMap map({c.surface}, 1, 0);
        vehicle->ResetContacts();
        const char* pad = "pad_l";
        vehicle->OnContact(pad, {}, {}, {1.0f, 1.0f, 1.0f}, {}, 1);
        EXPECT_EQ(vehicle->GetHoverSurfaceKind(), c.kind);
    }
}

// The first contact's surface decides the spray: terrain ground 0, type 17 ground, 20 water, others none;
// only the first contact since the last reset counts.
TEST_F(ClientHoverVehicleTest, TheFirstContactsSurfaceTypeGivesTheHoverSurface)
{
    DefineHover();
    Start();
    ClientHoverVehicle* vehicle = MakeHover();
    ASSERT_NE(vehicle, nullptr);
    struct Case {
        uint32_t surfaceType;
        int32_t kind;
    };
    const Case cases[] = {{1, 0}, {17, 0}, {20, 7}, {5, ClientHoverVehicle::kHoverSurfaceNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surfaceType);
        vehicle->ResetContacts();
        const char* pad = "pad_l";
        vehicle->OnContact(pad, {}, {}, {1.0f, 1.0f, 1.0f}, {}, c.surfaceType);
        vehicle->OnContact(pad, {}, {}, {1.0f, 1.0f, 1.0f}, {}, 20);
        EXPECT_EQ(vehicle->GetHoverSurfaceKind(), c.kind);
    }
}

TEST_F(ClientHoverVehicleTest, ADestroyedHullReleasesItsRidersAtOnceAndAGoneRiderIsDropped)
{
    DefineHover().Set("hover_animzoffsettime", "100");
    definitions.Define("trmdef").Set("type", "avatar");
    Start();
    ClientHoverVehicle* vehicle = MakeHover();
    ASSERT_NE(vehicle, nullptr);
    ClientAvatar& getsOn = Rider();
    ClientAvatar& getsOff = Rider();
    vehicle->QueueRiderEntry(&getsOn, 0);
    vehicle->QueueRiderExit(&getsOff, 1);
    vehicle->Update(0.1f);
    EXPECT_EQ(vehicle->GetQueuedRiderCount(), 2u);
    EXPECT_LT(vehicle->GetCameraHeightOffset(), 0.0f);
    vehicle->GetGameObject()->mFlags |= GameObject::kFlagDestroyed;
    vehicle->Update(0.1f);
    EXPECT_EQ(vehicle->GetQueuedRiderCount(), 0u);

    // A rider deleted while he waits is simply gone from the queue's release.
    ClientHoverVehicle* other = MakeHover();
    ASSERT_NE(other, nullptr);
    ClientAvatar& leaves = Rider();
    other->QueueRiderEntry(&leaves, 0);
    manager->RemoveObject(leaves.GetGameObject(), true);
    manager->Update(0.1f);
    other->ReleaseRiders();
    EXPECT_EQ(other->GetQueuedRiderCount(), 0u);
}

TEST_F(ClientHoverVehicleTest, CruiseStepsSetTheHoverSpeedAndResetControlsCentresTheSteering)
{
    DefineHover();
    ClientAvatar& avatar = Player();
    ClientHoverVehicle& vehicle = Drive(avatar);
    const float v = 72.0f * kKmh;
    struct Case {
        std::vector<int32_t> commands;
        float speed;
        bool cruise;
    };
    const Case cases[] = {
        {{ClientHoverVehicle::kCommandCruise0}, 0.0f, false}, // 81 leaves the speed alone
        {{86}, 0.5f * v, true},
        {{86, ClientHoverVehicle::kCommandCruise0}, 0.5f * v, true},
        {{ClientHoverVehicle::kCommandCruise100, ClientHoverVehicle::kCommandCruiseUp}, v, true},
        {{82, ClientHoverVehicle::kCommandCruiseDown, ClientHoverVehicle::kCommandCruiseDown},
         0.08f * v,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.front());
        vehicle.StopDriving();
        vehicle.SetCruiseSpeed(0.0f);
        for (int32_t command : c.commands)
            vehicle.OnVehicleCommand(command);
        EXPECT_NEAR(vehicle.GetCruiseSpeed(), c.speed, 1e-4f);
        EXPECT_EQ(vehicle.HasDriveFlag(ClientVehicle::kDriveCruise), c.cruise);
    }
    // Reversing by the decrements stops at a tenth of the top speed backward, without turning cruise on.
    vehicle.StopDriving();
    vehicle.SetCruiseSpeed(0.0f);
    for (int i = 0; i < 30; ++i)
        vehicle.OnVehicleCommand(ClientHoverVehicle::kCommandCruiseDown);
    EXPECT_NEAR(vehicle.GetCruiseSpeed(), -0.1f * v, 1e-4f);
    EXPECT_FALSE(vehicle.HasDriveFlag(ClientVehicle::kDriveCruise));

    // The mouse steers and the steering stays where it was left, whatever the turn keys, until the reset.
    MouseState mouse;
    mouse.dx = -200; // to the left
    vehicle.OnMouseLook(mouse);
    const float steering = vehicle.GetSteeringPosition();
    EXPECT_GT(steering, 0.0f);
    for (int32_t key : {kKeyA, kKeyD}) {
        Frame(avatar, {key});
        vehicle.Update(0.1f);
        EXPECT_FLOAT_EQ(vehicle.GetVehicle()->mSteeringInput, steering) << "the turn keys do nothing";
    }
    vehicle.OnVehicleCommand(ClientHoverVehicle::kCommandResetControls);
    vehicle.Update(0.1f);
    EXPECT_EQ(vehicle.GetVehicle()->mSteeringInput, 0.0f);
}

TEST_F(ClientHoverVehicleTest, StrafeReachesItsSpeedInTheRampTimeLessAtFullThrottle)
{
    DefineHover().Set("secondstomaxstrafe", "1").Set("strafefractionatmaxspeed", "0.25");
    ClientAvatar& avatar = Player();
    ClientHoverVehicle& vehicle = Drive(avatar);
    const float full = 36.0f * kKmh;
    float output[2] = {0.0f, 0.0f};
    struct Case {
        float throttle;
        float speed;
    };
    for (const Case& c : {Case{0.0f, full}, Case{1.0f, full * 0.25f}}) {
        SCOPED_TRACE(c.throttle);
        vehicle.StopDriving();
        // Strafe Left (A) held through the key maps.
        const auto step = [&] {
            Frame(avatar, {kKeyA});
            vehicle.StrafeStep(c.throttle, 0.1f, output);
        };
        for (int i = 0; i < 9; ++i)
            step();
        EXPECT_LT(std::hypot(output[0], output[1]), c.speed * 0.95f) << "still ramping after 0.9 s";
        for (int i = 0; i < 2; ++i)
            step();
        EXPECT_NEAR(std::hypot(output[0], output[1]), c.speed, 1e-3f);
        EXPECT_FLOAT_EQ(vehicle.GetStrafeValue(), 1.0f);
    }
}

TEST_F(ClientHoverVehicleTest, TheStrafeSoundIsLoudestAtFullStrafe)
{
    DefineHover()
        .Set("secondstomaxstrafe", "1")
        .Set("strafesoundminvolume", "0.2")
        .Set("strafesoundmaxvolume", "0.6");
    ClientAvatar& avatar = Player();
    ClientHoverVehicle& vehicle = Drive(avatar);
    EXPECT_FLOAT_EQ(vehicle.GetStrafeVolume(), 0.2f) << "no strafe: the least volume";
    float output[2] = {0.0f, 0.0f};
    const auto strafeFor = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            Frame(avatar, {kKeyA});
            vehicle.StrafeStep(0.0f, 0.1f, output);
        }
    };
    strafeFor(5);
    EXPECT_NEAR(vehicle.GetStrafeVolume(), 0.2f + 0.5f * 0.4f, 1e-4f) << "half way up the ramp";
    strafeFor(6);
    EXPECT_NEAR(vehicle.GetStrafeVolume(), 0.6f, 1e-4f) << "full strafe: the most volume";
}

} // namespace
