// The third training lesson as a player takes it in the headless program with "-off": the help popup types
// the lesson's text, the friends window winks on and the lesson holds until the player clicks its flashing
// close button; the character window opened from the HUD's bar and closed again ends two show waits; a rifle
// is put in the soldier's holster and the holster key draws it, the target soldier falls when its health is
// set to 0 through the program's console, the map key ends the map wait, the waypoint the lesson sets by the
// start ends its wait when the soldier, turned with the mouse, walks to it, and the map opens on the lesson's
// two respawn places: the navigation bar zooms it in, a click on the marker of the other place leaves the
// soldier where he stands and a click on the awaited one puts him there and closes the map; the game menu's
// respawn then takes him back to the lesson's start, where "/loc" typed in the chat says he stands.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectObserver.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/OfflineMissionEntry.h"
#include "testkit/vlclient/SoldierAim.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIText.h"
#include "ui/core/UIWidget.h"
#include "utils/CommandParser.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/SquadManager.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Run gets both limits: 2000 frames of 50 ms give the lesson at most 100 seconds on the test's
// clock. The waits below compare that same clock, so a wait of 1000 spans 20 frames.
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 2000;
// The console line that sets the target's health spells this number out as text, so the two have
// to change together.
constexpr uint16_t kTargetGuid = 16310;
// The lesson's waypoint.
constexpr float kWaypointX = 540.0f, kWaypointY = 470.0f;
constexpr float kWaypointRadius = 12.0f;
// The lesson's respawn places: kind 1, and kind 2, the one it waits for.
constexpr float kOtherSpawnX = 470.0f, kOtherSpawnY = 480.0f;
constexpr float kAwaitedSpawnX = 560.0f, kAwaitedSpawnY = 540.0f;
constexpr const char* kMapWidget = "hud.OverheadMap.MapWindow.OverheadMap";
// Where the lesson starts the player.
constexpr float kStartX = 512.0f, kStartY = 512.0f;

// A step's number in trace.Next() is its place in this list counted from 1. Inserting or removing
// a line shifts the numbers after it, and the comparisons in Frame, Lesson and its helpers have to
// follow, up to 22 for the last.
const std::vector<std::string> kSteps = {
    "the lesson is picked from the mission page",
    "the lesson's script starts",
    "the help popup types the lesson's first text",
    "the friends window winks on and the lesson holds at the click wait while its close button flashes",
    "the player clicks the flashing button and the walk moves on",
    "the character window opened with its button on the HUD's bar ends the first show wait",
    "the character window closed with its close button ends the second",
    "the rifle lies in a holster of the player's soldier",
    "the holster key draws it and the draw wait ends",
    "the target stands and the lesson waits for it to fall",
    "its health set to 0 through the console ends the target wait",
    "the lesson waits for the map",
    "the map key ends the map wait",
    "the lesson sets the player's waypoint",
    "the soldier turned toward it walks into its radius: the waypoint wait ends and removes it",
    "the map opens in respawn selection at zoom 0 while the lesson waits for the second place",
    "the navigation bar's zoom-in takes the map to zoom 1",
    "a click on the other place's marker leaves the soldier where he stands",
    "a click on the awaited place's marker puts the soldier there, closes the map and the lesson goes on",
    "the game menu's respawn puts the soldier back at the lesson's start",
    "\"/loc\" typed in the chat shows that place in the chat's status area",
    "the lesson ends",
};

// Each UTF-16 unit gives exactly one char, with '?' for a unit of 0x80 or above, so lengths and
// prefixes still compare unit by unit. A surrogate pair becomes two question marks.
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
    // Called every frame because the manager may not exist yet when the first frames run. It
    // registers once per manager instance, and a new instance is observed afresh.
    void Watch()
    {
        GameObjectManager* manager = GameObjectManager::Instance();
        if (manager == nullptr || manager == m_manager)
            return;
        m_manager = manager;
        for (int32_t id : {159, 160, 161, 162})
            manager->StartObservingEvent(this, id);
    }
    // The stored pointer is used only when it is still the current instance, so a manager that has
    // gone is never called. Clearing it makes a second Stop do nothing. Progress has no destructor
    // that does this, so Stop has to run before the fixture goes away.
    void Stop()
    {
        if (m_manager != nullptr && m_manager == GameObjectManager::Instance())
            for (int32_t id : {159, 160, 161, 162})
                m_manager->StopObservingEvent(this, id);
        m_manager = nullptr;
    }
    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        // Recording opens with the first 159 and closes with the first 162. For example, 160, 159,
        // 160, 162, 159 leaves 159, 160, 162, so a non-empty list begins with 159 and nothing
        // follows a 162.
        if ((events.empty() && event.id != 159) || (!events.empty() && events.back() == 162))
            return;
        events.push_back(event.id);
    }
    // Counts the 160 events recorded so far. The click wait compares two such counts to tell
    // whether the walk moved.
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

// Frame runs once per program frame and works as a state machine: trace.Next() names the step
// being waited for, and each block acts or checks only in its own step. Input goes in during one
// frame and its effect is looked for in that or later frames, so nothing here blocks. Values
// caught on the way are kept in fields and judged after the run.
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
        // The length is given because the data holds zero bytes, at which a plain C string would
        // end. The stream closes when SetUp returns, so the file is complete before the program
        // starts.
        progress.write("\x03\x00\x00\x00\x00", 5);
    }

    // The name of the event the walk is at, or "".
    static std::string Current()
    {
        // With no engine or no current event the result is "", which differs from every "$..."
        // name. The checks that a wait is over therefore also hold between two events, and most of
        // them ask for a second sign as well.
        MissionScript* engine = MissionScript::Get();
        ScriptEvent* event = engine != nullptr ? engine->currentEvent : nullptr;
        return event != nullptr ? event->GetName().Text() : "";
    }
    static bool Visible(const char* path)
    {
        // A widget that does not exist counts as not visible, so !Visible holds for a window that
        // was never built as well as for a closed one.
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
        // Lets go of a key tapped in the previous frame before this one sends new input, so a tap
        // lasts from one frame to the next.
        client.ReleaseTappedKey();
        now = client.clock.ticks;
        // Comes before the entry's step so that the observer is already registered if that step
        // starts the lesson; otherwise the first 159 could be missed and nothing after it would be
        // recorded.
        progress.Watch();
        if (!entry.Step(now))
            return false;
        trace.Check(trace.Next() == 1 && entry.Started());
        trace.Check(trace.Next() == 2 && !progress.events.empty());
        // Lesson runs only once an event is recorded. Its last check calls events.back(), which is
        // undefined on an empty vector.
        if (progress.events.empty())
            return false;
        Lesson();
        // Unregisters within the last frame, while the program is still running.
        if (trace.IsDone())
            progress.Stop();
        return trace.IsDone();
    }

    void Lesson()
    {
        // Read once, so every check in this frame sees the same event name even after a click sent
        // further down. The blocks stand in step order, which lets several steps pass in one frame
        // when their conditions already hold.
        const std::string current = Current();
        // Typed: part of the text, then the whole of it.
        if (trace.Next() == 3 && Visible("hud.ExclamationHelp")) {
            const auto* text = static_cast<const UIText*>(client.Widget("hud.ExclamationHelp.Text"));
            const std::string shown = text != nullptr ? Narrow(text->GetLocalText()) : "";
            const std::string full = Localized("@TrainingLesson_Intro");
            // Partial means a non-empty, shorter prefix: with a full text of 40 characters, the
            // first 12 count, while none or all 40 do not. Text that appeared all at once would
            // leave the flag false and the step would never pass.
            if (!shown.empty() && shown.size() < full.size() && full.compare(0, shown.size(), shown) == 0)
                sawPartialText = true;
            trace.Check(sawPartialText && shown == full);
        }
        // MissionScript::Get() is used without a null test because Current gives "$wait_click"
        // only when the engine exists, and && stops before the later operands otherwise.
        if (trace.Check(trace.Next() == 4 && current == "$wait_click" && Visible("hud.FriendsList") &&
                        !MissionScript::Get()->winks.empty() &&
                        MissionScript::Get()->flashingWidgets.size() == 1)) {
            shownAt = now;
            advancesAtClick = progress.Advances();
        }
        // The close button once the wink has brought the window into place.
        if (trace.Next() == 5 && now >= shownAt + 4000 && now >= lastClickAt + 1000) {
            // Set just before the click, so it tells whether the walk had stayed put since step 4.
            // With the window seen at 10000, the first click comes at 14000 and, if it has no
            // effect, the next at 15000, each time judging the flag again.
            heldWhileFlashing = progress.Advances() == advancesAtClick && current == "$wait_click";
            client.Click("hud.FriendsList.CancelButton");
            lastClickAt = now;
        }
        // This check does not ask for a click itself. A lesson that moved on alone would pass here
        // but leave heldWhileFlashing false, which the test body then reports.
        trace.Check(trace.Next() == 5 && progress.Advances() > advancesAtClick && current != "$wait_click" &&
                    !Visible("hud.FriendsList"));
        // The shared lastClickAt also spaces this click from the one in step 5, so each window
        // gets a second to react before the next click or a repeat.
        if (trace.Next() == 6 && current == "$wait_on_show" && now >= lastClickAt + 1000) {
            client.Click("hud.SoldierManagement.button_character");
            lastClickAt = now;
        }
        trace.Check(trace.Next() == 6 && Visible("hud.CharacterPane"));
        if (trace.Next() == 7 && now >= lastClickAt + 1000) {
            client.Click("hud.CharacterPane.CloseButton");
            lastClickAt = now;
        }
        trace.Check(trace.Next() == 7 && !Visible("hud.CharacterPane") && current != "$wait_on_show");
        if (trace.Next() == 8) {
            VorlaneGame* game = VorlaneGame::Get();
            const GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
            // Looks through slots 0 to 3, any of which may be empty. The class name is turned into
            // a std::string so that the text is compared and not the pointer. The scan repeats
            // each frame until the rifle is there and the lesson is at "$equip".
            for (uint32_t slot = 0; player != nullptr && slot < 4; ++slot) {
                const GameObject* item = player->GetChildAt(slot);
                if (item != nullptr && std::string(item->GetClassName()) == "training_rifle") {
                    rifleHolder = player->GetGuid();
                    rifleSlot = static_cast<int32_t>(slot);
                }
            }
            trace.Check(rifleSlot >= 0 && current == "$equip");
        }
        // The right hip holster (slot 0) is drawn with 2.
        if (trace.Next() == 9 && !drawKeyPressed) {
            // One tap only; Frame releases it at the start of the next frame. The key is fixed and
            // not worked out from rifleSlot, so a rifle placed in another holster needs another
            // key here.
            client.TapKey(SDL_SCANCODE_2);
            drawKeyPressed = true;
        }
        trace.Check(trace.Next() == 9 && current != "$equip");
        VorlaneGame* game = VorlaneGame::Get();
        ClientGameObject* target = game != nullptr ? game->GetObjectByGuid(kTargetGuid) : nullptr;
        if (trace.Check(trace.Next() == 10 && current == "$wait_until_destroyed" && target != nullptr))
            targetSeenAt = now;
        // shot holds the console's answer and shotRan that a try was made. A refused command is
        // tried again each frame, and the test body asks for shot separately, so a target wait
        // that ended some other way does not hide a failed command.
        if (trace.Next() == 11 && now >= targetSeenAt + 1000 && !shot) {
            shot = CommandParser::Global()->ExecuteLine("ic_sethealth 16310 0");
            shotRan = true;
        }
        trace.Check(trace.Next() == 11 && shotRan && current != "$wait_until_destroyed");
        // The event has the same name as the show waits of steps 6 and 7; only the step number
        // tells this wait for the map apart from them.
        if (trace.Check(trace.Next() == 12 && current == "$wait_on_show"))
            waitedForMapAt = now;
        // Press and release fall in different frames because of the else: with the wait seen at
        // 30000, M goes down at 31000 and up at 31050 at the earliest. The release does not depend
        // on the step, so the key is let go even if the press ends step 13 at once. A failed
        // HoldKey is repeated in the next frame.
        if (trace.Next() == 13 && now >= waitedForMapAt + 1000 && !mapKeyPressed) {
            mapKeyPressed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_M, true);
        } else if (mapKeyPressed && !mapKeyReleased) {
            mapKeyReleased = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_M, false);
        }
        trace.Check(trace.Next() == 13 && current != "$wait_on_show" && Visible("hud.OverheadMap"));
        Waypoint(current);
        Respawn(current);
        MenuRespawn();
        TypeLocation();
        trace.Check(trace.Next() == 22 && progress.events.back() == 162);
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
        // Looked at in every frame and latched, so a waypoint set before step 14 is reached still
        // counts. The exact float comparison can hold because 540 and 470 have exact float values.
        if (squads != nullptr && squads->GetPersonalWaypoint(x, y, zone))
            waypointSeen = waypointSeen || (x == kWaypointX && y == kWaypointY);
        trace.Check(trace.Next() == 14 && waypointSeen);
        // Turned toward the waypoint with the mouse, W held until its wait is over.
        const auto* soldier = static_cast<const Avatar*>(Player());
        // The map closed, and the mouse given back to the view (the lesson's popup keeps the pointer up).
        HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
        // One key per try, at least 500 ms apart: M while the map is open, and only then left Alt
        // while the cursor shows. Returning keeps the tap and the mouse turn out of the same
        // frame.
        if (trace.Next() == 15 && now >= lastKeyAt + 500 && hud != nullptr &&
            (Visible("hud.OverheadMap") || hud->IsCursorShown())) {
            client.TapKey(Visible("hud.OverheadMap") ? SDL_SCANCODE_M : SDL_SCANCODE_LALT);
            lastKeyAt = now;
            return;
        }
        if (trace.Next() == 15 && soldier != nullptr) {
            int32_t yaw = 0, pitch = 0;
            testkit::SoldierAim::Toward(*soldier, {kWaypointX, kWaypointY, 0.0f}, yaw, pitch);
            const int32_t error = testkit::SoldierAim::Signed(yaw - testkit::SoldierAim::Yaw(*soldier));
            // Turning and walking have separate limits. An error of 1000 turns without walking,
            // 500 turns while walking, and 150 walks straight on, so small errors do not keep the
            // mouse moving.
            if (std::abs(error) > 200)
                testkit::HeadlessClient::MoveMouse(testkit::SoldierAim::MotionForYaw(error, 60), 0);
            const bool walk = std::abs(error) < 800 && current == "$wait_waypoint";
            // The key is sent only on a change, and walking takes the new value only if HoldKey
            // succeeded, so a failed press or release is tried again in the next frame.
            if (walk != walking)
                walking = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, walk) ? walk : walking;
        }
        // "$set_waypoint" is excluded too because step 14 can pass while that event is still
        // current, before the wait has begun. The waypoint must also be gone.
        if (trace.Next() == 15 && current != "$wait_waypoint" && current != "$set_waypoint" &&
            squads != nullptr && trace.Check(!squads->GetPersonalWaypoint(x, y, zone))) {
            // The last chance to let go of W: once step 15 has passed, the block above no longer
            // runs and the soldier would keep walking through the steps that follow.
            if (walking)
                walking = !testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
            const GameObject* player = Player();
            // Without a player the zero position is kept, about 716 from the waypoint, so the
            // radius check in the test body fails instead of passing by accident.
            reachedAt = player != nullptr ? player->mPosition : Vector3d{};
        }
    }

    static HUDOverheadMap* Map()
    {
        HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
        return hud != nullptr ? hud->GetOverheadMap() : nullptr;
    }
    // A click on the map where the world point is drawn.
    void ClickMap(float x, float y)
    {
        // Without the map widget this returns before lastClickAt changes, so the second's wait
        // between clicks does not start.
        OverheadMap* widget = OverheadMap::FromWidget(client.Widget(kMapWidget));
        if (widget == nullptr)
            return;
        OverlayPoint screen;
        widget->MapToScreen({x, y}, screen);
        // Rounds to the nearest pixel, so 300.6 becomes 301, where a plain cast would cut it to
        // 300.
        testkit::HeadlessClient::ClickAt(int32_t(std::lround(screen.x)), int32_t(std::lround(screen.y)));
        lastClickAt = now;
    }
    void Respawn(const std::string& current)
    {
        HUDOverheadMap* map = Map();
        const GameObject* player = Player();
        // Tests one bit of the mode mask, so other modes may be on at the same time.
        const bool selecting =
            map != nullptr && (map->GetModes() & HUDOverheadMap::kModeRespawnSelection) != 0;
        if (trace.Check(trace.Next() == 16 && current == "$wait_on_respawn" && selecting &&
                        Visible("hud.OverheadMap") && map->GetZoomLevel() == 0))
            respawnShownAt = now;
        // A second must have passed both since the selection appeared and since the last click.
        const bool mayClick = now >= respawnShownAt + 1000 && now >= lastClickAt + 1000;
        if (trace.Next() == 17 && mayClick) {
            // The zoom button sits on the toolbar's main page. When that page is hidden, this
            // click goes to the title's toggle, and a click at least a second later goes to the
            // button.
            if (!Visible("hud.OverheadMap.MainToolbar.MainPage"))
                client.Click("hud.OverheadMap.MainToolbar.Title.ToggleSize");
            else
                client.Click("hud.OverheadMap.MainToolbar.MainPage.ZoomInButton");
            lastClickAt = now;
        }
        // The position at the end of step 17 is the mark against which step 18 measures whether
        // the soldier moved.
        if (trace.Check(trace.Next() == 17 && map != nullptr && map->GetZoomLevel() == 1) &&
            player != nullptr)
            standingAt = player->mPosition;
        if (trace.Next() == 18 && mayClick && !clickedOther) {
            ClickMap(kOtherSpawnX, kOtherSpawnY);
            clickedOther = true;
        }
        // Nothing happening can only be judged after a while, so 500 ms must pass since the click:
        // one sent at 60000 lets the step pass from 60500, and the next marker is clicked from
        // 61000.
        trace.Check(trace.Next() == 18 && clickedOther && now >= lastClickAt + 500 && player != nullptr &&
                    std::hypot(player->mPosition.x - standingAt.x, player->mPosition.y - standingAt.y) <
                        0.5f &&
                    current == "$wait_on_respawn" && selecting);
        // Repeated every second while the wait lasts, unlike the single click on the other place.
        if (trace.Next() == 19 && mayClick && current == "$wait_on_respawn")
            ClickMap(kAwaitedSpawnX, kAwaitedSpawnY);
        if (trace.Check(trace.Next() == 19 && current != "$wait_on_respawn" && !selecting &&
                        player != nullptr && !Visible("hud.OverheadMap"))) {
            respawnedAt = player->mPosition;
            respawnedGuid = player->GetGuid();
        }
    }

    // The game menu's respawn entry runs the chat's respawn command, as the menu does.
    void MenuRespawn()
    {
        if (trace.Next() != 20)
            return;
        HUD* hud = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr;
        HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr;
        const GameObject* player = Player();
        if (!menuRespawned && chat != nullptr && now >= lastClickAt + 1000) {
            chat->ExecuteCommand(HUDChat::kRespawn, {});
            menuRespawned = true;
        }
        // The soldier comes from the awaited place, about 56 from the start (48 in x, 28 in y), so
        // the old position cannot meet the 0.5 limit before the respawn has taken effect.
        if (trace.Check(menuRespawned && player != nullptr &&
                        std::hypot(player->mPosition.x - kStartX, player->mPosition.y - kStartY) < 0.5f))
            menuRespawnedAt = player->mPosition;
    }

    void TypeLocation()
    {
        if (trace.Next() != 21)
            return;
        // Typing is tried each frame until it succeeds, and Enter is sent only then. The answer is
        // first read in the following frame.
        if (!locationTyped) {
            testkit::HeadlessClient::MoveOnto("hud.Chat");
            locationTyped = testkit::HeadlessClient::Type("hud.Chat.ControlPage.Input", "/loc");
            if (locationTyped)
                testkit::HeadlessClient::PressKey(UIMessage::Enter);
            return;
        }
        const auto* status = static_cast<const UIText*>(client.Widget("hud.Chat.OutputStatus"));
        statusLines = status != nullptr ? Narrow(status->GetLocalText()) : "";
        // The two 512s are kStartX and kStartY written as text, and the search stops after the
        // second so that the height may be anything.
        trace.Check(statusLines.find("You are in Unknown Zone at 512, 512, ") != std::string::npos);
    }

    std::string TrainingFile() const
    {
        // Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty
        // string, which fails the comparison.
        std::ifstream in(client.dir.File("training.bin"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    testkit::HeadlessClient client;
    testkit::StepTrace trace{kSteps};
    Progress progress;
    // The times below start at 0 and are compared as a sum with now, which avoids an unsigned
    // subtraction wrapping round.
    uint64_t now = 0;
    uint64_t lastClickAt = 0;
    uint64_t shownAt = 0;
    uint64_t waitedForMapAt = 0;
    uint64_t targetSeenAt = 0;
    testkit::OfflineMissionEntry entry{"selectmissionoffline.Mission2.Button"};
    bool sawPartialText = false;
    int advancesAtClick = 0;
    bool heldWhileFlashing = false;
    uint16_t rifleHolder = 0;
    // -1 means not found yet, since 0 is a real slot.
    int32_t rifleSlot = -1;
    bool drawKeyPressed = false;
    // Whether W is down, as the last successful HoldKey left it.
    bool walking = false;
    uint64_t lastKeyAt = 0;
    bool mapKeyPressed = false;
    bool mapKeyReleased = false;
    bool shot = false;
    bool shotRan = false;
    bool waypointSeen = false;
    Vector3d reachedAt;
    uint64_t respawnShownAt = 0;
    Vector3d standingAt;
    bool clickedOther = false;
    Vector3d respawnedAt;
    uint16_t respawnedGuid = 0;
    bool menuRespawned = false;
    bool locationTyped = false;
    std::string statusLines;
    Vector3d menuRespawnedAt;
};

TEST_F(OfflineLessonTest, TheLessonRunsOnThePlayersActions)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    // Matters for a run that used up its frames before the last step; after a finished run Frame
    // has already stopped the observer and this does nothing.
    progress.Stop();

    EXPECT_EQ(code, 0);
    // Fatal, because the values checked below are filled in along the steps and mean nothing when
    // one was not reached. The message gives the trace, the event, the recorded ids and the chat's
    // status.
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; at " << Current() << "; events "
                                << ::testing::PrintToString(progress.events) << "; status " << statusLines;
    EXPECT_TRUE(sawPartialText);
    EXPECT_TRUE(heldWhileFlashing) << "the click wait held the walk until the click";
    EXPECT_EQ(rifleHolder, MissionScript::kOfflineAvatarId);
    EXPECT_TRUE(shot);
    // The soldier stood within the waypoint's radius.
    EXPECT_LT(std::hypot(reachedAt.x - kWaypointX, reachedAt.y - kWaypointY), kWaypointRadius);
    // The soldier respawned at the awaited place.
    EXPECT_EQ(respawnedGuid, MissionScript::kOfflineAvatarId);
    EXPECT_NEAR(respawnedAt.x, kAwaitedSpawnX, 0.5f);
    EXPECT_NEAR(respawnedAt.y, kAwaitedSpawnY, 0.5f);
    EXPECT_NEAR(menuRespawnedAt.x, kStartX, 0.5f);
    EXPECT_NEAR(menuRespawnedAt.y, kStartY, 0.5f);
    // Finishing the lesson turns the first byte from 3 into 4 and leaves the other four. The
    // length of 5 is needed here too, or the string would end after one byte.
    EXPECT_EQ(TrainingFile(), std::string("\x04\x00\x00\x00\x00", 5));
}

} // namespace
