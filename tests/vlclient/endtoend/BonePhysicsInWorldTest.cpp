// A bone-driven physics part in the running program with the loopback world server: the world server places,
// within the player's physics range (objects farther out lose their physics to the step), a rover whose mesh
// (a box on a two-bone skeleton, written by the engine's own members) and physics template (a body and a gun
// carried by the turret bone, added to the shipped physics list the program reads at its start) come with the
// data; the gun's body stands on the turret bone as the program's physics steps it, and goes with the bone
// when the engine raises it, as an animation would. A rover placed beyond that range has no physics until the
// world server's state moves it near.
#include "support/WorldServerTest.h"

#include "game_engine/KeywordListFiles.h"
#include "game_engine/core/Engine3d.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/ObjectStateMessages.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysBody.h"
#include "platform/sys/FileSystem.h"
#include "testkit/AdbWriter.h"
#include "testkit/SkinnedBoxModel.h"
#include "testkit/StepTrace.h"
#include "vlclient/objects/ClientGameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

const std::string kToken = "e2e-token-bone-physics-012345678";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kRoverGuid = 420;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// The turret bone stands this far above the rover's root bone.
constexpr float kTurretHeight = 1.5f;
constexpr float kRaise = 0.75f;
// Within the 15 m the player's physics reaches out of doors, and beyond it.
const Vector3d kNearby{48, 40, 0.5f};
const Vector3d kFarOff{60, 40, 0.5f};

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("rover")
        .Line("add_resource rover")
        .Line("add_property rover type vehicle")
        .Line("add_property rover usesphysics true")
        .Line("add_property rover physics rover");
    return adb;
}

// The rover's mesh, saved into the map's folder with the engine's authoring members.
bool WriteRover(const std::string& folder)
{
    const std::string start = platform::CurrentDirectory();
    if (!platform::ChangeDirectory(folder))
        return false;
    bool written = false;
    {
        Engine3d engine{EngineInitParams{}};
        engine.InitResources();
        testkit::KeywordListFiles files;
        written = testkit::SaveSkinnedBoxModel(engine, files, "rover", {-1, -1, 0}, {1, 1, 1}, 0xFF808080,
                                               {"bip01", "bip01_turret"}, kTurretHeight);
    }
    Engine3d::DestroySingletons();
    platform::ChangeDirectory(start);
    return written;
}

class BonePhysicsInWorldTest : public endtoend::WorldServerTest {
protected:
    // The soldier at (40, 40), the rover where given.
    void Enter(const Vector3d& roverAt)
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, {40, 40, 2}}, {"rover", kRoverGuid, roverAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        // The rover's template joins the shipped physics list the program reads at its start.
        {
            std::ofstream physics(client.dir.File("physics.lst"), std::ios::app);
            physics << "\nphys_model rover\n"
                       "phys_box root 500 2 2 1 0 0 0.5\n"
                       "phys_sphere gun 5 0.2 0 0 1.5\n"
                       "phys_driverbone bip01_turret\n";
        }
        SetUpWorld(kToken, Definitions(), [](const std::string& folder) { return WriteRover(folder); });
    }

    static ClientGameObject* Rover()
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        GameObject* rover = objects != nullptr ? objects->GetObject(kRoverGuid) : nullptr;
        return rover != nullptr ? rover->mClientObject : nullptr;
    }
    static bool Near(const Vector3d& a, const Vector3d& b)
    {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
    }

    Entry entry;
};

TEST_F(BonePhysicsInWorldTest, TheGunFollowsTheTurretBoneAsTheProgramStepsThePhysics)
{
    Enter(kNearby);
    std::string seen;
    Vector3d restingBone;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the rover has its mesh, its physics and the gun driven by the turret bone",
         "the gun's body stands on the turret bone, above the rover", "the engine raises the bone",
         "the gun's body goes up with it"},
        [&](testkit::StepTrace& t) {
            ClientGameObject* rover = Rover();
            auto* physics = rover != nullptr ? static_cast<Physics_C*>(rover->GetPhysics()) : nullptr;
            EngineHandle* mesh = rover != nullptr ? rover->GetMeshSequence(0) : nullptr;
            PhysicsPart* gun = physics != nullptr ? physics->FindModelById(InternedName("gun")) : nullptr;
            Engine3d* engine = Engine3d::Get();
            if (t.Next() == 4) {
                seen = "rover " + std::to_string(rover != nullptr) + ", mesh " +
                       std::to_string(mesh != nullptr) + ", physics " + std::to_string(physics != nullptr) +
                       ", gun " + std::to_string(gun != nullptr);
                t.Check(mesh != nullptr && gun != nullptr && gun->driverBone == 1);
                return;
            }
            if (gun == nullptr || mesh == nullptr || engine == nullptr)
                return;
            Vector3d bone;
            if (!engine->GetBonePos(mesh, 1, bone))
                return;
            const platform::PhysVector at = Physics_C::PartBody(gun)->Position();
            const Vector3d body{at.x, at.y, at.z};
            const Vector3d root = rover->GetGameObjectPosition();
            seen = "body (" + std::to_string(body.x) + ", " + std::to_string(body.y) + ", " +
                   std::to_string(body.z) + "), bone (" + std::to_string(bone.x) + ", " +
                   std::to_string(bone.y) + ", " + std::to_string(bone.z) + "), root z " +
                   std::to_string(root.z);
            if (t.Next() == 5) {
                if (t.Check(Near(body, bone) && std::fabs(bone.z - root.z - kTurretHeight) < 0.05f))
                    restingBone = bone;
                return;
            }
            if (t.Next() == 6) {
                // As an animation poses it: the turret bone moved from its reference place.
                t.Check(engine->SetPos(mesh, 1, {0.0f, 0.0f, kRaise}));
                return;
            }
            t.Check(Near(body, bone) && bone.z - root.z > kTurretHeight + kRaise - 0.05f);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; last seen " << seen;
    EXPECT_GT(restingBone.z, 0.0f);
}

TEST_F(BonePhysicsInWorldTest, ARoverBeyondThePlayersPhysicsRangeGainsItsPhysicsWhenTheServerMovesItNear)
{
    Enter(kFarOff);
    int frames = 0;
    bool hadPhysicsFarOff = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"a second on, the rover far off has its mesh and no physics",
         "moved near by the world server's state, it has its physics with the gun on the turret bone"},
        [&](testkit::StepTrace& t) {
            ClientGameObject* rover = Rover();
            if (rover == nullptr || rover->GetMeshSequence(0) == nullptr)
                return;
            auto* physics = static_cast<Physics_C*>(rover->GetPhysics());
            if (t.Next() == 4) {
                if (++frames < 20)
                    return;
                hadPhysicsFarOff = physics != nullptr;
                VehicleStateMessage::State state;
                state.guid = kRoverGuid;
                state.position = {kNearby.x, kNearby.y, kNearby.z};
                VehicleStateMessage message(state);
                t.Check(client.world.SendRecords({&message}));
                return;
            }
            PhysicsPart* gun = physics != nullptr ? physics->FindModelById(InternedName("gun")) : nullptr;
            t.Check(gun != nullptr && gun->driverBone == 1);
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_FALSE(hadPhysicsFarOff);
}

} // namespace
