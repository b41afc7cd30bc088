// The UI controller's key actions against the recording HUD, game and windows of the test kit: "Clear HUD"
// and zoom, the map view, the overhead map's zoom and layer filters, the HUD and chat tables, and the
// interface switch.
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "ui/core/UIPage.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/hud/Crosshair.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VehicleRole.h"
#include "vlclient/objects/WeaponRole.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/WeaponMountAim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An avatar with a zoom and a held weapon with a zoom step.
class ZoomingObject final : public testkit::StillClientObject {
public:
    bool IsKindOf(int32_t kind) override { return kind == 1 && avatar; }
    float GetZoomFactor() override { return zoom; }
    void SetZoomFactor(float factor) override { zoom = factor; }
    int32_t GetZoomStep() override { return step; }
    void SetZoomStep(int32_t s) override { step = s; }
    ClientGameObject* GetHeldWeapon() override { return held; }
    void SetMapView(bool shown) override { mapView = shown; }
    int32_t GetArmorType() override { return armor; }
    float GetArmorSpeed() override { return 4.0f; }
    float GetSpeedFactor() override { return 1.0f; }
    void GetVelocity(Vector3d& out) override { out = velocity; }
    uint32_t GetStateFlags() override { return flags; }
    bool IsWeaponReady() override { return weaponReady; }
    int32_t armor = 0;
    Vector3d velocity;
    uint32_t flags = 0;
    bool weaponReady = false;
    bool avatar = true;
    float zoom = 1.0f;
    int32_t step = 0;
    ClientGameObject* held = nullptr;
    bool mapView = false;
};

// The window without a page: the test sets its view, its modes, its masks and whether it shows the player's
// continent; the calls that would change the view are noted.
class FakeOverheadMap final : public HUDOverheadMap {
public:
    bool IsGlobalView() override { return global; }
    void CenterOnPlayer() override { calls.push_back("CenterOnPlayer"); }
    void ToggleGlobalView() override { calls.push_back("ToggleGlobalView"); }
    bool CanFilterBattlePlans() override { return !global && battlePlans; }
    void SetBattlePlansShown(bool shown) override
    {
        calls.push_back("SetBattlePlansShown " + std::to_string(shown));
    }
    void RefreshLayers() override { ++refreshes; }
    void SetModes(int32_t modes) { mModes = modes; }
    // The respawn modes' mask, then the normal one.
    int32_t& Word(int index) { return index == 0 ? mRespawnLayerMask : mLayerMask; }

    bool global = false;
    bool battlePlans = true;
    bool ownContinent = true;
    int refreshes = 0;
    std::vector<std::string> calls;

protected:
    int32_t GetPlayerZone() override { return ownContinent ? GetContinent() : GetContinent() + 1; }
};

class FakeRadar final : public HUDRadar {
public:
    void RangeUp(bool wrap) override
    {
        step = wrap && step == kMaxRangeStep ? 0 : std::min(step + 1, kMaxRangeStep);
    }
    void RangeDown(bool wrap) override { step = wrap && step == 0 ? kMaxRangeStep : std::max(step - 1, 0); }
    int step = 0;
};

class VorlaneUIKeyActionsTest : public testkit::VorlaneUIFixture {
protected:
    VorlaneUI& MakeInGame()
    {
        MissionScript::Destroy();
        MissionScript::SetHost(&missionHost);
        mission = MissionScript::Instance();
        mission->stopped = false; // a script runs
        parts.missionScript = mission;
        Make();
        parts.game->controlled = &avatar;
        parts.hud->overheadMap = &map;
        parts.hud->radar = &radar;
        ui->Update(); // key shortcuts are enabled by every update
        return *ui;
    }
    // The HUD's and game's journal lines of one action.
    std::vector<std::string> Run(int32_t action)
    {
        const size_t mark = parts.journal.size();
        ui->HandleKeyAction(action);
        std::vector<std::string> lines;
        for (const std::string& line : JournalSince(mark))
            if (line.rfind("hud ", 0) == 0 || line.rfind("game ", 0) == 0 || line.rfind("help ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    ZoomingObject avatar;
    FakeOverheadMap map;
    FakeRadar radar;
    testkit::FakeMissionScriptHost missionHost;
    MissionScript* mission = nullptr;

    void TearDown() override
    {
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        VorlaneUIFixture::TearDown();
    }
};

TEST_F(VorlaneUIKeyActionsTest, ClearHudFirstLeavesTheZoom)
{
    MakeInGame();
    ZoomingObject weapon;
    weapon.avatar = false;
    avatar.held = &weapon;
    avatar.zoom = 4.0f;
    weapon.step = 2;
    weapon.zoom = 2.0f;
    EXPECT_EQ(Run(43), std::vector<std::string>{"game OnActionPressed 43"});
    EXPECT_EQ(avatar.zoom, 1.0f);
    EXPECT_EQ(weapon.step, 0);
    EXPECT_EQ(weapon.zoom, 1.0f);

    ui->FindPopup("Help");
    parts.help->SetVisible(true);
    EXPECT_EQ(Run(43), (std::vector<std::string>{"hud HandleEscape 1", "game OnActionPressed 43"}));
    EXPECT_FALSE(parts.help->IsVisible());
}

TEST_F(VorlaneUIKeyActionsTest, MapViewToggleHonoursDeathForceAndTheInterface)
{
    MakeInGame();
    parts.game->deadOrWaiting = true;
    EXPECT_EQ(Run(74), std::vector<std::string>{"game OnActionPressed 74"});
    EXPECT_FALSE(ui->IsMapViewShown());

    ui->ToggleMapView(true);
    EXPECT_TRUE(ui->IsMapViewShown());
    EXPECT_TRUE(avatar.mapView);
    parts.game->deadOrWaiting = false;

    // With the interface off the map closes and cannot open again.
    ui->HideInterface();
    EXPECT_FALSE(ui->GetRootPage()->IsVisible());
    EXPECT_EQ(Run(74), (std::vector<std::string>{"hud HideOverheadMap", "game OnActionPressed 74"}));
    EXPECT_FALSE(ui->IsMapViewShown());
    EXPECT_FALSE(avatar.mapView);
    EXPECT_EQ(Run(74), std::vector<std::string>{"game OnActionPressed 74"});
    EXPECT_FALSE(ui->IsMapViewShown());
    ui->HandleKeyAction(70); // "Toggle User Interface" cannot show it either
    EXPECT_FALSE(ui->GetRootPage()->IsVisible());

    ui->ShowInterface();
    EXPECT_TRUE(ui->GetRootPage()->IsVisible());
    EXPECT_EQ(Run(74), (std::vector<std::string>{"hud ShowOverheadMap", "hud SetRadarVisible 0,0",
                                                 "game OnActionPressed 74"}));
    ui->HandleKeyAction(70);
    EXPECT_FALSE(ui->GetRootPage()->IsVisible());
    ui->HandleKeyAction(70);
    EXPECT_TRUE(ui->GetRootPage()->IsVisible());
}

TEST_F(VorlaneUIKeyActionsTest, OverheadMapZoomAndFilters)
{
    MakeInGame();
    for (int i = 0; i < 10; ++i)
        ui->HandleKeyAction(107);
    EXPECT_EQ(map.GetZoomLevel(), 7);
    map.global = true;
    ui->HandleKeyAction(108);
    EXPECT_EQ(map.GetZoomLevel(), 7);
    map.global = false;
    for (int i = 0; i < 10; ++i)
        ui->HandleKeyAction(108);
    EXPECT_EQ(map.GetZoomLevel(), 0);

    // A filter toggle changes the current mode's word only; the other mode keeps its own settings.
    map.Word(0) = map.Word(1) = 0;
    map.refreshes = 0;
    ui->HandleKeyAction(116);
    ui->HandleKeyAction(117);
    EXPECT_EQ(map.Word(1), 0x22);
    map.SetModes(0x2);
    EXPECT_FALSE(map.IsLayerFilterOn(0x2));
    ui->HandleKeyAction(116);
    EXPECT_EQ(map.Word(0), 0x2);
    map.SetModes(0);
    ui->HandleKeyAction(116);
    EXPECT_EQ(map.Word(1), 0x20);
    EXPECT_EQ(map.refreshes, 4);

    struct Row {
        int32_t action;
        bool global;
        int32_t zoom;
        bool ownContinent;
        int32_t toggled; // 0: nothing changes
    };
    const Row rows[] = {
        {112, false, 3, true, 0x4}, {112, true, 3, true, 0},     {113, false, 6, true, 0x8},
        {113, false, 5, true, 0},   {113, false, 6, false, 0},   {113, true, 6, true, 0},
        {114, true, 0, true, 0x10}, {115, false, 0, true, 0x1},  {115, true, 0, true, 0},
        {118, true, 0, true, 0x40}, {119, true, 4, true, 0x100}, {119, false, 0, true, 0x100},
        {119, false, 1, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        map.Word(1) = 0;
        map.global = row.global;
        map.SetZoomLevel(row.zoom);
        map.ownContinent = row.ownContinent;
        ui->HandleKeyAction(row.action);
        EXPECT_EQ(map.Word(1), row.toggled);
    }

    map.global = false;
    map.Word(1) = HUDOverheadMap::kFilterBattlePlans;
    ui->HandleKeyAction(111);
    ui->HandleKeyAction(109);
    ui->HandleKeyAction(110);
    EXPECT_EQ(map.calls,
              (std::vector<std::string>{"SetBattlePlansShown 0", "CenterOnPlayer", "ToggleGlobalView"}));

    // Without the overhead map the actions reach only the game.
    parts.hud->overheadMap = nullptr;
    EXPECT_EQ(Run(107), std::vector<std::string>{"game OnActionPressed 107"});
}

TEST_F(VorlaneUIKeyActionsTest, HudAndChatActions)
{
    MakeInGame();
    struct Row {
        int32_t action;
        const char* line; // the HUD's or game's line before the game's own, or null
    };
    const Row rows[] = {
        {33, "game UseQuickSlot 0"},
        {40, "game UseQuickSlot 7"},
        {41, nullptr},
        {63, "hud OpenInventory"},
        {64, "hud ToggleChatMinimized"},
        {65, "hud ShowCharacterPane"},
        {66, "hud ToggleButtonBarMinimized"},
        {67, "hud ToggleOutfitWindow"},
        {68, "hud ShowPlayerPane"},
        {69, "hud ToggleVehicleAccessPane"},
        {72, "hud ShowMouseCursor"},
        {75, "hud ToggleRadarMinimized"},
        {76, nullptr},
        {78, "hud PrintToChat (@TakingScreenshot)"},
        {104, "hud ToggleExclamationHelp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        std::vector<std::string> expected;
        if (row.line != nullptr)
            expected.push_back(row.line);
        expected.push_back("game OnActionPressed " + std::to_string(row.action));
        EXPECT_EQ(Run(row.action), expected);
    }
    EXPECT_EQ(ui->GetScreenshotCountdown(), 4u);

    parts.hud->openPane = true;
    parts.hud->characterPane = true;
    parts.hud->playerPane = true;
    parts.hud->cursorShown = true;
    EXPECT_EQ(Run(63).front(), "hud CloseAllPanes");
    EXPECT_EQ(Run(65).front(), "hud HideCharacterPane");
    EXPECT_EQ(Run(68).front(), "hud HidePlayerPane");
    EXPECT_EQ(Run(72).front(), "hud RefreshMouseInput 1");

    // Radar range in steps 0..2, without wrapping.
    for (int i = 0; i < 4; ++i)
        ui->HandleKeyAction(61);
    EXPECT_EQ(radar.step, 2);
    for (int i = 0; i < 4; ++i)
        ui->HandleKeyAction(62);
    EXPECT_EQ(radar.step, 0);

    // The chat table comes after the game's own handling, while key shortcuts are enabled.
    const Row chat[] = {
        {44, "hud OpenChatEntry 0"},        {45, "hud OpenChatEntry 1"},
        {46, "hud OpenChatReply"},          {47, "hud ScrollChatOutputUp"},
        {48, "hud ScrollChatOutputDown"},   {49, "hud ScrollStatusOutputUp"},
        {50, "hud ScrollStatusOutputDown"}, {57, "hud ShowVoiceMacro"},
        {58, "help ShowTopic HUDView 0"},
    };
    for (const Row& row : chat) {
        SCOPED_TRACE(row.action);
        const std::vector<std::string> lines = Run(row.action);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "game OnActionPressed " + std::to_string(row.action));
        EXPECT_EQ(lines[1], row.line);
    }

    // A frame whose input is suppressed (focus lost) disables the shortcuts.
    ClientOptions::Global().clientFlags |= kClientFocusLost;
    ui->Update();
    EXPECT_EQ(Run(44), std::vector<std::string>{"game OnActionPressed 44"});
    ClientOptions::Global().clientFlags &= ~kClientFocusLost;
}

TEST_F(VorlaneUIKeyActionsTest, AnnouncerCloseStopsARunningScript)
{
    MakeInGame();
    ui->HandleKeyAction(105);
    EXPECT_TRUE(mission->IsRunning());
    ui->HandleKeyAction(106);
    EXPECT_FALSE(mission->IsRunning());
    ui->HandleKeyAction(106); // no longer running
    EXPECT_FALSE(mission->IsRunning());
}

TEST_F(VorlaneUIKeyActionsTest, OptionsWindowOpensOnlyWhenHidden)
{
    MakeInGame();
    const size_t mark = parts.journal.size();
    ui->OpenOptionsWindow(1, false);
    EXPECT_EQ(JournalSince(mark), std::vector<std::string>{"videooptions Open 1,0"});
    ui->FindPopup("VideoOptions");
    ui->OpenOptionsWindow(2, true);
    EXPECT_EQ(JournalSince(mark).size(), 1u);
    EXPECT_FALSE(ui->IsHudOKDialogShown());
    parts.hud->okDialog = true;
    EXPECT_TRUE(ui->IsHudOKDialogShown());
}

TEST_F(VorlaneUIKeyActionsTest, FirstPersonMotionFollowsTheAvatar)
{
    MakeInGame();
    struct Row {
        int32_t armor;
        Vector3d velocity;
        uint32_t flags;
        bool weaponReady;
        std::vector<std::string> calls;
    };
    // Heavy armour runs above 0.6 x (4 + 1) = 3 units per second over the ground, whatever its height
    // changes; the others run while moving and not walking slowly.
    const Row rows[] = {
        {2, {3.0f, 3.0f, 0.0f}, 0, false, {"SetRunning 1"}},
        {2, {0.0f, 0.0f, -20.0f}, 0x100, false, {"SetRunning 0", "SetMoving 1"}},
        {2, {2.0f, 2.0f, 0.0f}, 0, false, {"SetRunning 0", "SetMoving 0"}},
        {1, {}, 0x100, true, {"SetRunning 1", "SetChamberOpen 1"}},
        {1, {}, 0x180, false, {"SetRunning 0", "SetChamberOpen 0"}},
    };
    for (const Row& row : rows) {
        avatar.armor = row.armor;
        avatar.velocity = row.velocity;
        avatar.flags = row.flags;
        avatar.weaponReady = row.weaponReady;
        const size_t mark = parts.journal.size();
        ui->UpdateWorldView(0.01f);
        std::vector<std::string> calls;
        for (const std::string& line : JournalSince(mark))
            if (line.rfind("firstperson Set", 0) == 0)
                calls.push_back(line.substr(12));
        EXPECT_EQ(calls, row.calls) << row.armor << " " << row.flags;
    }
}

// A vehicle with one seat of two mounts, the second showing a crosshair; or a weapon with its crosshair.
class SeatObject final : public testkit::StillClientObject, public WeaponRole, public VehicleRole {
public:
    ClientGameObject* GetParent() override { return parent; }
    bool IsKindOf(int32_t k) override { return k == kind; }
    VehicleRole* AsVehicle() override { return this; }
    void SetBailControls(bool, float, bool, float) override {}
    void SetRefuelPoint(const Vector3d&) override {}
    int32_t GetSeatMountCount(ClientGameObject*) override { return mountWeapon ? 2 : -1; }
    ClientGameObject* GetSeatMountWeapon(ClientGameObject*, int32_t mount, uint32_t& flags) override
    {
        flags = mount == 1 ? 0x8 : 0x0;
        return mountWeapon;
    }
    bool GetMountAim(ClientGameObject*, WeaponMountAim& out) override
    {
        out = aim;
        return true;
    }
    Crosshair* GetCachedCrosshair() override { return cached; }
    void SetCachedCrosshair(Crosshair* crosshair) override { cached = crosshair; }
    const char* GetCrosshairName() override { return "ace"; }
    void SetPlacementValid(bool) override {}
    bool IsPlacementValid() const override { return false; }
    // The weapon part: crosshair and placement kept, the rest idle.
    WeaponRole* AsWeapon() override { return this; }
    bool GetMuzzle(Vector3d&, Matrix&) override { return false; }
    uint32_t GetFireDelayMs() override { return 0; }
    bool IsCharging() override { return false; }
    void SetCharging(bool) override {}
    bool HidesAmmo() override { return false; }
    void StopFiring() override {}
    int32_t kind = 0;
    ClientGameObject* parent = nullptr;
    ClientGameObject* mountWeapon = nullptr;
    WeaponMountAim aim;
    Crosshair* cached = nullptr;
};

class RecordingCrosshair final : public Crosshair {
public:
    void Show() override { calls.push_back("Show"); }
    void Hide() override { calls.push_back("Hide"); }
    void Update(GameObject*, float yaw, float pitch, float x, float y) override
    {
        char text[80];
        std::snprintf(text, sizeof(text), "Update %.1f %.1f %.0f %.0f", yaw, pitch, x, y);
        calls.push_back(text);
    }
    void SetFireState(int32_t value) override { calls.push_back("SetFireState " + std::to_string(value)); }
    void Layout() override { calls.push_back("Layout"); }
    std::vector<std::string> calls;
};

TEST_F(VorlaneUIKeyActionsTest, CrosshairsOnFootAndInAVehicleSeat)
{
    MakeInGame();
    RecordingCrosshair crosshair;
    parts.hud->crosshair = &crosshair;
    auto hudLines = [this](size_t mark) {
        std::vector<std::string> lines;
        for (const std::string& line : JournalSince(mark))
            if (line.rfind("hud ", 0) == 0)
                lines.push_back(line.substr(4));
        return lines;
    };

    // Unarmed on foot.
    size_t mark = parts.journal.size();
    ui->UpdateTargetInfo(&avatar);
    EXPECT_EQ(hudLines(mark), (std::vector<std::string>{"HideAllCrosshairs", "HideUnarmedCrosshair",
                                                        "ShowUnarmedCrosshair", "ShowBaseCrosshair"}));

    // A hand-held weapon: its crosshair is looked up once and kept on the weapon.
    SeatObject rifle;
    avatar.held = &rifle;
    ui->UpdateTargetInfo(&avatar);
    mark = parts.journal.size();
    ui->UpdateTargetInfo(&avatar);
    EXPECT_EQ(hudLines(mark),
              (std::vector<std::string>{"HideAllCrosshairs", "HideUnarmedCrosshair", "ShowBaseCrosshair"}));
    EXPECT_EQ(crosshair.calls,
              (std::vector<std::string>{"Show", "Update 0.0 0.0 0 0", "SetFireState 0", "Layout", "Show",
                                        "Update 0.0 0.0 0 0", "SetFireState 0", "Layout"}));

    // A gunner seat: the mounted weapon's turret is 350 degrees round from the aim, which reads as -10.
    avatar.held = nullptr;
    SeatObject gun;
    SeatObject buggy;
    buggy.kind = 3;
    buggy.mountWeapon = &gun;
    buggy.aim.turret[1] = 15929;
    buggy.aim.horizontalFromSecond = true;
    crosshair.calls.clear();
    SeatObject seatedAvatar;
    seatedAvatar.kind = 1;
    seatedAvatar.parent = &buggy;
    mark = parts.journal.size();
    ui->UpdateTargetInfo(&seatedAvatar);
    ASSERT_EQ(crosshair.calls.size(), 4u);
    EXPECT_EQ(crosshair.calls[1], "Update -10.0 0.0 0 0");
    EXPECT_EQ(hudLines(mark).back(), "ShowBaseCrosshair");

    // The free camera hides the crosshairs.
    parts.camera->mode = 0;
    crosshair.calls.clear();
    mark = parts.journal.size();
    ui->UpdateTargetInfo(&seatedAvatar);
    EXPECT_EQ(crosshair.calls, std::vector<std::string>{});
    EXPECT_EQ(hudLines(mark).back(), "HideBaseCrosshair");
    avatar.held = &rifle;
    ui->UpdateTargetInfo(&avatar);
    EXPECT_EQ(crosshair.calls, std::vector<std::string>{"Hide"});
}

TEST_F(VorlaneUIKeyActionsTest, ChaseCameraIsForcedOfflineWhenTheOptionsAskForIt)
{
    MakeInGame();
    CameraManager camera; // the engine's and the controller's answers
    camera.Register();
    EXPECT_EQ(camera.GetThirdPersonMode(), CameraManager::kChaseDriver);
    parts.game->offline = true;
    camera.Register();
    EXPECT_EQ(camera.GetThirdPersonMode(), CameraManager::kChaseDriver);
    ClientOptions::Global().displayFlags |= kDisplayChaseCamera;
    camera.Register();
    EXPECT_EQ(camera.GetThirdPersonMode(), CameraManager::kChase);
    parts.game->offline = false;
    camera.ChooseChaseMode(nullptr, nullptr, reinterpret_cast<GameObject*>(&camera));
    EXPECT_EQ(camera.GetThirdPersonMode(), CameraManager::kChaseDriver);
}

} // namespace
