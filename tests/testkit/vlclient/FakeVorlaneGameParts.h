// The game controller's parts for tests that run it on fakes: every hook answers nothing (no neighbour, no
// manager, false, zero), the clock is the system's, the texts are the process's string table, the ray is the
// running engine's and the squad and outfit managers are made without hosts. Derive and override what a test
// watches.
#pragma once

#include "game_engine/core/Engine3d.h"
#include "vlclient/game/VorlaneGameParts.h"

#include <memory>
#include <string>
#include <vector>

namespace testkit {

class FakeVorlaneGameParts : public VorlaneGameParts {
public:
    void StartupStep(const char* /*label*/) override {}
    void Trace(const char* /*text*/) override {}
    HUD* GetHud() override { return nullptr; }
    VlComm* GetComm() override { return nullptr; }
    PhysicsFactory* GetPhysicsFactory() override { return nullptr; }
    MusicManager* GetMusic() override { return nullptr; }
    MissionScript* GetMissionScript() override { return nullptr; }
    float GetNiceLevel() override { return 0.0f; }
    TimerClock& GetClock() override { return SystemTimerClock(); }
    void* GetWindowHandle() override { return nullptr; }
    int32_t GetZoneId(const std::string& /*zoneName*/) override { return 0; }
    bool IsFreeCamera() override { return false; }
    bool IsMapViewShown() override { return false; }
    void ToggleMapView(bool /*force*/) override {}
    void ResetWorldViews() override {}
    bool IsOfflineTrainingActive() override { return false; }
    int32_t GetOfflineMissionZoneId() override { return 0; }
    ClientZoneDataManager* GetZoneData() override { return nullptr; }
    void PrepareOfflineMission() override {}
    void StartOfflineMission() override {}
    void ResetViewOverride() override {}
    void FollowAvatarCamera() override {}
    void SetPlayerIndoors(bool /*indoors*/) override {}
    void UpdateMissionScript(float /*seconds*/) override {}
    void Set3DSoundMuted(bool /*muted*/) override {}
    VorlaneEngine* GetWorld(bool /*create*/) override { return nullptr; }
    WorldEngine* GetWorldEngine() override { return nullptr; }
    bool IsWorldConnected() override { return false; }
    void ShowLoadingScreen() override {}
    void ShowLoadingPage() override {}
    void CloseLoadingScreen() override {}
    void OnLoginComplete() override {}
    void SetTrainingOption(bool /*training*/) override {}
    bool GetOfflineTrainingMission(OfflineTrainingMission& /*mission*/) override { return false; }
    void ExtractBuildingPaths(const std::vector<GameObject*>& /*buildings*/) override {}
    void MergeNameTable() override {}
    void ExecuteCommand(const char* /*line*/) override {}
    ClientAvatarActions* GetAvatarActions() override { return nullptr; }
    MissionPermissions* GetMissionPermissions() override { return nullptr; }
    bool OpenSpawnSelection(const Vector3d& /*position*/, int32_t /*empire*/) override { return false; }
    void SetCameraMode(int32_t /*mode*/) override {}
    void OnActionResult(bool /*success*/, int32_t /*code*/) override {}
    void ShowDeadState(int32_t /*state*/, uint32_t /*first*/, uint32_t /*second*/,
                       const Vector3d& /*position*/) override
    {
    }
    void SubmitChatLine(const std::string& /*text*/) override {}
    void SetNameDisplayOption(int32_t /*mode*/) override {}
    void PlaySound2D(const char* /*name*/) override {}
    void PlaySound3D(const char* /*name*/, const Vector3d& /*position*/, float /*range*/,
                     float /*volume*/) override
    {
    }
    void CreateEffect(const char* /*name*/, const Vector3d& /*position*/,
                      const int32_t /*angles*/[3]) override
    {
    }
    void RefreshMapBindPoints() override {}
    void OnDropPodLaunchError(int32_t /*code*/) override {}
    void ShowOKDialog(const char* /*key*/) override {}
    void PlayFirstPersonEmote(int32_t /*emote*/) override {}
    void ShowTeleportDestinations(bool /*shown*/) override {}
    DeployPlacementWorld& GetPlacementWorld() override { return EnginePlacementWorld(); }
    DeployableMarkerMap* GetDeployableMarkerMap() override { return nullptr; }
    VorlaneStringMap* GetStringMap() override { return VorlaneStringMap::Instance(); }
    Audio* GetAudio() override { return nullptr; }
    AmbientSoundObjects* GetAmbientSoundObjects() override { return nullptr; }
    bool IsSoundDisabled() override { return false; }
    ResourceDatabase* GetResources() override { return nullptr; }
    bool GetCamera(Vector3d& /*position*/, EulerAngles16& /*angles*/) override { return false; }
    CrosshairObjectQueries* GetCrosshairQueries() override { return nullptr; }
    bool IsLatencyShown() override { return false; }
    uint32_t GetClientOptionFlags() override { return 0; }
    void SetLightDefinition(const std::string& /*name*/) override {}
    std::unique_ptr<ClientGameObjectManager> CreateObjectManager() override { return nullptr; }
    std::unique_ptr<NameLabelCanvas> CreateNameLabels(ClientGameObjectManager& /*objects*/) override
    {
        return nullptr;
    }
    std::unique_ptr<SplashHitTester> CreateObjectRegistry() override { return nullptr; }
    std::unique_ptr<VehicleZoneTracker> CreateObjectIndex(ClientGameObjectManager& /*objects*/) override
    {
        return nullptr;
    }
    std::unique_ptr<SquadManager> CreateSquadManager() override { return std::make_unique<SquadManager>(); }
    std::unique_ptr<OutfitManager> CreateOutfitManager() override
    {
        return std::make_unique<OutfitManager>();
    }
    std::unique_ptr<BattlePlanManager> CreateBattlePlanManager() override { return nullptr; }
    std::unique_ptr<NewsReader> CreateNewsReader() override { return nullptr; }
    RaytraceTask* Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                           int32_t flags) override
    {
        Engine3d* engine = Engine3d::Get();
        return engine != nullptr ? engine->Raytrace(from, to, ignoreGuid, flags) : nullptr;
    }
    std::string GetLightDefinition() override { return {}; }
    VoiceClientSetup GetVoiceClientSetup() override { return {}; }
};

// The parts of the controller stand-ins (StubVorlaneGame and the like), which ask them nothing of their own.
inline FakeVorlaneGameParts& StandInParts()
{
    static FakeVorlaneGameParts parts;
    return parts;
}

} // namespace testkit
