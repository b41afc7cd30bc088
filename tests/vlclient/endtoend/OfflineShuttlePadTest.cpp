// An offline map's orbital shuttle, in the headless program with "-off": the training map, written by our own
// writers with a hangar and a loose shuttle pad beside it and map keys that ask for one shuttle on the pad,
// loads with the pad seated in the hangar and the shuttle made at the pad, turned by the map's rotation and
// docked in the pad, which tells the hangar that a shuttle stands on it.
#include "support/OneBuildingMap.h"

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/vehicles/ClientOrbitalShuttlePad.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const Vector3d kHangarAt{60.0f, 40.0f, 0.0f};
const Vector3d kPadAt{75.0f, 40.0f, 0.0f};
constexpr uint16_t kFirstShuttleGuid = 17000;
// Two steps of the map's shuttle rotation.
constexpr int32_t kShuttleTurn = 2 * 45;

// The training map's classes, the map's shuttle keys and the three classes of the scenario.
testkit::AdbWriter Definitions()
{
    std::vector<std::string> lines = TrainingMapWriter::ObjectClassLines();
    const std::string map = TrainingMapWriter::kMapName;
    for (const char* key : {"num_orbital_shuttles 1", "orbital_shuttle_name orbital_shuttle",
                            "orbital_shuttle_parent_name shuttle_pad", "orbital_shuttle_z_rotation 2"})
        lines.push_back("add_property " + map + " " + key);
    for (const char* line :
         {"add_resource hangar", "add_property hangar type building",
          "add_property hangar hasdetachedmountzones true", "add_resource shuttle_pad",
          "add_property shuttle_pad type orbital_shuttle_pad", "add_resource orbital_shuttle",
          "add_property orbital_shuttle type flightvehicle"})
        lines.emplace_back(line);
    // One section per class; the map's keys added above join the map's section.
    testkit::AdbWriter adb;
    std::vector<std::string> order;
    for (const std::string& line : lines)
        if (line.rfind("add_resource ", 0) == 0)
            order.push_back(line.substr(13));
    for (const std::string& name : order) {
        adb.Section(name);
        for (const std::string& line : lines) {
            // "add_resource <name>" and "add_property <name> ...": the words after the command.
            const std::string own = line.substr(line.find(' ') + 1);
            if (own == name || own.rfind(name + " ", 0) == 0)
                adb.Line(line);
        }
    }
    return adb;
}

// The meshes of the hangar and the pad, the definitions, and the contents that place both on the training
// map's grass.
bool WriteHangarAndPad(const std::string& folder)
{
    return Definitions().Write(folder + "/game_objects.adb") &&
           endtoend::WriteMapObjects(
               folder, {{"hangar", kHangarAt}, {"shuttle_pad", kPadAt, 1000}},
               [](ColouredMeshBuilder& builder) {
                   bool meshes = builder.Begin("hangar");
                   builder.Box(TrainingMapWriter::kCrateMaterial, {0, -5, 0}, {10, 5, 5},
                               TrainingMapWriter::kCrateColour);
                   meshes = meshes && builder.End() && builder.Begin("shuttle_pad");
                   builder.Box(TrainingMapWriter::kCrateMaterial, {-4, -4, 0}, {4, 4, 0.5f}, 0xFF808080);
                   return meshes && builder.End();
               });
}

class OfflineShuttlePadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.RewriteStartupFile("training_moving.txt", "$begin welcome\n$wait 60000\n$end\n"));
        ASSERT_TRUE(client.WriteTrainingMap(WriteHangarAndPad));
        client.realGame = true;
        client.commandLine = "-off -headless";
    }

    static bool Near(const Vector3d& a, const Vector3d& b)
    {
        return std::fabs(a.x - b.x) < 1.0f && std::fabs(a.y - b.y) < 1.0f;
    }
    static std::vector<GameObject*> OfType(GameObjectTypeId type)
    {
        std::vector<GameObject*> found;
        if (GameObjectManager* objects = GameObjectManager::Instance())
            objects->GetObjectsOfType(type, found);
        return found;
    }

    bool Frame()
    {
        if (!entry.Step(client.clock.ticks))
            return false;
        VorlaneGame* game = VorlaneGame::Get();
        if (game == nullptr || game->GetPlayerObject() == nullptr)
            return false;
        // The training map repeats its tile: every copy has its hangar, its pad and its shuttle.
        const std::vector<GameObject*> pads = OfType(kGameObjectTypeOrbitalShuttlePad);
        GameObject* pad = nullptr;
        for (GameObject* each : pads)
            if (Near(each->mPosition, kPadAt))
                pad = each;
        auto* hangar = pad != nullptr ? dynamic_cast<Building*>(pad->mParent) : nullptr;
        trace.Check(trace.Next() == 1 && hangar != nullptr &&
                    std::string(hangar->GetClassName()) == "hangar" && Near(hangar->mPosition, kHangarAt));

        GameObject* shuttle = nullptr;
        for (GameObject* child : pad != nullptr ? pad->mChildren : std::vector<GameObject*>{})
            if (child != nullptr && child->IsKindOf(kGameObjectTypeFlightVehicle))
                shuttle = child;
        int shuttles = 0;
        for (GameObject* vehicle : OfType(kGameObjectTypeFlightVehicle))
            shuttles += vehicle->GetGuid() >= kFirstShuttleGuid && vehicle->mParent != nullptr &&
                        vehicle->mParent->IsKindOf(kGameObjectTypeOrbitalShuttlePad);
        trace.Check(trace.Next() == 2 && shuttle != nullptr && shuttle->GetGuid() >= kFirstShuttleGuid &&
                    std::string(shuttle->GetClassName()) == "orbital_shuttle" &&
                    Near(shuttle->mPosition, pad->mPosition) &&
                    shuttle->mOrientation.z == pad->mOrientation.z + kShuttleTurn &&
                    shuttles == int(pads.size()));

        auto* dock = pad != nullptr ? dynamic_cast<ClientOrbitalShuttlePad*>(pad->mClientObject) : nullptr;
        trace.Check(trace.Next() == 3 && dock != nullptr && shuttle != nullptr &&
                    dock->GetShuttle() == shuttle->mClientObject &&
                    (hangar->GetStatusBits() & Building::kStatusShuttleOnPad) != 0);
        return true;
    }

    testkit::HeadlessClient client;
    testkit::StepTrace trace{{
        "the loose shuttle pad is seated in the hangar beside it",
        "an orbital shuttle stands docked in each pad, turned by the map's rotation",
        "the pad holds the shuttle and tells the hangar a shuttle stands on it",
    }};
    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission0.Button"};
};

TEST_F(OfflineShuttlePadTest, TheMapsOrbitalShuttleIsMadeDockedInItsPadWhichJoinsItsBuilding)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, 1200, 50);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe();
}

} // namespace
