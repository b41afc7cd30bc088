// A large vehicle's activation sphere in the running program with the loopback world server: the vehicle (a
// radius of 12) stands 45 north of the player's soldier, who is on foot, so the physics near him reaches 15.
// Far off, it gives up its bodies; W walks him north toward it, and it gets them back once its sphere (its
// class's "sphere_offset" from its place, not turned, and its radius) comes within that distance: with an
// offset of 20 toward him, while he is still more than 20 from its place; with none, only within about 19.2
// (19.2 squared is 225 plus 12 squared).
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "physics/Physics.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/objects/ClientGameObject.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kHaulerGuid = 329;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
const Vector3d kSoldierAt{40.0f, 40.0f, 0.5f};
const Vector3d kHaulerAt{40.0f, 85.0f, 0.0f};
constexpr float kRadius = 12.0f;
// Where the soldier stops walking when the vehicle has not got its bodies back: short of its box.
constexpr float kClosest = 10.0f;

struct Case {
    // The class's sphere offset along y (toward the soldier when negative).
    float offsetY;
    // The distance from the soldier to the vehicle's place when it gets its bodies back lies in this range.
    float nearest;
    float farthest;
};

bool FaceNorth(GameObject& soldier)
{
    soldier.mOrientation.z = 4096;
    return true;
}

class ActivationSphereInWorldTest : public endtoend::WorldServerTest,
                                    public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        testkit::AdbWriter adb = endtoend::SoldierDefinitions();
        adb.Section("hauler")
            .Line("add_resource hauler")
            .Line("add_property hauler type vehicle")
            .Line("add_property hauler usesphysics true")
            .Line("add_property hauler physics hauler")
            .Line("add_property hauler radius " + std::to_string(kRadius))
            .Line("add_property hauler sphere_offset 0 " + std::to_string(GetParam().offsetY) + " 0")
            .Line("add_property hauler mountpoint1_name driver")
            .Line("add_property hauler mountpoint1_isdriver true");
        std::ofstream physics(client.dir.File("physics.lst"), std::ios::app);
        physics << "\nphys_model hauler\nphys_box root 8000 6 6 3 0 0 1.5\nphys_cookie hull\nphys_material "
                   "metal\n";
        physics.close();
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            adb, {{"soldier", kSoldierGuid, kSoldierAt, FaceNorth}, {"hauler", kHaulerGuid, kHaulerAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld("e2e-token-activation-sphere-0123", adb);
    }
    void TearDown() override { testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false); }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    Entry entry;
};

TEST_P(ActivationSphereInWorldTest, TheVehicleGetsItsBodiesWhenItsOffsetSphereComesNear)
{
    int frame = 0;
    float regainedAt = -1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"far off, the vehicle gives up its bodies", "W walks the soldier toward it",
         "it gets its bodies back, or he is at its box"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* hauler = Object(kHaulerGuid);
            ClientGameObject* object = hauler != nullptr ? hauler->mClientObject : nullptr;
            if (soldier == nullptr || object == nullptr)
                return;
            ++frame;
            const float distance = hauler->mPosition.y - soldier->mPosition.y;
            const bool bodies = object->GetPhysics() != nullptr && object->GetPhysics()->IsActive();
            switch (t.Next()) {
            case 4:
                if (t.Check(frame > 40 && !bodies))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                break;
            case 5:
                t.Check(soldier->mVelocity.Length() > 1.0f);
                break;
            case 6:
                if (bodies)
                    regainedAt = distance;
                if (t.Check(bodies || distance < kClosest))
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
    EXPECT_GE(regainedAt, GetParam().nearest) << "offset " << GetParam().offsetY;
    EXPECT_LE(regainedAt, GetParam().farthest) << "offset " << GetParam().offsetY;
}

// An offset of 20 toward the soldier: near once its place is within 39 (the sphere within 19.2), and the
// engine's search finds its sphere pack within 27 (15 and its radius); no offset: within 19.2.
INSTANTIATE_TEST_SUITE_P(Offsets, ActivationSphereInWorldTest,
                         ::testing::Values(Case{-20.0f, 20.0f, 27.5f}, Case{0.0f, 15.0f, 19.3f}));

} // namespace
