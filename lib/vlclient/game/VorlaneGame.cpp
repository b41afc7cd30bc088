// The game controller's life: the singleton, construction and Initialize, teardown and the session reset, its
// connection events, accessors, input hook and console commands.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectNetMessageInterpreter.h"
#include "messages/CharacterMessages.h"
#include "physics/PhysicsFactory.h"
#include "utils/IdPool.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/comm/CommFrontEnd.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/comm/VorlaneUIFrontEnd.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/NewsReader.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/RaytraceQueries.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDAddSoulMark.h"
#include "vlclient/hud/HUDAlarm.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDOutfitInvitation.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDSoulMarkPane.h"
#include "vlclient/hud/HUDSquadInvitation.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDVoiceInvitation.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/hud/PerformancePane.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/NameLabelCanvas.h"
#include "vlclient/objects/SplashHitTester.h"
#include "vlclient/objects/VehicleZoneTracker.h"
#include "vlclient/shell/MusicManager.h"
#include "vlclient/shell/ViewState.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/VoiceClient.h"
#include "vlclient/terminals/HUDCSManagement.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Builds the game controller, wires its managers together and takes them down again, and in
// between turns connection events, input and console commands into session changes. The
// constructor registers the console tokens and runs Initialize, which makes the managers from the
// parts; the destructor releases what depends on the object manager before the manager itself.
// ResetSession empties the session but keeps the managers, and the failure and close events of the
// world connection run it before the front end is told. Objects are held as raw pointers, so
// registrations and pointers have to be dropped before the object manager lets the objects go.
VorlaneGame* VorlaneGame::s_instance = nullptr;
// Read only when Instance has to build a controller; one that exists keeps its own reference to
// the parts it was made with.
VorlaneGameParts* VorlaneGame::s_parts = nullptr;
// True only for a controller made by Instance, which is the one Destroy may delete; a controller
// built by its owner stays the owner's to delete.
bool VorlaneGame::s_ownedBySingleton = false;

namespace {

constexpr const char* kCategory = "VorlaneGame";

// The constructor binds these ids to console words and CommandCallback switches on them, so a new
// command needs a change in both places.
enum CommandId {
    kCommandCurrent = 0,
    kCommandGetCurrent = 1,
    kCommandLoadMap = 2,
    kCommandBail = 3,
    kCommandLaunchDropPod = 4,
    kCommandDismountDropPod = 5,
    kCommandHideMap = 6,
};

uint32_t NowMs()
{
    // The 32-bit millisecond count wraps after about 49.7 days.
    return Timer::Instance()->GetMilliseconds();
}

// The HUD as the character leaves it: besides the session's panes and exclusive windows (which the session's
// reset closed), the windows of his squad, invitations, respawn, menus and map close and his chat is emptied,
// so that nothing of his shows to the next character.
void EndHudSession(HUD& hud)
{
    // A HUD may lack some of these windows, so each pointer is tested before it is hidden.
    for (HUDWindow* window : std::initializer_list<HUDWindow*>{
             hud.GetSquadList(), hud.GetSquadInvitation(), hud.GetOutfitInvitation(),
             hud.GetVoiceInvitation(), hud.GetRespawnMenu(), hud.GetRankPopup(), hud.GetEscapeMenu(),
             hud.GetSoulMark(), hud.GetAddSoulMark(), hud.GetCSManagement(), hud.GetCSNewRequest(),
             hud.GetAlarm(), hud.GetGriefWarningDialog(), hud.GetOverheadMap()})
        if (window != nullptr)
            window->Hide();
    if (HUDChat* chat = hud.GetChat())
        chat->EndSession();
}

} // namespace

VorlaneGame* VorlaneGame::Instance()
{
    // The result of new is not kept here because the constructor stores itself in s_instance. It
    // also clears the ownership flag, so the flag can only be set after construction.
    if (s_instance == nullptr && s_parts != nullptr) {
        new VorlaneGame(*s_parts);
        s_ownedBySingleton = true;
    }
    return s_instance;
}

void VorlaneGame::Destroy()
{
    // The destructor clears s_instance and the flag, so a second call does nothing and a later
    // Instance can build a new controller.
    if (s_instance != nullptr && s_ownedBySingleton)
        delete s_instance;
}

void VorlaneGame::SetInstanceParts(VorlaneGameParts* parts)
{
    s_parts = parts;
}

// Leaves m_hasSession false, which makes the connection events skip their session steps and only
// tell the front end.
VorlaneGame::VorlaneGame(StandIn, VorlaneGameParts& parts) : m_parts(parts)
{
}

VorlaneGame::VorlaneGame(VorlaneGameParts& parts) : m_parts(parts), m_hasSession(true)
{
    // Set before Initialize runs, so code called during construction already finds this controller
    // through Get, with its managers still partly unmade. A second controller built beside a
    // living one does not replace it.
    if (s_instance == nullptr) {
        s_instance = this;
        s_ownedBySingleton = false;
    }
    m_parts.StartupStep("Start VorlaneGame Construction");
    AddToken(InternedName("vlc_current"), kCommandCurrent);
    AddToken(InternedName("vlc_getcurrent"), kCommandGetCurrent);
    // Shares its id with vlc_getcurrent, so both words give the same answer.
    AddToken(InternedName("whoami"), kCommandGetCurrent);
    AddToken(InternedName("vlc_loadmap"), kCommandLoadMap);
    AddToken(InternedName("vlc_bail"), kCommandBail);
    AddToken(InternedName("vlc_launchdroppod"), kCommandLaunchDropPod);
    AddToken(InternedName("vlc_dismountdroppod"), kCommandDismountDropPod);
    AddToken(InternedName("vlc_hidemap"), kCommandHideMap);
    m_parts.StartupStep("Got VorlaneUI");
    m_parts.StartupStep("Get VorlaneEngine");
    m_parts.StartupStep("Get VorlaneStringMap");
    m_parts.StartupStep("Init Clock");
    m_nextReportMs = NowMs();
    m_parts.StartupStep("Get Physics Factory");
    // Has to be fetched before Initialize, which hands the factory its game context.
    m_physicsFactory = m_parts.GetPhysicsFactory();
    m_parts.StartupStep("VorlaneGame: Initialize");
    // The controller runs without the managers it could not make; the log says which are missing.
    if (!Initialize())
        LogWrite(LOG_INFO, "VorlaneGame", "VorlaneGame()",
                 "Not every manager was made (objects %d, name labels %d, registry %d, index %d, voice %d, "
                 "squads %d, outfits %d, battle plans %d, news %d)",
                 m_objectManager != nullptr, m_nameLabels != nullptr, m_objectRegistry != nullptr,
                 m_objectIndex != nullptr, m_voice != nullptr, m_squads != nullptr, m_outfits != nullptr,
                 m_battlePlans != nullptr, m_news != nullptr);
    // Comes after Initialize, and also runs when some managers could not be made.
    if (MusicManager* music = m_parts.GetMusic())
        music->Resume();
}

bool VorlaneGame::Initialize()
{
    // Collects failures without stopping, so a missing manager does not keep the later ones from
    // being made.
    bool made = true;
    m_scheduler = std::make_unique<EventScheduler>(NowMs());
    m_objectManager = m_parts.CreateObjectManager();
    made = made && m_objectManager != nullptr;
    if (m_objectManager != nullptr && m_objectManager->Initialize()) {
        if (m_scheduler != nullptr) {
            // Registration stops at the first event the manager refuses; the events after it are
            // then not observed.
            for (int32_t eventId : kManagerEvents) {
                if (!m_objectManager->StartObservingEvent(this, eventId))
                    break;
            }
        }
        // The interpreter gets a plain pointer to the object manager, so it must be destroyed
        // first, as the destructor does.
        m_netInterpreter = std::make_unique<GameObjectNetMessageInterpreter>(m_objectManager.get());
        m_nameLabels = m_parts.CreateNameLabels(*m_objectManager);
        m_objectRegistry = m_parts.CreateObjectRegistry();
        m_objectIndex = m_parts.CreateObjectIndex(*m_objectManager);
        made = made && m_objectRegistry != nullptr && m_objectIndex != nullptr;
        // "made" stands last so that the labels are initialised even after an earlier failure;
        // placed first, it would short-circuit the call.
        made = m_nameLabels != nullptr && m_nameLabels->Initialize() && made;
    }
    m_idPool = std::make_unique<IdPool>(kIdPoolBase, kIdPoolCount, false);
    m_trackedProjectiles.clear();
    // The factory receives a pointer to a member of this controller, which the destructor has to
    // withdraw.
    if (m_physicsFactory != nullptr)
        m_physicsFactory->SetGameContext(&m_physicsContext);
    m_localProjectileIds = std::make_unique<IdPool>(kLocalProjectileBase, kLocalProjectileCount, false);
    CreateVoiceClient(m_parts.GetWindowHandle(), m_parts.GetVoiceClientSetup());
    // The voice client belongs to the process, so only a plain pointer is kept; it is null when
    // none could be made.
    m_voice = VoiceClient::Instance();
    m_squads = m_parts.CreateSquadManager();
    if (m_squads != nullptr)
        m_squads->BindSquadList();
    m_outfits = m_parts.CreateOutfitManager();
    if (m_outfits != nullptr)
        m_outfits->Initialize();
    m_battlePlans = m_parts.CreateBattlePlanManager();
    if (m_battlePlans != nullptr)
        m_battlePlans->Initialize();
    m_news = m_parts.CreateNewsReader();
    if (m_news != nullptr)
        m_news->Load();
    made = made && m_voice != nullptr && m_squads != nullptr && m_outfits != nullptr &&
           m_battlePlans != nullptr && m_news != nullptr;
    ClearTrackedTarget();
    m_hitMarkerEmpire = -1;
    m_hitMarkerTime = 0.0f;
    return made;
}

VorlaneGame::~VorlaneGame()
{
    // The controller is itself the callback of its ray queries, so they are cancelled before the
    // state they would report into is gone.
    CancelRaytraces(this);
    // The interpreter, the name labels and the index were made from the object manager and go
    // while it still exists.
    m_netInterpreter.reset();
    m_nameLabels.reset();
    m_objectRegistry.reset();
    m_objectIndex.reset();
    // The vehicles outlive this loop but the controller does not: their report timers are set back
    // to -1 and the deletion events stopped while the object manager still holds them.
    for (ClientGameObject* vehicle : m_reportedVehicles) {
        vehicle->SetSubstateReportTime(-1.0f);
        StopObserving(GameObjectOf(vehicle), kEventObjectDeleted);
    }
    m_reportedVehicles.clear();
    if (m_objectManager != nullptr) {
        for (int32_t eventId : kManagerEvents)
            m_objectManager->StopObservingEvent(this, eventId);
        // Needs the objects alive, so it precedes Shutdown and the release of the manager.
        StopObservingAllObjects();
        m_objectManager->Shutdown();
        m_objectManager.reset();
    }
    // The scheduled events name this controller as their owner and are cancelled while the
    // scheduler still exists.
    CancelAll();
    m_scheduler.reset();
    m_idPool.reset();
    m_localProjectileIds.reset();
    m_trackedProjectiles.clear();
    m_news.reset();
    m_squads.reset();
    m_outfits.reset();
    m_battlePlans.reset();
    // Deletes the process's voice client only if it is still the one this controller took; one
    // made since then is left alone.
    if (m_voice != nullptr && VoiceClient::Instance() == m_voice)
        DestroyVoiceClient();
    m_voice = nullptr;
    // The context is a member of this controller, so the factory would otherwise keep a dangling
    // pointer.
    if (m_physicsFactory != nullptr)
        m_physicsFactory->SetGameContext(nullptr);
    // The continent's water goes with the game that loaded it: a later game reads its own map's, even one
    // of the same name.
    WaterHeightManager::Instance() = WaterHeightManager{};
    // A controller that did not become the singleton leaves the pointer to the other one
    // untouched.
    if (s_instance == this) {
        s_instance = nullptr;
        s_ownedBySingleton = false;
    }
}

void VorlaneGame::ResetSession()
{
    // Objects waiting out their removal delay are removed at once. The entry is popped before
    // RemoveObject runs, so nothing that call sets off can find it in the list again.
    while (!m_pendingRemovals.empty()) {
        GameObject* object = m_pendingRemovals.back().object;
        m_pendingRemovals.pop_back();
        // Ends the deletion watch first, so the controller is not called back for a removal it
        // makes itself.
        StopObservingRemoval(object);
        if (m_objectManager != nullptr)
            m_objectManager->RemoveObject(object, true);
    }
    ClearTrackedTarget();
    m_hitMarkerEmpire = -1;
    m_hitMarkerTime = 0.0f;
    if (m_objectIndex != nullptr) {
        m_currentRegion = 0;
        m_objectIndex->Clear();
    }
    // Who the controller follows goes before the objects do, so no registration outlives its object.
    if (m_current != nullptr || m_player != nullptr)
        StopObservingAllObjects();
    // Registers for the manager-wide events again; unlike in Initialize, a refused event does not
    // end the loop.
    if (m_objectManager != nullptr) {
        for (int32_t eventId : kManagerEvents)
            m_objectManager->StartObservingEvent(this, eventId);
    }
    // These pointers own nothing and refer to objects the manager's Reset below gives up, so they
    // are cleared first.
    m_current = nullptr;
    m_player = nullptr;
    m_useTarget = nullptr;
    m_doorInRange = nullptr;
    m_currentWarpgate = nullptr;
    m_currentWarpZone = nullptr;
    m_noDestinationShown = false;
    m_doorControl.Forget();
    m_trackedProjectiles.clear();
    m_projectileReports.clear();
    m_reportedVehicles.clear();
    // The map is keyed by weapon pointers. Cancelling before the clear keeps a delayed shot from
    // coming due for a weapon of the old session.
    for (auto& [weapon, event] : m_delayedFires) {
        if (m_scheduler != nullptr)
            m_scheduler->Cancel(event);
    }
    m_delayedFires.clear();
    if (m_nameLabels != nullptr)
        m_nameLabels->Reset();
    // Runs after the controller's own pointers, registrations and labels are cleared, because the
    // objects go here.
    if (m_objectManager != nullptr)
        m_objectManager->Reset();
    if (m_physicsFactory != nullptr)
        m_physicsFactory->Reset();
    if (HUD* hud = m_parts.GetHud()) {
        if (HUDOverheadMap* map = hud->GetOverheadMap()) {
            // The deployed equipment's markers of the zone left behind.
            for (int32_t layer = 0; layer <= 5; ++layer)
                if (OHI_UIOverlayLayer* equipment = map->GetEquipmentLayer(m_zoneId, layer))
                    equipment->DeleteChildren();
        }
        hud->Reset();
    }
    m_parts.ResetWorldViews();
    // Guids and pointers collected for detection belong to the old session; kept, they could be
    // matched with unrelated objects of the next one.
    m_visibleGuids.clear();
    m_blockedGuids.clear();
    m_detected.clear();
    m_sightCandidates.clear();
    m_probePending = false;
    m_mountZone = m_mountPoint = m_seatCandidate = nullptr;
    // The largest float stands for "nothing found", so any real distance compares as nearer.
    m_mountDistance = std::numeric_limits<float>::max();
    m_interactionTarget = nullptr;
    m_serviceBuilding = nullptr;
}

// Connection events.

CommFrontEnd* VorlaneGame::DefaultFrontEnd()
{
    // Also the initial value of m_frontEnd, which together with SetFrontEnd's fallback keeps that
    // pointer non-null; the events below use it without a test.
    return &VorlaneUIFrontEnd::Instance();
}

void VorlaneGame::SetFrontEnd(CommFrontEnd* frontEnd)
{
    m_frontEnd = frontEnd ? frontEnd : DefaultFrontEnd();
}

void VorlaneGame::OnLoginConnectionOpened()
{
    // The controller starts out offline; this switches OnDropPodLaunch, for one, from the console
    // path to the server path.
    m_offline = false;
    m_frontEnd->OnLoginConnected();
}

void VorlaneGame::ShowServerSelection()
{
    m_frontEnd->ShowSelectServer();
}

void VorlaneGame::OnLoginConnectFailed()
{
    m_frontEnd->OnLoginConnectFailed();
}

void VorlaneGame::OnLoginConnecting(int32_t attempt)
{
    m_frontEnd->ShowConnectProgress(attempt);
}

void VorlaneGame::OnLoginConnectionClosed(bool quit)
{
    m_frontEnd->OnLoginDisconnected(quit);
}

void VorlaneGame::ShowTransferFailed(std::string_view key)
{
    if (m_hasSession)
        ResetSession();
    m_frontEnd->ShowSelectServerError(key);
}

void VorlaneGame::OnWorldConnectionOpened()
{
    m_frontEnd->OnWorldConnecting();
}

void VorlaneGame::OnWorldConnectFailed(std::string_view key)
{
    if (m_hasSession)
        ResetSession();
    m_frontEnd->ShowSelectServerError(key);
}

void VorlaneGame::OnWorldConnectionClosed(bool userRequested)
{
    // The social managers are reset first, then the zone and the objects, and last the
    // announcement, the HUD and the world's state. The front end and the music below are told in
    // either case, after the session has ended.
    if (m_hasSession) {
        if (m_squads != nullptr)
            m_squads->ResetSquad();
        if (m_outfits != nullptr)
            m_outfits->Reset();
        if (m_battlePlans != nullptr)
            m_battlePlans->Reset();
        SetZone("");
        ResetSession();
        // ResetSession does not clear this, since it also runs for map loads. Clearing it here
        // lets the same zone be announced again after a new connection.
        m_announcedZone.clear();
        // The character's chat and windows go with his session, and the world's state with the world.
        if (HUD* hud = m_parts.GetHud())
            EndHudSession(*hud);
        if (ClientZoneDataManager* zones = m_parts.GetZoneData())
            zones->ForgetWorldState();
    }
    m_frontEnd->OnWorldDisconnected(userRequested);
    if (MusicManager* music = m_parts.GetMusic())
        music->LeaveZone();
}

void VorlaneGame::SetZone(const std::string& zoneName)
{
    m_zoneName = zoneName;
    // Id and sanctuary flag are derived from the name in one place so that the three agree. This
    // also overwrites a flag set by MarkShuttleFacilities.
    m_zoneId = m_parts.GetZoneId(zoneName);
    m_inSanctuary = IsSanctuaryZone(m_zoneId);
}

// Accessors.

ClientGameObject* VorlaneGame::GetControlledObject()
{
    return m_current;
}

GameObject* VorlaneGame::GetPlayerObject()
{
    // Works from m_current rather than m_player: while the controlled object is no avatar, or
    // there is none, the result is null. A non-null result therefore proves that m_current is set,
    // which the console commands rely on.
    GameObject* object = GameObjectOf(m_current);
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) ? object : nullptr;
}

bool VorlaneGame::IsPlayerDeadOrWaiting()
{
    // The flags decide first, so a waiting player counts even when no avatar exists. Without the
    // flags and without an avatar the answer is false.
    if (m_deadStateFlag || m_waitingRespawn)
        return true;
    GameObject* avatar = GameObjectOf(m_player);
    return avatar != nullptr && avatar->mHealth <= 0.0f;
}

bool VorlaneGame::AreHintsSuppressed()
{
    // A queued load counts as pending until its request is gone, so hints stay off through all its
    // steps.
    return IsPlayerDeadOrWaiting() || IsMapLoadPending();
}

bool VorlaneGame::IsOffline()
{
    return m_offline;
}

bool VorlaneGame::IsHeld()
{
    return m_held;
}

void VorlaneGame::RenderObjects(const ViewState& view, float seconds)
{
    // Kept for DrawNameplates, which takes no time of its own and so has to run after this call in
    // the frame.
    m_viewSeconds = seconds;
    // The scope object times until the function returns; it needs a name, since an unnamed
    // temporary would end at once.
    const PerformanceScope timing(GetPerformancePane(), PerformancePane::kEngine3d);
    if (m_objectManager != nullptr)
        m_objectManager->RenderObjects(view.position, seconds, m_current, m_parts.IsFreeCamera());
}

void VorlaneGame::DrawNameplates()
{
    if (m_nameLabels != nullptr)
        m_nameLabels->Draw(m_player, m_viewSeconds, true);
}

ClientGameObject* VorlaneGame::ClientOf(GameObject* object) const
{
    // Both conversions pass null through, which lets callers chain lookups and test only the final
    // result.
    return object != nullptr ? object->mClientObject : nullptr;
}

GameObject* VorlaneGame::GameObjectOf(ClientGameObject* object) const
{
    return object != nullptr ? object->GetGameObject() : nullptr;
}

ClientGameObject* VorlaneGame::CreateLocalObject(const char* className, const Vector3d& position,
                                                 const EulerAngles16& orientation, uint32_t /*flags*/)
{
    if (m_objectManager == nullptr || className == nullptr)
        return nullptr;
    // An object that could not be created comes back as null through ClientOf.
    return ClientOf(m_objectManager->CreateClientOnlyObject(InternedName(className), position, orientation));
}

void VorlaneGame::DeleteLocalObject(ClientGameObject* object)
{
    // The manager removes game objects, so the client object is first mapped to its own; null ends
    // the call quietly.
    GameObject* generic = GameObjectOf(object);
    if (m_objectManager != nullptr && generic != nullptr)
        m_objectManager->RemoveObject(generic, true);
}

ClientGameObject* VorlaneGame::GetObjectByGuid(uint16_t guid)
{
    return m_objectManager != nullptr ? ClientOf(m_objectManager->GetObject(guid)) : nullptr;
}

void VorlaneGame::GetAllClientObjects(std::vector<ClientGameObject*>& objects) const
{
    // Results are appended to the caller's vector, which is not cleared first.
    if (m_objectManager == nullptr)
        return;
    // The guids in use only: a walk costs the objects there are, not the guid range.
    m_objectManager->GetObjectsByGuid().ForEach([&objects](GameObject* object) {
        // Game objects without a client side are skipped, so the caller gets no null entries.
        if (object->mClientObject != nullptr)
            objects.push_back(object->mClientObject);
    });
}

PhysicsOwner* VorlaneGame::PhysicsContext::GetControlledObject()
{
    return m_game.m_current != nullptr ? m_game.m_current->GetPhysicsOwner() : nullptr;
}

PhysicsOwner* VorlaneGame::PhysicsContext::OwnerOfSpherePack(void* value)
{
    // A cast from void* adjusts nothing, so the stored word must be exactly a ClientGameObject
    // pointer and not a pointer to one of its bases.
    return value != nullptr ? static_cast<ClientGameObject*>(value)->GetPhysicsOwner() : nullptr;
}

// Input.

void VorlaneGame::ProcessInput(KeyMapManager& keyMaps)
{
    if (m_player != nullptr) {
        // Comparing the movement state around the controls detects a change. Zeroing the report
        // time then makes the next report due at once instead of after the rest of its 250 ms
        // period.
        const uint32_t before = m_player->GetMovementState();
        m_player->ProcessControls(keyMaps);
        if (m_player->GetMovementState() != before)
            m_nextReportMs = 0;
    }
    // Outside the player test, so voice transmission also works without an avatar.
    UpdateVoiceTransmit(keyMaps.IsActionDown(kActionVoiceTransmit),
                        keyMaps.WasActionDown(kActionVoiceTransmit));
}

void VorlaneGame::UpdateVoiceTransmit(bool down, bool wasDown)
{
    // Only a change acts: down now and not before starts, the reverse stops, and a key held over
    // many frames does nothing more.
    if (m_voice == nullptr || down == wasDown)
        return;
    if (down)
        m_voice->StartTransmit();
    else
        m_voice->StopTransmit();
}

void VorlaneGame::OnActionPressed(int32_t action)
{
    // The player's actions live with the other player actions (VorlaneGameActions.cpp).
    HandleActionKey(action);
}

// Console commands.

void VorlaneGame::Trace(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 4,095 characters and the terminating zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_parts.Trace(text);
}

void VorlaneGame::Log(const char* category, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s", so percent signs in it are not read as formats again.
    LogWrite(LOG_ERROR, category, "VLGame", "%s", text);
}

void VorlaneGame::CommandCallback(int id, const std::vector<std::string>& args)
{
    switch (id) {
    case kCommandCurrent:
        // args[0] is the command word itself, so two entries mean one argument.
        if (args.size() != 2) {
            Trace("Usage: vlc_current <guid>\n");
            return;
        }
        // Only the low 16 bits count: "70000" selects guid 4464. Text that is not a number gives
        // 0.
        SetPlayerObject(static_cast<uint16_t>(std::strtol(args[1].c_str(), nullptr, 10) & 0xffff));
        return;
    case kCommandGetCurrent: {
        GameObject* object = GameObjectOf(m_current);
        if (object == nullptr)
            Trace("You are a free camera with no Guid\n");
        else if (object->mParent != nullptr)
            Trace("You are a parented instance with Guid %d, parent Guid %d\n", object->GetGuid(),
                  object->mParent->GetGuid());
        else
            Trace("You are an instance with Guid %d\n", object->GetGuid());
        return;
    }
    case kCommandLoadMap: {
        if (args.size() != 2 && args.size() != 3) {
            Trace("usage: vlc_loadmap <mapname> [zonename]\n");
            return;
        }
        const std::string& map = args[1];
        const bool training = std::strstr("map14", map.c_str()) != nullptr ||
                              std::strstr("map15", map.c_str()) != nullptr ||
                              std::strstr("map16", map.c_str()) != nullptr;
        // Passes id base 40000, id count 10000 and combat on. The last value is -1 as a signed
        // number, which LoadMapRequest defines as "checksum not compared".
        RequestLoadMap(map, args.size() == 3 ? args[2] : std::string("No Zone Specified"), 40000, 10000, true,
                       training, 0xffffffffu);
        return;
    }
    case kCommandBail:
        // m_current needs no test of its own, because GetPlayerObject is non-null only when it is
        // set.
        if (GetPlayerObject() != nullptr)
            m_current->BailVehicle();
        return;
    case kCommandLaunchDropPod:
        if (GetPlayerObject() != nullptr)
            OnDropPodLaunch();
        return;
    case kCommandDismountDropPod:
        return;
    case kCommandHideMap:
        // The call toggles, so the test that the map is shown keeps this command from opening it.
        if (m_parts.IsMapViewShown() && !IsPlayerInStationVehicle())
            m_parts.ToggleMapView(true);
        return;
    default:
        return;
    }
}

void VorlaneGame::OnDropPodLaunch()
{
    HUD* hud = m_parts.GetHud();
    int32_t zoneId = 0;
    std::string shortName, mapName;
    uint32_t x = 0, y = 0;
    // Without a HUD or a selection there is nothing to launch. On success the selection fills in
    // the zone, both names and the map point.
    if (hud == nullptr || !hud->GetDropPodSelection(zoneId, shortName, mapName, x, y))
        return;
    // Online, the server decides: the launch is sent for m_current, which the caller must have
    // checked, and nothing happens locally. Without a connection object the request is dropped.
    if (!m_offline) {
        if (VlComm* comm = m_parts.GetComm())
            comm->SendDropPodLaunch(m_current->GetGuid(), shortName, x, y);
        return;
    }
    // Offline, only the zone of the running training mission can be launched into.
    if (!m_parts.IsOfflineTrainingActive() || zoneId != m_parts.GetOfflineMissionZoneId())
        return;
    // The names become a console line: only plain map names may pass.
    if (!IsSafeMapName(mapName) || (!shortName.empty() && !IsSafeMapName(shortName))) {
        LogWrite(LOG_ERROR, kCategory, "OnDropPodLaunch", "Refused the drop-pod map name %s",
                 mapName.c_str());
        return;
    }
    // Builds the two- or three-word form that vlc_loadmap accepts. An empty short name is left
    // out, so the command falls back to its default zone name. The picked point is not used on
    // this path.
    const std::string line =
        shortName.empty() ? "vlc_loadmap " + mapName : "vlc_loadmap " + mapName + " " + shortName;
    m_parts.ExecuteCommand(line.c_str());
}
