// A hint that wants to be looked at, in the running program with the loopback world server: a trainer whose
// class teaches in the line of sight waits beside the player with his hint queued; the help popup stays shut
// while the crosshair is off him and shows his hint once the world server moves him under the crosshair.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/AvatarStateMessages.h"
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
// Ties the test together: the trainer is created, looked up, moved and recognised in the popup by
// this guid.
constexpr uint16_t kTrainerGuid = 361;
// Ahead of the player, who looks along x, and in his view off to the left of his crosshair.
const Vector3d kAhead{44.0f, 40.0f, 2.0f};
// Seen from the soldier at (40, 40) this is 6 ahead and 3 to the side, about 27 degrees off his
// line of sight and 6.7 away; kAhead is 4 straight ahead. Both lie beyond the xp_distance of 2 set
// in Definitions, so neither place makes the lesson count as learnt.
const Vector3d kAside{46.0f, 43.0f, 2.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// Frames the popup must stay shut before the world server changes anything: 40 of 50 ms, two
// seconds. It has to stay well below kMaxFrames, which also covers entering the world.
constexpr int kWaitFrames = 40;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineLiteArmours(adb);
    // The xp_event name here must match the one the tests pass to QueueFirstTimeEvent, and
    // xp_lineofsight is what makes the hint depend on the crosshair.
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

// Each test calls Place, which fills entry, then hands entry to RunInWorld with a callback that
// runs frame after frame. The callback's own steps start at number 4, after those of entering the
// world. The static helpers look everything up afresh and give null or false while a part is not
// there yet, so the callbacks can poll them from the first frame.
class LineOfSightHintInWorldTest : public endtoend::WorldServerTest {
protected:
    // The player and the trainer where he stands first. Call under ASSERT_NO_FATAL_FAILURE.
    void Place(const Vector3d& trainerAt)
    {
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}, endtoend::DressLightTrooper},
                    {"trainer", kTrainerGuid, trainerAt, endtoend::DressLightTrooper}});
    }
    // The world server's report of the player's death (or of his life again).
    bool SendDeadState(int32_t state)
    {
        // The position repeats the spot where Place puts the soldier.
        AvatarDeadStateMessage message(state, 10000, 9000, {40.0f, 40.0f, 2.0f}, 0);
        return client.world.SendRecords({&message});
    }

    static bool PopupShown()
    {
        HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
        HUDExclamation* popup = hud != nullptr ? hud->GetExclamation() : nullptr;
        // The credit object must be the trainer, so a popup showing some other object's hint does
        // not count.
        return popup != nullptr && popup->IsVisible() && popup->GetCreditObject() == kTrainerGuid;
    }
    static GameObject* UseTarget()
    {
        VorlaneGame* game = VorlaneGame::Get();
        ClientGameObject* target = game != nullptr ? game->GetUseTarget() : nullptr;
        return target != nullptr ? target->GetGameObject() : nullptr;
    }
    static GameObject* Trainer()
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(kTrainerGuid) : nullptr;
    }
    // The player's client object, else null.
    static ClientGameObject* Player()
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetPlayer() : nullptr;
    }

    Entry entry;
};

TEST_F(LineOfSightHintInWorldTest, TheHintShowsOnceTheCrosshairRestsOnItsObject)
{
    ASSERT_NO_FATAL_FAILURE(Place(kAside));
    int frame = 0;
    bool shownAside = false;
    bool aimedAside = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the player sees the trainer beside his crosshair and the trainer's hint is queued",
         "the world server moves the trainer under the crosshair", "the help popup shows his hint"},
        [&](testkit::StepTrace& steps) {
            ++frame;
            GameObject* trainer = Trainer();
            ClientGameObject* player = Player();
            // Past this check trainer is not null, so a missing use target can never compare equal
            // to it below.
            if (trainer == nullptr || player == nullptr)
                return;
            const bool drawn = trainer->mClientObject != nullptr &&
                               (trainer->mClientObject->GetClientFlags() & ClientGameObject::kFlagDrawn) != 0;
            // The lambda's first step is number 4, its second 5, and the last falls through to the
            // end.
            if (steps.Next() == 4) {
                // Once the player sees him, the trainer's hint is queued on the player's soldier.
                if (!drawn)
                    return;
                player->QueueFirstTimeEvent(trainer, InternedName("xpe_trainer"));
                steps.Check(true);
                // Restarts the count, so the wait in the next step is measured from the queuing
                // and not from entering the world.
                frame = 0;
                return;
            }
            if (steps.Next() == 5) {
                // Sampled before the move is sent, so frames 1 to 40 all count and a popup brought
                // on by the move does not.
                shownAside = shownAside || PopupShown();
                aimedAside = aimedAside || UseTarget() == trainer;
                // Equality makes this a single attempt: if the send fails, the step stays open and
                // the trace never finishes.
                if (frame == kWaitFrames) {
                    PlayerStateMessage::State state;
                    state.guid = kTrainerGuid;
                    state.position = {kAhead.x, kAhead.y, kAhead.z};
                    PlayerStateMessage message(state);
                    steps.Check(client.world.SendRecords({&message}));
                }
                return;
            }
            // Both must hold in the same frame; until they do, the step is tried again on the next
            // one.
            steps.Check(PopupShown() && UseTarget() == trainer);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // Means something only after the trace is done: both flags start false and would pass if the
    // waiting step had never run.
    EXPECT_FALSE(aimedAside);
    EXPECT_FALSE(shownAside) << "no hint while the crosshair is off the trainer";
}

TEST_F(LineOfSightHintInWorldTest, TheHintWaitsWhileHintsAreSuppressedAndShowsOnceTheyAreNot)
{
    // The trainer is under the crosshair from the start, which leaves suppression as the only
    // thing holding the hint back.
    ASSERT_NO_FATAL_FAILURE(Place(kAhead));
    int frame = 0;
    bool deathSent = false;
    bool shownWhileDead = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server reports the player dead: hints are suppressed",
         "the player sees the trainer under his crosshair and the trainer's hint is queued",
         "while he is dead the help popup stays shut; then the world server reports him alive",
         "the help popup shows the trainer's hint"},
        [&](testkit::StepTrace& steps) {
            ++frame;
            GameObject* trainer = Trainer();
            ClientGameObject* player = Player();
            VorlaneGame* game = VorlaneGame::Get();
            // A player that is not null came through the same VorlaneGame, so game needs no check
            // of its own below.
            if (trainer == nullptr || player == nullptr)
                return;
            if (steps.Next() == 4) {
                // Sent once, but tried again on the next frame if sending fails; the step itself
                // waits until the client has acted on the report.
                if (!deathSent)
                    deathSent = SendDeadState(AvatarDeadStateMessage::kDead);
                steps.Check(game->AreHintsSuppressed());
                return;
            }
            if (steps.Next() == 5) {
                const bool drawn =
                    trainer->mClientObject != nullptr &&
                    (trainer->mClientObject->GetClientFlags() & ClientGameObject::kFlagDrawn) != 0;
                // Queued only once the trainer is drawn and aimed at, with suppression already in
                // force, so the hint gets no chance to show early.
                if (!drawn || UseTarget() != trainer)
                    return;
                player->QueueFirstTimeEvent(trainer, InternedName("xpe_trainer"));
                steps.Check(true);
                frame = 0;
                return;
            }
            if (steps.Next() == 6) {
                shownWhileDead = shownWhileDead || PopupShown();
                // The order matters: the report of life goes out only if the trainer is still
                // aimed at and hints are still suppressed after the full wait. Otherwise the quiet
                // popup would prove nothing, and the trace stops here.
                if (frame == kWaitFrames)
                    steps.Check(UseTarget() == trainer && game->AreHintsSuppressed() &&
                                SendDeadState(AvatarDeadStateMessage::kAlive));
                return;
            }
            // The hint is not queued a second time, so the popup can only come from the one that
            // waited through the death.
            steps.Check(PopupShown());
        },
        kMaxFrames, kFrameMs);
    // Recorded ahead of the assertions, since a failing ASSERT_TRUE leaves the test at once.
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_FALSE(shownWhileDead) << "no hint while hints are suppressed";
}

} // namespace
