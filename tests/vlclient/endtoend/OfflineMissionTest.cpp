// The offline way in, as a player takes it: the program headless in this process with "-off" on a copy of the
// shipped data with the generated training map, the splash page, an empire and the first mission chosen with
// the mouse, the map loaded, and the mission's script run to its end.
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectObserver.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIWidget.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMs = 50;
// Start-up, the pages, the load, the mission's five-second delay and its script of about five seconds.
constexpr int kMaxFrames = 800;

const std::vector<std::string> kSteps = {
    "the splash page leads to the offline empire page, where an empire is picked",
    "Next shows the mission page, where the first mission is picked",
    "Next starts the mission's map load",
    "the training map loads",
    "the mission script starts",
    "the mission script ends",
};

// The mission engine's progress events, with the time each arrived.
class ProgressRecorder final : public GameObjectObserver {
public:
    explicit ProgressRecorder(const uint64_t& now) : m_now(now) {}
    void Watch()
    {
        GameObjectManager* manager = GameObjectManager::Instance();
        if (manager == nullptr || manager == m_manager)
            return;
        m_manager = manager;
        for (int32_t id : {159, 160, 161, 162})
            manager->StartObservingEvent(this, id);
    }
    void Stop()
    {
        if (m_manager != nullptr && m_manager == GameObjectManager::Instance())
            for (int32_t id : {159, 160, 161, 162})
                m_manager->StopObservingEvent(this, id);
        m_manager = nullptr;
    }
    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        events.push_back(event.id);
        times.push_back(m_now);
    }

    std::vector<int32_t> events;
    std::vector<uint64_t> times;

private:
    const uint64_t& m_now;
    GameObjectManager* m_manager = nullptr;
};

class OfflineMissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.WriteTrainingMap());
        client.realGame = true;
        client.commandLine = "-off -headless";
    }

    // One frame of the player's way through the pages into the mission.
    bool Frame()
    {
        now = client.clock.ticks;
        recorder.Watch();
        const std::string page = client.ActivePage();
        // The first-run hint over the empire page is acknowledged like any message.
        const UIWidget* dialog = client.Widget("Dialogs.DefaultOKDialog");
        if (dialog != nullptr && dialog->IsVisible()) {
            if (now >= lastClickAt + 1000) {
                client.Click("Dialogs.DefaultOKDialog.OK");
                lastClickAt = now;
            }
            return false;
        }
        if (page == "SplashScreen")
            client.Click("SplashScreen");
        // A second apart, as a player's single clicks come (two quick ones make a double click).
        const bool mayClick = now >= lastClickAt + 1000;
        if (mayClick && page == "selectempireoffline") {
            if (!empirePicked)
                client.Click("selectempireoffline.Logos.NC.Button");
            else
                client.Click("selectempireoffline.FrontendBasic.NextButton");
            empirePicked = true;
            lastClickAt = now;
        }
        trace.Check(trace.Next() == 1 && empirePicked);
        if (mayClick && page == "selectmissionoffline") {
            if (!missionPicked)
                client.Click("selectmissionoffline.Mission0.Button");
            else
                client.Click("selectmissionoffline.FrontendBasic.NextButton");
            missionPicked = true;
            lastClickAt = now;
        }
        trace.Check(trace.Next() == 2 && missionPicked);
        VorlaneGame* game = VorlaneGame::Get();
        trace.Check(trace.Next() == 3 && game != nullptr &&
                    (game->IsMapLoadPending() || game->IsMapLoaded()));
        if (trace.Check(trace.Next() == 4 && game != nullptr && game->IsMapLoaded() &&
                        !game->IsMapLoadPending())) {
            loadedAt = now;
            // The world client's messages reach the program's parts.
            const VlComm* comm = VorlaneUI::Get()->GetVlComm();
            squadsWired = comm != nullptr && game->GetSquadManager() != nullptr &&
                          comm->GetTargets().squads == game->GetSquadManager();
        }
        trace.Check(trace.Next() == 5 && !recorder.events.empty() && recorder.events.front() == 159);
        // The "$play" event is the first: once the walk has left it, its sample sounds.
        if (recorder.events.size() >= 2 && !sampleChecked && game != nullptr && game->GetAudio() != nullptr) {
            Audio& audio = *game->GetAudio();
            samplePlaying = audio.IsPlaying2D(audio.GetSampleHandle(InternedName("training_welcome.wav")));
            sampleChecked = true;
        }
        if (trace.Check(trace.Next() == 6 && !recorder.events.empty() && recorder.events.back() == 162)) {
            if (const OfflineTraining* training = OfflineTraining::Get())
                runningAfter = training->running;
            std::vector<ClientGameObject*> objects;
            if (game != nullptr)
                game->GetAllClientObjects(objects);
            objectsAfter = objects.size();
        }
        if (trace.IsDone())
            recorder.Stop();
        return trace.IsDone();
    }

    std::string TrainingFile() const
    {
        std::ifstream in(client.dir.File("training.bin"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testkit::HeadlessClient client;
    testkit::StepTrace trace{kSteps};
    uint64_t now = 0;
    ProgressRecorder recorder{now};
    uint64_t loadedAt = 0;
    uint64_t lastClickAt = 0;
    bool empirePicked = false;
    bool missionPicked = false;
    bool runningAfter = true;
    size_t objectsAfter = 1;
    bool squadsWired = false;
    bool sampleChecked = false;
    bool samplePlaying = false;
};

TEST_F(OfflineMissionTest, FirstMissionRunsFromTheMenusToItsEnd)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    recorder.Stop();
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // The script starts five seconds after the load.
    ASSERT_FALSE(recorder.times.empty());
    EXPECT_GE(recorder.times.front() - loadedAt, 5000u);
    EXPECT_LT(recorder.times.front() - loadedAt, 5000u + 4 * kFrameMs);
    // "$begin", "$play", "$wait 3000" (a wait and its sync), "$levelup": the walk moves four times, the
    // sync holding for the wait's milliseconds.
    EXPECT_EQ(recorder.events, (std::vector<int32_t>{159, 160, 160, 160, 160, 161, 162}));
    ASSERT_EQ(recorder.times.size(), 7u);
    const uint64_t held = recorder.times[3] - recorder.times[2];
    EXPECT_GE(held, 3000u);
    EXPECT_LE(held, 3000u + 2 * kFrameMs);
    EXPECT_TRUE(squadsWired) << "squad messages reach the game's squad manager";
    EXPECT_TRUE(samplePlaying) << "the welcome sample sounds";
    EXPECT_FALSE(runningAfter);
    EXPECT_EQ(objectsAfter, 0u) << "the end of the script resets the objects";
    EXPECT_EQ(TrainingFile(), std::string("\x02\x00\x00\x00\x00", 5));
    EXPECT_EQ(MissionScript::Get(), nullptr) << "the program's end takes the mission engine with it";
}

} // namespace
