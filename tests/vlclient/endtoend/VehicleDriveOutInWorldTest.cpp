// A vehicle driving itself out of a building in the running program: a garage written by our own mesh and
// map writers, with a room, its way out and an exit path of named points; the world server makes a buggy
// inside it and seats the player's soldier at its wheel, and the buggy drives itself out along the path and
// gives the driver the controls back at its end. With a wall across the path's last stretch the buggy is
// put at the path's end once it has tried for 25 s; with one across an earlier stretch it gives the driver
// the controls back where it stands.
#include "support/PathBuilding.h"
#include "support/VehicleClasses.h"
#include "support/WorldServerTest.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MountMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-driveout-0123456789abcd";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBuggyGuid = 312;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 1600;
constexpr const char* kBuggy = "two_man_assault_buggy";
// The garage's corner on the map; its room runs x -4 .. 4, y 0 .. 12 from there, its way out in the wall at
// y 12, and its exit path leads from inside along +y out onto the grass. The path's last named point only
// closes it: the path ends at y 26.
const Vector3d kGarageAt{60.0f, 40.0f, 0.0f};
const Vector3d kSoldierAt{50.0f, 40.0f, 2.0f};
const float kPathY[] = {3.0f, 8.0f, 14.0f, 20.0f, 26.0f, 32.0f};
// Where a wall blocks the way: nowhere, across the last stretch (y 20 .. 26), or across the second (y 8 ..
// 14).
enum class Blocked { kNo, kLastStretch, kEarlyStretch };
constexpr float kLastWallY = 23.0f;
constexpr float kEarlyWallY = 10.0f;

// The garage, with the wall across its path where the way is blocked.
endtoend::PathBuilding Garage(Blocked blocked)
{
    endtoend::PathBuilding garage{"garage", kGarageAt, "exit", {}, std::nullopt};
    for (float y : kPathY)
        garage.path.push_back({0.0f, y, 0.5f});
    if (blocked != Blocked::kNo) {
        const float y = blocked == Blocked::kLastStretch ? kLastWallY : kEarlyWallY;
        garage.wall = {Vector3d{-6.0f, y, -1.0f}, Vector3d{6.0f, y + 1.0f, 3.0f}};
    }
    return garage;
}

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    Garage(Blocked::kNo).AddClass(adb);
    endtoend::DefineBuggy(adb, kBuggy, {});
    return adb;
}

class VehicleDriveOutInWorldTest : public endtoend::WorldServerTest {
protected:
    void StartIn(Blocked blocked)
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt},
                            {kBuggy, kBuggyGuid, {kGarageAt.x, kGarageAt.y + kPathY[0], 1.0f}}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions(),
                   [blocked](const std::string& folder) { return Garage(blocked).Write(folder); });
    }

    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    // The garage's own paths (the map repeats in every tile: the garage at its corner is the one).
    static std::vector<int32_t> GaragePaths()
    {
        std::vector<GameObject*> buildings;
        if (GameObjectManager::Instance() != nullptr)
            GameObjectManager::Instance()->GetObjectsOfType(kGameObjectTypeBuilding, buildings);
        for (GameObject* building : buildings)
            if (std::fabs(building->mPosition.x - kGarageAt.x) < 1.0f &&
                std::fabs(building->mPosition.y - kGarageAt.y) < 1.0f)
                return static_cast<Building*>(building)->GetPathIndices();
        return {};
    }

    // What the drive came to, for the checks after the run.
    struct Drive {
        int32_t path = -1;
        std::vector<int32_t> garagePaths;
        float widest = 0.0f;
        Vector3d endedAt;
        bool endedOutside = false;
        bool controlsBack = false;
        float seconds = 0.0f;
        std::string state;
    };

    // Seats the soldier at the buggy's wheel through the world server, then follows the buggy until its
    // drive out has ended.
    testkit::StepTrace Run(Drive& drive)
    {
        int frame = 0;
        return RunInWorld(
            entry,
            {"the world server seats the soldier at the buggy's wheel",
             "the buggy starts on the garage's exit path",
             "the path's end gives the driver the controls back"},
            [&](testkit::StepTrace& t) {
                GameObject* soldier = Object(kSoldierGuid);
                auto* buggy = static_cast<Vehicle*>(Object(kBuggyGuid));
                auto* own = buggy != nullptr ? dynamic_cast<ClientVehicle*>(buggy->mClientObject) : nullptr;
                if (soldier == nullptr || own == nullptr)
                    return;
                ++frame;
                drive.state = "path " + std::to_string(buggy->mAutoDrivePath) + " at " +
                              std::to_string(buggy->mPosition.x) + ", " + std::to_string(buggy->mPosition.y) +
                              " for " + std::to_string(own->GetAutoDriveTime()) + " s";
                if (t.Next() == 4) {
                    if (frame == 20) {
                        MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                        client.world.SendRecords({&seat});
                    }
                    t.Check(soldier->mParent == buggy && buggy->IsDriver(soldier));
                    return;
                }
                if (t.Next() == 5) {
                    drive.path = buggy->mAutoDrivePath;
                    drive.garagePaths = GaragePaths();
                    t.Check(drive.path != -1);
                    return;
                }
                drive.widest = std::max(drive.widest, std::fabs(buggy->mPosition.x - kGarageAt.x));
                drive.seconds = own->GetAutoDriveTime();
                if (t.Check(buggy->mAutoDrivePath == -1)) {
                    drive.endedAt = buggy->mPosition;
                    drive.endedOutside = own->IsOutside();
                    drive.controlsBack =
                        (own->GetVehicleStateFlags() & ClientVehicle::kStateControlsLimited) == 0;
                }
            },
            kMaxFrames, kFrameMs);
    }

    Entry entry;
};

TEST_F(VehicleDriveOutInWorldTest, SeatedAtTheWheelInsideTheGarageTheBuggyDrivesItselfOutAlongTheExitPath)
{
    ASSERT_NO_FATAL_FAILURE(StartIn(Blocked::kNo));
    Drive drive;
    const testkit::StepTrace trace = Run(drive);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; " << drive.state;
    EXPECT_EQ(drive.garagePaths, std::vector<int32_t>{drive.path});
    // Straight along the path, out of the building, and within reach of the path's end, well before the
    // give-up.
    EXPECT_LT(drive.widest, 1.0f) << drive.state;
    EXPECT_TRUE(drive.endedOutside);
    EXPECT_NEAR(drive.endedAt.x, kGarageAt.x, 1.0f);
    EXPECT_NEAR(drive.endedAt.y, kGarageAt.y + kPathY[4], 2.0f);
    EXPECT_LT(drive.seconds, 25.0f);
}

TEST_F(VehicleDriveOutInWorldTest, AWallAcrossTheLastStretchHoldsTheBuggyUntilItIsPutAtThePathsEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartIn(Blocked::kLastStretch));
    Drive drive;
    const testkit::StepTrace trace = Run(drive);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; " << drive.state;
    EXPECT_GT(drive.seconds, 25.0f);
    EXPECT_NEAR(drive.endedAt.x, kGarageAt.x, 0.01f);
    EXPECT_NEAR(drive.endedAt.y, kGarageAt.y + kPathY[4], 0.01f);
}

TEST_F(VehicleDriveOutInWorldTest,
       AWallAcrossAnEarlierStretchGivesTheDriverTheControlsBackWhereTheBuggyStands)
{
    ASSERT_NO_FATAL_FAILURE(StartIn(Blocked::kEarlyStretch));
    Drive drive;
    const testkit::StepTrace trace = Run(drive);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; " << drive.state;
    EXPECT_GT(drive.seconds, 25.0f);
    EXPECT_TRUE(drive.controlsBack);
    // Before the wall, not moved past it.
    EXPECT_LT(drive.endedAt.y, kGarageAt.y + kEarlyWallY);
}

} // namespace
