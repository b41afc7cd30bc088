// The placement of a held deployable in the running program with the loopback world server: the world server
// puts the soldier's turret kit in his hand, and as he faces the wall of one of the training map's crates the
// program's placement check (its rays and the engine's world) finds a spot on the wall and marks the kit's
// placement valid; once the world server places a turret of his empire near that spot (behind the crate), the engine's range
// search finds it and the same spot is refused. The program then shuts down cleanly with the turret and the
// kit still in the world.
#include "support/WorldServerTest.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/ObjectLifecycleMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/WeaponRole.h"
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
// The turret stands just beyond the crate's east face: hidden from the placement's rays by the crate, and
// within ten units (less than any interference range here) of a spot on its west face before the soldier.
Vector3d TurretAt()
{
    return TrainingMapWriter::CratePositions().front() + Vector3d{4.5f, 0.0f, 1.0f};
}
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// Surface type 2 is a building's wall.
constexpr uint32_t kWallSurface = 2;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    // The turret the kit places is a vehicle: the engine's range search finds placed turrets by their
    // proximity class, which a vehicle of this class name has.
    adb.Section("spitfire_turret")
        .Line("add_resource spitfire_turret")
        .Line("add_property spitfire_turret type vehicle");
    adb.Section("turretkit")
        .Line("add_resource turretkit")
        .Line("add_property turretkit type weapon")
        .Line("add_property turretkit deployable_is_active true")
        .Line("add_property turretkit deployrange 6")
        .Line("add_property turretkit interferencerange 15")
        .Line("add_property turretkit firemode0_deployed_weapon spitfire_turret")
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
        // Made before the program runs: the manager that builds records is the process's object manager
        // while it lives, and the running program must keep its own.
        turretRecords = endtoend::CreateRecords(Definitions(), {{"spitfire_turret", kTurretGuid, TurretAt(),
                                                                 [](GameObject& object) {
                                                                     object.SetEmpire(1);
                                                                     return true;
                                                                 }}});
        ASSERT_FALSE(turretRecords.empty());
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
        WeaponRole* weapon =
            kit != nullptr && kit->mClientObject != nullptr ? kit->mClientObject->AsWeapon() : nullptr;
        return weapon != nullptr && weapon->IsPlacementValid();
    }

    Entry entry;
    std::vector<uint8_t> turretRecords;
};

TEST_F(DeployPlacementInWorldTest, TheHeldKitFindsASpotOnAWallAndATurretNearItRefusesIt)
{
    Vector3d spot;
    std::string seen;
    bool heldSent = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the crate's material is a wall's", "the world server puts the kit in the soldier's hand",
         "facing the crate, the placement on its face is valid",
         "a turret of his empire placed near the spot refuses it"},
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
            seen = "placement at (" + std::to_string(placement.position.x) + ", " +
                   std::to_string(placement.position.y) + ", " + std::to_string(placement.position.z) +
                   "), valid " + std::to_string(KitPlacementValid()) + ", turret " +
                   std::to_string(Object(kTurretGuid) != nullptr);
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
                    client.world.SendPayload(turretRecords);
                }
                return;
            }
            t.Check(Object(kTurretGuid) != nullptr && !KitPlacementValid());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; last seen " << seen;
    const Vector3d apart = TurretAt() - spot;
    EXPECT_LT(std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z), 10.0f)
        << "the turret stands within the kit's interference range of the spot";
}

} // namespace
