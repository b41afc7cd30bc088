// The splash screen as a player sees it at every start: the program with its window (SDL's offscreen driver
// over Mesa) on a copy of the shipped data, and the frame read back from the GL device once the first logo
// has faded in: its legal text shows, and no blank white square stands where the data has no logo picture.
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
// The page fades in over its first ticks: far fewer frames than this.
constexpr int kMaxFrames = 200;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

using SplashScreenOnGlTest = endtoend::OfflineOnGlTest;

TEST_F(SplashScreenOnGlTest, TheFirstLogoDrawsNoBlankSquareAndItsLegalTextShows)
{
    testkit::ProgramScreen picture;
    bool read = false;
    int shownFrames = 0;
    UIRect logo{}, legal{};
    const int code = client.Run(
        "",
        [&] {
            const UIWidget* page = HeadlessClient::Widget("SplashScreen");
            const UIWidget* first = HeadlessClient::Widget("SplashScreen.HalvicLogo");
            if (page == nullptr || !page->IsVisible() || first == nullptr || !first->IsVisible() ||
                page->GetOpacity() < 1.0f)
                return false;
            // Faded in; one more frame so that the one read was drawn so.
            if (++shownFrames < 2)
                return false;
            logo = first->GetWorldRect();
            legal = HeadlessClient::Widget("SplashScreen.LegalText1")->GetWorldRect();
            read = picture.Read();
            return true;
        },
        kMaxFrames, kFrameMs);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(read) << "no frame with the first logo faded in";
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        picture.Keep(std::string(keep) + ".splash.ppm");
    EXPECT_LT(picture.Matching(logo, kWhite, 24), 50) << "white pixels where the logo stands";
    EXPECT_GT(picture.Matching(legal, kWhite, 24), 0) << "no legal text under the logo";
}

} // namespace
