// The shipped login page drawn the way the program draws it: markup and font from data/startup, the
// program's image canvases, the engine's own materials, textures and screen batches, onto the OpenGL
// device, read back pixel by pixel.
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "platform/sys/FileSystem.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/TextureCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

// Presents and copies the whole front buffer, rows from the top.
std::vector<uint32_t> ReadScreen(platform::Device& device)
{
    std::vector<uint32_t> pixels;
    platform::Surface* image = nullptr;
    if (device.Present() != platform::kGfxOk ||
        device.CreateImageSurface(kWidth, kHeight, platform::Format::A8R8G8B8, &image) != platform::kGfxOk)
        return pixels;
    platform::LockedRect rect;
    if (device.CopyFrontBuffer(image) == platform::kGfxOk &&
        image->LockRect(rect, platform::kLockReadOnly) == platform::kGfxOk) {
        pixels.resize(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[size_t(y) * kWidth],
                        static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, kWidth * 4);
        image->UnlockRect();
    }
    image->Release();
    return pixels;
}

// Pixels of the area whose brightest channel passes the threshold.
int LitPixels(const std::vector<uint32_t>& pixels, int left, int top, int width, int height, int threshold)
{
    int lit = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
            const int brightest =
                std::max({testkit::Channel(p, 16), testkit::Channel(p, 8), testkit::Channel(p, 0)});
            if (brightest > threshold)
                ++lit;
        }
    return lit;
}

TEST(FrontEndGlTest, TheLoginPageDrawsItsLabelsInTheShippedFont)
{
    platform::PresentParams screen = testkit::TestScreen();
    screen.backBufferWidth = kWidth;
    screen.backBufferHeight = kHeight;
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice(screen);
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        for (const char* image : {"ui_font.dds", "ui_null.dds"}) {
            engine.host.files[image] = testkit::ReadWholeFile(testkit::StartupDataDir() + "/" + image);
            ASSERT_FALSE(engine.host.files[image].empty()) << image;
        }
        engine->SetScreenWidth(float(kWidth));
        engine->SetScreenHeight(float(kHeight));
        RenderCore::Get()->SetDevice(device.get());

        // The markup comes from the shipped folder, images by name from the program's canvas factory.
        // (The file database indexes the folder it starts in.)
        const std::string start = platform::CurrentDirectory();
        DatabaseManager::Destroy();
        ASSERT_TRUE(platform::ChangeDirectory(testkit::StartupDataDir()));
        DatabaseManager::Instance()->AddPath(testkit::StartupDataDir());
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        ASSERT_TRUE(platform::ChangeDirectory(start));
        TextureCanvasFactory images;
        UIManager& manager = UIManager::Instance();
        manager.AddCanvasFactory(&images);
        UILoader loader;
        loader.SetFileSource(DatabaseManager::Instance());
        UIPage* root = loader.LoadPage("ui_root.ui");
        ASSERT_NE(root, nullptr);
        manager.SetRootPage(root);
        auto* login = dynamic_cast<UIPage*>(root->FindObject("/Login"));
        ASSERT_NE(login, nullptr);
        login->SetVisible(true);

        ScreenCanvas canvas({int32_t(kWidth), int32_t(kHeight)});
        canvas.SetClipEnabled(true);
        canvas.SetClipRect({0, 0, int32_t(kWidth) - 1, int32_t(kHeight) - 1});
        ASSERT_EQ(device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF000000, 1.0f, 0),
                  platform::kGfxOk);
        ASSERT_EQ(device->BeginScene(), platform::kGfxOk);
        ASSERT_TRUE(canvas.BeginFrame());
        manager.Render(canvas);
        canvas.Flush();
        ASSERT_EQ(device->EndScene(), platform::kGfxOk);
        const std::vector<uint32_t> pixels = ReadScreen(*device);
        manager.SetRootPage(nullptr);
        RenderCore::Get()->SetDevice(nullptr);
        DatabaseManager::Destroy();

        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        // The page's fills: its background, the frame, a text box.
        const struct {
            int x, y;
            uint32_t colour;
        } fills[] = {{100, 100, 0x0B141D}, {500, 261, 0x5B7C99}, {314, 350, 0x5B7C99}, {600, 333, 0x1A2633}};
        for (const auto& fill : fills)
            EXPECT_TRUE(testkit::Near(pixels[size_t(fill.y) * kWidth + size_t(fill.x)], fill.colour))
                << fill.x << "," << fill.y << ": " << std::hex
                << pixels[size_t(fill.y) * kWidth + size_t(fill.x)];
        // The labels and the buttons' captions are text: some of their pixels are bright, most are not.
        const struct {
            int left, top, width, height;
        } texts[] = {{362, 300, 300, 20}, {362, 352, 300, 20}, {362, 410, 140, 26}, {522, 410, 140, 26}};
        for (const auto& text : texts) {
            const int lit = LitPixels(pixels, text.left, text.top, text.width, text.height, 160);
            EXPECT_GT(lit, 30) << "text at " << text.left << "," << text.top;
            EXPECT_LT(lit, text.width * text.height / 3) << "text at " << text.left << "," << text.top;
        }
        // Outside the texts nothing is that bright.
        EXPECT_EQ(LitPixels(pixels, 0, 0, 300, 200, 160), 0);
    }
}

} // namespace
