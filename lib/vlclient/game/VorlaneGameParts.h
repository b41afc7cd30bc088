// What the game controller makes and reaches: its managers and the neighbours it calls. Every hook is
// answered by whoever gives the controller its parts (the program's own, or a test's fakes); an answer of
// null says that the neighbour is not there at the moment, and the controller tests for it before use.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "utils/TimerClock.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/NewsReader.h"
#include "vlclient/game/DeployPlacementWorld.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/NameLabelCanvas.h"
#include "vlclient/objects/SplashHitTester.h"
#include "vlclient/objects/VehicleZoneTracker.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/VoiceClient.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AmbientSoundObjects;
class Audio;
class CrosshairObjectQueries;
class ClientZoneDataManager;
class DeployableMarkerMap;
class GameObject;
class HUD;
class MissionScript;
class MusicManager;
class PhysicsFactory;
class ResourceDatabase;
struct RaytraceTask;
class VlComm;
class VorlaneEngine;
class WorldEngine;

// The offline training's running mission as the map load places the player: the mission's map, its own
// spawn point and yaw and one per empire (0, 1, 2), the player's empire and whether the mission has started.
struct OfflineTrainingMission {
    std::string map;
    Vector3d point;
    int32_t yaw = 0;
    Vector3d empirePoints[3];
    int32_t empireYaws[3] = {0, 0, 0};
    int32_t empire = 0;
    bool started = false;
};

// The player actions' seams.
class ClientAvatarActions;
class MissionPermissions;

class VorlaneGameParts {
public:
    virtual ~VorlaneGameParts() = default;

    // The construction's progress texts (the start-up trace) and the console commands' texts (the debug
    // print).
    virtual void StartupStep(const char* label) = 0;
    virtual void Trace(const char* text) = 0;

    // The neighbours the controller calls.
    virtual HUD* GetHud() = 0;
    virtual VlComm* GetComm() = 0;
    virtual PhysicsFactory* GetPhysicsFactory() = 0;
    virtual MusicManager* GetMusic() = 0;
    virtual MissionScript* GetMissionScript() = 0;
    // The user's "nice level": seconds the frame sleeps, rounded to milliseconds.
    virtual float GetNiceLevel() = 0;
    // The clock that sleeps for the nice level.
    virtual TimerClock& GetClock() = 0;
    // The main window's handle, for the voice client.
    virtual void* GetWindowHandle() = 0;
    // The zone id of a zone's short name; 0 for the empty or an unknown name.
    virtual int32_t GetZoneId(const std::string& zoneName) = 0;
    // The UI controller's camera and full-screen map.
    virtual bool IsFreeCamera() = 0;
    virtual bool IsMapViewShown() = 0;
    virtual void ToggleMapView(bool force) = 0;
    // A new session: the first-person view is reset and every waypoint removed.
    virtual void ResetWorldViews() = 0;
    // The offline training: whether it is active and the zone id of its running mission (0: none).
    virtual bool IsOfflineTrainingActive() = 0;
    virtual int32_t GetOfflineMissionZoneId() = 0;
    // The client's zone data: the buildings of every zone.
    virtual ClientZoneDataManager* GetZoneData() = 0;
    // The offline mission: made ready when the controlled object changes (the mission script is reset unless
    // the training has started) and started five seconds after an offline map load.
    virtual void PrepareOfflineMission() = 0;
    virtual void StartOfflineMission() = 0;
    // The view override of the darklight vision ends when the controlled object changes.
    virtual void ResetViewOverride() = 0;
    // The camera returns to the avatar after a respawn.
    virtual void FollowAvatarCamera() = 0;
    // Steps of the frame owned by other parts of the client: the weather's indoor state, the offline mission
    // script's frame, and the mute of 3D sounds while the player sits in a station vehicle.
    virtual void SetPlayerIndoors(bool indoors) = 0;
    virtual void UpdateMissionScript(float seconds) = 0;
    virtual void Set3DSoundMuted(bool muted) = 0;
    // The map load's neighbours: the world controller (made when asked and absent) and the engine it places
    // into, the UI controller's world connection, loading screen and "Loading" page and the login page's
    // completion, the client's training option bit, the offline training (false when it is not active), the
    // building paths of the map's buildings and the name table's merge. The load's own steps, the map's
    // ambient sounds and the experience events are the controller's.
    virtual VorlaneEngine* GetWorld(bool create) = 0;
    virtual WorldEngine* GetWorldEngine() = 0;
    virtual bool IsWorldConnected() = 0;
    virtual void ShowLoadingScreen() = 0;
    virtual void ShowLoadingPage() = 0;
    virtual void CloseLoadingScreen() = 0;
    virtual void OnLoginComplete() = 0;
    virtual void SetTrainingOption(bool training) = 0;
    virtual bool GetOfflineTrainingMission(OfflineTrainingMission& mission) = 0;
    virtual void ExtractBuildingPaths(const std::vector<GameObject*>& buildings) = 0;
    virtual void MergeNameTable() = 0;
    // Runs a console line (the offline drop-pod launch runs "vlc_loadmap").
    virtual void ExecuteCommand(const char* line) = 0;
    // The player's actions: what they ask of client objects (ClientAvatarActions), the
    // offline mission's permissions of the use key (made when absent), the HUD's spawn-selection window
    // opened at a place for an empire (false without one), the camera manager's mode, the UI's handling of
    // an action result, and the death and respawn screens of a death state (values and position as sent).
    virtual ClientAvatarActions* GetAvatarActions() = 0;
    virtual MissionPermissions* GetMissionPermissions() = 0;
    virtual bool OpenSpawnSelection(const Vector3d& position, int32_t empire) = 0;
    virtual void SetCameraMode(int32_t mode) = 0;
    virtual void OnActionResult(bool success, int32_t code) = 0;
    virtual void ShowDeadState(int32_t state, uint32_t first, uint32_t second, const Vector3d& position) = 0;
    // A quick slot's chat text submitted as if typed, and the name display mode kept in the user options.
    virtual void SubmitChatLine(const std::string& text) = 0;
    virtual void SetNameDisplayOption(int32_t mode) = 0;
    // What the server's notices play and show beside the HUD: a 2D sound, a 3D sound (range, volume), an
    // effect of the engine at a place, the map window's bind points and drop-pod error, the UI's OK dialog
    // with the text of a key, and an emote of the first-person view.
    virtual void PlaySound2D(const char* name) = 0;
    virtual void PlaySound3D(const char* name, const Vector3d& position, float range, float volume) = 0;
    virtual void CreateEffect(const char* name, const Vector3d& position, const int32_t angles[3]) = 0;
    virtual void RefreshMapBindPoints() = 0;
    virtual void OnDropPodLaunchError(int32_t code) = 0;
    virtual void ShowOKDialog(const char* key) = 0;
    virtual void PlayFirstPersonEmote(int32_t emote) = 0;
    // The HUD's window in which the player picks a teleport destination himself, at a warp zone that names
    // none.
    virtual void ShowTeleportDestinations(bool shown) = 0;
    // The deploy placement check's world (the running engine's unless replaced) and the map window's layers
    // and icons the deployable markers are drawn with (null: no markers).
    virtual DeployPlacementWorld& GetPlacementWorld() = 0;
    virtual DeployableMarkerMap* GetDeployableMarkerMap() = 0;
    // The localised texts of the game's notices.
    virtual VorlaneStringMap* GetStringMap() = 0;
    // The map's ambient sounds: the sound service and the nearby objects that name an ambient sound (the
    // controller makes its map sounds once both are there), the "disableaudio" flag, and the resource
    // database the map's sound list is looked up in.
    virtual Audio* GetAudio() = 0;
    virtual AmbientSoundObjects* GetAmbientSoundObjects() = 0;
    virtual bool IsSoundDisabled() = 0;
    virtual ResourceDatabase* GetResources() = 0;
    // The crosshair and its lock-on (VorlaneGameCrosshair.cpp): the UI's camera (false without one: the
    // controller then looks from the controlled object's eye), the engine's immediate ray (the hit task, or
    // null for a miss or without an engine), other answers to the crosshair's
    // questions about objects (null: the client objects and their manager answer), the user option "show
    // latency" and the client option flags.
    virtual bool GetCamera(Vector3d& position, EulerAngles16& angles) = 0;
    virtual RaytraceTask* Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                                   int32_t flags) = 0;
    virtual CrosshairObjectQueries* GetCrosshairQueries() = 0;
    virtual bool IsLatencyShown() = 0;
    virtual uint32_t GetClientOptionFlags() = 0;
    // The services (VorlaneGameServices.cpp): the engine's current light definition and its switch to
    // another by name.
    virtual std::string GetLightDefinition() = 0;
    virtual void SetLightDefinition(const std::string& name) = 0;

    // The managers Initialize makes; null when one cannot be made.
    virtual std::unique_ptr<ClientGameObjectManager> CreateObjectManager() = 0;
    virtual std::unique_ptr<NameLabelCanvas> CreateNameLabels(ClientGameObjectManager& objects) = 0;
    virtual std::unique_ptr<SplashHitTester> CreateObjectRegistry() = 0;
    virtual std::unique_ptr<VehicleZoneTracker> CreateObjectIndex(ClientGameObjectManager& objects) = 0;
    // How the voice client reaches its control and its server program.
    virtual VoiceClientSetup GetVoiceClientSetup() = 0;
    virtual std::unique_ptr<SquadManager> CreateSquadManager() = 0;
    virtual std::unique_ptr<OutfitManager> CreateOutfitManager() = 0;
    virtual std::unique_ptr<BattlePlanManager> CreateBattlePlanManager() = 0;
    virtual std::unique_ptr<NewsReader> CreateNewsReader() = 0;
};
