// What a player does in the running program, each as a short scenario: the program headless in this process
// with its own parts and the loopback world server, the player's soldier zoned onto the training map, and
// then the player's own keys and mouse. Here: get into a buggy, drive it and get out again; see an enemy
// soldier on the radar once he is spotted, and open and close the overhead map; draw a rifle and shoot an
// enemy soldier with the mouse, and see the hit.
#include "support/PlayerAtHandTest.h"

#include "support/VehicleClasses.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "messages/CombatReportMessages.h"
#include "messages/HitMessages.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/WeaponMessages.h"
#include "physics/Physics.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIImage.h"
#include "vlclient/hud/Crosshair.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-capabilities-0123456789";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kEnemyGuid = 301;
constexpr uint16_t kRifleGuid = 310;
constexpr uint16_t kRoundsGuid = 311;
constexpr uint16_t kBuggyGuid = 320;
// The soldier stands on the training map's ground.
const Vector3d kSoldierAt{40.0f, 40.0f, 0.0f};
// Where the others wait until the scenario brings them before the soldier.
const Vector3d kAsideAt{40.0f, 70.0f, 0.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The frame by which the player's soldier stands on the map.
constexpr int kSettledFrame = 20;
// The class of the shipped four-wheeled physics template.
constexpr const char* kBuggy = "two_man_assault_buggy";
constexpr int32_t kOwnEmpire = 0;
constexpr int32_t kEnemyEmpire = 1;
// The slot of the right hip holster, which the key 2 draws from.
constexpr int32_t kRifleSlot = 0;

// The soldier; a rifle whose rounds fly from the eye, aimed through a cone-of-fire crosshair; the buggy on
// the shipped physics, with its driver's seat reached from a mount zone at its centre.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineLiteArmours(adb);
    endtoend::DefineRifle(adb, {"clientfiremode0_crosshair rifle_cone"});
    endtoend::DefineBuggy(adb, kBuggy,
                          {"useradius 10", "mountpoint1_viewpoint 0 1 1.5", "mountzone1_mountpointindexes 1",
                           "mountzone1_location 0 0 0", "trunklocation 0 0 50"});
    return adb;
}

// The create records: the player's soldier of his empire in light armour, with the loaded rifle in his right
// hip holster when asked; a soldier of the other empire, armoured alike, aside when asked; the buggy aside
// when asked.
struct Scene {
    bool rifle = false;
    bool enemy = false;
    bool buggy = false;
};

std::vector<uint8_t> CreateRecords(const Scene& scene)
{
    testkit::DefinitionsFixture definitions(Definitions());
    testkit::TestObjectManager manager(definitions.Database());
    std::vector<const GameObject*> objects;
    auto make = [&](const char* className, uint16_t guid, const Vector3d& at, int32_t empire) {
        GameObject* object = manager.Create(className, guid);
        if (object != nullptr) {
            object->SetPosition(at);
            object->SetEmpire(empire);
            objects.push_back(object);
        }
        return object;
    };
    GameObject* soldier = make("soldier", kSoldierGuid, kSoldierAt, kOwnEmpire);
    if (soldier == nullptr)
        return {};
    static_cast<Avatar*>(soldier)->SetName(u"Able");
    static_cast<Avatar*>(soldier)->SetSex(Avatar::kSexMale);
    static_cast<Avatar*>(soldier)->SetArmorType(Avatar::kArmorLite, 0);
    if (scene.rifle) {
        GameObject* rifle = make("rifle", kRifleGuid, kSoldierAt, kOwnEmpire);
        GameObject* rounds = make("rounds", kRoundsGuid, kSoldierAt, kOwnEmpire);
        if (rifle == nullptr || rounds == nullptr)
            return {};
        rounds->SetQuantity(30);
        if (!soldier->AddChild(rifle, kRifleSlot) || !rifle->AddChild(rounds, 0))
            return {};
    }
    if (scene.enemy) {
        GameObject* enemy = make("soldier", kEnemyGuid, kAsideAt, kEnemyEmpire);
        if (enemy == nullptr)
            return {};
        static_cast<Avatar*>(enemy)->SetName(u"Baker");
        static_cast<Avatar*>(enemy)->SetSex(Avatar::kSexMale);
        static_cast<Avatar*>(enemy)->SetArmorType(Avatar::kArmorLite, 0);
    }
    if (scene.buggy &&
        make(kBuggy, kBuggyGuid, kAsideAt + Vector3d{10.0f, 0.0f, 0.0f}, kOwnEmpire) == nullptr)
        return {};
    std::vector<uint8_t> records;
    for (const GameObject* object : objects)
        endtoend::AppendCreateRecord(records, *object);
    return records;
}

class CapabilitiesInProgramTest : public endtoend::PlayerAtHandTest {
protected:
    void Enter(const Scene& scene) { SetUpPlayer(kToken, Definitions(), kSoldierGuid, CreateRecords(scene)); }

    static HUD* Hud()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetHud() : nullptr;
    }
    // The radar's blips shown in the enemy's colour.
    static int EnemyBlips()
    {
        auto* page = static_cast<UIPage*>(testkit::HeadlessClient::Widget("hud.Radar.MapPage"));
        if (page == nullptr)
            return 0;
        UIObjectList children;
        page->GetChildren(children);
        int count = 0;
        for (UIBaseObject* child : children) {
            if (!child->IsA(UITypeImage))
                continue;
            const auto* blip = static_cast<const UIImage*>(child);
            if (blip->IsVisible() && blip->GetColor() == HUDRadar::kEnemyColor)
                ++count;
        }
        return count;
    }
};

// The soldier stands before the buggy: E at its seat asks the world server, whose answer seats him as the
// driver; W drives it along, and the world server hears the buggy's state; stopped, E asks to get out, and
// the server's answer puts him back on his feet.
// Whether the soldier's body is out of the physics world (false while it is in it, or when he has none).
bool BodyOutOfTheWorld(const GameObject& soldier)
{
    Physics* body = soldier.mClientObject != nullptr ? soldier.mClientObject->GetPhysics() : nullptr;
    return body != nullptr && !body->IsActive() && !body->IsSimulationAllowed();
}

TEST_F(CapabilitiesInProgramTest, EnterDriveAndLeaveAVehicle)
{
    Enter({.buggy = true});
    bool seatedBodyOut = false;
    int afoot = 0;
    std::string seen;
    Vector3d seatedAt;
    Vector3d drivenTo;
    int since = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the buggy stands before the soldier", "E at the buggy's seat asks the world server to mount",
         "the server's answer seats the soldier at the wheel", "W drives the buggy along",
         "released, the buggy comes to rest", "E asks the world server to get out",
         "the server's answer puts the soldier back on his feet"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* buggy = Object(kBuggyGuid);
            if (soldier == nullptr || buggy == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                if (frame == kSettledFrame)
                    PlaceAhead(*buggy, *soldier, 1.5f);
                t.Check(frame > kSettledFrame + 10);
                return;
            }
            if (t.Next() == 5) {
                if (Tap(SDL_SCANCODE_E))
                    t.Check(CountReceived<MountVehicleMessage>(PPT_MOUNTVEHICLE) > 0);
                const Vector3d offset = buggy->mPosition - soldier->mPosition;
                seen = "the buggy at " + std::to_string(offset.x) + " " + std::to_string(offset.y) + " " +
                       std::to_string(offset.z) + " from the soldier at height " +
                       std::to_string(soldier->mPosition.z) + ", the mount prompt " +
                       std::to_string(VorlaneGame::Get() != nullptr ? VorlaneGame::Get()->GetMountPromptCode()
                                                                    : -1);
                return;
            }
            if (t.Next() == 6) {
                if (since++ == 0) {
                    // The server seats him where he asked.
                    ForEachReceived<MountVehicleMessage>(
                        PPT_MOUNTVEHICLE, [&](const MountVehicleMessage& request) {
                            MountVehicleMessage answer(request.GetMountingGuid(), request.GetVehicleGuid(),
                                                       request.GetSeat());
                            client.world.SendRecords({&answer});
                        });
                }
                if (t.Check(soldier->mParent == buggy && static_cast<Vehicle*>(buggy)->IsDriver(soldier))) {
                    since = 0;
                    seatedAt = buggy->mPosition;
                }
                return;
            }
            if (t.Next() == 7) {
                if (since == 10)
                    devicesTook = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true) && devicesTook;
                if (++since == 70) {
                    devicesTook = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false) && devicesTook;
                    drivenTo = buggy->mPosition;
                    t.Check(true);
                    since = 0;
                }
                return;
            }
            if (t.Next() == 8) {
                ClientGameObject* vehicle = buggy->mClientObject;
                if (t.Check(++since > 20 && vehicle != nullptr && vehicle->GetForwardSpeed() < 0.1f)) {
                    since = 0;
                    seatedBodyOut = BodyOutOfTheWorld(*soldier);
                }
                return;
            }
            if (t.Next() == 9) {
                if (Tap(SDL_SCANCODE_E))
                    t.Check(CountReceived<DismountVehicleMessage>(PPT_DISMOUNTVEHICLE) > 0);
                return;
            }
            if (since++ == 0) {
                DismountVehicleMessage answer(kSoldierGuid, 0, 0);
                client.world.SendRecords({&answer});
            }
            if (soldier->mParent == nullptr && ++afoot == 3)
                t.Check(!BodyOutOfTheWorld(*soldier));
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(devicesTook);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; " << seen;
    EXPECT_GT(seatedAt.DistanceSquared(drivenTo), 9.0f) << "the drive moved the buggy";
    EXPECT_TRUE(seatedBodyOut) << "the seat carries the soldier: his own body is out of the world";
    bool stateHeard = false;
    ForEachReceived<VehicleStateMessage>(PPT_VEHICLESTATE, [&](const VehicleStateMessage& state) {
        stateHeard = stateHeard || state.GetState().guid == kBuggyGuid;
    });
    EXPECT_TRUE(stateHeard) << "the world server heard the driven buggy's state";
    std::vector<uint16_t> mounted;
    EXPECT_EQ(ForEachReceived<MountVehicleMessage>(
                  PPT_MOUNTVEHICLE,
                  [&](const MountVehicleMessage& request) {
                      mounted = {request.GetMountingGuid(), request.GetVehicleGuid()};
                  }),
              1u);
    EXPECT_EQ(mounted, (std::vector<uint16_t>{kSoldierGuid, kBuggyGuid}));
    std::vector<uint16_t> dismounted;
    ForEachReceived<DismountVehicleMessage>(PPT_DISMOUNTVEHICLE, [&](const DismountVehicleMessage& request) {
        dismounted.push_back(request.GetGuid());
    });
    EXPECT_EQ(dismounted, std::vector<uint16_t>{kSoldierGuid});
}

// A soldier of the other empire twenty steps ahead stays off the radar while nothing gives him away; once the
// world server reports him spotted by the player, the radar shows him in the enemy's colour. M opens the
// overhead map, and M again closes it.
TEST_F(CapabilitiesInProgramTest, SeeASpottedEnemyOnTheRadarAndOpenAndCloseTheOverheadMap)
{
    Enter({.enemy = true});
    int since = 0;
    int unseenBlips = -1;
    bool tapped = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the enemy, unspotted twenty steps ahead, shows no blip",
         "spotted, the radar shows him in the enemy's colour", "M opens the overhead map",
         "M again closes it"},
        [&](testkit::StepTrace& t) {
            HUD* hud = Hud();
            HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* enemy = Object(kEnemyGuid);
            if (map == nullptr || soldier == nullptr || enemy == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                if (frame == kSettledFrame)
                    PlaceAhead(*enemy, *soldier, 20.0f);
                if (frame == kSettledFrame + 20) {
                    unseenBlips = EnemyBlips();
                    t.Check(true);
                }
                return;
            }
            if (t.Next() == 5) {
                if (since++ == 0) {
                    ObjectDetectedMessage spotted(*soldier, *soldier, 0);
                    spotted.AddDetected(*enemy);
                    client.world.SendRecords({&spotted});
                }
                t.Check(EnemyBlips() == 1);
                return;
            }
            // One tap of M each, down and up again before the map is judged.
            if (!tapped)
                tapped = Tap(SDL_SCANCODE_M);
            if (t.Next() == 6) {
                if (t.Check(tapped && map->IsVisible()))
                    tapped = false;
                return;
            }
            t.Check(tapped && !map->IsVisible());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(devicesTook);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(unseenBlips, 0) << "an enemy soldier is hidden from the radar until spotted";
}

// The player's soldier draws his rifle from its holster (2); a soldier of the other empire stands ten steps
// ahead. The left mouse button fires: the shot's flight and its hit on the enemy reach the world server, and
// the crosshair flashes with the hit.
TEST_F(CapabilitiesInProgramTest, DrawARifleShootAnEnemyWithTheMouseAndSeeTheHit)
{
    Enter({.rifle = true, .enemy = true});
    bool flashed = false;
    Vector3d enemyAt;
    int since = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"2 draws the rifle into the soldier's hands",
         "the left mouse button fires it: the world server hears the shot",
         "the hit on the enemy reaches the world server", "the crosshair flashes with the hit"},
        [&](testkit::StepTrace& t) {
            auto* soldier = static_cast<Avatar*>(Object(kSoldierGuid));
            GameObject* enemy = Object(kEnemyGuid);
            GameObject* rifle = Object(kRifleGuid);
            if (soldier == nullptr || enemy == nullptr || rifle == nullptr)
                return;
            ++frame;
            if (HUD* hud = Hud())
                for (const auto& crosshair : hud->GetCrosshairs())
                    flashed = flashed || (crosshair != nullptr && crosshair->IsFlashActive());
            if (t.Next() == 4) {
                if (frame == kSettledFrame) {
                    PlaceAhead(*enemy, *soldier, 10.0f);
                    enemyAt = enemy->mPosition;
                }
                // Tapped once the soldier stands, and again each two seconds until the rifle is in his hands.
                if (keyFrames > 0 ||
                    (frame >= kSettledFrame && frame % 40 == 0 && soldier->GetHeldObject() != rifle))
                    Tap(SDL_SCANCODE_2);
                t.Check(soldier->GetHeldObject() == rifle && keyFrames == 0);
                return;
            }
            if (t.Next() == 5) {
                // Clicked once the draw is over, and again each two seconds until a shot goes out.
                if (since % 40 == 20)
                    HoldMouseButton(SDL_BUTTON_LEFT, true);
                if (since % 40 == 23)
                    HoldMouseButton(SDL_BUTTON_LEFT, false);
                ++since;
                t.Check(since % 40 > 23 && CountReceived<WeaponFireMessage>(PPT_WEAPONFIRE) > 0);
                return;
            }
            if (t.Next() == 6) {
                t.Check(CountReceived<HitMessage>(PPT_HIT) > 0);
                return;
            }
            t.Check(flashed);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(devicesTook);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    std::vector<uint16_t> targets;
    MessageVector firstHitAt;
    ForEachReceived<HitMessage>(PPT_HIT, [&](const HitMessage& hit) {
        if (targets.empty())
            firstHitAt = hit.GetHitLocation();
        targets.push_back(hit.GetTargetGuid());
    });
    EXPECT_EQ(targets, std::vector<uint16_t>{kEnemyGuid}) << "one shot, one hit on the enemy";
    EXPECT_NEAR(firstHitAt.x, enemyAt.x, 2.0f);
    EXPECT_NEAR(firstHitAt.y, enemyAt.y, 2.0f);
}

} // namespace
