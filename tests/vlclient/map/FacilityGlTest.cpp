// A facility record's structure icon drawn by its continent's map widget on the OpenGL device and read back:
// an NC facility's picture lands at its map spot in NC's icon colour.
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/WarpgateOverlayObject.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/TextureCanvas.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testkit::kSize;

// The map window asks these hooks for the game around it. The test has none, so all but the
// player's zone answer null. The zone is 1, the same number as the widget's ContinentId and the
// facility's zoneId.
class GlWindow final : public HUDOverheadMap {
protected:
    VorlaneGame* GetGame() override { return nullptr; }
    int32_t GetPlayerZone() override { return 1; }
    BattlePlanManager* GetBattlePlans() override { return nullptr; }
    SquadManager* GetSquads() override { return nullptr; }
    ClientAvatar* GetPlayerAvatar() override { return nullptr; }
};

TEST(FacilityGlTest, AnNcFacilityIconDrawsAtItsMapSpotInNcBlue)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    // This outlives the engine's block because the pixels it collects are compared after the
    // engine and the UI objects are gone.
    testkit::Run run;
    testkit::FreshUIManager freshUI;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        // The markup's image names ui_null as its source, so the file is put among the host's
        // files before anything is loaded. The check that it is not empty stops the test at the
        // cause instead of at the pixel comparisons.
        engine.host.files["ui_null.dds"] = testkit::ReadWholeFile(testkit::StartupDataDir() + "/ui_null.dds");
        ASSERT_FALSE(engine.host.files["ui_null.dds"].empty());
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        RenderCore::Get()->SetDevice(device.get());
        engine->SetViewport(0, 0, kSize - 1, kSize - 1);
        TextureCanvasFactory images;
        UIManager::Instance().AddCanvasFactory(&images);

        // The tech plant's picture is the white 4 x 4 image: 4 world units square on the map.
        UILoader loader;
        // The loader has to know the OverheadMap tag before it parses the markup, or the
        // continent's widget could not be made from it.
        loader.RegisterExtension(OverheadMap::kTag, &OverheadMap::LoaderExtension());
        UIObjectList tops;
        ASSERT_TRUE(loader.LoadFromBuffer(
            "<Page name='Root' Size='64,64'>"
            "<Page name='Buildings'><ImageStyle name='tech'><ImageFrame>"
            "<ImageFragment Source='ui_null' SourceRect='0,0,4,4'/></ImageFrame></ImageStyle>"
            "<Image name='tech_plant' Style='tech'/></Page>"
            "<Page name='GlobalMap' Size='64,64'><OverheadMap name='Ravoro' ContinentId='1' "
            "Size='64,64'/></Page>"
            "</Page>",
            tops, false));
        auto* root = static_cast<UIPage*>(tops.at(0));
        auto* global = static_cast<UIPage*>(root->GetObjectFromPath("GlobalMap", UIPage::TypeId));
        {
            // The window and the record live in a block of their own, so both are gone before the
            // pages they draw on are released.
            GlWindow window;
            // The pictures are bound and the continent's maps built before the record exists,
            // because a record given a window puts its items on the map as it is constructed.
            window.BindBuildingImages(
                static_cast<UIPage*>(root->GetObjectFromPath("Buildings", UIPage::TypeId)));
            window.BuildContinentMaps(global);
            BuildingInformation from;
            from.zoneId = 1;
            from.mapGuid = 3;
            from.buildingType = 4;
            from.owner = 1;
            from.position = {4096.0f, 4096.0f, 0.0f};
            WarpgateOverlayObject plant(from, u"", u"", &window);
            ASSERT_NE(plant.structureIcon, nullptr);
            window.RefreshLayers();

            // Four pixels a world unit, the map centred 4 units east and 4 south of the plant: its 16-pixel
            // square centres on pixel (16, 16).
            OverheadMap* widget = OverheadMap::FromWidget(
                static_cast<UIWidget*>(global->GetObjectFromPath("Ravoro", UITypeWidget)));
            ASSERT_NE(widget, nullptr);
            // The zoom is in world units a pixel, so the 4-unit picture is 4 / 0.25 = 16 pixels
            // wide. The 64-pixel widget centres on pixel 32, and the plant lies 4 / 0.25 = 16
            // pixels left of and above that, at 32 - 16 = 16. Its square covers pixels 8 to 24 on
            // each axis.
            widget->SetLevel(1);
            widget->SetZoom(0.25f);
            widget->SetCenter({4100.0f, 4092.0f});

            ScreenCanvas canvas({int32_t(kSize), int32_t(kSize)});
            // The target starts black, so white pixels later prove that the map's own picture was
            // drawn and not merely left uncovered.
            run(device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF000000, 1.0f, 0));
            run(device->BeginScene());
            ASSERT_TRUE(canvas.BeginFrame());
            widget->Render(canvas);
            // The canvas is flushed while the scene is still open, so that its drawing reaches the
            // device before EndScene.
            canvas.Flush();
            run(device->EndScene());
            testkit::ReadFront(*device, run);
            // The maps go while the record is still alive. It forgets its items then, and its
            // destructor has none left to remove.
            window.ClearContinentMaps();
        }
        UILoader::ReleaseUnreferenced(tops);
        // The render core lets go of the device before the engine shuts down; the device itself is
        // destroyed last, at the end of the test.
        RenderCore::Get()->SetDevice(nullptr);
    }
    // The size is asserted first because the lookups below index into these pixels.
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // The icon's colour 0xD00404FF over the map's own (untextured, white) picture level.
    for (const auto& [x, y] : {std::pair{16u, 16u}, std::pair{9u, 9u}, std::pair{22u, 22u}})
        EXPECT_TRUE(testkit::Near(run.At(x, y), 0x0404FF))
            << x << "," << y << std::hex << " " << run.At(x, y);
    // Three of these points lie 2 pixels outside the square's 8 to 24 range, at 6 and 26, and the
    // last is far away. Together with 9 and 22 inside, they catch an icon that is shifted or
    // scaled by a few pixels.
    for (const auto& [x, y] :
         {std::pair{6u, 16u}, std::pair{16u, 26u}, std::pair{26u, 16u}, std::pair{40u, 40u}})
        EXPECT_TRUE(testkit::Near(run.At(x, y), 0xFFFFFF))
            << x << "," << y << std::hex << " " << run.At(x, y);
}

} // namespace
