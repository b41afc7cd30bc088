// The running program's parts of the game controller, reached through the UI controller's singleton.
#include "vlclient/shell/ProgramVorlaneGameParts.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/ProximityServices.h"
#include "messages/AvatarStateMessages.h"
#include "physics/PhysicsFactory_C.h"
#include "utils/CommandParser.h"
#include "utils/DebugTrace.h"
#include "utils/LogSink.h"
#include "utils/NameTable.h"
#include "utils/OutputLog.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/LoginUI.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/BuildingPathManager.h"
#include "vlclient/game/ClientAmbientSoundObjects.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/DeployableMarkerMap.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/NamePlateRenderer.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientVehicleZoneTracker.h"
#include "vlclient/objects/EngineProximityServices.h"
#include "vlclient/objects/SplashHitTester.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptPermissions.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/MusicManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/AvatarSquadFactory.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/OutfitManagerHost.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/vehicles/ClientBuilding.h"
#include "vlengine/VorlaneEngine.h"
#include "vlengine/WaypointCommands.h"
#include "vlengine/WeatherManager.h"
#include <algorithm>
#include <cstdint>

// Connects the game controller to the rest of the client by finding the owner of a service at the
// moment of the call and forwarding to it. The UI controller is the way to the HUD, the overhead
// map, the camera manager and the world; where a link of such a path is null, the call does
// nothing or gives a neutral answer such as null, false or 0. Plain pointers stay with their
// owners, while methods returning a unique_ptr hand the object to the caller. The small World
// classes look the game up late in the same way, for the vehicle zone tracker and the squad
// members. For offline missions, PrepareOfflineMission has to come before StartOfflineMission,
// which marks the training as running.
void ProgramVorlaneGameParts::StartupStep(const char* label)
{
    StartupTrace(GetOutputLog(), label);
}

// The text is passed as an argument to "%s" and not as the format itself, so a percent sign in it
// is printed as it stands.
void ProgramVorlaneGameParts::Trace(const char* text)
{
    DebugPrint(GetOutputLog(), "%s", text);
}

// Null while there is no UI controller, so the methods below that go on to the overhead map or the
// chat test the result first.
HUD* ProgramVorlaneGameParts::GetHud()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetHud() : nullptr;
}

VlComm* ProgramVorlaneGameParts::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}

// The ProgramBootServices destructor destroys this instance ahead of the engine's singletons, so
// the pointer must not be kept beyond the run.
PhysicsFactory* ProgramVorlaneGameParts::GetPhysicsFactory()
{
    // Made on first use: the game controller takes it at its start.
    return PhysicsFactory_C::GetInstance();
}

namespace {

// Proximity registration reaches the engine while the program's object manager lives: installed ahead of the
// manager, and taken away only after the manager's objects let go of their registrations, so that no later
// object manager of the process (the next game's, one without an engine) reaches an engine that has gone.
class ProximityThroughEngine {
protected:
    // Sets a process-wide pointer, so merely constructing the object manager already changes where
    // proximity registration goes.
    ProximityThroughEngine() { ProximityServices::Set(&EngineProximityServices::Instance()); }
    ~ProximityThroughEngine()
    {
        // Clears the pointer only if it is still the one set here; a service that someone else
        // installed in the meantime stays in place.
        if (ProximityServices::Get() == &EngineProximityServices::Instance())
            ProximityServices::Set(nullptr);
    }
};

// The order of the two bases carries the rule above: C++ constructs bases from left to right and
// destroys them in reverse. With the two swapped, the manager would be built before the service is
// installed and would let go of its registrations after the service had been taken away.
class ProgramObjectManager final : private ProximityThroughEngine, public ClientGameObjectManager {};

} // namespace

// One such manager should live at a time. Two would share the same proximity service, and the
// first to be destroyed would clear it while the other still has objects registered.
std::unique_ptr<ClientGameObjectManager> ProgramVorlaneGameParts::CreateObjectManager()
{
    return std::make_unique<ProgramObjectManager>();
}

std::unique_ptr<NameLabelCanvas> ProgramVorlaneGameParts::CreateNameLabels(ClientGameObjectManager& objects)
{
    return std::make_unique<NamePlateRenderer>(&objects);
}

std::unique_ptr<SplashHitTester> ProgramVorlaneGameParts::CreateObjectRegistry()
{
    return std::make_unique<SplashHitTester>();
}

namespace {

class ProgramVehicleZoneWorld : public ClientVehicleZoneTracker::World {
public:
    // A loaded map is not enough: while another load is pending the answer is false, so a zone
    // change does not count as being in the game even though a map is still marked as loaded.
    bool IsInGame() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsMapLoaded() && !game->IsMapLoadPending();
    }
    ClientGameObject* GetControlledObject() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetControlledObject() : nullptr;
    }
    GameObject* GetPlayerAvatar() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetPlayerObject() : nullptr;
    }
    void SetPlayerZone(int32_t zone) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->SetPlayerZone(zone);
    }
    int32_t GetPlayerZone() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetPlayerZone() : 0;
    }
    // The fallback 0 equals ProgramAudioHost::kOpenGround, so without an engine the zone tracker
    // and the sound service both get the open-ground code.
    int32_t GetGroundCode(const Vector3d& position) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->GetGroundCode(position) : 0;
    }
};

} // namespace

// The tracker takes ownership of its world object. That object holds no state and looks up
// VorlaneGame in its methods, so it can be made before the game is reachable and does not hold on
// to one that has gone.
std::unique_ptr<VehicleZoneTracker>
ProgramVorlaneGameParts::CreateObjectIndex(ClientGameObjectManager& objects)
{
    return std::make_unique<ClientVehicleZoneTracker>(&objects, std::make_unique<ProgramVehicleZoneWorld>());
}

namespace {

class ProgramSquadMemberWorld : public AvatarSquadMember::World {
public:
    GameObjectManager* GetObjectManager() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetObjectManager() : nullptr;
    }
    GameObject* GetPlayerObject() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetPlayerObject() : nullptr;
    }
    // Reads the game's GetZoneId, whereas the vehicle zone world's method of the same name reads
    // the game's GetPlayerZone. The two come from different calls, so folding these World classes
    // together would change what one of them answers.
    int32_t GetPlayerZone() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetZoneId() : 0;
    }
    HUDOverheadMap* GetOverheadMap() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        return hud != nullptr ? hud->GetOverheadMap() : nullptr;
    }
};

} // namespace

// Availability is asked first, so that Instance is not called where there is no music.
// ProgramBootServices applies the same test when it plugs the music into the option store, so both
// see a null manager under the same condition.
MusicManager* ProgramVorlaneGameParts::GetMusic()
{
    return MusicManager::IsAvailable() ? MusicManager::Instance() : nullptr;
}

// The zone data the world client fills; made with the world client's targets.
ClientZoneDataManager* ProgramVorlaneGameParts::GetZoneData()
{
    return ClientZoneDataManager::Instance();
}

float ProgramVorlaneGameParts::GetNiceLevel()
{
    VorlaneUI* ui = VorlaneUI::Get();
    UserOptions* options = ui != nullptr ? ui->GetUserOptions() : nullptr;
    return options != nullptr ? options->Current().niceLevel : 0.0f;
}

bool ProgramVorlaneGameParts::IsFreeCamera()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr && ui->IsFreeCamera();
}

bool ProgramVorlaneGameParts::IsMapViewShown()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr && ui->IsMapViewShown();
}

void ProgramVorlaneGameParts::ToggleMapView(bool force)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ToggleMapView(force);
}

void ProgramVorlaneGameParts::ExecuteCommand(const char* line)
{
    if (CommandParser* parser = CommandParser::Global())
        parser->ExecuteLine(line);
}

MissionPermissions* ProgramVorlaneGameParts::GetMissionPermissions()
{
    return &MissionScriptPermissions::Instance();
}

// ProgramBootServices::StartAudio installs the sound host and library before its own call of
// Audio::Instance. Calls from here rely on that order and belong after it.
Audio* ProgramVorlaneGameParts::GetAudio()
{
    return Audio::Instance();
}

// Tests the same diagnostic bit as ProgramAudioHost::IsSoundDisabled, so the game and the sound
// service agree on whether sound is off. A change to one test has to be made in the other.
bool ProgramVorlaneGameParts::IsSoundDisabled()
{
    return (ClientOptions::Global().diagnosticFlags & kDiagnosticSoundDisabled) != 0;
}

// A null or empty name means no sound and is dropped before it becomes an InternedName. The null
// test must stay first, because the second test reads through the pointer.
void ProgramVorlaneGameParts::PlaySound2D(const char* name)
{
    if (name != nullptr && *name != '\0')
        Audio::Instance()->Play2D(InternedName(name), 1);
}

void ProgramVorlaneGameParts::PlaySound3D(const char* name, const Vector3d& position, float range,
                                          float volume)
{
    // Server sounds play once, at the priority of the world's sounds.
    constexpr int32_t kServerSoundPriority = 1000;
    if (name != nullptr && *name != '\0')
        Audio::Instance()->Play3D(InternedName(name), 1, AudioVector{position.x, position.y, position.z},
                                  range, volume, kServerSoundPriority);
}

// Suspend3D is reached only when the wanted state differs from the current one, so a caller may
// repeat the same request without suspending or resuming twice.
void ProgramVorlaneGameParts::Set3DSoundMuted(bool muted)
{
    Audio* audio = Audio::Instance();
    if (audio != nullptr && audio->Is3DSuspended() != muted)
        audio->Suspend3D(muted);
}

// The create argument has no effect: the world belongs to the UI controller and is not made here.
// Callers must be ready for null even when they pass true.
VorlaneEngine* ProgramVorlaneGameParts::GetWorld(bool /*create*/)
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetWorld() : nullptr;
}

WorldEngine* ProgramVorlaneGameParts::GetWorldEngine()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetWorldEngine() : nullptr;
}

bool ProgramVorlaneGameParts::IsWorldConnected()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr && ui->IsConnected();
}

void ProgramVorlaneGameParts::ShowLoadingScreen()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowLoadingScreen();
}

void ProgramVorlaneGameParts::ShowLoadingPage()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->FindPopup("Loading");
}

void ProgramVorlaneGameParts::CloseLoadingScreen()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->OnLoadingFinished();
}

void ProgramVorlaneGameParts::OnLoginComplete()
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (LoginUI* login = ui != nullptr ? ui->GetLoginUI() : nullptr)
        login->BeginFadeOut();
}

void ProgramVorlaneGameParts::SetTrainingOption(bool training)
{
    ClientOptions& options = ClientOptions::Global();
    if (training)
        options.SetEngineFeature(kFeatureTraining);
    else
        options.ClearEngineFeature(kFeatureTraining);
}

// Without a camera manager this returns false before anything is written, so position and angles
// keep what the caller put in them and must not be read as a camera.
bool ProgramVorlaneGameParts::GetCamera(Vector3d& position, EulerAngles16& angles)
{
    VorlaneUI* ui = VorlaneUI::Get();
    CameraManager* cameras = ui != nullptr ? ui->GetCameraManager() : nullptr;
    return cameras != nullptr && cameras->GetCamera(position, angles);
}

void ProgramVorlaneGameParts::PlayFirstPersonEmote(int32_t emote)
{
    if (VorlaneFirstPerson* view = VorlaneFirstPerson::Get())
        view->PlayEmote(emote);
}

bool ProgramVorlaneGameParts::IsLatencyShown()
{
    UserOptions* options = UserOptions::Instance();
    return options != nullptr && options->Current().showLatency;
}

uint32_t ProgramVorlaneGameParts::GetClientOptionFlags()
{
    return ClientOptions::Global().clientFlags;
}

// An empty string stands for no engine. SetLightDefinition ignores an empty name, so a value read
// here can be handed back later without clearing the light.
std::string ProgramVorlaneGameParts::GetLightDefinition()
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? std::string(engine->GetGlobalLightName().Text()) : std::string();
}

void ProgramVorlaneGameParts::SetLightDefinition(const std::string& name)
{
    if (Engine3d* engine = Engine3d::Get(); engine != nullptr && !name.empty())
        engine->SetGlobalLight(InternedName(name.c_str()));
}

MissionScript* ProgramVorlaneGameParts::GetMissionScript()
{
    return MissionScript::Instance();
}

void ProgramVorlaneGameParts::UpdateMissionScript(float seconds)
{
    MissionScript::Instance()->Update(seconds);
}

namespace {

// The offline mission the player selected, or null (training off, or the selection names none).
const OfflineMission* SelectedOfflineMission(OfflineTraining& training)
{
    // The range test keeps the index inside the list: with four missions, selections 0 to 3 pass,
    // while -1 and 4 give null. The negative test comes first, so that the cast to an unsigned
    // size is applied to a value that is not negative.
    if (!training.enabled || training.selectedMission < 0 ||
        static_cast<size_t>(training.selectedMission) >= training.missions.size())
        return nullptr;
    // Points into the missions vector, so it is good only until that vector changes. The callers
    // here use it at once and do not store it.
    return &training.missions[static_cast<size_t>(training.selectedMission)];
}

} // namespace

// Uses Get and not Create, so asking about a mission does not bring the training state into being.
// On false the mission argument is left untouched; on true every assignment below has been made.
bool ProgramVorlaneGameParts::GetOfflineTrainingMission(OfflineTrainingMission& mission)
{
    OfflineTraining* training = OfflineTraining::Get();
    const OfflineMission* selected = training != nullptr ? SelectedOfflineMission(*training) : nullptr;
    if (selected == nullptr)
        return false;
    mission.map = selected->mapName.Text();
    mission.point = selected->startPosition;
    mission.yaw = selected->startHeading;
    // Both arrays use the same order: 0 is VS, 1 is NC and 2 is TR. An index must name the same
    // empire in both, or a start point would be paired with another empire's heading.
    mission.empirePoints[0] = selected->startPositionVS;
    mission.empirePoints[1] = selected->startPositionNC;
    mission.empirePoints[2] = selected->startPositionTR;
    mission.empireYaws[0] = selected->startHeadingVS;
    mission.empireYaws[1] = selected->startHeadingNC;
    mission.empireYaws[2] = selected->startHeadingTR;
    mission.empire = training->empire;
    mission.started = training->running;
    return true;
}

// Resets the script engine unless a mission is already running. StartOfflineMission sets the
// running flag, so a later call of this method leaves the script in progress alone. With no
// training state at all the reset is still done.
void ProgramVorlaneGameParts::PrepareOfflineMission()
{
    OfflineTraining* training = OfflineTraining::Get();
    if (training == nullptr || !training->running)
        MissionScript::Instance()->Reset();
}

// Uses Create where the queries use Get, because the running flag needs a state to be stored in.
// The script starts only if a mission is selected and training is enabled.
void ProgramVorlaneGameParts::StartOfflineMission()
{
    OfflineTraining* training = OfflineTraining::Create();
    if (const OfflineMission* selected = SelectedOfflineMission(*training))
        MissionScript::Instance()->Start(selected->scriptName.Text());
    // Set even when no mission was selected. From here on PrepareOfflineMission skips its reset
    // and GetOfflineTrainingMission reports a selected mission as started.
    training->running = true;
}

bool ProgramVorlaneGameParts::IsOfflineTrainingActive()
{
    const OfflineTraining* training = OfflineTraining::Get();
    return training != nullptr && training->enabled;
}

// Uses Get, unlike GetMissionScript, so that a mere question does not make a script engine. Zone 0
// is the answer when there is none.
int32_t ProgramVorlaneGameParts::GetOfflineMissionZoneId()
{
    const MissionScript* engine = MissionScript::Get();
    return engine != nullptr ? engine->dropZoneId : 0;
}

int32_t ProgramVorlaneGameParts::GetZoneId(const std::string& zoneName)
{
    return ZoneTable::GetIdByName(zoneName.c_str());
}

void* ProgramVorlaneGameParts::GetWindowHandle()
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->GetWindowHandle() : nullptr;
}

void ProgramVorlaneGameParts::SetCameraMode(int32_t mode)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (CameraManager* cameras = ui != nullptr ? ui->GetCameraManager() : nullptr)
        cameras->SetMode(mode);
}

void ProgramVorlaneGameParts::OnActionResult(bool success, int32_t code)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->OnActionResult(success, code);
}

// Turns the server's dead state into what the HUD and the map show. The two numbers matter for the
// dead and wait states, the position only for the spawn selection. The HUD and the map may each be
// null, and every branch has to cope with that.
void ProgramVorlaneGameParts::ShowDeadState(int32_t state, uint32_t first, uint32_t second,
                                            const Vector3d& position)
{
    HUD* hud = GetHud();
    HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
    // The release or respawn countdown: its whole span and what is left of it, in milliseconds.
    const auto totalMs = static_cast<int32_t>(std::min<uint32_t>(first, INT32_MAX));
    // Both spans are unsigned and are capped at 2147483647 before the cast, so a huge value does
    // not turn into a negative countdown. A span of 30000 passes unchanged, while 4294967295
    // becomes 2147483647. The explicit uint32_t makes the comparison unsigned on both sides.
    const auto remainingMs = static_cast<int32_t>(std::min<uint32_t>(second, INT32_MAX));
    switch (state) {
    case AvatarDeadStateMessage::kAlive:
        // Alive again: the release menu and the map's respawn modes close, and the map with them.
        if (hud != nullptr)
            hud->HideRespawnMenu();
        if (map != nullptr)
            map->LeaveRespawnModes(true);
        break;
    case AvatarDeadStateMessage::kDead:
        if (hud != nullptr)
            hud->ShowRespawnMenu(totalMs, remainingMs);
        break;
    case AvatarDeadStateMessage::kRespawnSelection: {
        // The spawn selection on the map, around the place of death.
        VorlaneGame* game = VorlaneGame::Get();
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        // The toggle is sent only when the map is hidden, so a map the player already has open is
        // not toggled again.
        if (!IsMapViewShown())
            ToggleMapView(true);
        // Empire -1 stands for no player object. OpenSpawnSelection finds the map again for
        // itself, so a missing map is handled there, and its result is not needed here.
        OpenSpawnSelection(position, player != nullptr ? player->mEmpire : -1);
        break;
    }
    case AvatarDeadStateMessage::kRespawnWait:
        // The server took the respawn: the map counts down the wait.
        if (map == nullptr)
            break;
        // The null test above comes before this on purpose: without a map to count down on, the
        // map view is not opened either.
        if (!IsMapViewShown())
            ToggleMapView(true);
        map->EnterRespawnWait();
        // The total is the whole wait and the remainder is what is left of it: with first at 30000
        // and second at 12000 the map is told 30000 here and 12000 next. Swapping the two would
        // give a remainder longer than the whole.
        map->SetRespawnProgressTotal(totalMs);
        map->SetRespawnProgressRemaining(remainingMs);
        break;
    // A state with no case above changes nothing on the screen.
    default:
        break;
    }
}

// False means there was no overhead map and no selection was opened. ShowDeadState comes through
// here too, so both ways into the spawn selection behave alike.
bool ProgramVorlaneGameParts::OpenSpawnSelection(const Vector3d& position, int32_t empire)
{
    HUD* hud = GetHud();
    HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr;
    if (map == nullptr)
        return false;
    map->EnterRespawnSelection(position, empire);
    return true;
}

void ProgramVorlaneGameParts::RefreshMapBindPoints()
{
    HUD* hud = GetHud();
    if (HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr)
        map->RefreshRespawnPoints();
}

void ProgramVorlaneGameParts::OnDropPodLaunchError(int32_t code)
{
    HUD* hud = GetHud();
    if (HUDOverheadMap* map = hud != nullptr ? hud->GetOverheadMap() : nullptr)
        map->OnDropPodLaunchResponse(code);
}

// Collects what the path manager needs about the buildings and passes it on with the world engine.
// Without a world engine nothing is collected. The definition comes from the game object and the
// mesh system from its client object, and an entry may lack either one.
void ProgramVorlaneGameParts::ExtractBuildingPaths(const std::vector<GameObject*>& buildings)
{
    WorldEngine* engine = GetWorldEngine();
    if (engine == nullptr)
        return;
    std::vector<BuildingPathManager::PathBuilding> pathBuildings;
    pathBuildings.reserve(buildings.size());
    for (GameObject* object : buildings) {
        BuildingPathManager::PathBuilding entry;
        entry.object = object;
        // The kind must be tested before the static_cast, which checks nothing at run time: an
        // object of another kind would be read as a Building.
        if (object != nullptr && object->IsKindOf(kGameObjectTypeBuilding))
            entry.definition = static_cast<const Building*>(object)->GetBuildingProperties();
        ClientGameObject* client = object != nullptr ? object->mClientObject : nullptr;
        if (ClientBuilding* building = client != nullptr ? client->GetClientBuilding() : nullptr)
            entry.meshSystem = building->GetMeshSystem();
        // An entry is added even for a null object or one that is not a building, so the list
        // keeps the length and order of the input: three objects with a null in the middle still
        // give three entries.
        pathBuildings.push_back(entry);
    }
    BuildingPathManager::Instance().ExtractPaths(pathBuildings, *engine);
}

void ProgramVorlaneGameParts::MergeNameTable()
{
    NameTable::Instance().Compact();
}

void ProgramVorlaneGameParts::SetNameDisplayOption(int32_t mode)
{
    if (UserOptions* options = UserOptions::Instance())
        options->SetNameDisplayType(mode);
}

void ProgramVorlaneGameParts::SubmitChatLine(const std::string& text)
{
    HUD* hud = GetHud();
    HUDChat* chat = hud != nullptr ? hud->GetChat() : nullptr;
    if (chat == nullptr)
        return;
    UIString line;
    line.reserve(text.size());
    // Copies byte by byte, without decoding multi-byte sequences: a character stored as two bytes
    // becomes two. The cast to unsigned char matters where char is signed, since byte 0xE9 must
    // stay 233 and not be widened from a negative value.
    for (char c : text)
        line.push_back(static_cast<unsigned char>(c));
    chat->SubmitLine(line);
}

void ProgramVorlaneGameParts::CreateEffect(const char* name, const Vector3d& position,
                                           const int32_t angles[3])
{
    // A free effect, bound to no mesh.
    constexpr int32_t kFreeEffectMode = 1;
    Engine3d* engine = Engine3d::Get();
    if (engine == nullptr || name == nullptr || *name == '\0')
        return;
    // A local whose address is passed below, so it is valid only for the length of the
    // CreateEffect call.
    const EngineAngles orientation{angles[0], angles[1], angles[2]};
    engine->CreateEffect(InternedName(name), &position, &orientation, nullptr, 0, kFreeEffectMode);
}

void ProgramVorlaneGameParts::ShowOKDialog(const char* key)
{
    if (VorlaneUI* ui = VorlaneUI::Get(); ui != nullptr && key != nullptr)
        ui->ShowOKDialogNarrow(key);
}

namespace {

// The deployable markers on the HUD's overhead map: its continents' layers and its equipment pictures
// (1 to 4 the markers of the kinds 0 to 3, 5 the motion sensor's range).
class OverheadMapMarkers final : public DeployableMarkerMap {
public:
    OHI_UIOverlayObject* GetOverlayLayer(int32_t zoneId, int32_t layer) override
    {
        HUDOverheadMap* map = Map();
        return map != nullptr ? map->GetOverlayLayer(zoneId, layer) : nullptr;
    }
    // A marker's index is its kind plus one: kind 2 asks for index 3 and gets the motion sensor's
    // picture. Index 5 belongs to no kind. Index 0, or one above 5, gives null, just as a missing
    // map does, so callers have one case to handle.
    UIImageStyle* GetDeployableIcon(int32_t index) override
    {
        HUDOverheadMap* map = Map();
        if (map == nullptr)
            return nullptr;
        const MapTemplates& icons = map->GetTemplates();
        switch (index) {
        case 1:
            return icons.boomer;
        case 2:
            return icons.heMine;
        case 3:
            return icons.motionSensor;
        case 4:
            return icons.spitfire;
        case 5:
            return icons.motionSensorRange;
        default:
            return nullptr;
        }
    }

private:
    static HUDOverheadMap* Map()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
        return hud != nullptr ? hud->GetOverheadMap() : nullptr;
    }
};

} // namespace

DeployableMarkerMap* ProgramVorlaneGameParts::GetDeployableMarkerMap()
{
    // One object serves the whole process. It keeps no map pointer and looks the map up when
    // asked, so it stays usable when a later UI controller brings another HUD. The null answer
    // below tells the caller that there is no HUD to mark.
    static OverheadMapMarkers markers;
    return GetHud() != nullptr ? &markers : nullptr;
}

// The actions object is a member of this one, so the pointer lasts as long as these parts do and
// must not be deleted by the caller.
ClientAvatarActions* ProgramVorlaneGameParts::GetAvatarActions()
{
    return &m_avatarActions;
}

void ProgramVorlaneGameParts::ShowTeleportDestinations(bool shown)
{
    if (shown)
        LogWrite(LOG_INFO, "VorlaneGame", "ShowTeleportDestinations",
                 "The teleport destination window is not available here: the warp zone names no exit, and the "
                 "player stays where he stands");
}

// This is the database that ProgramBootServices made and installed as the definition database. It
// stays the owner, and it clears the installed pointer before it frees the database at shutdown.
ResourceDatabase* ProgramVorlaneGameParts::GetResources()
{
    return GameObjectManager::DefinitionDatabase();
}

// The two steps are independent: the waypoints are removed even when there is no first-person
// view, and the view is released even when there is no world.
void ProgramVorlaneGameParts::ResetWorldViews()
{
    if (VorlaneFirstPerson* view = VorlaneFirstPerson::Get())
        view->Release();
    VorlaneEngine* world = GetWorld(false);
    if (world != nullptr && world->waypoints != nullptr)
        world->waypoints->RemoveAll();
}

void ProgramVorlaneGameParts::ResetViewOverride()
{
    if (VorlaneGame* game = VorlaneGame::Get())
        game->PopViewOverride();
}

void ProgramVorlaneGameParts::FollowAvatarCamera()
{
    VorlaneUI* ui = VorlaneUI::Get();
    CameraManager* cameras = ui != nullptr ? ui->GetCameraManager() : nullptr;
    if (cameras == nullptr)
        return;
    // The view the player had before the respawn wait, unless that was itself a detached one.
    const int32_t previous = cameras->GetPreviousMode();
    // The kFree and kLookAround modes count as detached. Going back to either would leave the
    // camera away from the avatar, so kFirstPerson is used in their place; another previous mode
    // is restored as it was.
    const bool follows = previous != CameraManager::kFree && previous != CameraManager::kLookAround;
    cameras->SetMode(follows ? previous : CameraManager::kFirstPerson);
}

void ProgramVorlaneGameParts::SetPlayerIndoors(bool indoors)
{
    if (WeatherManager* weather = WeatherManager::Instance())
        weather->SetPlayerIndoors(indoors);
}

// Made at the first call and kept for the process. It is given a function and not an object
// manager, so it can ask for the current game's manager and does not hold on to an earlier one.
AmbientSoundObjects* ProgramVorlaneGameParts::GetAmbientSoundObjects()
{
    static ClientAmbientSoundObjects objects([] {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetObjectManager() : nullptr;
    });
    return &objects;
}

std::unique_ptr<NewsReader> ProgramVorlaneGameParts::CreateNewsReader()
{
    return std::make_unique<NewsReader>();
}

std::unique_ptr<BattlePlanManager> ProgramVorlaneGameParts::CreateBattlePlanManager()
{
    return std::make_unique<BattlePlanManager>();
}

// The manager gets its own host and factory. The squad member world goes in through a shared_ptr,
// so that several holders can use the one object, which has no state of its own to conflict over.
std::unique_ptr<SquadManager> ProgramVorlaneGameParts::CreateSquadManager()
{
    return std::make_unique<SquadManager>(
        CreateProgramSquadManagerHost(),
        std::make_unique<AvatarSquadFactory>(std::make_shared<ProgramSquadMemberWorld>()));
}

std::unique_ptr<OutfitManager> ProgramVorlaneGameParts::CreateOutfitManager()
{
    return std::make_unique<OutfitManager>(CreateProgramOutfitManagerHost());
}

TimerClock& ProgramVorlaneGameParts::GetClock()
{
    return Timer::Instance()->GetClock();
}

VorlaneStringMap* ProgramVorlaneGameParts::GetStringMap()
{
    return VorlaneStringMap::Instance();
}

// Null when there is no engine, so a caller has to check the task before reading a result from it.
RaytraceTask* ProgramVorlaneGameParts::Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                                                int32_t flags)
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->Raytrace(from, to, ignoreGuid, flags) : nullptr;
}

DeployPlacementWorld& ProgramVorlaneGameParts::GetPlacementWorld()
{
    return EnginePlacementWorld();
}

// The queries are rebuilt over the current object manager at each successful call, so they do not
// refer to the manager of a game that has ended. A pointer from an earlier call should not be
// kept, since the object behind it is replaced, and state held inside it does not last from call
// to call.
CrosshairObjectQueries* ProgramVorlaneGameParts::GetCrosshairQueries()
{
    VorlaneGame* game = VorlaneGame::Get();
    ClientGameObjectManager* objects = game != nullptr ? game->GetObjectManager() : nullptr;
    if (objects == nullptr) {
        // Drops the queries of the last game, which were made over an object manager that can no
        // longer be reached.
        m_crosshairQueries.reset();
        return nullptr;
    }
    return &m_crosshairQueries.emplace(*objects);
}

VoiceClientSetup ProgramVorlaneGameParts::GetVoiceClientSetup()
{
    // No server path: "voice/vlcs" in the program's folder.
    return VoiceClientSetup{platform::voice::OpenControl, {}};
}
