// The offline training as a newcomer plays it on a desktop: the program with its window on an X server of the
// test's own (Xvfb), the shipped data and settings, and nothing but the server's keyboard and pointer. Space
// passes the splash, Return the first-run hint and the empire page; each shipped lesson is played from the
// mission page to its end: walking with W, turning with the arrow keys and the mouse in the first-person and
// the third-person view, a jump, a chat line; the map and its zoom; the HUD's windows worked with the pointer
// that Left Alt gives, a rifle drawn and fired with its crosshair at a target until it falls, a walk to a
// waypoint and a respawn place picked on the map. Back on the mission page Return starts the lesson the last
// one opened, and the game menu's Quit ends the program. Each step's
// picture is read back from the program's GL device and compared with the one before.
#include "game_engine/core/EngineSinTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "testkit/vlclient/SoldierAim.h"
#include "testkit/vlclient/XvfbPlayerTest.h"
#include "ui/core/UIText.h"
#include "ui/core/UIWidget.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 9000;
// The frames a step may take: five times the longest of a good run (the first lesson's end, some 370).
constexpr int kStepFrames = 1800;
// The lessons' soldiers: the one to face, the target, and the scout; the waypoint and the awaited respawn
// place of the third lesson.
constexpr uint16_t kPartnerGuid = 16320;
constexpr uint16_t kTargetGuid = 16310;
constexpr float kWaypointX = 540.0f, kWaypointY = 470.0f;
constexpr float kAwaitedSpawnX = 560.0f, kAwaitedSpawnY = 540.0f;
constexpr const char* kChatLine = "good morning";
constexpr const char* kMapWidget = "hud.OverheadMap.MapWindow.OverheadMap";
// Where a standing soldier's chest is, above his feet.
const Vector3d kChest{0.0f, 0.0f, 1.2f};
// The part of the screen the world fills above the HUD's bottom bar, for pictures of the view.
const UIRect kWorldArea{0, 120, 1024, 600};

const std::vector<std::string> kSteps = {
    // The front end.
    "Space passes the splash's logos",
    "Return closes the first-run hint, and only it",
    "an empire clicked, Return shows the mission page, and only it",
    "Return starts the first lesson",
    // Moving and looking.
    "W walks the soldier away from the start and the lesson goes on",
    "the Left arrow key turns the first-person view",
    "the mouse turns the first-person view",
    "turned around to face the soldier behind, the lesson goes on",
    "the lesson waits for T, which shows the soldier from behind",
    "the mouse turns the third-person view",
    "the Right arrow key turns the third-person view",
    "T looks through the soldier's eyes again, and the lesson goes on",
    "the lesson waits for a jump; Space jumps: the soldier rises and lands, and the lesson goes on",
    "the lesson waits for a chat line: Return, a line and Return show it in the chat, and it goes on",
    "the lesson ends on the mission page with the next lesson open",
    // Reconnaissance.
    "the second lesson is picked and started",
    "M opens the map and the wheel zooms it to the third level: the scout falls",
    "M closes the map and the lesson ends on the mission page",
    // The HUD and the rifle.
    "the third lesson is picked and started",
    "Left Alt gives a pointer, drawn where the system pointer is, which is hidden",
    "a click on the friends window's flashing X closes it and the lesson goes on",
    "with the pointer again, the bar's Char button opens the character window",
    "its X closes it and the lesson goes on",
    "2 draws the rifle and its crosshair shows",
    "aimed at the target, the left button fires until it falls",
    "M opens the map in its tactical view and the lesson goes on",
    "M closes the map; a walk to the waypoint ends its wait",
    "a click on the awaited respawn place puts the soldier there",
    "the lesson ends on the mission page",
    // Leaving.
    "Return starts the lesson the third opened, the one the page chose; Escape opens the game menu",
    "a click on the game menu's Quit ends the program",
};

using testkit::SoldierAim;

class OfflineLessonsOnXvfbTest : public testkit::XvfbPlayerTest {
protected:
    OfflineLessonsOnXvfbTest() : XvfbPlayerTest(kSteps) {}

    static GameObject* Object(uint16_t guid)
    {
        VorlaneGame* game = Game();
        ClientGameObject* client = game != nullptr ? game->GetObjectByGuid(guid) : nullptr;
        return client != nullptr ? client->GetGameObject() : nullptr;
    }
    static int32_t ViewYaw()
    {
        const Avatar* player = Player();
        return player != nullptr ? SoldierAim::Yaw(*player) : 0;
    }
    static int32_t CameraMode()
    {
        CameraManager* camera = VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetCameraManager() : nullptr;
        return camera != nullptr ? camera->GetMode() : -1;
    }

    bool Frame();
    void FrontEnd(const std::string& page);
    void MovingAndLooking(const std::string& page);
    void Reconnaissance(const std::string& page);
    void HudAndRifle(const std::string& page);
    void Leaving(const std::string& page);
    // Picks a mission on the mission page with the pointer and starts it with Return.
    bool StartMission(const std::string& page, const char* button);

    int spaces = 0;
    int returnsOnDialog = 0;
    bool missionPicked = false;

    // What each step saw.
    int32_t yawBefore = 0;
    int32_t arrowTurn = 0, mouseTurn = 0, thirdMouseTurn = 0, thirdArrowTurn = 0;
    float groundZ = 0.0f, peakZ = 0.0f;
    int jumpMoved = 0;
    bool jumped = false;
    bool chatTyped = false;
    // Where the lesson's jump or chat began to be answered (-1 before), and whether the lesson held for each
    // until it came.
    int actFrom = -1;
    bool heldForThirdPerson = false, heldForFirstPerson = false, heldForJump = false, heldForChat = false;
    std::string chatShown;
    int wheelNotches = 0;
    bool systemPointerShown = true;
    UIPoint pointerAt;
    UIRect friendsRect, paneRect, chatRect;
    // A widget's place while it moves into it, and since when it stands still.
    UIRect settledRect;
    int settledAt = 0;
    bool mapClosed = false;
    Vector3d respawnedAt;
    bool quitClicked = false;
    // The mission Return started from the page the third lesson ended on.
    int32_t startedLast = -1;
};

bool OfflineLessonsOnXvfbTest::Frame()
{
    if (!FindWindow())
        return false;
    const std::string page = client.ActivePage();
    if (trace.Next() >= 1 && trace.Next() <= 4)
        FrontEnd(page);
    else if (trace.Next() >= 5 && trace.Next() <= 15)
        MovingAndLooking(page);
    else if (trace.Next() >= 16 && trace.Next() <= 18)
        Reconnaissance(page);
    else if (trace.Next() >= 19 && trace.Next() <= 29)
        HudAndRifle(page);
    else
        Leaving(page);
    // The program ends itself, from its game menu; a step that has not come about in its time ends the run,
    // and the report names it.
    return StepFrames() > kStepFrames;
}

void OfflineLessonsOnXvfbTest::FrontEnd(const std::string& page)
{
    switch (trace.Next()) {
    case 1:
        if (page == "SplashScreen") {
            if (Waited(10)) {
                input.PressKey(XK_space);
                ++spaces;
            }
            return;
        }
        Reach(page == "Dialogs" && Shown("Dialogs.DefaultOKDialog") && Snap("hint"));
        return;
    case 2:
        if (Shown("Dialogs.DefaultOKDialog")) {
            if (Waited(10)) {
                input.PressKey(XK_Return);
                ++returnsOnDialog;
            }
            return;
        }
        // The hint gone, the empire page stays a while: the Return acted on the dialog alone.
        if (page == "selectempireoffline" && Waited(30))
            Reach(Snap("empires"));
        return;
    case 3:
        if (page == "selectempireoffline") {
            if (StepFrames() == 5) {
                PointAt(RectOf("selectempireoffline.Logos.NC.Button"));
                input.Click();
            } else if (StepFrames() == 20) {
                input.PressKey(XK_Return);
            }
            return;
        }
        // The mission page stays: the Return that showed it did not start a mission too.
        if (page == "selectmissionoffline" && Waited(30))
            Reach(Game() != nullptr && !Game()->IsMapLoadPending() && !Game()->IsMapLoaded() &&
                  Snap("missions"));
        return;
    case 4:
        if (StepFrames() == 5)
            input.PressKey(XK_Return); // the first mission is the one selected
        Reach(!Current().empty() && Player() != nullptr);
        return;
    }
}

bool OfflineLessonsOnXvfbTest::StartMission(const std::string& page, const char* button)
{
    if (page == "selectmissionoffline" && !missionPicked) {
        if (Waited(20)) {
            PointAt(RectOf(button));
            input.Click();
            missionPicked = true;
        }
        return false;
    }
    if (page == "selectmissionoffline" && missionPicked && Waited(10))
        input.PressKey(XK_Return);
    if (Current().empty() || Player() == nullptr)
        return false;
    missionPicked = false;
    return true;
}

void OfflineLessonsOnXvfbTest::MovingAndLooking(const std::string& page)
{
    const std::string current = Current();
    Avatar* player = Player();
    switch (trace.Next()) {
    case 5: // W held until the lesson leaves its walking wait
        if (current == "$move_from_location" || current == "$text") {
            input.HoldKey(XK_w, current == "$move_from_location" && StepFrames() > 20);
            return;
        }
        input.HoldKey(XK_w, false);
        Reach(!current.empty());
        return;
    case 6: // a moment on the Left arrow key, once the mouse aims
        if (!MouseToAiming()) {
            stepFrom = client.frames;
            return;
        }
        if (StepFrames() == 10) {
            Snap("before arrow");
            yawBefore = ViewYaw();
            input.HoldKey(XK_Left, true);
        } else if (StepFrames() == 18) {
            input.HoldKey(XK_Left, false);
        } else if (StepFrames() == 25) {
            arrowTurn = SoldierAim::Signed(ViewYaw() - yawBefore);
            Reach(Snap("after arrow"));
        }
        return;
    case 7: // the mouse, to the right
        if (StepFrames() == 5)
            yawBefore = ViewYaw();
        else if (StepFrames() > 5 && StepFrames() <= 15)
            input.MoveBy(15, 0);
        else if (StepFrames() == 22) {
            mouseTurn = SoldierAim::Signed(ViewYaw() - yawBefore);
            Reach(Snap("after mouse"));
        }
        return;
    case 8: { // the soldier behind: turned toward him until the crosshair's ray meets him
        const GameObject* partner = Object(kPartnerGuid);
        if (partner == nullptr || player == nullptr || !MouseToAiming())
            return;
        int32_t yaw = 0, pitch = 0;
        AimAt(partner->mPosition + kChest, yaw, pitch);
        Steer(yaw, pitch, 60, 80);
        if (current != "$wait_until_facing" && current != "$text" && current != "$create_avatar") {
            input.HoldKey(XK_Left, false);
            input.HoldKey(XK_Right, false);
            Reach(Snap("facing"));
        }
        return;
    }
    case 9: // T, once the lesson has waited a while for it: the camera behind the soldier
        if (StepFrames() == 40) {
            heldForThirdPerson = Current() == "$wait_on_third_person";
            input.PressKey(XK_t);
        }
        if (StepFrames() > 50 && CameraMode() != CameraManager::kFirstPerson)
            Reach(Snap("third person"));
        return;
    case 10:
        if (StepFrames() == 5)
            yawBefore = ViewYaw();
        else if (StepFrames() > 5 && StepFrames() <= 15)
            input.MoveBy(-15, 0);
        else if (StepFrames() == 22) {
            thirdMouseTurn = SoldierAim::Signed(ViewYaw() - yawBefore);
            Reach(Snap("third person mouse"));
        }
        return;
    case 11:
        if (StepFrames() == 5) {
            yawBefore = ViewYaw();
            input.HoldKey(XK_Right, true);
        } else if (StepFrames() == 13) {
            input.HoldKey(XK_Right, false);
        } else if (StepFrames() == 20) {
            thirdArrowTurn = SoldierAim::Signed(ViewYaw() - yawBefore);
            Reach(Snap("third person arrow"));
        }
        return;
    case 12: // T again: through his eyes, and the lesson goes on
        if (StepFrames() == 5) {
            heldForFirstPerson = Current() == "$wait_on_third_person";
            input.PressKey(XK_t);
        }
        if (StepFrames() > 15 && CameraMode() == CameraManager::kFirstPerson &&
            Current() != "$wait_on_third_person")
            Reach(Snap("first person again"));
        return;
    case 13: { // Space once the lesson asks for a jump: up, and down again on the ground
        if (player == nullptr)
            return;
        if (actFrom < 0) {
            // The lesson holds at its jump until he jumps.
            if (Current() != "$wait_on_jump" || !Waited(40))
                return;
            heldForJump = Current() == "$wait_on_jump";
            actFrom = client.frames;
        }
        const int frames = client.frames - actFrom + 5;
        if (frames == 5) {
            groundZ = player->mPosition.z;
            Snap("standing");
            input.PressKey(XK_space);
        }
        if (frames > 5 && player->mPosition.z > peakZ)
            peakZ = player->mPosition.z;
        // The view through the first frames of the jump: the one furthest from the standing view is kept.
        if (frames > 5 && frames <= 20 && shots["in the air"].Read()) {
            const int moved = Differing(shots["standing"], shots["in the air"], kWorldArea);
            if (moved > jumpMoved) {
                jumpMoved = moved;
                shots["jumping"] = shots["in the air"];
            }
        }
        jumped = jumped || peakZ > groundZ + 0.3f;
        if (jumped && frames > 20 && std::fabs(player->mPosition.z - groundZ) < 0.05f &&
            Current() != "$wait_on_jump" && Reach(true))
            actFrom = -1;
        return;
    }
    case 14: { // a line said in the chat, once the lesson asks for one
        if (actFrom < 0) {
            if (Current() != "$wait_on_chat" || !Waited(40))
                return;
            heldForChat = Current() == "$wait_on_chat";
            actFrom = client.frames;
        }
        const int frames = client.frames - actFrom + 5;
        if (frames == 5) {
            chatRect = RectOf("hud.Chat.OutputChat");
            Snap("before chat");
            input.PressKey(XK_Return);
        } else if (frames == 10) {
            input.Type(kChatLine);
            chatTyped = true;
        } else if (frames == 15) {
            input.PressKey(XK_Return);
        } else if (frames > 20) {
            chatShown = TextOf("hud.Chat.OutputChat");
            if (chatShown.find(kChatLine) != std::string::npos && Current() != "$wait_on_chat")
                Reach(Snap("after chat"));
        }
        return;
    }
    case 15: // the lesson's remaining waits, then the mission page
        Reach(page == "selectmissionoffline" && Shown("selectmissionoffline.Mission1.Button") &&
              testkit::HeadlessClient::Widget("selectmissionoffline.Mission1.Button")->IsEnabled());
        return;
    }
}

void OfflineLessonsOnXvfbTest::Reconnaissance(const std::string& page)
{
    HUD* hud = Hud();
    HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
    const int32_t zoom = map != nullptr && map->IsVisible() ? map->GetZoomLevel() : -1;
    switch (trace.Next()) {
    case 16:
        Reach(StartMission(page, "selectmissionoffline.Mission1.Button"));
        return;
    case 17: // the map once the scout is there; the wheel a notch at a time
        if (Object(16300) == nullptr)
            return;
        if (zoom < 0 && StepFrames() > 10 && StepFrames() % 20 == 0)
            input.PressKey(XK_m);
        if (zoom >= 0 && zoom < 3 && Waited(8) && wheelNotches < 10) {
            PointAt(RectOf(kMapWidget));
            input.Click(5);
            ++wheelNotches;
        }
        if (Current() != "$map_zoom" && Current() != "$text" && zoom == 3)
            Reach(Snap("map zoomed"));
        return;
    case 18:
        if (StepFrames() == 10)
            input.PressKey(XK_m);
        if (StepFrames() > 10 && zoom < 0)
            mapClosed = true;
        Reach(mapClosed && page == "selectmissionoffline");
        return;
    }
}

void OfflineLessonsOnXvfbTest::HudAndRifle(const std::string& page)
{
    const std::string current = Current();
    HUD* hud = Hud();
    switch (trace.Next()) {
    case 19:
        Reach(StartMission(page, "selectmissionoffline.Mission2.Button"));
        return;
    case 20: // the friends window up and flashing: Left Alt for the pointer
        if (current != "$wait_click" || !Shown("hud.FriendsList") || hud == nullptr)
            return;
        if (!HasShot("friends shown")) {
            if (Waited(20)) {
                friendsRect = RectOf("hud.FriendsList.CancelButton");
                Snap("friends shown");
            }
            return;
        }
        if (!hud->IsCursorShown()) {
            if (Waited(10))
                input.PressKey(XK_Alt_L);
            return;
        }
        if (pointerAt.x == 0) {
            // Once the mouse has left the view (the pointer shows where the view had it), away from the
            // window, onto the world.
            if (Waited(5)) {
                pointerAt = {300, 450};
                PointAt(pointerAt.x, pointerAt.y);
            }
            return;
        }
        if (Waited(5)) {
            systemPointerShown = input.SystemPointerShown();
            Reach(Snap("pointer"));
        }
        return;
    case 21: { // the X once the wink has brought the window into place; again if a click missed
        const UIRect cancel = RectOf("hud.FriendsList.CancelButton");
        if (!Shown("hud.FriendsList") && current != "$wait_click") {
            Reach(Snap("friends closed"));
            return;
        }
        if (cancel.left != settledRect.left || cancel.top != settledRect.top) {
            settledRect = cancel;
            settledAt = client.frames;
            return;
        }
        if (client.frames - settledAt == 10)
            PointAt(cancel);
        else if (client.frames - settledAt == 15)
            input.Click();
        else if (client.frames - settledAt > 60)
            settledAt = client.frames - 5;
        return;
    }
    case 22: // the bar's button, with the pointer (Left Alt brings it back when it is gone)
        if (current != "$wait_on_show" || hud == nullptr)
            return;
        if (!HasShot("pane closed")) {
            if (Waited(10))
                Snap("pane closed");
            return;
        }
        if (!hud->IsCursorShown()) {
            if (Waited(10))
                input.PressKey(XK_Alt_L);
            return;
        }
        if (!Shown("hud.CharacterPane")) {
            // Low on the button: the radar's square lies over the bar's top.
            if (Waited(15)) {
                const UIRect button = RectOf("hud.SoldierManagement.button_character");
                PointAt((button.left + button.right) / 2, button.bottom - 6);
                input.Click();
            }
            return;
        }
        if (Waited(10)) {
            paneRect = RectOf("hud.CharacterPane");
            Reach(Snap("pane open"));
        }
        return;
    case 23:
        if (StepFrames() == 5) {
            PointAt(RectOf("hud.CharacterPane.CloseButton"));
        } else if (StepFrames() == 10) {
            input.Click();
        } else if (StepFrames() > 15 && !Shown("hud.CharacterPane") && current != "$wait_on_show") {
            Reach(Snap("pane closed again"));
        }
        return;
    case 24: // the holster key of the rifle's holster
        if (Game() != nullptr && Game()->GetControlledObject() != nullptr &&
            Game()->GetControlledObject()->GetHeldWeapon() != nullptr) {
            // Drawn: its crosshair a moment later.
            if (Waited(20))
                Reach(Snap("rifle drawn"));
            return;
        }
        if (current == "$equip" && Waited(30))
            input.PressKey(XK_2);
        return;
    case 25: { // the crosshair on the target, then fire held until it falls
        const GameObject* target = Object(kTargetGuid);
        if (target == nullptr || !MouseToAiming())
            return;
        int32_t yaw = 0, pitch = 0;
        AimAt(target->mPosition + kChest, yaw, pitch);
        const bool aimed = Steer(yaw, pitch, 40, 40);
        VorlaneGame* game = Game();
        ClientGameObject* under = game != nullptr ? game->GetUseTarget() : nullptr;
        const bool onTarget = under != nullptr && under->GetGameObject() == target;
        input.HoldButton(1, aimed && onTarget && target->mHealth > 0.0f);
        if (aimed && onTarget && !HasShot("aimed"))
            Snap("aimed");
        if (target->mHealth <= 0.0f && current != "$wait_until_destroyed") {
            input.HoldButton(1, false);
            input.HoldKey(XK_Left, false);
            input.HoldKey(XK_Right, false);
            Reach(true);
        }
        return;
    }
    case 26:
        if (StepFrames() == 10)
            input.PressKey(XK_m);
        if (current != "$wait_on_show" && current != "$text" && Shown("hud.OverheadMap") && Waited(10))
            Reach(Snap("map"));
        return;
    case 27: { // the map closed, the soldier turned toward the waypoint and walked there
        if (Shown("hud.OverheadMap")) {
            if (current == "$wait_waypoint" && Waited(10))
                input.PressKey(XK_m);
            return;
        }
        if (!MouseToAiming())
            return;
        int32_t yaw = 0, pitch = 0;
        AimAt({kWaypointX, kWaypointY, 1.55f}, yaw, pitch);
        const bool facing = Steer(yaw, 0, 600, 400);
        const Avatar* player = Player();
        const float distance =
            player != nullptr ? std::hypot(player->mPosition.x - kWaypointX, player->mPosition.y - kWaypointY)
                              : 1e9f;
        const bool walk = facing && distance > 4.0f && current == "$wait_waypoint";
        input.HoldKey(XK_w, walk);
        if (walk && !HasShot("walking"))
            Snap("walking");
        if (current != "$wait_waypoint" && current != "$set_waypoint" && current != "$text" &&
            HasShot("walking")) {
            input.HoldKey(XK_w, false);
            input.HoldKey(XK_Left, false);
            input.HoldKey(XK_Right, false);
            Reach(true);
        }
        return;
    }
    case 28: { // the map in its respawn selection: the awaited place's marker, with the pointer
        HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
        OverheadMap* widget = OverheadMap::FromWidget(testkit::HeadlessClient::Widget(kMapWidget));
        if (current == "$wait_on_respawn" && map != nullptr && widget != nullptr &&
            Shown("hud.OverheadMap") && Waited(20)) {
            if (!HasShot("respawn choice"))
                Snap("respawn choice");
            // Zoomed in with the map's own buttons until the two places lie apart, then the awaited one.
            if (map->GetZoomLevel() < 2) {
                PointAt(RectOf(Shown("hud.OverheadMap.MainToolbar.MainPage")
                                   ? "hud.OverheadMap.MainToolbar.MainPage.ZoomInButton"
                                   : "hud.OverheadMap.MainToolbar.Title.ToggleSize"));
                input.Click();
                return;
            }
            OverlayPoint screen;
            widget->MapToScreen({kAwaitedSpawnX, kAwaitedSpawnY}, screen);
            PointAt(int32_t(std::lround(screen.x)), int32_t(std::lround(screen.y)));
            input.Click();
        }
        const Avatar* player = Player();
        if (player != nullptr && current != "$wait_on_respawn" && HasShot("respawn choice") &&
            !Shown("hud.OverheadMap")) {
            respawnedAt = player->mPosition;
            Reach(Snap("respawned"));
        }
        return;
    }
    case 29:
        Reach(page == "selectmissionoffline" && Current().empty());
        return;
    }
}

void OfflineLessonsOnXvfbTest::Leaving(const std::string& page)
{
    switch (trace.Next()) {
    case 30:
        if (!missionPicked && page == "selectmissionoffline" && StepFrames() == 10) {
            input.PressKey(XK_Return);
            missionPicked = true;
        }
        if (Current().empty() || Player() == nullptr)
            return;
        if (const OfflineTraining* training = OfflineTraining::Get())
            startedLast = training->selectedMission;
        if (Waited(40))
            input.PressKey(XK_Escape);
        if (Shown("hud.EscapeMenu") && Waited(10))
            Reach(Snap("game menu"));
        return;
    case 31:
        if (StepFrames() == 5)
            PointAt(RectOf("hud.EscapeMenu.MenuPage.Menu.Quit"));
        else if (StepFrames() == 10) {
            input.Click();
            quitClicked = true;
        }
        // The program ends from here: the step is reached when the run returns.
        return;
    }
}

TEST_F(OfflineLessonsOnXvfbTest, ANewcomerPlaysEveryLessonWithKeysAndMouseAndQuitsFromTheGameMenu)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    if (quitClicked && client.frames < kMaxFrames)
        trace.Check(true);
    RecordProperty("reached", trace.Describe());
    RecordProperty("frames", StepFramesTaken());
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        for (const auto& [name, shot] : shots)
            shot.Keep(std::string(keep) + "-" + name + ".ppm");

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; at " << Current() << "; frames of the steps "
                                << StepFramesTaken();
    EXPECT_LE(spaces, 3) << "one Space a logo";
    EXPECT_EQ(returnsOnDialog, 1);
    // The page the third lesson ended on chose the fourth, which it opened.
    EXPECT_EQ(startedLast, 3);

    // Every turn turned the view, and the picture with it.
    const int world = Area(kWorldArea);
    // Left and the mouse to the left turn left (the yaw grows); Right and the mouse to the right, right.
    EXPECT_GT(arrowTurn, 0);
    EXPECT_LT(mouseTurn, 0);
    EXPECT_GT(thirdMouseTurn, 0);
    EXPECT_LT(thirdArrowTurn, 0);
    EXPECT_GT(Differing(shots["before arrow"], shots["after arrow"], kWorldArea), world / 50);
    EXPECT_GT(Differing(shots["after arrow"], shots["after mouse"], kWorldArea), world / 50);
    EXPECT_GT(Differing(shots["facing"], shots["third person"], kWorldArea), world / 50);
    EXPECT_GT(Differing(shots["third person"], shots["third person mouse"], kWorldArea), world / 50);
    EXPECT_GT(Differing(shots["third person mouse"], shots["third person arrow"], kWorldArea), world / 50);
    // The jump rose a good half metre, and the view with it: over flat ground under a far horizon only the
    // near ground's edges move, but they do.
    EXPECT_GT(peakZ - groundZ, 0.5f);
    EXPECT_GT(jumpMoved, world / 400);
    // The lesson held for the view behind the soldier and back, for the jump and for the chat line until
    // they came.
    EXPECT_TRUE(heldForThirdPerson);
    EXPECT_TRUE(heldForFirstPerson);
    EXPECT_TRUE(heldForJump);
    EXPECT_TRUE(heldForChat);
    // The chat shows the line said, where the chat's lines are.
    EXPECT_NE(chatShown.find(kChatLine), std::string::npos) << chatShown;
    EXPECT_GT(Differing(shots["before chat"], shots["after chat"], chatRect), 20);
    EXPECT_GE(wheelNotches, 3);
    // The pointer: drawn at the system pointer's place, the system's own image hidden.
    EXPECT_FALSE(systemPointerShown);
    const UIRect pointerSpot{pointerAt.x, pointerAt.y, pointerAt.x + 10, pointerAt.y + 14};
    EXPECT_GT(Differing(shots["friends shown"], shots["pointer"], pointerSpot), 20);
    // The windows came and went where they stand.
    EXPECT_GT(Differing(shots["pointer"], shots["friends closed"], friendsRect), Area(friendsRect) / 20);
    EXPECT_GT(Differing(shots["pane closed"], shots["pane open"], paneRect), Area(paneRect) / 100);
    EXPECT_GT(Differing(shots["pane open"], shots["pane closed again"], paneRect), Area(paneRect) / 100);
    // The rifle's crosshair at the screen's centre, where the unarmed dot was.
    const UIRect centre{492, 364, 532, 404};
    EXPECT_GT(Differing(shots["pane closed again"], shots["rifle drawn"], centre), 20);
    EXPECT_TRUE(HasShot("aimed"));
    EXPECT_GT(Differing(shots["rifle drawn"], shots["map"], kWorldArea), world / 4);
    EXPECT_NEAR(respawnedAt.x, kAwaitedSpawnX, 1.0f);
    EXPECT_NEAR(respawnedAt.y, kAwaitedSpawnY, 1.0f);
    // Every lesson finished: the progress file opens all three and the fourth level.
    std::ifstream in(client.dir.File("training.bin"), std::ios::binary);
    const std::string progress((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(progress, std::string("\x04\x00\x00\x00\x00", 5));
    // Nothing the lessons make or show is missing from the shipped data: the log holds no error.
    EXPECT_EQ(client.Log("client_error.log"), "");
}

} // namespace
