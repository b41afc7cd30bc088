// The placement of a held deployable in the running program with the loopback world server: the world server
// puts the soldier's turret kit in his hand, and as he faces the wall of one of the training map's crates the
// program's placement check (its rays and the engine's world) finds a spot on the wall and marks the kit's
// placement valid; once the world server places a turret of his empire beside that spot, the engine's range
// search finds it and the same spot is refused.
#include "support/WorldServerTest.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/ObjectLifecycleMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-deploy-placement-01234";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kKitGuid = 310;
constexpr uint16_t kTurretGuid = 330;
// The soldier stands three units before the west face of the map's first crate (8 wide and high), facing it.
Vector3d SoldierAt()
{
    return TrainingMapWriter::CratePositions().front() + Vector3d{-7.0f, 0.0f, 0.0f};
}
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// Surface type 2 is a building's wall.
constexpr uint32_t kWallSurface = 2;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("spitfire")
        .Line("add_resource spitfire")
        .Line("add_property spitfire type weapon")
        .Line("add_property spitfire deployable_interference_range 15");
    adb.Section("turretkit")
        .Line("add_resource turretkit")
        .Line("add_property turretkit type weapon")
        .Line("add_property turretkit deployable_is_active true")
        .Line("add_property turretkit deployrange 6")
        .Line("add_property turretkit firemode0_deployed_weapon spitfire")
        .Line("add_property turretkit firemode0_deploy_on_wall true");
    return adb;
}

class DeployPlacementInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = KitRecords();
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }

    // The soldier, of the second empire, with the kit in his first slot.
    static std::vector<uint8_t> KitRecords()
    {
        testkit::DefinitionsFixture definitions(Definitions());
        testkit::TestObjectManager manager(definitions.Database());
        GameObject* soldier = manager.Create("soldier", kSoldierGuid);
        GameObject* kit = manager.Create("turretkit", kKitGuid);
        if (soldier == nullptr || kit == nullptr)
            return {};
        soldier->SetEmpire(1);
        soldier->SetPosition(SoldierAt());
        if (!soldier->AddChild(kit, 0))
            return {};
        std::vector<uint8_t> records;
        endtoend::AppendCreateRecord(records, *soldier);
        endtoend::AppendCreateRecord(records, *kit);
        return records;
    }

    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    static bool KitPlacementValid()
    {
        GameObject* kit = Object(kKitGuid);
        return kit != nullptr && kit->mClientObject != nullptr && kit->mClientObject->IsPlacementValid();
    }

    Entry entry;
};

TEST_F(DeployPlacementInWorldTest, TheHeldKitFindsASpotOnAWallAndATurretBesideItRefusesIt)
{
    Vector3d spot;
    std::string seen;
    bool heldSent = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the crate's material is a wall's", "the world server puts the kit in the soldier's hand",
         "facing the crate, the placement on its face is valid",
         "a turret of his empire placed beside the spot refuses it"},
        [&](testkit::StepTrace& t) {
            auto* soldier = static_cast<Avatar*>(Object(kSoldierGuid));
            VorlaneGame* game = VorlaneGame::Get();
            if (soldier == nullptr || game == nullptr)
                return;
            // No ground lies under the soldier here: each frame stands him where he was placed, as a landing
            // would.
            soldier->SetTimedFlag(false);
            soldier->SetPosition(SoldierAt());
            const DeployPlacement& placement = game->GetDeployPlacement();
            {
                Vector3d from, at;
                EulerAngles16 angles;
                float radius = 0;
                RaytraceTask* task = nullptr;
                const bool ok = game->CheckDeployPlacement(from, at, angles, radius, task);
                Engine3d* e = Engine3d::Get();
                seen = "check " + std::to_string(ok) + " from (" + std::to_string(from.x) + ", " +
                       std::to_string(from.y) + ", " + std::to_string(from.z) + ") at (" + std::to_string(at.x) +
                       ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + ") pitch " +
                       std::to_string(angles.y) + " material " + std::to_string(task && task->hitMaterial) +
                       " surface " +
                       std::to_string(task && task->hitMaterial && e ? e->GetSurfaceType(task->hitMaterial) : -1) +
                       " kinds " + std::to_string(task ? task->resultKinds : -1) + ", valid " +
                       std::to_string(KitPlacementValid());
            }
            if (t.Next() == 4) {
                Engine3d* engine = Engine3d::Get();
                EngineHandle* crate = engine != nullptr
                                          ? engine->LocateMaterial(InternedName(TrainingMapWriter::kCrateMaterial))
                                          : nullptr;
                if (t.Check(crate != nullptr))
                    engine->SetSurfaceType(crate, kWallSurface);
                return;
            }
            if (t.Next() == 5) {
                if (!heldSent) {
                    ObjectHeldMessage held(0, kSoldierGuid, false);
                    heldSent = client.world.SendRecords({&held});
                }
                t.Check(soldier->GetHeldObject() == Object(kKitGuid));
                return;
            }
            if (t.Next() == 6) {
                const float face = TrainingMapWriter::CratePositions().front().x - 4.0f;
                if (t.Check(KitPlacementValid() && std::fabs(placement.position.x - face) < 0.05f)) {
                    spot = placement.position;
                    std::vector<uint8_t> turret = endtoend::CreateRecords(
                        Definitions(), {{"spitfire", kTurretGuid, spot + Vector3d{-1.0f, 2.0f, 0.0f},
                                         [](GameObject& object) {
                                             object.SetEmpire(1);
                                             return true;
                                         }}});
                    client.world.SendPayload(turret);
                }
                return;
            }
            t.Check(Object(kTurretGuid) != nullptr && !KitPlacementValid());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; last seen " << seen;
}

} // namespace
