// The soldier's footsteps in the running program with the loopback world server: his body stands on the
// training map's ground, W held walks him, and each step sounds the light-armour step of the surface his feet
// touch; released, he stands silent.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "support/LightFootsteps.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-footsteps-0123456789abc";
constexpr uint16_t kSoldierGuid = 330;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr int kWalkFrames = 60;
constexpr int kStandFrames = 30;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineLightFootsteps(adb);
    return adb;
}

class FootstepsInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        UseSoundBank(library, endtoend::LightStepIndex());
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}, endtoend::DressLightTrooper}});
    }

    int Steps()
    {
        return VoicesOfRange(library, endtoend::kLightRunRange) +
               VoicesOfRange(library, endtoend::kLightWalkRange);
    }

    platform::RecordingSoundLibrary library;
    Entry entry;
};

TEST_F(FootstepsInWorldTest, TheWalkingSoldiersStepsSoundOnTheGroundAndStopWhenHeStands)
{
    int frame = 0;
    int beforeWalk = -1;
    int walking = -1;
    int standing = -1;
    float groundZ = -1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the soldier stands on the ground", "W held, his steps sound", "released, he is silent"},
        [&](testkit::StepTrace& t) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* soldier = objects != nullptr ? objects->GetObject(kSoldierGuid) : nullptr;
            if (soldier == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                // He falls from where the server put him onto the ground and settles there.
                if (frame > 40) {
                    groundZ = soldier->mPosition.z;
                    beforeWalk = Steps();
                    t.Check(testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true));
                    frame = 0;
                }
                return;
            }
            if (t.Next() == 5) {
                if (frame == kWalkFrames) {
                    walking = Steps();
                    t.Check(testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false));
                    frame = 0;
                }
                return;
            }
            if (frame == 10)
                standing = Steps();
            if (frame == 10 + kStandFrames)
                t.Check(Steps() == standing);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_LT(groundZ, 1.0f) << "the soldier fell from 2.0 onto the ground";
    EXPECT_EQ(beforeWalk, 0) << "no step before he walks";
    // Three seconds at a run are several steps.
    EXPECT_GE(walking, 4);
}

} // namespace
