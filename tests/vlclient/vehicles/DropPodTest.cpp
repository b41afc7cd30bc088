// The drop pod with the player aboard: its launch by the server and offline, the free fall in the flight step,
// the hang before the map is loaded, the effects of the fall, the touchdown and the auto-dismount, its sounds
// and the occupant's cinematic camera, on the recording engine, physics and sound library.
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Vehicle.h"
#include "messages/ObjectStateMessages.h"
#include "testkit/CapturingLogSink.h"
#include "utils/SinCosTables.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"
#include "vlclient/vehicles/ClientFlightVehicleDropPod.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "vlengine/WorldEngine.h"

#include "support/DrivingFixture.h"
#include "support/PlacedSoundFixture.h"
#include "../../vlengine/FloraTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = EffectHardpointSet::Kind;
using PodRecord = ClientFlightVehicle::DropPodRecord;

constexpr float kStep = 0.1f;
constexpr float kMass = 1000.0f;
constexpr float kWeight = kMass * 9.81f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A world whose ground is met at the floor height with the surface the test sets.
class GroundWorld final : public WorldEngine {
public:
    bool LocateMeshSystemPosition(EngineHandle*, InternedName, Vector3d&, int32_t[3]) override { return false; }
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    bool RaytraceHit(const Vector3d& from, const Vector3d& to, int32_t, uint32_t, WorldRayHit& hit) override
    {
        if (!present || to.z > floor || from.z < floor)
            return false;
        hit.point = {to.x, to.y, floor};
        hit.surfaceType = surfaceType;
        return true;
    }
    InternedName GetMaterialName(EngineHandle*) override { return InternedName("null"); }

    bool present = true;
    float floor = 0.0f;
    int32_t surfaceType = 1;
};

class DropPodTest : public testing::Test, public testkit::DrivingFixture {
protected:
    DropPodTest()
    {
        BuildSinCosTables();
        host.world = &world;
        physics.groundHeight = 0.0f;
        engine.packageEffects["pkg:droppod"] = {{"smoke1"},      {"contrail1"},    {"exhaust1"},   {"thrust1a"},
                                                {"spray_dirt1"}, {"spray_grass1"}, {"spray_snow1"}};
        definitions.Define("droppod")
            .Set("type", "flightvehicle")
            .Set("usesphysics", "true")
            .Set("physics", "droppod_phys")
            .Set("mass", "1000")
            .Set("radius", "2")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true");
    }

    // The player in the driver's seat of a new pod whose body answers its pose, out of contact.
    ClientFlightVehicle& Pod()
    {
        if (player == nullptr)
            player = &Player();
        if (GameObject* seatedIn = player->GetGameObject()->mParent)
            seatedIn->RemoveChild(player->GetGameObject());
        GameObject* generic = Create("droppod");
        auto* pod = generic != nullptr ? dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) : nullptr;
        EXPECT_NE(pod, nullptr);
        Seat(*player, *pod);
        pod->SetControlled(true);
        testkit::FakePhysics& body = Body(*pod);
        body.enabled = true;
        body.answersPose = true;
        body.SetTotalMass(kMass);
        pod->ProcessContacts(0, 1);
        return *pod;
    }
    static testkit::FakePhysics& Body(ClientFlightVehicle& pod)
    {
        return *static_cast<testkit::FakePhysics*>(pod.GetPhysics());
    }
    static const PodRecord& Record(ClientFlightVehicle& pod) { return *pod.GetDropPodRecord(); }
    // The server's launch straight down from the height, the camera point 100 away at 300 up.
    static void Launch(ClientFlightVehicle& pod, float height, const Vector3d& direction = {0.0f, 0.0f, -1.0f})
    {
        ASSERT_TRUE(pod.SetDropPodLaunch(direction, {10.0f, 20.0f, height}, {110.0f, 20.0f, 300.0f}, {}, {}));
    }
    // One fixed physics step: the lift and tracking force the body gets.
    Vector3d Step(ClientFlightVehicle& pod)
    {
        Body(pod).bodyCalls.clear();
        pod.OnBehaviourUpdate(kStep);
        const auto& calls = Body(pod).bodyCalls;
        return calls.size() > 1 ? calls[1].value : Vector3d{};
    }
    // The pod's body at the height moving at the velocity, as the last kit step left it.
    static void Place(ClientFlightVehicle& pod, float height, const Vector3d& velocity)
    {
        Body(pod).position = {10.0f, 20.0f, height};
        Body(pod).velocity = velocity;
        pod.GetVehicle()->SetPosition({10.0f, 20.0f, height});
    }
    static bool Shows(ClientFlightVehicle& pod, uint32_t kind)
    {
        EffectHardpointSet* effects = pod.GetHardpoints();
        EXPECT_NE(effects, nullptr);
        return effects != nullptr && effects->IsEffectActive(kind);
    }

    GroundWorld world;
    ClientAvatar* player = nullptr;
};

TEST_F(DropPodTest, TheServersLaunchPlacesThePodAndAZeroDirectionFallsByGravityAlone)
{
    ClientFlightVehicle& pod = Pod();
    Launch(pod, 800.0f, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(pod.GetFlightState(), ClientFlightVehicle::kStateDropPodFalling);
    EXPECT_TRUE(Record(pod).Has(PodRecord::kArmed));
    EXPECT_EQ(Record(pod).fallDirection.Length(), 0.0f);
    EXPECT_EQ(pod.GetVehicle()->mPosition.z, 800.0f);
    // The first step puts the body at the launch point; falling at 30 m/s the pod wants no more than the
    // step's gravity, k = 1 this high up: the force takes the speed away, no lift.
    Place(pod, 800.0f, {0.0f, 0.0f, -30.0f});
    const Vector3d force = Step(pod);
    EXPECT_EQ(Body(pod).position.z, 800.0f);
    EXPECT_FALSE(Record(pod).Has(PodRecord::kPlacementPending));
    EXPECT_NEAR(force.z, (-kStep * 9.81f + 30.0f) * kMass / kStep, 1.0f);
    EXPECT_NEAR(force.x, 0.0f, 1e-3f);

    // A direction of any length is made unit length; the pod then wants its speed along it.
    ClientFlightVehicle& second = Pod();
    Launch(second, 800.0f, {0.0f, 3.0f, -4.0f});
    EXPECT_NEAR(Record(second).fallDirection.y, 0.6f, 1e-6f);
    EXPECT_NEAR(Record(second).fallDirection.z, -0.8f, 1e-6f);
}

TEST_F(DropPodTest, ANonFiniteLaunchIsRefusedWithALogLine)
{
    testkit::CapturingLogSink log;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector3d direction, position, camera;
    };
    const Vector3d ok{0.0f, 0.0f, -1.0f};
    for (const Case& c : {Case{{kNaN, 0, 0}, {0, 0, 500}, {}}, Case{ok, {0, inf, 500}, {}},
                          Case{ok, {0, 0, 500}, {0, 0, kNaN}}}) {
        ClientFlightVehicle& pod = Pod();
        EXPECT_FALSE(pod.SetDropPodLaunch(c.direction, c.position, c.camera, {}, {}));
        EXPECT_FALSE(Record(pod).Has(PodRecord::kArmed));
        EXPECT_TRUE(std::isfinite(pod.GetVehicle()->mPosition.y));
        EXPECT_TRUE(log.Contains("Refused a drop-pod launch"));
        log.Clear();
    }
}

TEST_F(DropPodTest, OfflineThePodStartsAboveAndAwayFromTheDropPointAlongItsHeading)
{
    host.hasDropPodPoint = true;
    host.dropPodPoint = {500.0f, 600.0f, 0.0f};
    physics.groundHeight = 30.0f;
    ClientFlightVehicle& pod = Pod();
    // Online the server launches the pod: nothing here.
    host.connected = true;
    pod.LaunchDropPod();
    EXPECT_FALSE(Record(pod).Has(PodRecord::kArmed));
    host.connected = false;
    pod.LaunchDropPod();
    const PodRecord& record = Record(pod);
    ASSERT_TRUE(record.Has(PodRecord::kArmed));
    // The target is 20 ("flightminheight") above the ground; tan 15 degrees x 1000 out, 1000 up.
    const Vector3d start = record.launchPosition;
    EXPECT_NEAR(std::hypot(start.x - 500.0f, start.y - 600.0f), 268.0f, 0.5f);
    EXPECT_NEAR(start.z, 1050.0f, 1e-3f);
    EXPECT_EQ(Body(pod).position.z, start.z);
    EXPECT_EQ(pod.GetVehicle()->mPosition.z, start.z);
    EXPECT_EQ(pod.GetFlightState(), ClientFlightVehicle::kStateDropPodFalling);
    // It falls toward the target; the camera watches from 600 up, 12 beyond the start along the heading.
    const Vector3d aim = start + record.fallDirection.Scaled(std::hypot(268.0f, 1000.0f));
    EXPECT_NEAR(aim.x, 500.0f, 1.0f);
    EXPECT_NEAR(aim.y, 600.0f, 1.0f);
    EXPECT_NEAR(record.cameraPoint.z, 650.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(record.cameraPoint.x - 500.0f, record.cameraPoint.y - 600.0f), 280.0f, 0.5f);
    EXPECT_EQ(record.cameraAngles.z, record.launchAngles.z);
    EXPECT_LT(record.cameraAngles.y, 0);
}

TEST_F(DropPodTest, BeforeTheMapHasLoadedThePodHangsAndTheCameraClosesInOverTwentySevenSteps)
{
    ClientFlightVehicle& pod = Pod();
    Launch(pod, 1000.0f);
    host.mapLoadPending = true;
    Place(pod, 990.0f, {0.0f, 0.0f, -5.0f});
    const Vector3d force = Step(pod);
    // Held at its launch point, carrying its weight, the velocity taken away, pinned.
    EXPECT_NEAR(force.z, kWeight + 5.0f * kMass / kStep, 1.0f);
    EXPECT_EQ(pod.GetVehicle()->mPosition.z, 1000.0f);
    EXPECT_TRUE(Saw("physics ConstrainPosition 1 1 1"));
    EXPECT_TRUE(Saw("physics ConstrainOrientation 1 1 1"));
    EXPECT_FALSE(Record(pod).Has(PodRecord::kDrivenHere));

    Vector3d eye;
    EulerAngles16 angles;
    pod.GetVehicle()->SetPosition({10.0f, 20.0f, 1000.0f});
    std::vector<float> heights;
    for (int frame = 0; frame < 30; ++frame) {
        pod.GetPassengerEyePoint(player->GetGameObject(), eye, angles);
        heights.push_back(eye.z);
    }
    EXPECT_EQ(heights[0], 1000.0f);
    EXPECT_NEAR(heights[1], 1000.0f - 1000.0f / 27.0f, 1e-2f);
    EXPECT_NEAR(heights[27], 0.0f, 1e-2f);
    EXPECT_EQ(heights[29], heights[27]);
    EXPECT_EQ(angles.y, 4096);
}

TEST_F(DropPodTest, TheFallShowsSmokeHighUpThenRetroAndTheSprayOfTheGroundBelow)
{
    struct Case {
        int32_t surfaceType;
        bool met;
        uint32_t spray;
        const char* terrainSurface; // the map's surface there (null: no surface map)
    };
    // No terrain met, or another surface, counts as grass; the terrain is dirt unless its surface there is
    // snow.
    for (const Case& c : {Case{1, true, Kind::kDirtSpray, nullptr}, Case{2, true, Kind::kGrassSpray, nullptr},
                          Case{1, false, Kind::kGrassSpray, nullptr}, Case{1, true, Kind::kSnowSpray, "snowfield"},
                          Case{2, true, Kind::kGrassSpray, "snowfield"}}) {
        SCOPED_TRACE(c.spray);
        world.surfaceType = c.surfaceType;
        world.present = c.met;
        std::unique_ptr<floratest::SurfaceMap> surfaces;
        if (c.terrainSurface != nullptr)
            surfaces = std::make_unique<floratest::SurfaceMap>(std::vector<std::string>{c.terrainSurface}, 1, 0);
        ClientFlightVehicle& pod = Pod();
        Launch(pod, 1000.0f);
        // d = z - 20. High up: smoke, contrail, exhaust; no retro.
        Place(pod, 600.0f, {0.0f, 0.0f, -50.0f});
        Step(pod);
        EXPECT_TRUE(Shows(pod, Kind::kSmoke));
        EXPECT_TRUE(Shows(pod, Kind::kContrail));
        EXPECT_TRUE(Shows(pod, Kind::kExhaust));
        EXPECT_FALSE(Shows(pod, Kind::kThrust1));
        EXPECT_TRUE(Record(pod).Has(PodRecord::kDrivenHere));
        // Below 525 the smoke goes; the ground 1.5 s away at 50 m/s: retro, no exhaust, no spray yet.
        Place(pod, 95.0f, {0.0f, 0.0f, -50.0f});
        Step(pod);
        EXPECT_FALSE(Shows(pod, Kind::kSmoke));
        EXPECT_TRUE(Shows(pod, Kind::kThrust1));
        EXPECT_FALSE(Shows(pod, Kind::kExhaust));
        EXPECT_TRUE(Record(pod).Has(PodRecord::kRetroStop));
        EXPECT_FALSE(Shows(pod, c.spray));
        // Within a second of the ground the spray of the surface below starts, one kind only.
        Place(pod, 60.0f, {0.0f, 0.0f, -50.0f});
        Step(pod);
        EXPECT_TRUE(Shows(pod, c.spray));
        int sprays = 0;
        for (uint32_t kind : {Kind::kDirtSpray, Kind::kGrassSpray, Kind::kSnowSpray})
            sprays += Shows(pod, kind) ? 1 : 0;
        EXPECT_EQ(sprays, 1);
    }
}

TEST_F(DropPodTest, TouchingDownSendsTheGroundedStateAndThePlayerGetsOutAfterTheDismountTime)
{
    ClientFlightVehicle& pod = Pod();
    Launch(pod, 1000.0f);
    Place(pod, 20.5f, {0.0f, 0.0f, -3.0f});
    // Below the landing height: settling, descending at 0.75 x "flightrateofdescent".
    Step(pod);
    EXPECT_TRUE(Record(pod).Has(PodRecord::kLanded));
    EXPECT_FALSE(Shows(pod, Kind::kContrail));
    EXPECT_TRUE(Shows(pod, Kind::kThrust1));

    const char* model = "root";
    pod.OnContact(model, {}, {}, {1.0f, 1.0f, 1.0f}, {10.0f, 20.0f, 0.0f}, 0);
    EXPECT_EQ(pod.GetFlightState(), ClientFlightVehicle::kStateGrounded);
    EXPECT_FALSE(Shows(pod, Kind::kThrust1));
    auto sent = comm.Last<VehicleStateMessage>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetState().guid, pod.GetGuid());
    EXPECT_EQ(sent->GetState().flightStatus, ClientFlightVehicle::kStateGrounded);
    EXPECT_NEAR(sent->GetState().position.z, 20.5f, 1e-3f);
    // Only the first contact of the fall lands it.
    const size_t messages = comm.sent.size();
    pod.OnContact(model, {}, {}, {1.0f, 1.0f, 1.0f}, {10.0f, 20.0f, 0.0f}, 0);
    EXPECT_EQ(comm.sent.size(), messages);

    // "flightdroppodautodismounttime" (2 s) later the player uses his "Use Item" to get out.
    EXPECT_FLOAT_EQ(Record(pod).autoDismountTimer, 2.0f);
    pod.UpdateDropPod(1.5f);
    EXPECT_EQ(comm.sent.size(), messages);
    pod.UpdateDropPod(0.6f);
    EXPECT_GT(comm.sent.size(), messages);
}

TEST_F(DropPodTest, TheAutoDismountIsTheOwnPodsOnlyAndOnlyOnTheGround)
{
    ClientFlightVehicle& pod = Pod();
    Launch(pod, 1000.0f);
    const char* model = "root";
    pod.OnContact(model, {}, {}, {1.0f, 1.0f, 1.0f}, {10.0f, 20.0f, 0.0f}, 0);
    const size_t messages = comm.sent.size();
    // In the air again, the timer waits.
    pod.GetFlightVehicle()->SetFlightState(ClientFlightVehicle::kStateDropPodFalling);
    pod.UpdateDropPod(5.0f);
    EXPECT_EQ(comm.sent.size(), messages);
    // Another soldier's pod lets nobody out here.
    pod.GetFlightVehicle()->SetFlightState(ClientFlightVehicle::kStateGrounded);
    host.playerObject = nullptr;
    pod.UpdateDropPod(5.0f);
    EXPECT_EQ(comm.sent.size(), messages);
}

TEST_F(DropPodTest, TheRetroLoopFadesInAndOutAndTheTailOffPlaysOnce)
{
    ClientFlightVehicle& pod = Pod();
    testkit::PlacedSoundFixture sounds(host, {"droppod_reentry.wav", "droppod_retro_loop.wav",
                                              "droppod_retro_tailoff.wav", "droppod_complete.wav"});
    ASSERT_TRUE(sounds.opened);
    Launch(pod, 1000.0f);
    const auto voices = [&](int32_t loopCount, float nearest) {
        std::vector<const platform::RecordingSoundLibrary::SampleRecord*> found;
        for (const auto* record : sounds.Sounds())
            if (record->loopCount == loopCount && record->minimumDistance == nearest)
                found.push_back(record);
        return found;
    };
    // The player hears his pod from where it is.
    const auto place = [&](float height, const Vector3d& velocity) {
        Place(pod, height, velocity);
        sounds.audio->SetListener({10.0f, 20.0f, height}, {}, 0);
    };
    Timer::Instance()->SetMilliseconds(10000);
    place(600.0f, {0.0f, 0.0f, -50.0f});
    Step(pod); // the re-entry sound
    Step(pod); // the loop starts silent
    ASSERT_EQ(voices(0, 12.0f).size(), 1u);
    const auto* loop = voices(0, 12.0f)[0];
    EXPECT_EQ(loop->volume, 0.0f);
    Timer::Instance()->SetMilliseconds(11000);
    Step(pod);
    const float half = loop->volume;
    EXPECT_GT(half, 0.0f);
    Timer::Instance()->SetMilliseconds(12500);
    Step(pod);
    EXPECT_NEAR(loop->volume, 2.0f * half, 1e-3f);
    // The retro fires: the tail-off once, however long it fires.
    place(95.0f, {0.0f, 0.0f, -50.0f});
    for (int i = 0; i < 5; ++i)
        Step(pod);
    EXPECT_EQ(voices(1, 12.0f).size(), 1u);
    EXPECT_EQ(voices(1, 12.0f)[0]->starts, 1);
    // Landed: the landing sound, and the loop fades out over 2 s after it, then stops.
    place(20.5f, {0.0f, 0.0f, -3.0f});
    Timer::Instance()->SetMilliseconds(20000);
    Step(pod);
    ASSERT_EQ(voices(1, 5.0f).size(), 1u);
    Timer::Instance()->SetMilliseconds(21000);
    Step(pod);
    EXPECT_NEAR(loop->volume, half, 1e-3f);
    Timer::Instance()->SetMilliseconds(22100);
    Step(pod);
    EXPECT_FALSE(loop->playing);
    Step(pod);
    EXPECT_EQ(voices(0, 12.0f).size(), 1u) << "no second loop after landing";
}

TEST_F(DropPodTest, TheCameraWatchesFromItsPointThenCatchesUpWithThePod)
{
    ClientFlightVehicle& pod = Pod();
    Launch(pod, 1000.0f);
    GameObject* generic = pod.GetGameObject();
    Vector3d eye;
    EulerAngles16 angles;
    // Above the camera point (300) and its radius: the camera stays there, looking at the pod.
    generic->SetPosition({10.0f, 20.0f, 500.0f});
    pod.UpdateDropPod(0.1f);
    pod.GetPassengerEyePoint(player->GetGameObject(), eye, angles);
    EXPECT_EQ(eye.x, 110.0f);
    EXPECT_EQ(eye.z, 300.0f);
    EXPECT_NEAR(angles.z, 8192, 2); // toward -x
    EXPECT_LT(angles.y, 0);

    // Down at the camera's height, falling at (2, 0, -40): with W 1, U 3 (T 4) and R 12 the camera flies
    // to where the pod will be in 4 s, 12 above it, in 3 s:
    // vx = (10 + 4 x 2 - 110) / 3, vy = 0, vz = (12 + (310 - 160 - 4.905 x 16) - 300 + 4.905 x 9) / 3.
    generic->SetPosition({10.0f, 20.0f, 310.0f});
    generic->mVelocity = {2.0f, 0.0f, -40.0f};
    pod.GetPassengerEyePoint(player->GetGameObject(), eye, angles);
    const Vector3d v = Record(pod).catchUpVelocity;
    EXPECT_NEAR(v.x, -92.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, (12.0f + 310.0f - 160.0f - 4.905f * 16.0f - 300.0f + 4.905f * 9.0f) / 3.0f, 1e-3f);
    EXPECT_FALSE(Record(pod).Has(PodRecord::kCatchUpUnplanned));
    // The watch: still at the point until a second has passed, then on its way.
    EXPECT_EQ(eye.x, 110.0f);
    for (int i = 0; i < 10; ++i)
        pod.GetPassengerEyePoint(player->GetGameObject(), eye, angles);
    EXPECT_TRUE(pod.IsFreeFallWobble());
    EXPECT_NEAR(eye.x, 110.0f + v.x * 0.1f, 1e-2f);
    // After the catch-up, the follow camera: a radius behind and above the pod.
    for (int i = 0; i < 40; ++i)
        pod.GetPassengerEyePoint(player->GetGameObject(), eye, angles);
    EXPECT_NEAR(eye.z, 322.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(eye.x - 10.0f, eye.y - 20.0f), 12.0f, 1e-2f);
}

} // namespace
