// A soldier in the world, as a player gets one: the program headless in this process with its own game
// controller, a token login, the world server's zoning onto the training map, the soldier it creates and
// names as the player's, the program taking it as the object the player controls and reporting its state
// back.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/CharacterMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "platform/net/IPv4Address.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIDataSource.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-soldier-0123456789abcd";
constexpr const char* kList = "SelectServer.ServerListPage.ServerList";
constexpr const char* kNext = "SelectServer.FrontendBasic.NextButton";
constexpr uint16_t kSoldierGuid = 300;
// On the training map's grass, a little above the ground.
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
// Another player's soldier, which walks along x at two units a second.
constexpr uint16_t kOtherGuid = 301;
const Vector3d kOtherFrom{60.0f, 40.0f, 2.0f};
constexpr float kOtherSpeed = 2.0f;
// Its state comes every quarter second for two seconds.
constexpr int kStateEveryFrames = 5;
constexpr int kStateCount = 8;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// A continent of the zone table, whose plan the relayed battle plan draws.
constexpr int32_t kPlanZone = 4;

const std::vector<std::string> kSteps = {
    "the token login asks the world server for the world",
    "zoning onto the training map: the map is in",
    "the world server's soldier becomes the player's and the load finishes",
    "the client reports its soldier's state to the world server",
    "another player's soldier walks where the world server's states take it",
    "the world server's battle plan reaches the battle-plan manager",
};

// The object classes the world server and the client share: the soldier and its armour.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("trmlite")
        .Line("add_resource trmlite")
        .Line("add_property trmlite armortype lite_armor")
        .Line("add_property trmlite inventory_x_dim 9")
        .Line("add_property trmlite inventory_y_dim 6");
    return adb;
}

// The world server's object-create records of the two soldiers, made with the object model over the same
// classes; empty when either cannot be made.
std::vector<uint8_t> SoldierCreateRecords()
{
    return endtoend::CreateRecords(
        Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {"soldier", kOtherGuid, kOtherFrom}});
}

class PlayerInWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        createRecord = SoldierCreateRecords();
        ASSERT_FALSE(createRecord.empty());
        // The classes go in beside the training map, in the pack the program opens before its definitions.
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

    // The player's and the world server's part, one frame at a time.
    bool Frame()
    {
        testkit::LoopbackWorldServer& world = client.world;
        if (client.ActivePage() == "SplashScreen")
            client.Click("SplashScreen");
        // The world list's row is chosen once it shows, then Next.
        auto* list = VorlaneUI::Get() != nullptr
                         ? static_cast<UIListbox*>(VorlaneUI::Get()->FindObject(kList, UITypeListbox))
                         : nullptr;
        if (!worldChosen && client.ActivePage() == "SelectServer" && list != nullptr &&
            list->GetDataSource() != nullptr && list->GetDataSource()->GetChildCount() > 0) {
            list->SetSelectedIndex(0);
            worldChosen = client.Click(kNext);
        }
        if (trace.Check(trace.Next() == 1 && !world.WorldRequests().empty())) {
            BeginZoningMessage zoning;
            world.SendRecords({&zoning});
        }
        if (trace.Next() == 2 && !loadMapSent && Received(PPT_BEGINZONING)) {
            LoadMapMessage load("map14", "map14", 1, 2, false, 0, 0);
            loadMapSent = world.SendRecords({&load});
        }
        VorlaneGame* game = VorlaneGame::Get();
        // Once the map is in, the load waits for the player's object: the server sends it with its name.
        if (trace.Check(trace.Next() == 2 && game != nullptr && game->IsMapLoaded())) {
            SetCurrentAvatarMessage current(kSoldierGuid);
            testkit::LoopbackServer::Bytes payload = createRecord;
            const testkit::LoopbackServer::Bytes named = testkit::LoopbackServer::Frame({&current});
            payload.insert(payload.end(), named.begin(), named.end());
            world.SendPayload(payload);
        }
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        if (trace.Check(trace.Next() == 3 && player != nullptr && !game->IsMapLoadPending())) {
            playerGuid = player->mGuid;
            playerIsAvatar = player->IsKindOf(kGameObjectTypeAvatar);
            playerHasClient = player->mClientObject != nullptr;
            const auto at = player->GetPosition();
            playerAt = {at.x, at.y, at.z};
        }
        const std::vector<PlayerStateMessage::State> states = ReportedStates();
        if (trace.Check(trace.Next() == 4 && !states.empty()))
            firstReport = states.front();
        if (trace.Next() == 5)
            WalkOther();
        if (trace.Next() == 6)
            RelayBattlePlan();
        return trace.IsDone();
    }

    // The world server's part for the other soldier: a state every few frames, each further along; a few
    // frames after the last, where the client has it.
    void WalkOther()
    {
        const int frame = otherFrames++;
        if (frame % kStateEveryFrames == 0 && frame / kStateEveryFrames < kStateCount) {
            const float seconds = float(frame * kFrameMs) * 0.001f;
            PlayerStateMessage::State state;
            state.guid = kOtherGuid;
            state.position = {kOtherFrom.x + kOtherSpeed * seconds, kOtherFrom.y, kOtherFrom.z};
            state.velocity = {kOtherSpeed, 0.0f, 0.0f};
            lastSentX = state.position.x;
            lastSentFrame = frame;
            PlayerStateMessage message(state);
            client.world.SendRecords({&message});
        }
        GameObject* other = GameObjectManager::Instance() != nullptr
                                ? GameObjectManager::Instance()->GetObject(kOtherGuid)
                                : nullptr;
        if (other == nullptr)
            return;
        const auto at = other->GetPosition();
        // Where the last state says it is now, walking on.
        const float expectedX =
            lastSentX + kOtherSpeed * float((frame - lastSentFrame) * int(kFrameMs)) * 0.001f;
        otherAt = {at.x, at.y, at.z};
        otherExpectedX = expectedX;
        NoteRadarBlip(*other);
        trace.Check(frame >= kStateEveryFrames * kStateCount);
    }

    // Where the radar shows the other soldier, against where its scale puts the blip's left edge: drawn last
    // frame, from where the object was then.
    void NoteRadarBlip(const GameObject& other)
    {
        VorlaneUI* ui = VorlaneUI::Get();
        HUDRadar* radar = ui != nullptr && ui->GetHud() != nullptr ? ui->GetHud()->GetRadar() : nullptr;
        auto* blip = ui != nullptr
                         ? static_cast<UIImage*>(ui->FindObject("hud.Radar.MapPage.SoldierBlip", UITypeImage))
                         : nullptr;
        auto* fov = ui != nullptr
                        ? static_cast<UIWidget*>(ui->FindObject("hud.Radar.MapPage.FOV", UITypeEllipse))
                        : nullptr;
        GameObject* player = VorlaneGame::Get() != nullptr ? VorlaneGame::Get()->GetPlayerObject() : nullptr;
        if (radar == nullptr || blip == nullptr || fov == nullptr || player == nullptr || !blip->IsVisible())
            return;
        const float scale = float(fov->GetWidth()) / (2.0f * radar->GetRange());
        // The blip centred on the other soldier's place about the circle's middle.
        const int32_t middleX = fov->GetLocation().x + fov->GetWidth() / 2;
        RadarBlip seen;
        seen.shownLeft = blip->GetLocation().x;
        seen.expectedLeft =
            int32_t(std::lround((lastOtherX - player->GetPosition().x) * scale + float(middleX))) -
            blip->GetWidth() / 2;
        seen.color = blip->GetColor();
        radarBlips.push_back(seen);
        lastOtherX = other.GetPosition().x;
    }

    // A plan of two points from another commander, as the world server relays it.
    void RelayBattlePlan()
    {
        BattlePlanManager* plans = BattlePlanManager::Instance();
        if (!planSent) {
            BattlePlanMessage message;
            message.SetSender(4242, u"Commander");
            message.SetPlanId(static_cast<uint16_t>(kPlanZone));
            BattlePlanElement action;
            action.action = BattlePlanManager::kActionLineStyle;
            message.AddAction(action);
            action.action = BattlePlanManager::kActionLinePoint;
            action.x = 1000.0f;
            action.y = 2000.0f;
            message.AddAction(action);
            action.x = 1100.0f;
            message.AddAction(action);
            planSent = client.world.SendRecords({&message});
        }
        BattlePlan* plan = plans != nullptr ? plans->FindPlan(kPlanZone) : nullptr;
        if (plan == nullptr || plan->mLayer->GetChildCount() < 2)
            return;
        planPoints = plan->mLayer->GetChildCount();
        planSender = plan->mLayer->id;
        trace.Check(true);
    }

    // The states of its player's soldier the client has sent.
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

    bool Received(int type) const
    {
        const std::vector<int>& types = client.world.ReceivedTypes();
        return std::find(types.begin(), types.end(), type) != types.end();
    }

    testkit::HeadlessClient client;
    testkit::StepTrace trace{kSteps};
    std::vector<uint8_t> createRecord;
    bool worldChosen = false;
    bool loadMapSent = false;
    uint16_t playerGuid = 0;
    bool playerIsAvatar = false;
    bool playerHasClient = false;
    std::vector<float> playerAt;
    PlayerStateMessage::State firstReport;
    int otherFrames = 0;
    float lastSentX = 0.0f;
    int lastSentFrame = 0;
    std::vector<float> otherAt;
    float otherExpectedX = 0.0f;
    struct RadarBlip {
        int32_t shownLeft = 0;
        int32_t expectedLeft = 0;
        UIColor color;
    };
    std::vector<RadarBlip> radarBlips;
    float lastOtherX = kOtherFrom.x;
    bool planSent = false;
    int32_t planPoints = 0;
    int32_t planSender = 0;
};

TEST_F(PlayerInWorldTest, TheWorldServersSoldierBecomesThePlayersOnTheTrainingMap)
{
    const int code = client.Run(
        kToken, [this] { return Frame(); }, kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(playerGuid, kSoldierGuid);
    EXPECT_TRUE(playerIsAvatar);
    EXPECT_TRUE(playerHasClient);
    // Where the server put it, on the message's grid; its body has begun to fall onto the ground below.
    ASSERT_EQ(playerAt.size(), 3u);
    EXPECT_EQ(playerAt[0], kSoldierAt.x);
    EXPECT_EQ(playerAt[1], kSoldierAt.y);
    EXPECT_LE(playerAt[2], kSoldierAt.z);
    EXPECT_GT(playerAt[2], 0.0f);
    EXPECT_NEAR(firstReport.position.x, kSoldierAt.x, 0.01f);
    EXPECT_NEAR(firstReport.position.y, kSoldierAt.y, 0.01f);
    EXPECT_LE(firstReport.position.z, kSoldierAt.z + 0.01f);
    EXPECT_GT(firstReport.position.z, 0.0f);
    // The other soldier walked with its states, within half a unit of where the last one puts it.
    ASSERT_EQ(otherAt.size(), 3u);
    EXPECT_GT(otherAt[0], kOtherFrom.x + 2.0f);
    EXPECT_NEAR(otherAt[0], otherExpectedX, 0.5f);
    EXPECT_NEAR(otherAt[1], kOtherFrom.y, 0.5f);
    // The radar drew the other soldier, a friend 20 units and more east, where its states put it.
    ASSERT_GE(radarBlips.size(), 2u);
    EXPECT_GT(radarBlips.back().shownLeft, radarBlips.front().shownLeft);
    for (const RadarBlip& blip : radarBlips) {
        EXPECT_NEAR(blip.shownLeft, blip.expectedLeft, 1);
        EXPECT_EQ((std::vector<int>{blip.color.r, blip.color.g, blip.color.b}),
                  (std::vector<int>{0, 242, 201}));
    }
    // The relayed plan holds the sender's line.
    EXPECT_EQ(planPoints, 2);
    EXPECT_EQ(planSender, 4242);
    // The zone's greeting found its shipped texts.
    EXPECT_EQ(client.Log("client_info.log").find("does not take its"), std::string::npos);
}

} // namespace
