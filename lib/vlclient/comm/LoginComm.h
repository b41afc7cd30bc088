// The login-server client: logs the player in, keeps and shows the world list, pings the worlds and hands
// the world server the login server names over to the world-server client.
#pragma once

#include "messages/LoginMessages.h"
#include "platform/net/UdpSocket.h"
#include "utils/UIString.h"
#include "vlclient/comm/ConnectionOwner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CommFrontEnd;
class GameMessage;
class NetConnection;
class VlComm;
class VorlaneGame;

// Made by the login page, which calls Init, one of the connect operations, ReceivePings once per frame,
// SendPings while the world list shows, and Close or Shutdown when the player leaves the page. Messages to
// the login server travel one per application packet without a prefix; its packets carry records {16-bit
// little-endian length, message}. Outcomes go to the game controller and login errors to the front end.
class LoginComm final : public ConnectionOwner {
public:
    // Connect attempts after the first, each on the next configured server; never more than there are
    // other servers to try, so a single server that cannot be reached fails when the transport gives up.
    static constexpr int kMaxRetries = 5;
    // From this failed login of the run on, the client offers only to quit.
    static constexpr int kFailuresBeforeQuit = 3;
    // A world whose last ping reply is older than this shows "@PingUnknown".
    static constexpr uint32_t kPingAgeLimitMs = 2500;
    // Datagrams the ping socket gives up in one frame at most, so that a flood cannot hold a frame.
    static constexpr int kMaxPingRepliesPerFrame = 1024;
    static constexpr const char* kBuild = "May  1 2003";
    static constexpr const char* kServerListSource = "/Datasources.ServerList";
    static constexpr const char* kServerListBox = "/SelectServer.ServerListPage.ServerList";

    // What the server selection page receives: every ping reply, and the world list's text.
    using PingResultHook = std::function<void(int worldIndex, int32_t roundTripMs)>;
    using ServerTextHook = std::function<void(const std::u16string& text)>;

    explicit LoginComm(VlComm& world);
    ~LoginComm() override;
    LoginComm(const LoginComm&) = delete;
    LoginComm& operator=(const LoginComm&) = delete;

    // Where the login errors show; null restores the UI controller.
    void SetFrontEnd(CommFrontEnd* frontEnd) { m_frontEnd = frontEnd; }
    // Told of the connection's progress and outcome; without a game controller these go unshown.
    void SetGame(VorlaneGame* game) { m_game = game; }
    void SetPingResultHook(PingResultHook hook) { m_pingResult = std::move(hook); }
    void SetServerTextHook(ServerTextHook hook) { m_serverText = std::move(hook); }

    // Makes the login connection's wrapper and the ping socket; 0.
    int Init();
    // Logs in with a name (at most 32 characters) and password (at most 16); the connect result.
    int ConnectWithPassword(std::string_view userName, std::string_view password);
    // Logs in with a login token (the command line's "K:"); the connect result.
    int ConnectWithToken(const LoginToken& token);
    // Ends the login connection on this side.
    void Close();
    // Gives up the connection and the ping socket.
    void Shutdown();

    // Nothing during packet playback; else logged (while network logging is on), packed and sent.
    void Send(GameMessage& message, bool reliable);
    bool SendRaw(const uint8_t* data, int length, bool reliable);

    // One ping to one address of every world that has one.
    void SendPings();
    // Pumps the login connection, then takes every ping reply waiting (at most kMaxPingRepliesPerFrame);
    // once per frame. Each round trip runs from the world's own ping to its reply's arrival.
    void ReceivePings();
    // Turns a world list into the rows of "/Datasources.ServerList", keeping the selection by name.
    void BuildServerList(WorldStatusMessage& list);
    // Sets each row's "ping" from the last reply and its age on the UI clock.
    void RefreshPings();
    // The row text of a world's ping: its round trip, or "@PingUnknown" without a recent reply.
    UIString PingText(size_t worldIndex, uint32_t uiNowMs) const;

    // During playback: one recorded login message body (no length prefix). A world connection order is only
    // logged: playback connects nowhere.
    void OnRecordedMessage(const uint8_t* bytes, int length);

    // The connection owner.
    bool IsConnected() const override { return m_connected; }
    void OnConnectionClosed() override;
    void OnConnectFailed() override;
    void OnConnectionOpened() override;
    void OnReceive(const uint8_t* data, int length) override;
    bool Send(const uint8_t* data, int length, bool reliable) override
    {
        return SendRaw(data, length, reliable);
    }

    // Whether the client acts on a message of the type from the login server; it only logs the others, and
    // refuses with an Error line those of ids that no protocol uses.
    static bool ActsOn(int type);

    bool HasFailed() const { return m_failed; }
    bool IsAwaitingReply() const { return m_awaitingReply; }
    bool IsListReceived() const { return m_listReceived; }
    const WorldStatusMessage& GetWorldList() const { return m_worldList; }
    int32_t GetRoundTrip(size_t worldIndex) const;
    NetConnection* GetConnection() const { return m_connection.get(); }
    const platform::UdpSocket& GetPingSocket() const { return m_pingSocket; }
    // Failed logins of this run (of every LoginComm).
    static int FailedLogins();
    // Starts the count again; tests use it to begin a fresh run.
    static void ResetFailedLogins();

private:
    struct PingTarget {
        uint32_t address = 0; // network byte order
        uint16_t port = 0;
        bool sent = false;
        // The timer milliseconds the ping carries, which its reply echoes, and when it left.
        uint32_t sendTime = 0;
        uint64_t sentNs = 0;
    };

    // One datagram from the ping socket: a reply to the latest ping of its world, from the address pinged,
    // gives that world its round trip; anything else is dropped.
    void TakePingReply(const uint8_t* bytes, const platform::UdpReceiveResult& read);

    CommFrontEnd& FrontEnd() const;
    // Starts the connection to a login server picked at random, or to the one after the last when nextServer
    // is set; a failure to start is logged with its cause.
    int Connect(bool nextServer = false);
    // One message of a login payload: its bytes, the record {length, message} it came in, and whether a
    // recording plays it back.
    struct Received {
        const uint8_t* bytes;
        int length;
        const uint8_t* framed;
        int framedLength;
        bool recorded;
    };
    // The case of a type id in the table of the login server's messages, or null.
    using Case = void (LoginComm::*)(const Received& message);
    static Case FindCase(int type);
    void HandleMessage(const uint8_t* framed, int framedLength, bool recorded);
    void OnLoginReply(const Received& message);
    void OnWorldHandOver(const Received& message);
    void OnWorldList(const Received& message);
    void OnTransferReply(const Received& message);
    // Records a received message (kind 9), with a login reply's token zeroed first.
    void Record(const uint8_t* bytes, int length);
    void LogDownstream(GameMessage& message);
    void WipePassword();

    VlComm& m_world;
    CommFrontEnd* m_frontEnd = nullptr;
    VorlaneGame* m_game = nullptr;
    PingResultHook m_pingResult;
    ServerTextHook m_serverText;
    std::unique_ptr<NetConnection> m_connection;
    platform::UdpSocket m_pingSocket;
    WorldStatusMessage m_worldList;
    bool m_connected = false;
    bool m_failed = false;
    bool m_awaitingReply = false;
    bool m_listReceived = false;
    std::vector<int32_t> m_roundTrips;
    std::vector<uint32_t> m_replyTimes;
    std::vector<bool> m_replied;
    std::vector<PingTarget> m_pingTargets;
    int m_attempts = 0;
    LoginToken m_token{};
    std::string m_userName;
    std::string m_password;
};
