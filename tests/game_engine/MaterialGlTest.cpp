// What materials bound by the renderer draw, read back from the GL device: two stages multiplied, and a
// decoded video frame on a quad.
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "platform/video/FfmpegVideoLibrary.h"
#include "platform/video/VideoClipWriter.h"

#include "MaterialTestKit.h"
#include "testkit/GlTestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using testkit::kSize;

// Plain stages multiply the texture with what came before; the disabled ones end the cascade.
const char* const kPlainStages = "sc_begin plain\nsc_magfilter point\nsc_minfilter point\nsc_end\n"
                                 "sc_begin disable1\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                                 "sc_begin disable2\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                                 "sc_begin disable3\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                                 "sc_begin disable4\nsc_colorop disable\nsc_alphaop disable\nsc_end\n";

// Fixture that draws a material over the whole GL screen. It works inside the directory of the
// test files, so that a video can be found by its bare name, and it keeps the previous directory
// and video library to put them back.
class MaterialGlTest : public ::testing::Test {
protected:
    MaterialGlTest()
        : world("mat_begin duo\nmat_stage1 plain\nmat_stage2 plain\nmat_end\n"
                "mat_begin movie\nmat_video1 clip\nmat_stage1 plain\nmat_end\n",
                kPlainStages),
          m_previousDirectory(std::filesystem::current_path())
    {
        // The current directory belongs to the whole process; m_previousDirectory was filled in
        // the initialiser list, before this change.
        std::filesystem::current_path(world.files.dir.Path());
        device = testkit::MakeGlDevice();
        // A constructor cannot use a fatal assertion, so it stops here without a device and each
        // test asserts the device first.
        if (!device)
            return;
        world.core.SetScreenWidth(float(kSize));
        world.core.SetScreenHeight(float(kSize));
        world.core.SetDevice(device.get());
        // The last two arguments are the last column and row, not a width and height, hence the -
        // 1.
        world.core.SetViewport(0, 0, kSize - 1, kSize - 1);
        world.factory->InvalidateDeviceCache();
    }
    // Order matters. The device is declared after world and would be destroyed before it, so the
    // factory is released and the core let go of the device while the device still exists. The
    // earlier video library goes back in before the one owned by this fixture disappears.
    ~MaterialGlTest() override
    {
        platform::VideoLibrary::Install(m_previousLibrary);
        world.factory.reset();
        world.core.SetDevice(nullptr);
        std::filesystem::current_path(m_previousDirectory);
    }

    // A 4 x 4 texture of one colour.
    static Texture* SolidTexture(const char* prefix, uint32_t colour)
    {
        Texture* texture = TextureFactory::Get()->CreateSizedTexture(prefix, 4, 4, false);
        EXPECT_NE(texture, nullptr);
        int32_t pitch = 0;
        // The function returns a value, so fatal assertions are not available; a failure is
        // reported, and null is carried through to the caller, which asserts on it.
        uint8_t* bits = texture ? texture->Lock(pitch) : nullptr;
        EXPECT_NE(bits, nullptr);
        // Rows are spaced by the pitch that Lock returned, which may exceed the 16 bytes of four
        // pixels: pixel (1, 2) starts at 2 * pitch + 4.
        for (int y = 0; bits && y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(bits + size_t(y) * size_t(pitch) + size_t(x) * 4, &colour, 4);
        if (bits)
            texture->Unlock();
        return texture;
    }

    // Draws the material on a quad over the whole screen and reads the picture back.
    testkit::Run Draw(Material* material)
    {
        testkit::Run run;
        EXPECT_TRUE(world.core.BeginScene());
        world.core.ClearTarget(0xFF000000);
        // Depth testing, lighting and culling are off, so the picture depends on the material's
        // stages alone.
        world.core.PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                                   0xFFFFFFFF, 0, 0, 0);
        ScreenVertex quad[4];
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            // The corners serve as texture coordinates too, so the texture covers the screen
            // exactly once.
            quad[i].x = corners[i][0] * float(kSize);
            quad[i].y = corners[i][1] * float(kSize);
            quad[i].u = corners[i][0];
            quad[i].v = corners[i][1];
        }
        // The corners run around the edge, and the two triangles share the diagonal from corner 0
        // to corner 2.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        world.core.DrawIndexedUser(material, nullptr, 0, 6, indices, 4, quad);
        world.core.PopRenderState();
        EXPECT_TRUE(world.core.EndScene());
        // Read after the scene has ended, when the picture is complete.
        testkit::ReadFront(*device, run);
        return run;
    }

    platform::FfmpegVideoLibrary library{[] { return 0u; }};
    testkit::MaterialWorld world;
    std::unique_ptr<platform::GlDevice> device;
    // Stays null in a test that installs no library, and the destructor then installs null.
    platform::VideoLibrary* m_previousLibrary = nullptr;

private:
    std::filesystem::path m_previousDirectory;
};

TEST_F(MaterialGlTest, TwoStagesDrawTheProductOfTheirTextures)
{
    ASSERT_TRUE(device);
    Texture* base = SolidTexture("base", 0xFF80FF40);
    Texture* detail = SolidTexture("detail", 0xFFFF8080);
    ASSERT_TRUE(base && detail);
    // Created textures are numbered across prefixes: name them as they came.
    Material* duo = world.Get("duo");
    // Forced by name, so each stage looks up the texture that was just created and filled.
    duo->ForceTexture(0, base->name.Text());
    duo->ForceTexture(1, detail->name.Text());
    const testkit::Run run = Draw(duo);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // (0x80, 0xFF, 0x40) x (0xFF, 0x80, 0x80) / 255
    EXPECT_TRUE(testkit::Near(run.At(32, 32), 0xFF808020)) << std::hex << run.At(32, 32);
    // The first point lies on the diagonal; this one lies inside the second triangle, near the
    // left edge. In both, blue is 0x40 * 0x80 / 255, about 0x20.
    EXPECT_TRUE(testkit::Near(run.At(3, 60), 0xFF808020)) << std::hex << run.At(3, 60);
}

TEST_F(MaterialGlTest, ADecodedVideoFrameShowsOnAQuad)
{
    ASSERT_TRUE(device);
    // Four quadrants of one colour each.
    const auto quadrant = [](int32_t, int32_t x, int32_t y) -> uint32_t {
        // The split is at the middle of the 16 x 16 picture: red over green on the left, blue over
        // white on the right. The frame number is ignored, so it does not matter which frame is on
        // show.
        return x < 8 ? (y < 8 ? 0xFFFF0000 : 0xFF00FF00) : (y < 8 ? 0xFF0000FF : 0xFFFFFFFF);
    };
    std::string error;
    // Written to the current directory under the name that the material's mat_video1 refers to.
    ASSERT_TRUE(platform::WriteVideoClip("clip.bik", 16, 16, 2, 25, quadrant, error)) << error;
    // Installed before the material is drawn. The library it replaces is kept for the destructor
    // to put back.
    m_previousLibrary = platform::VideoLibrary::Install(&library);

    const testkit::Run run = Draw(world.Get("movie"));
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // The points sit well inside the quadrants, away from the borders, where compression and
    // filtering mix neighbouring colours. Four different colours would also reveal a picture that
    // was flipped or had red and blue swapped.
    const struct {
        uint32_t x, y, colour;
    } expected[] = {{10, 10, 0xFFFF0000}, {10, 54, 0xFF00FF00}, {54, 10, 0xFF0000FF}, {54, 54, 0xFFFFFFFF}};
    for (const auto& e : expected)
        EXPECT_TRUE(testkit::Near(run.At(e.x, e.y), e.colour))
            << e.x << "," << e.y << " " << std::hex << run.At(e.x, e.y);
}

} // namespace
