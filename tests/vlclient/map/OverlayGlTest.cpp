// Overlay icons drawn through the engine-backed screen canvas onto the OpenGL device and read back: a
// half-transparent layer halves its icon, an upright icon keeps its square over a turned map, two
// neighbouring map tiles join without a seam, a map stays inside its rectangle and a line's band covers it.
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayLinePoint.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OHI_UIOverlayMapTile.h"
#include "vlclient/shell/ScreenCanvas.h"

#include "game_engine/FlatPackBuilders.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialDeviceCache.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "platform/gfx/GfxResource.h"
#include "testkit/DdsBuilder.h"
#include "testkit/GlScreenPipeline.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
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

// A 257 x 257 picture whose red rises by half a step per column from the first column's red; its last
// column is the next tile's first.
platform::Texture* GradientTile(platform::Device& device, uint32_t firstRed)
{
    constexpr uint32_t kTexels = 257;
    platform::Texture* texture = nullptr;
    if (device.CreateTexture(kTexels, kTexels, 1, 0, platform::Format::A8R8G8B8, platform::Pool::Managed,
                             &texture) != platform::kGfxOk)
        return nullptr;
    platform::LockedRect locked{};
    if (texture->LockRect(0, locked, 0) != platform::kGfxOk) {
        texture->Release();
        return nullptr;
    }
    for (uint32_t y = 0; y < kTexels; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
        for (uint32_t x = 0; x < kTexels; ++x)
            row[x] = 0xFF000000 | (std::min<uint32_t>(firstRed + x / 2, 255) << 16);
    }
    texture->UnlockRect(0);
    return texture;
}

TEST(OverlayGlTest, TwoNeighbouringMapTilesJoinWithoutASeam)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::Run run;
    platform::Texture* pictures[2] = {GradientTile(*device, 0), GradientTile(*device, 128)};
    ASSERT_TRUE(pictures[0] && pictures[1]);
    {
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        RenderCore::Get()->SetDevice(device.get());
        RenderCore::Get()->SetViewport(0, 0, kSize - 1, kSize - 1);
        GetMaterialDeviceCache().Reset();

        // Two tiles of 256 world units side by side, each textured with its own picture; the map shows
        // world x 248 to 264 around their common edge, four pixels per world unit (and per texel).
        Texture textures[2];
        Material materials[2];
        OHI_UIOverlayObject root;
        for (int i = 0; i < 2; ++i) {
            textures[i].high = pictures[i];
            textures[i].width = textures[i].height = 257;
            textures[i].flags = Texture::kLoadAttempted;
            materials[i].stages[0].SetTexture(InternedName(i == 0 ? "west_tile" : "east_tile"), &textures[i]);
            auto* tile = new OHI_UIOverlayMapTile(&root);
            tile->material = materials[i].GetHandle();
            tile->SetPosition({128.0f + 256.0f * float(i), 128.0f});
            tile->SetExtents(-128, -128, 128, 128);
            tile->rotatesWithMap = true;
        }
        OverlayContext map;
        map.zoom = 0.25f;
        map.pixelsPerUnit = 4.0f;
        map.worldCenterX = 256.0f;
        map.worldCenterY = 128.0f;
        map.SetScreenRect({0, 0, float(kSize), float(kSize)});

        ScreenCanvas canvas({int32_t(kSize), int32_t(kSize)});
        run(device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF0000FF, 1.0f, 0));
        run(device->BeginScene());
        using platform::StageStateId;
        for (auto [state, value] : {std::pair{StageStateId::ColorOp, uint32_t(platform::kOpSelectArg1)},
                                    std::pair{StageStateId::ColorArg1, uint32_t(platform::kArgTexture)},
                                    std::pair{StageStateId::AlphaOp, uint32_t(platform::kOpSelectArg1)},
                                    std::pair{StageStateId::AlphaArg1, uint32_t(platform::kArgDiffuse)},
                                    std::pair{StageStateId::MagFilter, uint32_t(platform::kFilterLinear)},
                                    std::pair{StageStateId::MinFilter, uint32_t(platform::kFilterLinear)},
                                    std::pair{StageStateId::AddressU, uint32_t(platform::kAddressWrap)},
                                    std::pair{StageStateId::AddressV, uint32_t(platform::kAddressWrap)}})
            run(device->SetTextureStageState(0, state, value));
        ASSERT_TRUE(canvas.BeginFrame());
        root.Draw(canvas, map);
        canvas.Flush();
        run(device->EndScene());
        testkit::ReadFront(*device, run);
        run(device->SetTexture(0, nullptr));
        RenderCore::Get()->SetDevice(nullptr);
        GetMaterialDeviceCache().Reset();
        for (Texture& texture : textures)
            texture.high = nullptr;
    }
    for (platform::Texture* picture : pictures)
        picture->Release();
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // The red of world x is x / 2 on both tiles, so a row rises by 1/8 per pixel straight across the edge
    // between pixels 31 and 32. A texture corner on the picture's edge would blend in the far edge there.
    for (uint32_t x = 0; x < kSize; ++x) {
        const uint32_t pixel = run.At(x, kSize / 2);
        const float expected = (248.0f + (float(x) + 0.5f) / 4.0f) / 2.0f;
        EXPECT_NEAR(float((pixel >> 16) & 0xFF), expected, 1.5f) << "x " << x << std::hex << " " << pixel;
    }
}

// Reads the engine's viewport and render state while the map's children draw.
class EngineProbe final : public OHI_UIOverlayObject {
public:
    using OHI_UIOverlayObject::OHI_UIOverlayObject;
    void DrawSelf(UICanvas&, const OverlayContext&) override
    {
        Engine3d::Get()->GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        flags = RenderCore::Get()->GetCurrentState().flags;
        ++draws;
    }
    int32_t viewport[4] = {};
    uint32_t flags = 0;
    int draws = 0;
};

// Draws the root once onto a cleared target through the engine's own screen batches.
template <typename Draw> void DrawFrame(platform::GlDevice& device, testkit::Run& run, const Draw& draw)
{
    ScreenCanvas canvas({int32_t(kSize), int32_t(kSize)});
    run(device.Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF0000FF, 1.0f, 0));
    run(device.BeginScene());
    using platform::StageStateId;
    for (auto [state, value] : {std::pair{StageStateId::ColorOp, uint32_t(platform::kOpSelectArg1)},
                                std::pair{StageStateId::ColorArg1, uint32_t(platform::kArgDiffuse)},
                                std::pair{StageStateId::AlphaOp, uint32_t(platform::kOpSelectArg1)},
                                std::pair{StageStateId::AlphaArg1, uint32_t(platform::kArgDiffuse)}})
        run(device.SetTextureStageState(0, state, value));
    ASSERT_TRUE(canvas.BeginFrame());
    draw(canvas);
    canvas.Flush();
    run(device.EndScene());
    testkit::ReadFront(device, run);
}

TEST(OverlayGlTest, AMapDrawsOnlyInsideItsRectangleAndGivesTheEngineBackItsState)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::Run run;
    EngineProbe* probe = nullptr;
    int32_t after[4] = {};
    uint32_t flagsBefore = 0, flagsAfter = 0;
    {
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        RenderCore::Get()->SetDevice(device.get());
        engine->SetViewport(0, 0, kSize - 1, kSize - 1);
        testkit::UiNullMaterials materials;
        EngineHandle* plain = engine->LocateMaterial(InternedName("ui_null"));
        ASSERT_NE(plain, nullptr);

        // The map rectangle (16.5, 8.2) to (48.7, 40.9) on an 8192-unit map; an icon far larger than the
        // rectangle covers it.
        OHI_UIOverlayMap map;
        map.ApplyDefinition(nullptr);
        map.screenRect = {16.5f, 8.2f, 48.7f, 40.9f};
        auto* icon = new OHI_UIOverlayImage(&map);
        icon->material = plain;
        icon->SetPosition({4096, 4096});
        icon->SetBounds(-200, -200, 200, 200);
        probe = new EngineProbe(&map);
        // The frame's own state, as the game's render sets one up before the windows draw.
        DrawFrame(*device, run, [&](UICanvas& canvas) {
            engine->PushRenderState(0x20, 0);
            flagsBefore = RenderCore::Get()->GetCurrentState().flags;
            map.Render(canvas);
            flagsAfter = RenderCore::Get()->GetCurrentState().flags;
            engine->PopRenderState();
        });
        engine->GetViewport(after[0], after[1], after[2], after[3]);
        EXPECT_EQ(probe->draws, 1);
        EXPECT_EQ(probe->viewport[0], 16);
        EXPECT_EQ(probe->viewport[1], 8);
        EXPECT_EQ(probe->viewport[2], 47);
        EXPECT_EQ(probe->viewport[3], 39);
        EXPECT_EQ(probe->flags & 0x84u, 0x84u);
        EXPECT_EQ(probe->flags & 0x414Bu, 0u);
        RenderCore::Get()->SetDevice(nullptr);
    }
    EXPECT_EQ(after[2], int32_t(kSize) - 1);
    EXPECT_EQ(after[3], int32_t(kSize) - 1);
    EXPECT_EQ(flagsAfter, flagsBefore);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool inside = x >= 16 && x <= 47 && y >= 8 && y <= 39;
            const uint32_t expected = inside ? 0xFFFFFF : 0x0000FF;
            if (!testkit::Near(run.At(x, y), expected)) {
                ADD_FAILURE() << x << "," << y << " " << std::hex << run.At(x, y);
                return;
            }
        }
}

TEST(OverlayGlTest, AFivePixelBandCoversItsLine)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::Run run;
    {
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        RenderCore::Get()->SetDevice(device.get());
        engine->SetViewport(0, 0, kSize - 1, kSize - 1);
        testkit::UiNullMaterials materials;
        EngineHandle* plain = engine->LocateMaterial(InternedName("ui_null"));
        ASSERT_NE(plain, nullptr);
        // World (x, y) is pixel (x, 64 - y): a line from pixel (10, 32) to (54, 32), bent down to (54, 50).
        OverlayContext map;
        map.worldCenterX = 32.0f;
        map.worldCenterY = 32.0f;
        map.SetScreenRect({0, 0, float(kSize), float(kSize)});
        OHI_UIOverlayObject layer;
        for (const OverlayPoint& p : {OverlayPoint{10, 32}, OverlayPoint{54, 32}, OverlayPoint{54, 14}}) {
            auto* point = new OHI_UIOverlayLinePoint(&layer);
            point->position = p;
            point->material = plain;
            point->lineStart = point == layer.GetLastChild();
        }
        DrawFrame(*device, run, [&](UICanvas& canvas) { layer.Draw(canvas, map); });
        RenderCore::Get()->SetDevice(nullptr);
    }
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // Half a width of 2.5 pixels each side of the line's centres (pixel centres at +0.5).
    for (uint32_t x : {12u, 32u, 50u}) {
        for (uint32_t y = 30; y <= 33; ++y)
            EXPECT_TRUE(testkit::Near(run.At(x, y), 0xFFFFFF))
                << x << "," << y << std::hex << " " << run.At(x, y);
        EXPECT_TRUE(testkit::Near(run.At(x, 28), 0x0000FF)) << x;
        EXPECT_TRUE(testkit::Near(run.At(x, 35), 0x0000FF)) << x;
    }
    for (uint32_t y : {36u, 45u})
        for (uint32_t x = 52; x <= 55; ++x)
            EXPECT_TRUE(testkit::Near(run.At(x, y), 0xFFFFFF)) << x << "," << y;
    // The round end passes 2.5 pixels beyond the first point, and nothing lies past it.
    EXPECT_TRUE(testkit::Near(run.At(8, 32), 0xFFFFFF));
    EXPECT_TRUE(testkit::Near(run.At(6, 32), 0x0000FF));
}

// A 4 x 4 picture of one colour (bytes blue, green, red, alpha) as a DDS file.
std::string OneColourDds(uint8_t blue, uint8_t green, uint8_t red)
{
    std::vector<uint8_t> file = testkit::DdsHeader(platform::Format::A8R8G8B8, 4, 4, 1);
    const uint8_t pixel[4] = {blue, green, red, 0xFF};
    testkit::AppendLevel(file, platform::Format::A8R8G8B8, 4, 4, pixel);
    return std::string(file.begin(), file.end());
}

// A map 4096 x 2048 units: two medium-resolution pictures found by their names in the map's texture pack,
// red west and green east, shown whole in the middle of the target at the fitting zoom.
TEST(OverlayGlTest, AMapShowsItsPicturesFoundByNameInItsPack)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::Run run;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        // Written by the flat file's own writer into the working directory; the host serves no picture.
        ASSERT_EQ(flatpacks::WritePack(engine.host, "dds_flat.fat",
                                       {{"ui_flatc_00_00.dds", OneColourDds(0, 0, 0xFF)},
                                        {"ui_flatc_01_00.dds", OneColourDds(0, 0xFF, 0)}},
                                       false),
                  2);
        ASSERT_TRUE(engine.host.files.empty());
        ASSERT_TRUE(engine->AddTexturePack(TextureFactory::kMapCategory, "dds_flat.fat"));
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        RenderCore::Get()->SetDevice(device.get());
        engine->SetViewport(0, 0, kSize - 1, kSize - 1);

        OHI_UIOverlayMap map;
        map.mapName = "flat";
        ObjectProperties definition;
        definition.SetProperty(InternedName("mapWidth"), "4096");
        definition.SetProperty(InternedName("mapHeight"), "2048");
        map.ApplyDefinition(&definition);
        map.screenRect = {0, 0, float(kSize), float(kSize)};
        map.currentLevel = 1;
        map.zoom = 1000.0f;
        map.centerX = 2048.0f;
        map.centerY = 1024.0f;
        DrawFrame(*device, run, [&](UICanvas& canvas) {
            using platform::StageStateId;
            run(device->SetTextureStageState(0, StageStateId::ColorArg1, platform::kArgTexture));
            map.Render(canvas);
        });
        run(device->SetTexture(0, nullptr));
        RenderCore::Get()->SetDevice(nullptr);
    }
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // 64 units a pixel: the map fills rows 16 to 47, columns 0 to 31 red and 32 to 63 green.
    for (const auto& [x, y, colour] :
         {std::tuple{4u, 20u, 0xFF0000u}, std::tuple{30u, 45u, 0xFF0000u}, std::tuple{33u, 17u, 0x00FF00u},
          std::tuple{60u, 40u, 0x00FF00u}, std::tuple{20u, 10u, 0x0000FFu}, std::tuple{40u, 52u, 0x0000FFu}})
        EXPECT_TRUE(testkit::Near(run.At(x, y), colour)) << x << "," << y << std::hex << " " << run.At(x, y);
}

} // namespace
