// The splash page from the shipped markup as the program starts on it: each logo's fade-in and hold on the
// page's 16 ms ticks, keys and clicks that skip, and where the splash ends, online and in offline training.
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "utils/CommandParser.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <gtest/gtest.h>

#include <string>

using testkit::FrontEndHarness;

namespace {

class SplashScreenTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        Start();
        Frame(); // the page's clock starts
        Frame(1);
        // From here each Frame(16) runs exactly one tick.
    }
    void TearDown() override
    {
        ui.reset();
        OfflineTraining::Destroy();
        FrontEndHarness::TearDown();
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(16);
    }
    UIPage* Splash() const { return static_cast<UIPage*>(ui->FindObject("SplashScreen", UITypePage)); }
    bool Visible(const char* name) const
    {
        return static_cast<UIWidget*>(ui->FindObject(std::string("SplashScreen.") + name, UITypeWidget))
            ->IsVisible();
    }
    // The indices of the named widgets that are up, "-" for none.
    std::string Up(const char* const (&names)[3]) const
    {
        std::string up;
        for (int i = 0; i < 3; ++i)
            if (Visible(names[i]))
                up += std::to_string(i);
        return up.empty() ? "-" : up;
    }
    // Which logos and which legal texts are up, as "logos/texts".
    std::string Shown() const
    {
        static const char* const logos[3] = {"HalvicLogo", "RatingLogo", "VLLogo"};
        static const char* const texts[3] = {"LegalText1", "LegalText2", "LegalText3"};
        return Up(logos) + "/" + Up(texts);
    }
    std::string ActivePage() const
    {
        std::string name;
        ui->GetActivePageName(name);
        return name;
    }
    // A key or button press on the page skips.
    void Skip() { ASSERT_TRUE(Click("SplashScreen")); }
    SplashScreenUI& Page() const { return *frontEndParts.splashPage; }
    bool PageVisible(const char* name) const
    {
        return static_cast<UIPage*>(ui->FindObject(name, UITypePage))->IsVisible();
    }

    // The console the UI commands register with, as in the program.
    CommandParser console;
};

TEST_F(SplashScreenTest, EachLogoFadesInForSixtyOneTicksHoldsFor250AndTheLastOpensTheLoginPage)
{
    EXPECT_EQ(ActivePage(), "SplashScreen");
    EXPECT_EQ(Shown(), "0/0");
    for (int logo = 0; logo < 3; ++logo) {
        EXPECT_EQ(Splash()->GetOpacity(), 0.0f) << logo;
        Ticks(60);
        EXPECT_LT(Splash()->GetOpacity(), 1.0f) << logo;
        Ticks(1);
        EXPECT_GE(Splash()->GetOpacity(), 1.0f) << logo;
        Ticks(250);
        EXPECT_EQ(Page().GetHoldTicks(), 0) << logo;
        EXPECT_EQ(Page().GetCurrentLogo(), static_cast<size_t>(logo));
        Ticks(1);
        if (logo < 2) {
            EXPECT_EQ(Shown(), std::to_string(logo + 1) + "/" + std::to_string(logo + 1));
        }
    }
    EXPECT_EQ(Shown(), "-/-");
    EXPECT_EQ(ActivePage(), "Login");
    EXPECT_FALSE(Splash()->IsVisible());
}

TEST_F(SplashScreenTest, AKeyOrAButtonPressSkipsToTheNextLogoFadingInAgain)
{
    // Space and letters reach the page only as characters; Enter and Escape as key presses. A held key's
    // repeats (the input adapter's flag) and its release do not skip once more.
    struct Case {
        int32_t type;
        uint8_t repeat;
        bool skips;
    } cases[] = {
        {UIMessageKeyDown, 0, true},    {UIMessageCharacter, 0, true},  {UIMessageKeyDown, 1, false},
        {UIMessageCharacter, 1, false}, {UIMessageKeyUp, 0, false},     {UIMessageLeftDown, 0, true},
        {UIMessageLeftUp, 0, false},    {UIMessageMiddleDown, 0, true}, {UIMessageRightDown, 0, true},
        {UIMessageMouseMove, 0, false}, {UIMessageWheel, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " repeat " << int(c.repeat));
        ui->FindPopup("SplashScreen");
        Page().Attach(Splash()); // back to the first logo
        Splash()->SetOpacity(0.0f);
        Ticks(10); // fading in
        ASSERT_GT(Splash()->GetOpacity(), 0.0f);
        UIMessage message;
        message.type = c.type;
        message.key = c.type == UIMessageCharacter ? ' ' : UIMessage::Enter;
        message.adapterFlag = c.repeat;
        message.x = 10;
        message.y = 10;
        UIManager::Instance().ProcessMessage(message);
        EXPECT_EQ(Page().GetCurrentLogo(), c.skips ? 1u : 0u);
        EXPECT_EQ(Shown(), c.skips ? "1/1" : "0/0");
        if (c.skips) {
            EXPECT_EQ(Splash()->GetOpacity(), 0.0f);
        }
    }
}

TEST_F(SplashScreenTest, TheFirstLogoFadesInInTheSameWallTimeAtAnyFrameRate)
{
    // 61 ticks of 16 ms; the last frame may come up to a frame late.
    constexpr uint32_t kFadeMs = 61 * 16;
    for (const uint32_t frameMs : {200u, 100u, 33u, 17u}) {
        ui.reset();
        Start();
        Frame(); // the page's clock starts
        uint32_t elapsed = 0;
        while (Splash()->GetOpacity() < 1.0f && elapsed < 10 * kFadeMs) {
            Frame(frameMs);
            elapsed += frameMs;
        }
        EXPECT_GE(elapsed, kFadeMs) << frameMs << " ms frames";
        EXPECT_LE(elapsed, kFadeMs + 16 + frameMs) << frameMs << " ms frames";
    }
}

TEST_F(SplashScreenTest, AStallRunsAQuarterSecondOfTicksAndLetsTheRestGo)
{
    Ticks(5);
    const float opacity = Splash()->GetOpacity();
    Frame(5000);
    // 250 ms of 16 ms steps: 15 ticks of a sixtieth each, not the whole fade.
    EXPECT_NEAR(Splash()->GetOpacity() - opacity, 15.0f / 60.0f, 1e-4f);
    Frame(16); // the stall's remainder was let go: the clock stands where its last tick left it
    EXPECT_NEAR(Splash()->GetOpacity() - opacity, 16.0f / 60.0f, 1e-4f);
}

TEST_F(SplashScreenTest, SkippingEveryLogoOpensTheLoginPage)
{
    for (int i = 0; i < 3; ++i)
        Skip();
    EXPECT_EQ(ActivePage(), "Login");
    EXPECT_EQ(ui->GetTopDialog(), nullptr);
}

TEST_F(SplashScreenTest, OfflineTrainingOpensTheOfflineEmpirePageWithTheFirstRunHintOnce)
{
    OfflineTraining* training = OfflineTraining::Create();
    training->enabled = true;
    training->firstTime = true;
    for (int i = 0; i < 3; ++i)
        Skip();
    EXPECT_TRUE(PageVisible("selectempireoffline"));
    EXPECT_FALSE(PageVisible("Login"));
    UIText* text = nullptr;
    ASSERT_NE(ui->GetTopDialog(nullptr, &text), nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(UIWideToNarrow(text->GetLocalText()).rfind("Welcome to offline training", 0), 0u);
    EXPECT_FALSE(training->firstTime);

    // Shown again (its logos all seen), the splash ends on the next skip, without the hint.
    ui->HideDialog();
    ASSERT_EQ(ui->GetTopDialog(), nullptr);
    ui->FindPopup("SplashScreen");
    Skip();
    EXPECT_TRUE(PageVisible("selectempireoffline"));
    EXPECT_FALSE(PageVisible("SplashScreen"));
    EXPECT_EQ(ui->GetTopDialog(), nullptr);
}

} // namespace
