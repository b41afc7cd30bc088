// The client objects' host in their tests: a recording engine and physics factory over one journal, the sound
// service, manager and string table the test hands in, and the session values it sets. Installed for its
// lifetime.
#pragma once

#include "FakeEngine3d.h"
#include "FakePhysicsFactory.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testkit {

class FakeClientObjectHost final : public ClientObjectHost {
public:
    FakeClientObjectHost() { ClientObjectHost::Install(this); }
    ~FakeClientObjectHost() override { ClientObjectHost::Install(nullptr); }
    FakeClientObjectHost(const FakeClientObjectHost&) = delete;
    FakeClientObjectHost& operator=(const FakeClientObjectHost&) = delete;

    // Events and motion: the player's object, the controlled client object and the world engine
    // the test sets; a real physics factory in place of the recording one when the test sets it.
    GameObject* GetPlayerObject() override { return playerObject; }
    ClientGameObject* GetControlledObject() override { return controlled; }
    WorldEngine* GetWorldEngine() override { return world; }
    GameObject* playerObject = nullptr;
    ClientGameObject* controlled = nullptr;
    WorldEngine* world = nullptr;
    PhysicsFactory* physicsFactory = nullptr;

    // Placed objects: chat lines are journaled as "chat text <text>" (narrowed unit by unit).
    void PrintTextToChat(const UIString& text) override
    {
        journal.push_back("chat text " + std::string(text.begin(), text.end()));
    }
    bool IsMapLoadPending() override { return mapLoadPending; }
    void PushViewOverride() override { journal.push_back("host PushViewOverride"); }
    void PopViewOverride() override { journal.push_back("host PopViewOverride"); }
    UIString GetFacilityName(int32_t mapId) override
    {
        auto found = facilityNames.find(mapId);
        return found != facilityNames.end() ? found->second : UIString();
    }
    bool mapLoadPending = false;
    // The drop pods' target point, none unless the test sets one.
    bool GetDropPodPoint(float& x, float& y) override
    {
        x = dropPodPoint.x;
        y = dropPodPoint.y;
        return hasDropPodPoint;
    }
    bool hasDropPodPoint = false;
    Vector3d dropPodPoint;
    std::map<int32_t, UIString> facilityNames;

    ClientGameObjectManager* GetObjectManager() override { return manager; }
    // The recording engine, or the engine the test sets to forward to a whole engine as the program does.
    ClientObjectEngine& GetEngine() override { return engineInUse != nullptr ? *engineInUse : engine; }
    ClientObjectEngine* engineInUse = nullptr;
    PhysicsFactory* GetPhysicsFactory() override
    {
        return physicsFactory != nullptr ? physicsFactory : &physics;
    }
    Audio* GetAudio() override { return audio; }
    bool IsSoundDisabled() override { return soundDisabled; }
    bool IsConnected() override { return connected; }
    bool IsOfflineTraining() override { return offlineTraining; }
    TerrainMap* GetTerrainMap() override { return terrain; }
    VorlaneStringMap* GetStringMap() override { return strings; }
    // Body and look.
    int32_t GetCurrentZone() override { return currentZone; }
    bool IsTrainingMode() override { return training; }
    bool IsEngineFeatureEnabled(uint32_t mask) override { return (engineFeatures & mask) == mask; }
    bool IsHintSuppressed() override { return hintSuppressed; }
    GameObject* GetHintObject() override { return hintObject; }
    bool WantsHintRaytrace() override { return hintRaytrace; }
    HUDExclamation* GetExclamation() override { return exclamation; }
    bool HudBlocksHints() override { return hudBlocksHints; }
    void PrintToChat(const char* key) override { journal.push_back(std::string("chat ") + key); }
    // Behaviours and local control.
    bool ShowsNetworkAvatarStates() override { return showNetworkStates; }
    bool ShowsNetworkPredictions() override { return showNetworkPredictions; }
    bool IsMouseFreelook() override { return mouseFreelook; }
    float GetMouseSensitivity() override { return mouseSensitivity; }
    bool IsMouseSteering() override { return mouseSteering; }
    float GetMouseSteeringSensitivity() override { return mouseSteeringSensitivity; }
    // Projectiles: the sender the test sets; hit markers journaled as "hit marker <empire> <strength>" and
    // damage shown as "show damage <target> <source> <amount>".
    VlComm* GetComm() override { return comm; }
    void SetHitMarker(int32_t empire, float strength) override
    {
        journal.push_back("hit marker " + std::to_string(empire) + " " + std::to_string(strength));
    }
    void ShowDamage(uint16_t targetGuid, uint16_t sourceGuid, float amount, bool /*undirected*/) override
    {
        journal.push_back("show damage " + std::to_string(targetGuid) + " " + std::to_string(sourceGuid) +
                          " " + std::to_string(amount));
    }
    VlComm* comm = nullptr;

    // Avatar controls and requests: the HUD the test sets; the debug output journaled as "debug <key>",
    // a local dismount as "dismount locally <guid>", the upload as "upload now" and a deletion as
    // "delete <guid>" (the object stays).
    HUD* GetHud() override { return hud; }
    // Vehicles: the chase camera's minimum and the resource level shown, -1 until set.
    void SetChaseCameraMinimum(float distance) override { chaseMinimum = distance; }
    void ShowVehicleResource(float level) override { shownResource = level; }
    float chaseMinimum = -1.0f;
    bool IsFreeCamera() override { return freeCamera; }
    void RestoreChaseCamera() override { ++chaseRestored; }
    bool freeCamera = false;
    int chaseRestored = 0;
    float shownResource = -1.0f;
    bool IsRunByDefault() override { return runByDefault; }
    void DebugOutput(const char* key) override { journal.push_back(std::string("debug ") + key); }
    void DismountLocally(ClientGameObject& avatar) override
    {
        journal.push_back("dismount locally " + std::to_string(avatar.GetGuid()));
    }
    void UploadStateNow() override { journal.push_back("upload now"); }
    void DeleteObject(GameObject& object) override
    {
        journal.push_back("delete " + std::to_string(object.GetGuid()));
    }
    bool AllowsLocalReload() override { return offlineTraining; }
    // The avatar's uses: the use target the test sets; the local uses journaled as "use locally <user>
    // <item> <target>" and "mount locally <avatar> <vehicle> <seat>".
    GameObject* GetUseTarget() override { return useTarget; }
    void UseObjectLocally(uint16_t user, uint16_t item, uint16_t target) override
    {
        journal.push_back("use locally " + std::to_string(user) + " " + std::to_string(item) + " " +
                          std::to_string(target));
    }
    void MountVehicleLocally(uint16_t avatar, uint16_t vehicle, int32_t seat) override
    {
        journal.push_back("mount locally " + std::to_string(avatar) + " " + std::to_string(vehicle) + " " +
                          std::to_string(seat));
    }
    GameObject* useTarget = nullptr;
    // The offline silo transfer's building update, journaled as "building resource <map id> <level>".
    void DeliverBuildingResourceLevel(int32_t mapId, int32_t level) override
    {
        journal.push_back("building resource " + std::to_string(mapId) + " " + std::to_string(level));
    }
    // The chat announcer: the files the test names exist; a script run is journaled as "mission script
    // <name>".
    bool AnnouncerFileExists(const char* name) override { return announcerFiles.count(name) != 0; }
    void StartMissionScript(const char* name) override
    {
        journal.push_back(std::string("mission script ") + name);
    }
    std::set<std::string> announcerFiles;
    // Building paths: the nearest path the test names (with its distance), the path started, and every step
    // of the started path answered with pathStep; journaled as "path begin <i>" and "path step <i> lookahead
    // <units>".
    int32_t FindNearestBuildingPath(const Vector3d& /*position*/, float& distanceSquared) override
    {
        distanceSquared = nearestPathDistanceSquared;
        return nearestPath;
    }
    bool BeginBuildingPath(int32_t index) override
    {
        journal.push_back("path begin " + std::to_string(index));
        startedPath = index;
        return index >= 0;
    }
    BuildingPathStep StepBuildingPath(int32_t index, const Vector3d& /*position*/, const EulerAngles16& /*angles*/,
                                      int32_t lookahead) override
    {
        journal.push_back("path step " + std::to_string(index) + " lookahead " + std::to_string(lookahead));
        return index == startedPath ? pathStep : BuildingPathStep{};
    }
    int32_t nearestPath = -1;
    float nearestPathDistanceSquared = 0.0f;
    int32_t startedPath = -1;
    BuildingPathStep pathStep;
    // The building paths the test gives, by path number.
    bool GetBuildingPathPoint(int32_t path, int32_t point, Vector3d& out) override
    {
        if (path < 0 || static_cast<size_t>(path) >= buildingPaths.size() || point < 0 ||
            static_cast<size_t>(point) >= buildingPaths[static_cast<size_t>(path)].size())
            return false;
        out = buildingPaths[static_cast<size_t>(path)][static_cast<size_t>(point)];
        return true;
    }
    std::vector<std::vector<Vector3d>> buildingPaths;
    // The avatar's travel: begun on a path the test gives (journaled "path travel <i> forward|backward"), and
    // every advance answered with pathAdvanceEnds, the position and yaw unchanged.
    int32_t GetBuildingPathPointCount(int32_t path) override
    {
        return path >= 0 && static_cast<size_t>(path) < buildingPaths.size()
                   ? static_cast<int32_t>(buildingPaths[static_cast<size_t>(path)].size())
                   : 0;
    }
    bool BeginBuildingPathTravel(int32_t index, bool forward) override
    {
        journal.push_back("path travel " + std::to_string(index) + (forward ? " forward" : " backward"));
        return GetBuildingPathPointCount(index) > 0;
    }
    bool AdvanceBuildingPath(Vector3d& /*position*/, int32_t& /*yaw*/, int32_t maxTurn, float speed) override
    {
        journal.push_back("path advance " + std::to_string(maxTurn) + " " + std::to_string(speed));
        return pathAdvanceEnds;
    }
    bool pathAdvanceEnds = false;
    HUD* hud = nullptr;
    bool runByDefault = true;

    std::vector<std::string> journal;
    FakeEngine3d engine{journal};
    FakePhysicsFactory physics{journal};
    ClientGameObjectManager* manager = nullptr;
    Audio* audio = nullptr;
    VorlaneStringMap* strings = nullptr;
    TerrainMap* terrain = nullptr;
    bool soundDisabled = false;
    bool connected = false;
    bool offlineTraining = false;
    // Body and look.
    int32_t currentZone = 0;
    bool training = false;
    uint32_t engineFeatures = 0xFFFFFFFF;
    bool hintSuppressed = false;
    GameObject* hintObject = nullptr;
    bool hintRaytrace = false;
    HUDExclamation* exclamation = nullptr;
    bool hudBlocksHints = false;
    // Behaviours and local control.
    bool showNetworkStates = false;
    bool showNetworkPredictions = false;
    bool mouseFreelook = true;
    float mouseSensitivity = 1.0f;
    bool mouseSteering = false;
    float mouseSteeringSensitivity = 0.04f;
};

} // namespace testkit
