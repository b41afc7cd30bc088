// The credits as a player opens them from the offline empire page: the program with its window (SDL's
// offscreen driver over Mesa) on a copy of the shipped data, the credits button clicked, and the frame read
// back from the GL device once the slideshow's first picture has faded in: the page hides the one it opened
// over, and its slideshow shows only what the shipped data has pictures for, no blank white square.
#include "support/OfflineOnGlTest.h"

#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "ui/core/UIWidget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using testkit::HeadlessClient;

constexpr uint32_t kFrameMs = 50;
// The slideshow waits a second, then fades its first picture in over half a second: at 50 ms a frame about
// 40 frames after the page opens, well within this.
constexpr int kMaxFrames = 300;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The page's own fill, and the empire page's emblem buttons'.
constexpr uint32_t kBackground = 0xFF0E1620u;
constexpr uint32_t kEmblemFill = 0xFF2C4A66u;

using CreditsOnGlTest = endtoend::OfflineOnGlTest;

TEST_F(CreditsOnGlTest, TheSlideshowDrawsNoBlankSquareWhereTheDataHasNoPicture)
{
    testkit::ProgramScreen picture;
    bool opened = false;
    bool read = false;
    int shownFrames = 0;
    UIRect left{}, right{}, list{}, emblem{};
    const int code = client.Run(
        "",
        [&] {
            const std::string page = client.ActivePage();
            const UIWidget* dialog = HeadlessClient::Widget("Dialogs.DefaultOKDialog");
            if (dialog != nullptr && dialog->IsVisible()) {
                // The first-run hint over the empire page is acknowledged like any message.
                client.Click("Dialogs.DefaultOKDialog.OK");
                return false;
            }
            if (page == "SplashScreen")
                client.Click("SplashScreen");
            if (!opened && page == "selectempireoffline")
                opened = client.Click("selectempireoffline.FrontendBasic.CreditsButton");
            const UIWidget* credits = HeadlessClient::Widget("Credits");
            const UIWidget* image = HeadlessClient::Widget("Credits.ImageRight.Image");
            if (credits == nullptr || !credits->IsVisible() || image == nullptr || !image->IsVisible() ||
                image->GetOpacity() < 1.0f)
                return false;
            // The first picture is in and held; one more frame so that the one read was drawn with it.
            if (++shownFrames < 2)
                return false;
            left = HeadlessClient::Widget("Credits.ImageLeft")->GetWorldRect();
            right = HeadlessClient::Widget("Credits.ImageRight")->GetWorldRect();
            list = HeadlessClient::Widget("Credits.List")->GetWorldRect();
            emblem = HeadlessClient::Widget("selectempireoffline.Logos.NC.Button")->GetWorldRect();
            read = picture.Read();
            return true;
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(opened) << "the credits button on the offline empire page";
    ASSERT_TRUE(read) << "no frame with the slideshow's first picture shown";
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        picture.Keep(std::string(keep) + ".credits.ppm");

    for (const UIRect& side : {left, right}) {
        EXPECT_LT(picture.Matching(side, kWhite, 24), 50) << "white pixels at a side of the credits";
        EXPECT_GT(picture.Matching(side, kBackground, 4), (side.right - side.left) * (side.bottom - side.top) / 2)
            << "pixels of a side in the page's background";
    }
    // The page hides the empire page it opened over: none of its emblems shows through.
    EXPECT_EQ(picture.Matching(emblem, kEmblemFill, 4), 0) << "the empire page's emblem shows through";
    // The page itself is drawn: the credits' lines show in the list.
    EXPECT_GT(picture.Matching(list, kWhite, 24) + picture.Matching(list, 0xFFFFD27Fu, 24), 0)
        << "no text in the credits' list";
}

} // namespace
