// The world server's weather in the running program: its clouds and storms reach the overhead map's weather
// overlay, which the player sees once the map key opens the map: cloud tiles over the whole map and a disc
// and an arrow for each storm, laid out for the global view the player switches to.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "messages/WorldStateMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIWidget.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-weather-0123456789abcd";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint32_t kFrameMs = 50;
// At kFrameMs of 50 this allows 600 * 50 = 30000 ms of frame time for the whole run.
constexpr int kMaxFrames = 600;
constexpr size_t kStorms = 3;

class WeatherInWorldTest : public endtoend::WorldServerTest {
protected:
    // The same guid goes into the entry and the soldier's record, so the two must change together.
    // A failed ASSERT leaves SetUp before the world is set up, and gtest then skips the test body.
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        // A continent of the overhead map.
        entry.zone = "z4";
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, {40.0f, 40.0f, 2.0f});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }
    // Gives null as long as the UI, its HUD or the map does not exist. The step callback asks
    // again on every call instead of keeping a pointer.
    static HUDOverheadMap* Map()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        return hud != nullptr ? hud->GetOverheadMap() : nullptr;
    }
    static WeatherOverlay* Overlay()
    {
        return WeatherOverlay::FromWidget(testkit::HeadlessClient::Widget("hud.OverheadMap.WeatherOverlay"));
    }
    static void FillWeather(WeatherMessage& weather)
    {
        WeatherCloud cloud;
        cloud.id = 1;
        cloud.locationX = 0.25f;
        cloud.locationY = 0.5f;
        cloud.velocityX = 1.0f;
        cloud.velocityY = 0.5f;
        weather.AddCloud(cloud);
        // For i = 0, 1, 2 the intensities are 60, 120, 180 and the radii 100, 140, 180. Both are
        // cast to uint8_t, so a fifth storm's intensity of 300 would wrap to 44.
        for (size_t i = 0; i < kStorms; ++i) {
            WeatherStorm storm;
            storm.locationX = 0.2f + 0.25f * static_cast<float>(i);
            storm.locationY = 0.3f + 0.2f * static_cast<float>(i);
            storm.intensity = static_cast<uint8_t>(60 * (i + 1));
            storm.radius = static_cast<uint8_t>(100 + 40 * i);
            weather.AddStorm(storm);
        }
    }

    Entry entry;
};

TEST_F(WeatherInWorldTest, TheServersCloudsAndStormsShowOnTheMapTheMapKeyOpens)
{
    bool weatherSent = false;
    bool keyDown = false;
    bool keyUp = false;
    std::string state;
    uint32_t discColour = 0;
    float arrowAngle = 0.0f;
    // The callback captures the locals above by reference: the flags carry progress from one call
    // to the next, and the last values feed the checks after the run.
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server's weather reaches the overlay while the map is closed",
         "the map key opens the map with the overlay's cloud tiles and storm quads",
         "in the global view the overlay's quads are laid out for the draw"},
        [&](testkit::StepTrace& steps) {
            HUDOverheadMap* map = Map();
            WeatherOverlay* overlay = Overlay();
            if (map == nullptr || overlay == nullptr)
                return;
            // Refreshed before any step is judged, so a run that stalls reports the last map and
            // overlay seen.
            state = "map " + std::string(map->IsVisible() ? "open" : "closed") + ", overlay " +
                    (overlay->IsVisible() ? "shown" : "hidden") + ", tiles " +
                    std::to_string(overlay->cloudTiles.size()) + ", storm quads " +
                    std::to_string(overlay->stormQuads.size());
            // The three steps named above are numbered 4, 5 and, by falling through, the one
            // after.
            if (steps.Next() == 4) {
                if (!weatherSent) {
                    WeatherMessage weather;
                    FillWeather(weather);
                    // The flag takes the result of the send, so a failed send is tried again on
                    // the next call and a successful one is not repeated.
                    weatherSent = client.world.SendRecords({&weather});
                }
                // Each storm adds two quads, so three storms must give exactly 6.
                steps.Check(!map->IsVisible() && !overlay->cloudTiles.empty() &&
                            overlay->stormQuads.size() == 2 * kStorms);
                return;
            }
            if (steps.Next() == 5) {
                // Press and release go out in separate calls, and the release waits until the
                // press has succeeded.
                if (!keyDown)
                    keyDown = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_M, true);
                else if (!keyUp)
                    keyUp = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_M, false);
                steps.Check(map->IsVisible() && overlay->IsVisible() && overlay->cloudTiles.size() >= 6 &&
                            overlay->stormQuads.size() == 2 * kStorms);
                return;
            }
            // At most one click per call: the toolbar's page has to be visible before its global
            // view button is clicked.
            const UIWidget* bar = testkit::HeadlessClient::Widget("hud.OverheadMap.MainToolbar.MainPage");
            if (bar == nullptr || !bar->IsVisible())
                testkit::HeadlessClient::Click("hud.OverheadMap.MainToolbar.Title.ToggleSize");
            else if (!map->IsGlobalView())
                testkit::HeadlessClient::Click("hud.OverheadMap.MainToolbar.MainPage.GlobalViewButton");
            bool built = map->IsGlobalView() && overlay->IsVisible() && overlay->mapMode == 0;
            // One quad still marked dirty keeps the step open until a later call.
            for (const auto* list : {&overlay->cloudTiles, &overlay->stormQuads})
                for (const auto& quad : *list)
                    built = built && !quad->dirty;
            if (steps.Check(built)) {
                // Quad 0 is the first storm's disc and quad 1 its arrow. They are copied here for
                // the checks after the run.
                discColour = overlay->stormQuads[0]->color;
                arrowAngle = overlay->stormQuads[1]->angle;
            }
        },
        kMaxFrames, kFrameMs);
    // Recorded ahead of the assertions so the report has the trace even when they fail.
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    // Fatal, because an unfinished run leaves colour and angle at their initial zeros and
    // comparing those would only mislead.
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; at the end: " << state;
    // The storms' discs take their colours by intensity, their arrows are turned along the drift.
    EXPECT_EQ(discColour, WeatherOverlay::StormColor(60.0f / 256.0f));
    EXPECT_NE(arrowAngle, 0.0f);
}

} // namespace
