// The generated training map as the offline program loads it, with the shipped lessons: the fourth lesson,
// open once the first three are done, is entered from the mission page. Every class the map places and the
// lesson creates is found: the building with its door and barrier, the equipment terminal, the guns and
// their ammunition, the three vehicles, the crates; the lake is in the water map; and no log line names a
// class, a map object or a model that could not be made. On its flat ground the soldier crouches, stands,
// jumps and picks the rifle up as a player does it with his keys.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "physics/PhysicsPart.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysBody.h"
#include "platform/physkit/PhysModel.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "testkit/vlclient/SoldierAim.h"
#include "ui/core/UIText.h"
#include "utils/DatabaseManager.h"
#include "utils/InternedName.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/ClientBuilding.h"
#include "vlengine/TrainingGroundsWriter.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Grounds = TrainingGroundsWriter;

// Whether the soldier's landing sphere (the body that tells him he has landed) is in the simulation.
bool LandingSphereOut(ClientAvatar& soldier)
{
    auto* physics = dynamic_cast<Physics_C*>(soldier.GetPhysics());
    const PhysicsPart* landing = physics != nullptr ? physics->FindModelById(InternedName("landing")) : nullptr;
    const platform::PhysBody* body =
        landing != nullptr && landing->model != nullptr ? landing->model->Body() : nullptr;
    return body != nullptr && body->IsEnabled();
}

// The fourth lesson's objects, by the guids its script gives them.
struct Created {
    uint16_t guid;
    const char* className;
    GameObjectTypeId type;
};
const std::vector<Created> kCreated = {
    {16400, "training_rifle", kGameObjectTypeWeapon},
    {16401, "training_rifle_ammo", kGameObjectTypeAmmunition},
    {16402, Grounds::kSidearm, kGameObjectTypeWeapon},
    {16403, Grounds::kSidearmAmmo, kGameObjectTypeAmmunition},
    {16410, Grounds::kBuggy, kGameObjectTypeVehicle},
    {16411, Grounds::kHover, kGameObjectTypeHoverVehicle},
    {16412, Grounds::kAircraft, kGameObjectTypeFlightVehicle},
};

class TrainingGroundsOfflineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.WriteTrainingMap());
        // The first three lessons done: the fourth is open.
        std::ofstream progress(client.dir.File("training.bin"), std::ios::binary);
        progress.write("\x04\x00\x00\x00\x00", 5);
        ASSERT_TRUE(progress.good());
        client.realGame = true;
        client.commandLine = "-off -headless";
    }
    void TearDown() override { WaterHeightManager::Instance() = WaterHeightManager{}; }

    static std::string Current()
    {
        MissionScript* script = MissionScript::Get();
        ScriptEvent* event = script != nullptr && !script->stopped ? script->currentEvent : nullptr;
        return event != nullptr ? event->GetName().Text() : "";
    }
    // Where a vehicle's driver gets in and out: its first mount zone, turned with its heading.
    static Vector3d DoorOf(const GameObject& object)
    {
        const auto& vehicle = static_cast<const Vehicle&>(object);
        const VehicleMountZone* zone = vehicle.GetMountZone(0);
        if (zone == nullptr)
            return vehicle.mPosition;
        const Vector3d at = zone->GetProperties()->location;
        const float heading = float(vehicle.mOrientation.z) * 6.2831853f / 16384.0f;
        return vehicle.mPosition + Vector3d{at.x * std::cos(heading) - at.y * std::sin(heading),
                                            at.x * std::sin(heading) + at.y * std::cos(heading), 0.0f};
    }
    static std::vector<GameObject*> OfType(GameObjectTypeId type)
    {
        std::vector<GameObject*> objects;
        if (GameObjectManager::Instance() != nullptr)
            GameObjectManager::Instance()->GetObjectsOfType(type, objects);
        return objects;
    }

    testkit::HeadlessClient client;
    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission3.Button"};
};

TEST_F(TrainingGroundsOfflineTest, TheFourthLessonFindsEveryClassTheMapAndItsScriptNeed)
{
    std::vector<std::string> found;
    // What the crosshair, the use prompt and the panes call each of the lesson's objects.
    std::vector<std::pair<std::string, std::u16string>> shownNames;
    std::string buildingClass, doorClass, terminalClass;
    size_t barriers = 0, buildings = 0, doors = 0, terminals = 0, crates = 0;
    bool doorInBuilding = false;
    float lakeHeight = -1.0f, startHeight = 0.0f;
    bool lakeWet = false, startWet = true;
    testkit::StepTrace trace{{"the fourth lesson waits for the rifle to be picked up",
                              "every object it made and the map's own are there"}};
    const int code = client.Run(
        "",
        [&] {
            if (!entry.Step(client.clock.ticks))
                return false;
            if (trace.Next() == 1) {
                trace.Check(Current() == "$get");
                return false;
            }
            GameObjectManager* objects = GameObjectManager::Instance();
            for (const Created& created : kCreated) {
                GameObject* object = objects != nullptr ? objects->GetObject(created.guid) : nullptr;
                if (object != nullptr && object->mTypeCode == created.type)
                    found.push_back(object->GetClassName());
                if (object != nullptr && object->mClientObject != nullptr)
                    shownNames.emplace_back(created.className, object->mClientObject->GetDisplayName());
            }
            for (GameObject* building : OfType(kGameObjectTypeBuilding)) {
                buildingClass = building->GetClassName();
                if (auto* own = dynamic_cast<ClientBuilding*>(building->mClientObject))
                    barriers = own->GetBarriers().size();
            }
            for (GameObject* door : OfType(kGameObjectTypeDoor)) {
                doorClass = door->GetClassName();
                doorInBuilding = door->mParent != nullptr && door->mParent->IsKindOf(kGameObjectTypeBuilding);
            }
            for (GameObject* terminal : OfType(kGameObjectTypeOrderTerminal))
                terminalClass = terminal->GetClassName();
            buildings = OfType(kGameObjectTypeBuilding).size();
            doors = OfType(kGameObjectTypeDoor).size();
            terminals = OfType(kGameObjectTypeOrderTerminal).size();
            std::vector<GameObject*> everything;
            std::vector<float> distances;
            if (objects != nullptr)
                objects->FindObjectsInRange({4096, 4096, 0}, kGameObjectTypeGeneric, 20000.0f, everything,
                                            distances);
            crates = 0;
            for (GameObject* object : everything)
                crates += std::string(object->GetClassName()) == "crate";
            bool second = false;
            lakeWet = WaterHeightManager::Instance().GetWaterInfoAt(
                (Grounds::kLakeLowX + Grounds::kLakeHighX) / 2,
                (Grounds::kLakeLowY + Grounds::kLakeHighY) / 2, lakeHeight, second);
            startWet = WaterHeightManager::Instance().GetWaterInfoAt(512.0f, 512.0f, startHeight, second);
            return trace.Check(true);
        },
        1200, 50);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; at " << Current();

    std::vector<std::string> expected;
    for (const Created& created : kCreated)
        expected.emplace_back(created.className);
    EXPECT_EQ(found, expected);
    ASSERT_EQ(shownNames.size(), kCreated.size());
    for (const auto& [className, shown] : shownNames)
        EXPECT_TRUE(!shown.empty() && shown.find(u"training_") == std::u16string::npos)
            << className << " is shown by its raw class name";
    EXPECT_EQ(buildingClass, Grounds::kBuilding);
    EXPECT_EQ(barriers, 1u);
    EXPECT_EQ(doorClass, Grounds::kDoor);
    EXPECT_TRUE(doorInBuilding);
    EXPECT_EQ(terminalClass, Grounds::kTerminal);
    // The map holds each of its objects once: the training map is one tile of its tiled space, whose
    // ground repeats, but whose objects are not made again on every tile.
    EXPECT_EQ(buildings, 1u);
    EXPECT_EQ(doors, 1u);
    EXPECT_EQ(terminals, 1u);
    EXPECT_EQ(crates, TrainingMapWriter::CratePositions().size());
    EXPECT_TRUE(lakeWet);
    EXPECT_FLOAT_EQ(lakeHeight, Grounds::kLakeSurface);
    EXPECT_FALSE(startWet);

    std::string log;
    for (const char* name : {"client_error.log", "client_info.log", "client_debug.log", "client_map.log"})
        log += client.Log(name);
    const auto line = [&log](const std::string& fragment) {
        const size_t at = log.find(fragment);
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    // No class missing, for a map object or a created one; no object of the lesson taking the guid of one
    // the map placed; and every class's model made.
    EXPECT_EQ(line("could not create object of type"), "");
    EXPECT_EQ(line("Did not create a game object for map object with type name"), "");
    EXPECT_EQ(line("due to duplicate GUID"), "");
    for (const char* className :
         {"training_rifle", "training_rifle_ammo", Grounds::kSidearm, Grounds::kSidearmAmmo, Grounds::kBuggy,
          Grounds::kHover, Grounds::kAircraft, Grounds::kBuilding, Grounds::kDoor, Grounds::kTerminal,
          Grounds::kBarrierClass})
        EXPECT_EQ(line(std::string(" of type ") + className + "\n"), "");
    // Nor any error about the grounds' classes, nor any other.
    const std::string errors = client.Log("client_error.log");
    EXPECT_EQ(errors, "");
    for (size_t at = errors.find("training_"); at != std::string::npos;
         at = errors.find("training_", at + 1)) {
        const size_t from = errors.rfind('\n', at) + 1;
        ADD_FAILURE() << errors.substr(from, errors.find('\n', at) - from);
    }
}

// The player walks from the start to the rifle the lesson laid beside it, stops short of it, looks down at it
// with the mouse and presses the use key: the crosshair names it as his use target, the rifle lies on the
// ground rather than above it, and the key puts it on his soldier, which ends the lesson's wait for it. He
// stops near his feet (looking steeply down past his own body), at arm's length, and near the edge of the
// pick-up reach, where the crosshair's ray comes in low and finds the rifle only if it lies whole above the
// ground, as a gun put down does, rather than standing sunk to its stock on its grip.
class TrainingGroundsPickUpTest : public TrainingGroundsOfflineTest, public ::testing::WithParamInterface<float> {
};
INSTANTIATE_TEST_SUITE_P(StandOffs, TrainingGroundsPickUpTest, ::testing::Values(0.7f, 1.3f, 1.9f));

TEST_P(TrainingGroundsPickUpTest, TheUseKeyPicksUpTheRifleUnderTheCrosshair)
{
    constexpr uint16_t kRifle = 16400;
    const float kStandOff = GetParam();
    testkit::StepTrace trace{{"the fourth lesson waits for the rifle to be picked up",
                              "the soldier, turned toward the rifle, walks to within the stand-off of it",
                              "looking at it, the crosshair finds the rifle as the use target",
                              "the use key puts the rifle on the soldier and the lesson goes on"}};
    float rifleHeightAboveGround = -1.0f;
    bool walking = false;
    uint64_t lastTapAt = 0;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            const uint64_t now = client.clock.ticks;
            if (!entry.Step(now))
                return false;
            if (trace.Next() == 1) {
                trace.Check(Current() == "$get");
                return false;
            }
            VorlaneGame* game = VorlaneGame::Get();
            auto* soldier = game != nullptr ? static_cast<Avatar*>(game->GetPlayerObject()) : nullptr;
            GameObject* rifle = GameObjectManager::Instance() != nullptr
                                    ? GameObjectManager::Instance()->GetObject(kRifle)
                                    : nullptr;
            if (soldier == nullptr || rifle == nullptr)
                return false;
            // The mouse given to the view: the lesson's popup leaves the pointer up.
            HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
            if (hud != nullptr && hud->IsCursorShown()) {
                if (now >= lastTapAt + 500) {
                    client.TapKey(SDL_SCANCODE_LALT);
                    lastTapAt = now;
                }
                return false;
            }
            int32_t yaw = 0, pitch = 0;
            testkit::SoldierAim::Toward(*soldier, rifle->mPosition, yaw, pitch);
            const int32_t yawError = testkit::SoldierAim::Signed(yaw - testkit::SoldierAim::Yaw(*soldier));
            const float apart = std::hypot(rifle->mPosition.x - soldier->mPosition.x,
                                           rifle->mPosition.y - soldier->mPosition.y);
            if (trace.Next() == 2) {
                if (std::abs(yawError) > 100)
                    testkit::HeadlessClient::MoveMouse(testkit::SoldierAim::MotionForYaw(yawError, 60), 0);
                const bool walk = std::abs(yawError) < 800 && apart > kStandOff;
                if (walk != walking)
                    walking = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, walk) ? walk : walking;
                if (!walking && apart <= kStandOff && apart > kStandOff - 0.4f)
                    trace.Check(true);
                return false;
            }
            const int32_t pitchError = pitch - testkit::SoldierAim::Pitch(*soldier);
            if (trace.Next() == 3) {
                if (std::abs(yawError) > 30 || std::abs(pitchError) > 30) {
                    testkit::HeadlessClient::MoveMouse(testkit::SoldierAim::MotionForYaw(yawError, 20),
                                                       testkit::SoldierAim::MotionForPitch(pitchError, 20));
                    return false;
                }
                rifleHeightAboveGround = rifle->mPosition.z - soldier->mPosition.z;
                ClientGameObject* target = game->GetUseTarget();
                trace.Check(target != nullptr && target->GetGameObject() == rifle);
                return false;
            }
            if (trace.Next() == 4 && rifle->mParent == nullptr && now >= lastTapAt + 500) {
                client.TapKey(SDL_SCANCODE_E);
                lastTapAt = now;
            }
            return trace.Check(trace.Next() == 4 && rifle->mParent == soldier && Current() != "$get");
        },
        1200, 50);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe() << "; at " << Current();
    EXPECT_NEAR(rifleHeightAboveGround, 0.0f, 0.1f);
}

} // namespace

// On the flat ground beside the start, the soldier's stance keys as a player presses them: C crouches him
// (his eye sinks, his feet stay on the ground), C again stands him up, Space jumps him from standing and
// from crouched (the jump stands him up first), and he lands where he stood. His landing sphere is out only
// on the way down from a jump: standing or crouched, the ground under him does not tell him at every step
// that he has landed.
TEST_F(TrainingGroundsOfflineTest, TheCrouchKeyCrouchesAndStandsTheSoldierAndSpaceJumpsHimFromEither)
{
    struct Stance {
        bool crouched = false;
        float eye = 0.0f;
        float feet = 0.0f;
    };
    int sphereOutStanding = 0, sphereOutInJump = 0, sphereOutLanded = 0;
    bool wasAirborne = false;
    testkit::StepTrace trace{{"the fourth lesson waits for the rifle to be picked up",
                              "C crouches him, his feet on the ground", "C again stands him up",
                              "Space jumps him and he lands", "C, then Space: he stands, jumps and lands"}};
    Stance standing, crouched, stoodUp;
    float groundZ = 0.0f, peak = 0.0f, crouchedPeak = 0.0f;
    int stepFrom = 0;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            if (!entry.Step(client.clock.ticks))
                return false;
            VorlaneGame* game = VorlaneGame::Get();
            auto* soldier = game != nullptr ? static_cast<Avatar*>(game->GetPlayerObject()) : nullptr;
            auto* own = soldier != nullptr ? dynamic_cast<ClientAvatar*>(soldier->mClientObject) : nullptr;
            if (own == nullptr)
                return false;
            const Stance now{soldier->IsCrouching(), own->GetCrouchEyeOffset(), soldier->mPosition.z};
            const int frames = client.frames - stepFrom;
            // The frame he lands on may still see the sphere out: it goes in at his next update.
            const bool airborne = (soldier->mFlags & GameObject::kFlagAnchored) != 0;
            if (LandingSphereOut(*own))
                ++(trace.Next() < 4 ? sphereOutStanding
                   : airborne || wasAirborne ? sphereOutInJump
                                             : sphereOutLanded);
            wasAirborne = airborne;
            const auto reach = [&](bool holds) {
                if (trace.Check(holds))
                    stepFrom = client.frames;
            };
            switch (trace.Next()) {
            case 1:
                standing = now;
                groundZ = now.feet;
                reach(Current() == "$get");
                break;
            case 2: // a second for the crouch to settle
                if (frames == 5)
                    client.TapKey(SDL_SCANCODE_C);
                if (frames == 25) {
                    crouched = now;
                    reach(true);
                }
                break;
            case 3:
                if (frames == 5)
                    client.TapKey(SDL_SCANCODE_C);
                if (frames == 25) {
                    stoodUp = now;
                    reach(true);
                }
                break;
            case 4:
                if (frames == 5)
                    client.TapKey(SDL_SCANCODE_SPACE);
                peak = std::max(peak, now.feet);
                reach(frames > 10 && peak > groundZ + 0.3f && std::fabs(now.feet - groundZ) < 0.05f);
                break;
            case 5:
                if (frames == 5)
                    client.TapKey(SDL_SCANCODE_C);
                if (frames == 25)
                    client.TapKey(SDL_SCANCODE_SPACE);
                if (frames > 25)
                    crouchedPeak = std::max(crouchedPeak, now.feet);
                reach(frames > 30 && crouchedPeak > groundZ + 0.3f && !now.crouched &&
                      std::fabs(now.feet - groundZ) < 0.05f);
                break;
            }
            return trace.IsDone();
        },
        2000, 50);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; at " << Current();
    EXPECT_FALSE(standing.crouched);
    EXPECT_TRUE(crouched.crouched);
    EXPECT_LT(crouched.eye, -0.3f);
    EXPECT_NEAR(crouched.feet, standing.feet, 0.05f) << "the crouched soldier's feet left the ground";
    EXPECT_FALSE(stoodUp.crouched);
    EXPECT_FLOAT_EQ(stoodUp.eye, 0.0f);
    EXPECT_NEAR(stoodUp.feet, standing.feet, 0.05f);
    EXPECT_GT(peak - groundZ, 0.5f);
    EXPECT_GT(crouchedPeak - groundZ, 0.5f);
    EXPECT_EQ(sphereOutStanding, 0) << "frames standing or crouched with the landing sphere out";
    EXPECT_GT(sphereOutInJump, 0) << "the landing sphere came out on the way down";
    EXPECT_EQ(sphereOutLanded, 0) << "frames on the ground after a jump with the landing sphere out";
}

// The soldier walks up to the driver's door of each of the lesson's vehicles in turn, gets in with the use
// key and out with it again: he stands beside the door, outside the hull, his eye (the first-person camera)
// too; the mouse turns his view there, and he walks away with W. The hover vehicle's door is reached rather
// than its trunk.
TEST_F(TrainingGroundsOfflineTest, TheUseKeySeatsTheSoldierInEachVehicleAndGetsHimOutBesideItsDoor)
{
    // Each vehicle, and a point the soldier walks by on the way to its door, clear of the vehicle before it
    // (none: the door is in sight).
    struct Visit {
        uint16_t guid;
        std::optional<Vector3d> by;
    };
    const std::vector<Visit> visits = {
        {16410, std::nullopt}, {16411, Vector3d{486.0f, 534.0f, 0.0f}}, {16412, std::nullopt}};
    struct Exit {
        bool seated = false;
        Vector3d at, eye, door;
        float eyeAcross = 0.0f; // the eye's distance from the vehicle's middle line, across it
        int32_t turned = 0;
        float walked = 0.0f;
    };
    std::vector<Exit> exits(visits.size());
    size_t current = 0;
    int step = 0, stepFrom = 0;
    bool walking = false;
    uint64_t lastTapAt = 0;
    int32_t yawBefore = 0;
    const int code = client.Run(
        "",
        [&] {
            client.ReleaseTappedKey();
            const uint64_t now = client.clock.ticks;
            if (!entry.Step(now) || Current().empty())
                return false;
            VorlaneGame* game = VorlaneGame::Get();
            auto* soldier = game != nullptr ? static_cast<Avatar*>(game->GetPlayerObject()) : nullptr;
            GameObject* vehicle = GameObjectManager::Instance()->GetObject(visits[current].guid);
            CameraManager* camera = VorlaneUI::Get()->GetCameraManager();
            if (soldier == nullptr || vehicle == nullptr || camera == nullptr)
                return false;
            HUD* hud = VorlaneUI::Get()->GetHud();
            if (hud != nullptr && hud->IsCursorShown()) {
                if (now >= lastTapAt + 500) {
                    client.TapKey(SDL_SCANCODE_LALT);
                    lastTapAt = now;
                }
                return false;
            }
            const int frames = client.frames - stepFrom;
            const auto next = [&] {
                ++step;
                stepFrom = client.frames;
            };
            Exit& exit = exits[current];
            const Vector3d door = DoorOf(*vehicle);
            // Walks him toward the point, turned toward it; true once he stands within 0.8 of it.
            const auto walkTo = [&](const Vector3d& to) {
                int32_t yaw = 0, pitch = 0;
                testkit::SoldierAim::Toward(*soldier, to, yaw, pitch);
                const int32_t error = testkit::SoldierAim::Signed(yaw - testkit::SoldierAim::Yaw(*soldier));
                const float apart = std::hypot(to.x - soldier->mPosition.x, to.y - soldier->mPosition.y);
                if (std::abs(error) > 60 && apart > 0.8f)
                    testkit::HeadlessClient::MoveMouse(testkit::SoldierAim::MotionForYaw(error, 60), 0);
                const bool walk = std::abs(error) < 800 && apart > 0.8f;
                if (walk != walking)
                    walking = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, walk) ? walk : walking;
                return !walking && apart <= 0.8f;
            };
            switch (step) {
            case 0: // by the way point, if any
                if (!visits[current].by || walkTo(*visits[current].by))
                    next();
                break;
            case 1: // to the door
                if (walkTo(door))
                    next();
                break;
            case 2: // in, the use key pressed a second apart until he sits
                if (soldier->mParent == vehicle) {
                    exit.seated = true;
                    next();
                } else if (frames % 20 == 10) {
                    client.TapKey(SDL_SCANCODE_E);
                }
                break;
            case 3: // and out again
                if (frames == 20)
                    client.TapKey(SDL_SCANCODE_E);
                if (frames > 20 && soldier->mParent == nullptr)
                    next();
                break;
            case 4: { // where he and his eye stand once settled; then the mouse turns his view
                if (frames == 10) {
                    EulerAngles16 angles;
                    camera->GetCamera(exit.eye, angles);
                    exit.at = soldier->mPosition;
                    exit.door = door;
                    const float heading = float(vehicle->mOrientation.z) * 6.2831853f / 16384.0f;
                    const Vector3d d = exit.eye - vehicle->mPosition;
                    exit.eyeAcross = std::fabs(d.x * std::cos(heading) + d.y * std::sin(heading));
                    yawBefore = angles.z;
                }
                if (frames > 10 && frames <= 20)
                    testkit::HeadlessClient::MoveMouse(30, 0);
                if (frames == 30) {
                    Vector3d eye;
                    EulerAngles16 angles;
                    camera->GetCamera(eye, angles);
                    exit.turned = testkit::SoldierAim::Signed(angles.z - yawBefore);
                    walking = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                }
                if (frames == 50) {
                    walking = !testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                    exit.walked =
                        std::hypot(soldier->mPosition.x - exit.at.x, soldier->mPosition.y - exit.at.y);
                    ++current;
                    step = 0;
                    stepFrom = client.frames;
                }
                break;
            }
            }
            return current == visits.size();
        },
        4000, 50);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(current, visits.size()) << "at vehicle " << current << ", step " << step;
    for (size_t i = 0; i < visits.size(); ++i) {
        const Exit& exit = exits[i];
        SCOPED_TRACE(visits[i].guid);
        EXPECT_TRUE(exit.seated);
        // Out at the door: the vehicles' bodies reach a metre from their middle line, the soldier is 0.4
        // wide.
        EXPECT_LT(std::hypot(exit.at.x - exit.door.x, exit.at.y - exit.door.y), 0.5f);
        EXPECT_GT(exit.eyeAcross, 1.3f) << "his eye is in the hull";
        EXPECT_NEAR(exit.eye.z - exit.at.z, 1.55f, 0.1f);
        // The mouse to the right turned the view right (the yaw falls); W walked him on.
        EXPECT_LT(exit.turned, -100);
        EXPECT_GT(exit.walked, 1.0f);
    }
}

// Every text a lesson puts in its popup, from each of the shipped lesson scripts, fits the popup on the
// 1024 by 768 screen: laid out in the popup's text with its font, all its lines are within the text's box,
// the box above the popup's OK button and the popup on the screen, so that no instruction is cut short.
TEST_F(TrainingGroundsOfflineTest, EveryLessonTextFitsItsPopupOnTheScreen)
{
    struct Laid {
        std::string key;
        UIPoint extent;
    };
    std::vector<Laid> laid;
    UIRect screen, popup, box, ok;
    const int code = client.Run(
        "",
        [&] {
            if (!entry.Step(client.clock.ticks) || Current() != "$get")
                return false;
            HUD* hud = VorlaneUI::Get()->GetHud();
            HUDExclamation* exclamation = hud != nullptr ? hud->GetExclamation() : nullptr;
            auto* text = dynamic_cast<UIText*>(testkit::HeadlessClient::Widget("hud.ExclamationHelp.Text"));
            if (exclamation == nullptr || text == nullptr)
                return false;
            screen = hud->GetPage()->GetWorldRect();
            popup = testkit::HeadlessClient::Widget("hud.ExclamationHelp")->GetWorldRect();
            box = text->GetWorldRect();
            ok = testkit::HeadlessClient::Widget("hud.ExclamationHelp.CancelButton")->GetWorldRect();
            for (const char* script : {"training_moving.txt", "training_staging.txt", "training_lesson.txt",
                                       "training_vehicles.txt"}) {
                std::string contents;
                EXPECT_TRUE(DatabaseManager::Instance()->ReadWholeFile(InternedName(script), contents))
                    << script;
                std::istringstream lines(contents);
                for (std::string line; std::getline(lines, line);) {
                    std::istringstream words(line);
                    std::string command, key;
                    if (!(words >> command >> key) || command != "$text_dlg")
                        continue;
                    exclamation->SetTypeSpeed(0);
                    exclamation->SetHelpText(key.c_str());
                    laid.push_back({key, text->GetTextExtent()});
                }
            }
            return true;
        },
        1200, 50);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(screen.Width(), 1024);
    EXPECT_EQ(screen.Height(), 768);
    EXPECT_GE(laid.size(), 20u);
    for (const Laid& text : laid) {
        SCOPED_TRACE(text.key);
        EXPECT_GT(text.extent.y, 0) << "no text laid out";
        EXPECT_LE(text.extent.x, box.Width());
        EXPECT_LE(text.extent.y, box.Height());
    }
    EXPECT_LE(box.bottom, ok.top);
    EXPECT_GE(popup.left, screen.left);
    EXPECT_LE(popup.right, screen.right);
    EXPECT_LE(popup.bottom, screen.bottom);
}
