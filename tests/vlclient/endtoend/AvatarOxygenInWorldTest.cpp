// The soldier's breath under water in the running program with the loopback world server: the world server's
// oxygen state, half the breath left and draining, shows the HUD's "AvatarOxygen" page with its bar at no
// more than a half; the breath full again and refilling hides it.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "messages/CharacterStatusMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-avatar-oxygen-0123456789";
constexpr uint16_t kSoldierGuid = 320;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("trmlite")
        .Line("add_resource trmlite")
        .Line("add_property trmlite armortype lite_armor")
        .Line("add_property trmlite water_underwaterlifespan 20")
        .Line("add_property trmlite water_underwaterlifespanrecovery 10");
    return adb;
}

class AvatarOxygenInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}, endtoend::DressLightTrooper}});
    }

    static UIPage* Gauge()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? static_cast<UIPage*>(ui->FindObject("hud.AvatarOxygen", UITypePage)) : nullptr;
    }
    static float Bar()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        auto* bar = ui != nullptr ? static_cast<UIProgressbar*>(
                                        ui->FindObject("hud.AvatarOxygen.AvatarOxygenBar", UITypeProgressbar))
                                  : nullptr;
        return bar != nullptr ? bar->GetProgress() : -1.0f;
    }
    Entry entry;
};

TEST_F(AvatarOxygenInWorldTest, HalfTheBreathDrainingShowsTheGaugeAndAFullOneRefillingHidesIt)
{
    bool drainSent = false;
    bool refillSent = false;
    bool shownDry = false;
    float shownBar = -1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"half the breath left, draining: the gauge shows", "the breath full, refilling: the gauge goes"},
        [&](testkit::StepTrace& steps) {
            UIPage* gauge = Gauge();
            if (steps.Next() == 4) {
                if (!drainSent) {
                    // A soldier on dry land breathes freely: no gauge refills from nothing after his arrival.
                    shownDry = shownDry || gauge == nullptr || gauge->IsVisible();
                    OxygenStateMessage oxygen(kSoldierGuid, 0.5f, true);
                    drainSent = client.world.SendRecords({&oxygen});
                    return;
                }
                if (gauge != nullptr && gauge->IsVisible()) {
                    shownBar = Bar();
                    steps.Check(true);
                }
                return;
            }
            if (!refillSent) {
                OxygenStateMessage oxygen(kSoldierGuid, 1.0f, false);
                refillSent = client.world.SendRecords({&oxygen});
                return;
            }
            steps.Check(gauge != nullptr && !gauge->IsVisible());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_FALSE(shownDry);
    // Half the breath, less what the frames since its arrival drained.
    EXPECT_GT(shownBar, 0.0f);
    EXPECT_LE(shownBar, 0.5f);
}

} // namespace
