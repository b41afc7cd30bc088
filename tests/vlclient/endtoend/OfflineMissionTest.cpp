// The offline way in, as a player takes it: the program headless in this process with "-off" on a copy of the
// shipped data with the generated training map, the splash page, an empire and a mission chosen with the
// mouse, the map loaded with the player's soldier made at the mission's start, and the mission's script run
// to its end with that soldier: the first lesson, whose walking, facing, jump and chat waits the player ends
// with the movement keys, the mouse, Space and a chat line, and the staging lesson, whose map wait the player
// ends with the map key and the mouse wheel (the program with its window on an X server of the test's own,
// the key and the wheel from that server's keyboard and pointer); a weapon lying before the soldier picked up
// with the use key; and a line typed in the chat shown under the soldier's name.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectObserver.h"
#include "game_objects/model/GameObjectTypes.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/XvfbDisplay.h"
#include "testkit/XvfbInput.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "testkit/vlclient/SoldierAim.h"
#include "testkit/vlclient/TrainingClasses.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/core/UIWidget.h"
#include "utils/PackDirectory.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlengine/MapQuery.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMs = 50;
// Start-up, the pages, the load, the mission's five-second delay and its script of about thirty seconds.
constexpr int kMaxFrames = 1400;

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
        // The player's soldier taking control readies the engine (a reset, 161) before the script starts, and
        // again when the script's end removes it: one script's events run from 159 to 162.
        if ((events.empty() && event.id != 159) || (!events.empty() && events.back() == 162))
            return;
        events.push_back(event.id);
        times.push_back(m_now);
        VorlaneGame* game = VorlaneGame::Get();
        playerPresent.push_back(game != nullptr && game->GetPlayerObject() != nullptr);
    }

    std::vector<int32_t> events;
    std::vector<uint64_t> times;
    // Whether the game had its player object as each event arrived.
    std::vector<bool> playerPresent;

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
            // The page comes back when the mission ends: the mission is started once.
            if (!missionPicked)
                client.Click(missionButton);
            else if (!missionStarted)
                client.Click("selectmissionoffline.FrontendBasic.NextButton");
            missionStarted = missionPicked;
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
            // The load made the player's soldier and gave the player its control.
            if (const GameObject* player = game->GetPlayerObject()) {
                playerGuid = player->mGuid;
                playerEmpire = player->mEmpire;
                playerArmor = static_cast<const Avatar*>(player)->GetArmorType();
                playerAt = player->mPosition;
                playerControlled = game->GetControlledObject() != nullptr &&
                                   game->GetControlledObject()->GetGameObject() == player;
            }
        }
        if (trace.Check(trace.Next() == 5 && !recorder.events.empty() && recorder.events.front() == 159)) {
            std::vector<ClientGameObject*> objects;
            game->GetAllClientObjects(objects);
            objectsBefore = objects.size();
        }
        if (game != nullptr && !recorder.events.empty() && recorder.events.back() != 162) {
            if (staging)
                StagingFrame(*game);
            else
                MovingFrame(*game);
        }
        // The "$play" event is the first: once the walk has left it, its sample sounds.
        if (recorder.events.size() >= 2 && !sampleChecked && game != nullptr && game->GetAudio() != nullptr) {
            Audio& audio = *game->GetAudio();
            samplePlaying = audio.IsPlaying2D(audio.GetSampleHandle(InternedName("training_welcome.wav")));
            sampleChecked = true;
        }
        if (trace.Check(trace.Next() == 6 && !recorder.events.empty() && recorder.events.back() == 162)) {
            // The frame of the script's end: its last step reset the objects and showed the mission page.
            if (const OfflineTraining* training = OfflineTraining::Get())
                runningAfter = training->running;
            std::vector<ClientGameObject*> objects;
            if (game != nullptr)
                game->GetAllClientObjects(objects);
            objectsAfter = objects.size();
            // The lesson's last line leads back to the mission page, where the next lesson is open.
            const UIWidget* next = client.Widget("selectmissionoffline.Mission1.Button");
            const UIWidget* missions = client.Widget("selectmissionoffline");
            missionPageShown = missions != nullptr && missions->IsVisible();
            secondMissionOpen = next != nullptr && next->IsEnabled();
        }
        if (trace.IsDone())
            recorder.Stop();
        return trace.IsDone();
    }

    // The first lesson as the player takes it: W held while it waits for a walk, then the mouse turns the
    // soldier toward the one behind him until the crosshair's ray meets him; the rest of the lesson waits.
    void MovingFrame(VorlaneGame& game)
    {
        MissionScript* engine = MissionScript::Get();
        ScriptEvent* event = engine != nullptr ? engine->currentEvent : nullptr;
        const std::string current = event != nullptr ? event->GetName().Text() : "";
        const bool walk = current == "$move_from_location";
        if (walk != walking)
            walking = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, walk) ? walk : walking;
        // Space, down a frame and up the next, while the lesson waits for a jump; Return, a line and Return
        // while it waits for a chat line.
        const bool jump = current == "$wait_on_jump" && !spaceDown;
        if (jump != spaceDown)
            spaceDown = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_SPACE, jump) ? jump : spaceDown;
        if (current == "$wait_on_chat") {
            jumpsAwaited = jumpsAwaited || sawJumpWait;
            const int step = chatFrames++ % 40;
            if (step == 0 || step == 20)
                testkit::HeadlessClient::HoldKey(SDL_SCANCODE_RETURN, true);
            else if (step == 1 || step == 21)
                testkit::HeadlessClient::HoldKey(SDL_SCANCODE_RETURN, false);
            else if (step == 10)
                testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "hello");
        }
        sawJumpWait = sawJumpWait || current == "$wait_on_jump";
        // T while the lesson waits for the view behind the soldier, and again while it waits for his eyes,
        // each after the wait has held a while.
        CameraManager* camera = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetCameraManager() : nullptr;
        const bool thirdPerson = camera != nullptr && camera->GetMode() != CameraManager::kFirstPerson;
        if (tDown) {
            tDown = !testkit::HeadlessClient::HoldKey(SDL_SCANCODE_T, false);
        } else if (current == "$wait_on_third_person" && ++viewWaitFrames % 40 == 0) {
            viewWaitsHeld |= thirdPerson ? 0x2 : 0x1;
            tDown = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_T, true);
        }
        ClientGameObject* partner = game.GetObjectByGuid(kPartnerGuid);
        GameObject* player = game.GetPlayerObject();
        if (current != "$wait_until_facing" || partner == nullptr || player == nullptr)
            return;
        const auto& soldier = static_cast<const Avatar&>(*player);
        int32_t yaw = 0, pitch = 0;
        testkit::SoldierAim::Toward(soldier, partner->GetGameObject()->GetSphereCenter(), yaw, pitch);
        const int32_t error = testkit::SoldierAim::Signed(yaw - testkit::SoldierAim::Yaw(soldier));
        const int32_t pitchError = pitch - testkit::SoldierAim::Pitch(soldier);
        testkit::HeadlessClient::MoveMouse(testkit::SoldierAim::MotionForYaw(error, 60),
                                           testkit::SoldierAim::MotionForPitch(pitchError, 20));
        turned = true;
    }

    // The staging lesson as the player meets it: the enemy scout, the marker and the map's hot spots appear;
    // the lesson waits for the map at zoom 3, which the player opens with M and zooms with the wheel two
    // seconds later; then the scout falls.
    void StagingFrame(VorlaneGame& game)
    {
        ClientGameObject* scoutClient = game.GetObjectByGuid(kScoutGuid);
        const GameObject* scout = scoutClient != nullptr ? scoutClient->GetGameObject() : nullptr;
        HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
        HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
        const int32_t zoom = map != nullptr && map->IsVisible() ? map->GetZoomLevel() : -1;
        if (scout != nullptr && scoutSeenAt == 0) {
            scoutSeenAt = now;
            scoutEmpire = scout->mEmpire;
            scoutDetected = scout->IsDetected();
            scoutIsBot = scout->IsKindOf(kGameObjectTypeAvatarBot);
        }
        // The hot spots follow the scout two steps of the script later.
        if (scoutSeenAt != 0 && hotSpots.empty())
            if (const ClientZoneDataManager::HotSpotRecord* record =
                    ClientZoneDataManager::Instance()->FindHotSpotRecord(game.GetZoneId()))
                for (const auto& point : record->points)
                    hotSpots.push_back({point->x, point->y});
        // The marker follows the scout a step of the script later.
        ClientGameObject* marker = game.GetObjectByGuid(kMarkerGuid);
        if (marker != nullptr && !markerSeen) {
            markerSeen = true;
            markerAt = marker->GetGameObject()->mPosition;
            int32_t angles[3] = {0, 0, 0};
            groundAtMarker = MapQuery::Instance().HeightAt({markerAt.x, markerAt.y, 0.0f}, angles);
        }
        if (scout != nullptr && scout->mHealth <= 0.0f && zoomWhenScoutFell < 0)
            zoomWhenScoutFell = zoom;
        if (scoutSeenAt == 0 || now < scoutSeenAt + 2000)
            return;
        // The wait holds while the player has not looked at the map.
        if (inputStep == 0)
            aliveBeforeMap = scout != nullptr && scout->mHealth > 0.0f;
        // The window takes the keyboard, as a window manager gives it; the map key a few frames later, then
        // the wheel a notch at a time until the map shows zoom 3.
        if (inputStep == 0)
            FocusProgramWindow();
        else if (inputStep == 4)
            hands->PressKey(kKeyM);
        else if (inputStep > 6 && inputStep % 4 == 0 && zoom >= 0 && zoom < 3 && wheelNotches < 10) {
            hands->Click(5); // the wheel turned toward the player: one notch in
            ++wheelNotches;
        }
        ++inputStep;
    }

    // The program's window on the test's X server, given the keyboard focus and the pointer.
    void FocusProgramWindow()
    {
        const unsigned long window = testkit::XvfbInput::CurrentProgramWindow();
        int x = 0, y = 0;
        if (window == 0 || !hands->Origin(window, x, y))
            return;
        hands->MoveTo(x + 512, y + 384);
        hands->Focus(window);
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
    bool missionStarted = false;
    bool runningAfter = true;
    size_t objectsAfter = 1;
    size_t objectsBefore = 0;
    bool missionPageShown = false;
    bool secondMissionOpen = false;
    uint16_t playerGuid = 0;
    int32_t playerEmpire = -1;
    int32_t playerArmor = -1;
    Vector3d playerAt;
    bool playerControlled = false;
    bool squadsWired = false;
    bool sampleChecked = false;
    bool samplePlaying = false;

    // The staging lesson, on the test's own X server.
    std::unique_ptr<testkit::XvfbDisplay> xvfb;
    std::unique_ptr<testkit::XvfbInput> hands;
    std::unique_ptr<testkit::XvfbVideo> video;
    static constexpr unsigned long kKeyM = 'm'; // Latin-1 key symbols are their characters' codes
    static constexpr uint16_t kScoutGuid = 16300;
    static constexpr uint16_t kPartnerGuid = 16320;
    bool walking = false;
    bool turned = false;
    bool spaceDown = false, sawJumpWait = false, jumpsAwaited = false;
    int chatFrames = 0;
    int viewWaitFrames = 0;
    bool tDown = false;
    int viewWaitsHeld = 0;
    static constexpr uint16_t kMarkerGuid = 16301;
    const char* missionButton = "selectmissionoffline.Mission0.Button";
    bool staging = false;
    uint64_t scoutSeenAt = 0;
    int32_t scoutEmpire = -1;
    bool scoutDetected = false;
    bool scoutIsBot = false;
    bool markerSeen = false;
    Vector3d markerAt;
    float groundAtMarker = 0.0f;
    std::vector<std::pair<float, float>> hotSpots;
    bool aliveBeforeMap = false;
    int inputStep = 0;
    int wheelNotches = 0;
    int32_t zoomWhenScoutFell = -1;
};

TEST_F(OfflineMissionTest, FirstMissionRunsFromTheMenusToItsEnd)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    recorder.Stop();
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; events "
                                << ::testing::PrintToString(recorder.events);
    // The script starts five seconds after the load.
    ASSERT_FALSE(recorder.times.empty());
    EXPECT_GE(recorder.times.front() - loadedAt, 5000u);
    EXPECT_LT(recorder.times.front() - loadedAt, 5000u + 4 * kFrameMs);
    // "$play", six "$text_dlg", "$move_from_location", "$create_avatar", "$wait_until_facing", two
    // "$wait_on_third_person", "$wait_on_jump", "$wait_on_chat", a "$wait" with its sync, "$levelup" and
    // "$show_mission_selection": the walk moves eighteen times, the view's waits holding until T.
    std::vector<int32_t> expected{159};
    expected.insert(expected.end(), 18, 160);
    expected.insert(expected.end(), {161, 162});
    EXPECT_EQ(recorder.events, expected);
    ASSERT_EQ(recorder.times.size(), expected.size());
    EXPECT_EQ(viewWaitsHeld, 0x3)
        << "the lesson waited for T to the view behind the soldier, then for T back";
    EXPECT_TRUE(turned) << "the facing wait held until the mouse turned the soldier";
    EXPECT_TRUE(jumpsAwaited) << "the lesson waited for a jump, then for a chat line";
    EXPECT_TRUE(squadsWired) << "squad messages reach the game's squad manager";
    // The player's soldier: made by the load under the offline id, of the empire picked (NC), in lite
    // armour, at the mission's start, and controlled by the player from then to the script's end.
    EXPECT_EQ(playerGuid, MissionScript::kOfflineAvatarId);
    EXPECT_EQ(playerEmpire, GameObject::kEmpireNC);
    EXPECT_EQ(playerArmor, 0);
    EXPECT_NEAR(playerAt.x, 512.0f, 0.01f);
    EXPECT_NEAR(playerAt.y, 512.0f, 0.01f);
    EXPECT_TRUE(playerControlled);
    EXPECT_EQ(recorder.playerPresent, std::vector<bool>(recorder.events.size(), true));
    EXPECT_GE(objectsBefore, 1u);
    EXPECT_TRUE(samplePlaying) << "the lesson's welcome sample sounds";
    EXPECT_FALSE(runningAfter);
    EXPECT_EQ(objectsAfter, 0u) << "the end of the script resets the objects";
    EXPECT_EQ(TrainingFile(), std::string("\x02\x00\x00\x00\x00", 5));
    EXPECT_TRUE(missionPageShown);
    EXPECT_TRUE(secondMissionOpen);
    EXPECT_EQ(MissionScript::Get(), nullptr) << "the program's end takes the mission engine with it";
    // The soldiers of the lesson (the player's and his partner) are drawn from the training data whole: no
    // body, head or other model is missing, nor anything else the way in and the lesson meet.
    EXPECT_EQ(client.Log("client_error.log"), "");
}

// The player who finished the first lesson (its progress file as that lesson leaves it) picks the second.
TEST_F(OfflineMissionTest, StagingLessonPlacesTheScoutAndMarkerAndWaitsForTheMapZoom)
{
    {
        std::ofstream progress(client.dir.File("training.bin"), std::ios::binary);
        progress.write("\x02\x00\x00\x00\x00", 5);
    }
    xvfb = std::make_unique<testkit::XvfbDisplay>("1280x1024x24");
    if (xvfb->Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    video = std::make_unique<testkit::XvfbVideo>(xvfb->Name());
    hands = std::make_unique<testkit::XvfbInput>(xvfb->Name());
    ASSERT_TRUE(hands->IsReady());
    client.headless = false;
    client.commandLine = "-off";
    missionButton = "selectmissionoffline.Mission1.Button";
    staging = true;
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    recorder.Stop();

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; events "
                                << ::testing::PrintToString(recorder.events);
    ASSERT_NE(scoutSeenAt, 0u) << "the scout was created; events "
                               << ::testing::PrintToString(recorder.events);
    // An enemy of the player's NC: VS, shown to the player as detected.
    EXPECT_TRUE(scoutIsBot);
    EXPECT_EQ(scoutEmpire, GameObject::kEmpireVS);
    EXPECT_TRUE(scoutDetected);
    // The marker stands a unit above the ground, whatever height the script gave.
    ASSERT_TRUE(markerSeen);
    EXPECT_NEAR(markerAt.x, 530.0f, 0.01f);
    EXPECT_NEAR(markerAt.y, 500.0f, 0.01f);
    EXPECT_NEAR(markerAt.z, std::nearbyint(groundAtMarker + 1.0f), 0.01f);
    // The key location and its decoys go to the zone data of the current zone, the training map's, which is
    // none of the zone table's: three decoys and last the key location.
    ASSERT_EQ(hotSpots.size(), 4u);
    EXPECT_EQ(hotSpots.back().first, 600.0f);
    EXPECT_EQ(hotSpots.back().second, 600.0f);
    // "$map_zoom 3" held until the player's map showed zoom 3; then "$destroy_object" felled the scout.
    EXPECT_TRUE(aliveBeforeMap);
    EXPECT_EQ(wheelNotches, 3);
    EXPECT_EQ(zoomWhenScoutFell, 3);
    EXPECT_EQ(TrainingFile(), std::string("\x03\x00\x00\x00\x00", 5));
}

// The use key picks up a sidearm lying before the soldier in the offline game: the first lesson's script
// gives way to one that lets the key pick up weapons and waits for the pickup; the sidearm (no model, its
// sphere of radius 0.5 what rays meet) is placed ahead of the soldier at his eyes, the crosshair's ray finds
// it and E takes it.
class OfflinePickupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.RewriteStartupFile(
            "training_moving.txt",
            "$begin welcome\n$change_action_lock DAT 11 1\n$change_action_lock GOT 6 1\n"
            "$get pickup_sidearm\n$wait 60000\n$end\n"));
        ASSERT_TRUE(client.WriteTrainingMap([](const std::string& folder) {
            testkit::AdbWriter classes = testkit::TrainingClasses();
            classes.Section("pickup_sidearm")
                .Line("add_resource pickup_sidearm")
                .Line("add_property pickup_sidearm type weapon")
                .Line("add_property pickup_sidearm can_pickup true")
                .Line("add_property pickup_sidearm fitsinhipholster true")
                .Line("add_property pickup_sidearm meshsequence none")
                .Line("add_property pickup_sidearm radius 0.5")
                .Line("add_property pickup_sidearm firemode0_ammo_types training_rifle_ammo")
                .Line("add_property pickup_sidearm firemode0_ammo_max 12");
            return classes.Write(folder + "/" + TrainingMapWriter::kObjectDatabase + ".adb");
        }));
        client.realGame = true;
        client.commandLine = "-off -headless";
    }

    bool Frame()
    {
        now = client.clock.ticks;
        if (tapped) {
            testkit::HeadlessClient::HoldKey(SDL_SCANCODE_E, false);
            tapped = false;
        }
        if (!entry.Step(now))
            return false;
        VorlaneGame* game = VorlaneGame::Get();
        MissionScript* script = MissionScript::Get();
        const ScriptEvent* event = script != nullptr ? script->currentEvent : nullptr;
        const bool waiting = event != nullptr && std::string(event->GetName().Text()) == "$get";
        auto* player = game != nullptr ? static_cast<Avatar*>(game->GetPlayerObject()) : nullptr;
        if (trace.Check(trace.Next() == 1 && waiting && player != nullptr)) {
            for (uint32_t slot = 0; slot < 6; ++slot)
                freeBefore[slot] = player->GetChildAt(slot) == nullptr;
            // Looking along +x, the sidearm a unit ahead at the eyes (within the pickup range of 2).
            player->mOrientation = {0, 0, 0};
            player->SetViewAngles(0, 0, 0);
            GameObjectManager* objects = GameObjectManager::Instance();
            sidearm = objects != nullptr
                          ? objects->CreateLocalGameObject(InternedName("pickup_sidearm"),
                                                           player->mPosition + Vector3d{1.0f, 0.0f, 1.5f},
                                                           player->mOrientation)
                          : nullptr;
        }
        if (trace.Next() == 2 && sidearm != nullptr && player != nullptr) {
            player->SetViewAngles(0, 0, 0);
            aimedAt = game->GetUseTarget() != nullptr && game->GetUseTarget()->GetGameObject() == sidearm;
            prompt = game->GetInteractionPrompt();
            if (now >= lastTapAt + 1000) {
                tapped = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_E, true);
                lastTapAt = now;
            }
            if (trace.Check(sidearm->mParent == player)) {
                slot = static_cast<int32_t>(sidearm->mSlotIndex);
                if (const GameObject* ammo = sidearm->GetChildAt(0)) {
                    ammoClass = ammo->GetClassName();
                    ammoQuantity = ammo->GetQuantity();
                }
            }
        }
        trace.Check(trace.Next() == 3 && event != nullptr && std::string(event->GetName().Text()) != "$get");
        return trace.IsDone();
    }

    testkit::HeadlessClient client;
    testkit::StepTrace trace{{
        "the script waits for the pickup with the soldier in the world: the sidearm is placed before him",
        "E picks it up into the soldier's first free hip holster",
        "the pickup ends the script's wait",
    }};
    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission0.Button"};
    uint64_t now = 0;
    uint64_t lastTapAt = 0;
    bool tapped = false;
    GameObject* sidearm = nullptr;
    bool freeBefore[6] = {};
    int32_t slot = -1;
    std::string ammoClass;
    int32_t ammoQuantity = 0;
    // What the game made of the sidearm while the key was pressed.
    bool aimedAt = false;
    int32_t prompt = 0;
};

TEST_F(OfflinePickupTest, TheUseKeyPicksUpASidearmIntoTheFirstFreeHipHolsterWithItsAmmunition)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, 1200, 50);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; aimed at " << aimedAt << ", the prompt " << prompt;
    const int32_t firstFreeHip = freeBefore[0] ? 0 : (freeBefore[1] ? 1 : -1);
    ASSERT_NE(firstFreeHip, -1) << "the soldier's hips were taken";
    EXPECT_EQ(slot, firstFreeHip);
    EXPECT_EQ(ammoClass, "training_rifle_ammo") << "fire mode 0's ammunition";
    EXPECT_EQ(ammoQuantity, 12);
}

// The offline soldier's name: a line the player types in the chat shows in the chat area under his soldier's
// name, the localised name of a new soldier, or the character named on the command line when one is.
struct NameCase {
    const char* commandLine; // added to "-off -headless"
    const char* line;        // what the chat area shows
};

class OfflineChatNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OfflineChatNameTest, ATypedLineShowsUnderTheSoldiersName)
{
    testkit::HeadlessClient client;
    ASSERT_TRUE(client.packed);
    ASSERT_TRUE(testkit::OfflineMissionEntry::PrepareWaitingLesson(client));
    client.commandLine += GetParam().commandLine;
    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission0.Button"};
    testkit::StepTrace trace({"the soldier stands in the offline lesson's world",
                              "\"ready\" typed in the chat and Enter show it in the chat area"});
    bool typed = false;
    std::string area;
    const int exitCode = client.Run(
        "",
        [&] {
            if (!entry.Step(client.clock.ticks))
                return false;
            VorlaneGame* game = VorlaneGame::Get();
            GameObject* soldier = game != nullptr ? game->GetPlayerObject() : nullptr;
            if (trace.Next() == 1) {
                trace.Check(soldier != nullptr && client.ActivePage() == "hud");
                return false;
            }
            if (!typed) {
                // The pointer on the chat window opens its input.
                HUD* hud = VorlaneUI::Get()->GetHud();
                HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr;
                testkit::HeadlessClient::MoveOnto("hud.Chat");
                if (chat == nullptr || !chat->IsInTextEntry())
                    return false;
                typed = testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "ready");
                if (typed)
                    testkit::HeadlessClient::PressKey(UIMessage::Enter);
                return false;
            }
            auto* output =
                static_cast<UIText*>(VorlaneUI::Get()->FindObject("hud.Chat.OutputChat", UITypeText));
            area = output != nullptr ? UIWideToNarrow(output->GetLocalText()) : "";
            return trace.Check(area.find("ready") != std::string::npos);
        },
        600, kFrameMs);
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; the chat area: " << area;
    EXPECT_NE(area.find(GetParam().line), std::string::npos) << area;
}

INSTANTIATE_TEST_SUITE_P(Names, OfflineChatNameTest,
                         ::testing::Values(NameCase{"", "Recruit: ready"},
                                           NameCase{" -C:Vanguard", "Vanguard: ready"}));

} // namespace
