// The client objects' host: the one a test installed, or the program's over the game controller, the UI
// controller and the client options.
#include "vlclient/objects/ClientObjectHost.h"

#include "messages/WorldStateMessages.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/BuildingPathManager.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/GameServices.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"

#include <cmath>

void ClientObjectHost::PlayFootstep(ClientGameObject& avatar, bool walking)
{
    avatar.OnFootstep(0, walking ? 1 : 0);
}

namespace {

class ProgramClientObjectHost final : public ClientObjectHost {
public:
    // Events and motion.
    GameObject* GetPlayerObject() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetPlayerObject() : nullptr;
    }
    ClientGameObject* GetControlledObject() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetControlledObject() : nullptr;
    }
    WorldEngine* GetWorldEngine() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetWorldEngine() : nullptr;
    }

    // Placed objects.
    void PrintTextToChat(const UIString& text) override
    {
        if (HUD* hud = GetHud())
            hud->PrintToChat(text);
    }
    bool IsMapLoadPending() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsMapLoadPending();
    }
    void DebugOutput(const char* key) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->DebugPrint(key);
    }
    bool IsMapLoaded() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsMapLoaded() && !game->IsMapLoadPending();
    }
    bool GetDropPodPoint(float& x, float& y) override
    {
        VorlaneGame* game = VorlaneGame::Get();
        if (game == nullptr)
            return false;
        x = game->mDropPodX;
        y = game->mDropPodY;
        return true;
    }
    UIString GetFacilityName(int32_t mapId) override
    {
        VorlaneGame* game = VorlaneGame::Get();
        ClientZoneDataManager* zones = ClientZoneDataManager::Instance();
        return game != nullptr && zones != nullptr ? zones->GetBuildingName(game->GetZoneId(), mapId)
                                                   : UIString();
    }

    ClientGameObjectManager* GetObjectManager() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetClientObjectManager() : nullptr;
    }
    ClientObjectEngine& GetEngine() override { return ClientObjectEngine::Live(); }
    PhysicsFactory* GetPhysicsFactory() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetPhysicsFactory() : nullptr;
    }
    Audio* GetAudio() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetAudio() : nullptr;
    }
    bool IsSoundDisabled() override
    {
        return (ClientOptions::Global().diagnosticFlags & kDiagnosticSoundDisabled) != 0;
    }
    bool IsConnected() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr && ui->IsConnected();
    }
    bool IsOfflineTraining() override
    {
        OfflineTraining* training = OfflineTraining::Get();
        return training != nullptr && training->enabled;
    }
    TerrainMap* GetTerrainMap() override
    {
        TerrainMap& terrain = TerrainMap::Instance();
        return terrain.HasGrid() ? &terrain : nullptr;
    }
    VorlaneStringMap* GetStringMap() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetStringMap() : nullptr;
    }

    // Body and look.
    int32_t GetCurrentZone() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetPlayerZone() : 0;
    }
    bool IsTrainingMode() override { return ::IsTrainingMode(); }
    bool IsEngineFeatureEnabled(uint32_t mask) override
    {
        return ClientOptions::Global().IsEngineFeatureEnabled(mask);
    }
    bool IsHintSuppressed() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->AreHintsSuppressed();
    }
    // The object under the crosshair: a hint that wants to be looked at shows while the player aims at it.
    GameObject* GetHintObject() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        ClientGameObject* target = game != nullptr ? game->GetUseTarget() : nullptr;
        return target != nullptr ? target->GetGameObject() : nullptr;
    }
    // Nothing reads the answer of such a ray, so the controller asks for none.
    bool WantsHintRaytrace() override { return false; }
    HUDExclamation* GetExclamation() override
    {
        HUD* hud = GetHud();
        return hud != nullptr ? hud->GetExclamation() : nullptr;
    }
    bool HudBlocksHints() override
    {
        HUD* hud = GetHud();
        return hud != nullptr && hud->HasOpenPane();
    }
    void PrintToChat(const char* key) override
    {
        if (HUD* hud = GetHud())
            hud->PrintLocalizedToChat(key);
    }

    // Behaviours and local control: "shownetwork" and "shownetworkpredict" set the players' bits.
    bool ShowsNetworkAvatarStates() override
    {
        return (ClientOptions::Global().clientFlags & kClientShowNetworkFirst) != 0;
    }
    bool ShowsNetworkPredictions() override
    {
        return (ClientOptions::Global().displayFlags & kDisplayShowNetworkPredictFirst) != 0;
    }
    bool IsMouseFreelook() override
    {
        UserOptions* options = UserOptions::Instance();
        return options == nullptr || options->Current().mouseFreelook;
    }
    float GetMouseSensitivity() override
    {
        UserOptions* options = UserOptions::Instance();
        return options != nullptr ? options->Current().mouseSensitivity : 1.0f;
    }
    bool IsMouseSteering() override
    {
        UserOptions* options = UserOptions::Instance();
        return options != nullptr && options->Current().mouseSteer;
    }
    float GetMouseSteeringSensitivity() override
    {
        UserOptions* options = UserOptions::Instance();
        return options != nullptr ? options->Current().mouseSteeringSensitivity : 0.04f;
    }

    // Projectiles.
    VlComm* GetComm() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetComm() : nullptr;
    }
    void SetHitMarker(int32_t empire, float strength) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->SetHitMarker(empire, strength);
    }
    void ShowDamage(uint16_t targetGuid, uint16_t sourceGuid, float amount, bool undirected) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->ShowDamage(targetGuid, sourceGuid, amount, undirected);
    }

    // Avatar controls and requests.
    HUD* GetHud() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetHud() : nullptr;
    }
    void SetChaseCameraMinimum(float distance) override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        if (CameraManager* camera = ui != nullptr ? ui->GetCameraManager() : nullptr)
            camera->SetMinChaseDistance(distance);
    }
    void PlayFootstep(ClientGameObject& avatar, bool walking) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->PlayFootstep(&avatar, walking ? 1 : 0);
        else
            ClientObjectHost::PlayFootstep(avatar, walking);
    }
    void PushViewOverride() override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->PushViewOverride();
    }
    void PopViewOverride() override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->PopViewOverride();
    }
    bool IsFreeCamera() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        CameraManager* camera = ui != nullptr ? ui->GetCameraManager() : nullptr;
        return camera != nullptr && camera->GetMode() == CameraManager::kFree;
    }
    void RestoreChaseCamera() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        if (CameraManager* camera = ui != nullptr ? ui->GetCameraManager() : nullptr)
            camera->RestoreChaseDistance();
    }
    void ShowVehicleResource(float level) override
    {
        if (HUD* hud = GetHud())
            hud->SetResourceLevel(level);
    }
    void HideInterface() override
    {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->HideInterface();
    }
    void ShowInterface() override
    {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowInterface();
    }
    bool IsRunByDefault() override
    {
        UserOptions* options = UserOptions::Instance();
        return options == nullptr || options->Current().alwaysRun;
    }
    void DismountLocally(ClientGameObject& avatar) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->DismountVehicle(avatar.GetGuid(), false);
    }
    void UploadStateNow() override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->ReportStateNow();
    }
    void DeleteObject(GameObject& object) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->DeleteObject(&object, false);
    }
    bool AllowsLocalReload() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsOffline();
    }
    GameObject* GetUseTarget() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        ClientGameObject* target = game != nullptr ? game->GetUseTarget() : nullptr;
        return target != nullptr ? target->GetGameObject() : nullptr;
    }
    void UseObjectLocally(uint16_t userGuid, uint16_t itemGuid, uint16_t targetGuid) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->OnUseItem(userGuid, itemGuid, targetGuid);
    }
    void MountVehicleLocally(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t seat) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->MountVehicle(avatarGuid, vehicleGuid, static_cast<uint8_t>(seat));
    }
    void MountCargoLocally(uint16_t avatarGuid, uint16_t vehicleGuid, uint16_t carrierGuid,
                           uint8_t mountPoint) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->MountVehicleWithChild(avatarGuid, vehicleGuid, carrierGuid, mountPoint);
    }
    // The record's other values go with the update unchanged.
    void DeliverBuildingResourceLevel(int32_t mapId, int32_t level) override
    {
        VorlaneGame* game = VorlaneGame::Get();
        ClientZoneDataManager* zones = ClientZoneDataManager::Instance();
        if (game == nullptr || zones == nullptr)
            return;
        BuildingInfo info;
        info.zoneId = game->GetZoneId();
        info.mapGuid = mapId;
        bool known = false;
        for (const BuildingInformation* record : zones->GetBuildings()) {
            if (record == nullptr || record->zoneId != info.zoneId || record->mapGuid != mapId)
                continue;
            info.ownership = record->GetOwner();
            info.hackEmpire = record->GetHackEmpire();
            info.generatorState = record->GetGeneratorState();
            info.spawnTubesActive = record->spawnTubesActive != 0;
            known = true;
            break;
        }
        if (!known)
            return;
        info.resourceLevelIndicator = level;
        BuildingInfoUpdateMessage update(info);
        zones->OnBuildingInfoUpdate(update);
    }
    bool AnnouncerFileExists(const char* name) override { return FileExists(name); }
    void StartMissionScript(const char* name) override
    {
        if (VorlaneGame* game = VorlaneGame::Get())
            game->StartMissionScript(name);
    }

    // The zone's building paths. A vehicle counts as at a point within 2 units of it.
    int32_t FindNearestBuildingPath(const Vector3d& position, float& distanceSquared) override
    {
        return BuildingPathManager::Instance().FindNearestPath(true, position, distanceSquared, -1);
    }
    bool BeginBuildingPath(int32_t index) override { return BuildingPathManager::Instance().BeginPath(index, true); }
    BuildingPathStep StepBuildingPath(int32_t index, const Vector3d& position, const EulerAngles16& angles,
                                      int32_t lookahead) override
    {
        constexpr float kReachSquared = 4.0f;
        BuildingPathManager& paths = BuildingPathManager::Instance();
        BuildingPathStep step;
        int32_t path = -1;
        bool forward = true;
        int32_t current = -1;
        int32_t next = -1;
        paths.GetCursor(path, forward, current, next);
        if (index < 0 || path != index || paths.GetPointCount(index) < 2 || !paths.GetLastPoint(index, step.end))
            return step;
        // The cursor steers by compass heading (0 along +x, a quarter turn along +y); a vehicle's nose, its
        // model's +y, points a quarter turn on from its yaw.
        constexpr int32_t kNoseFromYaw = 4096;
        const int32_t in[3] = {angles.x, angles.y, (angles.z + kNoseFromYaw) & 0x3FFF};
        int32_t out[3] = {0, 0, 0};
        step.ended = paths.Step(position, in, lookahead, kReachSquared, out, 0.0f);
        paths.GetCursor(path, forward, current, next);
        step.lastSegment = path == index && next == paths.GetPointCount(index) - 1;
        step.turn = out[2];
        // A cursor that lost its path (a point missing) has nothing more to follow.
        if (path != index)
            step.ended = true;
        return step;
    }
    bool GetBuildingPathPoint(int32_t path, int32_t point, Vector3d& out) override
    {
        return BuildingPathManager::Instance().GetPoint(path, point, out);
    }
    int32_t GetBuildingPathPointCount(int32_t path) override
    {
        return BuildingPathManager::Instance().GetPointCount(path);
    }
    bool BeginBuildingPathTravel(int32_t index, bool forward) override
    {
        return BuildingPathManager::Instance().BeginPath(index, forward);
    }
    bool AdvanceBuildingPath(Vector3d& position, int32_t& yaw, int32_t maxTurn, float speed) override
    {
        BuildingPathManager& paths = BuildingPathManager::Instance();
        const int32_t in[3] = {0, 0, yaw & 0x3FFF};
        int32_t out[3] = {0, 0, 0};
        if (paths.Step(position, in, maxTurn, speed * speed, out, 0.0f))
            return true;
        int32_t path = -1;
        bool forward = true;
        int32_t current = -1;
        int32_t next = -1;
        paths.GetCursor(path, forward, current, next);
        Vector3d target;
        if (path < 0 || !paths.GetPoint(path, next, target))
            return true;
        yaw = (yaw + out[2]) & 0x3FFF;
        const Vector3d d = target - position;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float share = length > speed ? speed / length : 1.0f;
        position = position + Vector3d{d.x * share, d.y * share, d.z * share};
        return false;
    }
};

ClientObjectHost* s_installed = nullptr;

} // namespace

ClientObjectHost& ClientObjectHost::Get()
{
    static ProgramClientObjectHost program;
    return s_installed != nullptr ? *s_installed : program;
}

void ClientObjectHost::Install(ClientObjectHost* host)
{
    s_installed = host;
}
