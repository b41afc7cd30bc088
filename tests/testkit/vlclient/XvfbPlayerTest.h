// A player at the program's offline training on an X server of the test's own (Xvfb): the program in this
// process with its window on the server, driven by nothing but the server's keyboard and pointer, with the
// steps' trace, the frame pictures read back from the GL device, and the waits, turns and looks the scenarios
// share.
#pragma once

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "testkit/StepTrace.h"
#include "testkit/XvfbDisplay.h"
#include "testkit/XvfbInput.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "testkit/vlclient/SoldierAim.h"
#include "ui/core/UIText.h"
#include "ui/core/UIWidget.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

class XvfbPlayerTest : public ::testing::Test {
protected:
    explicit XvfbPlayerTest(const std::vector<std::string>& steps) : trace{steps} {}

    // The program as "./run -off" starts it, on the server, over the packed startup data and training map.
    void SetUp() override
    {
        if (xvfb.Name().empty())
            GTEST_SKIP() << "Xvfb could not be started";
        video = std::make_unique<XvfbVideo>(xvfb.Name());
        ASSERT_TRUE(input.IsReady()) << "the X server has its test extension";
        ASSERT_TRUE(client.packed);
        ASSERT_TRUE(client.WriteTrainingMap());
        client.realGame = true;
        client.headless = false;
        client.commandLine = "-off";
    }
    void TearDown() override
    {
        // Keys and buttons a failed run left down are let go on the server.
        for (unsigned long key : {XK_w, XK_Left, XK_Right, XK_space, XK_Control_L})
            input.HoldKey(key, false);
        input.HoldButton(1, false);
    }

    // Pixels of the area (clipped to both pictures) that differ between two pictures by more than a little in
    // some channel; -1 when either picture is missing.
    static int Differing(const ProgramScreen& a, const ProgramScreen& b, const UIRect& area)
    {
        if (a.pixels.empty() || a.width != b.width || a.height != b.height)
            return -1;
        int count = 0;
        for (int32_t y = std::max<int32_t>(area.top, 0); y < std::min<int32_t>(area.bottom, int32_t(a.height));
             ++y)
            for (int32_t x = std::max<int32_t>(area.left, 0);
                 x < std::min<int32_t>(area.right, int32_t(a.width)); ++x) {
                const uint32_t p = a.At(uint32_t(x), uint32_t(y)), q = b.At(uint32_t(x), uint32_t(y));
                for (int shift : {0, 8, 16})
                    if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 24) {
                        ++count;
                        break;
                    }
            }
        return count;
    }
    static int Area(const UIRect& rect) { return std::max(0, rect.Width()) * std::max(0, rect.Height()); }

    // The program's window, given the focus when it is new, as a window manager gives it, and its origin on
    // the screen, read every frame: the program may set its window up again on the way into the world.
    bool FindWindow()
    {
        const unsigned long current = XvfbInput::CurrentProgramWindow();
        if (current == 0 || !input.Origin(current, originX, originY))
            return false;
        if (current != window) {
            window = current;
            input.Focus(window);
        }
        return true;
    }
    void PointAt(int32_t x, int32_t y) { input.MoveTo(originX + x, originY + y); }
    void PointAt(const UIRect& rect) { PointAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }
    static UIRect RectOf(const char* path)
    {
        const UIWidget* widget = HeadlessClient::Widget(path);
        return widget != nullptr ? widget->GetWorldRect() : UIRect{};
    }
    static bool Shown(const char* path)
    {
        const UIWidget* widget = HeadlessClient::Widget(path);
        return widget != nullptr && widget->IsVisible();
    }
    static std::string TextOf(const char* path)
    {
        const auto* text = static_cast<const UIText*>(HeadlessClient::Widget(path));
        std::string out;
        if (text != nullptr)
            for (char16_t unit : text->GetLocalText())
                out.push_back(unit < 0x80 ? char(unit) : '?');
        return out;
    }
    // The mission script's current event, "" when none runs.
    static std::string Current()
    {
        MissionScript* engine = MissionScript::Get();
        ScriptEvent* event = engine != nullptr && !engine->stopped ? engine->currentEvent : nullptr;
        return event != nullptr ? event->GetName().Text() : "";
    }
    static VorlaneGame* Game() { return VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetGame() : nullptr; }
    static HUD* Hud() { return VorlaneUI::Get() != nullptr ? VorlaneUI::Get()->GetHud() : nullptr; }
    static Avatar* Player()
    {
        VorlaneGame* game = Game();
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        return player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(player)
                                                                            : nullptr;
    }

    // True once the number of frames has passed since the first call of this wait.
    bool Waited(int count)
    {
        if (waitFrom < 0)
            waitFrom = client.frames;
        if (client.frames - waitFrom < count)
            return false;
        waitFrom = -1;
        return true;
    }
    // Frames since the step in progress began.
    int StepFrames() const { return client.frames - stepFrom; }
    bool Reach(bool holds)
    {
        if (!trace.Check(holds))
            return false;
        stepFrames.push_back(client.frames - stepFrom);
        stepFrom = client.frames;
        waitFrom = -1;
        return true;
    }
    // The frames each step reached took, in order: "12 40 7 ...", for the report of a run.
    std::string StepFramesTaken() const
    {
        std::string taken;
        for (int frames : stepFrames)
            taken += (taken.empty() ? "" : " ") + std::to_string(frames);
        return taken;
    }
    // The picture of the frame under a name.
    bool Snap(const std::string& name) { return shots[name].Read(); }
    bool HasShot(const std::string& name) const
    {
        return shots.count(name) != 0 && !shots.at(name).pixels.empty();
    }
    // A key pressed once the step has waited a while since the last press of it, so that one that went
    // unheard (the program busy loading) is pressed again.
    void PressEvery(unsigned long key, int frames)
    {
        if (Waited(frames))
            input.PressKey(key);
    }

    // Turns the view toward a yaw and a pitch: the arrow keys for a wide turn, the mouse for the rest; true
    // once the view is within the tolerances.
    bool Steer(int32_t yaw, int32_t pitch, int32_t yawTolerance, int32_t pitchTolerance)
    {
        const Avatar* player = Player();
        if (player == nullptr)
            return false;
        const int32_t yawError = SoldierAim::Signed(yaw - SoldierAim::Yaw(*player));
        const int32_t pitchError = pitch - SoldierAim::Pitch(*player);
        const bool wide = std::abs(yawError) > 2500;
        input.HoldKey(XK_Left, wide && yawError > 0);
        input.HoldKey(XK_Right, wide && yawError < 0);
        if (wide)
            return false;
        const int dx = std::abs(yawError) > yawTolerance ? SoldierAim::MotionForYaw(yawError, 40) : 0;
        const int dy = std::abs(pitchError) > pitchTolerance ? SoldierAim::MotionForPitch(pitchError, 20) : 0;
        if (dx != 0 || dy != 0)
            input.MoveBy(dx, dy);
        return dx == 0 && dy == 0;
    }
    // The mouse back to aiming: Left Alt while the HUD shows the pointer; true once the game has it.
    bool MouseToAiming()
    {
        HUD* hud = Hud();
        if (hud == nullptr || !hud->IsCursorShown())
            return true;
        PressEvery(XK_Alt_L, 10);
        return false;
    }
    // The yaw and the pitch from the soldier's eye to a point.
    static void AimAt(const Vector3d& at, int32_t& yaw, int32_t& pitch)
    {
        if (const Avatar* player = Player())
            SoldierAim::Toward(*player, at, yaw, pitch);
    }

    XvfbDisplay xvfb{"1280x1024x24"};
    XvfbInput input{xvfb.Name()};
    std::unique_ptr<XvfbVideo> video;
    HeadlessClient client;
    StepTrace trace;
    std::map<std::string, ProgramScreen> shots;
    unsigned long window = 0;
    int originX = 0, originY = 0;
    int waitFrom = -1;
    int stepFrom = 0;
    std::vector<int> stepFrames;
};

} // namespace testkit
