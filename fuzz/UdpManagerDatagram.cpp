// Drives a transport manager with the game's own parameters (2-byte checksums, both chained-XOR encodings,
// optionally the secure session) as client or as server, through a valid connect, and then feeds it the
// peer's datagrams from the input. The target plays the peer: it frames each datagram as the peer would
// (encoding passes and checksum, or a record of its own secure session), so mutations reach what lies
// behind the checksum and the session.
//
// Input: one configuration byte, then records of a control byte, a 16-bit little-endian length and that
// many bytes (cut at the input's end).
//   configuration bit 0: the manager under test is the server (else the client);
//                 bit 1: secure session;
//                 bit 2: the first record reshapes one handshake message before it is delivered: the
//                        message takes the record's length (cut, or lengthened with zeros) and is XORed
//                        with its bytes. Bits 3-4 choose the message: 0 the confirm (to a client) or the
//                        connect request (to a server), 1 and 2 the first and second secure flights;
//                 bit 5: the peer's secure server asks for key refreshes.
//   control bits 0-1: 0 the bytes are a packet, encoded and framed as the peer frames one; 1 the bytes are
//                     framed without the encoding passes; 2 the bytes are the datagram itself; 3 an
//                     action (below);
//           bits 2-7: the clock first moves on by the square of this value times 4 milliseconds.
//   actions, by the first byte modulo 6: 0 service the connections; 1 the connection under test sends the
//   rest in mode byte 2 modulo 8; 2 it disconnects with a linger of byte 2 times 10 ms; 3 the peer reads
//   what the connection has sent through the session and answers; 4 the peer's session ticks; 5 the
//   connection flushes.
#include "GuardedBytes.h"

#include "platform/net/IPv4Address.h"
#include "platform/net/UdpSocket.h"
#include "udp/DatagramCrc.h"
#include "udp/InternalPackets.h"
#include "udp/PacketEncoding.h"
#include "udp/PeerEvents.h"
#include "udp/SecureSession.h"
#include "udp/TransportClock.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"
#include "udp/WtlsSession.h"
#include "udp/WtlsSessionFactory.h"
#include "utils/LogSink.h"
#include "vlclient/comm/NetConnection.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPeerEncodeCode = 0x5EED1234u;
constexpr uint32_t kPeerConnectCode = 0x0C0DE001u;
constexpr int kConnectTimeoutMs = 10000;

uint32_t g_tick = 1000;
uint32_t FuzzTick()
{
    return g_tick;
}

// A WTLS session that also keeps every record it gives its connection to send, for the peer to read.
class TappedSession final : public SecureSession {
public:
    TappedSession(std::unique_ptr<SecureSession> inner, std::deque<Bytes>& sent)
        : m_inner(std::move(inner)), m_sent(sent)
    {
    }
    int Overhead() const override { return m_inner->Overhead(); }
    int BuildClientHello(uint8_t* out, int capacity) override
    {
        const int length = m_inner->BuildClientHello(out, capacity);
        if (length > 0)
            m_sent.emplace_back(out, out + length);
        return length;
    }
    int EncodeRecord(const uint8_t* packet, int length, uint8_t* out, int capacity) override
    {
        const int written = m_inner->EncodeRecord(packet, length, out, capacity);
        if (written > 0)
            m_sent.emplace_back(out, out + written);
        return written;
    }
    int BeginRecord(const uint8_t* packet, int length, uint8_t* out, int capacity) override
    {
        return m_inner->BeginRecord(packet, length, out, capacity);
    }
    void SealRecords(uint8_t* const* records, const int* lengths, int count) override
    {
        m_inner->SealRecords(records, lengths, count);
        for (int i = 0; i < count; ++i)
            m_sent.emplace_back(records[i], records[i] + lengths[i]);
    }
    bool NextRecordRekeys() const override { return m_inner->NextRecordRekeys(); }
    Outcome DecodeRecord(const uint8_t* record, int length, uint8_t* out, int capacity, int& outLength,
                         std::vector<uint8_t>& reply, uint64_t now) override
    {
        const Outcome outcome = m_inner->DecodeRecord(record, length, out, capacity, outLength, reply, now);
        if (!reply.empty())
            m_sent.push_back(reply);
        return outcome;
    }
    bool Tick(uint64_t now, std::vector<uint8_t>& out) override
    {
        const bool alive = m_inner->Tick(now, out);
        if (!out.empty())
            m_sent.push_back(out);
        return alive;
    }

private:
    std::unique_ptr<SecureSession> m_inner;
    std::deque<Bytes>& m_sent;
};

class TappedSessionFactory final : public SecureSessionFactory {
public:
    explicit TappedSessionFactory(std::deque<Bytes>& sent) : m_sent(sent) {}
    std::unique_ptr<SecureSession> Create(bool clientSide, int keyRefreshExponent) override
    {
        std::unique_ptr<SecureSession> inner =
            WtlsSessionFactory::Instance().Create(clientSide, keyRefreshExponent);
        if (!inner)
            return nullptr;
        return std::make_unique<TappedSession>(std::move(inner), m_sent);
    }

private:
    std::deque<Bytes>& m_sent;
};

// Answers delivered data on a reliable channel, so that the sending paths run too.
class EchoEvents final : public PeerEvents {
public:
    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override
    {
        connection->Send(SendReliable1, data, std::min(length, 64));
    }
};

// One manager under test in one configuration, and the peer it talks to.
class Harness final : public TransportListener {
public:
    Harness(bool serverRole, bool secure) : m_serverRole(serverRole), m_secure(secure), m_factory(m_sent)
    {
        m_sink.Open();
        m_sink.SetNonBlocking();
        m_sink.Bind(platform::LoopbackIPv4(), 0);
        UdpManager::Params params = NetConnection::GameParams(secure);
        params.bindAddress = "127.0.0.1";
        params.secureSessionFactory = &m_factory;
        if (serverRole) {
            params.listener = this;
            params.encodeMethods[0] = EncodeXorKeyed;
            params.encodeMethods[1] = EncodeXorChain;
            params.keyRefreshExponent = 3;
        }
        m_manager = new UdpManager(params);
    }

    void OnPeerConnected(UdpConnection* connection) override
    {
        connection->SetHandler(&m_events);
        Keep(connection);
    }

    // Drops the previous connection and opens a new one through a valid connect; the overlay, when given,
    // changes one handshake message on its way. False when no connection came of it.
    bool Connect(const uint8_t* overlay, size_t overlayLength, int overlayStep, bool keyRefresh)
    {
        Reset();
        m_overlay = overlay;
        m_overlayLength = overlayLength;
        m_overlayStep = overlayStep;
        const bool connected = m_serverRole ? ConnectAsServer() : ConnectAsClient(keyRefresh);
        m_overlay = nullptr;
        return connected && m_connection != nullptr;
    }

    void Deliver(int kind, const uint8_t* data, size_t length)
    {
        if (kind == 2 || !m_connection) {
            SendToManager(data, length);
            return;
        }
        Bytes packet(data, data + length);
        if (kind == 0)
            Encode(packet);
        if (Frame(packet))
            SendToManager(packet.data(), packet.size());
    }

    void Act(const uint8_t* data, size_t length)
    {
        if (length == 0)
            return;
        const uint8_t second = length > 1 ? data[1] : 0;
        switch (data[0] % 6) {
        case 0:
            m_manager->Pump(0, true);
            break;
        case 1:
            if (m_connection && length > 2)
                m_connection->Send(second % 8, data + 2, int(length - 2));
            break;
        case 2:
            if (m_connection)
                m_connection->InternalDisconnect(second * 10, true, ReasonByApplication);
            break;
        case 3:
            AnswerSent();
            break;
        case 4:
            if (m_peer) {
                std::vector<uint8_t> out;
                if (m_peer->Tick(GetTransportClock(), out) && !out.empty())
                    SendToManager(out.data(), out.size());
            }
            break;
        default:
            if (m_connection)
                m_connection->FlushNow();
            break;
        }
    }

    void Service() { m_manager->Pump(0, true); }

    // Empties the peer's socket, which only stands in for a peer so that nothing sent bounces.
    void DrainSink()
    {
        uint8_t buffer[2048];
        for (int i = 0; i < 4096; ++i)
            if (m_sink.ReceiveFrom(buffer, sizeof(buffer)).kind != platform::UdpReceiveResult::Datagram)
                break;
    }

private:
    void Keep(UdpConnection* connection)
    {
        if (std::find(m_kept.begin(), m_kept.end(), connection) != m_kept.end())
            return;
        connection->AddRef();
        m_kept.push_back(connection);
    }

    void Reset()
    {
        for (UdpConnection* connection : m_kept) {
            connection->SetHandler(nullptr);
            connection->InternalDisconnect(0, false, ReasonByApplication);
            connection->Release();
        }
        m_kept.clear();
        m_connection = nullptr;
        m_manager->ReleaseClosed();
        m_peer.reset();
        m_sent.clear();
        DrainSink();
    }

    uint16_t PeerPort() const { return m_sink.LocalPort(); }

    // One datagram from the peer, cut to the largest the manager's socket reads.
    void SendToManager(const uint8_t* data, size_t length)
    {
        length = std::min(length, size_t(m_manager->GetParams().rawPacketMaxBytes));
        const uint8_t* held = m_guard.Hold(data, length);
        if (held != nullptr)
            m_manager->ProcessIncoming(held, int(length), platform::LoopbackIPv4(), PeerPort());
    }

    // Delivers a handshake message, with the overlay when this is the step it is meant for.
    void DeliverHandshake(Bytes message, int step)
    {
        if (m_overlay && step == m_overlayStep && m_overlayLength > 0) {
            message.resize(m_overlayLength);
            for (size_t i = 0; i < m_overlayLength; ++i)
                message[i] ^= m_overlay[i];
        }
        SendToManager(message.data(), message.size());
    }

    // What the connection's session gave out since the last call, oldest first.
    Bytes TakeSent()
    {
        if (m_sent.empty())
            return {};
        Bytes record = std::move(m_sent.front());
        m_sent.pop_front();
        return record;
    }

    // The peer's session reads one record; its reply, if any.
    Bytes PeerRead(const Bytes& record)
    {
        Bytes out(2048);
        int length = int(out.size());
        int produced = 0;
        std::vector<uint8_t> reply;
        if (!m_peer)
            return {};
        m_peer->DecodeRecord(record.data(), int(record.size()), out.data(), length, produced, reply,
                             GetTransportClock());
        return reply;
    }

    void AnswerSent()
    {
        for (int i = 0; i < 64 && !m_sent.empty(); ++i) {
            const Bytes reply = PeerRead(TakeSent());
            if (!reply.empty())
                SendToManager(reply.data(), reply.size());
        }
    }

    bool ConnectAsClient(bool keyRefresh)
    {
        UdpConnection* connection =
            m_secure ? m_manager->OpenSecureConnection("127.0.0.1", PeerPort(), kConnectTimeoutMs)
                     : m_manager->OpenConnection("127.0.0.1", PeerPort(), kConnectTimeoutMs);
        if (!connection)
            return false;
        connection->SetHandler(&m_events);
        m_kept.push_back(connection);
        m_connection = connection;

        ConfirmPacket confirm;
        confirm.connectCode = connection->ConnectCode();
        confirm.encodeCode = kPeerEncodeCode;
        confirm.checksumBytes = 2;
        confirm.encodeMethodA = EncodeXorKeyed;
        confirm.encodeMethodB = EncodeXorChain;
        confirm.maxRawPacketBytes = uint32_t(m_manager->GetParams().rawPacketMaxBytes);
        Bytes packet(kConfirmPacketBytes);
        WriteConfirmPacket(confirm, packet.data());
        DeliverHandshake(packet, 0);
        if (connection->Status() == LinkOpening)
            SendToManager(packet.data(), packet.size());
        if (!m_secure)
            return connection->Status() == LinkOpen;

        // The peer is the secure server: it answers the hello with its flight, and the client's flight with
        // its finished message.
        auto server = std::make_unique<WtlsSession>(WtlsSession::RoleServer);
        if (keyRefresh)
            server->SetKeyRefresh(2);
        m_peer = std::move(server);
        for (int step = 1; step <= 2 && connection->Status() == LinkHandshaking; ++step) {
            const Bytes reply = PeerRead(TakeSent());
            if (reply.empty())
                return false;
            DeliverHandshake(reply, step);
        }
        if (connection->Status() != LinkOpen)
            return false;
        // The peer is established once it reads the client's first record.
        connection->Send(SendReliable1, "hello", 5);
        connection->FlushNow();
        AnswerSent();
        return connection->Status() == LinkOpen;
    }

    bool ConnectAsServer()
    {
        ConnectPacket request;
        request.connectCode = kPeerConnectCode;
        request.maxRawPacketBytes = uint32_t(m_manager->GetParams().rawPacketMaxBytes);
        Bytes packet(kConnectPacketBytes);
        WriteConnectPacket(request, packet.data());
        DeliverHandshake(packet, 0);
        UdpConnection* connection = m_manager->FindConnection(platform::LoopbackIPv4(), PeerPort());
        if (!connection) {
            SendToManager(packet.data(), packet.size());
            connection = m_manager->FindConnection(platform::LoopbackIPv4(), PeerPort());
        }
        if (!connection)
            return false;
        Keep(connection);
        m_connection = connection;
        if (!m_secure)
            return connection->Status() == LinkOpen;

        // The peer is the secure client: its hello, then its flight in answer to the server's.
        auto client = std::make_unique<WtlsSession>(WtlsSession::RoleClient);
        Bytes hello(256);
        int length = int(hello.size());
        if (client->StartClient(hello.data(), length) != WtlsSession::ResultAccepted)
            return false;
        hello.resize(size_t(length));
        m_peer = std::move(client);
        DeliverHandshake(hello, 1);
        const Bytes flight = PeerRead(TakeSent());
        if (flight.empty())
            return false;
        DeliverHandshake(flight, 2);
        // The server's finished message completes the peer; the server completes on the first data record.
        PeerRead(TakeSent());
        return connection->Status() == LinkHandshaking || connection->Status() == LinkOpen;
    }

    // The connection's encoding passes, as the peer applies them: the leading one or two bytes stay plain.
    void Encode(Bytes& packet) const
    {
        if (packet.empty())
            return;
        const uint32_t code = m_connection->EncodeCode();
        for (int pass = 0; pass < 2; ++pass) {
            const int method = m_connection->EncodeMethod(pass);
            if (method != EncodeXorKeyed && method != EncodeXorChain)
                continue;
            const size_t header = packet[0] == 0 && packet.size() > 1 ? 2 : 1;
            Bytes out(packet.begin(), packet.begin() + long(header));
            out.resize(packet.size());
            const int rest = int(packet.size() - header);
            if (method == EncodeXorKeyed) {
                const Bytes key = MakeEncodeKey(code, m_manager->GetParams().rawPacketMaxBytes);
                if (EncodeXorKeyedBytes(key.data(), int(key.size()), code, packet.data() + header, rest,
                                        out.data() + header) < 0)
                    return;
            } else {
                EncodeXorChainBytes(code, packet.data() + header, rest, out.data() + header);
            }
            packet.swap(out);
        }
    }

    // The checksum trailer, or a record of the peer's session once it is established.
    bool Frame(Bytes& packet)
    {
        if (m_secure) {
            if (!m_peer || packet.empty())
                return false;
            Bytes record(packet.size() + 64);
            const int length =
                m_peer->EncodeRecord(packet.data(), int(packet.size()), record.data(), int(record.size()));
            if (length < 0)
                return false;
            record.resize(size_t(length));
            packet.swap(record);
            return true;
        }
        const int checksum = m_connection->ChecksumBytes();
        const size_t body = packet.size();
        packet.resize(body + size_t(checksum));
        AppendCrcTrailer(packet.data(), int(body), m_connection->EncodeCode(), checksum);
        return true;
    }

    const bool m_serverRole;
    const bool m_secure;
    std::deque<Bytes> m_sent;
    TappedSessionFactory m_factory;
    platform::UdpSocket m_sink;
    UdpManager* m_manager = nullptr;
    EchoEvents m_events;
    std::vector<UdpConnection*> m_kept;
    UdpConnection* m_connection = nullptr;
    std::unique_ptr<SecureSession> m_peer;
    GuardedBytes m_guard;
    const uint8_t* m_overlay = nullptr;
    size_t m_overlayLength = 0;
    int m_overlayStep = -1;
};

Harness& HarnessFor(int configuration)
{
    static DiscardingLogSink sink;
    static Harness* harnesses[4] = {};
    if (!harnesses[configuration]) {
        SetLogSink(&sink);
        SetTransportTickSource(&FuzzTick);
        harnesses[configuration] = new Harness((configuration & 1) != 0, (configuration & 2) != 0);
    }
    return *harnesses[configuration];
}

struct Record {
    uint8_t control = 0;
    const uint8_t* data = nullptr;
    size_t length = 0;
};

// The next record, or false at the input's end.
bool NextRecord(const uint8_t*& at, const uint8_t* end, Record& record)
{
    if (end - at < 3)
        return false;
    record.control = at[0];
    const size_t declared = size_t(at[1]) | size_t(at[2]) << 8;
    at += 3;
    record.data = at;
    record.length = std::min(declared, size_t(end - at));
    at += record.length;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t configuration = data[0];
    Harness& harness = HarnessFor(configuration & 3);
    const uint8_t* at = data + 1;
    const uint8_t* const end = data + size;

    Record record;
    const uint8_t* overlay = nullptr;
    size_t overlayLength = 0;
    if ((configuration & 4) && NextRecord(at, end, record)) {
        overlay = record.data;
        overlayLength = record.length;
    }
    if (!harness.Connect(overlay, overlayLength, (configuration >> 3) & 3, (configuration & 0x20) != 0)) {
        harness.DrainSink();
        return 0;
    }
    while (NextRecord(at, end, record)) {
        const uint32_t step = record.control >> 2;
        g_tick += step * step * 4;
        if ((record.control & 3) == 3)
            harness.Act(record.data, record.length);
        else
            harness.Deliver(record.control & 3, record.data, record.length);
        harness.Service();
    }
    harness.DrainSink();
    return 0;
}
