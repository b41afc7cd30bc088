// A building's entrance in the running program with the loopback world server: the world server places a
// building beside the player's soldier; his contact with its entrance surface opens the program's
// training-zone window.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-building-entrance-0123";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBuildingGuid = 330;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// The surface kind of a building's entrance.
constexpr int32_t kTriggerBuildingEntrance = 3;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("tower").Line("add_resource tower").Line("add_property tower type building");
    return adb;
}

class BuildingEntranceInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords =
            endtoend::CreateRecords(Definitions(), {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}},
                                                    {"tower", kBuildingGuid, {48.0f, 40.0f, 0.0f}}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }

    Entry entry;
};

TEST_F(BuildingEntranceInWorldTest, TheSoldierAtABuildingsEntranceOpensTheTrainingZoneWindow)
{
    bool hiddenBefore = false;
    bool answered = false;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the building is in the world", "the entrance contact opens the training-zone window"},
        [&](testkit::StepTrace& t) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* soldier = objects != nullptr ? objects->GetObject(kSoldierGuid) : nullptr;
            auto* avatar = soldier != nullptr ? dynamic_cast<ClientAvatar*>(soldier->mClientObject) : nullptr;
            HUD* hud = ClientObjectHost::Get().GetHud();
            HUDWindow* window = hud != nullptr ? hud->GetTrainingZone() : nullptr;
            if (avatar == nullptr || window == nullptr)
                return;
            if (t.Next() == 4) {
                if (t.Check(objects->GetObject(kBuildingGuid) != nullptr))
                    hiddenBefore = !window->IsVisible();
                return;
            }
            answered = avatar->StartPathTravel(soldier->mPosition, kTriggerBuildingEntrance);
            t.Check(window->IsVisible());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(hiddenBefore);
    EXPECT_TRUE(answered) << "the contact holds him";
}

} // namespace
