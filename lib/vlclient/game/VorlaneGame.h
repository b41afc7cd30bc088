// The game controller: the session of the game in a world, its frame, its console commands and the handlers
// of the world server's messages.
#pragma once

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/GameObjectObserver.h"
#include "physics/PhysicsGameContext.h"
#include "utils/CommandHandler.h"
#include "utils/EventScheduler.h"
#include "utils/UIString.h"
#include "vlclient/game/DeployPlacement.h"
#include "vlclient/game/DoorTracker.h"
#include "vlclient/game/EngineCollisionWorld.h"
#include "vlclient/game/MapSounds.h"
#include "vlclient/game/ProgramProjectileClientOps.h"
#include "vlclient/game/RespawnChoices.h"
#include "vlclient/game/VorlaneGameParts.h"
#include "vlclient/hud/XpEventCatalog.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Avatar;
class Building;
struct AvatarActionRecord;
class CargoMountZone;
class ClientAvatarActions;
class EquipmentMountZone;
class VehicleMountZone;
class ClientCrosshairQueries;
class ClientGameObject;
class CrosshairObjectQueries;
class HUD;
class PerformancePane;
class Projectile;
class Weapon;
struct DamageFeedbackParty;
class ClientGameObjectManager;
class GameObjectNetMessageInterpreter;
class IdPool;
class CommFrontEnd;
class GameObject;
class KeyMapManager;
class UIPage;
struct ViewState;

class ActionCancelAcknowledgeMessage;
class ActionCancelMessage;
class ActionProgressMessage;
class AggravatedDamageMessage;
class ArmorChangedMessage;
class AvatarDeadStateMessage;
class AvatarGrenadeStateMessage;
class AvatarImplantActionMessage;
class AvatarVehicleTimerMessage;
class BindPlayerMessage;
class ChatMessage;
class CargoMountPointStatusMessage;
class ChangeAmmoTypeMessage;
class ChangeFireModeMessage;
class ChangeFireStateMessage;
class ChildObjectStateMessage;
class DamageFeedbackMessage;
class DamageMessage;
class DamageWithPositionMessage;
class DelayedPathMountMessage;
class DeployRequestMessage;
class DeployableObjInfoMessage;
class DestroyMessage;
class DropPodFreeFallingMessage;
class DropPodLaunchResponseMessage;
class EmpireIncentivesMessage;
class GenericActionMessage;
class GenericObjectAction2Message;
class GenericObjectActionMessage;
class GenericObjectStateMessage;
class HitNoticeMessage;
class InventoryFavoritesResponseMessage;
class InventoryStateMessage;
class ItemTransactionResponseMessage;
class LinkDeadAwarenessMessage;
class MedicalTerminalUseMessage;
class NSyncMessage;
class ObjectCreateMessage;
class ObjectDeleteMessage;
class ObjectDeployedCountMessage;
class ObjectDeployedMessage;
class ObjectDetachMessage;
class ObjectDetectedMessage;
class ObjectHeldMessage;
class OffshoreVehicleMessage;
class OrbitalShuttleTimeMessage;
class OxygenStateMessage;
class PlayerStateMessage;
class ProjectileLaunchMessage;
class ProjectileStateMessage;
class QuantityUpdateMessage;
class ReloadMessage;
class RepairMessage;
class SetEmpireMessage;
class SoulmarkMessage;
class TargetingInfoMessage;
class TrainingZoneMessage;
class TriggerBotActionMessage;
class TriggerEffectMessage;
class TriggerEnvironmentalDamageMessage;
class TriggerSoundMessage;
class VehicleStateMessage;
class VoiceHostInfoMessage;
class WeaponDryFireMessage;
class WeaponFireMessage;
class WeaponJammedMessage;

// The game controller: one object for the life of the program that holds the session (the controlled
// object, the current zone and map, the object manager and the social managers, the scheduler of its timed
// events, the local id pools), applies the world server's messages to the mirrored objects and runs the
// game's frame. The UI controller makes it through its parts and runs its frame and input hook; the world
// and login clients call its handlers and connection events; the console calls its vlc_ commands. Every
// manager it makes may be missing, and each is tested before use.
//
// The handlers of received messages are called only for a message that unpacked with its own type, unless
// the message is one the world client hands over whatever its validity; a handler must not keep the message.
class VorlaneGame : public CommandHandler,
                    public RaytraceCallback,
                    public GameObjectObserver,
                    public EventOwner {
public:
    // The controller's scheduled event types.
    enum ScheduledEventType : int32_t {
        kEventClearWarpgate = 0,
        kEventClearWarpZone = 1,
        kEventDelayedFire = 2,
        kEventGrenadeUsedUp = 3,
        kEventStartOfflineMission = 6,
        kEventDeployableThrown = 7,
    };
    // The object events every object is observed for, in the order of their registration.
    static constexpr int32_t kManagerEvents[12] = {126, 127, 125, 3, 30, 140, 141, 15, 159, 162, 161, 154};
    static constexpr uint16_t kIdPoolBase = 1;
    static constexpr uint32_t kIdPoolCount = 50000;
    static constexpr uint16_t kLocalProjectileBase = 5600;
    static constexpr uint32_t kLocalProjectileCount = 10000;
    static constexpr float kFixedStep = 0.016666668f;
    static constexpr uint32_t kRemovalDelayMs = 5000;
    static constexpr uint32_t kReportPeriodMs = 250;
    // Key-map action that holds voice transmission.
    static constexpr int32_t kActionVoiceTransmit = 24;
    // The position a respawn has not been chosen for.
    static constexpr float kUnsetRespawnPosition[3] = {-234234.0f, -23424.0f, 0.0f};

    // The controller, made on first use with the installed parts; null while none are installed and no
    // controller was made by its owner.
    static VorlaneGame* Instance();
    // The controller, or null.
    static VorlaneGame* Get() { return s_instance; }
    // Deletes the controller made by Instance; nothing when there is none.
    static void Destroy();
    // The parts Instance builds with; null for none. Not owned; they outlive it.
    static void SetInstanceParts(VorlaneGameParts* parts);

    // The construction in its order: the console tokens, the neighbours, Initialize, the music. The new
    // controller becomes the singleton.
    explicit VorlaneGame(VorlaneGameParts& parts);
    ~VorlaneGame() override;
    VorlaneGame(const VorlaneGame&) = delete;
    VorlaneGame& operator=(const VorlaneGame&) = delete;

    // The second construction phase; true when every manager was made. Nothing stops on a failure.
    bool Initialize();
    // Ends the session's objects and state: run when a map load starts and when the world connection ends.
    void ResetSession();

    // The game's frame (the UI controller limits it to 0.1 s): timers, scheduled events, the managers, the
    // map load, the world, the fixed 1/60 s sub-steps, removals, reports and the HUD, then the nice-level
    // sleep.
    virtual void Update(float seconds);
    // One 1/60 s sub-step of game logic.
    void FixedStep();
    // The periodic reports of the player's state and projectiles; also when the avatar must report at once.
    void ReportState();
    // Once per frame after the key-map frame: the game reads the held and triggered actions.
    virtual void ProcessInput(KeyMapManager& keyMaps);
    // The voice-transmit action this frame and the frame before: transmission starts on the press and stops
    // on the release.
    void UpdateVoiceTransmit(bool down, bool wasDown);
    // The game's own handling of one key-map action (0..119).
    virtual void OnActionPressed(int32_t action);
    // Uses the record of a quick slot: 0..7, any other number the ninth record (VorlaneGameActions.cpp).
    virtual void UseQuickSlot(int32_t slot);
    // The controlled client object, or null.
    virtual ClientGameObject* GetControlledObject();
    // The controlled client object's game object when it is an avatar, else null.
    virtual GameObject* GetPlayerObject();
    // The player avatar's client object: the controlled object when that is an avatar, else null.
    ClientGameObject* GetPlayer() const { return m_player; }
    // The squad manager the controller made, or null.
    SquadManager* GetSquadManager() const { return m_squads.get(); }
    // The outfit manager the controller made, or null.
    OutfitManager* GetOutfitManager() const { return m_outfits.get(); }
    // The battle-plan manager the controller made, or null.
    BattlePlanManager* GetBattlePlanManager() const { return m_battlePlans.get(); }
    virtual bool IsPlayerInStationVehicle();
    virtual bool IsPlayerDeadOrWaiting();
    // Hints over objects wait while the player cannot act on them: dead or waiting to respawn, or while a
    // map loads.
    bool AreHintsSuppressed();
    // Set when the controller is made, cleared when the login connection opens.
    virtual bool IsOffline();
    // While set, a training avatar may order at a vehicle terminal only the vehicles it is certified for
    // (and the two-man assault buggy). No message and no setting sets it: it stays clear.
    bool IsTrainingRestricted() const { return m_trainingRestricted != 0; }
    // The betty byte: cleared when the controller is made and set by nothing here; while set, the player's
    // key maps begin with the betty map.
    bool IsBettySet() const { return m_betty != 0; }
    // The hold flag: while set, the camera does not follow the player's eye.
    virtual bool IsHeld();
    // Renders the game objects around the controlled object.
    virtual void RenderObjects(const ViewState& view, float seconds);
    // Draws the frame's name plates.
    virtual void DrawNameplates();

    // The console commands (vlc_current, vlc_getcurrent and whoami, vlc_loadmap, vlc_bail,
    // vlc_launchdroppod, vlc_dismountdroppod, vlc_hidemap).
    void CommandCallback(int id, const std::vector<std::string>& args) override;
    // Object events (Initialize's manager-wide ones and those of the objects the controller follows).
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The controller's own timed events; true for every type.
    bool OnEvent(uint32_t time, ScheduledEvent* event) override;
    // A finished ray query of the controller: an aimed line-of-sight query (user word: the aimed guid) or
    // the crosshair probe (user word 0).
    void OnRaytraceDone(bool hit, RaytraceTask& task) override;
    // Projectiles never stop the controller's ray queries.
    bool AcceptHit(int32_t guid, const Vector3d& hitPoint, RaytraceTask& task) override;
    // The controlled object chosen by the server (type 48) or the console: the object with that guid.
    virtual void SetPlayerObject(uint16_t guid);
    // Switches the controlled object (null: the free camera).
    void SetPlayerObjectPtr(ClientGameObject* object);
    // Takes the client object out of the world as the controller keeps it: it is no longer the controlled,
    // inspected, interaction or tracked object.
    virtual void DetachFromWorld(ClientGameObject* object);
    // Logs at level Error with the caller's category and the source "VLGame", formatted into 4,096 bytes.
    static void Log(const char* category, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Session state.
    const std::string& GetZoneName() const { return m_zoneName; }
    int32_t GetZoneId() const { return m_zoneId; }
    // The portal zone the player is in (0 outside every vehicle, else the guid of the vehicle that holds
    // him): objects of other zones fade out. The vehicle-zone tracker keeps it.
    void SetPlayerZone(int32_t zone) { m_playerZone = zone; }
    int32_t GetPlayerZone() const { return m_playerZone; }
    const std::string& GetMapName() const { return m_mapName; }
    bool IsInSanctuary() const { return m_inSanctuary; }
    // A shuttle pad on the map gives it the sanctuary's shuttle facilities (the same flag).
    void MarkShuttleFacilities() { m_inSanctuary = true; }
    ClientGameObjectManager* GetObjectManager() const { return m_objectManager.get(); }
    // The same manager, as the front-end pages reach it (test games hand out their own).
    virtual ClientGameObjectManager* GetClientObjectManager() { return m_objectManager.get(); }
    // What the client objects reach through the controller: the physics factory (null before Initialize), the
    // sound service and the string table of its parts.
    PhysicsFactory* GetPhysicsFactory() const { return m_physicsFactory; }
    Audio* GetAudio() const { return m_parts.GetAudio(); }
    VorlaneStringMap* GetStringMap() const { return m_parts.GetStringMap(); }
    // Client-side objects the game makes without the server (the front end's preview figures and the vehicle
    // pane's view), online and offline: a new object of the class at the place outside the guid table, or
    // null for an unknown class. No caller asks for anything by the flags yet.
    virtual ClientGameObject* CreateLocalObject(const char* className, const Vector3d& position,
                                                const EulerAngles16& orientation, uint32_t flags);
    // Takes such an object out of the world; null is ignored.
    virtual void DeleteLocalObject(ClientGameObject* object);
    EventScheduler* GetScheduler() const { return m_scheduler.get(); }
    IdPool* GetIdPool() const { return m_idPool.get(); }
    IdPool* GetLocalProjectileIds() const { return m_localProjectileIds.get(); }
    GameObjectNetMessageInterpreter* GetNetInterpreter() const { return m_netInterpreter.get(); }
    // Every game object the manager holds that has a client object, in guid order.
    void GetAllClientObjects(std::vector<ClientGameObject*>& objects) const;
    // The object under the crosshair and the probe's hit point on it.
    ClientGameObject* GetUseTarget() const { return m_useTarget; }
    const Vector3d& GetAimPoint() const { return m_aimPoint; }
    bool IsProbePending() const { return m_probePending; }
    // Guids of the aimed ray queries whose ray reached the aimed object, and of those it did not.
    const std::set<uint32_t>& GetVisibleGuids() const { return m_visibleGuids; }
    const std::set<uint32_t>& GetBlockedGuids() const { return m_blockedGuids; }
    // The respawn position the player chose; the unset position until then.
    const Vector3d& GetRespawnPosition() const { return m_respawnPosition; }
    // The respawn choices the overhead map offers: zone and place per type, and which types may be chosen (the
    // bind points' zones and places and the spawn options).
    RespawnChoices& GetRespawnChoices() { return m_respawnChoices; }
    // Objects whose removal waits (the time in ms it was asked for, the object).
    struct PendingRemoval {
        uint32_t timeMs;
        GameObject* object;
    };
    const std::vector<PendingRemoval>& GetPendingRemovals() const { return m_pendingRemovals; }
    // Queues an object for removal after the delay; it is watched for deletion until then.
    void QueuePendingRemoval(GameObject* object);
    // The controller no longer watches the object for its deletion.
    void StopObservingRemoval(GameObject* object);
    // A drop-pod launch was asked for ("vlc_launchdroppod").
    virtual void OnDropPodLaunch();
    // The landing point of a drop pod aimed at the picked point of a continent: the landing position of the
    // picked cell, or when that lies inside a building the nearest cell position outside every building.
    // False, with a chat notice, when the zone has no drop-pod cells or no position outside the buildings.
    bool FindDropPodLanding(int32_t zoneId, float pickedX, float pickedY, float& outX, float& outY);
    // The point lies within the circle of a building of the zone (its edge included).
    bool IsInsideZoneBuilding(int32_t zoneId, float x, float y);
    float mDropPodX = 0.0f;
    float mDropPodY = 0.0f;
    float mDropPodGroundZ = 0.0f;
    float mDropPodMeshHeight = -1.0f;
    // Delays a weapon's local fire by its fire delay (scheduled event 2); replaces an older entry.
    // False when the scheduler could not take the event (the shot is then not charging).
    bool ScheduleDelayedFire(GameObject* weapon, uint32_t delayMs);
    bool HasDelayedFire(GameObject* weapon) const { return m_delayedFires.count(weapon) != 0; }
    // Fires a weapon of the player locally: its deployable thrown, its tool used or its projectiles spawned
    // and told to the server (VorlaneGameProjectiles.cpp). delayed: the weapon's fire delay has run out.
    virtual void FireLocalWeapon(GameObject* weapon, bool delayed);
    // Shows the shot of a weapon that is not the player's with projectiles of its ammunition, unless a launch
    // message of the weapon came within twice its refire time (VorlaneGameProjectiles.cpp).
    virtual void SpawnRemoteProjectile(GameObject* weapon, GameObject* ammo);
    // Whether a map load is under way: detonations and local projectiles then report nothing.
    virtual bool IsMapLoadPending() const { return m_loadMapRequest != nullptr; }
    // A projectile of the player whose state is reported every 250 ms.
    void TrackProjectile(GameObject* projectile);
    const std::vector<GameObject*>& GetTrackedProjectiles() const { return m_trackedProjectiles; }

    // Steps of the frame, each one step of Update or FixedStep; a test may watch the order they run in.
    virtual void UpdateSanctuaryMusic();
    virtual void UpdateSoiMusic();
    virtual void UpdateDetection(float seconds);
    virtual void UpdateHeldWeapon(GameObject* weapon);
    virtual void ProbeCrosshairTarget();
    // The placement of the held deployable, every third fixed step (VorlaneGameDeployables.cpp).
    virtual void UpdateDeployPlacement();
    virtual void UpdateUseTarget(ClientGameObject* candidate);
    virtual void UpdateTargetDisplay(ClientGameObject* candidate);
    // The pass over the objects near the controlled object: the mount search, doors, medical terminals,
    // warpgates, warp zones, respawn tubes and resource silos (VorlaneGameProximity.cpp).
    virtual void UpdateProximity();
    virtual void ReportVehicleSubstates(float seconds);
    // The prompt code of the object in front of the player, then its prompt on the HUD
    // (VorlaneGamePrompts.cpp).
    virtual void UpdateInteractionCode();
    virtual void ShowInteractionPrompt();
    // Effects of the handlers: each runs once its object was found and is of the right kind. An object
    // deleted by the server waits in the pending removals.
    virtual void ReloadWeapon(GameObject* weapon, ReloadMessage& message);
    virtual void SetWeaponFireState(GameObject* weapon, ChangeFireStateMessage& message);
    virtual void SetWeaponFireMode(GameObject* weapon, ChangeFireModeMessage& message);
    virtual void SetWeaponAmmo(GameObject* weapon, ChangeAmmoTypeMessage& message);
    virtual void SetAvatarHeldObject(GameObject* avatar, ObjectHeldMessage& message);
    // Marks the controlled avatar's coming held-object change as the server's, so that it is not reported
    // back; nothing when the item is already held or the avatar is not the controlled object.
    void MarkServerHeldChange(Avatar& avatar, GameObject* item);
    virtual void DeleteObject(GameObject* object, bool fadeOut);

    // The crosshair, the lock-on and the target display (VorlaneGameCrosshair.cpp). UpdateHeldWeapon ends
    // with SetTrackedTarget, which the set-up and the tracked object's removal also call, with null; the
    // tracked target is reported to the server on a change and, while the player's lock-on runs, again every
    // kTrackResendSeconds. The probe ray runs kProbeDistance along the camera's view.
    static constexpr float kProbeDistance = 500.0f;
    static constexpr float kTrackResendSeconds = 2.5f;
    void SetTrackedTarget(ClientGameObject* target);
    ClientGameObject* GetTrackedTarget() const { return m_trackedTarget; }
    // The target line last given to the HUD (empty while none is shown).
    const UIString& GetTargetLine() const { return m_targetLine; }
    // A hit of one of the player's projectiles on an object of the empire: the reticle's hit marker shows
    // for the seconds.
    void SetHitMarker(int32_t empire, float seconds);
    // The server connection's sender of the parts; null without one.
    VlComm* GetComm() const { return m_parts.GetComm(); }

    // The fixed sub-steps' time not yet used.
    float GetFixedStepAccumulator() const { return m_fixedStepAccumulator; }

    // The map's ambient sounds (VorlaneGameMapSounds.cpp): made once the parts give a sound service and
    // the nearby-object query; the first update names the current map's sound list, every update plays the
    // sounds around the position, and a map load frees the emitters with their voices.
    void UpdateMapSounds(float seconds, const Vector3d& position, bool outside);
    void ResetMapSoundEmitters();
    MapSounds* GetMapSounds() const { return m_mapSounds.get(); }

    // Connection events. By default each is shown by the front end (the UI controller unless another is set);
    // the controller adds its own session steps.
    // The login connection opened.
    virtual void OnLoginConnectionOpened();
    // The login was accepted: the server selection page.
    virtual void ShowServerSelection();
    // No login server could be reached: "@loginconnectionfailed".
    virtual void OnLoginConnectFailed();
    // Connect attempt n after the first: "@Connecting" and n dots.
    virtual void OnLoginConnecting(int32_t attempt);
    // The login connection closed: with quit set the client quits, else "@LoginDisconnected" shows.
    virtual void OnLoginConnectionClosed(bool quit);
    // The login server refused a transfer to a world: the key on the server selection page.
    virtual void ShowTransferFailed(std::string_view key);
    virtual void OnWorldConnectionOpened();
    // The world connection could not be made: the key shows on the server selection page.
    virtual void OnWorldConnectFailed(std::string_view key);
    // userRequested: the player closed the connection ("vlcomm_disconnect"); otherwise it was lost.
    virtual void OnWorldConnectionClosed(bool userRequested);

    // Where the connection events are shown; null restores the UI controller.
    void SetFrontEnd(CommFrontEnd* frontEnd);
    CommFrontEnd& GetFrontEnd() const { return *m_frontEnd; }

    // One map load at a time, advanced a step per frame.
    struct LoadMapRequest {
        int32_t step = 0;
        std::string mapName;
        std::string zoneName;
        uint16_t idBase = 0;
        uint16_t idCount = 0;
        bool combat = false;
        int32_t serverChecksum = -1; // -1: not compared
    };
    // Zoning: a map load is queued (both names are checked again; an unsafe one queues nothing), and a
    // zone change announced.
    virtual void RequestLoadMap(const std::string& mapName, const std::string& zoneName, uint16_t idBase,
                                uint16_t idCount, bool combat, bool training, uint32_t serverChecksum);
    virtual void OnBeginZoning();
    // One step of the queued load (the frame calls it while a load is queued); false while the frame must do
    // no more game work.
    bool ProcessLoadMap();
    // The map's static objects (step 3) and the load's end (step 30).
    void LoadMapObjects();
    void FinishMapLoad();
    // The name the zone entry notice gives the zone: the zone table's, or, for a map outside the table, the
    // string table's text of "@" and the map name when it has one.
    UIString ZoneDisplayName(const std::string& zoneName) const;
    const LoadMapRequest* GetLoadMapRequest() const { return m_loadMapRequest.get(); }
    bool IsMapLoaded() const { return m_mapLoaded; }
    bool IsLoadFinished() const { return m_loadFinished; }
    bool IsChecksumOk() const { return m_checksumOk; }
    bool IsHomeMap() const { return m_homeMap; }
    // The whole seconds of the clock when the world load started, then the load's duration.
    uint32_t GetMapLoadSeconds() const { return m_mapLoadStartSeconds; }
    // An empire's (0..2) values of the last empire-incentives message: experience and hit-point incentives
    // and population share, each a fraction; all 0 before any message.
    struct EmpireIncentives {
        float experience = 0.0f;
        float hitPoints = 0.0f;
        float population = 0.0f;
    };
    virtual EmpireIncentives GetEmpireIncentives(int32_t empire);
    // The zone's training option is set or the offline training runs.
    virtual bool IsTrainingMode();
    // Asks the server to release the dead player's soldier (the respawn menu's Release); nothing without a
    // player object.
    virtual void RequestRelease();

    // The client object of the game object with that guid, or null (unknown guids included).
    virtual ClientGameObject* GetObjectByGuid(uint16_t guid);

    // Player actions, timed actions and prompts (VorlaneGameActions.cpp, VorlaneGameTimedActions.cpp,
    // VorlaneGameMountTarget.cpp, VorlaneGamePrompts.cpp).
    // The player avatar uses its held item (null: none) on the target (null: itself, for the items that
    // allow it); fired when a held tool fired rather than the use key.
    void UseHeldItemOn(ClientGameObject* target, ClientGameObject* held, bool fired);
    // A client avatar's footstep: amplified for a player with an active audio amplifier in whose range an
    // avatar of another empire steps.
    void PlayFootstep(ClientGameObject* avatar, int32_t firstKind);
    // Asks the server to respawn the player with the option.
    void RequestSpawn(int32_t option);
    // The vehicle the player may mount or open (with its mount prompt code and distance), searched on every
    // third fixed step with the service building the player stands in.
    void FindMountTarget();
    void FindServiceBuilding();
    ClientGameObject* GetMountTarget() const { return m_interactionTarget; }
    int32_t GetMountPromptCode() const { return m_mountPromptCode; }
    float GetMountDistance() const { return m_mountDistance; }
    GameObject* GetServiceBuilding() const { return m_serviceBuilding; }
    // Whether the target lies ahead of the viewer (an avatar by its view angles, else by its orientation).
    bool IsInFront(GameObject* viewer, GameObject* target);
    // The respawn tube the proximity pass offers the player, and whether it can be used now.
    void OfferRespawnTube(GameObject* tube, bool usable)
    {
        m_respawnTube = tube;
        m_respawnTubeUsable = tube != nullptr && usable;
    }
    // The prompt code of this frame (0: none); 26 while the hack check handles the use.
    int32_t GetInteractionPrompt() const { return m_interactionPrompt; }
    // The player's timed use in progress (a revive), from start to end in clock ms, or null; the frame shows
    // its progress while the use target holds.
    struct UseProgress {
        int32_t startMs;
        int32_t endMs;
        bool useSent; // the use ending with the lost target has been sent once
    };
    const UseProgress* GetUseProgress() const { return m_useProgress.get(); }
    // The last death state the server sent and whether the screens must refresh.
    int32_t GetDeadState() const { return m_deadState; }
    bool IsWaitingRespawn() const { return m_waitingRespawn; }

    // Player actions and proximity (VorlaneGameActions.cpp, VorlaneGameProximity.cpp).
    // The destination the player picked on the map for the current warpgate: false without one.
    virtual bool RequestWarpgateTransfer(int32_t destinationId, const std::string& destinationName);
    // Asks the server to switch the player avatar's implant in the slot on or off; false when the avatar may
    // not (the reason goes to the debug trace) or there is nothing to switch.
    virtual bool ActivateImplant(int32_t slot);
    virtual bool DeactivateImplant(int32_t slot);
    // The HUD's repair bar shown or hidden as the player's repair tool starts or stops on the object
    // (VorlaneGameTimedActions.cpp).
    void ShowRepairProgress(bool show, bool repairing, GameObject* object);
    bool IsRepairing() const { return m_repairing; }
    // The nearest warpgate and warp zone at their last change (cleared a second after their use), whether
    // a warp zone without destination holds the destination window open, and the offline door control.
    GameObject* GetCurrentWarpgate() const { return m_currentWarpgate; }
    GameObject* GetCurrentWarpZone() const { return m_currentWarpZone; }
    bool IsNoDestinationShown() const { return m_noDestinationShown; }
    GameObject* GetDoorInRange() const { return m_doorInRange; }
    const DoorTracker& GetDoorTracker() const { return m_doorControl; }

    // Projectile spawning and local fire (VorlaneGameProjectiles.cpp).
    // The projectiles of one shot of the player's weapon, with guids of the local pool: the launch angles
    // after the weapon's spread go to launch, the projectiles made to spawned in order. A shot stops at the
    // first projectile that cannot be made (logged); those made before it stay.
    void SpawnLocalProjectile(GameObject* weapon, GameObject* ammo, EulerAngles16& launch,
                              std::vector<GameObject*>& spawned);
    // The set-up of a projectile of another's shot: empire, place, controller, velocity and shooter.
    void InitRemoteProjectile(GameObject* projectile, GameObject* weapon, const Vector3d& position,
                              const EulerAngles16& angles);
    // Asks the server to deploy the object of the weapon's current fire mode where the placement check found
    // room; delayMs receives the deploy time. False when the weapon has nothing to deploy or no avatar holds
    // it.
    bool SendDeployableThrow(GameObject* weapon, uint32_t& delayMs);
    // Where the placement check last found room for the held deployable.
    DeployPlacement& GetDeployPlacement() { return m_deployPlacement; }
    // The client weapon, projectile and avatar calls of a shot; null restores the plain client object's
    // answers. Not owned.
    void SetProjectileClientOps(ProjectileClientOps* ops);
    // A hand grenade's throw starts this far from the eye, in the eye's frame (forward, side, up).
    static constexpr float kGrenadeHandOffset[3] = {0.0f, -0.5f, 0.175f};

    // Voice chat (VorlaneGameVoice.cpp): the chat window's voice commands (ids 134..147, the command's words
    // with the command itself first), run through the voice client and the squad manager, their outcome
    // printed into the chat. The voice client is the process's one, made by Initialize.
    static constexpr int32_t kFirstVoiceCommand = 134;
    static constexpr int32_t kLastVoiceCommand = 147;
    virtual void OnVoiceCommand(int32_t id, const std::vector<std::string>& words);
    VoiceClient* GetVoiceClient() const { return m_voice; }

    // Proximity rest and deployables (VorlaneGameProximity.cpp, VorlaneGameDeployables.cpp).
    // The objects the last proximity pass found around the controlled object; filled while the pass runs
    // (the mount search reads them), empty between passes.
    const std::vector<ClientGameObject*>& GetNearObjects() const { return m_nearObjects; }
    // The respawn tube in reach and whether the player may use it.
    GameObject* GetRespawnTube() const { return m_respawnTube; }
    bool IsRespawnTubeUsable() const { return m_respawnTubeUsable; }
    // Whether the spot under the crosshair can take the held deployable, with the spot of the last sample in
    // the outputs (angles 0, pitch, yaw of the surface). A refusal with a reason shows it on the HUD.
    bool CheckDeployPlacement(Vector3d& rayStart, Vector3d& position, EulerAngles16& angles, float& radius,
                              RaytraceTask*& hit);
    // The overhead-map marker of a deployed object (kinds 0..3), replacing an older one of the guid.
    void AddDeployableMarker(uint16_t guid, const Vector3d& position, int32_t kind);
    void RemoveDeployableMarker(uint16_t guid, int32_t kind);

    // Handlers that take fields of their message.
    // The answer to the client's ping: the round trip in milliseconds, twice.
    virtual void OnPing(uint32_t roundTripMs, uint32_t roundTripMs2);
    // The server's vehicle control: a signed speed when hasSpeed, a turn when hasTurn.
    virtual void OnVehicleOverride(bool hasSpeed, float speed, bool hasTurn, float turn);
    // A numbered attribute (codes 0..52) of an object: its kind is tested, the value converted and the
    // object's setter called. Nothing for a null object or another code.
    virtual void SetAttribute(GameObject* object, int32_t code, int32_t value);
    // A text attribute: only code 0, an avatar's outfit name.
    virtual void SetStringAttribute(GameObject* object, int32_t code, const std::u16string& text);
    // The server's mount and dismount of a seat: events 6 (vehicle, seat) and 20 (bail) or 7 to the object.
    virtual void MountVehicle(uint16_t mountingGuid, uint16_t vehicleGuid, uint8_t seat);
    virtual void DismountVehicle(uint16_t guid, bool bail);
    // The player's state goes to the server at the next update, not at its period.
    void ReportStateNow() { m_nextReportMs = 0; }
    // The server's report of a use and of its end: the panes of what was used open or close
    // (VorlaneGameActions.cpp).
    virtual void OnUseItem(uint16_t userGuid, uint16_t usedItemGuid, uint16_t targetGuid);
    // The end of the player's timed action (VorlaneGameTimedActions.cpp).
    virtual void OnActionResultMsg(bool success, uint32_t errorCode);
    virtual void Emote(uint16_t avatarGuid, int32_t emote);
    virtual void OnUnuseItem(uint16_t userGuid, uint16_t itemGuid);
    virtual void AttachObjects(uint16_t parentGuid, uint16_t childGuid, uint16_t slot);
    // The server's cargo mount is traced and changes nothing: the client vehicle mounts its cargo itself.
    virtual void MountVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, uint16_t carrierGuid,
                                   uint8_t mountPoint);
    // Releases the carried vehicle from its carrier's cargo mount unless the driver bailed.
    virtual void DismountVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, bool bail);
    // The client vehicle's own cargo mount: the mounting vehicle, without a parent of its own and carrying
    // the avatar, goes onto the cargo mount point of the carrier (a flight vehicle).
    void MountVehicleWithChild(uint16_t avatarGuid, uint16_t mountingGuid, uint16_t carrierGuid,
                               uint8_t mountPoint);
    // The vehicle's sub-state is reported for 4.5 s from now; a vehicle new to the list reports at once.
    void StartVehicleReport(ClientGameObject* vehicle);
    // One vehicle's report step: its timer runs down by the seconds; the last report is sent when it ran
    // out or the vehicle came to rest, and the vehicle leaves the list.
    void ReportVehicle(ClientGameObject* vehicle, float seconds);
    const std::vector<ClientGameObject*>& GetReportedVehicles() const { return m_reportedVehicles; }
    // Damage shown to the player: a flash or a directional marker when the target is the controlled object
    // or sits in it, a hit flag on a vehicle target, and event 18 to the target.
    void ShowDamage(uint16_t targetGuid, uint16_t sourceGuid, float amount, bool undirected);
    // The implant of the avatar's client object changed its state (the value of attribute 26).
    virtual void OnImplantActive(ClientGameObject* avatar, int32_t value);
    // The bind point of a kind (0..5) and the spawn options (bit n: option n is available). The name and value
    // are the server's; the zone, place and availability are the respawn choices', which the server's bind
    // messages, the map's facility search and an offline mission's spawn points all write, so that the map
    // offers and places at what any of them set.
    struct BindPoint {
        std::string name = "null";
        int32_t zoneId = 0;
        Vector3d position;
        int32_t value = 0;
    };
    static constexpr int32_t kBindKinds = RespawnChoices::kCount;
    BindPoint GetBindPoint(int32_t kind) const
    {
        if (kind < 0 || kind >= kBindKinds)
            return {};
        const auto at = static_cast<size_t>(kind);
        return {m_bindLabels[at].name, m_respawnChoices.zoneIds[at], m_respawnChoices.positions[at],
                m_bindLabels[at].value};
    }
    // The zone and position of a kind the client works out itself (the nearest tower or facility).
    void SetBindPoint(int32_t kind, int32_t zoneId, const Vector3d& position)
    {
        if (kind >= 0 && kind < kBindKinds) {
            m_respawnChoices.zoneIds[static_cast<size_t>(kind)] = zoneId;
            m_respawnChoices.positions[static_cast<size_t>(kind)] = position;
        }
    }
    uint32_t GetSpawnOptions() const { return m_respawnChoices.availableMask; }
    int32_t GetKind2BindValue() const { return m_kind2BindValue; }
    int32_t GetKind3BindValue() const { return m_kind3BindValue; }

    // Controller services (VorlaneGameServices.cpp): the small questions the rest of the client asks, the
    // spawn options, the darklight view, the cloak, the mission script and the music jobs.
    // The player avatar's empire (0, 1, 2); -1 without a player avatar.
    int32_t GetPlayerEmpire();
    // A terminal of any kind (terminal, capture, order, medical, main, vehicle, certification).
    static bool IsTerminalObject(ClientGameObject* object);
    // The input-action filter of the mission script is never bypassed.
    bool IsScriptFilterBypassed() const { return false; }
    const std::string& GetCurrentMapName() const { return m_mapName; }
    // Whether the spawn option (bit n of the spawn options) may be used now: always for an avatar in
    // training or offline; options 1 and 2 never for a waiting avatar in heavy armour.
    bool IsSpawnOptionAvailable(int32_t option);
    void SetSpawnOption(int32_t option, bool usable);
    // The respawn kind the player picked on the map (0: the sanctuary, 6: training).
    void SetChosenRespawnKind(int32_t kind) { m_chosenRespawnKind = kind; }
    int32_t GetChosenRespawnKind() const { return m_chosenRespawnKind; }
    // The wait for a respawn the player asked for (the respawn tube's use); the next controlled object ends
    // it.
    void SetWaitingRespawn(bool waiting) { m_waitingRespawn = waiting; }
    // Removes a client-only object; null is ignored.
    void DeleteLocalObject(GameObject* object);
    // The controller's debug output: it shows nothing to the player.
    void DebugPrint(const char* /*text*/) {}
    // Ends the controlled avatar's cloak; false when the controlled object is no avatar.
    bool DropCloak();
    // The darklight view: the engine's lighting switches to "darklight_vision" and back to the light it
    // had before the first push; a second push and a pop without push change nothing.
    void PushViewOverride();
    void PopViewOverride();
    const std::string& GetSavedView() const { return m_savedView; }
    // The mission script: starts the file's script (bound to the page when one is given) and marks the
    // offline training's script as running; stops the running script and marks it as stopped.
    void StartMissionScript(const std::string& file, UIPage* page = nullptr);
    void StopMissionScript();
    // The facility whose sphere of influence holds the player, as the last music job found it.
    GameObject* GetSoiBuilding() const { return m_soiBuilding; }

    // Detection and spotting (VorlaneGameDetection.cpp): which nearby objects are shown as detected, how
    // well each is seen, the line-of-sight rays to enemy soldiers (one per frame, in turn) and the squad's
    // spotting reports.
    struct DetectionResult {
        bool newlyDetected = false;
        bool hidden = false;
        float level = 0.0f;
    };
    DetectionResult TestFriendlyDetection(ClientGameObject* object, float seconds, float distanceSquared,
                                          const Vector3d& viewRay, const Vector3d& eye);
    DetectionResult TestEnemyDetection(ClientGameObject* object, float seconds, float distanceSquared,
                                       const Vector3d& viewRay, const Vector3d& eye);
    // Whether the object's sphere (widened with distance) lies on the 300 m view ray from the eye.
    bool IsInViewRay(ClientGameObject* object, const Vector3d& viewRay, float distanceSquared, bool friendly);
    // The detected objects in guid order, then the sight candidates in their order (the name labels).
    void GetShownObjects(std::vector<ClientGameObject*>& objects) const;
    const std::map<uint16_t, ClientGameObject*>& GetDetectedObjects() const { return m_detected; }
    const std::vector<ClientGameObject*>& GetSightCandidates() const { return m_sightCandidates; }

    // Handlers that take the whole message.
    virtual void ChangeFireState(ChangeFireStateMessage& message);
    virtual void ChangeFireMode(ChangeFireModeMessage& message);
    virtual void ChangeAmmo(ChangeAmmoTypeMessage& message);
    virtual void OnReceive(PlayerStateMessage& message);
    virtual void OnReceive(HitNoticeMessage& message);
    virtual void OnReceive(DamageMessage& message);
    virtual void OnReceive(DestroyMessage& message);
    virtual void OnReceive(ReloadMessage& message);
    virtual void OnReceive(BindPlayerMessage& message);
    virtual void OnReceive(ObjectCreateMessage& message);
    virtual void OnReceive(ObjectDeleteMessage& message);
    virtual void OnReceive(VehicleStateMessage& message);
    virtual void OnReceive(GenericObjectStateMessage& message);
    virtual void OnReceive(ChildObjectStateMessage& message);
    virtual void OnReceive(ActionProgressMessage& message);
    virtual void OnReceive(ActionCancelMessage& message);
    virtual void OnReceive(ActionCancelAcknowledgeMessage& message);
    virtual void OnReceive(SetEmpireMessage& message);
    virtual void OnReceive(ObjectDetachMessage& message);
    virtual void OnReceive(ObjectHeldMessage& message);
    virtual void OnReceive(WeaponFireMessage& message);
    virtual void OnReceive(InventoryStateMessage& message);
    virtual void OnReceive(QuantityUpdateMessage& message);
    virtual void OnReceive(ArmorChangedMessage& message);
    virtual void OnReceive(ProjectileStateMessage& message);
    virtual void OnReceive(CargoMountPointStatusMessage& message);
    virtual void OnReceive(ItemTransactionResponseMessage& message);
    virtual void OnReceive(DeployRequestMessage& message);
    virtual void OnReceive(RepairMessage& message);
    virtual void OnReceive(TargetingInfoMessage& message);
    virtual void OnReceive(TriggerEffectMessage& message);
    virtual void OnReceive(WeaponDryFireMessage& message);
    virtual void OnReceive(DropPodLaunchResponseMessage& message);
    virtual void OnReceive(GenericObjectActionMessage& message);
    virtual void OnReceive(AvatarVehicleTimerMessage& message);
    virtual void OnReceive(AvatarImplantActionMessage& message);
    virtual void OnReceive(DelayedPathMountMessage& message);
    virtual void OnReceive(OrbitalShuttleTimeMessage& message);
    virtual void OnReceive(ObjectDetectedMessage& message);
    virtual void OnReceive(InventoryFavoritesResponseMessage& message);
    virtual void OnReceive(WeaponJammedMessage& message);
    virtual void OnReceive(LinkDeadAwarenessMessage& message);
    virtual void OnReceive(DropPodFreeFallingMessage& message);
    virtual void OnReceive(AggravatedDamageMessage& message);
    virtual void OnReceive(TriggerSoundMessage& message);
    virtual void OnReceive(TriggerEnvironmentalDamageMessage& message);
    virtual void OnReceive(DeployableObjInfoMessage& message);
    virtual void OnReceive(OxygenStateMessage& message);
    virtual void OnReceive(DamageFeedbackMessage& message);
    virtual void OnReceive(GenericObjectAction2Message& message);
    virtual void OnReceive(TriggerBotActionMessage& message);
    virtual void OnReceive(OffshoreVehicleMessage& message);
    virtual void OnReceive(ObjectDeployedMessage& message);
    virtual void OnReceive(ObjectDeployedCountMessage& message);
    virtual void OnReceive(MedicalTerminalUseMessage& message);
    virtual void OnReceive(EmpireIncentivesMessage& message);
    virtual void OnReceive(NSyncMessage& message);
    virtual void OnReceive(SoulmarkMessage& message);
    virtual void OnReceive(ProjectileLaunchMessage& message);
    virtual void OnReceive(DamageWithPositionMessage& message);
    virtual void OnReceive(GenericActionMessage& message);
    virtual void OnReceive(AvatarGrenadeStateMessage& message);
    virtual void OnReceive(AvatarDeadStateMessage& message);
    virtual void OnReceive(VoiceHostInfoMessage& message);
    // After the HUD has shown it.
    virtual void OnReceive(ChatMessage& message);
    // Only for zone type 4: the player was expelled from the training zone for their rank.
    virtual void OnReceive(TrainingZoneMessage& message);

    // ---- Experience events and performance timing ----
    // The experience events the object definitions declare; built again after each map load.
    XpEventCatalog& GetXpEventCatalog() { return m_xpEvents; }

private:
    // The HUD's performance pane that times the frame's steps, or null.
    PerformancePane* GetPerformancePane();
    XpEventCatalog m_xpEvents;
    // ---- end d13 ----

protected:
    // A controller without session or managers over the given parts, that does not become the singleton: for
    // stand-ins of the controller in the tests of its callers.
    struct StandIn {};
    VorlaneGame(StandIn, VorlaneGameParts& parts);

    VorlaneGameParts& GetParts() const { return m_parts; }

private:
    // What the physics factory reads of the controller.
    class PhysicsContext final : public PhysicsGameContext {
    public:
        explicit PhysicsContext(VorlaneGame& game) : m_game(game) {}
        PhysicsOwner* GetControlledObject() override;
        bool IsOffline() override { return m_game.IsOffline(); }
        bool HasObjectManager() override { return m_game.m_objectManager != nullptr; }
        // Sphere packs carry their client object as their user word.
        PhysicsOwner* OwnerOfSpherePack(void* value) override;
        // The program's training-mode test (VorlaneGameServices.cpp).
        bool IsTrainingMode() override;

    private:
        VorlaneGame& m_game;
    };

    ClientGameObject* ClientOf(GameObject* object) const;
    GameObject* GameObjectOf(ClientGameObject* object) const;
    void Observe(GameObject* object, int32_t eventId);
    void StopObserving(GameObject* object, int32_t eventId);
    // Removes an object through the object manager after taking it out of its parent.
    void RemoveNow(GameObject* object);
    void ClearDetection();
    void ClearTrackedTarget();
    void SetZone(const std::string& zoneName);
    void OnGuidOccupied(uint16_t guid);
    // A weapon the controlled object holds, carries or controls.
    bool IsWeaponOfControlledObject(GameObject* weapon) const;
    void OnWeaponFireStateChanged(GameObject* weapon);
    void OnObjectDeleted(GameObject* object);
    void OnObjectDestroyed(GameObject* object);
    // Event 84 of the controlled object: the server hears of a held-object change it did not make.
    void OnHeldObjectChanged(const GameObjectEvent& event);
    // Event 126: another's shot shows remote projectiles; the player's fires, after its charge or delay.
    void OnShotFired(GameObject* weapon);
    // Event 136: the detonation of a projectile, reported to the server as a state and a hit.
    void OnDetonation(const GameObjectEvent& event);
    // Event 22 of one of the player's own projectiles: the server is asked to destroy it and its id is free.
    void OnLocalProjectileDeleted(GameObject* projectile);
    // A party of a damage feedback line: an avatar's name, a localised class name or the name given.
    UIString DamageFeedbackName(const DamageFeedbackParty& party, const char* defaultClass);
    // The capture music of a building that changed its empire, when the player is in it or near it.
    void PlayCaptureCue(Building* building, int32_t empire);
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void UpdateUseProgress(HUD* hud);
    // A timed use begins (from start to end in clock ms), or ends.
    void SetUseProgress(int32_t startMs, int32_t endMs);
    void ClearUseProgress();
    GameObject* FindObject(uint16_t guid) const;
    // The weapon with the guid; null after logging the missing or wrong-kind text (formats take the guid,
    // and the class name after it).
    GameObject* FindWeapon(uint16_t guid, const char* category, const char* missing, const char* wrongType);

    static VorlaneGame* s_instance;
    static VorlaneGameParts* s_parts;
    static bool s_ownedBySingleton;

    VorlaneGameParts& m_parts;
    bool m_hasSession = false;
    CommFrontEnd* m_frontEnd = DefaultFrontEnd();
    static CommFrontEnd* DefaultFrontEnd();
    PhysicsContext m_physicsContext{*this};

    HUD* m_hud = nullptr;
    VlComm* m_comm = nullptr;
    PhysicsFactory* m_physicsFactory = nullptr;
    std::unique_ptr<EventScheduler> m_scheduler;
    std::unique_ptr<ClientGameObjectManager> m_objectManager;
    std::unique_ptr<GameObjectNetMessageInterpreter> m_netInterpreter;
    std::unique_ptr<NameLabelCanvas> m_nameLabels;
    // The frame time of the last object rendering, which the name labels' clocks run by.
    float m_viewSeconds = 0.0f;
    std::unique_ptr<SplashHitTester> m_objectRegistry;
    std::unique_ptr<VehicleZoneTracker> m_objectIndex;
    std::unique_ptr<IdPool> m_idPool;
    std::unique_ptr<IdPool> m_localProjectileIds;
    VoiceClient* m_voice = nullptr; // the process's voice client, made and deleted by the controller
    std::unique_ptr<SquadManager> m_squads;
    std::unique_ptr<OutfitManager> m_outfits;
    std::unique_ptr<BattlePlanManager> m_battlePlans;
    std::unique_ptr<NewsReader> m_news;

    std::vector<PendingRemoval> m_pendingRemovals;
    ClientGameObject* m_current = nullptr;
    ClientGameObject* m_player = nullptr;
    std::vector<GameObject*> m_trackedProjectiles;
    std::map<GameObject*, int32_t> m_projectileReports; // each tracked projectile's report counter
    bool m_deadStateFlag = false;
    uint32_t m_nextReportMs = 0;
    float m_prevVerticalSpeed = 0.0f;
    float m_musicTimer = 0.0f;
    int32_t m_fixedStepCountdown = 0;
    float m_fixedStepAccumulator = 0.0f;
    ClientGameObject* m_useTarget = nullptr;
    Vector3d m_aimPoint;
    ClientGameObject* m_interactionTarget = nullptr;
    GameObject* m_serviceBuilding = nullptr;
    bool m_probePending = false;
    GameObject* m_doorInRange = nullptr;
    GameObject* m_currentWarpgate = nullptr;
    GameObject* m_currentWarpZone = nullptr;
    bool m_noDestinationShown = false;
    std::set<uint32_t> m_visibleGuids;
    std::set<uint32_t> m_blockedGuids;
    std::map<uint16_t, ClientGameObject*> m_detected;
    std::vector<ClientGameObject*> m_sightCandidates;
    // Detection (VorlaneGameDetection.cpp) and the services (VorlaneGameServices.cpp).
    bool m_losTestDone = false;
    float m_detectionReportTimer = 0.0f;
    // The square of the game property "enemy_identification_range", read once from this game's definitions.
    float m_identificationRangeSquared = 0.0f;
    bool m_identificationRangeRead = false;
    void SetDetection(ClientGameObject* object, const DetectionResult& result);
    void DropSightCandidate(ClientGameObject* object);
    std::string m_savedView;
    GameObject* m_soiBuilding = nullptr;
    std::unique_ptr<UseProgress> m_useProgress;
    bool m_repairing = false;
    GameObject* m_repairedObject = nullptr;
    bool m_offline = true;
    uint8_t m_trainingRestricted = 0;
    uint8_t m_betty = 0;
    bool m_missionRunning = false;
    std::string m_zoneName;
    int32_t m_zoneId = 0;
    int32_t m_playerZone = 0;
    std::string m_mapName;
    // The map and zone the player was last told he entered: loading them again says nothing new.
    std::string m_announcedZone;
    bool m_inSanctuary = false;
    std::vector<ClientGameObject*> m_reportedVehicles;
    ClientGameObject* m_trackedTarget = nullptr;
    int32_t m_hitMarkerEmpire = -1;
    float m_hitMarkerTime = 0.0f;
    // The crosshair (VorlaneGameCrosshair.cpp): the lock-on's resend timer, and the target line of a use
    // target (empty when none is shown).
    float m_trackResendTimer = 0.0f;
    UIString TargetLine(ClientGameObject* useTarget);
    // Whether the use key, pressed now, reaches the use target.
    bool IsWithinUseReach(ClientGameObject& useTarget);
    // What the crosshair asks of the objects: the parts' answers, else the objects' own (made in own).
    CrosshairObjectQueries* CrosshairQueries(std::optional<ClientCrosshairQueries>& own);
    UIString m_targetLine;
    GameObject* m_mountZone = nullptr;
    GameObject* m_mountPoint = nullptr;
    GameObject* m_seatCandidate = nullptr;
    float m_mountDistance = std::numeric_limits<float>::max();
    bool m_tubeOfferBlocked = false;
    bool m_respawnTubeUsable = false;
    GameObject* m_respawnTube = nullptr;
    bool m_waitingRespawn = false;
    Vector3d m_respawnPosition{kUnsetRespawnPosition[0], kUnsetRespawnPosition[1], kUnsetRespawnPosition[2]};
    RespawnChoices m_respawnChoices;
    int32_t m_chosenRespawnKind = 0;
    std::map<GameObject*, ScheduledEvent*> m_delayedFires;
    uint16_t m_currentRegion = 0;
    Vector3d m_eyePosition;
    EulerAngles16 m_eyeAngles;
    bool m_held = false;
    // The server's name and value of each bind kind; the zone, place and availability are in m_respawnChoices.
    struct BindLabel {
        std::string name = "null";
        int32_t value = 0;
    };
    BindLabel m_bindLabels[kBindKinds];
    int32_t m_kind2BindValue = 0;
    int32_t m_kind3BindValue = 0;
    EmpireIncentives m_incentives[3];
    // Until the first orbital shuttle message after construction or a map load.
    bool m_firstShuttleMessage = true;
    // Player actions, timed actions and prompts: the use key's steps, the hack check, the mount target's
    // zone, seat zone or cargo zone (they belong to m_interactionTarget and are read only while it is set),
    // the prompt codes, the revive progress and the death state.
    // The key-map actions the game handles (the body of OnActionPressed) and the use key's steps.
    void HandleActionKey(int32_t action);
    void UseAction();
    void UseTargetObject(ClientGameObject* target);
    bool CheckHack();
    bool IsLinkedToFriendlyFacility(GameObject* terminal, int32_t empire);
    ClientAvatarActions* AvatarActions() { return m_parts.GetAvatarActions(); }
    AvatarActionRecord* PlayerActionRecord();
    // Object action 11: the squad's local waypoints at the zone's warpgates, facilities and nearest path.
    void AddSquadPlaces(GameObject* object);
    void FindMountTargetMounted(GameObject* avatar, GameObject* vehicle);
    void FindMountTargetOnFoot(GameObject* avatar);
    VehicleMountZone* m_targetSeatZone = nullptr;
    EquipmentMountZone* m_targetEquipmentZone = nullptr;
    CargoMountZone* m_targetCargoZone = nullptr;
    int32_t m_mountPromptCode = 0;
    int32_t m_interactionPrompt = 0;
    int32_t m_deadState = -1;
    bool m_deadScreensDirty = false;
    // The target the hack check last told that the player lacks the certifications (told once).
    GameObject* m_hackNoticeTarget = nullptr;
    // The map load (VorlaneGameMapLoad.cpp).
    std::unique_ptr<LoadMapRequest> m_loadMapRequest;
    bool m_homeMap = false;
    uint32_t m_mapLoadStartSeconds = 0;
    bool m_mapLoaded = false;
    bool m_loadFinished = false;
    bool m_checksumOk = true;
    // The proximity pass (VorlaneGameProximity.cpp): the client's own door control, the whole seconds from
    // which the door decision is taken again, and the pass's steps.
    DoorTracker m_doorControl;
    uint32_t m_nextDoorDecision = 0;
    void DecideDoor(GameObject* door, GameObject* controlled);
    void ControlOfflineDoor(GameObject* door, GameObject* controlled);
    void EnterWarpgate(GameObject* gate, GameObject* controlled);
    void EnterWarpZone(GameObject* zone, GameObject* controlled);
    // Proximity rest and deployables (VorlaneGameProximity.cpp, VorlaneGameDeployables.cpp): the near-object
    // list of the pass, the whole seconds from which a medical terminal, a respawn tube and a silo are
    // checked again, and the placement the deploy check keeps.
    std::vector<ClientGameObject*> m_nearObjects;
    uint32_t m_nextMedicalCheck = 0;
    uint32_t m_nextTubeCheck = 0;
    uint32_t m_nextSiloCheck = 0;
    void RunMountSearch();
    void UseMedicalTerminal(GameObject* terminal, GameObject* controlled);
    void CheckRespawnTube(GameObject* tube, GameObject* controlled);
    void OfferSilo(GameObject* silo, GameObject* controlled);
    // Whether one sample of the placement check is a valid spot, with the reason of a refusal (null: none).
    bool CheckDeploySample(RaytraceTask& hit, const Vector3d& normal, const Vector3d* previousNormal,
                           InternedName className, uint32_t flags, float radius, const char*& reason);
    // The map's ambient sounds (VorlaneGameMapSounds.cpp).
    std::unique_ptr<MapSounds> m_mapSounds;
    bool m_mapSoundsResetPending = true;
    // Projectile spawning (VorlaneGameProjectiles.cpp): the kept placement of a deployable, the client calls
    // of a shot, and the launch point of a local shot.
    DeployPlacement m_deployPlacement;
    ProgramProjectileClientOps m_programProjectileOps;
    ProjectileClientOps* m_projectileOps = &m_programProjectileOps;
    EngineCollisionWorld m_engineCollisionWorld;
    CollisionWorld* m_collisionWorld = &m_engineCollisionWorld;
    // Where a local shot leaves from and how it points; false when neither eye nor muzzle was found and the
    // weapon's own place is used.
    bool FindLocalLaunch(GameObject* weapon, int32_t spawnPoint, Vector3d& position, EulerAngles16& angles);
    // The first projectile of a local shot: guided by the player, or homing by the player's lock-on.
    void StartFirstProjectile(Weapon& weapon, Projectile& projectile);
    // A fired tool, or a weapon fired without ammunition, is used on the current use target.
    void UseFiredTool(GameObject* weapon);
};
