// Decals and projected shadows in the running program's own frame: the program with its window (SDL's
// offscreen driver over Mesa) and the loopback world server, on the training map with a decal list, a shadow
// list that gives the map's crates a shadow, and their two textures, all made by our own writers. The frame
// read back from the GL device shows the crate's shadow on the grass before it (gone when the engine's
// shadows are turned off), and a decal placed at a ray's hit on the grass through the program's world engine.
#include "support/WorldServerTest.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "testkit/DdsBuilder.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/TrainingMapWriter.h"
#include "vlengine/WorldEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kToken = "e2e-token-decals-shadows-0123456";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// Frames drawn after each change before the picture is read.
constexpr int kSettleFrames = 3;

constexpr uint16_t kCrateGuid = 500;

// West of the map's first crate, the soldier looking east; a crate the world server places ahead of him; a
// spot on the grass before that crate, which its shadow covers; and a spot for the decal.
Vector3d SoldierAt()
{
    return TrainingMapWriter::CratePositions().front() + Vector3d{-24.0f, 0.0f, 0.0f};
}
Vector3d Caster()
{
    return SoldierAt() + Vector3d{14.0f, -6.0f, 0.0f};
}
Vector3d InShadow()
{
    return Caster() + Vector3d{-6.0f, 0.0f, 0.0f};
}
Vector3d DecalSpot()
{
    return SoldierAt() + Vector3d{10.0f, 3.0f, 0.0f};
}

// The soldier, and a crate of the map's own mesh as an object.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("crate").Line("add_resource crate").Line("add_property crate type generic");
    return adb;
}

// A 4 x 4 texture of one colour (bytes blue, green, red, alpha), as a DDS file.
std::string Texture(const uint8_t bgra[4])
{
    std::vector<uint8_t> dds = testkit::DdsHeader(platform::Format::A8R8G8B8, 4, 4, 1);
    testkit::AppendLevel(dds, platform::Format::A8R8G8B8, 4, 4, bgra);
    return std::string(dds.begin(), dds.end());
}

class DecalsShadowsInWorldGlTest : public endtoend::WorldServerTest {
protected:
    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, SoldierAt()}, {"crate", kCrateGuid, Caster()}});
        ASSERT_FALSE(entry.createRecords.empty());
        // The lists the engine reads at its start, and the textures their materials are made from, packed
        // with the map.
        SetUpWorld(kToken, Definitions(), [](const std::string& folder) {
            static constexpr uint8_t kRed[4] = {0x20, 0x20, 0xF0, 0xFF};
            static constexpr uint8_t kDark[4] = {0x10, 0x10, 0x10, 0xFF};
            const std::pair<const char*, std::string> files[] = {
                {"decals.lst",
                 "decal_begin mark\ndecal_material mark\ndecal_size 3\ndecal_range 1000\ndecal_end\n"},
                {"shadows.lst",
                 "shadow_begin crate\nshadow_material shade\nshadow_terrain\nshadow_bound 12 12 2\n"
                 "shadow_end\n"},
                {"mark.dds", Texture(kRed)},
                {"shade.dds", Texture(kDark)}};
            for (const auto& [name, contents] : files) {
                std::ofstream out(folder + "/" + name, std::ios::binary);
                out << contents;
                if (!out.good())
                    return false;
            }
            return true;
        });
        client.headless = false;
    }

    static uint32_t PixelOf(const testkit::ProgramScreen& picture, const Vector3d& point, bool& visible)
    {
        ProjectedPoint projected;
        visible = false;
        RenderCore::Get()->ProjectToScreen(point, projected, visible);
        visible = visible && projected.x >= 0 && projected.y >= 0 && uint32_t(projected.x) < picture.width &&
                  uint32_t(projected.y) < picture.height;
        return visible ? picture.At(uint32_t(projected.x), uint32_t(projected.y)) : 0;
    }

    Entry entry;
};

int Green(uint32_t pixel)
{
    return int((pixel >> 8) & 0xFF);
}
int Red(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF);
}

TEST_F(DecalsShadowsInWorldGlTest, TheCratesShadowAndAPlacedDecalAreDrawnInTheProgramsFrame)
{
    testkit::ProgramScreen withShadow;
    testkit::ProgramScreen withoutShadow;
    testkit::ProgramScreen withDecal;
    uint32_t shaded = 0, unshaded = 0, beforeDecal = 0, marked = 0;
    bool visible = true;
    bool hitFound = false;
    int settle = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the frame with the crate's shadow is read back", "the frame without shadows is read back",
         "a decal is placed at a ray's hit on the grass", "the frame with the decal is read back"},
        [&](testkit::StepTrace& t) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* soldier = objects != nullptr ? objects->GetObject(kSoldierGuid) : nullptr;
            Engine3d* engine = Engine3d::Get();
            VorlaneUI* ui = VorlaneUI::Get();
            WorldEngine* world = ui != nullptr ? ui->GetWorldEngine() : nullptr;
            if (soldier == nullptr || engine == nullptr || world == nullptr)
                return;
            // The soldier stands where he was placed, looking east.
            soldier->SetPosition(SoldierAt());
            if (++settle < kSettleFrames)
                return;
            bool seen = false;
            if (t.Next() == 4) {
                if (t.Check(withShadow.Read())) {
                    shaded = PixelOf(withShadow, InShadow(), seen);
                    visible = visible && seen;
                    engine->SetShadowsEnabled(false);
                    settle = 0;
                }
                return;
            }
            if (t.Next() == 5) {
                if (t.Check(withoutShadow.Read())) {
                    unshaded = PixelOf(withoutShadow, InShadow(), seen);
                    beforeDecal = PixelOf(withoutShadow, DecalSpot(), seen);
                    visible = visible && seen;
                }
                return;
            }
            if (t.Next() == 6) {
                WorldRayHit hit;
                const Vector3d spot = DecalSpot();
                hitFound = world->RaytraceHit(spot + Vector3d{0, 0, 10}, spot - Vector3d{0, 0, 10}, 0,
                                              kRaytraceTerrain, hit);
                if (t.Check(hitFound && world->PlaceDecal(InternedName("mark"), hit)))
                    settle = 0;
                return;
            }
            if (t.Check(withDecal.Read()))
                marked = PixelOf(withDecal, DecalSpot(), seen);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(trace.IsDone()) << trace.Describe() << "; the ray hit the grass: " << hitFound;
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        withShadow.Keep(std::string(keep) + ".shadow.ppm");
        withDecal.Keep(std::string(keep) + ".decal.ppm");
    }
    EXPECT_TRUE(visible) << "the spots are in view";
    // The grass before the crate is dark under its shadow, and the map's grass without it.
    EXPECT_LT(Green(shaded), 0x40) << std::hex << shaded;
    EXPECT_GT(Green(unshaded), Green(shaded) + 0x30) << std::hex << unshaded;
    // The decal's mark covers the grass in its texture's red, lit from above by the map's daylight (its
    // ambient alone would leave half of it).
    EXPECT_LT(Green(marked) + 0x60, Green(beforeDecal)) << std::hex << marked << " over " << beforeDecal;
    EXPECT_GT(Red(marked), 0xA0) << std::hex << marked;
    EXPECT_LT(Green(marked), 0x40) << std::hex << marked;
}

} // namespace
