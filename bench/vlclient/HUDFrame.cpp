// The HUD controller's own frame (its tick and its game-frame step) with every window made and bound to the
// shipped HUD markup, beside the UI library's update and render of the same HUD page on the screen canvas.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHost.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "game_objects/support/TestObjectManager.h"
#include "support/ShippedUIStage.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/vlclient/FakeVorlaneUIParts.h"
#include "testkit/vlclient/GaugeClient.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "utils/DatabaseManager.h"
#include "utils/LogDeviceManager.h"
#include "utils/StandardLogDevices.h"
#include "utils/Timer.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/hud/HUDAlarm.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDDamageDirection.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDIndicatorDisplay.h"
#include "vlclient/hud/HUDMinimizeBar.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSoldierStatus.h"
#include "vlclient/hud/HUDSoulMarkPane.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDStatusIcon.h"
#include "vlclient/hud/HUDVehicleIcons.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/hud/PerformancePane.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlclient/social/HUDVoiceMacro.h"
#include "vlclient/terminals/HUDCSManagement.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

class BenchRadar final : public HUDRadar {
public:
    void RangeUp(bool) override {}
    void RangeDown(bool) override {}
};

class BenchCSManagement final : public HUDCSManagement {
public:
    void HandleAppealMessage(CSAssistMessage&) override {}
};

class BenchPlayerPane final : public HUDPlayerPane {
public:
    void OnSearchResults(AvatarSearchResponseMessage&) override {}
};

template <class Base, class Made = Base> HUDClasses::Maker<Base> Plain()
{
    return [](HUD&) -> std::unique_ptr<Base> { return std::make_unique<Made>(); };
}

// Every slot of the HUD filled with its class as the HUD sees it.
HUDClasses EveryWindow()
{
    HUDClasses c;
    c.minimizeBar = Plain<HUDMinimizeBar>();
    c.radar = Plain<HUDRadar, BenchRadar>();
    c.characterPane = Plain<HUDCharacterPane>();
    c.statisticsPane = c.outfitListPane = Plain<HUDWindow>();
    c.outfitCreationPane = Plain<HUDOutfitCreationPane>();
    c.soldierStatus = Plain<HUDSoldierStatus>();
    c.soldierManagement = c.bugReport = c.csNewRequest = Plain<HUDWindow>();
    c.soulMark = Plain<HUDSoulMarkPane>();
    c.addSoulMark = Plain<HUDAddSoulMark>();
    c.vehicleIcons = Plain<HUDVehicleIcons>();
    c.outfitInvitation = Plain<HUDOutfitInvitation>();
    c.squadInvitation = Plain<HUDSquadInvitation>();
    c.voiceInvitation = Plain<HUDVoiceInvitation>();
    c.friends = c.griefWarningDialog = c.trainingZone = c.avatarOxygen = c.vehicleOxygen = Plain<HUDWindow>();
    c.rankPopup = Plain<HUDRankPopup>();
    c.outfitPane = Plain<HUDOutfitPane>();
    c.playerPane = Plain<HUDPlayerPane, BenchPlayerPane>();
    c.chat = Plain<HUDChat>();
    c.voiceMacro = Plain<HUDVoiceMacro>();
    c.overheadMap = Plain<HUDOverheadMap>();
    c.shortcuts = Plain<HUDShortcutPage>();
    c.playerInterfaceMenu = Plain<HUDPlayerInterfaceMenu>();
    c.escapeMenu = Plain<HUDEscapeMenu>();
    c.csManagement = Plain<HUDCSManagement, BenchCSManagement>();
    c.alarm = Plain<HUDAlarm>();
    c.respawnMenu = Plain<HUDRespawnMenu>();
    c.indicatorDisplay = Plain<HUDIndicatorDisplay>();
    c.activeItems = Plain<HUDActiveItems>();
    c.squadList = Plain<HUDSquadList>();
    c.exclamation = Plain<HUDExclamation>();
    c.performance = Plain<PerformancePane>();
    c.dragAndDrop = Plain<HUDDragAndDropManager>();
    c.damageDirection = Plain<HUDDamageDirection>();
    c.radarIcon = c.mosquitoIcon = c.crouchIcon = Plain<HUDStatusIcon>();
    c.griefIndicator = Plain<HUDGriefIndicator>();
    return c;
}

// The real HUD with a key bound to every action, as a player's key map has them.
class BenchHUD final : public HUD {
public:
    using HUD::HUD;

protected:
    bool GetActionKeyName(int32_t, UIString& name) override
    {
        name.assign(1, u'E');
        return true;
    }
};

// The recording fakes, but the shipped markup and the real HUD.
class HUDParts final : public testkit::FakeVorlaneUIParts {
public:
    FileSource* GetFileSource() override { return DatabaseManager::Instance(); }
    std::unique_ptr<HUD> CreateHud() override
    {
        auto made = std::make_unique<BenchHUD>(EveryWindow());
        realHud = made.get();
        return made;
    }
    HUD* realHud = nullptr;
};

// An engine, a fake clock and the UI controller on the shipped markup, in a scratch folder for the logs,
// with the HUD page on the screen.
class HUDRig {
public:
    HUDRig()
    {
        ui = std::make_unique<VorlaneUI>(false, parts);
        ui->FindPopup("hud");
        hud = parts.realHud;
    }
    ~HUDRig() { ui.reset(); }

    bench_support::ShippedUIStage stage{"vl_bench_hudframe"};
    testkit::FakeTimerClock& clock = stage.clock;
    HUDParts parts;
    std::unique_ptr<VorlaneUI> ui;
    HUD* hud = nullptr;
};

// The HUD's per-frame cost: its tick and the game's frame step, with every window made.
void BM_HUDTickAndUpdate(benchmark::State& state)
{
    HUDRig rig;
    if (rig.hud == nullptr || rig.hud->GetPage() == nullptr) {
        state.SkipWithError("the HUD did not attach");
        return;
    }
    uint32_t now = 1000;
    for (auto _ : state) {
        now += 16;
        rig.hud->Tick(now);
        rig.hud->UpdateFrame(0.016f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HUDTickAndUpdate)->Unit(benchmark::kMicrosecond);

// The reference: the UI library's update and render of the same HUD page on the screen canvas.
void BM_UIManagerHUDPage(benchmark::State& state)
{
    HUDRig rig;
    ScreenCanvas canvas({800, 600});
    UIManager& manager = UIManager::Instance();
    for (auto _ : state) {
        rig.clock.ticks += 16;
        manager.Update();
        canvas.BeginFrame();
        manager.Render(canvas);
        canvas.Flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UIManagerHUDPage)->Unit(benchmark::kMicrosecond);

// A key hint asked for every frame while the player looks at a locker: the text looked up and formatted with
// the key's name, the hint rule, the message line set and its fade restarted, with the UI's frame between.
void BM_HUDKeyHintEachFrame(benchmark::State& state)
{
    HUDRig rig;
    if (rig.hud == nullptr || rig.hud->GetPage() == nullptr) {
        state.SkipWithError("the HUD did not attach");
        return;
    }
    UIManager& manager = UIManager::Instance();
    for (auto _ : state) {
        rig.clock.ticks += 16;
        manager.Update();
        rig.hud->ShowKeyHint("@LockerInfo", 0, 2.0f, false, false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HUDKeyHintEachFrame)->Unit(benchmark::kNanosecond);

// The reference: the UI's frame and the message line's text set to the same formatted text directly.
void BM_MessageTextSetEachFrame(benchmark::State& state)
{
    HUDRig rig;
    auto* info = rig.hud != nullptr && rig.hud->GetPage() != nullptr
                     ? static_cast<UIText*>(rig.hud->GetPage()->GetObjectFromPath("Info", UITypeText))
                     : nullptr;
    if (info == nullptr) {
        state.SkipWithError("the HUD has no message line");
        return;
    }
    UIManager& manager = UIManager::Instance();
    const UIString format = u"Press %s to open the locker";
    for (auto _ : state) {
        rig.clock.ticks += 16;
        manager.Update();
        info->SetLocalText(FormatTypedText(format, {UIString(u"E")}, 128));
        info->SetOpacity(1.0f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageTextSetEachFrame)->Unit(benchmark::kNanosecond);

// A player flying a flight vehicle, as the active items bar reads its three gauges every frame.
class MountedPlayer {
public:
    explicit MountedPlayer(HUDActiveItems& bar)
    {
        m_definitions.Define("soldier").Set("type", "avatar");
        m_definitions.Define("flyer")
            .Set("type", "flightvehicle")
            .Set("maxhealth", "100")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true");
        m_definitions.Define("game_properties");
        m_manager = std::make_unique<testkit::TestObjectManager>(m_definitions.Database());
        GameObject* soldier = m_manager->Create("soldier", 10);
        vehicle = static_cast<Vehicle*>(m_manager->Create("flyer", 11));
        if (soldier == nullptr || vehicle == nullptr || !vehicle->AddChild(soldier, 0))
            return;
        client = std::make_unique<testkit::GaugeClient>(vehicle);
        client->flightTopSpeed = 200.0f;
        client->flightMaxHeight = 300.0f;
        bar.SetPlayerObject(soldier);
        ready = bar.GetLayoutMode() == HUDActiveItems::kModeDriving;
    }
    // Moves the vehicle on: a new speed and height every frame.
    void Step(int frame)
    {
        const float speed = static_cast<float>(frame % 50);
        client->forwardSpeed = speed;
        client->velocity = {0.0f, speed, 0.0f};
        vehicle->SetPosition({0.0f, 0.0f, static_cast<float>(frame % 300)});
    }

    Vehicle* vehicle = nullptr;
    std::unique_ptr<testkit::GaugeClient> client;
    bool ready = false;

private:
    testkit::DefinitionsFixture m_definitions;
    std::unique_ptr<testkit::TestObjectManager> m_manager;
};

// The bar's per-frame cost for a mounted player: speedometer, altimeter and vehicle health.
void BM_MountedGauges(benchmark::State& state)
{
    HUDRig rig;
    HUDActiveItems* bar = rig.hud != nullptr ? rig.hud->GetActiveItems() : nullptr;
    if (bar == nullptr || bar->GetPage() == nullptr) {
        state.SkipWithError("the active items bar did not attach");
        return;
    }
    MountedPlayer player(*bar);
    if (!player.ready) {
        state.SkipWithError("the player is not flying");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        player.Step(++frame);
        bar->UpdateSpeedometer();
        bar->UpdateAltimeter();
        bar->UpdateVehicleHealth();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MountedGauges)->Unit(benchmark::kNanosecond);

// The reference: formatting and setting the same three texts on the same widgets every frame.
void BM_GaugeTextsSetEveryFrame(benchmark::State& state)
{
    HUDRig rig;
    UIPage* page = rig.hud != nullptr ? rig.hud->GetPage() : nullptr;
    auto* speed = page != nullptr ? static_cast<UIText*>(page->GetObjectFromPath(
                                        "ActiveItems.Vehicle.Speedometer.Speed", UITypeText))
                                  : nullptr;
    auto* speedometer =
        page != nullptr
            ? static_cast<UIPage*>(page->GetObjectFromPath("ActiveItems.Vehicle.Speedometer", UITypePage))
            : nullptr;
    auto* altimeter =
        page != nullptr ? static_cast<UIPage*>(page->GetObjectFromPath("Altimeter", UITypePage)) : nullptr;
    if (speed == nullptr || speedometer == nullptr || altimeter == nullptr) {
        state.SkipWithError("the gauge widgets are missing");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const int32_t value = frame % 50;
        speed->SetLocalText(FormatTypedText(u"%d KPH", {value * 4}, kHintTextUnits));
        speedometer->SetLocalTooltip(FormatTypedText(u"%3d%%", {value * 2}, kHintTextUnits));
        altimeter->SetLocalTooltip(
            FormatTypedText(u"%.1f m", {static_cast<float>(frame % 300)}, kHintTextUnits));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GaugeTextsSetEveryFrame)->Unit(benchmark::kNanosecond);

} // namespace
