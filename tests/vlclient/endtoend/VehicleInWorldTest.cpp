// Vehicles in the running program with the loopback world server: another player's buggy, on the shipped
// four-wheeled physics, follows the states the world server sends of it.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectStateMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-vehicles-0123456789abc";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kOtherBuggyGuid = 311;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kOtherFrom{60.0f, 60.0f, 1.5f};
constexpr float kOtherSpeed = 4.0f;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The class of the shipped four-wheeled physics template, whose wheels are the template's axles.
constexpr const char* kBuggy = "two_man_assault_buggy";

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb;
    adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
    auto& buggy = adb.Section(kBuggy);
    const std::string b = kBuggy;
    buggy.Line("add_resource " + b)
        .Line("add_property " + b + " type vehicle")
        .Line("add_property " + b + " usesphysics true")
        .Line("add_property " + b + " physics " + b)
        .Line("add_property " + b + " maxforward 36")
        .Line("add_property " + b + " mountpoint1_name driver")
        .Line("add_property " + b + " mountpoint1_isdriver true")
        .Line("add_property " + b + " mountpoint2_name passenger");
    const char* corners[] = {"fl", "fr", "rl", "rr"};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        buggy.Line("add_property " + b + " wheel" + n + "_model axle_" + corners[i])
            .Line("add_property " + b + " wheel" + n + "_bonename wheel_" + corners[i]);
    }
    return adb;
}

std::vector<uint8_t> CreateRecords(const std::vector<std::pair<uint16_t, Vector3d>>& buggies)
{
    testkit::DefinitionsFixture definitions(Definitions());
    testkit::TestObjectManager manager(definitions.Database());
    std::vector<uint8_t> records;
    GameObject* soldier = manager.Create("soldier", kSoldierGuid);
    if (soldier == nullptr)
        return {};
    soldier->SetPosition(kSoldierAt);
    endtoend::AppendCreateRecord(records, *soldier);
    for (const auto& [guid, at] : buggies) {
        GameObject* buggy = manager.Create(kBuggy, guid);
        if (buggy == nullptr)
            return {};
        buggy->SetPosition(at);
        endtoend::AppendCreateRecord(records, *buggy);
    }
    return records;
}

class VehicleInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override { entry.playerGuid = kSoldierGuid; }
    void Enter(const std::vector<std::pair<uint16_t, Vector3d>>& buggies)
    {
        entry.createRecords = CreateRecords(buggies);
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }

    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    Entry entry;
    int frame = 0;
};

TEST_F(VehicleInWorldTest, AnotherPlayersVehicleFollowsTheServersStates)
{
    Enter({{kOtherBuggyGuid, kOtherFrom}});
    float lastSentX = kOtherFrom.x;
    int lastSentFrame = 0;
    std::vector<float> seen;
    float expected = 0.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the other buggy drives where the server's states take it"},
        [&](testkit::StepTrace& t) {
            const int at = frame++;
            if (at % 5 == 0 && at / 5 < 8) {
                VehicleStateMessage::State state;
                state.guid = kOtherBuggyGuid;
                const float seconds = float(at * int(kFrameMs)) * 0.001f;
                state.position = {kOtherFrom.x + kOtherSpeed * seconds, kOtherFrom.y, kOtherFrom.z};
                state.velocity = {kOtherSpeed, 0.0f, 0.0f};
                VehicleStateMessage message(state);
                client.world.SendRecords({&message});
                lastSentX = state.position.x;
                lastSentFrame = at;
            }
            GameObject* other = Object(kOtherBuggyGuid);
            if (other == nullptr)
                return;
            seen = {other->mPosition.x, other->mPosition.y};
            expected = lastSentX + kOtherSpeed * float((at - lastSentFrame) * int(kFrameMs)) * 0.001f;
            t.Check(at >= 42);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[0], kOtherFrom.x + 5.0f);
    // Steered at twice its distance a second, it trails the extrapolation by half its speed, give or take.
    EXPECT_NEAR(seen[0], expected - kOtherSpeed * 0.5f, 0.5f);
    EXPECT_NEAR(seen[1], kOtherFrom.y, 0.5f);
}

} // namespace
