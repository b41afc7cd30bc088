// A mobile base's force field in the running program's own frame: the program with its window (SDL's
// offscreen driver over Mesa) and the loopback world server on the training map, with the shipped materials.
// The world server has the base before the player's soldier stand deployed: its field is drawn as a
// translucent shell that tints the base, which still shows through it. Undeployed, the field is gone;
// deployed again and then zoning into the map anew, the zone's fields go with the zone: the loading page
// shows until the world server names the player's object again, and then the world shows the base where it
// stood, without its field.
#include "support/WorldServerTest.h"

#include "game_engine/core/ForceFieldSpheres.h"
#include "game_engine/effects/ForceFieldShells.h"
#include "game_engine/render/RenderCore.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/SpawnMessages.h"
#include "testkit/GlTestDevice.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "vlclient/game/VorlaneGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kToken = "e2e-token-force-field-0123456789";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBaseGuid = 400;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// Frames drawn after each change before the picture is read.
constexpr int kSettleFrames = 3;

// The soldier on the grass looking east, and the base ahead of him, outside its field's reach.
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kBaseAt{70.0f, 40.0f, 0.5f};
// A spot on the base's side facing the soldier, inside the shell.
const Vector3d kSpot = kBaseAt + Vector3d{0.0f, 0.0f, 5.0f};

// A mobile base drawn with the map's crate mesh; the world server sets its deploy state.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("ams")
        .Line("add_resource ams")
        .Line("add_property ams type vehicle")
        .Line("add_property ams meshsequence crate")
        .Line("add_property ams canvehiclebedeployed true");
    return adb;
}

class WorldForceFieldGlTest : public endtoend::WorldServerTest {
protected:
    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    void SetUp() override
    {
        ForceFieldSpheres::Get().Clear();
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {"ams", kBaseGuid, kBaseAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
        client.headless = false;
    }
    void TearDown() override { ForceFieldSpheres::Get().Clear(); }

    static uint32_t PixelOf(const testkit::ProgramScreen& picture, const Vector3d& point, bool& visible)
    {
        ProjectedPoint projected;
        visible = false;
        RenderCore::Get()->ProjectToScreen(point, projected, visible);
        visible = visible && projected.x >= 0 && projected.y >= 0 && uint32_t(projected.x) < picture.width &&
                  uint32_t(projected.y) < picture.height;
        return visible ? picture.At(uint32_t(projected.x), uint32_t(projected.y)) : 0;
    }
    bool Deploy(int32_t state)
    {
        DeployRequestMessage answer(kSoldierGuid, kBaseGuid, 0, state);
        return client.world.SendRecords({&answer});
    }

    Entry entry;
};

// The pixel with one layer of the shell blended over it by the shell's alpha.
uint32_t UnderShell(uint32_t pixel)
{
    const int alpha = testkit::Channel(ForceFieldShells::kColour, 24);
    uint32_t blended = 0xFF000000u;
    for (const int shift : {0, 8, 16}) {
        const int under = testkit::Channel(pixel, shift);
        const int shell = testkit::Channel(ForceFieldShells::kColour, shift);
        blended |= uint32_t(under + (shell - under) * alpha / 255) << shift;
    }
    return blended;
}

TEST_F(WorldForceFieldGlTest, ADeployedBaseShowsItsFieldUntilUndeployedAndAZoneChangeTakesItAway)
{
    testkit::ProgramScreen before, deployed, undeployed, rezoned;
    bool loadingShown = false;
    uint32_t bare = 0, shielded = 0, afterUndeploy = 0, afterZoning = 0;
    bool visible = true;
    int settle = 0;
    bool zoningSent = false;
    bool loadSent = false;
    bool loadSeenPending = false;
    const auto field = [] { return ForceFieldSpheres::Get().Find(kBaseGuid); };
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world behind the base is read back", "the world server deploys the base: its field shows",
         "the world server undeploys it: the field is gone", "deployed again", "the player zones anew",
         "the world server creates the soldier and the base in the new zone", "the world shows again"},
        [&](testkit::StepTrace& t) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* soldier = objects != nullptr ? objects->GetObject(kSoldierGuid) : nullptr;
            auto* base = objects != nullptr ? static_cast<Vehicle*>(objects->GetObject(kBaseGuid)) : nullptr;
            VorlaneGame* game = VorlaneGame::Get();
            if (t.Next() < 8 && (soldier == nullptr || base == nullptr))
                return;
            if (soldier != nullptr)
                soldier->SetPosition(kSoldierAt);
            if (++settle < kSettleFrames)
                return;
            bool seen = false;
            switch (t.Next()) {
            case 4:
                if (t.Check(before.Read())) {
                    bare = PixelOf(before, kSpot, seen);
                    visible = visible && seen;
                    Deploy(3);
                    settle = 0;
                }
                break;
            case 5:
                if (base->GetDeployState() == 3 && field() != nullptr && field()->visible &&
                    t.Check(deployed.Read())) {
                    shielded = PixelOf(deployed, kSpot, seen);
                    visible = visible && seen;
                    Deploy(0);
                    settle = 0;
                }
                break;
            case 6:
                if (base->GetDeployState() == 0 && field() == nullptr && t.Check(undeployed.Read())) {
                    afterUndeploy = PixelOf(undeployed, kSpot, seen);
                    Deploy(3);
                    settle = 0;
                }
                break;
            case 7:
                if (t.Check(base->GetDeployState() == 3 && field() != nullptr)) {
                    BeginZoningMessage zoning;
                    zoningSent = client.world.SendRecords({&zoning});
                }
                break;
            case 8:
                if (!loadSent && zoningSent) {
                    LoadMapMessage load(entry.map.c_str(), entry.zone.c_str(), 1, 2, false, 0, 0);
                    loadSent = client.world.SendRecords({&load});
                }
                loadSeenPending = loadSeenPending || (game != nullptr && game->IsMapLoadPending());
                // Until the world server names the player's object again, the loading page shows.
                if (t.Check(loadSeenPending && game != nullptr && game->IsMapLoaded())) {
                    loadingShown = testkit::HeadlessClient::ActivePage() == "Loading";
                    SetCurrentAvatarMessage current(kSoldierGuid);
                    testkit::LoopbackServer::Bytes payload = entry.createRecords;
                    const testkit::LoopbackServer::Bytes named = testkit::LoopbackServer::Frame({&current});
                    payload.insert(payload.end(), named.begin(), named.end());
                    client.world.SendPayload(payload);
                }
                break;
            case 9:
                if (t.Check(game != nullptr && game->GetPlayerObject() != nullptr &&
                            !game->IsMapLoadPending()))
                    settle = 0;
                break;
            case 10:
                if (t.Check(rezoned.Read()))
                    afterZoning = PixelOf(rezoned, kSpot, seen);
                break;
            default:
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        before.Keep(std::string(keep) + ".bare.ppm");
        deployed.Keep(std::string(keep) + ".field.ppm");
    }
    EXPECT_TRUE(visible) << "the spot is in view";
    // The shell tints the base towards its colour by its alpha, and the base shows through it: the pixel is
    // the base's own with one layer of the shell blended over it (the shell's far side is behind the base).
    EXPECT_TRUE(testkit::Near(shielded, UnderShell(bare), 6))
        << std::hex << shielded << " over " << bare << ", blended " << UnderShell(bare);
    EXPECT_FALSE(testkit::Near(shielded, bare, 0x10)) << std::hex << shielded << " over " << bare;
    EXPECT_TRUE(testkit::Near(afterUndeploy, bare, 4)) << std::hex << afterUndeploy << " over " << bare;
    EXPECT_EQ(ForceFieldSpheres::Get().Count(), 0u) << "the zone's fields went with it";
    EXPECT_TRUE(loadingShown) << "while the world server has not named the player's object";
    // In the new zone the base stands undeployed where it stood, with no field.
    EXPECT_TRUE(testkit::Near(afterZoning, bare, 4)) << std::hex << afterZoning << " over " << bare;
}

} // namespace
