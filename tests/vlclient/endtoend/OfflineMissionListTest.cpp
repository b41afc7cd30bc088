// Every mission the offline mission page lists ships and loads: in the headless program with "-off" on the
// shipped data, with every lesson unlocked, each slot of the page is picked and started, and its map loads,
// its script is the one the mission list names and is read into a walk of events that starts, and its name
// and description are texts of the string table.
#include "testkit/vlclient/HeadlessClient.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/SelectMissionOfflineUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Drives the headless client through the offline pages once per table row, with a fresh client
// each time. A callback run during the client's frames does the clicking, at most one click a
// second once the splash page is gone, and returns true when the mission script has a root event
// and is not stopped. What it saw is copied into plain locals, because the expectations are
// checked only after the run has ended. Locals a run never reaches keep their starting values, and
// the expectations reject those.
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

// The slot number builds both the button path and the string keys: slot 2 gives
// selectmissionoffline.Mission2.Button, @OfflineMission2 and @OfflineMissionInfo2.
struct ListedMission {
    int slot;
    const char* script;
};
// The lessons the page lists, in its order.
constexpr ListedMission kListed[] = {
    {0, "training_moving.txt"},
    {1, "training_staging.txt"},
    {2, "training_lesson.txt"},
    {3, "training_vehicles.txt"},
};

// Units from 0x80 up become a question mark each, so a surrogate pair gives two. ASCII survives,
// which keeps the later search for a bracket valid. Without a string table the result is empty,
// and the caller's checks fail on that.
std::string Localized(const std::string& key)
{
    VorlaneStringMap* strings = VorlaneStringMap::Instance();
    std::string out;
    if (strings != nullptr)
        for (char16_t unit : strings->LookupString(key.c_str()))
            out.push_back(unit < 0x80 ? char(unit) : '?');
    return out;
}

TEST(OfflineMissionListTest, EveryListedMissionShipsAndLoads)
{
    for (const ListedMission& listed : kListed) {
        SCOPED_TRACE(listed.script);
        testkit::HeadlessClient client;
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.WriteTrainingMap());
        client.realGame = true;
        client.commandLine = "-off -headless";
        {
            // The inner block closes the stream, so the bytes are in the file before the client
            // starts. The length is explicit because the zero bytes would end a C string after the
            // first one.
            std::ofstream progress(client.dir.File("training.bin"), std::ios::binary);
            progress.write("\x04\x00\x00\x00\x00", 5);
        }
        const std::string button = "selectmissionoffline.Mission" + std::to_string(listed.slot) + ".Button";
        int slots = -1;
        std::string scriptName, mapName, nameText, infoText;
        size_t events = 0;
        bool picked = false, started = false, loaded = false, running = false;
        uint64_t lastClickAt = 0;
        const int code = client.Run(
            "",
            [&] {
                const uint64_t now = client.clock.ticks;
                const std::string page = client.ActivePage();
                const UIWidget* dialog = client.Widget("Dialogs.DefaultOKDialog");
                if (page == "SplashScreen")
                    client.Click("SplashScreen");
                // This branch and the page branches share lastClickAt. While the dialog is visible
                // no page is clicked: either the second has not passed, or the click on OK has
                // just restarted it.
                if (dialog != nullptr && dialog->IsVisible() && now >= lastClickAt + 1000) {
                    client.Click("Dialogs.DefaultOKDialog.OK");
                    lastClickAt = now;
                }
                // The flag alternates between the logo and Next, so if the page is still up a
                // second after Next, the empire is picked again and the pair is retried.
                if (page == "selectempireoffline" && now >= lastClickAt + 1000) {
                    client.Click(picked ? "selectempireoffline.FrontendBasic.NextButton"
                                        : "selectempireoffline.Logos.TR.Button");
                    picked = !picked;
                    lastClickAt = now;
                }
                if (page == "selectmissionoffline" && !started && now >= lastClickAt + 1000) {
                    auto* missions = dynamic_cast<SelectMissionOfflineUI*>(
                        VorlaneUI::Get()->GetPageHandler("selectmissionoffline"));
                    slots = missions != nullptr ? missions->GetMissionCount() : -1;
                    nameText = Localized("@OfflineMission" + std::to_string(listed.slot));
                    infoText = Localized("@OfflineMissionInfo" + std::to_string(listed.slot));
                    // The mission button is clicked again each second until the page reports this
                    // slot as selected, and only then is Next clicked, once.
                    if (missions != nullptr && missions->GetSelectedMission() == listed.slot) {
                        client.Click("selectmissionoffline.FrontendBasic.NextButton");
                        started = true;
                    } else {
                        client.Click(button.c_str());
                    }
                    lastClickAt = now;
                }
                // Once the script runs, what it was made from and of.
                MissionScript* engine = MissionScript::Get();
                const OfflineTraining* training = OfflineTraining::Get();
                VorlaneGame* game = VorlaneGame::Get();
                if (engine == nullptr || engine->stopped || engine->rootEvent == nullptr ||
                    training == nullptr)
                    return false;
                // A negative selection would wrap to a huge index and fail the bounds test,
                // leaving both names empty.
                const auto index = size_t(training->selectedMission);
                if (index < training->missions.size()) {
                    scriptName = training->missions[index].scriptName.Text();
                    mapName = training->missions[index].mapName.Text();
                }
                events = engine->rootEvent->GetChildren().size();
                loaded = game != nullptr && game->IsMapLoaded();
                running = training->running;
                return true;
            },
            kMaxFrames, kFrameMs);

        EXPECT_EQ(code, 0);
        EXPECT_EQ(slots, int(std::size(kListed))) << "the page lists these missions and no others";
        EXPECT_EQ(scriptName, listed.script);
        EXPECT_FALSE(mapName.empty());
        EXPECT_TRUE(loaded) << "the mission's map loads";
        EXPECT_TRUE(running);
        EXPECT_GT(events, 3u) << "the script is read into its events";
        // The slot's name and description come from the string table, not as bracketed keys.
        EXPECT_FALSE(nameText.empty());
        EXPECT_EQ(nameText.find('['), std::string::npos) << nameText;
        EXPECT_FALSE(infoText.empty());
        EXPECT_EQ(infoText.find('['), std::string::npos) << infoText;
    }
}

} // namespace
