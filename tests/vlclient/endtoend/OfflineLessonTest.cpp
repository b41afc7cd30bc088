// The third training lesson as a player takes it in the headless program with "-off": the help popup types
// the lesson's text, the friends window winks on and the lesson waits until the player closes it, then holds
// until the player clicks its flashing close button; a rifle is put in the soldier's holster and taken as a
// pickup, the map key ends the map wait, the target soldier falls when its health is set to 0 through the
// program's console, and the waypoint the lesson sets where the soldier stands ends its wait.
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectObserver.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIText.h"
#include "ui/core/UIWidget.h"
#include "utils/CommandParser.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/social/SquadManager.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 2000;
constexpr uint16_t kTargetGuid = 310;
// The lesson's waypoint.
constexpr float kWaypointX = 512.0f, kWaypointY = 520.0f;
constexpr float kWaypointRadius = 12.0f;

const std::vector<std::string> kSteps = {
    "the lesson is picked from the mission page",
    "the lesson's script starts",
    "the help popup types the lesson's first text",
    "the friends window winks on and the lesson waits for it to close",
    "the player closes it and the close wait ends",
    "the lesson holds at the click wait while its button flashes",
    "the player clicks the flashing button and the walk moves on",
    "the rifle lies in a holster of the player's soldier and its pickup wait ends",
    "the lesson waits for the map",
    "the map key ends the map wait",
    "the target stands and the lesson waits for it to fall",
    "its health set to 0 through the console ends the target wait",
    "the lesson sets the player's waypoint",
    "the soldier stands within its radius: the waypoint wait ends and removes it",
    "the lesson ends",
};

std::string Narrow(const UIString& text)
{
    std::string out;
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

// The mission engine's progress events of one script.
class Progress final : public GameObjectObserver {
public:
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
        if ((events.empty() && event.id != 159) || (!events.empty() && events.back() == 162))
            return;
        events.push_back(event.id);
    }
    int Advances() const
    {
        int count = 0;
        for (int32_t id : events)
            count += id == 160;
        return count;
    }

    std::vector<int32_t> events;

private:
    GameObjectManager* m_manager = nullptr;
};

class OfflineLessonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.WriteTrainingMap());
        client.realGame = true;
        client.commandLine = "-off -headless";
        // A player who finished the first two lessons.
        std::ofstream progress(client.dir.File("training.bin"), std::ios::binary);
        progress.write("\x03\x00\x00\x00\x00", 5);
    }

    // The name of the event the walk is at, or "".
    static std::string Current()
    {
        MissionScript* engine = MissionScript::Get();
        ScriptEvent* event = engine != nullptr ? engine->currentEvent : nullptr;
        return event != nullptr ? event->GetName().Text() : "";
    }
    static bool Visible(const char* path)
    {
        const UIWidget* widget = testkit::HeadlessClient::Widget(path);
        return widget != nullptr && widget->IsVisible();
    }
    static std::string Localized(const char* key)
    {
        VorlaneStringMap* strings = VorlaneStringMap::Instance();
        return strings != nullptr ? Narrow(strings->LookupString(key)) : "";
    }

    bool Frame()
    {
        now = client.clock.ticks;
        progress.Watch();
        const std::string page = client.ActivePage();
        const UIWidget* dialog = client.Widget("Dialogs.DefaultOKDialog");
        const bool mayClick = now >= lastClickAt + 1000;
        if (dialog != nullptr && dialog->IsVisible()) {
            if (mayClick) {
                client.Click("Dialogs.DefaultOKDialog.OK");
                lastClickAt = now;
            }
            return false;
        }
        if (page == "SplashScreen")
            client.Click("SplashScreen");
        if (mayClick && page == "selectempireoffline") {
            client.Click(empirePicked ? "selectempireoffline.FrontendBasic.NextButton"
                                      : "selectempireoffline.Logos.NC.Button");
            empirePicked = true;
            lastClickAt = now;
        }
        if (mayClick && page == "selectmissionoffline" && !missionStarted) {
            client.Click(missionPicked ? "selectmissionoffline.FrontendBasic.NextButton"
                                       : "selectmissionoffline.Mission2.Button");
            missionStarted = missionPicked;
            missionPicked = true;
            lastClickAt = now;
        }
        trace.Check(trace.Next() == 1 && missionStarted);
        trace.Check(trace.Next() == 2 && !progress.events.empty());
        if (progress.events.empty())
            return false;
        Lesson();
        if (trace.IsDone())
            progress.Stop();
        return trace.IsDone();
    }

    void Lesson()
    {
        const std::string current = Current();
        // Typed: part of the text, then the whole of it.
        if (trace.Next() == 3 && Visible("hud.ExclamationHelp")) {
            const auto* text = static_cast<const UIText*>(client.Widget("hud.ExclamationHelp.Text"));
            const std::string shown = text != nullptr ? Narrow(text->GetLocalText()) : "";
            const std::string full = Localized("@TrainingLesson_Intro");
            if (!shown.empty() && shown.size() < full.size() && full.compare(0, shown.size(), shown) == 0)
                sawPartialText = true;
            trace.Check(sawPartialText && shown == full);
        }
        if (trace.Check(trace.Next() == 4 && current == "$wait_close" && Visible("hud.FriendsList") &&
                        !MissionScript::Get()->winks.empty()))
            shownAt = now;
        // The close button once the wink has brought the window into place.
        if (trace.Next() == 5 && now >= shownAt + 4000 && now >= lastClickAt + 1000) {
            client.Click("hud.FriendsList.CancelButton");
            lastClickAt = now;
        }
        trace.Check(trace.Next() == 5 && current != "$wait_close" && !Visible("hud.FriendsList"));
        if (trace.Check(trace.Next() == 6 && current == "$wait_click" && Visible("hud.FriendsList") &&
                        MissionScript::Get()->flashingWidgets.size() == 1)) {
            shownAt = now;
            advancesAtClick = progress.Advances();
        }
        if (trace.Next() == 7 && now >= shownAt + 4000 && now >= lastClickAt + 1000) {
            heldWhileFlashing = progress.Advances() == advancesAtClick && current == "$wait_click";
            client.Click("hud.FriendsList.CancelButton");
            lastClickAt = now;
        }
        trace.Check(trace.Next() == 7 && progress.Advances() > advancesAtClick && current != "$wait_click");
        if (trace.Next() == 8) {
            VorlaneGame* game = VorlaneGame::Get();
            const GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
            for (uint32_t slot = 0; player != nullptr && slot < 4; ++slot) {
                const GameObject* item = player->GetChildAt(slot);
                if (item != nullptr && std::string(item->GetClassName()) == "training_rifle") {
                    rifleHolder = player->GetGuid();
                    rifleSlot = static_cast<int32_t>(slot);
                }
            }
            trace.Check(rifleSlot >= 0 && current != "$get" && current != "$add_inventory");
        }
        if (trace.Check(trace.Next() == 9 && current == "$wait_on_show"))
            waitedForMapAt = now;
        if (trace.Next() == 10 && now >= waitedForMapAt + 1000 && !mapKeyPressed) {
            mapKeyPressed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_M, true);
        } else if (mapKeyPressed && !mapKeyReleased) {
            mapKeyReleased = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_M, false);
        }
        trace.Check(trace.Next() == 10 && current != "$wait_on_show" && Visible("hud.OverheadMap"));
        VorlaneGame* game = VorlaneGame::Get();
        ClientGameObject* target = game != nullptr ? game->GetObjectByGuid(kTargetGuid) : nullptr;
        if (trace.Check(trace.Next() == 11 && current == "$wait_until_destroyed" && target != nullptr))
            targetSeenAt = now;
        if (trace.Next() == 12 && now >= targetSeenAt + 1000 && !shot) {
            shot = CommandParser::Global()->ExecuteLine("ic_sethealth 310 0");
            shotRan = true;
        }
        trace.Check(trace.Next() == 12 && shotRan && current != "$wait_until_destroyed");
        Waypoint(current);
        trace.Check(trace.Next() == 15 && progress.events.back() == 162);
    }

    static GameObject* Player()
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetPlayerObject() : nullptr;
    }
    void Waypoint(const std::string& current)
    {
        VorlaneGame* game = VorlaneGame::Get();
        SquadManager* squads = game != nullptr ? game->GetSquadManager() : nullptr;
        float x = 0.0f, y = 0.0f;
        int32_t zone = -1;
        if (squads != nullptr && squads->GetPersonalWaypoint(x, y, zone))
            waypointSeen = waypointSeen || (x == kWaypointX && y == kWaypointY);
        trace.Check(trace.Next() == 13 && waypointSeen);
        if (trace.Next() == 14 && current != "$wait_waypoint" && current != "$set_waypoint" && squads != nullptr &&
            trace.Check(!squads->GetPersonalWaypoint(x, y, zone))) {
            const GameObject* player = Player();
            reachedAt = player != nullptr ? player->mPosition : Vector3d{};
        }
    }

    std::string TrainingFile() const
    {
        std::ifstream in(client.dir.File("training.bin"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testkit::HeadlessClient client;
    testkit::StepTrace trace{kSteps};
    Progress progress;
    uint64_t now = 0;
    uint64_t lastClickAt = 0;
    uint64_t shownAt = 0;
    uint64_t waitedForMapAt = 0;
    uint64_t targetSeenAt = 0;
    bool empirePicked = false;
    bool missionPicked = false;
    bool missionStarted = false;
    bool sawPartialText = false;
    int advancesAtClick = 0;
    bool heldWhileFlashing = false;
    uint16_t rifleHolder = 0;
    int32_t rifleSlot = -1;
    bool mapKeyPressed = false;
    bool mapKeyReleased = false;
    bool shot = false;
    bool shotRan = false;
    bool waypointSeen = false;
    Vector3d reachedAt;
};

TEST_F(OfflineLessonTest, TheLessonRunsOnThePlayersActions)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    progress.Stop();

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; at " << Current() << "; events "
                                << ::testing::PrintToString(progress.events);
    EXPECT_TRUE(sawPartialText);
    EXPECT_TRUE(heldWhileFlashing) << "the click wait held the walk until the click";
    EXPECT_EQ(rifleHolder, MissionScript::kOfflineAvatarId);
    EXPECT_TRUE(shot);
    // The soldier stood within the waypoint's radius.
    EXPECT_LT(std::hypot(reachedAt.x - kWaypointX, reachedAt.y - kWaypointY), kWaypointRadius);
    EXPECT_EQ(TrainingFile(), std::string("\x04\x00\x00\x00\x00", 5));
}

} // namespace
