// Overlay icons drawn through the engine-backed screen canvas onto the OpenGL device and read back: a
// half-transparent layer halves its icon, and an upright icon keeps its square over a turned map.
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/shell/ScreenCanvas.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/GlScreenPipeline.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using testkit::kSize;

TEST(OverlayGlTest, AHalfTransparentLayerHalvesItsIconAndAnUprightIconStaysSquareOnATurnedMap)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::Run run;
    {
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        RenderCore::Get()->SetDevice(device.get());
        testkit::UiNullMaterials materials;
        testkit::GlScreenPipeline pipeline(*device);

        // A 64 x 64 map of the world square (0, 0) to (64, 64), turned an eighth about its centre.
        OverlayContext map;
        map.worldCenterX = 32.0f;
        map.worldCenterY = 32.0f;
        map.SetScreenRect({0, 0, float(kSize), float(kSize)});
        map.RotateAbout({32, 32}, 0.125f);

        OHI_UIOverlayObject root;
        auto* faded = new OHI_UIOverlayObject(&root);
        faded->SetColor(0x80FFFFFF);
        auto* halfIcon = new OHI_UIOverlayImage(faded);
        auto* fullIcon = new OHI_UIOverlayImage(&root);
        for (OHI_UIOverlayImage* icon : {halfIcon, fullIcon}) {
            icon->materialName = InternedName("ui_null");
            icon->SetBounds(-6, -6, 6, 6);
        }
        // On the turned map world (16, 32) lands at the top-left of the centre, (48, 32) at the bottom-right.
        halfIcon->SetPosition({16, 32});
        fullIcon->SetPosition({48, 32});

        ScreenCanvas canvas({int32_t(kSize), int32_t(kSize)});
        run(device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0));
        run(device->BeginScene());
        ASSERT_TRUE(canvas.BeginFrame());
        root.Draw(canvas, map);
        canvas.Flush();
        run(device->EndScene());
        testkit::ReadFront(*device, run);
        RenderCore::Get()->SetDevice(nullptr);
    }
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // The half icon's centre: (32, 32) + 16 x (-cos 45, -sin 45).
    const uint32_t half = run.At(21, 21);
    EXPECT_TRUE(testkit::Near(half, 0x808080)) << std::hex << half;
    const uint32_t full = run.At(43, 43);
    EXPECT_TRUE(testkit::Near(full, 0xFFFFFF)) << std::hex << full;
    // Upright: the square's corners stay axis-aligned, 12 pixels wide around its centre (43.3, 43.3).
    EXPECT_TRUE(testkit::Near(run.At(38, 38), 0xFFFFFF)) << std::hex << run.At(38, 38);
    EXPECT_TRUE(testkit::Near(run.At(48, 38), 0xFFFFFF)) << std::hex << run.At(48, 38);
    EXPECT_TRUE(testkit::Near(run.At(43, 35), 0x000000)) << std::hex << run.At(43, 35);
    EXPECT_TRUE(testkit::Near(run.At(51, 43), 0x000000)) << std::hex << run.At(51, 43);
}

} // namespace
