// The log-server client: connection set-up, login, the message formats, the queue and its resends.
#include "udp/NetworkLogClient.h"

#include "udp/BigEndian.h"
#include "udp/GroupLength.h"
#include "udp/GroupPacketObject.h"
#include "udp/NetworkLogListener.h"
#include "udp/PacketObject.h"
#include "udp/ReliableChannel.h"
#include "udp/TransportClock.h"
#include "udp/UdpConnection.h"
#include "utils/DebugTrace.h"
#include "utils/OutputLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string.h>

namespace {

// Turns log calls into messages and keeps them in a ring of packets, so that they can be sent late
// or again after a reconnection. A log call builds its message on the stack and passes it through
// Submit to the open batch or, as a packet, to Enqueue, which sends it at once when the login
// stands and otherwise leaves it waiting with sendTime 0. Update has to be called regularly: it
// sends the login, drops old entries and pumps the transport. Server packets arrive in OnPacket,
// where an accepted login starts ResendQueue.
constexpr int kResendGiveUpMs = 2'000'000'000;

// The login carries the password: its bytes are wiped when the transport lets go of the packet.
class LoginPacket final : public PacketObject {
public:
    explicit LoginPacket(int length) : m_bytes(size_t(length)) {}
    const uint8_t* Data() const override { return m_bytes.data(); }
    uint8_t* Data() override { return m_bytes.data(); }
    int Length() const override { return int(m_bytes.size()); }

private:
    // Private, so that outside code can neither delete the packet nor put it on the stack; it goes
    // when its last reference is released. explicit_bzero is used because a plain memset just
    // before the memory is freed may be optimised away.
    ~LoginPacket() override { explicit_bzero(m_bytes.data(), m_bytes.size()); }

    std::vector<uint8_t> m_bytes;
};

// Copies at most size - 1 characters and terminates; a null text gives the empty text.
void CopyBounded(char* out, size_t size, const char* text)
{
    const size_t length = text ? strnlen(text, size - 1) : 0;
    std::memcpy(out, text ? text : "", length);
    // Zeroing the whole rest writes the terminator and leaves nothing of a longer earlier text:
    // "abc" in 256 bytes copies 3 and clears 253.
    std::memset(out + length, 0, size - length);
}

// Writes the type, the tag and the file name with its NUL, leaving at least reserve bytes after the name;
// returns the bytes written.
int WriteTextHeader(uint8_t* out, int capacity, uint8_t type, uint32_t tag, const char* fileName, int reserve)
{
    out[0] = type;
    PutU32BE(out + 1, tag);
    // The 5 bytes are type and tag, the 1 is the name's NUL. With 16384 bytes and a reserve of 5,
    // a name may take 16373; the text after such a name has room for 0 characters.
    const int room = capacity - 5 - 1 - reserve;
    const int nameLength = fileName ? int(strnlen(fileName, size_t(room))) : 0;
    std::memcpy(out + 5, fileName ? fileName : "", size_t(nameLength));
    out[5 + nameLength] = 0;
    return 5 + nameLength + 1;
}

// Returns the length of the NUL-terminated text starting at data[from], or -1 when no NUL lies before length.
int TerminatedLength(const uint8_t* data, int from, int length)
{
    // Checked first because the difference below is turned into a size_t, where a negative value
    // would become a huge search length.
    if (from >= length)
        return -1;
    const void* end = std::memchr(data + from, 0, size_t(length - from));
    return end ? int(static_cast<const uint8_t*>(end) - (data + from)) : -1;
}

void TraceDropped(const char* what, int length)
{
    DebugPrint(GetOutputLog(), "NetworkLogClient: dropped a %s of %d bytes from the log server.\n", what,
               length);
}

} // namespace

// The capacity is raised to at least 1, since At and DropOldest divide by it. The queue is sized
// in the body because m_queue is declared, and so initialised, before m_capacity.
NetworkLogClient::NetworkLogClient(NetworkLogListener* listener, int queueCapacity,
                                   UdpConnectionFactory* connectionFactory)
    : m_listener(listener), m_connectionFactory(connectionFactory),
      m_startTime(static_cast<uint32_t>(std::time(nullptr))), m_capacity(std::max(queueCapacity, 1))
{
    m_queue.resize(size_t(m_capacity));
}

// The order matters: closing the batch queues it and, when accepted, sends it, which needs the
// connection. The queue's references are then dropped while the manager is still held, and
// Disconnect comes last.
NetworkLogClient::~NetworkLogClient()
{
    if (m_batch)
        EndBatch();
    while (m_count > 0)
        DropOldest();
    WipeTexts();
    Disconnect();
}

UdpManager::Params NetworkLogClient::TransportParams(bool unbuffered)
{
    UdpManager::Params params;
    params.connectionLimit = 3;
    params.localPort = 0;
    params.socketSendBufferBytes = 65536;
    params.socketReceiveBufferBytes = 16384;
    params.historySlots = 3;
    params.keepAliveMs = 30000;
    // Just above three keep-alive intervals (3 * 30000 = 90000).
    params.silenceTimeoutMs = 91000;
    params.multiHoldMs = unbuffered ? 0 : 50;
    params.multiMaxBytes = unbuffered ? 0 : 512;
    params.addressHashSize = 10;
    params.clockSyncMs = 0;
    params.poolMaxPackets = 1000;
    params.poolPacketBytes = 512;
    params.channelConfig[0].windowBytes = 65536;
    params.channelConfig[0].windowPackets = 512;
    params.channelConfig[0].receiveWindowPackets = 512;
    params.checksumBytes = 2;
    return params;
}

// Only opens the link; the login follows from Update once the link is open, so the three texts are
// kept until then. The returned pointer carries no reference for the caller and is the one
// Disconnect releases.
UdpConnection* NetworkLogClient::Connect(const char* host, int port, const char* userName,
                                         const char* password, const char* directory, bool unbuffered)
{
    WipeTexts();
    Disconnect();
    CopyBounded(m_userName, sizeof(m_userName), userName);
    CopyBounded(m_password, sizeof(m_password), password);
    CopyBounded(m_directory, sizeof(m_directory), directory);

    UdpManager::Params params = TransportParams(unbuffered);
    params.connectionFactory = m_connectionFactory;
    m_manager = new UdpManager(params);
    // A port outside the 16-bit range names no server; it is tried as port 0, like a missing one.
    const uint16_t wirePort = port >= 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
    m_connection = m_manager->OpenConnection(host ? host : "", wirePort, kConnectTimeoutMs);
    // Without a connection the manager stays in place: GetStatus then reports StatusNone, while
    // CreatePacket still draws on the manager's pool.
    if (m_connection)
        m_connection->SetHandler(this);
    m_loginSent = false;
    return m_connection;
}

// Can be called repeatedly, as both pointers are cleared after their release. The login texts are
// left alone; Connect and the destructor wipe them.
void NetworkLogClient::Disconnect()
{
    m_accepted = false;
    m_loginSent = false;
    if (m_connection) {
        // Detached before the disconnect, so that closing the connection cannot call back into
        // this client.
        m_connection->SetHandler(nullptr);
        m_connection->InternalDisconnect(0, false, ReasonByApplication);
        m_connection->Release();
        m_connection = nullptr;
    }
    if (m_manager) {
        m_manager->Release();
        m_manager = nullptr;
    }
}

void NetworkLogClient::WipeTexts()
{
    explicit_bzero(m_userName, sizeof(m_userName));
    explicit_bzero(m_password, sizeof(m_password));
    explicit_bzero(m_directory, sizeof(m_directory));
}

void NetworkLogClient::Update()
{
    if (m_connection && m_connection->Status() == LinkOpen && !m_loginSent) {
        // Set before sending and cleared only by Connect and Disconnect, so each connection gets
        // one login; a refused one is not repeated on the same connection.
        m_loginSent = true;
        SendLogin();
    }
    DropExpired();
    if (m_manager)
        m_manager->Pump(kPollBudgetMs, true);
}

void NetworkLogClient::SendLogin()
{
    const size_t user = std::strlen(m_userName);
    const size_t password = std::strlen(m_password);
    const size_t directory = std::strlen(m_directory);
    // The 8 bytes are the type, three NULs and the 4-byte start time: "bob", "pw" and "logs" give
    // 8 + 3 + 2 + 4 = 17.
    LoginPacket* login = new LoginPacket(int(8 + user + password + directory));
    uint8_t* out = login->Data();
    *out++ = MessageLogin;
    for (const auto& [text, length] :
         {std::pair{m_userName, user}, {m_password, password}, {m_directory, directory}}) {
        // One byte more than the length, to take the NUL along.
        std::memcpy(out, text, length + 1);
        out += length + 1;
    }
    PutU32BE(out, m_startTime);
    m_connection->SendObject(SendReliable1, login);
    // Gives up the creator's reference; the bytes are wiped when the last holder lets go.
    login->Release();
}

// m_accepted alone is not enough: it stays true when the link drops, until Disconnect or another
// login reply. Acceptance therefore counts only while the link is open.
int NetworkLogClient::GetStatus() const
{
    if (!m_connection)
        return StatusNone;
    switch (m_connection->Status()) {
    case LinkOpen:
        return m_accepted ? StatusAccepted : StatusAwaitingLogin;
    case LinkOpening:
        return StatusConnecting;
    default:
        return StatusNone;
    }
}

void NetworkLogClient::LogText(const char* fileName, uint32_t tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogTextV(fileName, tag, format, args);
    va_end(args);
}

void NetworkLogClient::LogTextV(const char* fileName, uint32_t tag, const char* format, va_list args)
{
    uint8_t message[kLogTextBufferBytes];
    // After the text: its NUL and the sequence number.
    const int header = WriteTextHeader(message, kLogTextBufferBytes, MessageLogText, tag, fileName, 1 + 4);
    const int room = kLogTextBufferBytes - header - 1 - 4;
    char* text = reinterpret_cast<char*>(message + header);
    // The size includes the NUL, which lands in the byte kept for it, so the text itself can fill
    // all of room.
    const int formatted = std::vsnprintf(text, size_t(room) + 1, format ? format : "", args);
    // vsnprintf returns the uncut length, or a negative value on failure. After the name "a.log"
    // the header is 11 bytes and room 16368: a text of 20000 characters counts as 16368, a failed
    // one as 0.
    const int length = std::clamp(formatted, 0, room);
    for (int i = 0; i < length; ++i) {
        const uint8_t byte = message[header + i];
        // Works byte by byte, so a line break becomes one blank and a two-byte UTF-8 character
        // two.
        if (byte < 32 || byte >= 128)
            message[header + i] = ' ';
    }
    message[header + length] = 0;
    // The number is fixed in the bytes here, which is why a resend carries the same one. An entry
    // dropped before it was sent leaves a gap in the numbers.
    PutU32BE(message + header + length + 1, m_nextSequence++);
    Submit(message, header + length + 1 + 4);
}

void NetworkLogClient::LogWideText(const char* fileName, uint32_t tag, const char16_t* text)
{
    uint8_t message[kWideLogTextBufferBytes];
    // After the text: its two zero bytes and the sequence number.
    const int header =
        WriteTextHeader(message, kWideLogTextBufferBytes, MessageWideLogText, tag, fileName, 2 + 4);
    // Counted in 16-bit units: after an 11-byte header (32768 - 11 - 6) / 2 = 16375 units, which
    // leaves one byte over.
    const int roomUnits = (kWideLogTextBufferBytes - header - 2 - 4) / 2;
    int at = header;
    for (int i = 0; text && i < roomUnits && text[i] != 0; ++i) {
        // High byte first, like the numbers: 'A' becomes 00 41.
        message[at++] = static_cast<uint8_t>(text[i] >> 8);
        message[at++] = static_cast<uint8_t>(text[i]);
    }
    message[at++] = 0;
    message[at++] = 0;
    PutU32BE(message + at, m_nextSequence++);
    Submit(message, at + 4);
}

void NetworkLogClient::Submit(const uint8_t* message, int length)
{
    if (m_batch) {
        // A group above what the peer reassembles would be refused by the transport: queue it and go on in
        // a new one.
        if (m_batch->Length() + length + kMaxGroupLengthBytes + 2 >
            int(ReliableChannel::kMaxReassembledBytes)) {
            // EndBatch clears m_batch, so BeginBatch really makes a new group. If the old group
            // was still empty, nothing is queued for it.
            EndBatch();
            BeginBatch();
        }
        m_batch->AddData(message, length);
        return;
    }
    PacketObject* packet = CreatePacket(message, length);
    Enqueue(packet);
    // Enqueue took its own reference; this gives back the one from CreatePacket.
    packet->Release();
}

// Goes straight to the transport even while a batch is open, and so ahead of the log texts
// collected in it. The message is 3 bytes longer than the text: type, value and NUL.
void NetworkLogClient::SendCodedText(uint8_t value, const char* text)
{
    if (GetStatus() != StatusAccepted)
        return;
    const size_t length = text ? std::strlen(text) : 0;
    std::vector<uint8_t> message(2 + length + 1);
    message[0] = MessageCodedText;
    message[1] = value;
    std::memcpy(message.data() + 2, text ? text : "", length + 1);
    m_connection->Send(SendReliable1, message.data(), int(message.size()));
}

void NetworkLogClient::SendSignal()
{
    if (GetStatus() != StatusAccepted)
        return;
    const uint8_t message = MessageSignal;
    m_connection->Send(SendReliable1, &message, 1);
}

// Batches do not nest: a second call keeps the open group, and the first EndBatch closes it.
void NetworkLogClient::BeginBatch()
{
    if (!m_batch)
        m_batch = new GroupPacketObject();
}

void NetworkLogClient::EndBatch()
{
    if (!m_batch)
        return;
    GroupPacketObject* batch = m_batch;
    m_batch = nullptr;
    if (batch->Length() > 0)
        Enqueue(batch);
    // The queue holds its own reference by now; for an empty batch this is the only one, and it
    // leaves no entry.
    batch->Release();
}

PacketObject* NetworkLogClient::CreatePacket(const void* bytes, int length)
{
    // Texts logged before the first Connect or after Disconnect find no manager and get a packet
    // from outside the pool.
    return m_manager ? m_manager->TakePacketObject(bytes, length) : CreatePacketObject(bytes, length);
}

void NetworkLogClient::Enqueue(PacketObject* packet)
{
    if (!packet)
        return;
    // Room is made first, because in a full ring At(m_count) is the oldest entry, which would be
    // overwritten without its release. The oldest goes even if it was never sent.
    if (m_count == m_capacity)
        DropOldest();
    packet->AddRef();
    Entry& entry = At(m_count++);
    entry.packet = packet;
    entry.sendTime = 0;
    if (GetStatus() == StatusAccepted) {
        entry.sendTime = GetTransportClock();
        m_connection->SendObject(SendReliable1, packet);
    }
}

// The queue must not be empty. Only the queue's reference is given up; a packet already handed to
// the transport is not recalled. The head wraps: with a capacity of 4 it goes from 3 to 0.
void NetworkLogClient::DropOldest()
{
    Entry& oldest = At(0);
    oldest.packet->Release();
    oldest = Entry{};
    m_head = (m_head + 1) % m_capacity;
    --m_count;
}

// Looking at the front is enough: entries are appended in order and ResendQueue stamps them all
// alike, so send times do not fall towards the back and unsent entries stand behind sent ones.
// Until the login is accepted nothing expires.
void NetworkLogClient::DropExpired()
{
    if (GetStatus() != StatusAccepted)
        return;
    const uint64_t now = GetTransportClock();
    while (m_count > 0) {
        const Entry& oldest = At(0);
        if (oldest.sendTime == 0)
            return;
        const int64_t age = TransportElapsed(oldest.sendTime, now);
        // An entry aged exactly 180000 ms stays; at 180001 it goes.
        if (age <= kResendWindowMs && age < kResendGiveUpMs)
            return;
        DropOldest();
    }
}

// Needs an open connection, which OnPacket checks before the call. The new stamp starts the window
// again: an entry sent at 0 s and resent at 100 s can stay until 280 s.
void NetworkLogClient::ResendQueue()
{
    // Entries sent longer ago than the window are not sent again, also when the connection was down
    // meanwhile.
    DropExpired();
    const uint64_t now = GetTransportClock();
    for (int i = 0; i < m_count; ++i) {
        Entry& entry = At(i);
        entry.sendTime = now;
        m_connection->SendObject(SendReliable1, entry.packet);
    }
}

void NetworkLogClient::Flush(int milliseconds)
{
    const uint64_t start = GetTransportClock();
    while (m_connection) {
        const LinkStatus status = m_connection->Status();
        if (status != LinkOpening && status != LinkOpen)
            return;
        if (TransportElapsed(start, GetTransportClock()) >= milliseconds)
            return;
        // Sent entries leave the queue by age, not on delivery, so a short Flush with entries
        // queued usually runs for its full time.
        if (m_connection->PendingReliableBytes() == 0 && m_count == 0)
            return;
        Update();
    }
}

void NetworkLogClient::GetStatistics(NetworkLogStatistics& out)
{
    out = NetworkLogStatistics{};
    if (m_connection) {
        UdpConnection::Stats stats;
        m_connection->ReadStats(stats);
        out.packetsSent = uint32_t(stats.packetsSent);
        out.bytesSent = uint32_t(stats.bytesSent);
        out.packetsReceived = uint32_t(stats.packetsReceived);
        out.bytesReceived = uint32_t(stats.bytesReceived);
        out.applicationPacketsSent = uint32_t(stats.applicationPacketsSent);
        out.applicationPacketsDelivered = uint32_t(stats.applicationPacketsDelivered);
        out.packetsRejected = uint32_t(stats.packetsRejected);
        out.sequencedStale = uint32_t(stats.sequencedStale);
        out.reliableDuplicates = uint32_t(stats.reliableDuplicates);
        out.resendsInferredLoss = uint32_t(stats.resendsInferredLoss);
        out.resendsTimeout = uint32_t(stats.resendsTimeout);
        out.serviceCalls = uint32_t(stats.serviceCalls);
        // The cap keeps the value inside int32_t, whose maximum is 2147483647; a -1 passes
        // through.
        out.msSinceAcceptedRoundTrip = int32_t(std::min<int64_t>(stats.msSinceAccepted, kResendGiveUpMs));
    }
    if (m_manager) {
        UdpManager::Stats stats;
        m_manager->ReadStats(stats);
        const uint32_t elapsed = uint32_t(stats.msSinceReset);
        // Skipped when no time has passed, which would divide by zero; the rate then stays 0. 120
        // calls in 2000 ms give 60.
        if (elapsed != 0)
            out.pumpCallsPerSecond = float(double(stats.pumpCalls) * 1000.0 / double(elapsed));
        m_manager->ClearStats();
    }
}

void NetworkLogClient::OnPacket(UdpConnection*, const uint8_t* data, int length)
{
    if (!data || length < 1) {
        TraceDropped("empty packet", length);
        return;
    }
    switch (data[0]) {
    case ReplyLogin:
        if (length < 2) {
            TraceDropped("short login reply", length);
            return;
        }
        // Set before ResendQueue, whose DropExpired does nothing until the status is accepted. Any
        // nonzero byte accepts.
        m_accepted = data[1] != 0;
        if (m_accepted && m_connection && m_connection->Status() == LinkOpen)
            ResendQueue();
        // Told after the resend: a text logged from inside OnLoginReply is sent at once, and an
        // earlier call would have it sent a second time by ResendQueue.
        if (m_listener)
            m_listener->OnLoginReply(m_accepted);
        return;
    case ReplyLogText: {
        // Number, name and NUL, text and NUL, four more bytes.
        const int nameAt = 1 + 4;
        const int nameLength = TerminatedLength(data, nameAt, length);
        const int textAt = nameAt + nameLength + 1;
        const int textLength = nameLength < 0 ? -1 : TerminatedLength(data, textAt, length);
        const int trailingAt = textAt + textLength + 1;
        // A textLength of -1 also stands for a missing name NUL. Name "a" and text "hi" give
        // textAt 7 and trailingAt 10, so the packet needs at least 14 bytes.
        if (textLength < 0 || trailingAt + 4 > length) {
            TraceDropped("malformed log text", length);
            return;
        }
        if (m_listener)
            m_listener->OnLogText(reinterpret_cast<const char*>(data + nameAt),
                                  reinterpret_cast<const char*>(data + textAt), GetU32BE(data + 1),
                                  data + trailingAt);
        return;
    }
    case ReplyData:
        if (m_listener)
            m_listener->OnData(data + 1, length - 1);
        return;
    default:
        return;
    }
}
