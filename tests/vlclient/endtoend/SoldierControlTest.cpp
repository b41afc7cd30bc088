// The player's hand on the soldier in the running program: keys and mouse motion go into SDL's queue as a
// window's would, through the input layer, the key maps and the avatar's controls, and the states the
// client reports to the loopback world server show the soldier walking along its heading and turning.
#include "support/WorldServerTest.h"

#include "game_engine/core/EngineSinTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/AttributeMessages.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectStateMessages.h"
#include "messages/PlayerSearchMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-controls-0123456789abc";
constexpr uint16_t kSoldierGuid = 300;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 700;
// Frames W is held (two seconds), and frames the mouse turn is given to show in the reports.
constexpr int kWalkFrames = 40;
constexpr int kTurnFrames = 20;
constexpr int32_t kMouseMotion = 200;
// The server's attribute of an avatar's looking-for-squad state ("PA_SQUAD_SEARCH_ACTIVE").
constexpr int32_t kSquadSearchAttribute = 49;

class SoldierControlTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, kSoldierAt);
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }

    // The last state the client reported of the soldier; false before any.
    bool LastReport(PlayerStateMessage::State& state) const
    {
        const std::vector<PlayerStateMessage::State> states = ReportedStates(kSoldierGuid);
        if (states.empty())
            return false;
        state = states.back();
        return true;
    }

    // W held for two seconds, then released; then the mouse moves right.
    void Play(testkit::StepTrace& trace)
    {
        ++frame;
        if (trace.Next() == 4) {
            if (frame == 1) {
                if (!LastReport(before))
                    frame = 0; // the first report is not in yet
                else
                    keyPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                return;
            }
            if (frame == kWalkFrames) {
                keyReleased = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                return;
            }
            if (frame == kWalkFrames + 10)
                trace.Check(LastReport(walked));
            return;
        }
        if (trace.Next() == 5) {
            if (frame == kWalkFrames + 11)
                mousePushed = testkit::HeadlessClient::MoveMouse(kMouseMotion, 0);
            if (frame == kWalkFrames + 11 + kTurnFrames)
                trace.Check(LastReport(turned));
        }
    }

    // The looking-for-squad states the client sent of the soldier, in order.
    std::vector<bool> SentSearchStates() const
    {
        std::vector<bool> states;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            AvatarSearchStateMessage message;
            if (!packet.empty() && packet[0] == PPT_AVATARSEARCHSTATEMESSAGE &&
                message.UnpackFrom(packet.data(), packet.size()) && message.GetAvatarGuid() == kSoldierGuid)
                states.push_back(message.GetIsActive());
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

    Entry entry;
    int frame = 0;
    bool keyPushed = false;
    bool keyReleased = false;
    bool mousePushed = false;
    PlayerStateMessage::State before;
    PlayerStateMessage::State walked;
    PlayerStateMessage::State turned;
};

TEST_F(SoldierControlTest, HoldingForwardWalksTheSoldierAlongItsHeadingAndTheMouseTurnsIt)
{
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the soldier walked with W held", "the mouse turned the soldier"},
        [this](testkit::StepTrace& t) { Play(t); }, kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(keyPushed && keyReleased && mousePushed);

    // Along the heading it started with, several units (two seconds at a run), and hardly across it.
    const int32_t heading = before.heading & 16383;
    const float dx = walked.position.x - before.position.x;
    const float dy = walked.position.y - before.position.y;
    const float along = dx * EngineSinTable::cosine[heading] + dy * EngineSinTable::sine[heading];
    const float across = dx * EngineSinTable::sine[heading] - dy * EngineSinTable::cosine[heading];
    EXPECT_GT(along, 3.0f) << "from (" << before.position.x << ", " << before.position.y << ") to ("
                           << walked.position.x << ", " << walked.position.y << ")";
    EXPECT_LT(std::fabs(across), 0.5f);

    // Released, it stands; the mouse's motion to the right turned where it faces (its heading and the head's
    // yaw on it, which an idle soldier turns first) clockwise.
    EXPECT_NEAR(turned.position.x, walked.position.x, 1.0f);
    EXPECT_NEAR(turned.position.y, walked.position.y, 1.0f);
    int32_t turn = ((turned.heading + turned.look2) - (walked.heading + walked.look2)) & 16383;
    if (turn > 8192)
        turn -= 16384;
    EXPECT_LT(turn, -100) << "heading " << walked.heading << "+" << walked.look2 << " then " << turned.heading
                          << "+" << turned.look2;
}

// The avatar's own change of its looking-for-squad state reaches the world server; the server's change is
// applied without being sent back, and the player's next change is sent again.
TEST_F(SoldierControlTest, TheSearchStateThePlayerSetsIsSentAndTheServersOwnIsNotEchoed)
{
    std::vector<bool> echoed;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the player looks for a squad and the world server hears it", "the server's change is applied",
         "the player looks again and the world server hears it"},
        [&](testkit::StepTrace& t) {
            Avatar* soldier = Soldier();
            if (soldier == nullptr)
                return;
            if (t.Next() == 4) {
                if (soldier->mSquadSearchActive == 0)
                    soldier->SetSquadSearchActive(1);
                if (t.Check(SentSearchStates().size() == 1)) {
                    SetAttributeMessage stop(kSoldierGuid, kSquadSearchAttribute, 0);
                    client.world.SendRecords({&stop});
                }
                return;
            }
            if (t.Next() == 5) {
                if (t.Check(soldier->mSquadSearchActive == 0)) {
                    echoed = SentSearchStates();
                    soldier->SetSquadSearchActive(1);
                }
                return;
            }
            t.Check(SentSearchStates().size() == 2);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(echoed, std::vector<bool>{true}) << "the server's own change is not sent back";
    EXPECT_EQ(SentSearchStates(), (std::vector<bool>{true, true}));
}

} // namespace
