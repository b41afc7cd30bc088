// The game in play, as a player meets it: the program headless in this process with its own game controller
// and parts, a token login, the world server's zoning onto the training map under a sanctuary's zone name,
// the soldier it names as the player's, and then what the running program reaches: the zone's id, the news
// file's items, the state the soldier reports, a shot that stops where it hits and is reported, and the
// proximity flags and map sounds of the objects around the player.
#include "game_engine/core/Engine3d.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Proximity.h"
#include "game_objects/model/ProximityServices.h"
#include "game_objects/model/Weapon.h"
#include "messages/CharacterMessages.h"
#include "messages/HitMessages.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "platform/net/IPv4Address.h"
#include "support/DefinitionsFixture.h"
#include "support/ObjectCreateBytes.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/SplashEntryReader.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/game/MapSounds.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-inplay-0123456789abcde";
constexpr const char* kList = "SelectServer.ServerListPage.ServerList";
constexpr const char* kNext = "SelectServer.FrontendBasic.NextButton";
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
    adb.Section("slug")
        .Line("add_resource slug")
        .Line("add_property slug type projectile")
        .Line("add_property slug initial_velocity 100")
        .Line("add_property slug lifespan 2")
        .Line("add_property slug spawnprojectileat eye");
    adb.Section("rounds")
        .Line("add_resource rounds")
        .Line("add_property rounds type ammunition")
        .Line("add_property rounds projectile slug");
    adb.Section("rifle")
        .Line("add_resource rifle")
        .Line("add_property rifle type weapon")
        .Line("add_property rifle firemode0_ammo_types rounds")
        .Line("add_property rifle firemode0_refiretime 200");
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
    adb.Section("hummer")
        .Line("add_resource hummer")
        .Line("add_property hummer type generic")
        .Line("add_property hummer ambient_sound hum.wav")
        .Line("add_property hummer ambient_sound_maxrange 20");
    return adb;
}

void AppendRecord(std::vector<uint8_t>& records, const GameObject& object)
{
    const std::vector<uint8_t> bytes = testkit::ObjectCreateBytes(object, true);
    records.push_back(static_cast<uint8_t>(bytes.size()));
    records.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    records.insert(records.end(), bytes.begin(), bytes.end());
}

// The world server's object-create records: the soldier with its loaded rifle, the humming machine and the
// other player's soldier.
std::vector<uint8_t> CreateRecords()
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
    if (soldier == nullptr || rifle == nullptr || rounds == nullptr || hummer == nullptr ||
        other == nullptr || launcher == nullptr || shells == nullptr)
        return {};
    soldier->SetPosition(kSoldierAt);
    other->SetPosition(kOtherAt);
    hummer->SetPosition(kHummerAt);
    rounds->SetQuantity(30);
    shells->SetQuantity(5);
    if (!soldier->AddChild(rifle, 0) || !rifle->AddChild(rounds, 0) || !soldier->AddChild(launcher, 1) ||
        !launcher->AddChild(shells, 0))
        return {};
    std::vector<uint8_t> records;
    for (const GameObject* object : {soldier, rifle, rounds, launcher, shells, hummer, other})
        AppendRecord(records, *object);
    return records;
}

class GameInPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        createRecords = CreateRecords();
        ASSERT_FALSE(createRecords.empty());
        ASSERT_TRUE(client.WriteTrainingMap(
            [](const std::string& folder) { return Definitions().Write(folder + "/game_objects.adb"); }));
        client.realGame = true;
        LoginComm::ResetFailedLogins();
        WorldStatusMessage::World world;
        world.name = "alpha";
        world.need = 1;
        world.addressCount = 1;
        world.addresses[0] = {ntohl(platform::LoopbackIPv4()), client.echo.Port()};
        client.login.behaviour.worlds = {world};
        client.login.behaviour.name = "tester";
        std::copy(kToken.begin(), kToken.end(), client.login.behaviour.token.begin());
    }

    // Runs the program until the player's soldier is in the world, then the play's frames until it answers
    // true; the steps reached.
    testkit::StepTrace Run(std::vector<std::string> playSteps,
                           const std::function<void(testkit::StepTrace&)>& play)
    {
        std::vector<std::string> steps = {
            "the token login asks the world server for the world",
            "zoning onto the map: the map is in",
            "the world server's soldier becomes the player's and the load finishes",
        };
        steps.insert(steps.end(), playSteps.begin(), playSteps.end());
        testkit::StepTrace trace(steps);
        exitCode = client.Run(
            kToken,
            [&] {
                if (trace.Reached() >= 3)
                    play(trace);
                else
                    Enter(trace);
                return trace.IsDone();
            },
            kMaxFrames, kFrameMs);
        return trace;
    }

    // The player's and the world server's part until the soldier is the player's.
    void Enter(testkit::StepTrace& trace)
    {
        testkit::LoopbackWorldServer& world = client.world;
        if (client.ActivePage() == "SplashScreen")
            client.Click("SplashScreen");
        auto* list = VorlaneUI::Get() != nullptr
                         ? static_cast<UIListbox*>(VorlaneUI::Get()->FindObject(kList, UITypeListbox))
                         : nullptr;
        if (!worldChosen && client.ActivePage() == "SelectServer" && list != nullptr &&
            list->GetDataSource() != nullptr && list->GetDataSource()->GetChildCount() > 0) {
            // The news items are in their page's data source by the time the world list shows, and the
            // first one's text on the page.
            newsItems = NewsItemCount();
            if (auto* text = static_cast<UIText*>(VorlaneUI::Get()->FindObject(kNewsText, UITypeText)))
                newsText = text->GetText();
            list->SetSelectedIndex(0);
            worldChosen = client.Click(kNext);
        }
        if (trace.Check(trace.Next() == 1 && !world.WorldRequests().empty())) {
            BeginZoningMessage zoning;
            world.SendRecords({&zoning});
        }
        if (trace.Next() == 2 && !loadMapSent && Received(PPT_BEGINZONING)) {
            LoadMapMessage load(kMap, kZone, 1, 2, false, 0, 0);
            loadMapSent = world.SendRecords({&load});
        }
        VorlaneGame* game = VorlaneGame::Get();
        if (trace.Check(trace.Next() == 2 && game != nullptr && game->IsMapLoaded())) {
            SetCurrentAvatarMessage current(kSoldierGuid);
            testkit::LoopbackServer::Bytes payload = createRecords;
            const testkit::LoopbackServer::Bytes named = testkit::LoopbackServer::Frame({&current});
            payload.insert(payload.end(), named.begin(), named.end());
            world.SendPayload(payload);
        }
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        trace.Check(trace.Next() == 3 && player != nullptr && !game->IsMapLoadPending());
    }

    static size_t NewsItemCount()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        auto* news = ui != nullptr
                         ? static_cast<UIDataSource*>(ui->FindObject("Datasources.News", UITypeDataSource))
                         : nullptr;
        return news != nullptr ? news->GetChildCount() : 0;
    }

    bool Received(int type) const
    {
        const std::vector<int>& types = client.world.ReceivedTypes();
        return std::find(types.begin(), types.end(), type) != types.end();
    }

    // The states of the player's soldier the client has sent.
    std::vector<PlayerStateMessage::State> ReportedStates() const
    {
        std::vector<PlayerStateMessage::State> states;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            PlayerStateMessage message;
            if (packet.empty() || packet[0] != PPT_PLAYERSTATE ||
                !message.UnpackFrom(packet.data(), packet.size()))
                continue;
            if (message.GetState().guid == kSoldierGuid)
                states.push_back(message.GetState());
        }
        return states;
    }

    static Avatar* Soldier()
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        GameObject* soldier = objects != nullptr ? objects->GetObject(kSoldierGuid) : nullptr;
        return soldier != nullptr && soldier->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(soldier)
                                                                              : nullptr;
    }

    testkit::HeadlessClient client;
    std::vector<uint8_t> createRecords;
    bool worldChosen = false;
    bool loadMapSent = false;
    size_t newsItems = 0;
    UIString newsText;
    int exitCode = -1;
};

TEST_F(GameInPlayTest, TheZoneTableGivesTheZoneItsIdAndTheNewsFileFillsItsPage)
{
    int32_t zoneId = -1;
    bool sanctuary = false;
    const testkit::StepTrace trace = Run({"the controller knows the zone"}, [&](testkit::StepTrace& steps) {
        VorlaneGame* game = VorlaneGame::Get();
        zoneId = game->GetZoneId();
        sanctuary = game->IsInSanctuary();
        steps.Check(true);
    });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(zoneId, kZoneId);
    EXPECT_TRUE(sanctuary);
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
                if (steps.Next() == 4) {
                    soldier->SetCrouching();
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
    const testkit::StepTrace trace =
        Run({"the player fires his rifle at the other soldier", "the hit reaches the world server"},
            [&](testkit::StepTrace& steps) {
                GameObjectManager* objects = GameObjectManager::Instance();
                GameObject* rifle = objects != nullptr ? objects->GetObject(kWeaponGuid) : nullptr;
                if (rifle == nullptr)
                    return;
                if (steps.Next() == 4) {
                    rifle->RaiseEvent(kEventWeaponShotFired);
                    steps.Check(true);
                    return;
                }
                steps.Check(Received(PPT_HIT));
            });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The shot told the server of its flight, and its hit names the soldier and lies at him, not where two
    // seconds at 100 units a second would have taken it.
    EXPECT_TRUE(Received(PPT_WEAPONFIRE));
    HitMessage hit;
    for (const testkit::LoopbackServer::Bytes& packet : client.world.Received())
        if (!packet.empty() && packet[0] == PPT_HIT && hit.UnpackFrom(packet.data(), packet.size()))
            break;
    EXPECT_EQ(hit.GetTargetGuid(), kOtherGuid);
    const MessageVector& at = hit.GetHitLocation();
    EXPECT_GT(at.x, kOtherAt.x - 2.0f);
    EXPECT_LT(at.x, kOtherAt.x + 1.0f);
    EXPECT_NEAR(at.y, kOtherAt.y, 1.0f);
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

TEST_F(GameInPlayTest, TheObjectsAroundThePlayerCarryTheirProximityFlagsAndTheirSoundsAreAssigned)
{
    bool hummerFound = false;
    uint16_t emitterOwner = 0;
    const testkit::StepTrace trace =
        Run({"a range search finds the humming machine", "the map sounds give it an emitter"},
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
                VorlaneGame* game = VorlaneGame::Get();
                MapSounds* sounds = game != nullptr ? game->GetMapSounds() : nullptr;
                for (int i = 0; sounds != nullptr && i < MapSounds::kEmitterCount; ++i) {
                    if (sounds->Emitter(i).positional)
                        emitterOwner = sounds->Emitter(i).ownerGuid;
                }
                steps.Check(emitterOwner != 0);
            });
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(hummerFound);
    EXPECT_EQ(emitterOwner, kHummerGuid);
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

} // namespace
