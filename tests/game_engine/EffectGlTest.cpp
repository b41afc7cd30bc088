// Effect layers drawn by the effect system's per-frame update on the GL device: sprites, beams and trails
// light the pixels that the renderer's quad builders draw for the arguments the layers predict, and a mesh
// layer's colour reaches the picture through its override. The engine's visible force-field spheres are drawn
// with them as translucent shells.
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/ForceFieldSpheres.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/effects/ForceFieldShells.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/EngineScreenPipeline.h"
#include "game_engine/render/EngineSpritePipeline.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "KeywordListFiles.h"
#include "MeshTestKit.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/GlEngineFrame.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlTestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using testkit::kSize;

// Two materials that draw their vertex colours: "flare", and the force fields' own.
class OneMaterial final : public MaterialFactory {
public:
    Material* GetMaterial(InternedName name) override
    {
        if (name == InternedName(ForceFieldShells::kMaterialName))
            return &shell;
        return name == InternedName("flare") ? &flare : nullptr;
    }
    Material flare;
    Material shell;
};

class EffectGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineSinTable::Build();
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        previousSprites = SpritePipeline::Install(&sprites);
        previousScreen = ScreenPipeline::Install(&screen);
    }
    void TearDown() override
    {
        SpritePipeline::Install(previousSprites);
        ScreenPipeline::Install(previousScreen);
    }

    // Starts one instance of "t" at the point.
    Effect* Start(const std::string& lines, const Vector3d& at)
    {
        files.Compile("effects", "ef_begin", "ef_begin t\n" + lines + "\nef_end\n");
        effects.reset();
        effects = std::make_unique<EffectFactory>();
        Effector* definition = effects->FindEffector(InternedName("t"), EffectFactory::kAny, nullptr);
        EXPECT_NE(definition, nullptr);
        const int32_t zero[3] = {0, 0, 0};
        return definition ? effects->ExecuteEffector(definition, at, zero, nullptr, 0, nullptr, false)
                          : nullptr;
    }
    // One frame of the draws, unlit and two-sided with vertex colours straight through, read back.
    std::vector<uint32_t> Frame(const std::function<void()>& draws)
    {
        core->BeginScene();
        testkit::PushVertexColourState(*core, *device, run);
        draws();
        core->EndScene();
        core->PopRenderState();
        run.pixels.clear();
        testkit::ReadFront(*device, run);
        EXPECT_EQ(run.pixels.size(), size_t(kSize) * kSize);
        return run.pixels;
    }
    // The builders' draws inside the effects' own render state.
    std::vector<uint32_t> Predicted(const std::function<void()>& builders)
    {
        return Frame([&] {
            effects->BeginEffectDrawing(false);
            builders();
            effects->EndEffectDrawing(false);
        });
    }
    static int Lit(const std::vector<uint32_t>& pixels)
    {
        int lit = 0;
        for (const uint32_t pixel : pixels)
            lit += testkit::Near(pixel, RenderCore::kDefaultClearColor) ? 0 : 1;
        return lit;
    }

    testkit::CapturingLogSink log;
    MyMem memory{32 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    OneMaterial materials;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    EngineSpritePipeline sprites;
    EngineScreenPipeline screen;
    SpritePipeline* previousSprites = nullptr;
    ScreenPipeline* previousScreen = nullptr;
    std::unique_ptr<EffectFactory> effects;
    testkit::Run run;
};

TEST_F(EffectGlTest, ASpriteLayerLightsWhatTheScreenSpriteBuilderDraws)
{
    ASSERT_NE(
        Start("ef_material flare\nef_size 4\nef_point_width 2\nef_color ffff0000\nef_layer", {1, 10, 0}),
        nullptr);
    const std::vector<uint32_t> drawn = Frame([&] { effects->UpdateAll({0, 0, 0}, 0.1f); });
    const std::vector<uint32_t> predicted = Predicted([&] {
        core->DrawScreenSprite(&materials.flare, -1, {1, 10, 0}, 2.0f, 4.0f, 1.0f, 1.0f, 0, 0xffff0000,
                               false);
    });
    EXPECT_GT(Lit(drawn), 20);
    EXPECT_EQ(drawn, predicted);
}

TEST_F(EffectGlTest, ABeamLayerLightsWhatTheBeamBuilderDraws)
{
    ASSERT_NE(Start("ef_material flare\nef_point_pair -3 0 2\nef_point_pair2 3 0 -2\nef_point_width 1\n"
                    "ef_color ff00ff00\nef_layer",
                    {0, 10, 0}),
              nullptr);
    const std::vector<uint32_t> drawn = Frame([&] { effects->UpdateAll({0, 0, 0}, 0.1f); });
    const std::vector<uint32_t> predicted = Predicted([&] {
        core->DrawBeamTransformed(&materials.flare, -1, {3, 0, -2}, {-3, 0, 2}, 1.0f, 1.0f, 0xff00ff00,
                                  nullptr, {0, 10, 0});
    });
    EXPECT_GT(Lit(drawn), 20);
    EXPECT_EQ(drawn, predicted);
}

TEST_F(EffectGlTest, AVisibleForceFieldIsDrawnAsATranslucentShellUntilHiddenOrRemoved)
{
    ForceFieldSpheres& spheres = ForceFieldSpheres::Get();
    spheres.Clear();
    effects = std::make_unique<EffectFactory>();
    materials.shell.SetPipeline(Material::kAlphaBlend);
    const auto centre = [&] {
        const std::vector<uint32_t> drawn = Frame([&] { effects->UpdateAll({0, 0, 0}, 0.1f); });
        return drawn[size_t(kSize / 2) * kSize + kSize / 2];
    };
    ASSERT_TRUE(spheres.Add(7, {0, 10, 0}, 3.0f, true));
    const uint32_t shown = centre();
    // The world shows through the shell: neither the clear colour nor the shell's own.
    EXPECT_FALSE(testkit::Near(shown, RenderCore::kDefaultClearColor)) << std::hex << shown;
    EXPECT_FALSE(testkit::Near(shown, ForceFieldShells::kColour | 0xFF000000u)) << std::hex << shown;

    ASSERT_TRUE(spheres.SetVisible(7, false));
    EXPECT_TRUE(testkit::Near(centre(), RenderCore::kDefaultClearColor)) << "hidden";
    ASSERT_TRUE(spheres.SetVisible(7, true));
    ASSERT_TRUE(spheres.Remove(7));
    EXPECT_TRUE(testkit::Near(centre(), RenderCore::kDefaultClearColor)) << "removed";
    // A sphere of no size draws nothing; nor does a shell whose material would hide what it holds.
    ASSERT_TRUE(spheres.Add(8, {0, 10, 0}, 0.0f, true));
    EXPECT_TRUE(testkit::Near(centre(), RenderCore::kDefaultClearColor)) << "no size";
    ASSERT_TRUE(spheres.Add(9, {0, 10, 0}, 3.0f, true));
    materials.shell.SetPipeline(Material::kOpaque);
    EXPECT_TRUE(testkit::Near(centre(), RenderCore::kDefaultClearColor)) << "an opaque material";
    spheres.Clear();
}

TEST_F(EffectGlTest, ATrailLayerLightsWhatTheTrailBuilderDrawsForItsPoints)
{
    ASSERT_NE(Start("ef_material flare\nef_wind 4 0 0\nef_point_trail 16 0.5 1 facing\nef_point_width 0.5\n"
                    "ef_color ff0000ff\nef_layer",
                    {-4, 10, 0}),
              nullptr);
    std::vector<uint32_t> drawn;
    for (int frame = 0; frame < 4; ++frame)
        drawn = Frame([&] { effects->UpdateAll({0, 0, 0}, 0.25f); });

    // The same points fed to a trail of the same settings: the point where the instance was made, then the
    // instance moved by 1 before each draw.
    PointTrail trail(16, 0.5f, 1.0f, PointTrail::kFaceCamera);
    trail.AddPoint({-4.0f, 10.0f, 0.0f}, 0.0f);
    for (int frame = 1; frame <= 4; ++frame)
        trail.AddPoint({-4.0f + float(frame), 10.0f, 0.0f}, 0.25f);
    trail.width = 0.5f;
    trail.colour = 0xff0000ff;
    const std::vector<uint32_t> predicted =
        Predicted([&] { core->RenderPointTrail(&materials.flare, -1, trail); });
    EXPECT_GT(Lit(drawn), 20);
    EXPECT_EQ(drawn, predicted);
}

// A mesh system of one square ahead of the camera, drawn by an effect's mesh layer through the mesh queue;
// the stage takes the texture factor, which the layer's override sets to its colour.
class EffectMeshGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        previousQueue = MeshRender::Install(&queue);
        MeshSystem* built = world.Create("box");
        const LitVertex a = meshtest::Lit(-3, 10, 3, 0xFFFFFFFF), b = meshtest::Lit(3, 10, 3, 0xFFFFFFFF),
                        c = meshtest::Lit(-3, 10, -3, 0xFFFFFFFF), d = meshtest::Lit(3, 10, -3, 0xFFFFFFFF);
        ASSERT_TRUE(built->AddTri("Side", "Paint", VertexFormat::kLit, &a, &c, &b));
        ASSERT_TRUE(built->AddTri("Side", "Paint", VertexFormat::kLit, &b, &c, &d));
        ASSERT_TRUE(built->Save(false));
    }
    void TearDown() override
    {
        effects.reset();
        world.ReleaseAll();
        MeshRender::Install(previousQueue);
    }

    // The centre pixel after one update of a mesh layer of the colour.
    uint32_t Centre(const char* colour)
    {
        effects.reset(); // its keywords go before the new system registers them
        effects = std::make_unique<EffectFactory>();
        parser.ExecuteLines(
            (std::string("ef_begin crate\nef_mesh box\nef_color ") + colour + "\nef_layer\nef_end\n")
                .c_str());
        Effector* definition = effects->FindEffector(InternedName("crate"));
        EXPECT_NE(definition, nullptr);
        const int32_t zero[3] = {0, 0, 0};
        EXPECT_NE(effects->ExecuteEffector(definition, {0, 0, 0}, zero), nullptr);
        core->BeginScene();
        core->PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                              0xFFFFFFFF, 0, 5, 6);
        for (auto [state, value] :
             {std::pair{platform::StageStateId::ColorOp, uint32_t(platform::kOpSelectArg1)},
              std::pair{platform::StageStateId::ColorArg1, uint32_t(platform::kArgTFactor)},
              std::pair{platform::StageStateId::AlphaOp, uint32_t(platform::kOpSelectArg1)},
              std::pair{platform::StageStateId::AlphaArg1, uint32_t(platform::kArgTFactor)}})
            run(device->SetTextureStageState(0, state, value));
        effects->UpdateAll({0, 0, 0}, 0.1f);
        queue.Flush();
        queue.FlushSorted();
        core->EndScene();
        core->PopRenderState();
        run.pixels.clear();
        testkit::ReadFront(*device, run);
        return run.pixels.size() == size_t(kSize) * kSize ? run.At(kSize / 2, kSize / 2) : 0;
    }

    meshtest::MeshWorld world;
    EngineCommandParser parser;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    EngineMeshRender queue;
    MeshRender* previousQueue = nullptr;
    std::unique_ptr<EffectFactory> effects;
    testkit::Run run;
};

TEST_F(EffectMeshGlTest, AHalfTransparentGreyLayerBlendsHalfOverTheClearColour)
{
    const uint32_t clear = RenderCore::kDefaultClearColor;
    uint32_t half = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        half |= (((clear >> shift & 0xFF) + 0x80) / 2) << shift;
    const uint32_t blended = Centre("80808080");
    EXPECT_TRUE(testkit::Near(blended, half, 3)) << std::hex << blended << " " << half;
    const uint32_t grey = Centre("ff808080");
    EXPECT_TRUE(testkit::Near(grey, 0xFF808080, 3)) << std::hex << grey;
    const uint32_t white = Centre("ffffffff");
    EXPECT_TRUE(testkit::Near(white, 0xFFFFFFFF, 3))
        << std::hex << white << ": no override, the pushed factor";
}

} // namespace
