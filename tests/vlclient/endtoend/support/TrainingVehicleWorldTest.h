// The training grounds' wheeled vehicles in the running program's own frame: the program with its window (SDL's
// offscreen driver over Mesa) and the loopback world server on the training map with the classes, effects and
// water it ships, a vehicle where the vehicles lesson puts the buggy (south of the lake, facing it) and the
// player's soldier beside it.
#pragma once

#include "WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/TrainingClasses.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlengine/TrainingGroundsWriter.h"

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace endtoend {

class TrainingVehicleWorldTest : public WorldServerTest {
protected:
    static constexpr uint16_t kSoldierGuid = 300;
    static constexpr uint32_t kFrameMs = 50;
    static constexpr int kMaxFrames = 900;
    static constexpr Vector3d kVehicleAt = TrainingGroundsWriter::kBuggyAt;
    static inline const Vector3d kSoldierAt = kVehicleAt + Vector3d{-3.0f, 0.0f, 1.0f};

    // The soldier and the training map's own classes.
    static testkit::AdbWriter Definitions()
    {
        testkit::AdbWriter adb = testkit::TrainingClasses();
        adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
        return adb;
    }
    // The world of these classes and placed objects, the soldier its player, for the program with its window.
    void SetUpPlaced(const std::string& token, const testkit::AdbWriter& definitions,
                     const std::vector<Placement>& placements)
    {
        WaterHeightManager::Instance() = WaterHeightManager{};
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = CreateRecords(definitions, placements);
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(token, definitions);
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
    static float Distance(const Vector3d& a, const Vector3d& b)
    {
        const Vector3d d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    Entry entry;
};

} // namespace endtoend
