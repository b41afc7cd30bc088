// The parts the running program gives the UI controller.
#include "vlclient/shell/ProgramVorlaneUIParts.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/HackRules.h"
#include "utils/AsciiCase.h"
#include "utils/FatalError.h"
#include "utils/LogSink.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/CreateCharacterUIPage.h"
#include "vlclient/frontend/CreditsUI.h"
#include "vlclient/frontend/HelpUI.h"
#include "vlclient/frontend/InstantActionUIPage.h"
#include "vlclient/frontend/KeyMapUIPage.h"
#include "vlclient/frontend/LoadingUIPage.h"
#include "vlclient/frontend/LoginUIPage.h"
#include "vlclient/frontend/SelectEmpireOfflineUI.h"
#include "vlclient/frontend/SelectEmpireUI.h"
#include "vlclient/frontend/SelectMissionOfflineUI.h"
#include "vlclient/frontend/SelectServerUIPage.h"
#include "vlclient/frontend/SplashScreenUI.h"
#include "vlclient/frontend/UICommands.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/frontend/WorldCharacterManagementUIPage.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/BeamballsOverlay.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/hud/HUDAlarm.h"
#include "vlclient/hud/HUDBugReport.h"
#include "vlclient/hud/HUDCSNewRequest.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDDamageDirection.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDFriends.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDGriefWarningDialog.h"
#include "vlclient/hud/HUDIndicatorDisplay.h"
#include "vlclient/hud/HUDMinimizeBar.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDOxygenWindow.h"
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSoldierManagement.h"
#include "vlclient/hud/HUDSoldierStatus.h"
#include "vlclient/hud/HUDSoulMarkPane.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDStatisticsPane.h"
#include "vlclient/hud/HUDStatusIcon.h"
#include "vlclient/hud/HUDTrainingZone.h"
#include "vlclient/hud/HUDVehicleIcons.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/hud/PerformancePane.h"
#include "vlclient/hud/PlayerStatistics.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/scripting/ClientScriptEngine.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/DirectInputJoystick.h"
#include "vlclient/shell/ProgramVorlaneGameParts.h"
#include "vlclient/shell/ProgramWorld.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitListPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlclient/social/HUDVoiceMacro.h"
#include "vlclient/terminals/CommandUplink.h"
#include "vlclient/terminals/HUDCSManagement.h"
#include "vlclient/terminals/HUDCertification.h"
#include "vlclient/terminals/HUDCorpse.h"
#include "vlclient/terminals/HUDEquipment.h"
#include "vlclient/terminals/HUDImplant.h"
#include "vlclient/terminals/HUDInventory.h"
#include "vlclient/terminals/HUDTrade.h"
#include "vlclient/terminals/HUDTrunk.h"
#include "vlclient/terminals/HUDVehicle.h"
#include "vlclient/terminals/HUDVehicleAccess.h"
#include "vlengine/WeatherManager.h"

// The engine is returned as the UIScriptEngine interface, so the UI controller works with the
// client's script engine without naming its class.
std::unique_ptr<UIScriptEngine> ProgramVorlaneUIParts::CreateScriptEngine()
{
    return std::make_unique<ClientScriptEngine>();
}

// The label goes in as an argument for "%s" and not as the format itself, so a percent sign in it
// is logged as plain text: "50% done" comes out unchanged.
void ProgramVorlaneUIParts::OnStartupStep(const char* label)
{
    LogWrite(LOG_INFO, "VorlaneUI", "Startup", "%s", label);
}

// Hands out a plain pointer to the shared joystick instance, which the caller must not delete.
// CreateKeyMapUI asks here too, so the key map page and the controller work with the same device
// object.
Joystick* ProgramVorlaneUIParts::GetJoystick()
{
    return DirectInputJoystick::Instance();
}

std::unique_ptr<CameraManager> ProgramVorlaneUIParts::CreateCameraManager()
{
    return std::make_unique<CameraManager>(GetObjectServices());
}

std::unique_ptr<UICommands> ProgramVorlaneUIParts::CreateUICommands(VorlaneUI& controller)
{
    UICommandServices services;
    // The commands get a way to ask for the mission script, not the script itself: the lookup runs
    // when the callback is called, so making the commands does not touch the script. The callback
    // captures this, so the commands must not call it once these parts are gone.
    services.missionScript = [this] { return GetMissionScript(); };
    return std::make_unique<UICommands>(controller, services);
}

// The HUD is made in two steps: HudClasses fills the table of window makers, and MakeHud checks
// the table and builds the HUD from it. A different table can go through the same check by calling
// MakeHud directly.
std::unique_ptr<HUD> ProgramVorlaneUIParts::CreateHud()
{
    return MakeHud(HudClasses());
}

// The table is taken by value because the HUD takes it over at the end. The check has to come
// before that move, since a moved-from table no longer says which makers were set. FirstMissing
// gives the name of a window without a maker, or null when the table is complete.
std::unique_ptr<HUD> ProgramVorlaneUIParts::MakeHud(HUDClasses classes)
{
    if (const char* missing = classes.FirstMissing()) {
        // The first literal is wrapped in std::string because two C strings cannot be joined with
        // +. Keeping the result in a named local keeps the c_str() pointer valid throughout the
        // FatalError call. For a missing name "x" the text ends with: no maker for its window "x".
        const std::string message =
            std::string("The HUD cannot start: it has no maker for its window \"") + missing + "\".";
        FatalError(message.c_str(), __FILE__, __LINE__);
        // Should FatalError return, the caller gets null and not a HUD that would call an empty
        // maker later on.
        return nullptr;
    }
    return std::make_unique<HUD>(std::move(classes));
}

// Fills the table with functions and makes no window itself; a window comes into being when its
// maker is called. The makers capture nothing, so the table depends neither on this object nor on
// a HUD that exists already: the HUD is passed in at the call. A window added to HUDClasses needs
// its maker here, or MakeHud refuses the table once FirstMissing reports it.
HUDClasses ProgramVorlaneUIParts::HudClasses()
{
    HUDClasses classes;
    classes.minimizeBar = [](HUD&) { return std::make_unique<HUDMinimizeBar>(); };
    // This window is built on the HUD's page and not on the HUD, and GetPage is read when the
    // maker runs. The HUD must therefore have its page before it calls this maker.
    classes.damageDirection = [](HUD& hud) { return std::make_unique<HUDDamageDirection>(hud.GetPage()); };
    classes.griefIndicator = [](HUD&) { return std::make_unique<HUDGriefIndicator>(); };
    classes.radarIcon = [](HUD&) { return std::make_unique<HUDRadarIcon>(); };
    classes.mosquitoIcon = [](HUD&) { return std::make_unique<HUDMosquitoIcon>(); };
    classes.crouchIcon = [](HUD&) { return std::make_unique<HUDCrouchIcon>(); };
    classes.rankPopup = [](HUD&) { return std::make_unique<HUDRankPopup>(); };
    classes.exclamation = [](HUD&) { return std::make_unique<HUDExclamation>(); };
    classes.indicatorDisplay = [](HUD& hud) { return std::make_unique<HUDIndicatorDisplay>(&hud); };
    classes.dragAndDrop = [](HUD& hud) { return std::make_unique<HUDDragAndDropManager>(hud); };
    classes.soldierStatus = [](HUD&) { return std::make_unique<HUDSoldierStatus>(); };
    classes.addSoulMark = [](HUD&) { return std::make_unique<HUDAddSoulMark>(); };
    classes.respawnMenu = [](HUD&) { return std::make_unique<HUDRespawnMenu>(); };
    classes.escapeMenu = [](HUD&) { return std::make_unique<HUDEscapeMenu>(); };
    classes.soldierManagement = [](HUD& hud) { return std::make_unique<HUDSoldierManagement>(&hud); };
    classes.shortcuts = [](HUD& hud) { return std::make_unique<HUDShortcutPage>(&hud); };
    classes.playerInterfaceMenu = [](HUD&) { return std::make_unique<HUDPlayerInterfaceMenu>(); };
    classes.activeItems = [](HUD& hud) { return std::make_unique<HUDActiveItems>(&hud); };
    classes.vehicleIcons = [](HUD&) { return std::make_unique<HUDVehicleIcons>(); };
    classes.griefWarningDialog = [](HUD&) { return std::make_unique<HUDGriefWarningDialog>(); };
    classes.trainingZone = [](HUD&) { return std::make_unique<HUDTrainingZone>(); };
    classes.avatarOxygen = [](HUD&) { return std::make_unique<HUDAvatarOxygen>(); };
    classes.vehicleOxygen = [](HUD&) { return std::make_unique<HUDVehicleOxygen>(); };
    classes.squadList = [](HUD&) { return std::make_unique<HUDSquadList>(); };
    classes.overheadMap = [](HUD&) { return std::make_unique<HUDOverheadMap>(); };
    classes.radar = [](HUD&) { return std::make_unique<HUDRadar>(); };
    classes.chat = [](HUD&) { return std::make_unique<HUDChat>(); };
    classes.voiceMacro = [](HUD&) { return std::make_unique<HUDVoiceMacro>(); };
    classes.soulMark = [](HUD&) { return std::make_unique<HUDSoulMarkPane>(); };
    classes.voiceInvitation = [](HUD&) { return std::make_unique<HUDVoiceInvitation>(); };
    classes.squadInvitation = [](HUD&) { return std::make_unique<HUDSquadInvitation>(); };
    classes.outfitInvitation = [](HUD&) { return std::make_unique<HUDOutfitInvitation>(); };
    classes.friends = [](HUD&) { return std::make_unique<HUDFriends>(); };
    classes.playerPane = [](HUD&) { return std::make_unique<HUDPlayerPane>(); };
    classes.outfitPane = [](HUD&) { return std::make_unique<HUDOutfitPane>(); };
    classes.outfitCreationPane = [](HUD&) { return std::make_unique<HUDOutfitCreationPane>(); };
    classes.outfitListPane = [](HUD&) { return std::make_unique<HUDOutfitListPane>(); };
    classes.alarm = [](HUD&) { return std::make_unique<HUDAlarm>(); };
    classes.csNewRequest = [](HUD&) { return std::make_unique<HUDCSNewRequest>(); };
    classes.csManagement = [](HUD&) { return std::make_unique<HUDCSManagement>(); };
    classes.bugReport = [](HUD&) { return std::make_unique<HUDBugReport>(); };
    classes.characterPane = [](HUD& hud) { return std::make_unique<HUDCharacterPane>(&hud); };
    classes.statisticsPane = [](HUD& hud) { return std::make_unique<HUDStatisticsPane>(&hud); };
    classes.performance = [](HUD&) { return std::make_unique<PerformancePane>(); };
    // From here to the end of the table the makers also take the game object that the window is
    // opened for: an avatar, a corpse, a container or a terminal. The pointer is passed on
    // untested, so whoever calls the maker has to supply an object that the window accepts.
    classes.inventory = [](HUD&, GameObject* avatar) { return std::make_unique<HUDInventory>(avatar); };
    classes.corpse = [](HUD&, GameObject* corpse) { return std::make_unique<HUDCorpse>(corpse); };
    classes.trunk = [](HUD&, GameObject* container) { return std::make_unique<HUDTrunk>(container); };
    classes.equipment = [](HUD&, GameObject* terminal) { return std::make_unique<HUDEquipment>(terminal); };
    classes.certification = [](HUD&, GameObject* terminal) {
        return std::make_unique<HUDCertification>(terminal);
    };
    classes.implant = [](HUD&, GameObject* terminal) { return std::make_unique<HUDImplant>(terminal); };
    classes.vehicleTerminal = [](HUD&, GameObject* terminal) { return std::make_unique<HUDVehicle>(terminal); };
    // The trade window is the one maker with two objects. Both have the same type, so the compiler
    // will not notice a swap: the player comes first, the other party second.
    classes.trade = [](HUD&, GameObject* player, GameObject* other) {
        return std::make_unique<HUDTrade>(player, other);
    };
    // The object passed here is the avatar and not the vehicle, although the window is about
    // vehicle access.
    classes.vehicleAccess = [](HUD&, GameObject* avatar) {
        return std::make_unique<HUDVehicleAccess>(avatar);
    };
    return classes;
}

std::unique_ptr<VorlaneFirstPerson> ProgramVorlaneUIParts::CreateFirstPerson(bool startFlag)
{
    return std::make_unique<VorlaneFirstPerson>(startFlag);
}

std::unique_ptr<FadeOverlay> ProgramVorlaneUIParts::CreateFadeOverlay()
{
    return std::make_unique<BeamballsOverlay>();
}

// The game is given the m_gameParts member, not a fresh set of parts. Those parts live as long as
// this object does, so the game must not use them after it is gone.
std::unique_ptr<VorlaneGame> ProgramVorlaneUIParts::CreateGame()
{
    return std::make_unique<VorlaneGame>(m_gameParts);
}

// Makes the world connection and tells it where incoming messages go. The game and the HUD are
// looked up through the current controller, so they should exist before this runs; whatever is
// absent at this moment goes in as a null target. Targets that belong to neither of them are set
// in any case.
std::unique_ptr<VlComm> ProgramVorlaneUIParts::CreateVlComm()
{
    auto comm = std::make_unique<VlComm>();
    WorldMessageTargets targets;
    // The controller under construction is already the current one.
    if (VorlaneUI* ui = VorlaneUI::Get()) {
        // The pointers are read once, at this moment. A game, HUD or manager made afterwards does
        // not show up in these targets by itself. The tests further down also read the game and
        // HUD fields when there is no controller, so both fields must start out null.
        targets.game = ui->GetGame();
        targets.hud = ui->GetHud();
        // The managers are reached through the game, so without a game they are null as well. With
        // a game that has no outfit manager yet, only this field is null and the others are filled
        // as usual.
        targets.outfits = targets.game != nullptr ? targets.game->GetOutfitManager() : nullptr;
        targets.battlePlans = targets.game != nullptr ? targets.game->GetBattlePlanManager() : nullptr;
    }
    // Squad replies, member events and states go to the game's squad manager.
    targets.squads = targets.game != nullptr ? targets.game->GetSquadManager() : nullptr;
    // The zone data is made once, over the game's objects, and shown on the HUD.
    ClientZoneDataManager::SetObjectManager(targets.game != nullptr ? targets.game->GetObjectManager()
                                                                    : nullptr);
    // Instance is called after SetObjectManager so that, if this call is the one that makes the
    // zone data, the object manager is already in place.
    targets.zoneData = ClientZoneDataManager::Instance();
    // This call is made even without a HUD, and the zone data is then given null. The pointer from
    // Instance is used untested, so Instance has to return an object.
    targets.zoneData->SetHud(targets.hud);
    // One condition covers two gaps: no HUD at all, and a HUD that has no overhead map. In either
    // case the map step is skipped and the zone data still becomes a target.
    if (HUDOverheadMap* map = targets.hud != nullptr ? targets.hud->GetOverheadMap() : nullptr)
        map->SetZoneData(targets.zoneData);
    // From here on the targets are shared instances that do not hang on the game or the HUD, so
    // they are set even when both are null. They are borrowed pointers: the connection must not
    // delete them.
    targets.weather = GetWeather();
    targets.hackRules = &ObjectHackRules::Instance();
    targets.friends = FriendsList::Instance();
    targets.statistics = &PlayerStatistics::Instance();
    // The uplink's answers and revealed positions go to the process's uplink, over the HUD's map.
    targets.uplink = &CommandUplink::Instance();
    // The targets are handed over after the last field is filled and before the connection is
    // returned, so the caller does not receive a connection that still lacks them.
    comm->SetTargets(targets);
    return comm;
}

WeatherManager* ProgramVorlaneUIParts::GetWeather()
{
    return WeatherManager::Instance();
}

std::unique_ptr<LoginUI> ProgramVorlaneUIParts::CreateLogin()
{
    return std::make_unique<LoginUIPage>();
}

std::unique_ptr<SelectServerUI> ProgramVorlaneUIParts::CreateSelectServer()
{
    return std::make_unique<SelectServerUIPage>();
}

std::unique_ptr<HelpUI> ProgramVorlaneUIParts::CreateHelp()
{
    return std::make_unique<HelpUI>();
}

// The options page gets a callback with which it can make a key map page when it wants one, so
// none is built here. Each call makes a new page that belongs to the caller. The callback captures
// this, which ties its use to the lifetime of these parts.
std::unique_ptr<VideoOptionsUI> ProgramVorlaneUIParts::CreateVideoOptions()
{
    VideoOptionsServices services;
    services.makeKeyMapUI = [this] { return CreateKeyMapUI(); };
    return std::make_unique<VideoOptionsUI>(std::move(services));
}

std::unique_ptr<KeyMapUI> ProgramVorlaneUIParts::CreateKeyMapUI()
{
    return std::make_unique<KeyMapUIPage>(GetJoystick());
}

// The page is held under its concrete type until the zone table is set, and only the return turns
// it into the interface pointer. The caller thus gets a page that already has its table. The table
// is the shared instance and stays outside the page's ownership.
std::unique_ptr<WorldCharacterManagementUI> ProgramVorlaneUIParts::CreateCharacterManagement()
{
    auto page = std::make_unique<WorldCharacterManagementUIPage>();
    page->SetZoneTable(&ZoneTable::Instance());
    return page;
}

std::unique_ptr<CreateCharacterUI> ProgramVorlaneUIParts::CreateCreateCharacter()
{
    return std::make_unique<CreateCharacterUIPage>();
}

std::unique_ptr<InstantActionUI> ProgramVorlaneUIParts::CreateInstantAction()
{
    return std::make_unique<InstantActionUIPage>();
}

// Finds the loader extension for a widget tag that the client adds to the UI files. Letter case
// does not matter: if a tag constant were "Abc", then "ABC" and "abc" would both find it. The
// tests run in order and the first match wins, so a new tag must differ from the others by more
// than case. The extensions belong to their widget classes, and the caller must not delete them.
UILoaderExtension* ProgramVorlaneUIParts::GetWidgetExtension(std::string_view tag)
{
    if (AsciiEqualsNoCase(tag, GameObjectView::kTag))
        return &GameObjectView::LoaderExtension();
    if (AsciiEqualsNoCase(tag, OverheadMap::kTag))
        return &OverheadMap::LoaderExtension();
    if (AsciiEqualsNoCase(tag, WeatherOverlay::kTag))
        return &WeatherOverlay::LoaderExtension();
    // Null is the normal answer for a tag that is none of these three, so the caller has to test
    // the result before using it.
    return nullptr;
}

std::unique_ptr<PageHandler> ProgramVorlaneUIParts::CreateSelectEmpire()
{
    return std::make_unique<SelectEmpireUI>();
}

std::unique_ptr<PageHandler> ProgramVorlaneUIParts::CreateSelectEmpireOffline()
{
    return std::make_unique<SelectEmpireOfflineUI>();
}

// As with the character management page, the zone table is set before the page leaves as a plain
// PageHandler, since the caller then no longer sees its concrete type.
std::unique_ptr<PageHandler> ProgramVorlaneUIParts::CreateSelectMissionOffline()
{
    auto page = std::make_unique<SelectMissionOfflineUI>();
    page->SetZoneTable(&ZoneTable::Instance());
    return page;
}

std::unique_ptr<PageHandler> ProgramVorlaneUIParts::CreateSplashScreen()
{
    return std::make_unique<SplashScreenUI>();
}

std::unique_ptr<LoadingUI> ProgramVorlaneUIParts::CreateLoading()
{
    return std::make_unique<LoadingUIPage>();
}

std::unique_ptr<PageHandler> ProgramVorlaneUIParts::CreateCredits()
{
    return std::make_unique<CreditsUI>();
}

// Ownership of the world goes to the caller, while m_world keeps a plain pointer to it for
// GetWorldEngine and GetWorldHost. That pointer may be used only as long as the caller keeps the
// world alive. A second call points m_world at the newer world.
std::unique_ptr<VorlaneEngine> ProgramVorlaneUIParts::CreateWorld()
{
    auto world = std::make_unique<ProgramWorld>(Engine3d::Get(), ClientOptions::Global());
    // The pointer has to be taken before the return, which moves the world out of the local and
    // leaves nothing to read. It is kept as a ProgramWorld because the two getters below call
    // methods on that type.
    m_world = world.get();
    return world;
}

// The engine seam belongs to the world made by CreateWorld and is asked for anew on each call.
// While m_world is null the answer is null, so callers that may run before the world is made must
// test it.
WorldEngine* ProgramVorlaneUIParts::GetWorldEngine()
{
    return m_world != nullptr ? m_world->GetWorldEngine() : nullptr;
}

// Follows the same rule as GetWorldEngine: null while m_world is null, otherwise whatever the
// recorded world gives at the time of the call.
WorldHost* ProgramVorlaneUIParts::GetWorldHost()
{
    return m_world != nullptr ? m_world->GetWorldHost() : nullptr;
}

// The callback set up in CreateUICommands ends here, so the UI commands and direct callers reach
// the same shared script. The pointer is borrowed and must not be deleted.
MissionScript* ProgramVorlaneUIParts::GetMissionScript()
{
    return MissionScript::Instance();
}
