// A timed action the world server runs for the player, as the running program keeps it: the soldier's
// hacking tool fired at the capture terminal under his crosshair asks the server to use it on the terminal,
// and when the server destroys the soldier while the hack runs, the program calls the hack off with the
// server.
#include "support/PlayerAtHandTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "messages/ItemUseMessages.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectLifecycleMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/game/VorlaneGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-timed-action-0123456789";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kToolGuid = 310;
constexpr uint16_t kTerminalGuid = 320;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
// Four units along the player's view, where his crosshair's probe meets it.
const Vector3d kTerminalAt{44.0f, 40.0f, 2.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// The action kind of a hack.
constexpr int32_t kHack = 1;

// The soldier, a hacking tool without ammunition (used on what the crosshair shows), and a capture terminal
// as wide as a soldier is tall.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("rek").Line("add_resource rek").Line("add_property rek type rek");
    adb.Section("capture")
        .Line("add_resource capture")
        .Line("add_property capture type capture_terminal")
        .Line("add_property capture radius 2");
    return adb;
}

// The soldier with the tool in his first holster, and the terminal before him.
std::vector<uint8_t> Records()
{
    testkit::DefinitionsFixture definitions(Definitions());
    testkit::TestObjectManager manager(definitions.Database());
    GameObject* soldier = manager.Create("soldier", kSoldierGuid);
    GameObject* tool = manager.Create("rek", kToolGuid);
    GameObject* terminal = manager.Create("capture", kTerminalGuid);
    if (soldier == nullptr || tool == nullptr || terminal == nullptr)
        return {};
    soldier->SetPosition(kSoldierAt);
    terminal->SetPosition(kTerminalAt);
    if (!soldier->AddChild(tool, 0))
        return {};
    std::vector<uint8_t> records;
    for (const GameObject* object : {soldier, tool, terminal})
        endtoend::AppendCreateRecord(records, *object);
    return records;
}

class TimedActionInWorldTest : public endtoend::PlayerAtHandTest {
protected:
    void SetUp() override { SetUpPlayer(kToken, Definitions(), kSoldierGuid, Records()); }
};

TEST_F(TimedActionInWorldTest, AHackRunningWhenTheServerDestroysTheSoldierIsCalledOff)
{
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the terminal is under the soldier's crosshair", "his hacking tool fires at it",
         "the world server hears the tool used on the terminal", "the server destroys the soldier",
         "the world server hears the hack called off"},
        [&](testkit::StepTrace& t) {
            VorlaneGame* game = VorlaneGame::Get();
            GameObject* tool = Object(kToolGuid);
            if (game == nullptr || tool == nullptr)
                return;
            switch (t.Next()) {
            case 4: {
                ClientGameObject* target = game->GetUseTarget();
                t.Check(target != nullptr && target->GetGameObject() == Object(kTerminalGuid));
                break;
            }
            case 5:
                tool->RaiseEvent(kEventWeaponShotFired);
                t.Check(true);
                break;
            case 6:
                t.Check(CountReceived<UseItemMessage>(PPT_USEITEM) > 0);
                break;
            case 7: {
                DestroyMessage destroyed(kSoldierGuid, 0, 0, {kSoldierAt.x, kSoldierAt.y, kSoldierAt.z});
                t.Check(client.world.SendRecords({&destroyed}));
                break;
            }
            default:
                t.Check(CountReceived<ActionCancelMessage>(PPT_ACTIONCANCEL) > 0);
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    ForEachReceived<UseItemMessage>(PPT_USEITEM, [&](const UseItemMessage& use) {
        EXPECT_EQ(use.GetUserGuid(), kSoldierGuid);
        EXPECT_EQ(use.GetUsedItemGuid(), kToolGuid);
        EXPECT_EQ(use.GetTargetGuid(), kTerminalGuid);
    });
    std::vector<int32_t> kinds;
    ForEachReceived<ActionCancelMessage>(PPT_ACTIONCANCEL, [&](const ActionCancelMessage& cancel) {
        kinds.push_back(cancel.GetActionType());
        EXPECT_EQ(cancel.GetAvatarGuid(), kSoldierGuid);
        EXPECT_EQ(cancel.GetTargetGuid(), kTerminalGuid);
    });
    EXPECT_EQ(kinds, std::vector<int32_t>{kHack}) << "called off once";
}

} // namespace
