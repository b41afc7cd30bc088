// A mesh item drawn through its mesh state on the GL device and read back: it covers its pixels at its
// placement, a surface effect that hides one material takes those pixels away, and a material the item swaps
// in shows in its own colour.
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/mesh/MeshAction.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/LightingProperties.h"
#include "game_engine/render/MaterialDeviceCache.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "platform/gfx/GfxResource.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlEngineFrame.h"
#include "testkit/GlTestDevice.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace meshtest;

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

// Each test builds a mesh system, places items in a portal system block, draws them with Draw and
// samples the result with PixelAt. Nothing is compared with a stored picture: a world point is
// projected through the core's camera, and the colour found there tells which square, if any, was
// drawn.
class MeshItemGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        // An item's draws reach the device through whichever MeshRender is installed, so this
        // queue has to be in place before the first Draw. The one it replaces is kept for
        // TearDown.
        previousQueue = MeshRender::Install(&queue);
        MeshSystem* built = world.Create("booth");
        // The two squares stand apart, at x -5 and 5, and differ in material and colour, so one
        // sample in each tells which material was drawn.
        AddSquare(*built, "Pane", "glass", -5.0f, 2.0f, kBlue);
        AddSquare(*built, "Frame", "steel", 5.0f, 2.0f, kRed);
        ASSERT_TRUE(built->Save(false));
        // These lines give the booth system an effect called bare whose only entry hides steel.
        // Glass is not named in it, so the pane should be untouched when the effect is applied.
        parser.ExecuteLines(
            "efp_begin booth\nefp_swap_begin bare\nefp_hidden steel\nefp_swap_end\nefp_end\n");
    }
    void TearDown() override
    {
        world.ReleaseAll();
        // The fixture's queue is a member and dies with the fixture, so the earlier one must be
        // back in place before that.
        MeshRender::Install(previousQueue);
    }

    // Draws the item in a pass of its own and reads the frame back: vertex colours straight through, or
    // (lit) the emissive colour of each material's lighting.
    void Draw(MeshItem& item, PortalSystemState& block, bool lit = false)
    {
        ++RenderCounters::frame;
        core->BeginScene();
        // Between the two modes RS_LIGHTING moves from the second mask, the states turned off, to
        // the first, the states turned on. Depth testing is off in both.
        core->PushRenderState(lit ? RS_CULLNONE | RS_LIGHTING : RS_CULLNONE,
                              lit ? RS_ZENABLE : RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                              0xFFFFFFFF, 0, 5, 6);
        if (lit)
            run(device->SetRenderState(platform::RenderStateId::ColorVertex, 0));
        testkit::UseVertexColours(*device, run);
        Matrix view;
        view.SetIdentity();
        // An item draws once per visit stamp. Without a new stamp the second Draw of the same item
        // would leave the frame empty.
        MeshItem::NextVisitStamp();
        // The view is the identity, so the item's own matrix alone decides where it lands.
        item.Render(view, &block, MeshItem::kCodeViewOnly);
        // Render only queues the sections; the core flushes the queue when the scene ends. The
        // render state is therefore popped after EndScene, or the sections would be drawn without
        // it.
        core->EndScene();
        core->PopRenderState();
        testkit::ReadFront(*device, run);
        ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize) * testkit::kSize);
    }
    // Reads from the frame that the last Draw left in run, cutting the projected position down to
    // whole pixels. The point has to lie inside the camera's view for the lookup to mean anything.
    uint32_t PixelAt(const Vector3d& point)
    {
        ProjectedPoint projected;
        bool visible = false;
        core->ProjectToScreen(point, projected, visible);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    MeshWorld world;
    EngineLog engineLog{"engine3d.txt"};
    EngineCommandParser parser;
    EffectPackageFactory packages;
    // Declared ahead of the core built on it, so that it is destroyed after the core.
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    EngineMeshRender queue;
    MeshRender* previousQueue = nullptr;
    testkit::Run run;
};

TEST_F(MeshItemGlTest, AnItemCoversItsPixelsAndASurfaceEffectHidesItsMaterial)
{
    MeshItem item;
    item.InitFromName("booth_1");
    // The base name selects the mesh system when the item resolves, so it is set before Resolve;
    // booth_1 is only the item's own name.
    item.baseName = InternedName("booth");
    item.matrix.m[3][2] = 1.5f;
    item.Resolve({});
    ASSERT_NE(item.meshSystem, nullptr);
    PortalSystemState block;
    ASSERT_TRUE(block.AllocateStates(1, 1));
    block.itemStates[0].Init(&item, nullptr);

    Draw(item, block);
    EXPECT_TRUE(testkit::Near(PixelAt({-5, 10, 3}), kBlue)) << "raised with the item";
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, 3}), kRed));
    // Raised by 1.5, a square reaching from z -2 to 2 covers -0.5 to 3.5. So z 3 is covered only
    // because the item was raised, and z -1 is clear for the same reason.
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, -1}), RenderCore::kDefaultClearColor));

    MeshState& state = block.itemStates[0];
    // The effect is written to the custom material of the state's action, so the action has to
    // exist first. Mesh and item keep their materials, and the next Draw picks the change up
    // through the state.
    ASSERT_NE(state.EnsureAction(), nullptr);
    ASSERT_TRUE(item.ApplySurfaceEffect(state.action->customMaterial, InternedName("bare"), "bare", nullptr));
    Draw(item, block);
    EXPECT_TRUE(testkit::Near(PixelAt({-5, 10, 3}), kBlue));
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, 3}), RenderCore::kDefaultClearColor)) << "the frame hidden";
}

TEST_F(MeshItemGlTest, AnItemsSwappedMaterialShowsInItsOwnColour)
{
    // Each glass lights itself in its own colour: blue intact, green broken.
    LightingProperties intact(InternedName("intact_glow")), broken(InternedName("broken_glow"));
    for (auto [lighting, colour] : {std::pair{&intact, kBlue}, std::pair{&broken, kGreen}}) {
        // Black in the other three terms leaves emissive as the only source of colour, so the
        // result does not depend on any light.
        lighting->SetColour(LightingProperties::kDiffuse, 0xFF000000);
        lighting->SetColour(LightingProperties::kAmbient, 0xFF000000);
        lighting->SetColour(LightingProperties::kSpecular, 0xFF000000);
        lighting->SetColour(LightingProperties::kEmissive, colour);
    }
    world.materials.GetMaterial(InternedName("glass+intact"))->lighting = &intact;
    world.materials.GetMaterial(InternedName("glass+broken"))->lighting = &broken;
    // This cache is reached through a global accessor and outlives the test, while the two
    // lighting objects are locals. Its pointer is cleared before they are used and again at the
    // end.
    GetMaterialDeviceCache().lighting = nullptr;
    MeshSystem* built = world.Create("kiosk");
    // White vertices mean that blue or green can come only from the lighting of the material.
    AddSquare(*built, "Pane", "glass+intact", 0.0f, 2.0f, 0xFFFFFFFF);
    ASSERT_TRUE(built->Save(false));

    MeshItem plain, swapped;
    for (MeshItem* item : {&plain, &swapped}) {
        item->InitFromName("kiosk_1");
        item->baseName = InternedName("kiosk");
    }
    plain.Resolve({});
    // The index matches the item's place in the block: swapped uses itemStates[1], plain uses
    // itemStates[0].
    swapped.index = 1;
    // Index 0 points into the name list given to Resolve, so it selects glass+broken, which then
    // replaces the mesh's own glass+intact.
    swapped.materialIndices = {0};
    swapped.Resolve({InternedName("glass+broken")});
    ASSERT_NE(swapped.customMaterial, nullptr);
    PortalSystemState block;
    ASSERT_TRUE(block.AllocateStates(2, 1));
    block.itemStates[0].Init(&plain, nullptr);
    block.itemStates[1].Init(&swapped, nullptr);

    Draw(plain, block, true);
    EXPECT_TRUE(testkit::Near(PixelAt({0, 10, 0}), kBlue)) << std::hex << PixelAt({0, 10, 0});
    Draw(swapped, block, true);
    EXPECT_TRUE(testkit::Near(PixelAt({0, 10, 0}), kGreen)) << std::hex << PixelAt({0, 10, 0});
    // The materials hold bare pointers to the local lighting objects, so they are detached before
    // those go out of scope.
    world.materials.GetMaterial(InternedName("glass+intact"))->lighting = nullptr;
    world.materials.GetMaterial(InternedName("glass+broken"))->lighting = nullptr;
    GetMaterialDeviceCache().lighting = nullptr;
}

} // namespace
