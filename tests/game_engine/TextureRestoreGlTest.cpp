// Textures across a device reset on the GL device, read back: the renderer's release before the reset and
// its device taken again after it make the created textures again, so that what is written into one after the
// reset is what a quad with its material draws.
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureType.h"

#include "MaterialTestKit.h"
#include "testkit/GlTestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using testkit::kSize;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

const char* const kPlainStages = "sc_begin plain\nsc_magfilter point\nsc_minfilter point\nsc_end\n"
                                 "sc_begin disable1\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                                 "sc_begin disable2\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                                 "sc_begin disable3\nsc_colorop disable\nsc_alphaop disable\nsc_end\n"
                                 "sc_begin disable4\nsc_colorop disable\nsc_alphaop disable\nsc_end\n";

class TextureRestoreGlTest : public ::testing::Test {
protected:
    TextureRestoreGlTest()
        : world("mat_begin shown\nmat_stage1 plain\nmat_end\n", kPlainStages),
          m_previousDirectory(std::filesystem::current_path())
    {
        std::filesystem::current_path(world.files.dir.Path());
        device = testkit::MakeGlDevice();
        if (!device)
            return;
        world.core.SetScreenWidth(float(kSize));
        world.core.SetScreenHeight(float(kSize));
        world.core.SetDevice(device.get());
        world.core.SetViewport(0, 0, kSize - 1, kSize - 1);
        world.factory->InvalidateDeviceCache();
    }
    ~TextureRestoreGlTest() override
    {
        world.factory.reset();
        world.core.SetDevice(nullptr);
        std::filesystem::current_path(m_previousDirectory);
    }

    // Fills the texture's top level with one colour; false when it has no device texture to lock.
    static bool Fill(Texture& texture, uint32_t colour)
    {
        int32_t pitch = 0;
        uint8_t* bits = texture.Lock(pitch);
        if (bits == nullptr)
            return false;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(bits + size_t(y) * size_t(pitch) + size_t(x) * 4, &colour, 4);
        texture.Unlock();
        return true;
    }

    // The material on a quad over the whole screen, read back.
    testkit::Run Draw(Material* material)
    {
        testkit::Run run;
        EXPECT_TRUE(world.core.BeginScene());
        world.core.ClearTarget(0xFF000000);
        world.core.PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                                   0xFFFFFFFF, 0, 0, 0);
        ScreenVertex quad[4];
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = corners[i][0] * float(kSize);
            quad[i].y = corners[i][1] * float(kSize);
            quad[i].u = corners[i][0];
            quad[i].v = corners[i][1];
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        world.core.DrawIndexedUser(material, nullptr, 0, 6, indices, 4, quad);
        world.core.PopRenderState();
        EXPECT_TRUE(world.core.EndScene());
        testkit::ReadFront(*device, run);
        return run;
    }

    testkit::MaterialWorld world;
    std::unique_ptr<platform::GlDevice> device;

private:
    std::filesystem::path m_previousDirectory;
};

TEST_F(TextureRestoreGlTest, CreatedTexturesAreMadeAgainAfterADeviceResetAndDrawWhatIsWrittenIntoThem)
{
    ASSERT_TRUE(device);
    Texture* made = TextureFactory::Get()->CreateSizedTexture("made", 4, 4, false);
    ASSERT_NE(made, nullptr);
    // A render target lives in the device's own memory: the reset is refused while it holds one.
    Texture* target = TextureFactory::Get()->CreateDynamicTexture(TT_ARGB8_4X4 + 5, true);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(Fill(*made, kRed));
    Material* shown = world.factory->GetMaterial(InternedName("shown"));
    ASSERT_NE(shown, nullptr);
    shown->ForceTexture(0, made->name.Text());
    const testkit::Run first = Draw(shown);
    ASSERT_EQ(first.pixels.size(), size_t(kSize) * kSize);
    EXPECT_TRUE(testkit::Near(first.At(kSize / 2, kSize / 2), kRed)) << std::hex << first.At(32, 32);

    // The reset as the frame driver makes it: the renderer lets go, the device resets, the renderer takes it
    // again.
    world.core.ReleaseDeviceResources();
    ASSERT_EQ(device->Reset(testkit::TestScreen()), platform::kGfxOk);
    world.core.SetDeviceAndResume(device.get());

    EXPECT_NE(target->high, nullptr) << "the render target is made again";
    ASSERT_TRUE(Fill(*made, kGreen)) << "the created texture is made again";
    const testkit::Run second = Draw(shown);
    ASSERT_EQ(second.pixels.size(), size_t(kSize) * kSize);
    EXPECT_TRUE(testkit::Near(second.At(kSize / 2, kSize / 2), kGreen)) << std::hex << second.At(32, 32);
}

} // namespace
