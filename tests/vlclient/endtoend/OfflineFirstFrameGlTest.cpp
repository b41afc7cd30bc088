// The first picture of offline training as a player sees it: the program with its window (SDL's offscreen
// driver over Mesa) on a copy of the shipped data with the generated training map, the empire and the first
// mission chosen with the mouse, and the frame after the map has loaded read back from the GL device.
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "platform/gfx/Device.h"
#include "testkit/GlTestDevice.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIWidget.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 400;
// Frames drawn after the load before the picture is taken: the first in-game frames, before the mission's
// script (five seconds later) may fade the view.
constexpr int kFramesAfterLoad = 3;

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// The last presented frame from the program's own device.
bool ReadScreen(Picture& picture)
{
    RenderCore* core = RenderCore::Get();
    platform::Device* device = core != nullptr ? core->GetDevice() : nullptr;
    if (device == nullptr)
        return false;
    Engine3d* engine = Engine3d::Get();
    if (engine == nullptr)
        return false;
    platform::SurfaceDesc desc;
    desc.width = uint32_t(engine->GetScreenWidth());
    desc.height = uint32_t(engine->GetScreenHeight());
    picture.width = desc.width;
    picture.height = desc.height;
    platform::Surface* image = nullptr;
    if (device->CreateImageSurface(desc.width, desc.height, platform::Format::A8R8G8B8, &image) !=
        platform::kGfxOk)
        return false;
    bool read = false;
    platform::LockedRect rect;
    if (device->CopyFrontBuffer(image) == platform::kGfxOk &&
        image->LockRect(rect, platform::kLockReadOnly) == platform::kGfxOk) {
        picture.pixels.resize(size_t(desc.width) * desc.height);
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&picture.pixels[size_t(y) * desc.width],
                        static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, desc.width * 4);
        image->UnlockRect();
        read = true;
    }
    image->Release();
    return read;
}

// Pixels of a band whose colour is near the expected one.
int Matching(const Picture& picture, uint32_t top, uint32_t bottom, uint32_t colour, int tolerance)
{
    int matching = 0;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
            if (testkit::Near(picture.At(x, y), colour, tolerance))
                ++matching;
    return matching;
}

class OfflineFirstFrameGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testkit::UseOffscreenVideo();
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.WriteTrainingMap());
        client.realGame = true;
        client.headless = false;
        client.commandLine = "-off";
    }

    bool Frame()
    {
        const uint64_t now = client.clock.ticks;
        const std::string page = client.ActivePage();
        const UIWidget* dialog = client.Widget("Dialogs.DefaultOKDialog");
        const bool mayClick = now >= lastClickAt + 1000;
        if (dialog != nullptr && dialog->IsVisible()) {
            if (mayClick) {
                client.Click("Dialogs.DefaultOKDialog.OK");
                lastClickAt = now;
            }
            return false;
        }
        if (page == "SplashScreen")
            client.Click("SplashScreen");
        if (mayClick && page == "selectempireoffline") {
            client.Click(empirePicked ? "selectempireoffline.FrontendBasic.NextButton"
                                      : "selectempireoffline.Logos.NC.Button");
            empirePicked = true;
            lastClickAt = now;
        }
        if (mayClick && page == "selectmissionoffline") {
            client.Click(missionPicked ? "selectmissionoffline.FrontendBasic.NextButton"
                                       : "selectmissionoffline.Mission0.Button");
            missionPicked = true;
            lastClickAt = now;
        }
        VorlaneGame* game = VorlaneGame::Get();
        if (game == nullptr || !game->IsMapLoaded() || game->IsMapLoadPending())
            return false;
        if (++framesLoaded < kFramesAfterLoad)
            return false;
        read = ReadScreen(picture);
        return true;
    }

    testkit::HeadlessClient client;
    uint64_t lastClickAt = 0;
    bool empirePicked = false;
    bool missionPicked = false;
    int framesLoaded = 0;
    bool read = false;
    Picture picture;
};

TEST_F(OfflineFirstFrameGlTest, TheTrainingMapShowsItsSkyAboveTheHorizonAndItsGroundBelow)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(read) << "the map loaded and its frame was read back";
    ASSERT_GT(picture.width, 0u);
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        std::ofstream out(keep, std::ios::binary);
        out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
        for (uint32_t p : picture.pixels)
            out << char((p >> 16) & 0xFF) << char((p >> 8) & 0xFF) << char(p & 0xFF);
    }
    const uint32_t h = picture.height;
    // The top fifth is sky, the bottom fifth the map's grass (two shades of it), HUD outlines aside.
    const int band = int(picture.width * (h / 5));
    EXPECT_GT(Matching(picture, 0, h / 5, TrainingMapWriter::kSkyColour, 24), band / 2);
    const int grass = Matching(picture, h - h / 5, h, TrainingMapWriter::kGrassColour, 24) +
                      Matching(picture, h - h / 5, h, TrainingMapWriter::kGrassLightColour, 24);
    EXPECT_GT(grass, band / 2);
}

} // namespace
