// The HUD's layout outlives a run, as a player meets it over two starts in the same folder: the headless
// program with "-off" goes into the first lesson, the radar is minimised with its key (N), and the run ends;
// the next run into the same lesson shows the radar minimised from its start, read from the layout file the
// first run wrote at its end, and its N brings it back.
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "utils/IniFile.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <string>

namespace {

constexpr uint32_t kFrameMs = 50;
// Start-up, the pages with clicks a second apart, and the map load.
constexpr int kMaxFrames = 600;

HUDRadar* Radar()
{
    VorlaneUI* ui = VorlaneUI::Get();
    HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
    return hud != nullptr && testkit::HeadlessClient::ActivePage() == "hud" ? hud->GetRadar() : nullptr;
}

class HUDLayoutAcrossRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(testkit::OfflineMissionEntry::PrepareWaitingLesson(client));
    }

    // One run into the first lesson: the radar's state when the HUD is up, then N tapped and the state the
    // next frame shows. False when the run never got that far.
    bool RunWithRadarToggled(bool& minimizedAtStart, bool& minimizedAfterKey)
    {
        testkit::OfflineMissionEntry entry("selectmissionoffline.Mission0.Button");
        testkit::StepTrace trace({"the radar is up with the HUD", "N toggles the radar"});
        EXPECT_EQ(client.Run(
                      "",
                      [&] {
                          client.ReleaseTappedKey();
                          if (!entry.Step(client.clock.ticks))
                              return false;
                          HUDRadar* radar = Radar();
                          if (trace.Next() == 1 && trace.Check(radar != nullptr)) {
                              minimizedAtStart = radar->IsMinimized();
                              client.TapKey(SDL_SCANCODE_N);
                          } else if (trace.Next() == 2 && radar != nullptr &&
                                     client.tappedKey == SDL_SCANCODE_UNKNOWN) {
                              minimizedAfterKey = radar->IsMinimized();
                              trace.Check(true);
                          }
                          return trace.IsDone();
                      },
                      kMaxFrames, kFrameMs),
                  0);
        EXPECT_TRUE(trace.IsDone()) << trace.Describe();
        return trace.IsDone();
    }

    testkit::HeadlessClient client;
};

TEST_F(HUDLayoutAcrossRunsTest, TheRadarMinimisedInOneRunIsMinimisedInTheNext)
{
    bool atStart = true, afterKey = false;
    ASSERT_TRUE(RunWithRadarToggled(atStart, afterKey));
    EXPECT_FALSE(atStart) << "the shipped layout shows the radar";
    EXPECT_TRUE(afterKey);
    // Written into the run's folder at its end, where the next start looks for it.
    EXPECT_EQ(IniFile(client.dir.File("user_ui.lst")).ReadString("Radar", "minimized", ""), "true");

    ASSERT_TRUE(RunWithRadarToggled(atStart, afterKey));
    EXPECT_TRUE(atStart) << "read from the first run's layout";
    EXPECT_FALSE(afterKey);
    EXPECT_EQ(IniFile(client.dir.File("user_ui.lst")).ReadString("Radar", "minimized", ""), "false");
}

} // namespace
