// The training hover vehicle on the training grounds in the running program's own frame: the program with its
// window (SDL's offscreen driver over Mesa) and the loopback world server on the training map with the
// classes, effects and water it ships. Standing on the grass, its pads meet the ground where its class says
// they do. The world server seats the player's soldier at its controls beside the lake and W rides it out
// over the water: its pads ride on the water's surface and throw up their spray, switched on at each pad and
// drawn there.
#include "support/WorldServerTest.h"

#include "support/WaterSpray.h"

#include "game_engine/effects/Effect.h"
#include "game_objects/definitions/ClientWheelProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/MountMessages.h"
#include "physics/Physics.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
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
using endtoend::EffectSlot;
using endtoend::GiveFocus;
using endtoend::Lit;
using endtoend::SprayNear;

const std::string kToken = "e2e-token-hover-spray-0123456789";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kHoverGuid = 411;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The hover vehicle south of the lake, facing north toward it; the soldier beside it.
const Vector3d kHoverAt = Grounds::kBuggyAt;
const Vector3d kSoldierAt = Grounds::kBuggyAt + Vector3d{-3.0f, 0.0f, 1.0f};
// How near to a pad's place on the screen its spray is looked for, and how many pixels of it must show.
constexpr int kNear = 100;
constexpr int kSprayedPixels = 200;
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

float Distance(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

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

TEST_F(HoverSprayInWorldGlTest, RiddenOverTheLakeTheHoverVehicleThrowsUpSprayAtItsPads)
{
    int frame = 0;
    int lakeFrames = 0;
    bool litOnLand = false;
    std::array<Vector3d, 4> spray{};
    std::array<Vector3d, 4> pads{};
    std::array<bool, 4> lit{};
    std::array<int, 4> sprayed{};
    testkit::ProgramScreen picture;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the hover vehicle's controls", "W rides it out over the lake",
         "riding over the water, its pads' spray is on and drawn"},
        [&](testkit::StepTrace& t) {
            client.ReleaseTappedKey();
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* hover = Object(kHoverGuid);
            auto* own = hover != nullptr ? dynamic_cast<ClientHoverVehicle*>(hover->mClientObject) : nullptr;
            if (soldier == nullptr || own == nullptr)
                return;
            ++frame;
            const bool onLake = hover->mPosition.y > Grounds::kLakeLowY + 4.0f;
            // Every pad on the grass: the front ones 1.2 ahead of the middle.
            const bool onGrass = hover->mPosition.y + 2.0f < Grounds::kLakeLowY;
            switch (t.Next()) {
            case 4:
                if (frame == 1)
                    GiveFocus();
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kHoverGuid, 0);
                    client.world.SendRecords({&seat});
                }
                // Seated, T turns the chase camera on, which sees the pads.
                if (soldier->mParent == hover && frame == 50)
                    client.TapKey(SDL_SCANCODE_T);
                if (t.Check(soldier->mParent == hover && own->GetQueuedRiderCount() == 0 && frame > 60))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                break;
            case 5:
                for (size_t i = 0; onGrass && i < kPads.size(); ++i)
                    litOnLand = litOnLand || Lit(EffectSlot(*own, "spray_water" + std::to_string(i + 1)));
                t.Check(onLake);
                break;
            case 6: {
                Physics* physics = own->GetPhysics();
                bool all = physics != nullptr;
                for (size_t i = 0; i < kPads.size(); ++i) {
                    const EffectPackageEffect* slot = EffectSlot(*own, "spray_water" + std::to_string(i + 1));
                    lit[i] = Lit(slot);
                    all = all && lit[i];
                    if (lit[i])
                        spray[i] = slot->instance->worldPosition;
                    if (physics != nullptr)
                        physics->GetPartPosition(physics->FindModelById(InternedName(kPads[i])), pads[i]);
                }
                // A few frames with every pad's spray on, then the picture.
                lakeFrames = all ? lakeFrames + 1 : 0;
                if (lakeFrames >= 5 && t.Check(picture.Read()))
                    for (size_t i = 0; i < kPads.size(); ++i)
                        sprayed[i] = SprayNear(picture, spray[i], kNear);
                break;
            }
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        picture.Keep(std::string(keep) + ".hover-spray.ppm");
    EXPECT_FALSE(litOnLand) << "no water spray on the grass";
    for (size_t i = 0; i < kPads.size(); ++i) {
        EXPECT_TRUE(lit[i]) << kPads[i];
        EXPECT_LT(Distance(spray[i], pads[i]), 0.5f)
            << kPads[i] << " spray at " << spray[i].x << " " << spray[i].y << " " << spray[i].z << ", pad at "
            << pads[i].x << " " << pads[i].y << " " << pads[i].z;
    }
    // Each side's front or rear pad shows its spray around it.
    EXPECT_GT(std::max(sprayed[0], sprayed[2]), kSprayedPixels)
        << "left, " << sprayed[0] << " " << sprayed[2];
    EXPECT_GT(std::max(sprayed[1], sprayed[3]), kSprayedPixels)
        << "right, " << sprayed[1] << " " << sprayed[3];
}

} // namespace
