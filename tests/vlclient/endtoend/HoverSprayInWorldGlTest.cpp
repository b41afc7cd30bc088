// The training hover vehicle on the training grounds in the running program's own frame: the program with its
// window (SDL's offscreen driver over Mesa) and the loopback world server on the training map with the
// classes it ships. Standing on the grass, its pads meet the ground where its class says they do.
#include "support/WorldServerTest.h"

#include "game_objects/definitions/ClientWheelProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "physics/Physics.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/TrainingClasses.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlengine/TrainingGroundsWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using Grounds = TrainingGroundsWriter;

const std::string kToken = "e2e-token-hover-spray-0123456789";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kHoverGuid = 411;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The hover vehicle south of the lake, facing north toward it; the soldier beside it.
const Vector3d kHoverAt = Grounds::kBuggyAt;
const Vector3d kSoldierAt = Grounds::kBuggyAt + Vector3d{-3.0f, 0.0f, 1.0f};
// The pads' bones, in the order of the spray's members.
const std::array<const char*, 4> kPads = {"pad_fl", "pad_fr", "pad_rl", "pad_rr"};

// The soldier and the training map's own classes.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = testkit::TrainingClasses();
    adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
    return adb;
}

class HoverSprayInWorldGlTest : public endtoend::WorldServerTest {
protected:
    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    void SetUp() override
    {
        WaterHeightManager::Instance() = WaterHeightManager{};
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {Grounds::kHover, kHoverGuid, kHoverAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
        client.headless = false;
    }
    void TearDown() override
    {
        testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
        WaterHeightManager::Instance() = WaterHeightManager{};
    }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    Entry entry;
};

// Each pad's lowest point, its centre lowered by the class's pad radius, lies on the grass, and the radius is
// the one the physics gives the pad.
TEST_F(HoverSprayInWorldGlTest, OnTheGrassTheHoverVehiclesPadsMeetTheGroundWhereItsClassSaysTheyDo)
{
    int frame = 0;
    std::array<float, 4> radius{};
    std::array<float, 4> physical{};
    std::array<float, 4> lowest{};
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the hover vehicle has stood on the grass for two seconds, its pads on their physics"},
        [&](testkit::StepTrace& t) {
            GameObject* hover = Object(kHoverGuid);
            auto* own = hover != nullptr ? dynamic_cast<ClientHoverVehicle*>(hover->mClientObject) : nullptr;
            Physics* physics = own != nullptr ? own->GetPhysics() : nullptr;
            if (physics == nullptr || ++frame < 40 || own->GetWheels().size() != kPads.size())
                return;
            for (size_t i = 0; i < kPads.size(); ++i) {
                const ClientWheel& pad = *own->GetWheels()[i];
                if (pad.boneModel == nullptr || pad.GetDefinition() == nullptr)
                    return;
                Vector3d centre;
                physics->GetPartPosition(pad.boneModel, centre);
                radius[i] = pad.GetDefinition()->radius;
                physical[i] = pad.size;
                lowest[i] = centre.z - radius[i];
            }
            t.Check(true);
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    for (size_t i = 0; i < kPads.size(); ++i) {
        SCOPED_TRACE(kPads[i]);
        EXPECT_FLOAT_EQ(radius[i], Grounds::kHoverPadRadius);
        EXPECT_NEAR(physical[i], radius[i], 1e-4f);
        // The grass is the map's flat ground at height 0; a unit-tall pad would reach 0.6 further down.
        EXPECT_NEAR(lowest[i], 0.0f, 0.2f);
    }
}

} // namespace
