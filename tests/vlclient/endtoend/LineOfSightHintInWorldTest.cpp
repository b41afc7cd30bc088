// A hint that wants to be looked at, in the running program with the loopback world server: a trainer whose
// class teaches in the line of sight waits beside the player with his hint queued; the help popup stays shut
// while the crosshair is off him and shows his hint once the world server moves him under the crosshair.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/ObjectStateMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "utils/InternedName.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-los-hint-0123456789abc";
constexpr uint16_t kSoldierGuid = 360;
constexpr uint16_t kTrainerGuid = 361;
// Ahead of the player, who looks along x, and in his view off to the left of his crosshair.
const Vector3d kAhead{44.0f, 40.0f, 2.0f};
const Vector3d kAside{46.0f, 43.0f, 2.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr int kWaitFrames = 40;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineLiteArmours(adb);
    adb.Section("trainer")
        .Line("add_resource trainer")
        .Line("add_property trainer type avatar")
        .Line("add_property trainer xp_active true")
        .Line("add_property trainer xp_lineofsight true")
        .Line("add_property trainer xp_help_active true")
        .Line("add_property trainer xp_event xpe_trainer")
        // Met closer than this, the trainer's lesson counts as learnt without a hint.
        .Line("add_property trainer xp_distance 2")
        .Line("add_property trainer xp_message @HintTrainer")
        .Line("add_property trainer xp_description Trainers_teach_what_you_look_at");
    return adb;
}

class LineOfSightHintInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}, endtoend::DressLightTrooper},
                    {"trainer", kTrainerGuid, kAside, endtoend::DressLightTrooper}});
    }

    static bool PopupShown()
    {
        HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
        HUDExclamation* popup = hud != nullptr ? hud->GetExclamation() : nullptr;
        return popup != nullptr && popup->IsVisible() && popup->GetCreditObject() == kTrainerGuid;
    }
    static GameObject* UseTarget()
    {
        VorlaneGame* game = VorlaneGame::Get();
        ClientGameObject* target = game != nullptr ? game->GetUseTarget() : nullptr;
        return target != nullptr ? target->GetGameObject() : nullptr;
    }

    Entry entry;
};

TEST_F(LineOfSightHintInWorldTest, TheHintShowsOnceTheCrosshairRestsOnItsObject)
{
    int frame = 0;
    bool shownAside = false;
    bool aimedAside = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the player sees the trainer beside his crosshair and the trainer's hint is queued",
         "the world server moves the trainer under the crosshair", "the help popup shows his hint"},
        [&](testkit::StepTrace& steps) {
            ++frame;
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* trainer = objects != nullptr ? objects->GetObject(kTrainerGuid) : nullptr;
            VorlaneGame* game = VorlaneGame::Get();
            ClientGameObject* player = game != nullptr ? game->GetPlayer() : nullptr;
            if (trainer == nullptr || player == nullptr)
                return;
            const bool drawn = trainer->mClientObject != nullptr &&
                               (trainer->mClientObject->GetClientFlags() & ClientGameObject::kFlagDrawn) != 0;
            if (steps.Next() == 4) {
                // Once the player sees him, the trainer's hint is queued on the player's soldier.
                if (!drawn)
                    return;
                player->QueueFirstTimeEvent(trainer, InternedName("xpe_trainer"));
                steps.Check(true);
                frame = 0;
                return;
            }
            if (steps.Next() == 5) {
                shownAside = shownAside || PopupShown();
                aimedAside = aimedAside || UseTarget() == trainer;
                if (frame == kWaitFrames) {
                    PlayerStateMessage::State state;
                    state.guid = kTrainerGuid;
                    state.position = {kAhead.x, kAhead.y, kAhead.z};
                    PlayerStateMessage message(state);
                    steps.Check(client.world.SendRecords({&message}));
                }
                return;
            }
            steps.Check(PopupShown() && UseTarget() == trainer);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_FALSE(aimedAside);
    EXPECT_FALSE(shownAside) << "no hint while the crosshair is off the trainer";
}

} // namespace
