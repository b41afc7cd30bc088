// The soldier's footsteps in the running program with the loopback world server: his body stands on the
// training map's ground, W held walks him, and each step sounds the light-armour step of the surface his feet
// touch; released, he stands silent.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "platform/audio/RecordingSoundLibrary.h"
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
// The ranges of a light soldier's steps, which tell them from every other sound.
constexpr float kRunRange = 37.0f;
constexpr float kWalkRange = 23.0f;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("trmlite")
        .Line("add_resource trmlite")
        .Line("add_property trmlite armortype lite_armor")
        .Line("add_property trmlite footstep_run_range 37")
        .Line("add_property trmlite footstep_run_volume 0.9")
        .Line("add_property trmlite footstep_walk_range 23")
        .Line("add_property trmlite footstep_walk_volume 0.5");
    return adb;
}

// Every light soldier's step on every surface, in the sound bank's index.
std::string StepIndex()
{
    std::string index;
    for (const char* gait : {"walk", "run"})
        for (const char* surface : {"dirt", "grass", "lava", "metal", "concrete", "sand", "snow", "water"})
            for (int variant = 1; variant <= 3; ++variant)
                index += std::string("light_") + gait + "_" + surface + "_0" + std::to_string(variant) +
                         ".wav 0 2000 22050 16\n";
    return index;
}

class FootstepsInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        UseSoundBank(library, StepIndex());
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}, endtoend::DressLightTrooper}});
    }

    int Steps() { return VoicesOfRange(library, kRunRange) + VoicesOfRange(library, kWalkRange); }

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
