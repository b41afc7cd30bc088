// The parts the running program gives the game controller: the UI controller's HUD, world client, camera and
// options, the physics factory, the client objects' answers to the player's actions, the console and the
// traces.
#pragma once

#include "vlclient/game/ClientCrosshairQueries.h"
#include "vlclient/game/VorlaneGameParts.h"
#include "vlclient/shell/ProgramAvatarActions.h"

#include <optional>

// The program's UI parts make one and hand it to the game controller they make; it goes with them.
class ProgramVorlaneGameParts final : public VorlaneGameParts {
public:
    void StartupStep(const char* label) override;
    void Trace(const char* text) override;
    HUD* GetHud() override;
    VlComm* GetComm() override;
    PhysicsFactory* GetPhysicsFactory() override;
    // The client object manager, over the live engine; the proximity services over the engine's sphere packs
    // are installed with it.
    std::unique_ptr<ClientGameObjectManager> CreateObjectManager() override;
    // The name plates over the object manager.
    std::unique_ptr<NameLabelCanvas> CreateNameLabels(ClientGameObjectManager& objects) override;
    // The splash test of the local player's exploding projectiles.
    std::unique_ptr<SplashHitTester> CreateObjectRegistry() override;
    // The zones of objects inside vehicles, over the game controller and the engine's ground codes.
    std::unique_ptr<VehicleZoneTracker> CreateObjectIndex(ClientGameObjectManager& objects) override;
    MusicManager* GetMusic() override;
    ClientZoneDataManager* GetZoneData() override;
    float GetNiceLevel() override;
    bool IsFreeCamera() override;
    bool IsMapViewShown() override;
    void ToggleMapView(bool force) override;
    void ExecuteCommand(const char* line) override;
    // The notices' sounds go to the program's audio.
    Audio* GetAudio() override;
    // The mission script's action locks and awaited use.
    MissionPermissions* GetMissionPermissions() override;
    // What the player's actions ask of the program's client objects.
    ClientAvatarActions* GetAvatarActions() override;
    // The HUD has no window in which the player picks a teleport destination: the request is logged as not
    // available here, and the player stays at the warp zone.
    void ShowTeleportDestinations(bool shown) override;
    bool IsSoundDisabled() override;
    void PlaySound2D(const char* name) override;
    void PlaySound3D(const char* name, const Vector3d& position, float range, float volume) override;
    // The audio's 3D sounds are suspended while the player sits in a station vehicle; only a change is passed
    // on, as suspending ends every 3D voice.
    void Set3DSoundMuted(bool muted) override;
    // The map load's neighbours in the UI controller: its world (made at start-up) and the world's engine
    // seam, its world connection, the loading screen and "Loading" page, and the login page's fade.
    VorlaneEngine* GetWorld(bool create) override;
    WorldEngine* GetWorldEngine() override;
    bool IsWorldConnected() override;
    void ShowLoadingScreen() override;
    void ShowLoadingPage() override;
    void CloseLoadingScreen() override;
    void OnLoginComplete() override;
    // The crosshair looks from the UI's camera; "show latency" is the user's option; the client option
    // flags are the client options' own.
    bool GetCamera(Vector3d& position, EulerAngles16& angles) override;
    bool IsLatencyShown() override;
    // The first-person arms play the local player's emote.
    void PlayFirstPersonEmote(int32_t emote) override;
    uint32_t GetClientOptionFlags() override;
    // The map's training switch is the client options' training bit.
    void SetTrainingOption(bool training) override;
    // The light definition is the engine's global light, switched by name.
    std::string GetLightDefinition() override;
    void SetLightDefinition(const std::string& name) override;

    // The mission script engine and the offline training: the engine's frame; the selected mission's map,
    // starts and empire for the offline map load (false unless offline training is on and the selection
    // names a mission); the engine reset when the controlled object changes before the mission runs; and the
    // mission's script started by the load's scheduled event.
    MissionScript* GetMissionScript() override;
    void UpdateMissionScript(float seconds) override;
    bool GetOfflineTrainingMission(OfflineTrainingMission& mission) override;
    void PrepareOfflineMission() override;
    void StartOfflineMission() override;
    // Offline training is active while its state is enabled; the drop pod may land in the zone the mission
    // engine allows (0 while the mission lets the player pick a spot).
    bool IsOfflineTrainingActive() override;
    int32_t GetOfflineMissionZoneId() override;

    // The zone id of a short name, from the zone table.
    int32_t GetZoneId(const std::string& zoneName) override;
    // The engine's main window, for the voice client.
    void* GetWindowHandle() override;
    // The camera manager's mode; the UI's handling of an action result; the HUD's respawn menu for the dead
    // states; the name display mode kept in the user options; an engine effect at a place; the UI's OK
    // dialog with a key's text.
    void SetCameraMode(int32_t mode) override;
    void OnActionResult(bool success, int32_t code) override;
    void ShowDeadState(int32_t state, uint32_t first, uint32_t second, const Vector3d& position) override;
    // The HUD's overhead map: the respawn selection at a place for an empire, its respawn points again, and
    // the server's answer to a drop-pod launch.
    bool OpenSpawnSelection(const Vector3d& position, int32_t empire) override;
    void RefreshMapBindPoints() override;
    void OnDropPodLaunchError(int32_t code) override;
    // The paths through the map's buildings, from the path points of each building's mesh system.
    void ExtractBuildingPaths(const std::vector<GameObject*>& buildings) override;
    // The names interned while the map loaded join the name table's sorted part.
    void MergeNameTable() override;
    void SetNameDisplayOption(int32_t mode) override;
    // A quick slot's chat text, submitted to the HUD's chat window as if typed.
    void SubmitChatLine(const std::string& text) override;
    void CreateEffect(const char* name, const Vector3d& position, const int32_t angles[3]) override;
    void ShowOKDialog(const char* key) override;
    // The HUD's overhead map and its equipment pictures.
    DeployableMarkerMap* GetDeployableMarkerMap() override;
    // The object definitions' database, which holds the map's sound list.
    ResourceDatabase* GetResources() override;
    // A new session: the first-person view lets go of its arms and the world's waypoints are removed.
    void ResetWorldViews() override;
    // The darklight view's override ends with the controller's own restore of the saved view.
    void ResetViewOverride() override;
    // After a respawn the camera manager leaves the respawn wait for the avatar's view.
    void FollowAvatarCamera() override;
    // The weather's indoor state follows the player.
    void SetPlayerIndoors(bool indoors) override;
    // The map sounds' nearby objects: the game's object manager's range search.
    AmbientSoundObjects* GetAmbientSoundObjects() override;
    // The news items of the news file.
    std::unique_ptr<NewsReader> CreateNewsReader() override;
    // The shared battle plans, drawn on the HUD's overhead map.
    std::unique_ptr<BattlePlanManager> CreateBattlePlanManager() override;
    // The squad manager over the program's host (the player, the HUD and its map, the world's effects), its
    // members following their avatars.
    std::unique_ptr<SquadManager> CreateSquadManager() override;
    // The outfit manager over the program's host (the game and UI controllers of the moment).
    std::unique_ptr<OutfitManager> CreateOutfitManager() override;

    // The clock the program's timer reads: the nice level's sleep passes on it.
    TimerClock& GetClock() override;
    // The string table the program loaded at start-up.
    VorlaneStringMap* GetStringMap() override;
    // The running engine's immediate ray test and its world for the deploy placement check.
    RaytraceTask* Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid, int32_t flags) override;
    DeployPlacementWorld& GetPlacementWorld() override;
    // The crosshair's questions, answered by the game's client object manager and its objects (null while
    // the game has none).
    CrosshairObjectQueries* GetCrosshairQueries() override;
    // The voice client opens the platform's voice control for the program's window and runs the voice
    // server from the program's folder.
    VoiceClientSetup GetVoiceClientSetup() override;

private:
    std::optional<ClientCrosshairQueries> m_crosshairQueries;
    ProgramAvatarActions m_avatarActions;
};
