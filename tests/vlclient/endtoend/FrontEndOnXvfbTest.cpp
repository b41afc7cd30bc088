// The front end as a newcomer meets it on a desktop: the program with its window on an X server of the
// test's own (Xvfb), driven by the server's own pointer and keyboard, and its frames read back from its GL
// device. Space passes the splash's logos; the pointer is drawn where the system pointer is, which the
// server then shows no image of; a click on the user name box and typing fill it; a login server that does
// not answer ends in a dialog with its own background that one Return closes, and only closes; the offline
// empire and mission pages draw their texts and buttons, and one Return acts on the page in front only.
#include "testkit/GlTestDevice.h"
#include "testkit/XvfbDisplay.h"
#include "testkit/XvfbInput.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/core/UITypeIds.h"
#include "ui/core/UIWidget.h"
#include "utils/IniFile.h"
#include "utils/TextConversion.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 1200;
// The colours the shipped markup gives the login page and its dialogs.
constexpr uint32_t kPageColour = 0xFF0B141D;
constexpr uint32_t kDialogColour = 0xFF16222E;
constexpr const char* kDialog = "Dialogs.FrontendOKDialog";
constexpr unsigned long kReturn = 0xFF0D; // the X key symbols of Return and Space
constexpr unsigned long kSpace = 0x20;
// Frames a key or click is given to act on a page, and then to act a second time where it should not.
constexpr int kSettleFrames = 30;

UIRect RectOf(const char* path)
{
    const UIWidget* widget = testkit::HeadlessClient::Widget(path);
    return widget != nullptr ? widget->GetWorldRect() : UIRect{};
}

bool Shown(const char* path)
{
    const UIWidget* widget = testkit::HeadlessClient::Widget(path);
    return widget != nullptr && widget->IsVisible();
}

class FrontEndOnXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.Name().empty())
            GTEST_SKIP() << "Xvfb could not be started";
        video = std::make_unique<testkit::XvfbVideo>(xvfb.Name());
        ASSERT_TRUE(input.IsReady()) << "the X server has its test extension";
        ASSERT_TRUE(client.packed);
        client.headless = false;
        client.commandLine = "";
    }

    // The window found and given the focus, as a window manager gives it; its origin on the screen.
    bool FindWindow()
    {
        if (window != 0)
            return true;
        window = testkit::XvfbInput::CurrentProgramWindow();
        if (window == 0 || !input.Origin(window, originX, originY))
            return (window = 0) != 0;
        input.Focus(window);
        return true;
    }
    // The pointer onto a point of the UI (the window shows the UI at its own size).
    void PointAt(int32_t x, int32_t y) { input.MoveTo(originX + x, originY + y); }
    void PointAt(const UIRect& rect) { PointAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }
    // True once the number of frames has passed since the first call of this wait; the next call begins the
    // next wait (input takes a frame or two to come back from the X server).
    bool Waited(int count)
    {
        if (waitFrom < 0)
            waitFrom = client.frames;
        if (client.frames - waitFrom < count)
            return false;
        waitFrom = -1;
        return true;
    }

    testkit::XvfbDisplay xvfb{"1280x1024x24"};
    testkit::XvfbInput input{xvfb.Name()};
    std::unique_ptr<testkit::XvfbVideo> video;
    testkit::HeadlessClient client;
    unsigned long window = 0;
    int originX = 0, originY = 0;
    int waitFrom = -1;
    int step = 0;
    int spacesOnSplash = 0;
    bool systemPointerShown = true;
    bool connectingAfterEnter = false;
};

TEST_F(FrontEndOnXvfbTest, ThePointerTheNameBoxAndTheDialogOfALoginServerThatDoesNotAnswer)
{
    // Nothing listens where the settings name the login server.
    IniFile settings(client.dir.File("client.ini"));
    settings.DeleteSection("network");
    settings.WriteString("network", "login0", "127.0.0.1:9");

    testkit::ProgramScreen pointerHere, pointerMoved, withDialog, afterEnter;
    UIRect pointerSpot, movedSpot, dialogRect;
    std::string typed, dialogText;
    const int code = client.Run(
        "",
        [&] {
            const std::string page = client.ActivePage();
            if (!FindWindow())
                return false;
            // A logo at a time: the splash's "press any key" takes Space.
            if (page == "SplashScreen") {
                if (Waited(10)) {
                    input.PressKey(kSpace);
                    ++spacesOnSplash;
                }
                return false;
            }
            // The dialog's page is in front while it shows.
            if (step < 6 ? page != "Login" || !Shown("Login.enterbutton")
                         : page != "Login" && page != "Dialogs")
                return false;
            switch (step) {
            case 0: // the form has faded in: the pointer over the page's plain background
                if (!Waited(30))
                    return false;
                pointerSpot = {100, 100, 112, 112};
                PointAt(100, 100);
                break;
            case 1:
                if (!Waited(3) || !pointerHere.Read())
                    return false;
                systemPointerShown = input.SystemPointerShown();
                movedSpot = {200, 100, 212, 112};
                PointAt(200, 100);
                break;
            case 2:
                if (!Waited(3) || !pointerMoved.Read())
                    return false;
                PointAt(RectOf("Login.username"));
                input.Click();
                break;
            case 3:
                if (!Waited(3))
                    return false;
                input.Type("Pilot7");
                break;
            case 4:
                if (!Waited(3))
                    return false;
                if (auto* box = static_cast<UITextbox*>(client.Widget("Login.username")))
                    WideToNarrow(box->GetLocalText(), typed);
                PointAt(RectOf("Login.password"));
                input.Click();
                input.Type("secret");
                break;
            case 5:
                if (!Waited(3))
                    return false;
                PointAt(RectOf("Login.enterbutton"));
                input.Click();
                break;
            case 6: // the transport gives up on the silent server
                if (!Shown(kDialog) || !Waited(3))
                    return false;
                VorlaneUI::Get()->GetRootPage()->GetPropertyNarrow(std::string(kDialog) + ".Text.Text",
                                                                   dialogText);
                dialogRect = RectOf(kDialog);
                // Away from the dialog, so that the pointer is not in its picture.
                PointAt(900, 700);
                break;
            case 7:
                if (!Waited(3) || !withDialog.Read())
                    return false;
                input.PressKey(kReturn);
                break;
            case 8:
                if (Shown(kDialog) || !Waited(3) || !afterEnter.Read())
                    return false;
                break;
            case 9: // the Return closed the dialog alone: no second login starts behind it
                connectingAfterEnter = connectingAfterEnter || Shown("Login.Login_Progress") ||
                                       !Shown("Login.enterbutton") || Shown(kDialog);
                return Waited(kSettleFrames);
            }
            ++step;
            return false;
        },
        kMaxFrames, kFrameMs);
    RecordProperty("step", step);
    if (const char* keep = std::getenv("VL_KEEP_FRAME")) {
        withDialog.Keep(std::string(keep) + "-dialog.ppm");
        pointerHere.Keep(std::string(keep) + "-pointer.ppm");
    }

    EXPECT_EQ(code, 0);
    ASSERT_EQ(step, 9) << "the run reached its last step";
    EXPECT_LE(spacesOnSplash, 3) << "one Space a logo";
    // The pointer's image is drawn at the system pointer, and leaves with it.
    const int spot = pointerSpot.Width() * pointerSpot.Height();
    EXPECT_LT(pointerHere.Matching(pointerSpot, kPageColour, 4), spot / 2);
    EXPECT_EQ(pointerMoved.Matching(pointerSpot, kPageColour, 4), spot);
    EXPECT_LT(pointerMoved.Matching(movedSpot, kPageColour, 4), spot / 2);
    EXPECT_FALSE(systemPointerShown) << "the system pointer is hidden where the drawn one shows";
    // The click put the keyboard in the name box.
    EXPECT_EQ(typed, "Pilot7");
    // The dialog says why, over its own background; Enter takes it away.
    EXPECT_EQ(dialogText, "The login server could not be reached.");
    const int area = dialogRect.Width() * dialogRect.Height();
    ASSERT_GT(area, 0);
    EXPECT_GT(withDialog.Matching(dialogRect, kDialogColour, 4), area / 3);
    EXPECT_LT(afterEnter.Matching(dialogRect, kDialogColour, 4), area / 20);
    EXPECT_FALSE(connectingAfterEnter) << "the Return that closed the dialog started a login";
}

TEST_F(FrontEndOnXvfbTest, TheOfflinePagesDrawTheirTextsAndButtons)
{
    client.commandLine = "-off";
    testkit::ProgramScreen empires, missions;
    // The widgets that must show, and where they were when their page was read.
    const std::vector<const char*> empireWidgets = {"selectempireoffline.Title",
                                                    "selectempireoffline.FrontendBasic.NextButton",
                                                    "selectempireoffline.FrontendBasic.CloseButton"};
    const std::vector<const char*> missionWidgets = {"selectmissionoffline.FrontendBasic.NextButton",
                                                     "selectmissionoffline.Mission0.Button"};
    std::vector<UIRect> empireRects, missionRects;
    const auto rectsOf = [](const std::vector<const char*>& paths) {
        std::vector<UIRect> rects;
        for (const char* path : paths)
            rects.push_back(RectOf(path));
        return rects;
    };
    const int code = client.Run(
        "",
        [&] {
            const std::string page = client.ActivePage();
            if (!FindWindow())
                return false;
            if (page == "SplashScreen") {
                if (Waited(10))
                    input.PressKey(kSpace);
                return false;
            }
            // The first offline start greets the player in a dialog: Return takes it away.
            if (page == "Dialogs" && Shown("Dialogs.DefaultOKDialog")) {
                if (Waited(10))
                    input.PressKey(kReturn);
                return false;
            }
            if (page == "selectempireoffline" && empires.pixels.empty()) {
                if (Waited(30) && empires.Read()) {
                    empireRects = rectsOf(empireWidgets);
                    PointAt(RectOf("selectempireoffline.Logos.NC.Button"));
                    input.Click();
                }
                return false;
            }
            // With an empire chosen, Return presses the page's Next: the mission page comes, and stays.
            if (page == "selectempireoffline" && step == 0 && Waited(10)) {
                input.PressKey(kReturn);
                step = 1;
            }
            if (page != "selectmissionoffline")
                return false;
            if (Waited(kSettleFrames) && missions.Read()) {
                missionRects = rectsOf(missionWidgets);
                return true;
            }
            return false;
        },
        kMaxFrames, kFrameMs);

    EXPECT_EQ(code, 0);
    ASSERT_FALSE(empires.pixels.empty()) << "the empire page was shown and read";
    ASSERT_FALSE(missions.pixels.empty()) << "the mission page was shown and read";
    EXPECT_TRUE(client.game.maps.empty()) << "the Return that showed the mission page started a mission too";
    // Each button shows its background and the glyphs of its text; each text its glyphs: not one colour.
    const auto expectDrawn = [](const testkit::ProgramScreen& screen, const std::vector<const char*>& paths,
                                const std::vector<UIRect>& rects) {
        ASSERT_EQ(rects.size(), paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            const UIRect& rect = rects[i];
            const int area = rect.Width() * rect.Height();
            ASSERT_GT(area, 0);
            const uint32_t corner = screen.At(uint32_t(rect.left + 1), uint32_t(rect.top + 1));
            EXPECT_GT(area - screen.Matching(rect, corner, 8), area / 200) << "glyphs are drawn";
        }
    };
    expectDrawn(empires, empireWidgets, empireRects);
    expectDrawn(missions, missionWidgets, missionRects);
}

} // namespace
