// Overlay icons drawn through the engine-backed screen canvas onto the OpenGL device and read back: a
// half-transparent layer halves its icon, and an upright icon keeps its square over a turned map.
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/shell/ScreenCanvas.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/ScreenVertex.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using testkit::kSize;

// Knows one material, the interface's plain "ui_null".
class UiNullMaterials final : public MaterialFactory {
public:
    UiNullMaterials() : MaterialFactory(Bare{}), m_previous(Install(this)) {}
    ~UiNullMaterials() override { Install(m_previous); }
    Material* GetMaterial(InternedName name) override
    {
        return name == InternedName("ui_null") ? &m_plain : nullptr;
    }
    void InvalidateDeviceCache() override {}
    void ResetDeviceCache() override {}
    void PrepareResources() override {}
    void ReselectVariants() override {}

private:
    Material m_plain;
    MaterialFactory* m_previous;
};

// Stands in for the engine's screen batches: draws the fans it is handed untextured, in their vertex
// colours blended by their alpha over what is there.
class BlendingScreenPipeline final : public ScreenPipeline {
public:
    explicit BlendingScreenPipeline(platform::Device& device) : m_device(device), m_previous(Install(this)) {}
    ~BlendingScreenPipeline() override { Install(m_previous); }

    void AddPolygon(Material*, const ScreenVertex* polygon, int count) override
    {
        const auto first = static_cast<uint16_t>(m_vertices.size());
        m_vertices.insert(m_vertices.end(), polygon, polygon + count);
        for (int i = 2; i < count; ++i)
            m_indices.insert(m_indices.end(),
                             {first, static_cast<uint16_t>(first + i - 1), static_cast<uint16_t>(first + i)});
    }
    void Flush() override
    {
        if (m_indices.empty())
            return;
        using platform::RenderStateId;
        using platform::StageStateId;
        m_device.SetTexture(0, nullptr);
        m_device.SetTextureStageState(0, StageStateId::ColorOp, platform::kOpSelectArg1);
        m_device.SetTextureStageState(0, StageStateId::ColorArg1, platform::kArgDiffuse);
        m_device.SetTextureStageState(0, StageStateId::AlphaOp, platform::kOpSelectArg1);
        m_device.SetTextureStageState(0, StageStateId::AlphaArg1, platform::kArgDiffuse);
        m_device.SetRenderState(RenderStateId::ZEnable, 0);
        m_device.SetRenderState(RenderStateId::CullMode, platform::kCullNone);
        m_device.SetRenderState(RenderStateId::AlphaBlendEnable, 1);
        m_device.SetRenderState(RenderStateId::SrcBlend, platform::kBlendSrcAlpha);
        m_device.SetRenderState(RenderStateId::DestBlend, platform::kBlendInvSrcAlpha);
        m_device.SetVertexFormat(ScreenVertex::kFvf);
        m_device.DrawIndexedPrimitiveUP(platform::PrimitiveType::TriangleList, 0,
                                        static_cast<uint32_t>(m_vertices.size()),
                                        static_cast<uint32_t>(m_indices.size() / 3), m_indices.data(),
                                        platform::Format::Index16, m_vertices.data(), sizeof(ScreenVertex));
        m_vertices.clear();
        m_indices.clear();
    }

private:
    platform::Device& m_device;
    ScreenPipeline* m_previous;
    std::vector<ScreenVertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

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
        UiNullMaterials materials;
        BlendingScreenPipeline pipeline(*device);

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
