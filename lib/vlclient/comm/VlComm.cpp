// The world-server client's connection, send path, byte rates, logs and console commands.
#include "vlclient/comm/VlComm.h"

#include "messages/GameMessage.h"
#include "utils/CommandParser.h"
#include "utils/ScriptRunGuard.h"
#include "utils/LogDeviceManager.h"
#include "utils/LogSink.h"
#include "utils/PacketPlayer.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSource = "VorlaneComm";
constexpr size_t kMaxLoginName = 63;

} // namespace

VlComm::VlComm() = default;

VlComm::~VlComm()
{
    // The world connection is left as it is; the wrapper's own destruction ends it.
    m_parked.clear();
}

bool VlComm::Init(bool offline)
{
    if (m_initialised)
        return false;
    m_clock = std::make_unique<MessageClock>(10, 30);
    m_initialised = true;
    if (CommandParser::Global()) {
        AddToken(InternedName("vlcomm_connect"), kCommandConnect);
        AddToken(InternedName("vlcomm_disconnect"), kCommandDisconnect);
    }
    m_offline = offline;
    if (!offline) {
        m_connection = std::make_unique<NetConnection>();
        m_connection->SetOwner(this);
    }
    return true;
}

void VlComm::Update(uint32_t nowMs)
{
    if (NetConnection* connection = m_connection.get()) {
        ++m_busy;
        connection->Pump();
        --m_busy;
    }
    DeleteParked();

    if (m_nextRateReportMs >= nowMs)
        return;
    m_nextRateReportMs = nowMs + kRateReportMs;
    if (m_targets.hud) {
        m_targets.hud->SetUpstreamRate(m_bytesSent);
        m_targets.hud->SetDownstreamRate(m_bytesReceived);
    }
    m_bytesSent = 0;
    m_bytesReceived = 0;
}

void VlComm::Send(GameMessage& message, bool reliable)
{
    if (PacketPlayer::Instance().IsPlaying())
        return;
    LogUpstream(message);
    if (!message.IsPacked())
        message.Pack();
    const size_t length = message.GetByteLength();
    m_bytesSent += static_cast<int32_t>(length);
    if (m_offline || !IsConnected())
        return;
    // Through the owner's hand-over, so that a client without a live connection can watch what leaves.
    Send(message.GetBytes(), static_cast<int>(length), reliable);
}

bool VlComm::Send(const uint8_t* data, int length, bool reliable)
{
    return m_connection && m_connection->Send(data, length, reliable);
}

void VlComm::SetDeliver(bool deliver)
{
    if (!m_connection)
        return;
    ++m_busy;
    m_connection->SetDeliver(deliver);
    --m_busy;
    DeleteParked();
}

void VlComm::RecreateTransport()
{
    if (m_connection) {
        // The old wrapper may be pumping or delivering further up the stack: it is closed and silenced now,
        // and deleted when that has returned.
        m_connection->Disconnect();
        m_connection->SetOwner(nullptr);
        m_parked.push_back(std::move(m_connection));
    }
    m_connection = std::make_unique<NetConnection>();
    m_connection->SetOwner(this);
    DeleteParked();
}

void VlComm::DeleteParked()
{
    if (m_busy == 0)
        m_parked.clear();
}

void VlComm::SetLoginName(std::string_view name)
{
    m_loginName.assign(name.substr(0, kMaxLoginName));
}

void VlComm::CommandCallback(int id, const std::vector<std::string>& /*args*/)
{
    if (id != kCommandDisconnect)
        return; // "vlcomm_connect" is accepted and does nothing
    m_disconnectRequested = true;
    if (m_connection)
        m_connection->Disconnect();
    RecreateTransport();
    m_worldConnected = false;
    if (m_targets.game)
        m_targets.game->OnWorldConnectionClosed(m_disconnectRequested);
}

void VlComm::LogUpstream(GameMessage& message)
{
    if ((ClientOptions::Global().clientFlags & kClientLogNetworkMessages) == 0)
        return;
    std::string dump;
    message.Dump(dump);
    LogNetwork("NetToServerLog", "Upstream Message", dump.c_str());
}

void VlComm::LogDownstream(GameMessage& message)
{
    if ((ClientOptions::Global().clientFlags & kClientLogNetworkMessages) == 0)
        return;
    std::string dump;
    message.Dump(dump);
    LogNetwork("NetToClientLog", "Downstream Message", dump.c_str());
}

void VlComm::LogNetwork(const char* device, const char* category, const char* text)
{
    if (LogDevice* target = LogDeviceManager::Instance()->GetDevice(device))
        target->LogText(LOG_DEBUG, category, kSource, text);
}

void VlComm::RunUICommand(const char* line)
{
    CommandParser* parser = CommandParser::Global();
    // Without the UI's handler nothing could run the line, and an empty restriction would allow every
    // handler.
    if (!parser || !m_targets.uiCommands)
        return;
    // The restriction in force before (a script run that reached this line) comes back afterwards.
    const ScriptRunGuard guard(nullptr, parser, m_targets.uiCommands, nullptr);
    parser->ExecuteLine(line);
}

void VlComm::OnConnectionOpened()
{
    RunUICommand("ui_setprop dialogs.connectingtoworldserver.progress.progress 1.0\n");
    m_worldConnected = true;
    m_disconnectRequested = false;
    ConnectToWorldRequestMessage request(m_worldName, &m_loginToken);
    Send(request, true);
    if (m_targets.game)
        m_targets.game->OnWorldConnectionOpened();
    LogNetwork("NetToClientLog", "Connection Opened", ">>>>>>>> Connection to world server opened");
}

void VlComm::OnConnectFailed()
{
    RecreateTransport();
    if (m_targets.game)
        m_targets.game->OnWorldConnectFailed("@TransferToWorldFailed");
}

void VlComm::OnConnectionClosed()
{
    m_worldConnected = false;
    LogNetwork("NetToClientLog", "Connection Closed", ">>>>>>>> Connection to world server closed");
    if (m_targets.game)
        m_targets.game->OnWorldConnectionClosed(m_disconnectRequested);
}

void VlComm::OnReceive(const uint8_t* data, int length)
{
    // The UI controller hands recorded bodies to the same entry; the live connection is not pumped then.
    if (PacketPlayer::Instance().IsPlaying()) {
        OnRecordedMessage(data, length);
        return;
    }
    ReceivePayload(data, length, Source::World);
}

void VlComm::OnConnectToWorld(const uint8_t* data, int length)
{
    ReceivePayload(data, length, Source::Login);
}

void VlComm::OnRecordedMessage(const uint8_t* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    ++m_busy;
    DispatchMessage(bytes, length, Source::Recording);
    --m_busy;
    DeleteParked();
}

void VlComm::ReceivePayload(const uint8_t* data, int length, Source source)
{
    if (!data || length <= 0)
        return;
    ++m_busy;
    NetConnection* const connection = m_connection.get();
    const uint8_t* p = data;
    int n = length;
    while (n > 2) {
        const int messageLength = p[0] | (p[1] << 8);
        if (n < messageLength + 2)
            break; // an incomplete record and anything after it are dropped
        if (connection && !connection->Delivering()) {
            // Held back with everything after it, to come again as the first record of a later delivery.
            connection->RequeueFront(p, n);
            break;
        }
        DispatchMessage(p + 2, messageLength, source);
        // A handler that replaced the connection (a disconnect) ends this payload.
        if (m_connection.get() != connection)
            break;
        p += messageLength + 2;
        n -= messageLength + 2;
    }
    --m_busy;
    DeleteParked();
}
