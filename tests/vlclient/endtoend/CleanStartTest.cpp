// A start as a player makes it, headless on the shipped data: its log holds no error, each family of data
// that does not ship is named once, and no shouting lines; and a still front end runs and draws seldom, a
// key or a page change drawing at once.
#include "platform/sys/Clock.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "utils/IniFile.h"
#include "vlclient/shell/App.h"
#include "vlclient/shell/FramePacer.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <string>

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(CleanStartTest, TheLogOfAStartOnTheShippedDataHasNoErrorAndNamesEachMissingFamilyOnce)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    client.realGame = true;
    int frames = 0;
    EXPECT_EQ(client.Run(
                  "", [&] { return ++frames >= 5; }, 10),
              0);

    EXPECT_EQ(client.Log("client_error.log"), "");
    const std::string info = client.Log("client_info.log");
    for (const char* family : {"The 3D sound track 3dsounds.wav is not in the data",
                               "The weather's textures are not in the data: snow, rain, dust storms, clouds, "
                               "lightning are not drawn",
                               "The contents of these maps are not in the data: map01, "})
        EXPECT_EQ(Count(info, family), 1u) << family << "\n" << info;
    const std::string debug = client.Log("client_debug.log");
    EXPECT_EQ(debug.find("WARNING"), std::string::npos);
    EXPECT_EQ(debug.find("!!!"), std::string::npos);
}

TEST(CleanStartTest, AStillLoginPageDrawsSeldomAndAKeyOrAChangeOfItsPictureDrawsAtOnce)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    // The idle rate raised from ten frames a second so that the test's idle seconds pass in a few hundred
    // frames, the program's clocks moving on by as much every frame; the unchanged picture is still drawn
    // again only once a second.
    IniFile(client.dir.File("machine.ini")).WriteString("video", App::kIdleRateKey, "200");
    constexpr uint32_t kFrameMs = 5;
    enum class Step { Settle, Idle, Key, AfterKey, Typed, Done } step = Step::Settle;
    uint64_t stepRun = 0, stepDrawn = 0, idleRun = 0, idleDrawn = 0;
    bool keyDrew = false, typedDrew = false;
    // Frames of the still seconds that ran at the idle rate: all but those of the tenth of a second after
    // each of the caret's blinks (at most five in the two seconds), which its change holds at the cap. Where
    // the last of the 400 frames falls among them is a matter of the blink's phase, not of the pacer.
    uint64_t idleFrames = 0;
    int splashClicks = 0;
    // The page is still once no frame has drawn for a tenth of a second of the program's time: its fade-in
    // draws every frame until it ends. The pacer alone does not say so: its idleness is reckoned on the
    // system's clock, and a loaded machine's slow frames leave a tenth of a second between two frames of the
    // fade.
    constexpr int kStillFrames = 20;
    uint64_t lastDrawn = 0;
    int framesUndrawn = 0;
    // The still seconds as the pacer counts them, on the system's clock, which a loaded machine stretches
    // beyond the two seconds the program's clocks see: the unchanged picture is drawn again once a second of
    // those.
    uint64_t stepStartNs = 0, idleNs = 0;
    const auto mark = [&](Step next) {
        stepStartNs = platform::MonotonicNs();
        stepRun = App::Instance()->GetFramesRun();
        stepDrawn = App::Instance()->GetFramesDrawn();
        step = next;
    };
    client.Run(
        "",
        [&] {
            const App& app = *App::Instance();
            const uint64_t run = app.GetFramesRun() - stepRun, drawn = app.GetFramesDrawn() - stepDrawn;
            const std::string page = client.ActivePage();
            switch (step) {
            case Step::Settle:
                if (page == "SplashScreen" && ++splashClicks % 30 == 0)
                    client.Click("SplashScreen");
                framesUndrawn = app.GetFramesDrawn() == lastDrawn ? framesUndrawn + 1 : 0;
                lastDrawn = app.GetFramesDrawn();
                if (page == "Login" && app.GetPacer().IsIdle() && framesUndrawn >= kStillFrames)
                    mark(Step::Idle);
                break;
            case Step::Idle:
                // Two seconds at the idle rate.
                idleFrames += app.GetPacer().IsIdle() ? 1 : 0;
                if (run >= 400) {
                    idleRun = run;
                    idleDrawn = drawn;
                    idleNs = platform::MonotonicNs() - stepStartNs;
                    client.HoldKey(SDL_SCANCODE_LSHIFT, true);
                    client.HoldKey(SDL_SCANCODE_LSHIFT, false);
                    mark(Step::Key);
                }
                break;
            case Step::Key: // the frame after the key came, which the pump took, has run
                if (run >= 2) {
                    keyDrew = drawn >= 1;
                    mark(Step::AfterKey);
                }
                break;
            case Step::AfterKey:
                // A change the pump never saw: a letter typed into the box through the UI.
                if (app.GetPacer().IsIdle() && client.Type("Login.username", "a"))
                    mark(Step::Typed);
                break;
            case Step::Typed: // the next frame, which sees the letter, has run
                if (run >= 2) {
                    typedDrew = drawn >= 1;
                    mark(Step::Done);
                }
                break;
            case Step::Done:
                break;
            }
            return step == Step::Done;
        },
        6000, kFrameMs);
    ASSERT_EQ(step, Step::Done) << "the login page never went idle";
    EXPECT_GE(idleFrames, 250u) << "frames at the idle rate between the caret's blinks";
    EXPECT_EQ(idleRun, 400u);
    EXPECT_GE(idleDrawn, 1u) << "drawn again while still";
    // Five blinks of the caret at most in two seconds of the program's clocks, and a redraw each second.
    const uint64_t redraws = idleNs / FramePacer::kStillRedrawNs + 1;
    EXPECT_LE(idleDrawn, 5u + redraws)
        << "drawn for the caret's blinks and once a second, not every frame, in " << idleNs / 1000000
        << " ms";
    EXPECT_TRUE(keyDrew);
    EXPECT_TRUE(typedDrew);
}

} // namespace
