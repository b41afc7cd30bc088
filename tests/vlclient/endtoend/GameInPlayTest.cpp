// The game in play, as a player meets it: the program headless in this process with its own game controller
// and parts, a token login, the world server's zoning onto the training map under a sanctuary's zone name,
// the soldier it names as the player's, and then what the running program reaches: the zone's id, the news
// file's items, the state the soldier reports, a shot that stops where it hits and is reported, and the
// proximity flags and map sounds of the objects around the player, the name under the crosshair, a door the
// map places, and a death and respawn led by the world server.
#include "support/WorldServerTest.h"

#include "support/OneBuildingMap.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Proximity.h"
#include "game_objects/model/ProximityServices.h"
#include "game_objects/model/Weapon.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CharacterMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/HitMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/SpawnMessages.h"
#include "messages/WeaponMessages.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "support/DefinitionsFixture.h"
#include "support/ObjectCreateBytes.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/GlTestDevice.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "testkit/vlclient/SplashEntryReader.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIProgressbar.h"
#include "utils/InternedName.h"
#include "utils/NameTable.h"
#include "utils/Timer.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/MapSounds.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDOKDialog.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/MapContents.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string kToken = "e2e-token-inplay-0123456789abcde";
constexpr const char* kNewsText = "SelectServer.NewsPage.NewsText";
// The training map, zoned onto under the name of the second empire's sanctuary.
constexpr const char* kMap = "map14";
constexpr const char* kZone = "home2";
constexpr int32_t kZoneId = 12;
constexpr uint16_t kSoldierGuid = 300;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
constexpr uint16_t kWeaponGuid = 310;
constexpr uint16_t kAmmoGuid = 311;
// Another player's soldier, further along.
constexpr uint16_t kOtherGuid = 301;
const Vector3d kOtherAt{50.0f, 40.0f, 2.0f};
// A machine that hums, a few steps from the player.
constexpr uint16_t kHummerGuid = 320;
const Vector3d kHummerAt{44.0f, 40.0f, 2.0f};
// A grenade launcher in the soldier's second slot, whose shells burst over an area.
constexpr uint16_t kLauncherGuid = 312;
constexpr uint16_t kShellsGuid = 313;
// A lasher in the soldier's third slot, and one in the other soldier's hands: slow shots that strike the
// enemies around them every half second as they fly.
constexpr uint16_t kLasherGuid = 314;
constexpr uint16_t kLashesGuid = 315;
constexpr uint16_t kOtherLasherGuid = 330;
constexpr uint16_t kOtherLashesGuid = 331;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 700;

// The classes the world server and the client share: the soldier and its armour, a rifle whose rounds fly
// from the eye, and a humming machine.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb;
    adb.Section("soldier")
        .Line("add_resource soldier")
        .Line("add_property soldier type avatar")
        .Line("add_property soldier namevisiblebynamedisplaymanager true");
    adb.Section("trmlite")
        .Line("add_resource trmlite")
        .Line("add_property trmlite armortype lite_armor")
        .Line("add_property trmlite inventory_x_dim 9")
        .Line("add_property trmlite inventory_y_dim 6");
    // The soldier of these scenarios wears no armour, so he has no body whose hand holds a gun: his shots
    // leave from his eye, where the scenarios aim them at what they hit.
    endtoend::DefineRifle(adb, {}, {"spawnprojectileat eye"});
    adb.Section("shell")
        .Line("add_resource shell")
        .Line("add_property shell type projectile")
        .Line("add_property shell initial_velocity 100")
        .Line("add_property shell lifespan 2")
        .Line("add_property shell spawnprojectileat eye")
        .Line("add_property shell damage_type 1")
        .Line("add_property shell damage_radius 30");
    adb.Section("shells")
        .Line("add_resource shells")
        .Line("add_property shells type ammunition")
        .Line("add_property shells projectile shell");
    adb.Section("launcher")
        .Line("add_resource launcher")
        .Line("add_property launcher type weapon")
        .Line("add_property launcher firemode0_ammo_types shells")
        .Line("add_property launcher firemode0_refiretime 200");
    adb.Section("lash")
        .Line("add_resource lash")
        .Line("add_property lash type projectile")
        .Line("add_property lash initial_velocity 2")
        .Line("add_property lash lifespan 3")
        .Line("add_property lash hasgravity false")
        .Line("add_property lash spawnprojectileat eye")
        .Line("add_property lash lasher_projectile true")
        .Line("add_property lash lash_radius 15")
        .Line("add_property lash lash_interval 0.5");
    adb.Section("lashes")
        .Line("add_resource lashes")
        .Line("add_property lashes type ammunition")
        .Line("add_property lashes projectile lash");
    adb.Section("lasher")
        .Line("add_resource lasher")
        .Line("add_property lasher type weapon")
        .Line("add_property lasher firemode0_ammo_types lashes")
        .Line("add_property lasher firemode0_refiretime 200");
    adb.Section("hummer")
        .Line("add_resource hummer")
        .Line("add_property hummer type generic")
        .Line("add_property hummer ambient_sound hum.wav")
        .Line("add_property hummer ambient_sound_maxrange 20");
    return adb;
}

// The world server's object-create records: the soldier with his loaded rifle, launcher and lasher, the
// humming machine and the other player's soldier with his lasher, of the empire given (none by default) and
// where given (further along by default).
std::vector<uint8_t> CreateRecords(int32_t otherEmpire = GameObject::kEmpireNone,
                                   std::u16string_view otherName = {}, const Vector3d& otherAt = kOtherAt)
{
    testkit::DefinitionsFixture definitions(Definitions());
    testkit::TestObjectManager manager(definitions.Database());
    GameObject* soldier = manager.Create("soldier", kSoldierGuid);
    GameObject* rifle = manager.Create("rifle", kWeaponGuid);
    GameObject* rounds = manager.Create("rounds", kAmmoGuid);
    GameObject* hummer = manager.Create("hummer", kHummerGuid);
    GameObject* other = manager.Create("soldier", kOtherGuid);
    GameObject* launcher = manager.Create("launcher", kLauncherGuid);
    GameObject* shells = manager.Create("shells", kShellsGuid);
    GameObject* lasher = manager.Create("lasher", kLasherGuid);
    GameObject* lashes = manager.Create("lashes", kLashesGuid);
    GameObject* otherLasher = manager.Create("lasher", kOtherLasherGuid);
    GameObject* otherLashes = manager.Create("lashes", kOtherLashesGuid);
    if (soldier == nullptr || rifle == nullptr || rounds == nullptr || hummer == nullptr ||
        other == nullptr || launcher == nullptr || shells == nullptr || lasher == nullptr ||
        lashes == nullptr || otherLasher == nullptr || otherLashes == nullptr)
        return {};
    other->SetEmpire(otherEmpire);
    static_cast<Avatar*>(other)->SetName(otherName);
    soldier->SetPosition(kSoldierAt);
    other->SetPosition(otherAt);
    hummer->SetPosition(kHummerAt);
    rounds->SetQuantity(30);
    shells->SetQuantity(5);
    lashes->SetQuantity(5);
    otherLashes->SetQuantity(5);
    if (!soldier->AddChild(rifle, 0) || !rifle->AddChild(rounds, 0) || !soldier->AddChild(launcher, 1) ||
        !launcher->AddChild(shells, 0) || !soldier->AddChild(lasher, 2) || !lasher->AddChild(lashes, 0) ||
        !other->AddChild(otherLasher, 0) || !otherLasher->AddChild(otherLashes, 0))
        return {};
    std::vector<uint8_t> records;
    for (const GameObject* object :
         {soldier, rifle, rounds, launcher, shells, lasher, lashes, hummer, other, otherLasher, otherLashes})
        endtoend::AppendCreateRecord(records, *object);
    return records;
}

class GameInPlayTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.zone = kZone;
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = CreateRecords();
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }

    // Runs the program until the player's soldier is in the world, then the play's frames until it answers
    // true; the steps reached.
    testkit::StepTrace Run(const std::vector<std::string>& playSteps,
                           const std::function<void(testkit::StepTrace&)>& play)
    {
        return RunInWorld(entry, playSteps, play, kMaxFrames, kFrameMs);
    }

    // The news items are in their page's data source by the time the world list shows, and the first one's
    // text on the page.
    void OnEntryFrame() override
    {
        if (newsItems != 0 || ShownWorldList() == nullptr)
            return;
        newsItems = NewsItemCount();
        if (auto* text = static_cast<UIText*>(VorlaneUI::Get()->FindObject(kNewsText, UITypeText)))
            newsText = text->GetText();
    }

    static size_t NewsItemCount()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        auto* news = ui != nullptr
                         ? static_cast<UIDataSource*>(ui->FindObject("Datasources.News", UITypeDataSource))
                         : nullptr;
        return news != nullptr ? news->GetChildCount() : 0;
    }

    // Runs the program until the player is in the world, then aims him (when asked) and fires his rifle once,
    // and runs on until the shot's hit reaches the world server; the steps reached.
    testkit::StepTrace FireRifleUntilHit(const std::string& target, const std::function<void(Avatar&)>& aim = {})
    {
        return Run({"the player fires his rifle at " + target, "the hit reaches the world server"},
                   [&](testkit::StepTrace& steps) {
                       GameObjectManager* objects = GameObjectManager::Instance();
                       GameObject* rifle = objects != nullptr ? objects->GetObject(kWeaponGuid) : nullptr;
                       Avatar* soldier = Soldier();
                       if (rifle == nullptr || soldier == nullptr)
                           return;
                       if (steps.Next() == 4) {
                           if (aim)
                               aim(*soldier);
                           rifle->RaiseEvent(kEventWeaponShotFired);
                           steps.Check(true);
                           return;
                       }
                       steps.Check(Received(PPT_HIT));
                   });
    }

    // Reads the first hit message the world server received (one that names no target reads as not valid, its
    // target guid 0); false without one.
    bool ReadFirstHit(HitMessage& hit)
    {
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            if (!packet.empty() && packet[0] == PPT_HIT) {
                hit.UnpackFrom(packet.data(), packet.size());
                return true;
            }
        }
        return false;
    }

    // The states of the player's soldier the client has sent.
    std::vector<PlayerStateMessage::State> ReportedStates() const
    {
        return WorldServerTest::ReportedStates(kSoldierGuid);
    }

    // Each spawn request the world server received, in order, handed to the visitor once it reads.
    template <typename Visitor> void ForEachSpawnRequest(Visitor&& visit) const
    {
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            SpawnRequestMessage message;
            if (!packet.empty() && packet[0] == PPT_SPAWNREQUEST &&
                message.UnpackFrom(packet.data(), packet.size()))
                visit(static_cast<const SpawnRequestMessage&>(message));
        }
    }

    static Avatar* Soldier()
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        GameObject* soldier = objects != nullptr ? objects->GetObject(kSoldierGuid) : nullptr;
        return soldier != nullptr && soldier->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(soldier)
                                                                              : nullptr;
    }

    Entry entry;
    size_t newsItems = 0;
    UIString newsText;
};

TEST_F(GameInPlayTest, TheZoneTableGivesTheZoneItsIdAndTheNewsFileFillsItsPage)
{
    // More fresh names than the name table keeps unsorted: the finished map load merges them.
    for (size_t i = 0; i <= NameTable::kCompactThreshold; ++i)
        InternedName::Make(("zone.test.name." + std::to_string(i)).c_str());
    ASSERT_GT(NameTable::Instance().TreeSize(), NameTable::kCompactThreshold);
    int32_t zoneId = -1;
    bool sanctuary = false;
    size_t hotSpots = 0;
    const testkit::StepTrace trace = Run(
        {"the controller knows the zone", "the zone data holds the world server's hot spots"},
        [&](testkit::StepTrace& steps) {
            VorlaneGame* game = VorlaneGame::Get();
            if (steps.Next() == 4) {
                zoneId = game->GetZoneId();
                sanctuary = game->IsInSanctuary();
                // No continent map is installed beside the training map: the zone data still takes the
                // hot spots the world server marks.
                HotspotUpdateMessage marked(static_cast<uint32_t>(kZoneId));
                marked.AddHotSpot(1000.0f, 2000.0f);
                marked.AddHotSpot(3000.0f, 4000.0f);
                client.world.SendRecords({&marked});
                steps.Check(true);
                return;
            }
            const ClientZoneDataManager::HotSpotRecord* record =
                ClientZoneDataManager::Instance()->FindHotSpotRecord(kZoneId);
            hotSpots = record != nullptr ? record->points.size() : 0;
            steps.Check(hotSpots == 2);
        });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(zoneId, kZoneId);
    EXPECT_TRUE(sanctuary);
    EXPECT_EQ(hotSpots, 2u);
    EXPECT_LE(NameTable::Instance().TreeSize(), NameTable::kCompactThreshold);
    // The map's building paths were extracted: their listing is written beside the program.
    EXPECT_TRUE(std::filesystem::exists(client.dir.File("path.txt")));
    // The shipped news file has items, each a row of the world list page's news, the first shown.
    EXPECT_GT(newsItems, 0u);
    EXPECT_FALSE(newsText.empty());
}

TEST_F(GameInPlayTest, TheReportedStateCarriesTheCrouchTheJumpAndTheViewAngles)
{
    constexpr int32_t kPitch = 600;
    constexpr int32_t kYaw = 1500;
    PlayerStateMessage::State turned;
    const testkit::StepTrace trace =
        Run({"the player crouches, jumps and turns", "the world server hears it"},
            [&](testkit::StepTrace& steps) {
                Avatar* soldier = Soldier();
                if (soldier == nullptr)
                    return;
                // No ground lies under the soldier in this world, so he would count as airborne, and an
                // airborne soldier cannot crouch: each frame stands him as a landing would.
                soldier->SetTimedFlag(false);
                if (steps.Next() == 4) {
                    // The crouch toggle's key crouches him; the jump and the view are set on the soldier.
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_C, true);
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_C, false);
                    soldier->mFlags |= GameObject::kFlagAnchored;
                    soldier->SetViewAngles(0, kPitch, kYaw);
                    steps.Check(true);
                    return;
                }
                for (const PlayerStateMessage::State& state : ReportedStates()) {
                    if (steps.Check(state.crouched && state.jumping)) {
                        turned = state;
                        break;
                    }
                }
            });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(turned.crouched);
    EXPECT_TRUE(turned.jumping);
    // The first look angle is the pitch; the body takes the turn at once, so the heading carries the yaw and
    // the head's own yaw is 0. Both on the message's grids.
    EXPECT_NE(turned.look1, 0);
    EXPECT_NEAR(turned.look1, kPitch, 128);
    EXPECT_EQ(turned.look2, 0);
    EXPECT_NEAR(turned.heading, kYaw, 128);
}

TEST_F(GameInPlayTest, AShotAtAnotherSoldierStopsAtHimAndItsHitReachesTheWorldServer)
{
    // The player looks along +x, where the other soldier stands ten units away.
    const testkit::StepTrace trace = FireRifleUntilHit("the other soldier");
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The shot told the server of its flight, and its hit names the soldier and lies at him, not where two
    // seconds at 100 units a second would have taken it.
    EXPECT_TRUE(Received(PPT_WEAPONFIRE));
    HitMessage hit;
    ASSERT_TRUE(ReadFirstHit(hit));
    EXPECT_EQ(hit.GetTargetGuid(), kOtherGuid);
    const MessageVector& at = hit.GetHitLocation();
    EXPECT_GT(at.x, kOtherAt.x - 2.0f);
    EXPECT_LT(at.x, kOtherAt.x + 1.0f);
    EXPECT_NEAR(at.y, kOtherAt.y, 1.0f);
}

TEST_F(GameInPlayTest, AShotIntoACrateStopsAtItsFaceAndItsHitReachesTheWorldServer)
{
    // The player stands 20 units west of the map's first crate (8 wide), looking east at it.
    const Vector3d crate = TrainingMapWriter::CratePositions().front();
    const Vector3d standAt = crate + Vector3d{-20.0f, 0.0f, 2.0f};
    const testkit::StepTrace trace = FireRifleUntilHit("the crate", [&](Avatar& soldier) {
        soldier.SetPosition(standAt);
        soldier.SetViewAngles(0, 0, 0);
    });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The hit names no object; the shot's last state tells where it stopped.
    HitMessage hit;
    ASSERT_TRUE(ReadFirstHit(hit));
    EXPECT_EQ(hit.GetTargetGuid(), 0) << "no object: the map's crate";
    MessageVector at;
    uint16_t stoppedAt = 0xFFFF;
    bool stopReported = false;
    for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
        ProjectileStateMessage state;
        if (!packet.empty() && packet[0] == PPT_PROJECTILESTATE && state.UnpackFrom(packet.data(), packet.size()) &&
            state.GetHit()) {
            at = state.GetPosition();
            stoppedAt = state.GetHitGuid();
            stopReported = true;
        }
    }
    ASSERT_TRUE(stopReported);
    EXPECT_EQ(stoppedAt, 0);
    EXPECT_NEAR(at.x, crate.x - 4.0f, 0.5f) << "the crate's west face";
    EXPECT_NEAR(at.y, crate.y, 1.0f);
}

TEST_F(GameInPlayTest, AShellBurstingAtAnotherSoldierIsSplashTestedAndItsSplashReachesTheWorldServer)
{
    // The shell flies along +x into the other soldier; its burst is tested against the soldiers around it.
    const testkit::StepTrace trace =
        Run({"the player fires his launcher at the other soldier", "the splash reaches the world server"},
            [&](testkit::StepTrace& steps) {
                GameObjectManager* objects = GameObjectManager::Instance();
                GameObject* launcher = objects != nullptr ? objects->GetObject(kLauncherGuid) : nullptr;
                if (launcher == nullptr)
                    return;
                if (steps.Next() == 4) {
                    launcher->RaiseEvent(kEventWeaponShotFired);
                    steps.Check(true);
                    return;
                }
                steps.Check(Received(PPT_SPLASHHIT));
            });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The splash names the soldier hit directly and lies at him; a burst is no plain hit.
    EXPECT_FALSE(Received(PPT_HIT));
    SplashHitMessage splash;
    std::vector<SplashEntry> entries;
    for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
        if (!packet.empty() && packet[0] == PPT_SPLASHHIT &&
            splash.UnpackFrom(packet.data(), packet.size())) {
            entries = testkit::ReadSplashEntries(packet);
            break;
        }
    }
    EXPECT_EQ(splash.GetDirectTargetGuid(), kOtherGuid);
    const MessageVector& at = splash.GetHitLocation();
    EXPECT_GT(at.x, kOtherAt.x - 2.0f);
    EXPECT_LT(at.x, kOtherAt.x + 1.0f);
    EXPECT_NEAR(at.y, kOtherAt.y, 1.0f);
    // The player's own soldier, ten units back in the open, is reached by the burst's rays; the soldier hit
    // directly is not tested again.
    std::vector<uint16_t> reached;
    for (const SplashEntry& entry : entries)
        reached.push_back(entry.guid);
    EXPECT_EQ(reached, std::vector<uint16_t>{kSoldierGuid});
}

TEST_F(GameInPlayTest, ALasherShotReportsEachPulseAtAnEnemyAndAnEnemysLasherKnowsItsShooter)
{
    // The other soldier is of another empire. The player's slow lasher shot flies along +x toward him and
    // stops short of him; the world server then launches the other soldier's lasher beside the player.
    entry.createRecords = CreateRecords(GameObject::kEmpireNC);
    struct Lash {
        uint16_t source;
        uint16_t target;
        uint16_t projectile;
        MessageVector at;
    };
    const auto receivedLashes = [&] {
        std::vector<Lash> found;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            LashMessage lash;
            if (!packet.empty() && packet[0] == PPT_LASH && lash.UnpackFrom(packet.data(), packet.size()))
                found.push_back({lash.GetSourceGuid(), lash.GetTargetGuid(), lash.GetProjectileGuid(),
                                 lash.GetHitLocation()});
        }
        return found;
    };
    std::vector<Lash> lashes;
    int32_t remoteShooter = -1;
    uint32_t remoteStarted = 0;
    const testkit::StepTrace trace = Run(
        {"the player fires his lasher toward the other soldier", "three pulses reach the world server",
         "the world server launches the other soldier's lasher", "that lasher finds its shooter"},
        [&](testkit::StepTrace& steps) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* lasher = objects != nullptr ? objects->GetObject(kLasherGuid) : nullptr;
            if (lasher == nullptr)
                return;
            if (steps.Next() == 4) {
                lasher->RaiseEvent(kEventWeaponShotFired);
                steps.Check(true);
                return;
            }
            if (steps.Next() == 5) {
                lashes = receivedLashes();
                steps.Check(lashes.size() >= 3);
                return;
            }
            if (steps.Next() == 6) {
                ProjectileLaunchMessage launch(kOtherLasherGuid, {45.0f, 40.0f, 3.0f}, {0, 0, 4096}, 0, {});
                remoteStarted = Timer::Instance()->GetMilliseconds();
                steps.Check(client.world.SendRecords({&launch}));
                return;
            }
            // The enemy's shot has no guid; the weapon that launched it controls it.
            GameObject* otherLasher = objects->GetObject(kOtherLasherGuid);
            for (GameObject* shot :
                 otherLasher != nullptr ? otherLasher->mControlledObjects : std::vector<GameObject*>{}) {
                auto* flying = shot->IsKindOf(kGameObjectTypeProjectile)
                                   ? static_cast<ClientProjectile*>(shot->mClientObject)
                                   : nullptr;
                if (shot->GetGuid() == 0 && flying != nullptr && flying->GetShooterGuid() >= 0)
                    remoteShooter = flying->GetShooterGuid();
            }
            // A few pulses' time after the launch, so that any lash of the enemy's shot would have been sent.
            steps.Check(remoteShooter >= 0 && Timer::Instance()->GetMilliseconds() - remoteStarted > 1500);
        });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // Each pulse of the player's shot names the player as its shooter and the other soldier as the one
    // lashed, from where the shot then was: on its way along +x, a new place each pulse.
    ASSERT_GE(lashes.size(), 3u);
    for (size_t i = 0; i < lashes.size(); ++i) {
        EXPECT_EQ(lashes[i].source, kSoldierGuid) << i;
        EXPECT_EQ(lashes[i].target, kOtherGuid) << i;
        EXPECT_EQ(lashes[i].projectile, lashes[0].projectile) << i;
        EXPECT_NEAR(lashes[i].at.y, kSoldierAt.y, 0.5f) << i;
        if (i > 0) {
            EXPECT_GT(lashes[i].at.x, lashes[i - 1].at.x) << i;
        }
    }
    EXPECT_NE(lashes[0].projectile, 0);
    EXPECT_LT(lashes.back().at.x, kOtherAt.x);
    // The enemy's shot learns its shooter through the weapon that launched it; his own client reports its
    // lashes, so this one sends none, though the player's soldier is in its reach.
    EXPECT_EQ(remoteShooter, kOtherGuid);
    for (const Lash& lash : receivedLashes())
        EXPECT_NE(lash.source, kOtherGuid);
}

TEST_F(GameInPlayTest, TheObjectsAroundThePlayerCarryTheirProximityFlagsAndTheirSoundsPlayNearThem)
{
    // The program plays through the recording library, whose 3D voices stand for what is heard; the 3D
    // sample set holds the machine's hum.
    platform::RecordingSoundLibrary library;
    client.soundLibrary = &library;
    client.dir.Write("3dsounds.wav", std::string(4000, '\x10'));
    client.dir.Write("3dsounds.idx", "hum.wav 0 2000 22050 16\n");
    bool hummerFound = false;
    uint16_t emitterOwner = 0;
    int humsNear = 0;
    const testkit::StepTrace trace =
        Run({"a range search finds the humming machine", "the map sounds give it an emitter",
             "its hum plays near the player", "the player walks far away", "the hum stops"},
            [&](testkit::StepTrace& steps) {
                Engine3d* engine = Engine3d::Get();
                if (steps.Next() == 4 && engine != nullptr) {
                    int32_t count = 0;
                    const SpherePackContext* found =
                        engine->QuerySpherePacks(kSoldierAt, 20.0f, kProximityExtra, count, 0);
                    for (int32_t i = 0; found != nullptr && i < count; ++i)
                        hummerFound = hummerFound || found[i].guid == kHummerGuid;
                    steps.Check(hummerFound);
                    return;
                }
                if (steps.Next() == 5) {
                    VorlaneGame* game = VorlaneGame::Get();
                    MapSounds* sounds = game != nullptr ? game->GetMapSounds() : nullptr;
                    for (int i = 0; sounds != nullptr && i < MapSounds::kEmitterCount; ++i) {
                        if (sounds->Emitter(i).positional)
                            emitterOwner = sounds->Emitter(i).ownerGuid;
                    }
                    steps.Check(emitterOwner != 0);
                    return;
                }
                if (steps.Next() == 6) {
                    humsNear = library.PlayingSampleCount();
                    steps.Check(humsNear > 0);
                    return;
                }
                if (steps.Next() == 7) {
                    Avatar* soldier = Soldier();
                    if (soldier != nullptr) {
                        soldier->SetPosition(Vector3d{kSoldierAt.x + 100.0f, kSoldierAt.y, kSoldierAt.z});
                        steps.Check(true);
                    }
                    return;
                }
                steps.Check(library.PlayingSampleCount() == 0);
            });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(hummerFound);
    EXPECT_EQ(emitterOwner, kHummerGuid);
    EXPECT_EQ(humsNear, 1);
}

// The player's death and respawn as the world server leads him through it: bound to a mobile base, he dies
// and the release menu counts down; offered the respawn, he picks the base's marker on the map, which asks
// the world server to respawn him there; the server takes it and the map counts the wait down; alive again,
// the map leaves its respawn modes and closes.
TEST_F(GameInPlayTest, ARespawnPickedOnTheMapIsAskedForAndItsWaitCountedDownThere)
{
    const MessageVector at{kSoldierAt.x, kSoldierAt.y, kSoldierAt.z};
    // The base stands well away from where the soldier fell: its marker is a spot of its own on the map.
    constexpr int32_t kBaseKind = 1;
    const Vector3d baseAt{kSoldierAt.x + 400.0f, kSoldierAt.y + 300.0f, kSoldierAt.z};
    constexpr const char* kMapWidget = "hud.OverheadMap.MapWindow.OverheadMap";
    constexpr const char* kCountdown = "hud.OverheadMap.MapWindow.RespawnProgress.RespawnCountdown";
    int32_t releaseTotal = 0;
    bool clicked = false;
    int framesSinceSelection = 0;
    std::vector<int32_t> options;
    float countdownAtStart = -1.0f;
    float countdownLater = -1.0f;
    const auto map = [] {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr && ui->GetHud() != nullptr ? ui->GetHud()->GetOverheadMap() : nullptr;
    };
    const auto countdown = [&] {
        const UIWidget* page = testkit::HeadlessClient::Widget(kCountdown);
        auto* bar = static_cast<UIProgressbar*>(VorlaneUI::Get()->FindObject(
            (std::string(kCountdown) + ".RespawnProgress").c_str(), UITypeProgressbar));
        return page != nullptr && page->IsVisible() && bar != nullptr ? bar->GetProgress() : -1.0f;
    };
    const testkit::StepTrace trace = Run(
        {"bound to a base, the soldier dies: the release menu counts down",
         "offered the respawn, the map shows the base's marker",
         "his click on the marker asks the world server to respawn him at the base",
         "the server takes it: the map counts the wait down",
         "alive again: the map leaves its respawn modes and closes"},
        [&](testkit::StepTrace& steps) {
            HUDOverheadMap* overhead = map();
            HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
            HUDRespawnMenu* release = hud != nullptr ? hud->GetRespawnMenu() : nullptr;
            if (overhead == nullptr || release == nullptr)
                return;
            switch (steps.Next()) {
            case 4:
                if (releaseTotal == 0) {
                    BindPlayerInfo bind;
                    bind.action = 1;
                    bind.locationName = "ams";
                    bind.bound = true;
                    bind.bindType = kBaseKind;
                    bind.dataA = kZoneId;
                    bind.position = {baseAt.x, baseAt.y, baseAt.z};
                    BindPlayerMessage bound(bind);
                    AvatarDeadStateMessage dead(AvatarDeadStateMessage::kDead, 10000, 9000, at, 0);
                    if (client.world.SendRecords({&bound, &dead}))
                        releaseTotal = -1;
                }
                if (steps.Check(release->IsVisible() && release->GetTotal() == 10000)) {
                    releaseTotal = release->GetTotal();
                    AvatarDeadStateMessage choose(AvatarDeadStateMessage::kRespawnSelection, 0, 0, at, 0);
                    client.world.SendRecords({&choose});
                }
                break;
            case 5:
                steps.Check(VorlaneUI::Get()->IsMapViewShown() &&
                            (overhead->GetModes() & HUDOverheadMap::kModeRespawnSelection) != 0);
                break;
            case 6: {
                // The map has drawn a few frames before the player's click.
                OverheadMap* widget = OverheadMap::FromWidget(testkit::HeadlessClient::Widget(kMapWidget));
                if (!clicked && ++framesSinceSelection > 5 && widget != nullptr) {
                    OverlayPoint screen;
                    widget->MapToScreen({baseAt.x, baseAt.y}, screen);
                    testkit::HeadlessClient::ClickAt(int32_t(std::lround(screen.x)),
                                                     int32_t(std::lround(screen.y)));
                    clicked = true;
                }
                size_t requests = 0;
                ForEachSpawnRequest([&](const SpawnRequestMessage&) { ++requests; });
                if (steps.Check(requests > 0)) {
                    AvatarDeadStateMessage wait(AvatarDeadStateMessage::kRespawnWait, 5000, 2000, at, 0);
                    client.world.SendRecords({&wait});
                }
                break;
            }
            case 7:
                // The bar shows the wait from the map's first tick in its countdown form.
                if (countdownAtStart <= 0.0f)
                    countdownAtStart = countdown();
                countdownLater = countdown();
                // Waited on by the frames the HUD's clock runs, the bar goes down from two fifths.
                if (steps.Check((overhead->GetModes() & HUDOverheadMap::kModeRespawnWait) != 0 &&
                                countdownAtStart > 0.0f && countdownLater < countdownAtStart)) {
                    AvatarDeadStateMessage alive(AvatarDeadStateMessage::kAlive, 0, 0, at, 0);
                    client.world.SendRecords({&alive});
                }
                break;
            default:
                steps.Check(!VorlaneUI::Get()->IsMapViewShown() &&
                            (overhead->GetModes() & (HUDOverheadMap::kModeRespawnSelection |
                                                     HUDOverheadMap::kModeRespawnWait)) == 0 &&
                            !release->IsVisible());
                break;
            }
        });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << ": countdown " << countdownAtStart << " then "
                                << countdownLater;
    EXPECT_EQ(releaseTotal, 10000);
    ForEachSpawnRequest([&](const SpawnRequestMessage& request) { options.push_back(request.GetSpawnOption()); });
    EXPECT_EQ(options, std::vector<int32_t>{kBaseKind});
    EXPECT_LE(countdownAtStart, 0.4f);
    EXPECT_GT(countdownLater, 0.0f);
}

// The character pane and a message of the escape menu belong to the map they were opened on: when the world
// server loads a map, both close.
TEST_F(GameInPlayTest, AMapLoadClosesTheCharacterPaneAndTheEscapeMenusMessage)
{
    bool loadSent = false;
    const testkit::StepTrace trace = Run(
        {"the character pane and a message of the escape menu show",
         "the world server loads the map again: both close"},
        [&](testkit::StepTrace& steps) {
            HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
            HUDEscapeMenu* menu = hud != nullptr ? hud->GetEscapeMenu() : nullptr;
            if (menu == nullptr)
                return;
            const HUDOKDialog* message = HUDEscapeMenu::GetMessageDialog();
            if (steps.Next() == 4) {
                if (!hud->IsCharacterPaneVisible())
                    hud->ShowCharacterPane();
                if (message == nullptr)
                    menu->ShowMessage(u"Recall refused.");
                steps.Check(hud->IsCharacterPaneVisible() && message != nullptr && message->IsVisible());
                return;
            }
            if (!loadSent) {
                LoadMapMessage load(entry.map.c_str(), entry.zone.c_str(), 1, 2, false, 0, 0);
                loadSent = client.world.SendRecords({&load});
            }
            steps.Check(!hud->IsCharacterPaneVisible() && message == nullptr);
        });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
}

TEST_F(GameInPlayTest, AnEnemyAheadIsInSightAndTheNiceLevelSleepsOnTheProgramsClock)
{
    // The other soldier, ten units ahead along the player's view, is of another empire; the user's options
    // ask for a 40 ms rest each frame.
    entry.createRecords = CreateRecords(GameObject::kEmpireNC);
    client.dir.Write("user_options.lst", "setoption \"nice level\" \"0.04\"\n");
    constexpr uint32_t kInLineOfSight = 0x20000;
    const testkit::StepTrace trace = Run({"the other soldier is in sight"}, [&](testkit::StepTrace& steps) {
        GameObjectManager* objects = GameObjectManager::Instance();
        GameObject* other = objects != nullptr ? objects->GetObject(kOtherGuid) : nullptr;
        // The line of sight is the engine's ray from the player's eye to the soldier's.
        if (other != nullptr && other->mClientObject != nullptr)
            steps.Check((other->mClientObject->GetClientFlags() & kInLineOfSight) != 0);
    });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_NE(std::find(client.clock.sleeps.begin(), client.clock.sleeps.end(), 40u), client.clock.sleeps.end());
    // No voice backend exists here: the voice client says so once it tried the platform's control.
    EXPECT_NE(client.Log("client_info.log").find("voice chat is off: the voice control is unavailable"),
              std::string::npos);
}

TEST_F(GameInPlayTest, AnotherPlayersSoldierShowsItsNamePlateAboveItsHead)
{
    bool plate = false;
    Vector3d offset;
    const testkit::StepTrace trace =
        Run({"the other soldier is in the world"}, [&](testkit::StepTrace& steps) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* other = objects != nullptr ? objects->GetObject(kOtherGuid) : nullptr;
            if (other == nullptr || other->mClientObject == nullptr)
                return;
            plate = other->mClientObject->HasNamePlate();
            offset = other->mClientObject->GetNamePlateOffset();
            steps.Check(true);
        });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(plate);
    // A standing soldier's name floats 2.1 above its feet.
    EXPECT_FLOAT_EQ(offset.z, 2.1f);
}

TEST_F(GameInPlayTest, ASoldierOfTheSameEmpireAheadIsNamedUnderTheCrosshair)
{
    // The other soldier, ten units ahead along the player's view, carries a name and stands in the player's
    // empire: the crosshair's probe hits him and the HUD names him with his distance.
    entry.createRecords = CreateRecords(GameObject::kEmpireNone, u"Halvard");
    UIString named;
    const testkit::StepTrace trace = Run({"the HUD names the soldier ahead"}, [&](testkit::StepTrace& steps) {
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        if (hud == nullptr)
            return;
        named = hud->GetTargetName();
        steps.Check(named.find(u"Halvard") != UIString::npos);
    });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The shipped string table's line: the name, then the distance from the player's eye to the soldier's
    // feet, ten units ahead and a little below.
    const std::string line(named.begin(), named.end());
    EXPECT_EQ(line.substr(0, 8), "Halvard ") << line;
    EXPECT_NE(line.find("[10."), std::string::npos) << line;
}

// A building beside the start whose mesh system places a hatch as one of its items, written by our own mesh
// and map writers: the map makes the hatch a door over its placed mesh state, and the world server's state
// messages open and close that mesh state in the running engine.
const Vector3d kLodgeAt{60.0f, 40.0f, 0.0f};

testkit::AdbWriter LodgeDefinitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("lodge").Line("add_resource lodge").Line("add_property lodge type building");
    adb.Section("hatch").Line("add_resource hatch").Line("add_property hatch type door");
    return adb;
}

// "hatch.msh", a slab, and "lodge.msh", a box whose portal system places the hatch on its west wall; the
// map's contents then place the lodge beside the start, on the training map's grass.
bool WriteLodge(const std::string& folder)
{
    return endtoend::WriteOneBuildingMap(folder, "lodge", kLodgeAt, [](ColouredMeshBuilder& builder) {
        bool meshes = builder.Begin("hatch");
        builder.Box(TrainingMapWriter::kCrateMaterial, {-0.2f, -1, 0}, {0.2f, 1, 3}, 0xFF806040);
        meshes = meshes && builder.End() && builder.Begin("lodge", true);
        builder.Box(TrainingMapWriter::kCrateMaterial, {0, -5, 0}, {10, 5, 5}, TrainingMapWriter::kCrateColour,
                    "cdbox_lodge");
        builder.Item("hatch_door", "hatch", {0, 0, 0});
        return meshes && builder.End();
    });
}

class MapDoorInPlayTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords =
            endtoend::CreateRecords(LodgeDefinitions(), {{"soldier", kSoldierGuid, kSoldierAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, LodgeDefinitions(), WriteLodge);
    }

    // The door of the lodge beside the start, once the map made it (the training map repeats its tile, and
    // each copy of the lodge has its own door).
    static GameObject* PlacedDoor()
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        std::vector<GameObject*> doors;
        if (objects != nullptr)
            objects->GetObjectsOfType(kGameObjectTypeDoor, doors);
        for (GameObject* door : doors)
            if (std::fabs(door->mPosition.x - kLodgeAt.x) < 1.0f &&
                std::fabs(door->mPosition.y - kLodgeAt.y) < 1.0f)
                return door;
        return nullptr;
    }

    Entry entry;
};

TEST_F(MapDoorInPlayTest, TheWorldServersStateMessagesOpenAndCloseTheMapsDoor)
{
    EngineHandle* meshState = nullptr;
    uint16_t doorGuid = 0;
    bool closedAtFirst = false;
    bool opened = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the map's hatch is a door over its placed mesh state", "the door's open state opens it",
         "the door's closed state closes it"},
        [&](testkit::StepTrace& steps) {
            Engine3d* engine = Engine3d::Get();
            if (engine == nullptr)
                return;
            if (meshState == nullptr) {
                GameObject* door = PlacedDoor();
                if (door == nullptr || door->mClientObject == nullptr ||
                    door->mClientObject->GetEngineMeshState() == nullptr)
                    return;
                meshState = door->mClientObject->GetEngineMeshState();
                doorGuid = door->GetGuid();
                closedAtFirst = engine->IsMeshStateClosed(meshState);
                steps.Check(true);
                GenericObjectStateMessage open(doorGuid, Door::kCommandOpen);
                client.world.SendRecords({&open});
                return;
            }
            if (!opened) {
                opened = steps.Check(engine->IsMeshStateOpen(meshState));
                GenericObjectStateMessage close(doorGuid, Door::kCommandClose);
                if (opened)
                    client.world.SendRecords({&close});
                return;
            }
            steps.Check(engine->IsMeshStateClosed(meshState));
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(closedAtFirst);
    EXPECT_NE(doorGuid, 0);
}


// The same world with the program's window (SDL's offscreen driver over Mesa): the frame read back from the
// GL device.
class GameInPlayOnGlTest : public GameInPlayTest {
protected:
    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    void SetUp() override
    {
        GameInPlayTest::SetUp();
        client.headless = false;
    }
};

TEST_F(GameInPlayOnGlTest, AnotherPlayersSoldierAheadHasHisNamePlateDrawnInTheFrame)
{
    // The other soldier, ten units ahead and of the player's empire, carries a name: his plate is drawn in
    // the own empire's green above him, small at that distance and blended into the sky behind it.
    entry.createRecords = CreateRecords(GameObject::kEmpireNone, u"Halvard");
    testkit::ProgramScreen picture;
    int framesInWorld = 0;
    const testkit::StepTrace trace = Run({"the frame is read back"}, [&](testkit::StepTrace& steps) {
        GameObjectManager* objects = GameObjectManager::Instance();
        if (objects == nullptr || objects->GetObject(kOtherGuid) == nullptr || ++framesInWorld < 5)
            return;
        steps.Check(picture.Read());
    });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        picture.Keep(keep);
    // Pixels of the sky above the middle of the view turned towards the plate's green: more green, less blue
    // (the white target line under the crosshair keeps its blue).
    const auto greener = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        const uint32_t sky = TrainingMapWriter::kSkyColour;
        const int skyGreen = int((sky >> 8) & 0xFF);
        const int skyBlue = int(sky & 0xFF);
        int count = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                const uint32_t p = picture.At(uint32_t(x), uint32_t(y));
                const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
                if (green >= skyGreen + 20 && blue <= skyBlue - 20 && red <= 100)
                    ++count;
            }
        return count;
    };
    const int32_t w = int32_t(picture.width);
    const int32_t h = int32_t(picture.height);
    ASSERT_GT(w, 0);
    // The plate is in the middle band above the horizon; the sky's upper quarter has nothing of it.
    EXPECT_GT(greener(w / 4, h / 4, w - w / 4, h / 2 - 8), 10);
    EXPECT_EQ(greener(w / 4, 0, w - w / 4, h / 4), 0);
}

TEST_F(GameInPlayOnGlTest, ASoldierWhereThePlayerStandsDrawsNoPlateOverHisHead)
{
    // The other soldier, of the player's empire, is made where the player stands: his plate's
    // anchor lies half a metre over the player's eye. The player looks up as far as he can: the sky above
    // the crosshair's own label holds nothing, where a plate scaled by its nearness would spread over it.
    entry.createRecords = CreateRecords(GameObject::kEmpireNone, u"Halvard", kSoldierAt);
    constexpr int32_t kLookUp = -4096;
    testkit::ProgramScreen picture;
    int framesLookingUp = 0;
    const testkit::StepTrace trace = Run({"the frame is read back"}, [&](testkit::StepTrace& steps) {
        GameObjectManager* objects = GameObjectManager::Instance();
        Avatar* soldier = Soldier();
        if (objects == nullptr || soldier == nullptr || objects->GetObject(kOtherGuid) == nullptr)
            return;
        soldier->SetViewAngles(0, kLookUp, 0);
        if (++framesLookingUp >= 5)
            steps.Check(picture.Read());
    });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        picture.Keep(keep);
    const int32_t w = int32_t(picture.width);
    const int32_t h = int32_t(picture.height);
    ASSERT_GT(w, 0);
    // The middle third across (clear of the HUD's buttons and map), down to above the crosshair's label.
    int unlike = 0;
    for (int32_t y = 0; y < h / 2 - 64; ++y)
        for (int32_t x = w / 3; x < w - w / 3; ++x)
            if (!testkit::Near(picture.At(uint32_t(x), uint32_t(y)), TrainingMapWriter::kSkyColour, 24))
                ++unlike;
    EXPECT_EQ(unlike, 0) << "pixels of the sky overhead that are not sky";
}

} // namespace
