// The login-server client: connecting with retries, the login, the login server's messages and the hand-over
// of a world to the world-server client.
#include "vlclient/comm/LoginComm.h"

#include "messages/ActionMessages.h"
#include "messages/GameMessage.h"
#include "messages/MessageFactory.h"
#include "messages/MessageTypes.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "utils/LogDeviceManager.h"
#include "utils/LogSink.h"
#include "utils/PacketPlayer.h"
#include "vlclient/comm/CommFrontEnd.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/comm/VorlaneUIFrontEnd.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/VorlaneGame.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string.h>

namespace {

// Runs one login session over a NetConnection that this object owns and that calls back into it. A
// connect operation stores either a token or a name and password, OnConnectionOpened sends
// whichever applies, and OnReceive cuts each payload into records that HandleMessage routes by
// type id. An accepted login passes its token and name to the world client, which also receives
// the framed hand-over message. Init must run before a connect, because Connect returns -1 while
// there is no connection object. The flags m_awaitingReply and m_failed decide how a closed
// connection is reported.
constexpr const char* kSource = "LoginComm";

// Kept outside the object so that the count survives one LoginComm being destroyed and another
// made. A successful login does not reset it.
int g_failedLogins = 0;

bool NetworkLogging()
{
    return (ClientOptions::Global().clientFlags & kClientLogNetworkMessages) != 0;
}

void LogLine(const char* device, const char* category, const char* text)
{
    if (LogDevice* target = LogDeviceManager::Instance()->GetDevice(device))
        target->LogText(LOG_DEBUG, category, kSource, text);
}

// What the player is shown when the login server refuses the transfer, by the reason it gives; reasons
// beyond the table show the general text.
const char* TransferFailureText(uint32_t reason)
{
    static constexpr const char* kTexts[] = {
        "@TransferToWorldFailed",         "@TransferToWorldFailed_Timeout", "@TransferToWorldFailed_Full",
        "@TransferToWorldFailed_Offline", "@TransferToWorldFailed_InWorld",
    };
    // Reason 2 picks "@TransferToWorldFailed_Full". The parameter is unsigned, so a negative code
    // would arrive as a huge number and take entry 0, like any reason from 5 up.
    return reason < std::size(kTexts) ? kTexts[reason] : kTexts[0];
}

} // namespace

LoginComm::LoginComm(VlComm& world) : m_world(world)
{
}

LoginComm::~LoginComm()
{
    // The string's own destructor frees its memory without clearing it, so the characters are
    // overwritten first.
    WipePassword();
}

CommFrontEnd& LoginComm::FrontEnd() const
{
    if (m_frontEnd)
        return *m_frontEnd;
    return VorlaneUIFrontEnd::Instance();
}

int LoginComm::FailedLogins()
{
    return g_failedLogins;
}

void LoginComm::ResetFailedLogins()
{
    g_failedLogins = 0;
}

void LoginComm::WipePassword()
{
    // clear() only sets the length to zero and leaves the characters in the buffer. explicit_bzero
    // is used because an optimiser may drop a plain memset whose result is not read again.
    if (!m_password.empty())
        explicit_bzero(m_password.data(), m_password.size());
    m_password.clear();
}

int LoginComm::Init()
{
    m_failed = false;
    m_connection = std::make_unique<NetConnection>();
    // Results come back through the ConnectionOwner callbacks, so the owner is set before anything
    // can connect.
    m_connection->SetOwner(this);
    m_connection->SetActive();
    m_pingSocket.Close();
    // Polled, never waited on. Replies carry their arrival time, so a round trip does not include the time
    // a reply waited for the next frame; without that the read time stands in.
    if (m_pingSocket.Open() && (!m_pingSocket.SetNonBlocking() || !m_pingSocket.Bind(0, 0)))
        m_pingSocket.Close();
    else if (m_pingSocket.IsOpen() && !m_pingSocket.SetArrivalTimes(true))
        LogWrite(LOG_INFO, "LoginComm", "Init", "Ping replies are timed when read: no arrival times");
    // A ping socket that could not be opened or bound does not fail Init: the login works without
    // it, and SendPings and ReceivePings check IsOpen themselves.
    return 0;
}

// A result of 0 means only that the attempt has started; its outcome comes through
// OnConnectionOpened or OnConnectFailed. -1 is returned without a connection object, a configured
// server or a usable port.
int LoginComm::Connect(bool nextServer)
{
    ClientOptions& options = ClientOptions::Global();
    if (!m_connection || options.loginServers.empty()) {
        LogWrite(LOG_ERROR, "LoginComm", "Connect", "No login server is configured (client.ini, [network])");
        return -1;
    }
    // Retries step round the list from the server tried last: with three servers and index 2, (2 +
    // 1) % 3 gives 0.
    if (nextServer)
        options.loginServerIndex =
            (options.loginServerIndex + 1) % static_cast<int32_t>(options.loginServers.size());
    else
        options.PickIndex();
    // The modulo keeps an index that does not fit the list in range, so index 4 with three servers
    // reads entry 1. The empty list was turned away above, so the divisor is not zero.
    const LoginServer& server =
        options.loginServers[size_t(options.loginServerIndex) % options.loginServers.size()];
    // The cast to uint16_t below would cut a larger value short: 65536 would become port 0.
    if (server.port <= 0 || server.port > 0xFFFF) {
        LogWrite(LOG_ERROR, "LoginComm", "Connect", "The login server %.64s has no usable port (%d)",
                 server.host.c_str(), server.port);
        return -1;
    }
    const int result = m_connection->Connect(server.host.c_str(), static_cast<uint16_t>(server.port), true);
    if (result != 0)
        LogWrite(LOG_ERROR, "LoginComm", "Connect", "Could not start connecting to the login server %.64s:%d",
                 server.host.c_str(), server.port);
    return result;
}

int LoginComm::ConnectWithPassword(std::string_view userName, std::string_view password)
{
    // Wiped before the assignment, because a longer password can make the string move to a new
    // buffer and free the old one with its characters still in it.
    WipePassword();
    m_userName.assign(userName.substr(0, LoginMessage::kMaxUserName));
    m_password.assign(password.substr(0, LoginMessage::kMaxPassword));
    // OnConnectionOpened looks at the token first, so one kept from an earlier ConnectWithToken
    // would be sent in place of this name and password.
    m_token.fill(0);
    if (UIManager* ui = UIManager::Existing())
        if (UIPage* root = ui->GetRootPage())
            if (auto* list =
                    static_cast<UIDataSource*>(root->GetObjectFromPath(kServerListSource, UITypeDataSource)))
                list->Clear();
    // Until the login reply clears this, a closed connection shows a login error through the front
    // end and is not passed to the game.
    m_awaitingReply = true;
    // OnConnectFailed counts its retries in this field, so each new login starts with the full
    // allowance.
    m_attempts = 0;
    return Connect();
}

int LoginComm::ConnectWithToken(const LoginToken& token)
{
    m_userName.clear();
    WipePassword();
    m_token = token;
    m_attempts = 0;
    return Connect();
}

void LoginComm::Close()
{
    // OnConnectionClosed hands this flag to the game, so it is set before Disconnect in case the
    // close is reported from inside that call.
    m_failed = true;
    WipePassword();
    if (m_connection)
        m_connection->Disconnect();
    LogLine("NetToClientLog", "Connection Closed", ">>>>>>>> Closing connection to login server");
}

void LoginComm::Shutdown()
{
    m_failed = true;
    WipePassword();
    if (m_connection)
        m_connection->Release();
    // The hook calls into the page that set it; once dropped, no later ping reply can reach that
    // page.
    m_pingResult = nullptr;
    m_pingSocket.Close();
}

void LoginComm::Send(GameMessage& message, bool reliable)
{
    if (PacketPlayer::Instance().IsPlaying())
        return;
    if (NetworkLogging()) {
        std::string dump;
        message.Dump(dump);
        LogLine("NetToServerLog", "Upstream Message", dump.c_str());
    }
    if (!message.IsPacked())
        message.Pack();
    // Without a connection the message is dropped silently; SendRaw returns false in that case.
    if (m_connection)
        m_connection->Send(message.GetBytes(), static_cast<int>(message.GetByteLength()), reliable);
}

// Takes bytes that are already packed and does not log them. False covers playback and a missing
// connection as well as a send that the connection turns down.
bool LoginComm::SendRaw(const uint8_t* data, int length, bool reliable)
{
    if (PacketPlayer::Instance().IsPlaying() || !m_connection)
        return false;
    return m_connection->Send(data, length, reliable);
}

void LoginComm::LogDownstream(GameMessage& message)
{
    if (!NetworkLogging())
        return;
    std::string dump;
    message.Dump(dump);
    LogLine("NetToClientLog", "Downstream Message", dump.c_str());
}

void LoginComm::OnConnectionOpened()
{
    LogLine("NetToClientLog", "Connection Opened", ">>>>>>>> Connection to login server opened");
    if (m_game)
        m_game->OnLoginConnectionOpened();
    m_connected = true;
    // Goes back to false for each connection, until BuildServerList sets it for the list received
    // on this one.
    m_listReceived = false;
    m_failed = false;

    LoginMessage login;
    login.SetNumbers(0, 1);
    login.SetBuild(kBuild);
    // A token takes precedence over the name and password. The password stays stored after this,
    // since it is wiped when the reply arrives or this side closes.
    if (m_token[0] != 0) {
        login.SetToken(m_token);
    } else {
        login.SetUserName(m_userName);
        login.SetPassword(m_password);
    }
    Send(login, true);
}

void LoginComm::OnConnectFailed()
{
    const ClientOptions& options = ClientOptions::Global();
    const int servers = static_cast<int>(options.loginServers.size());
    if (servers > 0) {
        const LoginServer& server = options.loginServers[size_t(options.loginServerIndex) % size_t(servers)];
        LogWrite(LOG_ERROR, "LoginComm", "OnConnectFailed",
                 "The login server %.64s:%d did not answer or refused the secure connection",
                 server.host.c_str(), server.port);
    }
    // Three servers allow min(5, 2) = 2 retries, ten allow 5. One server gives 0 and an empty list
    // gives -1, so neither is retried.
    if (m_attempts < std::min(kMaxRetries, servers - 1)) {
        ++m_attempts;
        // Only a retry that has started ends the call here. If Connect cannot start one, control
        // falls through and the game is told that connecting failed.
        if (Connect(true) == 0) {
            if (m_game)
                m_game->OnLoginConnecting(m_attempts);
            return;
        }
    }
    if (m_game)
        m_game->OnLoginConnectFailed();
}

void LoginComm::OnConnectionClosed()
{
    LogLine("NetToClientLog", "Connection Closed",
            ">>>>>>>> Connection to login server closed by remote host");
    m_connected = false;
    // A close before the login reply is shown as a login error. The flag is cleared first, so a
    // later close goes to the game instead.
    if (m_awaitingReply) {
        m_awaitingReply = false;
        FrontEnd().ShowLoginError("@LoginErrorUnknown");
        return;
    }
    // The argument is true when a login was refused or when Close or Shutdown ran here, since all
    // three set m_failed.
    if (m_game)
        m_game->OnLoginConnectionClosed(m_failed);
}

void LoginComm::OnReceive(const uint8_t* data, int length)
{
    if (!data)
        return;
    const uint8_t* p = data;
    int n = length;
    // The bytes 03 00 and three message bytes make one record: messageLength is 3 and the loop
    // moves on by 5. Even a zero length moves it by 2, so the loop ends. A record longer than the
    // remaining bytes stops it, and those bytes are not kept for the next call.
    while (n > 2) {
        const int messageLength = p[0] | (p[1] << 8);
        if (n < messageLength + 2)
            break;
        // Recorded before it is handled, so anything the handler causes to be recorded comes after
        // it.
        Record(p + 2, messageLength);
        HandleMessage(p, messageLength + 2, false);
        p += messageLength + 2;
        n -= messageLength + 2;
    }
}

void LoginComm::OnRecordedMessage(const uint8_t* bytes, int length)
{
    if (!bytes || length <= 0 || length > 0xFFFF)
        return;
    // The handlers take the framed form.
    std::vector<uint8_t> framed(size_t(length) + 2);
    // Low byte first, as OnReceive reads it: a body of 300 bytes (0x012C) gets the prefix 2C 01.
    // The limit of 0xFFFF above is the largest length these two bytes can hold.
    framed[0] = static_cast<uint8_t>(length & 0xFF);
    framed[1] = static_cast<uint8_t>(length >> 8);
    std::memcpy(framed.data() + 2, bytes, size_t(length));
    HandleMessage(framed.data(), static_cast<int>(framed.size()), true);
}

void LoginComm::Record(const uint8_t* bytes, int length)
{
    PacketPlayer& player = PacketPlayer::Instance();
    if (!player.IsRecording() || length <= 0)
        return;
    // The type id is the first byte of a message; the length check above makes sure that there is
    // one.
    if (bytes[0] != PPT_LOGINRESP) {
        player.RecordPacket(VlComm::kRecordLogin, bytes, length);
        return;
    }
    // The recording keeps the reply without its token: the same fields packed again around 32 zero bytes.
    try {
        LoginRespMessage reply;
        if (!reply.UnpackFrom(bytes, size_t(length)))
            return;
        LoginRespMessage clean(nullptr, reply.GetName(), reply.GetErrorCode(), reply.GetCode2(),
                               reply.GetCode3(), reply.GetAccountNumber());
        clean.Pack();
        player.RecordPacket(VlComm::kRecordLogin, clean.GetBytes(),
                            static_cast<int32_t>(clean.GetByteLength()));
    } catch (const BitStream::EBufferUnderflow&) {
        // Not recorded; the handler logs the malformed message.
    }
}

// HandleMessage and ActsOn both ask this table, so a new row makes a type handled and reported as
// handled together.
LoginComm::Case LoginComm::FindCase(int type)
{
    static constexpr struct {
        int type;
        Case handle;
    } kRows[] = {
        {PPT_LOGINRESP, &LoginComm::OnLoginReply},
        {PPT_CONNECTTOWORLD, &LoginComm::OnWorldHandOver},
        {PPT_WORLDSTATUS, &LoginComm::OnWorldList},
        {PPT_ACTIONRESULT, &LoginComm::OnTransferReply},
    };
    for (const auto& row : kRows)
        if (row.type == type)
            return row.handle;
    return nullptr;
}

bool LoginComm::ActsOn(int type)
{
    return FindCase(type) != nullptr;
}

// The base message is unpacked only to learn the type, and the handler unpacks the same bytes
// again into its own class. An underflow in either step is caught here, so OnReceive goes on with
// the next record.
void LoginComm::HandleMessage(const uint8_t* framed, int framedLength, bool recorded)
{
    const Received message{framed + 2, framedLength - 2, framed, framedLength, recorded};
    try {
        GameMessage base;
        base.UnpackFrom(message.bytes, size_t(message.length));
        const int type = base.GetType();
        if (const Case handle = FindCase(type)) {
            (this->*handle)(message);
            // The handler has already logged the message in its own class; going on would log it a
            // second time.
            return;
        }
        LogDownstream(base);
        if (FindMessageType(type) == nullptr)
            LogWrite(LOG_ERROR, "LoginComm", "OnReceive", "Refused a message of unknown type %d", type);
    } catch (const BitStream::EBufferUnderflow&) {
        if (LogDevice* device = LogDeviceManager::Instance()->GetDefaultDevice())
            device->LogText(LOG_ERROR, "LoginComm", "OnReceive",
                            "Received malformed packet, buffer underflowed");
    }
}

void LoginComm::OnWorldHandOver(const Received& message)
{
    ConnectToWorldMessage world;
    world.UnpackFrom(message.bytes, size_t(message.length));
    LogDownstream(world);
    if (message.recorded)
        return; // a played-back session connects nowhere
    m_world.SetDeliver(true);
    m_world.OnConnectToWorld(message.framed, message.framedLength);
}

void LoginComm::OnWorldList(const Received& message)
{
    // Kept as a member because SendPings takes the addresses from it later, by the same positions
    // that the rows use as ids.
    m_worldList.UnpackFrom(message.bytes, size_t(message.length));
    LogDownstream(m_worldList);
    BuildServerList(m_worldList);
}

void LoginComm::OnLoginReply(const Received& message)
{
    m_awaitingReply = false;
    LoginRespMessage reply;
    reply.UnpackFrom(message.bytes, size_t(message.length));
    LogDownstream(reply);
    // Wiped whether the login was accepted or refused; another try brings its own password through
    // ConnectWithPassword.
    WipePassword();
    if (reply.GetErrorCode() != 0) {
        ++g_failedLogins;
        m_failed = true;
        // The count is already raised here: refusals 1 and 2 show an error, and from the third on
        // the dialog with "quit" appears.
        if (g_failedLogins < kFailuresBeforeQuit)
            FrontEnd().ShowLoginError(reply.GetErrorCode() == LoginRespMessage::kErrorBadNameOrPassword
                                          ? "@BadUsernameOrPassword"
                                          : "@LoginErrorUnknown");
        else
            FrontEnd().ShowDialog("@toomanyfailedlogins", "quit");
        return;
    }
    // Token and name reach the world client before the server selection shows, so they are in
    // place when the player picks a world.
    m_world.SetLoginToken(reply.GetToken());
    m_world.SetLoginName(reply.GetName());
    if (m_game)
        m_game->ShowServerSelection();
}

void LoginComm::OnTransferReply(const Received& message)
{
    ActionResultMessage reply;
    reply.UnpackFrom(message.bytes, size_t(message.length));
    LogDownstream(reply);
    // Only a refusal is shown; the world to connect to comes in a message of its own, handled by
    // OnWorldHandOver.
    if (reply.IsValid() && !reply.GetSuccess() && m_game)
        m_game->ShowTransferFailed(TransferFailureText(reply.GetErrorCode()));
}
