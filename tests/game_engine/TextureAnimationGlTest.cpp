// What an animated material draws, read back from the GL device: the cell of the chosen frame's texture.
#include "game_engine/anim/Anim.h"
#include "game_engine/anim/AnimFactory.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/ScreenVertex.h"

#include "MaterialTestKit.h"
#include "testkit/DdsBuilder.h"
#include "testkit/GlTestDevice.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using testkit::kSize;

// Each texture of the animation is a 2 x 2 grid of cells, each cell 2 x 2 texels of one colour.
constexpr uint32_t kCells[2][4] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00},  // fire001
                                   {0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFFFFFFFF}}; // fire002

// Builds a complete DDS file in memory: a header for a single 4 x 4 level of A8R8G8B8, then the
// sixteen texels row by row from the top. The cells are given in row order, so index 1 is the
// upper right and index 2 the lower left.
std::string GridFile(const uint32_t (&cells)[4])
{
    std::vector<uint8_t> file = testkit::DdsHeader(platform::Format::A8R8G8B8, 4, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Integer division maps a texel to its cell: x = 3, y = 1 gives 0 * 2 + 1 = cell 1,
            // and x = 0, y = 2 gives 1 * 2 + 0 = cell 2.
            const uint32_t texel = cells[(y / 2) * 2 + x / 2];
            const auto* bytes = reinterpret_cast<const uint8_t*>(&texel);
            file.insert(file.end(), bytes, bytes + 4);
        }
    return std::string(file.begin(), file.end());
}

class TextureAnimationGlTest : public ::testing::Test {
protected:
    // Point filtering without mip levels keeps neighbouring cells from blending, so a pixel read
    // back has the colour of exactly one cell.
    TextureAnimationGlTest()
        : world("mat_begin burning\nmat_anim1 fire\nmat_stage1 cells\nmat_end\n",
                "sc_begin cells\nsc_magfilter point\nsc_minfilter point\nsc_mipfilter none\n"
                "sc_texturetransformflags count2\nsc_end\n"
                "sc_begin disable1\nsc_colorop disable\nsc_alphaop disable\nsc_end\n")
    {
        host.files["fire001.dds"] = GridFile(kCells[0]);
        host.files["fire002.dds"] = GridFile(kCells[1]);
        // Eight frames on a 2 x 2 grid need two textures, which are the two files put into the
        // host above.
        world.files.Compile("anims", "anc_begin", "anc_begin fire\nanc_anim 8 2 2 10 false\n");
        anims = std::make_unique<AnimFactory>();
        // Without a device the rest of the set-up is skipped and the constructor returns early, so
        // a test has to check the pointer before it draws.
        device = testkit::MakeGlDevice();
        if (!device)
            return;
        world.core.SetScreenWidth(float(kSize));
        world.core.SetScreenHeight(float(kSize));
        world.core.SetDevice(device.get());
        world.core.SetViewport(0, 0, kSize - 1, kSize - 1);
        world.factory->InvalidateDeviceCache();
    }
    ~TextureAnimationGlTest() override
    {
        // Members are destroyed in reverse order, which would take the device first. Dropping the
        // materials and animations here and detaching the device leaves nothing pointing at it
        // when it goes.
        world.factory.reset();
        anims.reset();
        world.core.SetDevice(nullptr);
    }

    // Draws the material over the whole screen, texture coordinates 0..1, and reads the picture back.
    testkit::Run Draw(Material* material, CustomMaterial* override)
    {
        testkit::Run run;
        EXPECT_TRUE(world.core.BeginScene());
        world.core.ClearTarget(0xFF000000);
        world.core.PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                                   0xFFFFFFFF, 0, 0, 0);
        ScreenVertex quad[4];
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            // Positions are in pixels and run clockwise from the top left, while the texture
            // coordinates stay at 0..1. The two triangles share the diagonal from corner 0 to
            // corner 2.
            quad[i].x = corners[i][0] * float(kSize);
            quad[i].y = corners[i][1] * float(kSize);
            quad[i].u = corners[i][0];
            quad[i].v = corners[i][1];
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        world.core.DrawIndexedUser(material, override, 0, 6, indices, 4, quad);
        world.core.PopRenderState();
        EXPECT_TRUE(world.core.EndScene());
        testkit::ReadFront(*device, run);
        return run;
    }

    testkit::RecordingEngineHost host;
    testkit::MaterialWorld world;
    std::unique_ptr<AnimFactory> anims;
    std::unique_ptr<platform::GlDevice> device;
};

TEST_F(TextureAnimationGlTest, AnAnimatedMaterialShowsTheCellOfItsFrame)
{
    ASSERT_TRUE(device);
    Material* burning = world.Get("burning");
    ASSERT_NE(burning, nullptr);
    CustomMaterial override;
    override.setMask = RS_FRAMENO;

    // Frame 5: texture fire002, column 1, row 0, over the whole quad.
    override.spare = 5;
    testkit::Run run = Draw(burning, &override);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // Points near two opposite corners and in the middle show that the one cell is stretched over
    // the quad. Without the frame's transform they would fall into different cells.
    for (const auto& [x, y] : {std::pair{3u, 3u}, {kSize / 2, kSize / 2}, {kSize - 4, kSize - 4}})
        EXPECT_TRUE(testkit::Near(run.At(x, y), kCells[1][1]))
            << x << "," << y << " " << std::hex << run.At(x, y);

    // Frame 2 is the first texture's lower left cell.
    override.spare = 2;
    // 2 / 4 = 0 picks fire001, and cell 2 of the grid is column 0, row 1. Only the frame number in
    // the override has changed since the first draw.
    run = Draw(burning, &override);
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2, kSize / 2), kCells[0][2]))
        << std::hex << run.At(kSize / 2, kSize / 2);
}

} // namespace
