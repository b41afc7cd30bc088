// An aircraft flown by the player in the running program with the loopback world server: the world server
// seats the soldier at the mosquito's controls; Space (Flight Elevate) lifts it off and climbs it, with or
// without W (full forward throttle), and with the keys let go and Left Ctrl (Flight Lower) held it comes
// down onto its skids and lands, each change of its flight state made once and its lift-off and landing
// sounds played once each on the program's sound library. Dived at full throttle into the ground, it stays
// on it; flown level at full throttle into a crate, it stops before it; near and above its flight ceiling,
// the pilot reads on the HUD that he approaches it, is above it, and is below it again.
#include "support/WorldServerTest.h"

#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectObserver.h"
#include "messages/MountMessages.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-aircraft-flown-012345678";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kAircraftGuid = 323;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kAircraftAt{52.0f, 40.0f, 0.5f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 2400;
constexpr const char* kAircraft = "mosquito";
// The lift-off and landing sounds' ranges tell their voices from any other.
constexpr float kLiftOffRange = 171.0f;
constexpr float kLandingRange = 172.0f;

// The mosquito on the flight definition's defaults but for its speed, seat, size and sounds, with the
// test's own lines.
testkit::AdbWriter Definitions(const std::vector<std::string>& extra = {})
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    auto& aircraft = adb.Section(kAircraft);
    aircraft.Line("add_resource mosquito")
        .Line("add_property mosquito type flightvehicle")
        .Line("add_property mosquito usesphysics true")
        .Line("add_property mosquito physics mosquito")
        .Line("add_property mosquito maxspeed 200")
        .Line("add_property mosquito radius 3")
        .Line("add_property mosquito flightcanelevate true")
        .Line("add_property mosquito mountpoint1_name driver")
        .Line("add_property mosquito mountpoint1_isdriver true")
        .Line("add_property mosquito sound_liftoff liftoff.wav 0.8 171")
        .Line("add_property mosquito sound_landing landing.wav 0.8 172");
    for (const std::string& line : extra)
        aircraft.Line("add_property mosquito " + line);
    return adb;
}

// The mosquito's physics template: a hull over three legs whose cookies make them its skids.
void AppendAircraftTemplate(const std::string& path)
{
    std::ofstream physics(path, std::ios::app);
    physics << "\nphys_model mosquito\n"
            << "phys_box root 2000 4 5 1.2 0 0 1.5\nphys_cookie hull\nphys_aggregate hull\n";
    const float legs[3][2] = {{1.5f, 1.8f}, {-1.5f, 1.8f}, {0.0f, -1.8f}};
    const char* names[3] = {"gear_a", "gear_b", "gear_c"};
    for (int i = 0; i < 3; ++i)
        physics << "phys_box " << names[i] << " 20 0.3 0.3 0.8 " << legs[i][0] << " " << legs[i][1]
                << " 0.4\nphys_cookie dirt_gear\nphys_aggregate gear\n";
}

// The flight states one object changes to, in order.
class FlightStateEvents final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        if (event.id == kEventFlightStateChanged && event.object != nullptr)
            states.push_back(static_cast<FlightVehicle*>(event.object)->GetFlightState());
    }
    std::vector<int32_t> states;
};

// The aircraft's horizontal speed.
float GroundSpeed(const GameObject& object)
{
    return std::hypot(object.mVelocity.x, object.mVelocity.y);
}

class AircraftFlownInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override { SetUpAircraft(Definitions()); }
    void SetUpAircraft(const testkit::AdbWriter& definitions)
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            definitions, {{"soldier", kSoldierGuid, kSoldierAt}, {kAircraft, kAircraftGuid, kAircraftAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        AppendAircraftTemplate(client.dir.File("physics.lst"));
        UseSoundBank(library, "liftoff.wav 0 2000 22050 16\nlanding.wav 2000 2000 22050 16\n");
        SetUpWorld(kToken, definitions);
    }
    void TearDown() override
    {
        for (SDL_Scancode key : {SDL_SCANCODE_SPACE, SDL_SCANCODE_W, SDL_SCANCODE_LCTRL})
            testkit::HeadlessClient::HoldKey(key, false);
    }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    // Whether the world server has seated the soldier in the aircraft, asking it to at the 20th frame.
    bool Seated(int frame, const GameObject& soldier, const GameObject& aircraft)
    {
        if (frame == 20) {
            MountVehicleMessage seat(kSoldierGuid, kAircraftGuid, 0);
            client.world.SendRecords({&seat});
        }
        return soldier.mParent == &aircraft && frame > 40;
    }
    // Every voice the library started of a sound of this range was heard: played at some volume.
    bool Heard(float range)
    {
        for (platform::Sample3dHandle handle : library.Samples()) {
            const platform::RecordingSoundLibrary::SampleRecord* record = library.Sample(handle);
            if (record != nullptr && record->maximumDistance == range && !(record->volume > 0.0f))
                return false;
        }
        return true;
    }

    Entry entry;
    platform::RecordingSoundLibrary library;
};

// Flown with Space alone, or with W held as well: full forward throttle.
class AircraftFlownByThrottleTest : public AircraftFlownInWorldTest,
                                    public testing::WithParamInterface<bool> {};

TEST_P(AircraftFlownByThrottleTest, ThePilotTakesOffClimbsFliesAndLandsEachStateAndSoundOnce)
{
    const bool fullThrottle = GetParam();
    FlightStateEvents events;
    GameObject* observed = nullptr;
    int frame = 0;
    int stepFrame = 0;
    float liftClimb = 0.0f;
    float topSpeed = 0.0f;
    float previousZ = 0.0f;
    float highest = -1000.0f;
    float lowest = 1000.0f;
    float seatedAt = 0.0f;
    int32_t finalState = -1;
    int liftOffVoices = -1;
    int landingVoices = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the aircraft's controls", "Space lifts it off",
         "it climbs and flies", "with the keys let go Left Ctrl brings it down",
         "it lands on its skids and stands"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* generic = Object(kAircraftGuid);
            auto* aircraft =
                generic != nullptr ? dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) : nullptr;
            if (soldier == nullptr || aircraft == nullptr)
                return;
            ++frame;
            const int32_t state = static_cast<FlightVehicle*>(generic)->GetFlightState();
            const float z = generic->mPosition.z;
            const float climb = (z - previousZ) * 1000.0f / static_cast<float>(kFrameMs);
            previousZ = z;
            highest = std::max(highest, z);
            if (observed != nullptr)
                lowest = std::min(lowest, z);
            switch (t.Next()) {
            case 4:
                if (t.Check(Seated(frame, *soldier, *generic))) {
                    seatedAt = z;
                    observed = generic;
                    GameObjectManager::Instance()->StartObservingObject(&events, generic,
                                                                        kEventFlightStateChanged);
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_SPACE, true);
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, fullThrottle);
                }
                break;
            case 5:
                if (t.Check(ClientFlightVehicle::IsFlyingState(state)))
                    stepFrame = frame;
                break;
            case 6:
                liftClimb = std::max(liftClimb, climb);
                topSpeed = std::max(topSpeed, GroundSpeed(*generic));
                // At full throttle it flies on for ten seconds, to more than half its top speed.
                if (t.Check(frame >= stepFrame + (fullThrottle ? 200 : 40))) {
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_SPACE, false);
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_LCTRL, true);
                }
                break;
            case 7:
                t.Check(state == ClientFlightVehicle::kStateLanding ||
                        state == ClientFlightVehicle::kStateGrounded);
                break;
            case 8:
                finalState = state;
                if (t.Check(state == ClientFlightVehicle::kStateGrounded)) {
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_LCTRL, false);
                    GameObjectManager::Instance()->StopObservingObject(&events, observed,
                                                                       kEventFlightStateChanged);
                    liftOffVoices = VoicesOfRange(library, kLiftOffRange);
                    landingVoices = VoicesOfRange(library, kLandingRange);
                }
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    // The program's objects are gone with it: nothing is left to withdraw from.
    events.mObservationRecords.clear();
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << " at height " << previousZ << ", seated at "
                                << seatedAt << ", highest " << highest << ", lowest " << lowest << ", climbs "
                                << liftClimb;
    EXPECT_GE(liftClimb, 5.0f) << "Flight Elevate";
    if (fullThrottle) {
        EXPECT_GE(topSpeed, 25.0f);
    }
    EXPECT_GT(lowest, seatedAt - 1.0f) << "never below the ground it stood on";
    EXPECT_EQ(finalState, ClientFlightVehicle::kStateGrounded);
    // Lift-off, landing, landed: each change once, none flipping back and forth, each sound once.
    EXPECT_EQ(events.states,
              (std::vector<int32_t>{ClientFlightVehicle::kStateFlying, ClientFlightVehicle::kStateLanding,
                                    ClientFlightVehicle::kStateGrounded}));
    EXPECT_EQ(liftOffVoices, 1);
    EXPECT_EQ(landingVoices, 1);
    EXPECT_TRUE(Heard(kLiftOffRange));
    EXPECT_TRUE(Heard(kLandingRange));
}

INSTANTIATE_TEST_SUITE_P(Throttle, AircraftFlownByThrottleTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "FullForward" : "Idle";
                         });

TEST_F(AircraftFlownInWorldTest, DivedAtFullThrottleItStaysOnTheGround)
{
    int frame = 0;
    int stepFrame = 0;
    int groundFrame = 0;
    float previousZ = 0.0f;
    float seatedAt = 0.0f;
    float lowest = 1000.0f;
    float dive = 0.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the aircraft's controls", "Space and W lift it off",
         "the mouse puts its nose down at speed", "it dives at 10 m/s or more", "it meets the ground",
         "it stays on the ground for five seconds"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* generic = Object(kAircraftGuid);
            if (soldier == nullptr || generic == nullptr ||
                dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) == nullptr)
                return;
            ++frame;
            const int32_t state = static_cast<FlightVehicle*>(generic)->GetFlightState();
            const float z = generic->mPosition.z;
            const float climb = (z - previousZ) * 1000.0f / static_cast<float>(kFrameMs);
            previousZ = z;
            if (stepFrame > 0)
                lowest = std::min(lowest, z);
            switch (t.Next()) {
            case 4:
                if (t.Check(Seated(frame, *soldier, *generic))) {
                    seatedAt = z;
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_SPACE, true);
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                }
                break;
            case 5:
                if (t.Check(ClientFlightVehicle::IsFlyingState(state)))
                    stepFrame = frame;
                break;
            case 6:
                if (frame >= stepFrame + 200) {
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_SPACE, false);
                    testkit::HeadlessClient::MoveMouse(0, -100);
                    t.Check(frame >= stepFrame + 210);
                }
                break;
            case 7:
                dive = std::min(dive, climb);
                t.Check(climb <= -10.0f);
                break;
            case 8:
                dive = std::min(dive, climb);
                if (t.Check(z < seatedAt + 2.0f))
                    groundFrame = frame;
                break;
            case 9:
                t.Check(frame >= groundFrame + 100);
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << " at height " << previousZ << ", seated at "
                                << seatedAt << ", lowest " << lowest << ", dive " << dive;
    EXPECT_GT(lowest, seatedAt - 1.0f) << "dived at " << dive << " m/s";
}

// A mosquito whose flight ceiling is 40 units up. Climbing toward it, the pilot reads on the HUD's message
// line that he approaches it; under its own power the aircraft only nears its ceiling (its lift fades to
// nothing there), so a gust lifts it 5 units above it, and he reads that he is above it; lifted no more, it
// sinks, and he reads that he is below it again. Each notice gives the height and the ceiling.
class AircraftAtItsCeilingTest : public AircraftFlownInWorldTest {
protected:
    void SetUp() override { SetUpAircraft(Definitions({"flightmaxheight 40"})); }
    // The text the HUD's message line shows, while it shows one.
    static std::string MessageLine()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        auto* line = ui != nullptr ? static_cast<UIText*>(ui->FindObject("hud.Info", UITypeText)) : nullptr;
        if (line == nullptr || !(line->GetOpacity() > 0.0f))
            return {};
        std::string text;
        for (char16_t unit : line->GetLocalText())
            text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        return text;
    }
};

TEST_F(AircraftAtItsCeilingTest, ThePilotIsToldHeApproachesHisCeilingIsAboveItAndBelowItAgain)
{
    int frame = 0;
    float highest = -1000.0f;
    std::vector<std::string> lines;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the aircraft's controls",
         "climbing, he is told he approaches the ceiling", "lifted above it, he is told he is above it",
         "sinking, he is told he is below it again"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* generic = Object(kAircraftGuid);
            if (soldier == nullptr || generic == nullptr ||
                dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) == nullptr)
                return;
            ++frame;
            highest = std::max(highest, generic->mPosition.z);
            const std::string line = MessageLine();
            if (!line.empty() && (lines.empty() || lines.back() != line))
                lines.push_back(line);
            switch (t.Next()) {
            case 4:
                if (t.Check(Seated(frame, *soldier, *generic)))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_SPACE, true);
                break;
            case 5:
                if (t.Check(line.find("approaching the flight ceiling of 40.00") != std::string::npos))
                    generic->mClientObject->MoveTo(generic->mPosition +
                                                   Vector3d{0.0f, 0.0f, 45.0f - generic->mPosition.z});
                break;
            case 6:
                t.Check(line.find("is above the flight ceiling of 40.00") != std::string::npos);
                break;
            case 7:
                t.Check(line.find("is below the flight ceiling of 40.00 again") != std::string::npos);
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    std::string seen;
    for (const std::string& line : lines)
        seen += "\n  " + line;
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << ", highest " << highest << ", lines:" << seen;
}

// Flown level at full throttle into the side of one of the training map's crates, it stops against the crate
// rather than being driven into it (and spun about inside it) or through it.
class AircraftIntoACrateTest : public AircraftFlownInWorldTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kRunUp + Vector3d{0.0f, -12.0f, 1.5f}},
                            {kAircraft, kAircraftGuid, kRunUp}});
        ASSERT_FALSE(entry.createRecords.empty());
        AppendAircraftTemplate(client.dir.File("physics.lst"));
        UseSoundBank(library, "liftoff.wav 0 2000 22050 16\nlanding.wav 2000 2000 22050 16\n");
        SetUpWorld(kToken, Definitions());
    }
    // The crate straight ahead of the nose (+x at the aircraft's heading), 8 units on a side and as high.
    const Vector3d kCrate = TrainingMapWriter::CratePositions().front();
    const Vector3d kRunUp = kCrate + Vector3d{-400.0f, 0.0f, 0.5f};
    static constexpr float kCrateHalf = 4.0f;
    // The impacts the client has reported to the world server.
    size_t Impacts() const
    {
        const std::vector<int>& types = client.world.ReceivedTypes();
        return size_t(std::count(types.begin(), types.end(), int(PPT_AIRVEHICLEIMPACT)));
    }
    static constexpr float kCrateHeight = 8.0f;
};

TEST_F(AircraftIntoACrateTest, FlownLevelIntoACrateItStopsAgainstIt)
{
    int frame = 0;
    int stepFrame = 0;
    float seatedAt = 0.0f;
    float speedAtCrate = 0.0f;
    size_t impactsInOpenAir = 0;
    float furthest = -1000.0f;
    float lowest = 1000.0f;
    float highest = -1000.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the aircraft's controls", "Space and W lift it off",
         "Space let go, it flies level toward the crate", "it meets the crate",
         "it stays before the crate for three seconds"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* generic = Object(kAircraftGuid);
            if (soldier == nullptr || generic == nullptr ||
                dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) == nullptr)
                return;
            ++frame;
            const Vector3d& at = generic->mPosition;
            if (stepFrame > 0) {
                furthest = std::max(furthest, at.x);
                lowest = std::min(lowest, at.z);
                highest = std::max(highest, at.z);
            }
            switch (t.Next()) {
            case 4:
                if (t.Check(Seated(frame, *soldier, *generic))) {
                    seatedAt = at.z;
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_SPACE, true);
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                }
                break;
            case 5:
                if (t.Check(at.z > seatedAt + 2.0f)) {
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_SPACE, false);
                    stepFrame = frame;
                }
                break;
            case 6:
                speedAtCrate = GroundSpeed(*generic);
                if (t.Check(at.x > kCrate.x - kCrateHalf - 6.0f || frame > stepFrame + 400))
                    impactsInOpenAir = Impacts();
                break;
            case 7:
                if (t.Check(frame >= stepFrame + 20))
                    stepFrame = frame;
                break;
            case 8:
                t.Check(frame >= stepFrame + 60);
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_GE(speedAtCrate, 40.0f) << "fast at the crate";
    EXPECT_EQ(impactsInOpenAir, 0u) << "flying level through the open air hits nothing";
    EXPECT_LT(highest, kCrate.z + kCrateHeight) << "level, below the crate's top";
    EXPECT_GT(lowest, seatedAt - 1.0f);
    EXPECT_LT(furthest, kCrate.x - kCrateHalf) << "at " << speedAtCrate << " m/s";
}

} // namespace
