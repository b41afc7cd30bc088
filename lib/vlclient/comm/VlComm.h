// The world-server client: the world connection, the common send path, the receive dispatcher, the byte
// rates, the network logs and the "vlcomm_" console commands.
#pragma once

#include "messages/LoginMessages.h"
#include "messages/MessageClock.h"
#include "messages/MessageVector.h"
#include "utils/CommandHandler.h"
#include "vlclient/comm/ConnectionOwner.h"
#include "vlclient/comm/WorldMessageTargets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CommFrontEnd;
class GameMessage;
class NetConnection;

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
    void ReceivePayload(const uint8_t* data, int length, Source source);
    // One message: its case of the dispatch table.
    void DispatchMessage(const uint8_t* bytes, int length, Source source);
    // The cases with steps of their own.
    void ConnectToWorld(const uint8_t* bytes, int length);
    void LoadMap(const uint8_t* bytes, int length);
    void BeginZoning();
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
