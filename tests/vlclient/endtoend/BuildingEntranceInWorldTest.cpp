// A training building's entrance in the running program with the loopback world server: a building written
// by our own mesh and map writers, with a path leading in from its way out and a virtual-training barrier
// standing across the way. The player holds W and his soldier walks into the barrier: the contact opens the
// HUD's training-zone window and sets him back out of the entrance, turned to face the path's first point.
// Buildings the world server makes have the client's mount zones, which end the effect that marks them.
#include "support/PathBuilding.h"
#include "support/WorldServerTest.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EulerAngles16.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/ClientBuildingMountZone.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/ObjectLifecycleMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientBarrier.h"
#include "vlclient/vehicles/ClientBuilding.h"
#include "vlengine/TrainingGroundsWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-building-entrance-0123";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr int kSettleFrames = 40;
constexpr int kLeastWalkFrames = 5;
constexpr int kStandFrames = 10;
// The soldier's radius, by which the entrance sets him out, and his body's sphere (the shipped "player").
constexpr float kSoldierRadius = 0.5f;
constexpr float kBodyRadius = 0.4f;
constexpr int32_t kFullTurn = 16384;
// The building's corner on the map; its way out is the wall at y 12 from there (x -3 .. 3).
const Vector3d kBuildingAt{60.0f, 40.0f, 0.0f};
// The path leads in from the doorway's left side; the first point lies on the doorway's line.
const std::vector<Vector3d> kPath{{-1.5f, 12.0f, 0.5f}, {-1.5f, 8.0f, 0.5f}, {0.0f, 3.0f, 0.5f}};
// The barrier stands just outside the doorway: the training barrier's box is 4 wide along x, 0.5 deep and 3
// high about its position.
constexpr Vector3d kBarrierAt{0.0f, 12.5f, 1.5f};
constexpr float kBarrierOuterY = kBarrierAt.y + 0.25f;
// The soldier starts out on the grass, right of the path, facing the building (-y).
const Vector3d kSoldierAt{1.5f, 16.0f, 2.0f};
constexpr int32_t kFacingBuilding = 3 * kFullTurn / 4;

endtoend::PathBuilding TrainingBuilding()
{
    return {"training_hall", kBuildingAt, "training", kPath, std::nullopt};
}

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Line("add_property soldier radius " + std::to_string(kSoldierRadius));
    TrainingBuilding()
        .AddClass(adb)
        .Line("add_property training_hall barrier1 " + std::to_string(kBarrierAt.x) + " " +
              std::to_string(kBarrierAt.y) + " " + std::to_string(kBarrierAt.z))
        .Line("add_property training_hall physicsbarrier1 avatar_barrier_virtual_training");
    // The class the building makes its barriers of.
    adb.Section("barrier").Line("add_resource barrier").Line("add_property barrier type barrier");
    return adb;
}

Vector3d OnMap(const Vector3d& fromCorner)
{
    return kBuildingAt + fromCorner;
}

// The yaw, in angle units, of a direction on the ground.
int32_t YawOf(float dx, float dy)
{
    return static_cast<int32_t>(
               std::lround(std::atan2(dy, dx) * kFullTurn / (2.0f * std::numbers::pi_v<float>))) &
           (kFullTurn - 1);
}

// The difference of two angles, in -8192 .. 8191.
int32_t AngleBetween(int32_t a, int32_t b)
{
    int32_t d = (a - b) & (kFullTurn - 1);
    return d >= kFullTurn / 2 ? d - kFullTurn : d;
}

class BuildingEntranceInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, OnMap(kSoldierAt), [](GameObject& soldier) {
                                 soldier.SetOrientation(EulerAngles16{0, 0, kFacingBuilding});
                                 return true;
                             }}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions(),
                   [](const std::string& folder) { return TrainingBuilding().Write(folder); });
    }

    // The barrier of the building at the corner (the map repeats in every tile: that one is ours).
    static ClientBarrier* OurBarrier()
    {
        std::vector<GameObject*> buildings;
        if (GameObjectManager::Instance() != nullptr)
            GameObjectManager::Instance()->GetObjectsOfType(kGameObjectTypeBuilding, buildings);
        for (GameObject* building : buildings) {
            auto* own = dynamic_cast<ClientBuilding*>(building->mClientObject);
            if (own != nullptr && std::fabs(building->mPosition.x - kBuildingAt.x) < 1.0f &&
                std::fabs(building->mPosition.y - kBuildingAt.y) < 1.0f && own->GetBarriers().size() == 1)
                return own->GetBarriers().front();
        }
        return nullptr;
    }

    Entry entry;
};

TEST_F(BuildingEntranceInWorldTest,
       WalkingIntoTheTrainingBarrierOpensTheWindowAndSetsTheSoldierBackOutFacingThePath)
{
    int frame = 0;
    int walked = 0;
    int32_t barrierKind = -1;
    bool hiddenBefore = false;
    float nearest = 1e9f;
    Vector3d stands;
    int32_t heading = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the soldier stands before the training building",
         "W held, he walks into the barrier and the window opens", "released, he stands"},
        [&](testkit::StepTrace& t) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* soldier = objects != nullptr ? objects->GetObject(kSoldierGuid) : nullptr;
            HUD* hud = ClientObjectHost::Get().GetHud();
            HUDWindow* window = hud != nullptr ? hud->GetTrainingZone() : nullptr;
            if (soldier == nullptr || window == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                const ClientBarrier* barrier = OurBarrier();
                if (frame >= kSettleFrames && barrier != nullptr) {
                    barrierKind = barrier->GetBarrierKind();
                    hiddenBefore = !window->IsVisible();
                    t.Check(testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true));
                }
                return;
            }
            nearest = std::fmin(nearest, soldier->mPosition.y);
            if (t.Next() == 5) {
                ++walked;
                if (t.Check(window->IsVisible())) {
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                    frame = 0;
                }
                return;
            }
            if (t.Check(frame == kStandFrames)) {
                stands = soldier->mPosition;
                heading = soldier->mOrientation.z & (kFullTurn - 1);
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; the soldier came as near as y " << nearest;
    EXPECT_EQ(barrierKind, ClientBarrier::kKindVirtualTraining);
    EXPECT_TRUE(hiddenBefore);
    EXPECT_GE(walked, kLeastWalkFrames) << "he walked up to it";

    // Never through the barrier. Merely stopped by it, his body's sphere would rest against its face; he was
    // set back out beyond that. (On his feet he presses into the face before the window opens, and is set back
    // from there by his radius.)
    const float face = kBuildingAt.y + kBarrierOuterY;
    EXPECT_GT(nearest, face);
    EXPECT_GT(stands.y, face + kBodyRadius) << "stands at y " << stands.y;
    // Turned from his way in to the path's first point (within a few degrees: standing on the ground he
    // settles a few centimetres from where he was put, this close to the point).
    const Vector3d first = OnMap(kPath.front());
    const int32_t toFirst = YawOf(first.x - stands.x, first.y - stands.y);
    EXPECT_LT(std::abs(AngleBetween(heading, toFirst)), 400)
        << "heading " << heading << ", to the first point " << toFirst;
    EXPECT_GT(std::abs(AngleBetween(heading, kFacingBuilding)), 1000) << "heading " << heading;
}

// Two towers the world server makes, each with a mount zone. Each zone is the client's kind, owned by its
// tower; the first holds an effect that marks it, the second none. When the world server removes the towers,
// the first zone's effect ends with it, and the second ends nothing: an effect running beside it runs on.
class BuildingMountZoneInWorldTest : public endtoend::WorldServerTest {
protected:
    static constexpr uint16_t kMarkedTower = 401;
    static constexpr uint16_t kBareTower = 402;

    static testkit::AdbWriter ZoneDefinitions()
    {
        testkit::AdbWriter adb = endtoend::SoldierDefinitions();
        adb.Section("tower")
            .Line("add_resource tower")
            .Line("add_property tower type building")
            .Line("add_property tower mountzone1_location 2 0 0");
        return adb;
    }
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(ZoneDefinitions(),
                                                      {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}},
                                                       {"tower", kMarkedTower, {60.0f, 40.0f, 0.0f}},
                                                       {"tower", kBareTower, {60.0f, 60.0f, 0.0f}}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, ZoneDefinitions());
    }
    static ClientBuildingMountZone* ZoneOf(uint16_t guid)
    {
        GameObject* tower = GameObjectManager::Instance() != nullptr ? GameObjectManager::Instance()->GetObject(guid)
                                                                     : nullptr;
        auto* building = tower != nullptr && tower->IsKindOf(kGameObjectTypeBuilding) ? static_cast<Building*>(tower)
                                                                                       : nullptr;
        return building != nullptr && building->GetMountZoneCount() == 1
                   ? dynamic_cast<ClientBuildingMountZone*>(building->GetMountZone(0))
                   : nullptr;
    }
    static EffectHandle Marker(const Vector3d& at)
    {
        return Engine3d::Get()->CreateEffect(InternedName(TrainingGroundsWriter::kWaterSpray), &at, nullptr, nullptr,
                                             0, EffectFactory::kAny);
    }

    Entry entry;
};

TEST_F(BuildingMountZoneInWorldTest, ATowersZoneEndsItsMarkerWithItAndAZoneWithoutOneEndsNothing)
{
    EffectHandle marker;
    EffectHandle beside;
    bool ownerKept = false;
    bool removed = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"both towers stand with the client's zones", "the world server removes them",
         "the marked zone's effect has ended; the one beside runs on"},
        [&](testkit::StepTrace& t) {
            Engine3d* engine = Engine3d::Get();
            if (engine == nullptr)
                return;
            if (t.Next() == 4) {
                ClientBuildingMountZone* marked = ZoneOf(kMarkedTower);
                ClientBuildingMountZone* bare = ZoneOf(kBareTower);
                if (!t.Check(marked != nullptr && bare != nullptr))
                    return;
                GameObject* owner = GameObjectManager::Instance()->GetObject(kMarkedTower);
                ownerKept = marked->GetOwner() == owner;
                marker = Marker({62.0f, 40.0f, 0.5f});
                beside = Marker({62.0f, 60.0f, 0.5f});
                marked->SetEffect(marker);
                return;
            }
            if (t.Next() == 5) {
                if (!removed) {
                    ObjectDeleteMessage first(kMarkedTower, false);
                    ObjectDeleteMessage second(kBareTower, false);
                    removed = client.world.SendRecords({&first, &second});
                }
                t.Check(ZoneOf(kMarkedTower) == nullptr && ZoneOf(kBareTower) == nullptr);
                return;
            }
            // A terminated effect ends on its next step.
            t.Check(!engine->SetEffectPosition(marker, {62.0f, 40.0f, 0.5f}) &&
                    engine->SetEffectPosition(beside, {62.0f, 60.0f, 0.5f}));
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(ownerKept);
    ASSERT_NE(marker, nullptr) << "the training grounds' spray marks the zone";
    ASSERT_NE(beside, nullptr);
    ASSERT_NE(marker, beside);
}

} // namespace
