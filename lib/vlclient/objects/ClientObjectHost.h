// What client objects reach of the rest of the program: the object manager, the engine, the physics, the
// sound service, the session and the options.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "utils/UIString.h"

#include <cstdint>

class Audio;
class ClientGameObject;
class ClientGameObjectManager;
class GameObject;
class ClientObjectEngine;
class GameObject;
class HUD;
class HUDExclamation;
class PhysicsFactory;
class TerrainMap;
class VlComm;
class VorlaneStringMap;
class WorldEngine;

// Client objects ask Get() for it on every use. The program's host reads the game controller, the UI
// controller and the client options; tests install their own for their lifetime.
class ClientObjectHost {
public:
    virtual ~ClientObjectHost() = default;

    // The installed host, else the program's.
    static ClientObjectHost& Get();
    // Replaces the program's host until Install(nullptr).
    static void Install(ClientObjectHost* host);

    // What the events and the motion step ask: the player's object (null while there is none), the
    // game controller's controlled client object, and the world engine (null without a world).
    virtual GameObject* GetPlayerObject() = 0;
    virtual ClientGameObject* GetControlledObject() = 0;
    virtual WorldEngine* GetWorldEngine() = 0;

    // Placed objects: a text printed to the chat window as it is; whether the game session waits
    // for a map to load; the facility name that the current zone's data give the building of the map id
    // (empty when there is none).
    virtual void PrintTextToChat(const UIString& text) = 0;
    virtual bool IsMapLoadPending() = 0;
    // The game controller's map has finished loading (none pending: loaded); the drop pods' target point,
    // false while the game has none.
    virtual bool IsMapLoaded() { return !IsMapLoadPending(); }
    virtual bool GetDropPodPoint(float& /*x*/, float& /*y*/) { return false; }
    virtual UIString GetFacilityName(int32_t mapId) = 0;

    // The game controller's object manager; null without a game controller.
    virtual ClientGameObjectManager* GetObjectManager() = 0;
    virtual ClientObjectEngine& GetEngine() = 0;
    // Null without a physics simulation.
    virtual PhysicsFactory* GetPhysicsFactory() = 0;
    // Null without a sound service.
    virtual Audio* GetAudio() = 0;
    // The client options' "disableaudio" (looping sounds stay silent).
    virtual bool IsSoundDisabled() = 0;
    // Whether a server connection exists.
    virtual bool IsConnected() = 0;
    // Whether offline training is on.
    virtual bool IsOfflineTraining() = 0;
    // The current map's terrain grid; null while none is loaded.
    virtual TerrainMap* GetTerrainMap() = 0;
    // The localised texts; null without a string table.
    virtual VorlaneStringMap* GetStringMap() = 0;

    // Body and look: what the drawing of client objects asks of the game controller, the options
    // and the HUD.
    // The game controller's player zone (objects of other zones fade out).
    virtual int32_t GetCurrentZone() = 0;
    // The training mode's look ("vr_effect") is on.
    virtual bool IsTrainingMode() = 0;
    // The client options' engine feature bits.
    virtual bool IsEngineFeatureEnabled(uint32_t mask) = 0;
    // The game controller's hint suppression, the object its hint check holds (null: none) and whether it
    // wants line-of-sight rays queued for hints of implants in vehicles.
    virtual bool IsHintSuppressed() = 0;
    virtual GameObject* GetHintObject() = 0;
    virtual bool WantsHintRaytrace() = 0;
    // The HUD's experience popup (null without one), whether an open pane holds hints back, and a line of
    // the string table printed to the chat window.
    virtual HUDExclamation* GetExclamation() = 0;
    virtual bool HudBlocksHints() = 0;
    virtual void PrintToChat(const char* key) = 0;

    // Behaviours and local control: the client's debug drawings of other players' states and of their
    // predicted places, and the user's mouse options (freelook, sensitivity).
    virtual bool ShowsNetworkAvatarStates() = 0;
    virtual bool ShowsNetworkPredictions() = 0;
    virtual bool IsMouseFreelook() = 0;
    virtual float GetMouseSensitivity() = 0;
    // The user's vehicle steering by the mouse: whether it is on, and its sensitivity.
    virtual bool IsMouseSteering() { return false; }
    virtual float GetMouseSteeringSensitivity() { return 0.04f; }

    // Projectiles: the server connection's sender (null without one); the game controller's hit marker for a
    // hit on an object of the empire with the strength (0.2 to 1.5); and its damage display for a target hit
    // by a source (guids) with the amount, without direction when undirected.
    virtual VlComm* GetComm() { return nullptr; }
    virtual void SetHitMarker(int32_t /*empire*/, float /*strength*/) {}
    virtual void ShowDamage(uint16_t /*targetGuid*/, uint16_t /*sourceGuid*/, float /*amount*/,
                            bool /*undirected*/)
    {
    }

    // The avatar's controls and requests: the HUD (null without one); the game's run-by-default option
    // (holding Walk/Run walks); the game controller's debug output, which shows nothing to the player.
    virtual HUD* GetHud() { return nullptr; }
    // Vehicles: the chase camera keeps at least the distance from the player's vehicle; the HUD's resource
    // gauge shows the level of the harvester the player drives.
    virtual void SetChaseCameraMinimum(float /*distance*/) {}
    virtual void ShowVehicleResource(float /*level*/) {}
    // The UI controller's interface (the HUD's pages): the player watches his drop pod's fall without it, and
    // has it again once he is out of the pod. While hidden this way, no key shows it.
    virtual void HideInterface() {}
    virtual void ShowInterface() {}
    // The camera flies free of the player (its free mode); the chase distance put back as it was before a
    // vehicle set its minimum.
    virtual bool IsFreeCamera() { return false; }
    // The game's view override for the player's darklight vision: the first push keeps the view's light and
    // puts the darklight look in its place, a pop puts it back; a second push or pop changes nothing.
    virtual void PushViewOverride() {}
    virtual void PopViewOverride() {}
    // A soldier's footstep (walking or running) goes through the game's footstep rule, which decides whether
    // the player hears it amplified; without a game it is an ordinary step.
    virtual void PlayFootstep(ClientGameObject& avatar, bool walking);
    virtual void RestoreChaseCamera() {}
    virtual bool IsRunByDefault() { return true; }
    // A text for the game controller's debug output (the armour's anchoring notices).
    virtual void DebugOutput(const char* key) = 0;
    // What the game does for the avatar's requests: a dismount done locally (offline), the periodic state
    // upload run at once, an object deleted as the game deletes it (offline), and
    // whether the game lets the avatar reload and change ammunition locally.
    virtual void DismountLocally(ClientGameObject& /*avatar*/) {}
    virtual void UploadStateNow() {}
    virtual void DeleteObject(GameObject& /*object*/) {}
    virtual bool AllowsLocalReload() { return false; }

    // The avatar's uses: the object the game's use prompt names (null: none); offline, the game uses an
    // object (with the item, 0 for none) and seats a soldier itself, as the server's answers would.
    virtual GameObject* GetUseTarget() { return nullptr; }
    virtual void UseObjectLocally(uint16_t /*userGuid*/, uint16_t /*itemGuid*/, uint16_t /*targetGuid*/) {}
    virtual void MountVehicleLocally(uint16_t /*avatarGuid*/, uint16_t /*vehicleGuid*/, int32_t /*seat*/) {}
    // Offline, the game takes the vehicle the soldier drives aboard the carrier at the cargo mount point.
    virtual void MountCargoLocally(uint16_t /*avatarGuid*/, uint16_t /*vehicleGuid*/,
                                   uint16_t /*carrierGuid*/, uint8_t /*mountPoint*/)
    {
    }
    // Offline, a harvester's silo transfer: the building information update of the map building with its new
    // resource indicator, delivered to the zone data as the server's would be.
    virtual void DeliverBuildingResourceLevel(int32_t /*mapId*/, int32_t /*level*/) {}
    // The chat announcer: whether the file database holds the file, and the file run as a mission script.
    virtual bool AnnouncerFileExists(const char* /*name*/) { return false; }
    // A point of one of the map's building paths; false for a path or point the map does not have.
    virtual bool GetBuildingPathPoint(int32_t /*path*/, int32_t /*point*/, Vector3d& /*out*/) { return false; }
    virtual void StartMissionScript(const char* /*name*/) {}

    // The zone's building paths, as a vehicle inside a building drives itself out along one. Without paths
    // (or for an unknown path) there is nothing to follow: no nearest path, no start, and a step that says
    // the path has ended.
    struct BuildingPathStep {
        // The path has ended (or there is none to follow).
        bool ended = true;
        // The vehicle is on the path's last segment; end is the path's last point.
        bool lastSegment = false;
        Vector3d end;
        // The turn toward the next point (angle units), at most the look-ahead either way: positive is left.
        int32_t turn = 0;
    };
    // The path whose first point lies nearest the position (-1 for none) and that point's squared distance.
    virtual int32_t FindNearestBuildingPath(const Vector3d& /*position*/, float& /*distanceSquared*/) { return -1; }
    // Puts the path cursor at the path's first point; false for an unknown path.
    virtual bool BeginBuildingPath(int32_t /*index*/) { return false; }
    // The avatar's travel along a building path: the number of points of a path (0 for none), the cursor put at
    // the first point (forward) or the last (false for a path the map lacks), and one advance from the
    // position and yaw, turning at most maxTurn angle units and moving speed units toward the point approached;
    // true once the end is reached (or there is no path to follow).
    virtual int32_t GetBuildingPathPointCount(int32_t /*path*/) { return 0; }
    virtual bool BeginBuildingPathTravel(int32_t /*index*/, bool /*forward*/) { return false; }
    virtual bool AdvanceBuildingPath(Vector3d& /*position*/, int32_t& /*yaw*/, int32_t /*maxTurn*/,
                                     float /*speed*/)
    {
        return true;
    }
    // One step of the cursor along the started path from the vehicle's position and angles (its nose, the
    // model's +y, turned by them).
    virtual BuildingPathStep StepBuildingPath(int32_t /*index*/, const Vector3d& /*position*/,
                                              const EulerAngles16& /*angles*/, int32_t /*lookahead*/)
    {
        return {};
    }
};
