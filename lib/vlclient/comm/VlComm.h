// The world-server client: the world connection, the common send path, the receive dispatcher, the byte
// rates, the network logs and the "vlcomm_" console commands.
#pragma once

#include "messages/BugReportMessage.h"
#include "messages/LoginMessages.h"
#include "messages/MessageClock.h"
#include "messages/MessageVector.h"
#include "messages/PlayerSearchMessages.h"
#include "utils/CommandHandler.h"
#include "vlclient/comm/ConnectionOwner.h"
#include "vlclient/comm/WorldMessageTargets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ClientGameObject;
class CommFrontEnd;
class GameMessage;
class GameObject;
class HackObjectMessage;
class LoadMapMessage;
class MessageObject;
class MessageProjectile;
class NetConnection;
class Projectile;
class TradeMessage;
struct Shortcut;

class VlComm;

namespace dispatch {
struct Record;
using CaseFunction = void (*)(VlComm& comm, const Record& record);
} // namespace dispatch

// One instance for the whole run, made and initialised by the UI controller (its fakes in tests override
// Init, Update, IsConnected and OnReceive). Outgoing messages travel one per application packet without a
// prefix; incoming packets are sequences of records {16-bit little-endian length, message}. Everything runs
// on the main thread, the connection's notifications inside Update.
class VlComm : public CommandHandler, public ConnectionOwner {
public:
    // Kinds of the packet recorder's entries: world messages, login messages.
    static constexpr int32_t kRecordWorld = 8;
    static constexpr int32_t kRecordLogin = 9;
    static constexpr int kWorldNameSize = 33;
    static constexpr uint32_t kRateReportMs = 1000;
    enum Command { kCommandConnect = 0, kCommandDisconnect = 1 };

    VlComm();
    ~VlComm() override;
    VlComm(const VlComm&) = delete;
    VlComm& operator=(const VlComm&) = delete;

    // Once only (false, changing nothing, when called again): the message clock, the console commands and,
    // unless offline, the connection wrapper. While offline nothing is ever transmitted.
    virtual bool Init(bool offline);
    // Gives the transport its time and, once a second, shows the byte rates on the HUD.
    virtual void Update(uint32_t nowMs);

    // The common send path: nothing during packet playback; else logged, packed, counted and, when online
    // and connected, sent (reliable: reliable channel 1; else plain unreliable).
    void Send(GameMessage& message, bool reliable);
    void SendMessage(GameMessage& message) { Send(message, true); }
    // Turns the connection's delivery on or off; on hands over the packets held meanwhile, in order.
    void SetDeliver(bool deliver);

    // Typed senders: each builds its one message on the stack, fills it from plain values and runs the
    // common send path. Guids are the objects' 16-bit guids; orientations are three angles.

    // Character choice, state reports.
    // What the client reports of its own avatar; a path number of -1 means no path.
    struct PlayerStateRecord {
        uint16_t guid = 0;
        MessageVector position;
        MessageVector velocity;
        int32_t heading = 0;
        int32_t look1 = 0;
        int32_t look2 = 0;
        bool crouched = false;
        bool jumping = false;
        bool jumpThrusting = false;
        bool cloaking = false;
        uint8_t cloakValue = 0;
        int32_t pathNumber = -1;
    };
    void SendCharacterCreateRequest(std::u16string_view name, uint8_t head, uint8_t voice, int32_t gender,
                                    int32_t empire);
    // Instant action instead of entering the game with the character.
    void SendCharacterEnter(uint32_t characterId, bool instantAction);
    void SendCharacterDelete(uint32_t characterId);
    // The character the player last entered the world with (0 before any); the squads and friends name the
    // player by it.
    uint32_t GetEnteredCharacterId() const { return m_enteredCharacterId; }
    // The zone has loaded: also restarts the message clock and switches the weather off in training, even
    // while a recording plays back.
    void SendBeginZoning();
    void SendPlayerState(const PlayerStateRecord& record);
    // damageBits: bits 0 to 3 are the four damage flags.
    void SendVehicleState(uint16_t guid, uint8_t agreementId, const MessageVector& position,
                          const MessageAngles& orientation, float turn, bool brakes,
                          const MessageVector& velocity, int32_t flightStatus, bool cloaking,
                          uint8_t cloakValue, int32_t pathNumber, uint32_t damageBits);
    void SendChildObjectState(uint16_t guid, int32_t angle1, int32_t angle2);
    void SendVehicleSubState(uint16_t avatarGuid, uint16_t vehicleGuid, const MessageVector& position,
                             const MessageAngles& orientation, const MessageVector& velocity, bool lastPacket,
                             uint32_t damageBits);
    void SendVehicleOnInvalidTerrain(uint16_t avatarGuid, uint16_t vehicleGuid, bool onInvalidTerrain);
    void SendAvatarJumpSet();
    void SendAvatarJumpClear();
    void SendAvatarGrenadeState(uint16_t avatarGuid, uint32_t state);
    void SendObjectHeld(uint16_t avatarGuid, int32_t heldSlot);

    // Weapons, projectiles, hits. The three hit senders first show the training grief warning when a
    // trainee, or someone next to one, hits their own side; the hit is reported all the same.
    void SendWeaponFire(const MessageObject& weapon, const MessageProjectile& projectile);
    void SendWeaponDryFire(const MessageObject& weapon);
    void SendWeaponJammed(const MessageObject& weapon);
    void SendWeaponDelayFire(const MessageObject& weapon);
    // The weapon's firing bit becomes the fire mode.
    void SendChangeFireState(const MessageObject& weapon);
    void SendChangeFireMode(uint16_t weaponGuid, int32_t mode);
    void SendChangeAmmoType(uint16_t weaponGuid);
    void SendReload(uint16_t weaponGuid);
    void SendProjectileState(uint16_t projectileGuid, const MessageVector& position,
                             const MessageAngles& orientation, const MessageVector& velocity, int32_t mode,
                             bool hit, uint16_t hitGuid);
    // An avatar target is first told who hit it (unreliably); the hit records the weapon's position now.
    void SendHit(GameObject* source, GameObject* target, const MessageObject& weapon,
                 const MessageVector& hitLocation);
    // The root container of the projectile's shooter counts as the source of the warning.
    void SendSplashHit(GameObject* target, const Projectile& projectile, const MessageVector& hitLocation);
    void SendLash(GameObject* source, GameObject& target, const MessageObject& projectile,
                  const MessageVector& hitLocation);
    // Keeps 63 characters of the class name.
    void SendAIDamage(ClientGameObject* target, ClientGameObject* attacker, std::string_view projectileClass);
    void SendDeployObject(const MessageObject* deployer, const MessageObject* item,
                          std::string_view className, const MessageVector& position,
                          const MessageAngles& orientation, uint32_t deployTime, bool flag, uint32_t value1,
                          uint32_t value2, float value3);

    // Vehicles, seats, cargo. An absent vector of an impact travels as zeros.
    void SendMountVehicle(uint16_t mountingGuid, uint16_t vehicleGuid, uint8_t seat);
    void SendDismountVehicle(uint16_t guid, bool bail, bool kick);
    void SendBailVehicle(uint16_t guid);
    void SendMountVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, uint16_t carrierGuid,
                               uint8_t mountPoint);
    void SendDismountVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, bool bail, bool extraFlag,
                                  bool kick);
    void SendBailVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, bool extraFlag);
    void SendSetMountAccess(uint16_t vehicleGuid, int32_t access);
    void SendSetTrunkAccess(uint16_t vehicleGuid, int32_t access);
    void SendAirVehicleImpact(uint16_t guid1, int32_t health1, const MessageVector* velocity1,
                              const MessageVector* position1, const MessageVector* impactForce,
                              uint16_t guid2, int32_t health2, const MessageVector* velocity2,
                              const MessageVector* position2);
    void SendGroundVehicleImpact(uint16_t guid1, int32_t health1, const MessageVector* velocity1,
                                 const MessageVector* position1, const MessageVector* impactForce,
                                 uint16_t guid2, int32_t health2, const MessageVector* velocity2,
                                 const MessageVector* position2);
    void SendDismountBuilding(uint16_t avatarGuid, uint16_t buildingGuid);
    void SendDeployRequest(uint16_t avatarGuid, uint16_t vehicleGuid, int32_t argument, int32_t state);

    // Items, inventory, actions, implants. Absent ray positions and orientation travel as zeros.
    void SendUseItem(uint16_t userGuid, uint16_t itemGuid, uint16_t targetGuid, uint32_t targetClassId,
                     int32_t oldSlotIndex, bool weaponFireUse, const MessageVector* rayStart,
                     const MessageVector* rayIntersection, const MessageAngles* orientation);
    void SendUnuseItem(uint16_t userGuid, uint16_t itemGuid);
    void SendMoveItem(uint16_t moverGuid, uint16_t toGuid, int32_t toSlotIndex, uint16_t itemGuid,
                      int32_t quantity);
    void SendPickupItem(uint16_t itemGuid, uint16_t toGuid, int32_t toSlotIndex, int32_t quantity);
    void SendLootItem(uint16_t itemGuid, uint16_t toGuid);
    void SendDropItem(uint16_t itemGuid);
    void SendRequestDestroy(const MessageObject& object);
    // Keeps 63 characters of the item name.
    void SendItemTransaction(uint16_t terminalGuid, int32_t transactionType, int32_t slotIndex,
                             std::string_view itemName, int32_t transactionData, uint16_t itemGuid);
    void SendCreateShortcut(const Shortcut& shortcut, int32_t slot);
    void SendInventoryFavoritesCreate(uint16_t avatarGuid, int32_t slot, std::u16string_view name);
    void SendInventoryFavoritesDelete(uint16_t avatarGuid, int32_t slot);
    void SendInventoryFavoritesChangeDefault(uint16_t avatarGuid, int32_t slot);
    void SendActionCancel(int32_t actionType, uint16_t avatarGuid, uint16_t targetGuid);
    // Generic actions on no object: types 0 and 1, and the toggle's 6 (on) or 7 (off).
    void SendGenericObjectAction0();
    void SendGenericObjectAction1();
    void SendGenericObjectActionToggle(bool on);
    // Activates, or deactivates, the implant in the slot.
    void SendAvatarImplantAction(int32_t slot);
    void SendAvatarImplantActionById(int32_t slot);
    void SendMedicalTerminalUse(uint16_t avatarGuid, uint16_t terminalGuid);

    // Spawning, search, chat, reports, voice.
    void SendReleaseAvatarRequest(uint16_t avatarGuid);
    void SendSpawnRequest(int32_t spawnOption);
    // Keeps 32 characters of the zone name.
    void SendDropPodLaunch(uint16_t avatarGuid, std::string_view zoneName, uint32_t targetX,
                           uint32_t targetY);
    void SendAvatarSearchState(uint16_t avatarGuid, bool active);
    // Type 117: the avatar asks for a training zone (0 leaves it).
    void SendTrainingZone(uint16_t avatarGuid, int32_t zoneType);
    void SendAvatarSearchCriteria(uint16_t avatarGuid, const SearchCriteria& criteria);
    void SendAvatarSearchRequest(uint16_t avatarGuid);
    // A line on channel 0, or any line while the world connection is closed, only goes to the HUD's chat.
    void SendChat(int32_t channel, std::u16string_view text);
    void SendBugReport(const BugReportMessage::Record& record);
    // Asks for an item of the class in the avatar's inventory.
    void SendMessage139(uint16_t avatarGuid, InternedName className);
    // The voice link is up.
    void SendGenericAction();
    // A voice host at this client's address, or at the one given.
    void SendVoiceHostRequest(uint32_t port);
    void SendVoiceHostRequestText(std::string_view address, uint32_t port);
    void SendVoiceHostKill();
    // Replaces the connection wrapper by a fresh one. The old one is closed at once and deleted once no
    // pump or dispatch of it is under way.
    void RecreateTransport();

    void SetLoginToken(const LoginToken& token) { m_loginToken = token; }
    // Keeps at most 63 characters.
    void SetLoginName(std::string_view name);
    const std::string& GetLoginName() const { return m_loginName; }
    const char* GetWorldName() const { return m_worldName; }

    void CommandCallback(int id, const std::vector<std::string>& args) override;
    void LogUpstream(GameMessage& message);
    void LogDownstream(GameMessage& message);

    // The connection owner.
    bool IsConnected() const override { return m_worldConnected; }
    void OnConnectionClosed() override;
    void OnConnectFailed() override;
    void OnConnectionOpened() override;
    // One world payload: its records are dispatched in order. A connect-to-world record found here is
    // logged and ignored: only the login server names a world server (OnConnectToWorld). While a recording
    // plays back, the bytes are one recorded message body (OnRecordedMessage).
    void OnReceive(const uint8_t* data, int length) override;
    // Forwards the bytes to the wrapper unchanged (no log, no count, no playback test).
    bool Send(const uint8_t* data, int length, bool reliable) override;

    // The login server's connect-to-world message, framed as it arrived; the login client hands it over.
    void OnConnectToWorld(const uint8_t* data, int length);
    // During playback: one recorded message body (no length prefix), dispatched as it was when recorded.
    void OnRecordedMessage(const uint8_t* bytes, int length);

    // The server's trade step (type 121): an offer opens the trade pane, or is refused while one is open;
    // other steps go to the open pane, or are answered with an error when none is.
    void OnTrade(TradeMessage& message);
    // The server's hacking step (type 83): the progress display, the hacker's hacking state and the
    // target's hacked state.
    void OnHackObject(HackObjectMessage& message);

    // Whether the receive dispatcher has a case for the type id; it only logs messages of the other ids,
    // and refuses with an Error line those of ids that no protocol uses.
    static bool ActsOn(int type);

    void SetTargets(const WorldMessageTargets& targets) { m_targets = targets; }
    const WorldMessageTargets& GetTargets() const { return m_targets; }

    NetConnection* GetConnection() const { return m_connection.get(); }
    MessageClock* GetClock() const { return m_clock.get(); }
    bool IsOffline() const { return m_offline; }
    bool IsUpstreamSuspended() const { return m_upstreamSuspended; }
    int32_t GetBytesSent() const { return m_bytesSent; }
    int32_t GetBytesReceived() const { return m_bytesReceived; }

private:
    // Where a payload came from: the world connection, the login client's hand-over, or a recording.
    enum class Source { World, Login, Recording };

    // The message clock's time stamp now.
    uint32_t TimeStamp() const;
    // The friendly-hit test of the hit senders: the training grief warning when a trainee takes part in a
    // hit on their own empire's object, not for spawn points, spawn players or warp zones.
    void WarnOfFriendlyHit(const GameObject* target, const GameObject* source);
    void ReceivePayload(const uint8_t* data, int length, Source source);
    // One message: its case of the dispatch table.
    void DispatchMessage(const uint8_t* bytes, int length, Source source);
    // The case of a type id in the dispatch table, or null.
    static dispatch::CaseFunction FindCase(int type);
    // The cases with steps of their own.
    void ConnectToWorld(const uint8_t* bytes, int length);
    void LoadMap(const uint8_t* bytes, int length);
    // A map load the client cannot do: the world connection ends and the player is told why.
    void RefuseMapLoad(const LoadMapMessage& message);
    void BeginZoning();
    // The cases that compute values for their handler, look objects up or call several operations.
    void DispatchOwnSteps(int type, const uint8_t* bytes, int length);
    // Answers a trade step with an error (Action 9), reliably.
    void SendTradeError(int32_t error);
    // The UI controller unless the targets name another front end.
    CommFrontEnd& FrontEnd() const;
    // Runs one constant console line with only the UI's command handler allowed.
    void RunUICommand(const char* line);
    void LogNetwork(const char* device, const char* category, const char* text);
    // Deletes the parked wrappers when nothing of theirs is on the stack.
    void DeleteParked();

    std::unique_ptr<NetConnection> m_connection;
    std::vector<std::unique_ptr<NetConnection>> m_parked;
    int m_busy = 0; // pumps and dispatches under way
    std::string m_loginName;
    LoginToken m_loginToken{};
    char m_worldName[kWorldNameSize] = {};
    uint32_t m_nextRateReportMs = 0;
    uint32_t m_enteredCharacterId = 0;
    int32_t m_bytesSent = 0;
    int32_t m_bytesReceived = 0;
    std::unique_ptr<MessageClock> m_clock;
    bool m_offline = true;
    bool m_worldConnected = false;
    bool m_disconnectRequested = false;
    bool m_initialised = false;
    bool m_upstreamSuspended = true;
    WorldMessageTargets m_targets;
};
