// What the game controller makes and reaches: its managers and the neighbours it calls, each of which may be
// missing (null), as the controller tests every one before use.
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
    virtual void StartupStep(const char* /*label*/) {}
    virtual void Trace(const char* /*text*/) {}

    // The neighbours the controller calls.
    virtual HUD* GetHud() { return nullptr; }
    virtual VlComm* GetComm() { return nullptr; }
    virtual PhysicsFactory* GetPhysicsFactory() { return nullptr; }
    virtual MusicManager* GetMusic() { return nullptr; }
    virtual MissionScript* GetMissionScript() { return nullptr; }
    // The user's "nice level": seconds the frame sleeps, rounded to milliseconds.
    virtual float GetNiceLevel() { return 0.0f; }
    // The clock that sleeps for the nice level.
    virtual TimerClock& GetClock() { return SystemTimerClock(); }
    // The main window's handle, for the voice client.
    virtual void* GetWindowHandle() { return nullptr; }
    // The zone id of a zone's short name; 0 for the empty or an unknown name.
    virtual int32_t GetZoneId(const std::string& /*zoneName*/) { return 0; }
    // The UI controller's camera and full-screen map.
    virtual bool IsFreeCamera() { return false; }
    virtual bool IsMapViewShown() { return false; }
    virtual void ToggleMapView(bool /*force*/) {}
    // A new session: the first-person view is reset and every waypoint removed.
    virtual void ResetWorldViews() {}
    // The offline training: whether it is active and the zone id of its running mission (0: none).
    virtual bool IsOfflineTrainingActive() { return false; }
    virtual int32_t GetOfflineMissionZoneId() { return 0; }
    // The client's zone data: the buildings of every zone.
    virtual ClientZoneDataManager* GetZoneData() { return nullptr; }
    // The offline mission: made ready when the controlled object changes (the mission script is reset unless
    // the training has started) and started five seconds after an offline map load.
    virtual void PrepareOfflineMission() {}
    virtual void StartOfflineMission() {}
    // The view override of the darklight vision ends when the controlled object changes.
    virtual void ResetViewOverride() {}
    // The camera returns to the avatar after a respawn.
    virtual void FollowAvatarCamera() {}
    // Steps of the frame owned by other parts of the client: the weather's indoor state, the offline mission
    // script's frame, and the mute of 3D sounds while the player sits in a station vehicle.
    virtual void SetPlayerIndoors(bool /*indoors*/) {}
    virtual void UpdateMissionScript(float /*seconds*/) {}
    virtual void Set3DSoundMuted(bool /*muted*/) {}
    // The map load's neighbours: the world controller (made when asked and absent) and the engine it places
    // into, the UI controller's world connection, loading screen and "Loading" page and the login page's
    // completion, the client's training option bit, the offline training (false when it is not active), the
    // building paths of the map's buildings and the name table's merge. The load's own steps, the map's
    // ambient sounds and the experience events are the controller's.
    virtual VorlaneEngine* GetWorld(bool /*create*/) { return nullptr; }
    virtual WorldEngine* GetWorldEngine() { return nullptr; }
    virtual bool IsWorldConnected() { return false; }
    virtual void ShowLoadingScreen() {}
    virtual void ShowLoadingPage() {}
    virtual void CloseLoadingScreen() {}
    virtual void OnLoginComplete() {}
    virtual void SetTrainingOption(bool /*training*/) {}
    virtual bool GetOfflineTrainingMission(OfflineTrainingMission& /*mission*/) { return false; }
    virtual void ExtractBuildingPaths(const std::vector<GameObject*>& /*buildings*/) {}
    virtual void MergeNameTable() {}
    // Runs a console line (the offline drop-pod launch runs "vlc_loadmap").
    virtual void ExecuteCommand(const char* /*line*/) {}
    // The player's actions: the client avatars' operations the client objects do not offer yet, the
    // offline mission's permissions of the use key (made when absent), the HUD's spawn-selection window
    // opened at a place for an empire (false without one), the camera manager's mode, the UI's handling of
    // an action result, and the death and respawn screens of a death state (values and position as sent).
    virtual ClientAvatarActions* GetAvatarActions() { return nullptr; }
    virtual MissionPermissions* GetMissionPermissions() { return nullptr; }
    virtual bool OpenSpawnSelection(const Vector3d& /*position*/, int32_t /*empire*/) { return false; }
    virtual void SetCameraMode(int32_t /*mode*/) {}
    virtual void OnActionResult(bool /*success*/, int32_t /*code*/) {}
    virtual void ShowDeadState(int32_t /*state*/, uint32_t /*first*/, uint32_t /*second*/,
                               const Vector3d& /*position*/)
    {
    }
    // A quick slot's chat text submitted as if typed, and the name display mode kept in the user options.
    virtual void SubmitChatLine(const std::string& /*text*/) {}
    virtual void SetNameDisplayOption(int32_t /*mode*/) {}
    // What the server's notices play and show beside the HUD: a 2D sound, a 3D sound (range, volume), an
    // effect of the engine at a place, the map window's bind points and drop-pod error, the UI's OK dialog
    // with the text of a key, and an emote of the first-person view.
    virtual void PlaySound2D(const char* /*name*/) {}
    virtual void PlaySound3D(const char* /*name*/, const Vector3d& /*position*/, float /*range*/,
                             float /*volume*/)
    {
    }
    virtual void CreateEffect(const char* /*name*/, const Vector3d& /*position*/, const int32_t /*angles*/[3])
    {
    }
    virtual void RefreshMapBindPoints() {}
    virtual void OnDropPodLaunchError(int32_t /*code*/) {}
    virtual void ShowOKDialog(const char* /*key*/) {}
    virtual void PlayFirstPersonEmote(int32_t /*emote*/) {}
    // The HUD's window in which the player picks a teleport destination himself.
    virtual void ShowTeleportDestinations(bool /*shown*/) {}
    // The deploy placement check's world (the running engine's unless replaced) and the map window's layers
    // and icons the deployable markers are drawn with (null: no markers).
    virtual DeployPlacementWorld& GetPlacementWorld() { return EnginePlacementWorld(); }
    virtual DeployableMarkerMap* GetDeployableMarkerMap() { return nullptr; }
    // The localised texts of the game's notices.
    virtual VorlaneStringMap* GetStringMap() { return VorlaneStringMap::Instance(); }
    // The map's ambient sounds: the sound service and the nearby objects that name an ambient sound (the
    // controller makes its map sounds once both are there), the "disableaudio" flag, and the resource
    // database the map's sound list is looked up in.
    virtual Audio* GetAudio() { return nullptr; }
    virtual AmbientSoundObjects* GetAmbientSoundObjects() { return nullptr; }
    virtual bool IsSoundDisabled() { return false; }
    virtual ResourceDatabase* GetResources() { return nullptr; }
    // The crosshair and its lock-on (VorlaneGameCrosshair.cpp): the UI's camera (false without one: the
    // controller then looks from the controlled object's eye), the engine's immediate ray (the hit task, or
    // null for a miss or without an engine; VorlaneGameParts.cpp), other answers to the crosshair's
    // questions about objects (null: the client objects and their manager answer), the user option "show
    // latency" and the client option flags.
    virtual bool GetCamera(Vector3d& /*position*/, EulerAngles16& /*angles*/) { return false; }
    virtual RaytraceTask* Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid, int32_t flags);
    virtual CrosshairObjectQueries* GetCrosshairQueries() { return nullptr; }
    virtual bool IsLatencyShown() { return false; }
    virtual uint32_t GetClientOptionFlags() { return 0; }
    // The services (VorlaneGameServices.cpp): the engine's current light definition and its switch to
    // another by name.
    virtual std::string GetLightDefinition() { return {}; }
    virtual void SetLightDefinition(const std::string& /*name*/) {}

    // The managers Initialize makes; null when one cannot be made.
    virtual std::unique_ptr<ClientGameObjectManager> CreateObjectManager() { return nullptr; }
    virtual std::unique_ptr<NameLabelCanvas> CreateNameLabels(ClientGameObjectManager& /*objects*/)
    {
        return nullptr;
    }
    virtual std::unique_ptr<SplashHitTester> CreateObjectRegistry() { return nullptr; }
    virtual std::unique_ptr<VehicleZoneTracker> CreateObjectIndex(ClientGameObjectManager& /*objects*/)
    {
        return nullptr;
    }
    // How the voice client reaches its control and its server program.
    virtual VoiceClientSetup GetVoiceClientSetup() { return {}; }
    virtual std::unique_ptr<SquadManager> CreateSquadManager() { return std::make_unique<SquadManager>(); }
    virtual std::unique_ptr<OutfitManager> CreateOutfitManager() { return std::make_unique<OutfitManager>(); }
    virtual std::unique_ptr<BattlePlanManager> CreateBattlePlanManager() { return nullptr; }
    virtual std::unique_ptr<NewsReader> CreateNewsReader() { return nullptr; }
};
