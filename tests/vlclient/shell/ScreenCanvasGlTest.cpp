// A page from markup drawn through the UI manager and the screen canvas into the engine's screen batches and
// onto the OpenGL device, read back pixel by pixel.
#include "vlclient/shell/ScreenCanvas.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/ScreenVertex.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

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

// Stands in for the engine's screen batches: keeps the fans it is handed and draws them, untextured, as one
// indexed triangle list when flushed.
class DrawingScreenPipeline final : public ScreenPipeline {
public:
    explicit DrawingScreenPipeline(platform::Device& device) : m_device(device), m_previous(Install(this)) {}
    ~DrawingScreenPipeline() override { Install(m_previous); }

    void AddPolygon(Material*, const ScreenVertex* polygon, int count) override
    {
        const auto first = static_cast<uint16_t>(m_vertices.size());
        m_vertices.insert(m_vertices.end(), polygon, polygon + count);
        for (int i = 2; i < count; ++i)
            m_indices.insert(m_indices.end(),
                             {first, static_cast<uint16_t>(first + i - 1), static_cast<uint16_t>(first + i)});
        ++polygons;
    }
    void Flush() override
    {
        if (m_indices.empty())
            return;
        using platform::StageStateId;
        m_device.SetTexture(0, nullptr);
        m_device.SetTextureStageState(0, StageStateId::ColorOp, platform::kOpSelectArg1);
        m_device.SetTextureStageState(0, StageStateId::ColorArg1, platform::kArgDiffuse);
        m_device.SetTextureStageState(0, StageStateId::AlphaOp, platform::kOpSelectArg1);
        m_device.SetTextureStageState(0, StageStateId::AlphaArg1, platform::kArgDiffuse);
        m_device.SetRenderState(platform::RenderStateId::ZEnable, 0);
        m_device.SetRenderState(platform::RenderStateId::CullMode, platform::kCullNone);
        m_device.SetVertexFormat(ScreenVertex::kFvf);
        m_device.DrawIndexedPrimitiveUP(platform::PrimitiveType::TriangleList, 0,
                                        static_cast<uint32_t>(m_vertices.size()),
                                        static_cast<uint32_t>(m_indices.size() / 3), m_indices.data(),
                                        platform::Format::Index16, m_vertices.data(), sizeof(ScreenVertex));
        m_vertices.clear();
        m_indices.clear();
        ++flushes;
    }

    int polygons = 0;
    int flushes = 0;

private:
    platform::Device& m_device;
    ScreenPipeline* m_previous;
    std::vector<ScreenVertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

constexpr uint32_t kNavy = 0x000080, kRed = 0xFF0000, kGreen = 0x00FF00;

// A navy page with a red 16-pixel square at (8, 8) and a green bar running off the right edge.
constexpr const char* kPageMarkup =
    "<Page name='Screen' Size='64,64' BackgroundColor='#000080' BackgroundOpacity='1'>"
    "<Page name='Square' Location='8,8' Size='16,16' BackgroundColor='#FF0000' BackgroundOpacity='1'/>"
    "<Page name='Bar' Location='48,40' Size='32,8' BackgroundColor='#00FF00' BackgroundOpacity='1'/>"
    "</Page>";

TEST(ScreenCanvasGlTest, APageFromMarkupLandsOnItsPixels)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    {
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(testkit::kSize));
        engine->SetScreenHeight(float(testkit::kSize));
        RenderCore::Get()->SetDevice(device.get());
        UiNullMaterials materials;
        DrawingScreenPipeline pipeline(*device);

        UILoader loader;
        UIObjectList tops;
        ASSERT_TRUE(loader.LoadFromBuffer(kPageMarkup, tops, false));
        ASSERT_FALSE(tops.empty());
        auto* page = dynamic_cast<UIPage*>(tops.front());
        ASSERT_NE(page, nullptr);
        UIManager& manager = UIManager::Instance();
        manager.SetRootPage(page);

        ScreenCanvas canvas({int32_t(testkit::kSize), int32_t(testkit::kSize)});
        canvas.SetClipEnabled(true);
        canvas.SetClipRect({0, 0, int32_t(testkit::kSize) - 1, int32_t(testkit::kSize) - 1});
        testkit::Run run;
        run(device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0));
        run(device->BeginScene());
        ASSERT_TRUE(canvas.BeginFrame());
        manager.Render(canvas);
        canvas.Flush();
        run(device->EndScene());
        testkit::ReadFront(*device, run);
        manager.SetRootPage(nullptr);
        RenderCore::Get()->SetDevice(nullptr);

        for (size_t i = 0; i < run.results.size(); ++i)
            EXPECT_EQ(run.results[i], platform::kGfxOk) << "device call " << i;
        EXPECT_EQ(pipeline.polygons, 3);
        EXPECT_GE(pipeline.flushes, 1);
        ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize) * testkit::kSize);
        const struct {
            uint32_t x, y, colour;
        } samples[] = {
            {0, 0, kNavy},    {63, 63, kNavy},  {8, 8, kRed},    {23, 23, kRed},
            {7, 8, kNavy},    {24, 8, kNavy},   {8, 7, kNavy},   {8, 24, kNavy},
            {48, 40, kGreen}, {63, 47, kGreen}, {47, 40, kNavy}, {63, 48, kNavy},
        };
        for (const auto& s : samples)
            EXPECT_TRUE(testkit::Near(run.At(s.x, s.y), s.colour))
                << s.x << "," << s.y << ": " << std::hex << run.At(s.x, s.y);
    }
}

} // namespace
