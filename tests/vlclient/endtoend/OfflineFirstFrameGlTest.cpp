// The first picture of offline training as a player sees it: the program with its window (SDL's offscreen
// driver over Mesa) on a copy of the shipped data with the generated training map, the empire and the first
// mission chosen with the mouse, and the frame after the map has loaded read back from the GL device.
#include "testkit/GlTestDevice.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "ui/core/UIWidget.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 400;
// Frames drawn after the load before the picture is taken: the first in-game frames, before the mission's
// script (five seconds later) may fade the view.
constexpr int kFramesAfterLoad = 3;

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
        read = picture.Read();
        return true;
    }

    testkit::HeadlessClient client;
    uint64_t lastClickAt = 0;
    bool empirePicked = false;
    bool missionPicked = false;
    int framesLoaded = 0;
    bool read = false;
    testkit::ProgramScreen picture;
};

TEST_F(OfflineFirstFrameGlTest, TheTrainingMapShowsItsSkyAboveTheHorizonAndItsGroundBelow)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(read) << "the map loaded and its frame was read back";
    ASSERT_GT(picture.width, 0u);
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        picture.Keep(keep);
    const int32_t w = int32_t(picture.width);
    const int32_t h = int32_t(picture.height);
    // The top fifth is sky, the bottom fifth the map's grass (two shades of it), HUD outlines aside.
    const int band = w * (h / 5);
    EXPECT_GT(picture.Matching({0, 0, w, h / 5}, TrainingMapWriter::kSkyColour, 24), band / 2);
    const UIRect bottom{0, h - h / 5, w, h};
    const int grass = picture.Matching(bottom, TrainingMapWriter::kGrassColour, 24) +
                      picture.Matching(bottom, TrainingMapWriter::kGrassLightColour, 24);
    EXPECT_GT(grass, band / 2);
}

} // namespace
