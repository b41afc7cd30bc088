// An enemy heard on the radar in the running program with the loopback world server: an enemy soldier whose
// armour hides him from the player's radar stands unseen near the player; walking, his steps sound and the
// radar shows him; stopped, he drops off the radar once the noise of his last step has passed.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/ObjectStateMessages.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-radar-noise-0123456789";
constexpr uint16_t kSoldierGuid = 350;
constexpr uint16_t kEnemyGuid = 351;
const Vector3d kEnemyFrom{52.0f, 40.0f, 2.0f};
constexpr float kEnemySpeed = 3.0f;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 700;
constexpr int kStateEveryFrames = 5;
constexpr int kWalkStates = 8;
constexpr const char* kSoldierBlip = "hud.Radar.MapPage.SoldierBlip";
// The frames the noise of a step lasts.
constexpr int kNoiseFrames = int(ClientGameObject::kNoiseSeconds * 1000.0f) / int(kFrameMs);

// Every lite armour with its steps, hiding its wearer from the other empires' radars.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    for (const std::string& armour : TrainingMapWriter::ArmourNames())
        adb.Section(armour)
            .Line("add_resource " + armour)
            .Line("add_property " + armour + " armortype lite_armor")
            .Line("add_property " + armour + " radar_stealth_level 2")
            .Line("add_property " + armour + " footstep_run_range 37")
            .Line("add_property " + armour + " footstep_run_volume 0.9")
            .Line("add_property " + armour + " footstep_walk_range 23")
            .Line("add_property " + armour + " footstep_walk_volume 0.5");
    return adb;
}

bool DressEnemy(GameObject& object)
{
    auto& soldier = static_cast<Avatar&>(object);
    soldier.mEmpire = GameObject::kEmpireNC;
    soldier.SetSex(Avatar::kSexMale);
    soldier.SetArmorType(Avatar::kArmorLite, 0);
    return soldier.GetAvatarArmor() != nullptr;
}

class RadarNoiseInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        UseSoundBank(library, "");
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}, endtoend::DressLightTrooper},
                    {"soldier", kEnemyGuid, kEnemyFrom, DressEnemy}});
    }

    static bool BlipShown()
    {
        const UIWidget* blip = testkit::HeadlessClient::Widget(kSoldierBlip);
        return blip != nullptr && blip->IsVisible();
    }
    // The world server's state of the enemy at the point, moving at the velocity along x.
    bool SendEnemyState(float x, float velocity)
    {
        PlayerStateMessage::State state;
        state.guid = kEnemyGuid;
        state.position = {x, kEnemyFrom.y, kEnemyFrom.z};
        state.velocity = {velocity, 0.0f, 0.0f};
        PlayerStateMessage message(state);
        return client.world.SendRecords({&message});
    }

    platform::RecordingSoundLibrary library;
    Entry entry;
};

TEST_F(RadarNoiseInWorldTest, AWalkingEnemyShowsOnTheRadarWhileHisStepsSoundAndDropsOffAfter)
{
    int frame = 0;
    bool shownStanding = false;
    bool shownWalking = false;
    float x = kEnemyFrom.x;
    int hiddenAfterStop = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the enemy stands unseen, off the radar", "he walks toward the player and the radar shows him",
         "he stops and drops off the radar after his noise"},
        [&](testkit::StepTrace& steps) {
            ++frame;
            if (steps.Next() == 4) {
                // Whatever noise his landing made has long passed.
                if (frame > 2 * kNoiseFrames + 20)
                    shownStanding = shownStanding || BlipShown();
                if (frame == 3 * kNoiseFrames + 20 && steps.Check(!shownStanding))
                    frame = 0;
                return;
            }
            if (steps.Next() == 5) {
                if (frame % kStateEveryFrames == 1) {
                    x -= kEnemySpeed * float(kStateEveryFrames * kFrameMs) * 0.001f;
                    SendEnemyState(x, -kEnemySpeed);
                }
                shownWalking = shownWalking || BlipShown();
                if (frame == kStateEveryFrames * kWalkStates && steps.Check(shownWalking)) {
                    SendEnemyState(x, 0.0f);
                    frame = 0;
                }
                return;
            }
            if (hiddenAfterStop < 0 && !BlipShown())
                hiddenAfterStop = frame;
            steps.Check(frame == 2 * kNoiseFrames);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // Still heard a while after he stopped, gone within the interval of his last step.
    EXPECT_GT(hiddenAfterStop, 1);
    EXPECT_LE(hiddenAfterStop, kNoiseFrames + kStateEveryFrames);
}

} // namespace
