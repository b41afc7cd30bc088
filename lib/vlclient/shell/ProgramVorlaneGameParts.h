// The parts the running program gives the game controller: the UI controller's HUD, world client, camera and
// options, the physics factory when one exists, the console and the traces. The managers of subsystems that
// the client does not have yet are not made, and the controller runs without them.
#pragma once

#include "vlclient/game/VorlaneGameParts.h"

class ProgramVorlaneGameParts final : public VorlaneGameParts {
public:
    // The program's one set of parts.
    static ProgramVorlaneGameParts& Instance();

    void StartupStep(const char* label) override;
    void Trace(const char* text) override;
    HUD* GetHud() override;
    VlComm* GetComm() override;
    PhysicsFactory* GetPhysicsFactory() override;
    // The client object manager, over the live engine.
    std::unique_ptr<ClientGameObjectManager> CreateObjectManager() override;
    // The name plates over the object manager.
    std::unique_ptr<NameLabelCanvas> CreateNameLabels(ClientGameObjectManager& objects) override;
    MusicManager* GetMusic() override;
    ClientZoneDataManager* GetZoneData() override;
    float GetNiceLevel() override;
    bool IsFreeCamera() override;
    bool IsMapViewShown() override;
    void ToggleMapView(bool force) override;
    void ExecuteCommand(const char* line) override;
    // The notices' sounds go to the program's audio.
    Audio* GetAudio() override;
    bool IsSoundDisabled() override;
    void PlaySound2D(const char* name) override;
    void PlaySound3D(const char* name, const Vector3d& position, float range, float volume) override;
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
};
