// The connection: negotiation, framing of sent and received datagrams, timers, multi-packets and delivery.
#include "udp/UdpConnection.h"

#include "platform/net/IPv4Address.h"
#include "platform/sys/Rand.h"
#include "udp/BigEndian.h"
#include "udp/DatagramCrc.h"
#include "udp/GroupLength.h"
#include "udp/InternalPackets.h"
#include "udp/PacketEncoding.h"
#include "udp/PacketObject.h"
#include "udp/PeerEvents.h"
#include "udp/SecureSession.h"
#include "udp/TransportClock.h"
#include "udp/TransportListener.h"
#include "udp/UdpManager.h"
#include "udp/WtlsSessionFactory.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Drives one connection from the connect request to its end. Outgoing packets are batched or
// handed to a reliable channel, then encoded in two passes, given a checksum or wrapped in a
// session record, and passed to the manager; a received datagram goes through the same steps
// backwards before it is dispatched by its kind byte. A service pass runs the timers of the
// current status and tells the manager when to come back. Closing clears the manager pointer, so
// code that calls out must look at that pointer again before it goes on.
constexpr int64_t kLongestDelayMs = 600'000;
constexpr int64_t kBacklogIgnoreSyncMs = 1000;
// Multi-packets, groups and reliable packets may nest; deeper nesting than this is not something a peer
// of ours sends, and following it could exhaust the stack.
constexpr int kMaxDecodeDepth = 16;
// Methods 0 to 4 are known here. The server replaces a configured value outside that range with 0,
// and a client refuses a confirm that names a higher one.
constexpr int kMaxEncodeMethod = 4;
// How long an open connection that heard an unreachable notice or another client's connect request waits
// for its peer to show that it still has the connection, beyond twice the round trip.
constexpr int64_t kLeastDoubtMs = 1000;
// While it waits it probes again this often, as long as an answer can still come in time: on a link that
// loses a fifth of the datagrams each way, a probe and its answer both arrive only two times in three, and a
// live connection must not end because one of them was lost.
constexpr int64_t kDoubtProbeSpacingMs = 50;

// Codes are two 15-bit halves, one in each 16-bit half of the word, as peers draw and read them: the top
// bit of each half stays clear, so a code is below 2^31 - 1 and every peer seeds the method-3 key generator
// with the same value, whether it reads the seed as the code modulo 2^31 - 1 or as its 31 low bits.
constexpr uint32_t kCodeBits = 0x7FFF7FFF;

// Connect and encode codes come from the system's random source, so that no one can predict them.
uint32_t DrawCode()
{
    uint32_t code = 0;
    if (platform::SystemRandomBytes(&code, sizeof(code)))
        return code & kCodeBits;
    LogWrite(LOG_ERROR, "UdpConnection", "DrawCode",
             "the system's random source could not be read; this connection's codes are predictable");
    return ((static_cast<uint32_t>(platform::Rand()) << 16) | static_cast<uint32_t>(platform::Rand())) &
           kCodeBits;
}

// Looks at the first two bytes and accepts a datagram of any length from 2 up; where the exact
// length matters, IsAcceptableBare checks it.
bool IsBare(const uint8_t* data, int length, uint8_t kind)
{
    return length >= 2 && data[0] == 0 && data[1] == kind;
}

// Keeps a connection alive for the rest of the enclosing scope, so that an owner may release it inside a
// callback.
class Hold {
public:
    // The destructor may drop the last reference and so delete the connection; nothing that runs
    // after a Hold's scope may touch the connection unless another reference is known to exist.
    explicit Hold(UdpConnection* connection) : m_connection(connection) { m_connection->AddRef(); }
    ~Hold() { m_connection->Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    UdpConnection* m_connection;
};

class RealConnectionFactory final : public UdpConnectionFactory {
public:
    UdpConnection* CreateClientConnection(UdpManager& manager, uint32_t address, uint16_t port,
                                          int connectTimeoutMs, bool secure) override
    {
        return new UdpConnection(manager, address, port, connectTimeoutMs, secure);
    }

    UdpConnection* CreateServerConnection(UdpManager& manager, const uint8_t* request, int length,
                                          uint32_t address, uint16_t port) override
    {
        ConnectPacket packet;
        // The request is checked before the object exists, because the constructor registers the
        // connection with the manager and answers the request at once. A null result means that no
        // connection was made.
        if (!ReadConnectPacket(request, length, packet))
            return nullptr;
        if (packet.maxRawPacketBytes < uint32_t(UdpConnection::kMinRawPacketBytes)) {
            manager.Log("Refused a connect request from %s:%d with a largest datagram of %u bytes.",
                        platform::FormatDottedIPv4(address).c_str(), port, packet.maxRawPacketBytes);
            return nullptr;
        }
        return new UdpConnection(manager, request, length, address, port);
    }
};

SecureSessionFactory& SessionFactoryOf(const UdpManager::Params& params)
{
    return params.secureSessionFactory ? *params.secureSessionFactory : WtlsSessionFactory::Instance();
}

} // namespace

UdpConnectionFactory& DefaultConnectionFactory()
{
    static RealConnectionFactory factory;
    return factory;
}

UdpConnection::UdpConnection(UdpManager& manager, uint32_t address, uint16_t port, int connectTimeoutMs,
                             bool secure)
    : m_address(address), m_port(port)
{
    Initialise(manager);
    // No datagram leaves here; the first ServiceOpening sends the connect request, since
    // m_connectSent is not yet set.
    m_status = LinkOpening;
    m_connectCode = DrawCode();
    m_connectTimeoutMs = connectTimeoutMs;
    if (secure) {
        // Remembered apart from the session: if the factory returns none, HandleConfirm sees that
        // security was asked for and fails the connect instead of opening in the plain.
        m_secureRequested = true;
        m_session = SessionFactoryOf(manager.GetParams()).Create(true, 0);
        if (m_session) {
            // Leaves room for what a record adds, so that a full packet still fits once it is
            // wrapped. The connect request later announces this reduced size.
            m_maxRawPacket -= m_session->Overhead();
            m_record.resize(m_record.size() + size_t(std::max(m_session->Overhead(), 0)));
        }
    }
}

UdpConnection::UdpConnection(UdpManager& manager, const uint8_t* request, int length, uint32_t address,
                             uint16_t port)
    : m_address(address), m_port(port)
{
    Initialise(manager);
    const UdpManager::Params& params = manager.GetParams();
    m_serverSide = true;
    // A server-side connection starts open and becomes a handshaking one only when the request,
    // handled at the end of this constructor, finds a secure manager.
    m_status = LinkOpen;
    m_checksumBytes = std::clamp(params.checksumBytes, 0, 4);
    for (int pass = 0; pass < 2; ++pass) {
        const int method = params.encodeMethods[pass];
        m_encodeMethods[pass] = method >= 0 && method <= kMaxEncodeMethod ? method : 0;
    }
    m_encodeCode = DrawCode();
    // Needs the methods and the encode code, which are both set just above, since the key is made
    // from the code.
    SetupEncoding();
    ConnectPacket packet;
    // Must come before the request is handled below: HandleConnectRequest compares the two codes,
    // and a mismatch would be taken for a client that started again instead of being answered with
    // a confirm.
    if (ReadConnectPacket(request, length, packet))
        m_connectCode = packet.connectCode;
    // The manager keeps its creation reference for the handshake of a secure connection.
    m_holdsHandshakeReference = params.secureSession;
    HandleDatagram(request, length);
}

void UdpConnection::Initialise(UdpManager& manager)
{
    const UdpManager::Params& params = manager.GetParams();
    m_manager = &manager;
    m_keepAliveMs = params.keepAliveMs;
    m_silenceTimeoutMs = params.silenceTimeoutMs;
    m_maxRawPacket = params.rawPacketMaxBytes;
    const size_t bufferBytes = size_t(std::max(params.rawPacketMaxBytes, 0));
    // Each scratch buffer holds one datagram of the configured size: the batch being filled, a
    // joined packet, a decoded record's payload and an encoded record.
    m_multi.resize(bufferBytes);
    m_join.resize(bufferBytes);
    m_input.resize(bufferBytes);
    m_record.resize(bufferBytes);
    const uint64_t now = Now();
    // The timers start at creation, so a peer that sends nothing at all still runs into the
    // silence timeout.
    m_created = m_lastReceive = m_lastSend = m_lastPortAlive = now;
    manager.RegisterConnection(this);
}

UdpConnection::~UdpConnection()
{
    // Cleared first because DisconnectNow would otherwise release that reference, and a Release at
    // a count of 0 or below deletes the object a second time.
    m_holdsHandshakeReference = false;
    if (m_manager) {
        m_manager->Log("Destructing UdpConnection.");
        // Calls DisconnectNow directly, as InternalDisconnect takes a Hold whose end would bring
        // the count back to 0 and delete again. Without notify, no handler callback runs, and
        // those take a Hold too.
        DisconnectNow(0, false, m_reason);
    }
    for (auto& channel : m_channels)
        channel.reset();
}

// Not inlined: the compiler cannot see the reference counts that keep a connection alive across the calls
// that might release it, and would warn about uses after a delete that cannot happen.
[[gnu::noinline]] int UdpConnection::Release()
{
    // The count is kept in a local because the member is gone once the object is deleted.
    const int remaining = --m_refCount;
    if (remaining <= 0)
        delete this;
    return remaining;
}

uint64_t UdpConnection::Now() const
{
    return GetTransportClock();
}

void UdpConnection::RequestService()
{
    // While a service runs, the request is dropped: that pass works out its own next time and sets
    // it in FinishService.
    if (m_manager && !m_beingServiced)
        m_manager->ScheduleNow(this);
}

// ---------------------------------------------------------------------------------------------------------
// Sending

bool UdpConnection::StaysSequenced(int mode, int length) const
{
    // Sequenced data is delivered as it stands after its header, so it needs no escape.
    return (mode == SendSequencedBuffered || mode == SendSequenced) && length <= PayloadLimit() - 4;
}

bool UdpConnection::Send(int mode, const void* data, int length)
{
    if (m_status != LinkOpen || !data || length <= 0 || mode < SendUnreliableBuffered || mode > SendReliable4)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A leading 0 marks a packet of the transport itself, so application data that starts with 0
    // gets another one in front: 0,5 travels as 0,0,5 and the receiver's KindEscape case strips
    // the first byte again. Sequenced data too long for one datagram turns reliable on the way,
    // which is why the mode alone does not decide.
    const bool escape = bytes[0] == 0 && !StaysSequenced(mode, length);
    // Larger packets travel reliably, and the receiving side reassembles nothing above this.
    if (length + (escape ? 1 : 0) > int(ReliableChannel::kMaxReassembledBytes))
        return false;
    // Sending can reach the listener's encoders, which are handed this connection and might
    // release it before the call is over.
    Hold hold(this);
    ++m_stats.applicationPacketsSent;
    m_manager->CountApplicationSent();
    static const uint8_t kEscape = 0;
    if (escape)
        SendInternal(mode, &kEscape, 1, bytes, length);
    else
        SendInternal(mode, bytes, length, nullptr, 0);
    return true;
}

bool UdpConnection::SendObject(int mode, PacketObject* packet)
{
    if (m_status != LinkOpen || !packet || packet->Length() <= 0 || mode < SendUnreliableBuffered ||
        mode > SendReliable4)
        return false;
    // An internal packet starts with 0 on purpose, as that byte and the next name its kind;
    // escaping it would deliver it to the peer's application instead.
    const bool escape =
        !packet->IsInternal() && packet->Data()[0] == 0 && !StaysSequenced(mode, packet->Length());
    const int total = packet->Length() + (escape ? 1 : 0);
    if (total > int(ReliableChannel::kMaxReassembledBytes))
        return false;
    Hold hold(this);
    ++m_stats.applicationPacketsSent;
    m_manager->CountApplicationSent();
    static const uint8_t kEscape = 0;
    // SendInternal makes the same change of mode, but it has to be known here already, so that an
    // oversized packet can be queued as the object it is.
    if ((mode <= SendUnreliable && total > PayloadLimit()) ||
        ((mode == SendSequencedBuffered || mode == SendSequenced) && total > PayloadLimit() - 4))
        mode = SendReliable1;
    // Without an escape byte the object itself goes to the channel and its contents are not copied
    // here. With one, the bytes differ from the object's, and SendInternal builds a new packet.
    if (mode >= SendReliable1 && !escape) {
        if (ReliableChannel* channel = Channel(mode - SendReliable1, true))
            channel->Queue(packet);
        return true;
    }
    if (escape)
        SendInternal(mode, &kEscape, 1, packet->Data(), packet->Length());
    else
        SendInternal(mode, packet->Data(), packet->Length(), nullptr, 0);
    return true;
}

void UdpConnection::SendInternal(int mode, const uint8_t* first, int firstLength, const uint8_t* second,
                                 int secondLength)
{
    if (!m_manager)
        return;
    if (!second)
        secondLength = 0;
    const int total = firstLength + secondLength;
    const int limit = PayloadLimit();
    // A sequenced packet has 4 bytes less room because of its header. With a payload limit of 490,
    // one of 486 bytes still goes as sequenced and one of 487 goes through the first reliable
    // channel.
    if ((mode <= SendUnreliable && total > limit) ||
        ((mode == SendSequencedBuffered || mode == SendSequenced) && total > limit - 4))
        mode = SendReliable1;

    if (mode >= SendReliable1) {
        ReliableChannel* channel = Channel(mode - SendReliable1, true);
        if (!channel)
            return;
        PacketObject* packet = m_manager->TakePacketObject(first, firstLength, second, secondLength);
        channel->Queue(packet);
        // Ends the reference this method got from TakePacketObject; the queued packet is the
        // channel's from here on.
        packet->Release();
        return;
    }
    if (mode == SendUnreliableBuffered) {
        BatchSmallPacket(first, firstLength, second, secondLength);
        return;
    }
    // The other modes send one joined packet; total fits the payload limit, which fits the scratch buffer.
    uint8_t* joined = m_join.data();
    int offset = 0;
    if (mode == SendSequencedBuffered || mode == SendSequenced) {
        joined[0] = 0;
        // This side sends only the second sequenced kind, while HandleSequenced accepts both and
        // keeps a last sequence number for each.
        joined[1] = KindSequenced2;
        // Raised before use and written as 16 bits, so 65535 is followed by 0; the receiver's
        // 16-bit distance copes with that wrap.
        PutU16BE(joined + 2, ++m_sequencedSend);
        offset = kSequencedHeaderBytes;
    }
    if (offset + total > int(m_join.size()))
        return;
    std::memcpy(joined + offset, first, size_t(firstLength));
    if (secondLength > 0)
        std::memcpy(joined + offset + firstLength, second, size_t(secondLength));
    if (mode == SendSequencedBuffered) {
        // The multi-packet buffer copies the bytes at once, so the scratch buffer may be reused afterwards.
        BatchSmallPacket(joined, offset + total);
        return;
    }
    TransmitDatagram(joined, offset + total);
}

void UdpConnection::BatchSmallPacket(const uint8_t* first, int firstLength, const uint8_t* second,
                                     int secondLength)
{
    if (!m_manager)
        return;
    if (!second)
        secondLength = 0;
    const int total = firstLength + secondLength;
    if (total <= 0)
        return;
    const int multiMax = m_manager->GetParams().multiMaxBytes;
    // An entry's length is a single byte, so 256 bytes or more cannot be batched. The 3 added
    // bytes are the two-byte multi-packet header and the length byte. A limit of 0 in
    // multiMaxBytes therefore turns batching off.
    if (total >= 256 || total + 3 > multiMax || total + 3 > PayloadLimit()) {
        // What was batched earlier leaves first, so that a large packet does not overtake the
        // small ones sent before it.
        FlushMultiPacket();
        if (secondLength == 0) {
            TransmitDatagram(first, firstLength);
            return;
        }
        if (total > int(m_multi.size()))
            return;
        // The batch buffer can serve to join the two parts here because the flush above has just
        // emptied it.
        std::memcpy(m_multi.data(), first, size_t(firstLength));
        std::memcpy(m_multi.data() + firstLength, second, size_t(secondLength));
        TransmitDatagram(m_multi.data(), total);
        return;
    }
    // The new entry needs its own bytes and a length byte. A batch that cannot take both within
    // one datagram is sent, and the entry opens the next.
    if (m_multiFill > 0 && m_multiFill + total + 1 > PayloadLimit())
        FlushMultiPacket();
    // The hold time runs from the first entry, not the latest, so a steady trickle of packets
    // cannot keep a batch back. The service requested here notices when that time is up.
    if (m_multiFill == 0) {
        m_multi[0] = 0;
        m_multi[1] = KindMulti;
        m_multiFill = 2;
        m_multiStart = Now();
        RequestService();
    }
    // Entries of 10 and 20 bytes bring the fill from 2 to 13 and then to 34: each adds one length
    // byte and its data.
    m_multi[size_t(m_multiFill++)] = static_cast<uint8_t>(total);
    std::memcpy(m_multi.data() + m_multiFill, first, size_t(firstLength));
    if (secondLength > 0)
        std::memcpy(m_multi.data() + m_multiFill + firstLength, second, size_t(secondLength));
    m_multiFill += total;
    if (m_multiFill >= multiMax)
        FlushMultiPacket();
}

void UdpConnection::FlushSoon()
{
    // The flag stays set until the next flush, so entries added before the coming service leave
    // with this batch and do not wait out the hold time.
    m_multiUrgent = true;
    RequestService();
}

void UdpConnection::FlushMultiPacket()
{
    // The state is reset before the early return, so a batch holding nothing but its header is
    // dropped and the next packet starts a new one.
    const int fill = m_multiFill;
    m_multiFill = 0;
    m_multiUrgent = false;
    if (fill <= 2)
        return;
    // A batch of one entry goes out without its wrapper, which saves 3 bytes: a single 10-byte
    // packet gives a fill of 13, and 10 + 3 equals 13.
    if (m_multi[2] + 3 == fill)
        TransmitDatagram(m_multi.data() + 3, m_multi[2]);
    else
        TransmitDatagram(m_multi.data(), fill);
}

void UdpConnection::FlushNow()
{
    Hold hold(this);
    // Servicing first gives the channels their send pass, and the flush then takes along what that
    // pass left in the batch. If the service closed the connection, the flush sends nothing, as
    // TransmitDatagram stops without a manager.
    ServiceNow();
    FlushMultiPacket();
}

void UdpConnection::ServiceNow()
{
    if (m_manager)
        m_manager->ServiceConnection(this);
}

int UdpConnection::EncodePass(int pass, const uint8_t*& packet, int length, uint8_t* out)
{
    // The first byte, or the 0 and the kind byte, stay clear, so the receiver can recognise a
    // keep-alive before decoding anything and DecodePass can find the same split. Only the bytes
    // after them are transformed.
    const int header = (packet[0] == 0 && length > 1) ? 2 : 1;
    std::memcpy(out, packet, size_t(header));
    const uint8_t* in = packet + header;
    const int rest = length - header;
    int produced = 0;
    TransportListener* listener = m_manager->GetParams().listener;
    switch (m_encodeMethods[pass]) {
    case EncodeListener1:
        produced = listener ? listener->EncodeWith1(this, out + header, in, rest) : 0;
        break;
    case EncodeListener2:
        produced = listener ? listener->EncodeWith2(this, out + header, in, rest) : 0;
        break;
    case EncodeXorKeyed:
        produced = EncodeXorKeyedBytes(m_encodeKey.data(), int(m_encodeKey.size()), m_encodeCode, in, rest,
                                       out + header);
        break;
    case EncodeXorChain:
        produced = EncodeXorChainBytes(m_encodeCode, in, rest, out + header);
        break;
    default:
        return length;
    }
    if (produced < 0)
        return -1;
    // Points the caller at the output, so that the next pass or the checksum works on the result.
    // The default case leaves the pointer where it was, as nothing was transformed.
    packet = out;
    return header + produced;
}

int UdpConnection::DecodePass(int pass, const uint8_t*& packet, int length, uint8_t* out)
{
    // Finds the split EncodePass made from the clear bytes in front, then reverses the method on
    // the rest.
    const int header = (packet[0] == 0 && length > 1) ? 2 : 1;
    std::memcpy(out, packet, size_t(header));
    const uint8_t* in = packet + header;
    const int rest = length - header;
    int produced = 0;
    TransportListener* listener = m_manager->GetParams().listener;
    switch (m_encodeMethods[pass]) {
    case EncodeListener1:
        produced = listener ? listener->DecodeWith1(this, out + header, in, rest) : 0;
        break;
    case EncodeListener2:
        produced = listener ? listener->DecodeWith2(this, out + header, in, rest) : 0;
        break;
    case EncodeXorKeyed:
        produced = DecodeXorKeyedBytes(m_encodeKey.data(), int(m_encodeKey.size()), m_encodeCode, in, rest,
                                       out + header);
        break;
    case EncodeXorChain:
        produced = DecodeXorChainBytes(m_encodeCode, in, rest, out + header);
        break;
    default:
        return length;
    }
    if (produced < 0)
        return -1;
    packet = out;
    return header + produced;
}

void UdpConnection::SetupEncoding()
{
    const UdpManager::Params& params = m_manager->GetParams();
    m_expansion = 0;
    bool keyed = false;
    for (int method : m_encodeMethods) {
        // Both passes may grow a packet, so their allowances add up: two passes of a method
        // declared at 8 bytes give 16. A negative allowance counts as 0.
        if (method == EncodeListener1 || method == EncodeListener2)
            m_expansion += std::max(params.listenerExpansionBytes[method - 1], 0);
        keyed = keyed || method == EncodeXorKeyed;
    }
    // The key is made only when a pass uses it, and is derived from the encode code that the
    // server draws and the client copies from the confirm.
    if (keyed)
        m_encodeKey = MakeEncodeKey(m_encodeCode, params.rawPacketMaxBytes);
}

void UdpConnection::TransmitDatagram(const uint8_t* data, int length)
{
    // Connect requests, confirms and handshake records do not come this way. They go through
    // SendRaw, which works in every status that still has a manager and applies no encoding.
    if (!m_manager || (m_status != LinkOpen && m_status != LinkClosing) || !data || length <= 0)
        return;
    UdpManager& manager = *m_manager;
    const int capacity = manager.GetParams().rawPacketMaxBytes;
    // Checked against the worst case before anything is encoded: the packet, the growth the
    // listener declared and the checksum must fit together.
    if (length + m_expansion + m_checksumBytes > m_maxRawPacket) {
        manager.Log("Dropped a %d-byte packet to %s:%d: larger than the connection's datagrams.", length,
                    platform::FormatDottedIPv4(m_address).c_str(), m_port);
        return;
    }
    const uint8_t* packet = data;
    // Pass 0 runs before pass 1, each into a work buffer of its own, so one pass never reads the
    // buffer it writes. HandleDatagram undoes them in the opposite order.
    for (int pass = 0; pass < 2; ++pass) {
        if (m_encodeMethods[pass] == EncodeNone)
            continue;
        length = EncodePass(pass, packet, length, manager.WorkBuffer(pass));
        if (length < 0 || length > capacity)
            return;
    }
    // Under a session no checksum is added, because the record carries its own authentication.
    if (m_checksumBytes > 0 && !m_session) {
        if (length + m_checksumBytes > capacity)
            return;
        uint8_t* buffer = manager.WorkBuffer(0);
        // When no pass moved the packet, it still lies in the caller's memory, which may not be
        // written; it is copied before the trailer is appended. An encoded packet already lies in
        // a work buffer and is extended in place.
        if (packet != manager.WorkBuffer(0) && packet != manager.WorkBuffer(1)) {
            std::memmove(buffer, packet, size_t(length));
            packet = buffer;
        }
        length = AppendCrcTrailer(const_cast<uint8_t*>(packet), length, m_encodeCode, m_checksumBytes);
    }
    if (m_session && m_beingServiced) {
        // A service sends in bursts: records wait to be sealed several at a time, in the order begun, and
        // before any record with new keys.
        if (m_session->NextRecordRekeys() || int(m_unsealedLengths.size()) == kMostUnsealed)
            SealRecords();
        const size_t slot = m_record.size();
        // Growing the buffer may move it, so a record is found by its slot number times the slot
        // size. Pointers to earlier records must not be kept across this line.
        m_unsealed.resize(slot * (m_unsealedLengths.size() + 1));
        uint8_t* record = m_unsealed.data() + slot * m_unsealedLengths.size();
        length = m_session->BeginRecord(packet, length, record, int(slot));
        // A record that could not be begun is not counted, so the next one takes the same slot.
        if (length < 0)
            return;
        m_unsealedLengths.push_back(length);
    } else if (m_session) {
        length = m_session->EncodeRecord(packet, length, m_record.data(), int(m_record.size()));
        if (length < 0)
            return;
        manager.SendDatagram(m_record.data(), length, m_address, m_port);
    } else {
        manager.SendDatagram(packet, length, m_address, m_port);
    }
    ++m_stats.packetsSent;
    // The length is by now the one on the wire, with encoding growth, checksum or record overhead
    // included. A record that waits to be sealed is counted here and not again when it leaves.
    m_stats.bytesSent += length;
    // Any datagram sent this way puts off both the keep-alive and the port opener.
    m_lastSend = m_lastPortAlive = Now();
    RequestService();
}

// Sends the records begun during a service, in their order. It runs when the slots are full,
// before new keys, before a raw datagram, when the session is replaced, at the end of a service
// and before the manager is let go.
void UdpConnection::SealRecords()
{
    if (m_unsealedLengths.empty())
        return;
    const int count = int(m_unsealedLengths.size());
    uint8_t* records[kMostUnsealed];
    // The slot size is that of m_record, so m_record may not change size while records wait;
    // HandleConnectRequest seals before it resizes for that reason.
    for (int i = 0; i < count; ++i)
        records[i] = m_unsealed.data() + m_record.size() * size_t(i);
    if (m_session)
        m_session->SealRecords(records, m_unsealedLengths.data(), count);
    // The manager is looked at before each send, so the loop stops if a send ends the connection.
    for (int i = 0; i < count && m_manager; ++i)
        m_manager->SendDatagram(records[i], m_unsealedLengths[size_t(i)], m_address, m_port);
    m_unsealedLengths.clear();
}

void UdpConnection::SendRaw(const uint8_t* data, int length)
{
    if (!m_manager || length <= 0)
        return;
    SealRecords(); // what was begun goes first
    m_manager->SendDatagram(data, length, m_address, m_port);
    // The counters move but the send time does not, so a raw datagram does not postpone the
    // keep-alive.
    ++m_stats.packetsSent;
    m_stats.bytesSent += length;
}

// ---------------------------------------------------------------------------------------------------------
// Receiving

void UdpConnection::HandleDatagram(const uint8_t* data, int length)
{
    // A closed connection that someone still holds has no manager, and late datagrams for it end
    // here.
    if (!m_manager || !data)
        return;
    const uint64_t now = Now();
    ++m_stats.packetsReceived;
    m_stats.bytesReceived += length;
    m_lastReceive = now;
    // A keep-alive has done its work by renewing the receive time. It returns before a service is
    // requested, so it costs no pass.
    if (IsBare(data, length, KindKeepAlive))
        return;
    RequestService();
    if (length <= 0)
        return;

    const uint8_t* payload = data;
    int payloadLength = length;
    bool securePayload = false;

    if (m_status == LinkHandshaking) {
        const auto same = [&](const std::vector<uint8_t>& saved) {
            return int(saved.size()) == length && std::equal(saved.begin(), saved.end(), data);
        };
        // The same request again suggests that the confirm was lost. It is handled as if new,
        // which replaces the session, sends another confirm and returns to the handshaking status.
        // Only a server saves a request, so a client does not take this branch.
        if (!m_savedRequest.empty() && same(m_savedRequest)) {
            m_status = LinkOpening;
            HandleDecodedPacket(data, length);
            return;
        }
        // A confirm repeated by a slow round trip or a duplicated datagram says nothing new.
        if (!m_acceptedConfirm.empty() && same(m_acceptedConfirm))
            return;
        if (!m_session) {
            FailConnect();
            return;
        }
        int produced = 0;
        std::vector<uint8_t> reply;
        switch (m_session->DecodeRecord(data, length, m_input.data(), int(m_input.size()), produced, reply,
                                        now)) {
        case SecureSession::SessionClientEstablished:
            m_manager->Log("Established client-side WTLS session.");
            m_status = LinkOpen;
            NotifyConnectResult();
            return;
        case SecureSession::SessionServerEstablished: {
            m_manager->Log("Established server-side WTLS session.");
            m_status = LinkOpen;
            Hold hold(this);
            if (TransportListener* listener = m_manager->GetParams().listener)
                listener->OnPeerConnected(this);
            // The manager's creation reference ends after the callback and not before, so that the
            // listener has had its chance to add its own. The flag is cleared first, so that a
            // disconnect cannot release the same reference again.
            if (m_holdsHandshakeReference) {
                m_holdsHandshakeReference = false;
                Release();
            }
            // The listener may have disconnected inside the callback. Otherwise a payload that
            // came with the last handshake record goes on below like any other packet.
            if (!m_manager || produced <= 0)
                return;
            payload = m_input.data();
            payloadLength = produced;
            securePayload = true;
            break;
        }
        case SecureSession::SessionContinue:
            if (!reply.empty())
                SendRaw(reply.data(), int(reply.size()));
            return;
        // Until the session is established, any other outcome, a failed record included, ends the
        // attempt.
        default:
            FailConnect();
            return;
        }
    } else if ((m_status == LinkOpen || m_status == LinkClosing) && m_session) {
        // A lingering connection still takes records: the acknowledgements it waits for come in them.
        int produced = 0;
        std::vector<uint8_t> reply;
        const SecureSession::Outcome outcome =
            m_session->DecodeRecord(data, length, m_input.data(), int(m_input.size()), produced, reply, now);
        if (!reply.empty())
            SendRaw(reply.data(), int(reply.size()));
        if (outcome == SecureSession::SessionContinue)
            return;
        // Unlike in the handshake, a bad record on an established session is counted and reported,
        // and the connection lives on.
        if (outcome != SecureSession::SessionPayload) {
            Reject(data, length);
            return;
        }
        payload = m_input.data();
        payloadLength = produced;
        securePayload = true;
    }

    // These three kinds arrive without checksum or encoding, since a peer that is still connecting
    // does not know the agreed values. They are checked on their own terms and skip the decoding
    // below.
    if (!securePayload && (IsBare(data, length, KindConnect) || IsBare(data, length, KindConfirm) ||
                           IsBare(data, length, KindUnreachable))) {
        if (IsAcceptableBare(data, length)) {
            HandleDecodedPacket(data, length);
            return;
        }
        m_manager->Log("Dropped a %d-byte datagram from %s:%d: no connect request, confirm or unreachable "
                       "notice of this connection.",
                       length, platform::FormatDottedIPv4(m_address).c_str(), m_port);
        Reject(data, length);
        return;
    }
    // Before the confirm there are no agreed values to decode with, and a connection with a
    // session takes packets only out of its records.
    if (m_status == LinkOpening || (m_session && !securePayload))
        return;
    if (!m_session && m_checksumBytes > 0) {
        const int body = CheckCrcTrailer(payload, payloadLength, m_encodeCode, m_checksumBytes);
        // The result -2 is dropped without a word, while other negative results count as a
        // rejected packet and reach the handler.
        if (body == -2)
            return;
        if (body < 0) {
            Reject(data, length);
            return;
        }
        payloadLength = body;
    }
    if (payloadLength <= 0)
        return;
    // The peer still speaks for this connection (with its code in the trailer, when there is one).
    m_doubting = false;
    // Undoes pass 1 first, since the sender applied it last. Decoding uses work buffers 2 and 3,
    // and sending uses 0 and 1, so an answer sent while a decoded packet is still being read does
    // not overwrite it.
    for (int pass = 1; pass >= 0; --pass) {
        if (m_encodeMethods[pass] == EncodeNone)
            continue;
        payloadLength = DecodePass(pass, payload, payloadLength, m_manager->WorkBuffer(3 - pass));
        if (payloadLength <= 0)
            return;
    }
    HandleDecodedPacket(payload, payloadLength);
}

bool UdpConnection::IsAcceptableBare(const uint8_t* data, int length) const
{
    switch (data[1]) {
    case KindConnect: {
        ConnectPacket request;
        // The exact length and the protocol version are required here because HandleConnectRequest
        // checks neither of them.
        if (length != kConnectPacketBytes || !ReadConnectPacket(data, length, request) ||
            request.protocolVersion != kProtocolVersion)
            return false;
        // A server-side connection hears a new code from a peer that started again, and makes way for it; a
        // server never sends connect requests to its clients.
        return request.connectCode == m_connectCode || m_serverSide;
    }
    case KindConfirm: {
        ConfirmPacket confirm;
        return length == kConfirmPacketBytes && ReadConfirmPacket(data, length, confirm) &&
               confirm.connectCode == m_connectCode;
    }
    case KindUnreachable:
        return length == kBarePacketBytes;
    default:
        return false;
    }
}

void UdpConnection::Reject(const uint8_t* data, int length)
{
    // Counts for this connection and for the manager, then shows the handler the datagram as it
    // arrived, still encoded.
    ++m_stats.packetsRejected;
    if (m_manager)
        m_manager->CountRejectedPacket();
    if (m_handler) {
        Hold hold(this);
        m_handler->PacketRejected(this, data, length);
    }
}

void UdpConnection::HandleDecodedPacket(const uint8_t* data, int length)
{
    if (!m_manager || !data || length <= 0)
        return;
    if (m_decodeDepth >= kMaxDecodeDepth) {
        m_manager->Log("Dropped a packet from %s:%d nested too deeply.",
                       platform::FormatDottedIPv4(m_address).c_str(), m_port);
        return;
    }
    // Lowers the depth again on every way out of this method. It refers to the member itself, so
    // the connection has to outlive this scope.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_decodeDepth);

    // Data that does not start with 0 belongs to the application as it stands, and so does a
    // single byte of any value, as it has no room for a kind.
    if (data[0] != 0 || length < 2) {
        DeliverToApplication(data, length);
        return;
    }
    const uint8_t kind = data[1];
    // The handlers below rely on this check: HandleSequenced, for one, reads its sequence number
    // without looking at the length.
    if (length < MinimumPacketLength(kind)) {
        ++m_stats.packetsRejected;
        m_manager->CountRejectedPacket();
        return;
    }
    switch (kind) {
    case KindEscape:
        DeliverToApplication(data + 1, length - 1);
        return;
    case KindConnect:
        HandleConnectRequest(data, length);
        return;
    case KindConfirm:
        HandleConfirm(data, length);
        return;
    case KindMulti:
        HandleContainer(data, length, false);
        return;
    case KindGroup:
        HandleContainer(data, length, true);
        return;
    case KindTerminate: {
        uint32_t code = 0;
        // A terminate with another code belongs to some other connection between the same
        // addresses and is ignored.
        if (ReadTerminatePacket(data, length, code) && code == m_connectCode)
            InternalDisconnect(0, true, ReasonPeerTerminated);
        return;
    }
    case KindClockSync:
        HandleClockSync(data, length);
        return;
    case KindClockEcho:
        HandleClockEcho(data, length);
        return;
    case KindSequenced:
    case KindSequenced2:
        HandleSequenced(data, length, kind - KindSequenced);
        return;
    case KindUnreachable: {
        // The notice carries no connect code, so an open connection without a session does not end
        // on it at once but gives its peer time to answer a probe.
        if (m_status == LinkOpen && !m_session) {
            Doubt(ReasonUnreachableNotice);
            return;
        }
        // A client still connecting is told that its attempt ended, rather than left waiting.
        const bool connecting = !m_serverSide && (m_status == LinkOpening || m_status == LinkHandshaking);
        // Covers both calls, as the reference InternalDisconnect takes ends with it. The peer's
        // owner hears one callback: ConnectionClosed for a connection that was open, ConnectResult
        // for one still connecting.
        Hold hold(this);
        InternalDisconnect(0, true, ReasonUnreachableNotice);
        if (connecting)
            NotifyConnectResult();
        return;
    }
    default:
        break;
    }
    if (kind >= KindData1 && kind <= KindPart4) {
        // The kinds come in runs of four, one for each channel, so the remainder picks the channel
        // for every run. The first data packet creates its channel.
        if (ReliableChannel* channel = Channel((kind - KindData1) % 4, true))
            channel->ProcessPacket(data, length);
    } else if (kind >= KindAck1 && kind <= KindAck4) {
        // An acknowledgement does not create a channel: without one, nothing was sent that it
        // could refer to.
        if (ReliableChannel* channel = Channel(kind - KindAck1, false))
            channel->HandleAck(data, length);
    } else if (kind >= KindAckUpTo1 && kind <= KindAckUpTo4) {
        if (ReliableChannel* channel = Channel(kind - KindAckUpTo1, false))
            channel->HandleAckUpTo(data, length);
    }
}

void UdpConnection::HandleContainer(const uint8_t* data, int length, bool group)
{
    int position = 2;
    // An entry may close the connection, so the manager is looked at before each one, and the
    // remaining entries are then dropped.
    while (position < length && m_manager) {
        uint32_t entry = 0;
        if (group) {
            const int used = ReadGroupLength(data + position, length - position, entry);
            if (used == 0)
                return;
            position += used;
        } else {
            entry = data[position++];
        }
        // An entry that claims more bytes than are left ends the walk. Entries before it have
        // already been handled and stay so.
        if (entry > uint32_t(length - position))
            return;
        HandleDecodedPacket(data + position, int(entry));
        position += int(entry);
    }
}

void UdpConnection::HandleSequenced(const uint8_t* data, int length, int slot)
{
    const uint16_t sequence = GetU16BE(data + 2);
    // The subtraction is done in 16 bits, so it survives the wrap: after 65534, number 2 is 4
    // ahead and is delivered. After 10, number 8 gives 65534, which is over 29999 and counts as
    // stale.
    uint32_t distance = uint16_t(sequence - m_lastSequenced[slot]);
    // A distance of 0 is a repeat of the last packet. Raising it to 65536 lets the stale test
    // below catch it as well.
    if (distance == 0)
        distance = 65536;
    if (distance > 29999) {
        ++m_stats.sequencedStale;
        m_manager->CountStaleSequenced();
        return;
    }
    // Moving on skips whatever lies between: after 5, the arrival of 8 makes 6 and 7 stale should
    // they still come.
    m_lastSequenced[slot] = sequence;
    if (length > kSequencedHeaderBytes)
        DeliverToApplication(data + kSequencedHeaderBytes, length - kSequencedHeaderBytes);
}

void UdpConnection::DeliverToApplication(const uint8_t* data, int length)
{
    // A lingering connection still handles acknowledgements, but its application receives no more
    // data.
    if (m_status != LinkOpen || !m_manager)
        return;
    ++m_stats.applicationPacketsDelivered;
    m_manager->CountApplicationDelivered();
    if (m_handler) {
        Hold hold(this);
        m_handler->DeliverPayload(this, data, length);
    }
}

void UdpConnection::HandleConnectRequest(const uint8_t* data, int length)
{
    ConnectPacket request;
    if (!ReadConnectPacket(data, length, request))
        return;
    if (request.connectCode != m_connectCode) {
        if (!m_serverSide)
            return;
        // Without a session the request proves little about its sender, so the open connection
        // first probes its peer; if that stays silent, the connection ends.
        if (m_status == LinkOpen && !m_session) {
            Doubt(ReasonReconnectRequest);
            return;
        }
        m_manager->Log(
            "Received a new connect packet from an existing connection.  Cleaning up old connection.");
        InternalDisconnect(0, true, ReasonReconnectRequest);
        return;
    }
    if (request.maxRawPacketBytes < uint32_t(kMinRawPacketBytes)) {
        m_manager->Log("Ignored a connect request from %s:%d with a largest datagram of %u bytes.",
                       platform::FormatDottedIPv4(m_address).c_str(), m_port, request.maxRawPacketBytes);
        return;
    }
    const UdpManager::Params& params = m_manager->GetParams();
    if (params.secureSession) {
        std::unique_ptr<SecureSession> session =
            SessionFactoryOf(params).Create(false, params.keyRefreshExponent);
        if (!session) {
            FailConnect();
            return;
        }
        SealRecords(); // records begun under the old session go first
        // The overhead is taken off once. A repeated request replaces the session but keeps the
        // size already agreed, which would otherwise shrink or be forgotten.
        if (!m_session) {
            m_maxRawPacket = params.rawPacketMaxBytes - session->Overhead();
            m_record.resize(size_t(params.rawPacketMaxBytes));
        }
        m_session = std::move(session);
        m_status = LinkHandshaking;
        // Kept byte for byte, so that HandleDatagram can tell a repeated request from a handshake
        // record.
        m_savedRequest.assign(data, data + length);
    }
    // The smaller side decides. With 496 bytes configured, an overhead of 20 and a client asking
    // for 480, the result is 476, and the confirm tells the client so.
    m_maxRawPacket = std::min<int64_t>(m_maxRawPacket, request.maxRawPacketBytes);
    ConfirmPacket confirm;
    confirm.connectCode = m_connectCode;
    confirm.encodeCode = m_encodeCode;
    confirm.checksumBytes = uint8_t(m_checksumBytes);
    confirm.encodeMethodA = uint8_t(m_encodeMethods[0]);
    confirm.encodeMethodB = uint8_t(m_encodeMethods[1]);
    confirm.maxRawPacketBytes = uint32_t(m_maxRawPacket);
    uint8_t packet[kConfirmPacketBytes];
    // Sent raw, as the client cannot decode anything before it has these values. A repeated
    // request on an open connection gets the same codes again, which makes up for a lost confirm.
    SendRaw(packet, WriteConfirmPacket(confirm, packet));
}

void UdpConnection::HandleConfirm(const uint8_t* data, int length)
{
    ConfirmPacket confirm;
    // Accepted only while connecting, so a late duplicate cannot change the encoding of a
    // connection in use.
    if (m_status != LinkOpening || !ReadConfirmPacket(data, length, confirm) ||
        confirm.connectCode != m_connectCode)
        return;
    const int64_t largest = std::min<int64_t>(m_maxRawPacket, confirm.maxRawPacketBytes);
    for (int method : {confirm.encodeMethodA, confirm.encodeMethodB}) {
        if (method != EncodeListener1 && method != EncodeListener2)
            continue;
        // Methods 1 and 2 are supplied by a listener, and this side has none to supply them: the connection
        // would send nothing but empty packets.
        m_manager->Log("Refused the confirm from %s:%d: it asks for encode method %d, which nothing here "
                       "supplies.",
                       platform::FormatDottedIPv4(m_address).c_str(), m_port, method);
        LogWrite(LOG_ERROR, "UdpConnection", "HandleConfirm",
                 "the server at %s:%d asks for packet encoding %d, which this client does not supply; the "
                 "connection fails",
                 platform::FormatDottedIPv4(m_address).c_str(), m_port, method);
        FailConnect(ReasonUnsupportedEncoding);
        return;
    }
    // All fields are checked before any member is changed. The listener methods were refused
    // earlier so that they end with their own reason.
    if (confirm.checksumBytes > 4 || confirm.encodeMethodA > kMaxEncodeMethod ||
        confirm.encodeMethodB > kMaxEncodeMethod || largest < kMinRawPacketBytes) {
        m_manager->Log("Refused the confirm from %s:%d: checksum bytes %d, encode methods %d and %d, largest "
                       "datagram %u.",
                       platform::FormatDottedIPv4(m_address).c_str(), m_port, confirm.checksumBytes,
                       confirm.encodeMethodA, confirm.encodeMethodB, confirm.maxRawPacketBytes);
        FailConnect();
        return;
    }
    m_encodeCode = confirm.encodeCode;
    m_checksumBytes = confirm.checksumBytes;
    m_encodeMethods[0] = confirm.encodeMethodA;
    m_encodeMethods[1] = confirm.encodeMethodB;
    m_maxRawPacket = int(largest);
    SetupEncoding();
    // Without security the connection is open from here on, and the handler learns it. Otherwise
    // the result waits until the session is established.
    if (!m_session && !m_secureRequested) {
        m_status = LinkOpen;
        NotifyConnectResult();
        return;
    }
    if (!m_session) {
        FailConnect();
        return;
    }
    m_status = LinkHandshaking;
    // Lets HandleDatagram ignore a second copy of this confirm, which the session would take for a
    // broken record and fail on.
    m_acceptedConfirm.assign(data, data + length);
    uint8_t hello[256];
    const int helloLength = m_session->BuildClientHello(hello, int(sizeof(hello)));
    if (helloLength <= 0) {
        FailConnect();
        return;
    }
    SendRaw(hello, helloLength);
}

void UdpConnection::HandleClockSync(const uint8_t* data, int length)
{
    ClockSyncPacket sync;
    // With a backlog of over a second the packet may have waited here for long, and the peer would
    // measure that wait as network delay.
    if (m_manager->BacklogMs() > kBacklogIgnoreSyncMs || !ReadClockSyncPacket(data, length, sync))
        return;
    m_stats.peerAcceptedRoundTrip = int32_t(sync.lastAcceptedRoundTrip);
    m_stats.peerMeanRoundTrip = int32_t(sync.meanRoundTrip);
    m_stats.peerShortestRoundTrip = int32_t(sync.shortestRoundTrip);
    m_stats.peerLongestRoundTrip = int32_t(sync.longestRoundTrip);
    m_stats.peerLastRoundTrip = int32_t(sync.lastRoundTrip);
    m_stats.peerPacketsSent = int64_t(sync.packetsSent);
    m_stats.peerPacketsReceived = int64_t(sync.packetsReceived);
    ClockEchoPacket echo;
    // The peer's clock value goes back unchanged; the peer subtracts it from its own clock, so the
    // two clocks need not agree.
    echo.clock = sync.clock;
    echo.echoerTick = uint32_t(Now());
    echo.syncPacketsSent = sync.packetsSent;
    echo.syncPacketsReceived = sync.packetsReceived;
    echo.echoerPacketsSent = uint64_t(m_stats.packetsSent);
    echo.echoerPacketsReceived = uint64_t(m_stats.packetsReceived);
    uint8_t packet[kClockEchoPacketBytes];
    TransmitDatagram(packet, WriteClockEchoPacket(echo, packet));
}

void UdpConnection::HandleClockEcho(const uint8_t* data, int length)
{
    ClockEchoPacket echo;
    if (m_manager->BacklogMs() > kBacklogIgnoreSyncMs || !ReadClockEchoPacket(data, length, echo))
        return;
    const uint64_t now = Now();
    // Only the low 16 bits travel, so the difference is taken in 16 bits: sent at 65500 and echoed
    // at 40, it gives 76.
    int32_t roundTrip = uint16_t(uint16_t(now) - echo.clock);
    // A value in the upper half is read as a small negative one, so 65530 becomes 6. The result
    // lies between 0 and 32768.
    if (roundTrip > 0x8000)
        roundTrip = 0x10000 - roundTrip;
    m_syncSum += roundTrip;
    ++m_syncCount;
    m_syncLow = m_syncCount == 1 ? roundTrip : std::min(m_syncLow, roundTrip);
    m_syncHigh = std::max(m_syncHigh, roundTrip);
    m_syncLast = roundTrip;
    const int64_t sinceAccepted = TransportElapsed(m_syncAcceptedAt, now);
    // The accepted value follows a lower or similar measurement at once and a worse one slowly.
    // From 100 ms, 115 is taken immediately, 150 only after 120 seconds and 250 only after 240.
    // From 10 ms, 25 passes the first test but is not below 20, so it waits 240 seconds too.
    if (!m_syncHasAccepted || ((roundTrip <= m_syncAccepted + 20 || sinceAccepted > 120'000) &&
                               (roundTrip < 2 * m_syncAccepted || sinceAccepted > 240'000))) {
        m_syncAccepted = roundTrip;
        m_syncAcceptedAt = now;
        m_syncHasAccepted = true;
    }
    // The share of this side's packets that reached the peer: 95 received of 100 sent gives 0.95.
    // With nothing sent it reads 1.0, which also avoids dividing by zero.
    m_stats.peerReceivedRatio =
        echo.syncPacketsSent ? double(echo.echoerPacketsReceived) / double(echo.syncPacketsSent) : 1.0;
    m_stats.localReceivedRatio =
        echo.echoerPacketsSent ? double(echo.syncPacketsReceived) / double(echo.echoerPacketsSent) : 1.0;
}

void UdpConnection::SendClockSync(uint64_t now)
{
    ClockSyncPacket sync;
    sync.clock = uint16_t(now);
    sync.lastAcceptedRoundTrip = uint32_t(m_syncAccepted);
    sync.meanRoundTrip = uint32_t(m_syncCount ? m_syncSum / m_syncCount : 0);
    sync.shortestRoundTrip = uint32_t(m_syncLow);
    sync.longestRoundTrip = uint32_t(m_syncHigh);
    sync.lastRoundTrip = uint32_t(m_syncLast);
    // Counts this packet too, which TransmitDatagram adds only after it is built. The peer will
    // have counted it as received when it echoes, so the two figures match.
    sync.packetsSent = uint64_t(m_stats.packetsSent + 1);
    sync.packetsReceived = uint64_t(m_stats.packetsReceived);
    uint8_t packet[kClockSyncPacketBytes];
    m_lastClockSync = now;
    m_clockSyncSent = true;
    TransmitDatagram(packet, WriteClockSyncPacket(sync, packet));
}

void UdpConnection::ResetClockSync()
{
    m_syncSum = m_syncCount = 0;
    m_syncLow = m_syncHigh = m_syncLast = m_syncAccepted = 0;
    m_syncHasAccepted = false;
    m_syncAcceptedAt = 0;
    // With the flag cleared, the next service of an open connection sends a sync at once if syncs
    // are enabled, and measuring starts afresh. The figures the peer reported about itself stay.
    m_clockSyncSent = false;
}

// ---------------------------------------------------------------------------------------------------------
// Timers and disconnecting

void UdpConnection::Service()
{
    if (!m_manager)
        return;
    ++m_stats.serviceCalls;
    const uint64_t now = Now();
    // Each of these ends either in FinishService, which books the next service, or in a
    // disconnect. A new way out that does neither would leave the timers without a wake-up.
    switch (m_status) {
    case LinkOpening:
        ServiceOpening(now);
        break;
    case LinkHandshaking:
        ServiceHandshaking(now);
        break;
    case LinkOpen:
    case LinkClosing:
        ServiceOpen(now);
        break;
    default:
        break;
    }
    // Records begun during the pass leave here, after the last step that could add one.
    SealRecords();
}

void UdpConnection::FinishService(uint64_t now, int64_t delayMs)
{
    // A timer that is already due may give a negative delay, which becomes 0. The added 5 ms keep
    // services of a busy connection apart, and ten minutes is the longest sleep.
    if (m_manager)
        m_manager->ScheduleAt(this, now + uint64_t(std::clamp<int64_t>(delayMs, 0, kLongestDelayMs)) + 5);
}

void UdpConnection::ServiceOpening(uint64_t now)
{
    const int64_t age = TransportElapsed(m_created, now);
    if (m_connectTimeoutMs > 0 && age > m_connectTimeoutMs) {
        FailConnect();
        return;
    }
    const int64_t retry = std::max(m_manager->GetParams().connectRetryMs, 0);
    const int64_t since = TransportElapsed(m_lastConnectSent, now);
    int64_t delay = retry - since;
    // The first pass sends at once, later ones when the retry interval is over. Each repeat
    // carries the same code, so the server can recognise it.
    if (!m_connectSent || since >= retry) {
        ConnectPacket request;
        request.connectCode = m_connectCode;
        // What this side can take in: a secure server sends records of the agreed size plus the session's
        // overhead, and those must still fit the receive buffers.
        request.maxRawPacketBytes = uint32_t(std::max(m_maxRawPacket, 0));
        uint8_t packet[kConnectPacketBytes];
        SendRaw(packet, WriteConnectPacket(request, packet));
        m_lastConnectSent = now;
        m_connectSent = true;
        delay = retry;
    }
    // The timeout test above asks for more than the limit, so the wake-up is set 1 ms past it:
    // with a limit of 5000 and an age of 4800, the delay is at most 201. A limit of 0 means no
    // timeout.
    if (m_connectTimeoutMs > 0)
        delay = std::min<int64_t>(delay, m_connectTimeoutMs - age + 1);
    FinishService(now, delay);
}

void UdpConnection::ServiceHandshaking(uint64_t now)
{
    if (m_session) {
        std::vector<uint8_t> out;
        if (!m_session->Tick(now, out)) {
            FailConnect();
            return;
        }
        if (!out.empty())
            SendRaw(out.data(), int(out.size()));
    }
    // Measured from creation, so the time spent waiting for the confirm counts against the same
    // limit.
    if (m_connectTimeoutMs > 0 && TransportElapsed(m_created, now) > m_connectTimeoutMs) {
        std::printf("Connection attempt timeout\n");
        FailConnect();
        return;
    }
    if (m_silenceTimeoutMs > 0 && TransportElapsed(m_lastReceive, now) >= m_silenceTimeoutMs) {
        InternalDisconnect(0, false, ReasonSilence);
        return;
    }
    // Wakes about once a second, so that the session's Tick can repeat handshake records that got
    // lost.
    FinishService(now, 1000);
}

void UdpConnection::ServiceOpen(uint64_t now)
{
    const UdpManager::Params& params = m_manager->GetParams();
    // Each step below lowers this to the time at which it next needs attention, and the smallest
    // value books the next service.
    int64_t next = kLongestDelayMs;

    if (m_session) {
        std::vector<uint8_t> out;
        if (!m_session->Tick(now, out)) {
            InternalDisconnect(0, true, ReasonConnectFailed);
            return;
        }
        if (!out.empty())
            SendRaw(out.data(), int(out.size()));
    }

    if (m_portUnreachable) {
        m_portUnreachable = false;
        if (params.disconnectOnIcmpError) {
            InternalDisconnect(0, true, ReasonPortUnreachable);
            return;
        }
    }

    if (m_doubting && m_status == LinkOpen) {
        const int64_t waited = TransportElapsed(m_doubtSince, now);
        const int64_t roundTrip = DoubtRoundTripMs();
        // The wait grows with the link: a round trip of 100 ms gives 1200 ms. The last probe may
        // then leave at 1050 ms, which is 1200 less one round trip and one spacing. HandleDatagram
        // ends the doubt when a packet gets through.
        const int64_t window = kLeastDoubtMs + 2 * roundTrip;
        if (waited >= window) {
            if (m_doubtReason == ReasonReconnectRequest)
                m_manager->Log("Received a new connect packet from an existing connection.  Cleaning up old "
                               "connection.");
            InternalDisconnect(0, true, m_doubtReason);
            return;
        }
        // The last probe leaves while its answer can still arrive, with a spacing to spare.
        const int64_t lastProbeAt = window - roundTrip - kDoubtProbeSpacingMs;
        int64_t sinceProbe = TransportElapsed(m_lastDoubtProbe, now);
        if (sinceProbe >= kDoubtProbeSpacingMs && waited <= lastProbeAt) {
            SendClockSync(now);
            m_lastDoubtProbe = now;
            sinceProbe = 0;
        }
        next = std::min(next, window - waited);
        // Another wake-up for a probe is booked only if that probe would still leave in time;
        // after that only the end of the window matters.
        if (waited + kDoubtProbeSpacingMs - sinceProbe <= lastProbeAt)
            next = std::min(next, kDoubtProbeSpacingMs - sinceProbe);
    }

    if (params.clockSyncMs > 0) {
        const int64_t since = TransportElapsed(m_lastClockSync, now);
        // A slow link is measured more often: a round trip above 1000 ms allows a sync after 5
        // seconds, one above 3000 ms after 2. Until two measurements exist, 10 seconds are enough.
        const bool due = !m_clockSyncSent || since > params.clockSyncMs ||
                         (m_syncAccepted > 3000 && since > 2000) || (m_syncAccepted > 1000 && since > 5000) ||
                         (m_syncCount < 2 && since > 10'000);
        if (due)
            SendClockSync(now);
        // Sending may run listener code that closes the connection, and the steps below use the
        // manager.
        if (!m_manager)
            return;
        next = std::min<int64_t>(next, params.clockSyncMs - TransportElapsed(m_lastClockSync, now));
    }

    for (auto& channel : m_channels) {
        if (!channel)
            continue;
        next = std::min(next, channel->SendPass());
        if (!m_manager)
            return;
    }

    // Runs after the channels, so that what they added to the batch can leave in the same pass.
    if (m_multiFill > 2) {
        const int64_t held = TransportElapsed(m_multiStart, now);
        if (m_multiUrgent || held >= params.multiHoldMs)
            FlushMultiPacket();
        else
            next = std::min<int64_t>(next, params.multiHoldMs - held);
    }

    if (m_keepAliveMs > 0) {
        // Placed after the other senders: whatever they sent has renewed the send time, and a
        // keep-alive is then not needed.
        if (TransportElapsed(m_lastSend, now) >= m_keepAliveMs) {
            uint8_t packet[2];
            TransmitDatagram(packet, WriteBarePacket(KindKeepAlive, packet));
        }
        next = std::min<int64_t>(next, m_keepAliveMs - TransportElapsed(m_lastSend, now));
    }

    if (params.portAliveMs > 0) {
        if (TransportElapsed(m_lastPortAlive, now) >= params.portAliveMs) {
            m_manager->SendPortOpener(m_address, m_port);
            m_lastPortAlive = now;
        }
        next = std::min<int64_t>(next, params.portAliveMs - TransportElapsed(m_lastPortAlive, now));
    }

    if (m_status == LinkClosing) {
        const int64_t lingered = TransportElapsed(m_disconnectStart, now);
        // Lingering ends early once no reliable data is waiting. The reason given when the close
        // was asked for is kept.
        if (lingered >= m_lingerMs || PendingReliableBytes() == 0) {
            InternalDisconnect(0, false, m_reason);
            return;
        }
        next = std::min<int64_t>(next, m_lingerMs - lingered);
    }

    if (m_silenceTimeoutMs > 0) {
        const int64_t quiet = TransportElapsed(m_lastReceive, now);
        if (quiet >= m_silenceTimeoutMs) {
            InternalDisconnect(0, true, ReasonSilence);
            return;
        }
        next = std::min<int64_t>(next, m_silenceTimeoutMs - quiet);
    }
    FinishService(now, next);
}

void UdpConnection::Doubt(DisconnectReason reason)
{
    if (m_doubting) {
        // A client that started again explains an unreachable notice too: its new code names the end.
        if (reason == ReasonReconnectRequest)
            m_doubtReason = reason;
        return;
    }
    const uint64_t now = Now();
    m_doubting = true;
    m_doubtReason = reason;
    m_doubtSince = now;
    m_manager->Log(
        "Received %s for the open connection to %s:%d; it ends unless the peer answers within %d ms.",
        reason == ReasonReconnectRequest ? "a new connect packet" : "an unreachable notice",
        platform::FormatDottedIPv4(m_address).c_str(), m_port, int(kLeastDoubtMs + 2 * DoubtRoundTripMs()));
    // A peer that still has this connection echoes the sync; one that has forgotten it answers unreachable.
    SendClockSync(now);
    // Counts the sync just sent as the first probe, so ServiceOpen waits one spacing before the
    // next.
    m_lastDoubtProbe = now;
    RequestService();
}

int64_t UdpConnection::DoubtRoundTripMs() const
{
    int64_t roundTrip = m_syncHasAccepted ? m_syncAccepted : 0;
    // The larger estimate wins, so that a slow link gets enough time: 80 from the syncs and 120
    // from the first channel give 120. With neither, the result is 0 and the wait is the bare
    // second.
    if (m_channels[0])
        roundTrip = std::max<int64_t>(roundTrip, m_channels[0]->RoundTripMs());
    return roundTrip;
}

void UdpConnection::InternalDisconnect(int lingerMs, bool notify, int reason)
{
    // DisconnectNow may drop the handshake reference and call the handler. This reference keeps
    // the connection until it returns; the destructor, which cannot take one, calls DisconnectNow
    // directly.
    Hold hold(this);
    DisconnectNow(lingerMs, notify, reason);
}

void UdpConnection::DisconnectNow(int lingerMs, bool notify, int reason)
{
    m_reason = static_cast<DisconnectReason>(reason);
    // A second disconnect, perhaps from inside a callback of the first, finds no manager and only
    // updates the reason.
    if (!m_manager) {
        m_status = LinkClosed;
        return;
    }
    m_manager->Log("InternalDisconnect for connection to %s:%d",
                   platform::FormatDottedIPv4(m_address).c_str(), m_port);
    if (lingerMs > 0) {
        FlushMultiPacket();
        m_disconnectStart = Now();
        m_lingerMs = lingerMs;
        RequestService();
        // Asking again while lingering sets new times, but the manager is told to hold the
        // connection only once.
        if (m_status != LinkClosing) {
            m_status = LinkClosing;
            m_manager->HoldUntilClosed(this);
        }
        return;
    }
    const LinkStatus previous = m_status;
    if (previous == LinkOpen || previous == LinkClosing) {
        uint8_t packet[kTerminatePacketBytes];
        // Goes out while the status still allows sending and the manager is there. Under a session
        // it may still wait to be sealed, so SealRecords has to follow before the manager is
        // dropped.
        TransmitDatagram(packet, WriteTerminatePacket(m_connectCode, packet));
    }
    SealRecords();
    m_manager->UnregisterConnection(this);
    // Manager and status are settled before any callback, so the handler sees a closed connection
    // and cannot send on it.
    m_manager = nullptr;
    m_status = LinkClosed;
    // An owner that chose to linger has left the open status itself and gets no callback when the
    // lingering ends.
    if (previous == LinkOpen && notify)
        NotifyClosed();
    if (m_holdsHandshakeReference) {
        m_holdsHandshakeReference = false;
        Release();
    }
}

void UdpConnection::FailConnect(DisconnectReason reason)
{
    Hold hold(this);
    // Closes before the handler is called, so ConnectResult finds the final status and reason.
    InternalDisconnect(0, false, reason);
    NotifyConnectResult();
}

void UdpConnection::ReportPortUnreachable()
{
    // While connecting, the notice is ignored: the server may not be up yet, and requests are
    // repeated until the connect timeout.
    if (m_manager && m_manager->GetParams().disconnectOnIcmpError && m_status != LinkOpening)
        InternalDisconnect(0, true, ReasonPortUnreachable);
}

void UdpConnection::NotifyConnectResult()
{
    if (!m_handler)
        return;
    Hold hold(this);
    m_handler->ConnectResult(this);
}

void UdpConnection::NotifyClosed()
{
    if (!m_handler)
        return;
    Hold hold(this);
    m_handler->ConnectionClosed(this);
}

// ---------------------------------------------------------------------------------------------------------
// Channels and figures

ReliableChannel* UdpConnection::Channel(int index, bool create)
{
    // The mask keeps any index within the four channels. Channels are made on first use, and the
    // result is null when none exists and none may be made.
    std::unique_ptr<ReliableChannel>& channel = m_channels[index & 3];
    if (!channel && create && m_manager)
        channel = std::make_unique<ReliableChannel>(index & 3, *this,
                                                    m_manager->GetParams().channelConfig[index & 3]);
    return channel.get();
}

void UdpConnection::CountDuplicateReliable()
{
    ++m_stats.reliableDuplicates;
    // A channel may still report after the connection has closed, so the manager's total is raised
    // only while there is one.
    if (m_manager)
        m_manager->CountDuplicateReliable();
}

void UdpConnection::CountResend(bool timeout)
{
    if (timeout) {
        ++m_stats.resendsTimeout;
        if (m_manager)
            m_manager->CountTimeoutResend();
    } else {
        ++m_stats.resendsInferredLoss;
        if (m_manager)
            m_manager->CountInferredLossResend();
    }
}

uint32_t UdpConnection::PendingReliableBytes() const
{
    uint32_t total = 0;
    for (const auto& channel : m_channels)
        if (channel)
            total += uint32_t(channel->PendingBytes());
    // Reaching 0 lets ServiceOpen finish a lingering close before its time is up.
    return total;
}

void UdpConnection::ReadChannelStatus(int mode, ReliableChannelStatus& out) const
{
    // Reset first, so that a mode that is not reliable, or a channel that was never used, reads as
    // an empty status.
    out = ReliableChannelStatus();
    if (mode >= SendReliable1 && mode <= SendReliable4 && m_channels[mode - SendReliable1])
        m_channels[mode - SendReliable1]->GetStatus(out);
}

void UdpConnection::ReadStats(Stats& out) const
{
    out = m_stats;
    // The round-trip figures live outside m_stats and are filled in on reading. The mean is a
    // whole number, rounded down, and 0 before the first echo.
    out.meanRoundTrip = int32_t(m_syncCount ? m_syncSum / m_syncCount : 0);
    out.shortestRoundTrip = m_syncLow;
    out.longestRoundTrip = m_syncHigh;
    out.lastRoundTrip = m_syncLast;
    out.acceptedRoundTrip = m_syncAccepted;
    // Here -1 means that no round trip has been accepted yet, which 0 could not tell apart from
    // one accepted just now.
    out.msSinceAccepted = m_syncHasAccepted ? TransportElapsed(m_syncAcceptedAt, Now()) : -1;
    out.reliableRoundTrip = m_channels[0] ? m_channels[0]->RoundTripMs() : 0;
}
