// The player's soldier walking into the side of a vehicle in the running program with the loopback world
// server: W walks him east into the long side of a sled the world server holds still or moves along its
// length. Against the parked sled he stops at its side, his speed into it taken off as he touches it (he
// reaches no further in than one step's walk); against the moving one (a squared speed above 2) nothing
// takes it off, and he keeps pressing into its side as the contact alone allows.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/ObjectStateMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kSledGuid = 328;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr int kPushFrames = 40;
// The sled: a box 3 wide, 30 long and 1.5 high lying north and south, its west side at x 45.
const Vector3d kSledAt{46.5f, 40.0f, 0.0f};
constexpr float kSledHalfWidth = 1.5f;
// The soldier west of it, facing east (heading 0); his body's widest sphere is 0.4 about his middle.
const Vector3d kSoldierAt{41.0f, 40.0f, 0.5f};
constexpr float kBodyRadius = 0.4f;

struct Case {
    float sledSpeed;
    bool stopped;
};

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("sled")
        .Line("add_resource sled")
        .Line("add_property sled type vehicle")
        .Line("add_property sled usesphysics true")
        .Line("add_property sled physics sled")
        .Line("add_property sled radius 5")
        .Line("add_property sled mountpoint1_name driver")
        .Line("add_property sled mountpoint1_isdriver true");
    return adb;
}

class SoldierAgainstVehicleInWorldTest : public endtoend::WorldServerTest,
                                         public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        std::ofstream physics(client.dir.File("physics.lst"), std::ios::app);
        // Of the default material, which slides on the ground without friction: the sled keeps the speed
        // the world server's states give it.
        physics << "\nphys_model sled\nphys_box root 3000 " << 2 * kSledHalfWidth
                << " 30 1.5 0 0 0.75\nphys_cookie deck\n";
        physics.close();
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {"sled", kSledGuid, kSledAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld("e2e-token-soldier-against-012345", Definitions());
    }
    void TearDown() override { testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false); }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    // The world server's state of the sled, seconds after it set off along its length.
    void SendSled(float seconds)
    {
        VehicleStateMessage::State state;
        state.guid = kSledGuid;
        const float speed = GetParam().sledSpeed;
        state.position = {kSledAt.x, kSledAt.y + speed * seconds, kSledAt.z};
        state.velocity = {0.0f, speed, 0.0f};
        VehicleStateMessage message(state);
        client.world.SendRecords({&message});
    }

    Entry entry;
};

TEST_P(SoldierAgainstVehicleInWorldTest, AgainstAParkedVehicleHeStopsAtItsSideAgainstAMovingOneHePresses)
{
    int frame = 0;
    int moving = 0;
    int pushing = 0;
    float deepest = 0.0f;
    float sledSpeedAtTouch = -1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the soldier stands west of the sled and it moves as the world server says",
         "W walks him to its side", "he pushes against it"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* sled = Object(kSledGuid);
            if (soldier == nullptr || sled == nullptr)
                return;
            ++frame;
            if (frame > 30 && ++moving % 2 == 0)
                SendSled(static_cast<float>(moving) * kFrameMs / 1000.0f);
            // How far his body reaches past the sled's side (the sled keeps to its line).
            const float into = soldier->mPosition.x + kBodyRadius - (sled->mPosition.x - kSledHalfWidth);
            switch (t.Next()) {
            case 4:
                if (t.Check(frame > 50 && soldier->mVelocity.Length() < 0.05f))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                break;
            case 5:
                if (t.Check(into > -0.05f))
                    sledSpeedAtTouch = sled->mVelocity.Length();
                break;
            case 6:
                deepest = std::max(deepest, into);
                if (t.Check(++pushing >= kPushFrames))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // A squared speed of 2 parts a parked vehicle from a moving one.
    EXPECT_EQ(sledSpeedAtTouch * sledSpeedAtTouch <= 2.0f, GetParam().stopped)
        << "the sled ran at " << sledSpeedAtTouch << " as he reached it";
    if (GetParam().stopped)
        EXPECT_LT(deepest, 0.1f) << "against the parked sled he stops at its side";
    else
        EXPECT_GT(deepest, 0.2f) << "against the sled moving at " << GetParam().sledSpeed << " he presses in";
}

// A parked sled, and one the world server moves along its length at 8 m/s: the client's sled, following
// the server's places, runs slower, but well above the threshold as he reaches it.
INSTANTIATE_TEST_SUITE_P(SledSpeeds, SoldierAgainstVehicleInWorldTest,
                         ::testing::Values(Case{0.0f, true}, Case{8.0f, false}));

} // namespace
