// The manager: construction, pumping, the address table, the service schedule, the pool and the test aids.
#include "udp/UdpManager.h"

#include "platform/net/IPv4Address.h"
#include "platform/sys/Rand.h"
#include "udp/InternalPackets.h"
#include "udp/PacketKind.h"
#include "udp/PoolPacketObject.h"
#include "udp/TransportClock.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Trial division by 2 and then by odd numbers up to the square root. For 1 the loop does not run
// and the answer is true, which lets BucketCount settle on a single bucket.
bool IsPrime(int value)
{
    for (int divisor = 2; divisor * divisor <= value; divisor += (divisor == 2 ? 1 : 2))
        if (value % divisor == 0)
            return false;
    return true;
}

// The bucket count of the address table: odd, then the next prime.
int BucketCount(int requested)
{
    // Zero and negative requests become 1, so the modulo in BucketOf has a divisor. A request of 8
    // becomes 9, which 3 divides, and ends at 11; a request of 100 ends at 101.
    int count = std::max(requested, 1);
    if (count % 2 == 0)
        ++count;
    while (!IsPrime(count))
        count += 2;
    return count;
}

// The socket's receive buffer: as asked, and at least room for two full receive windows of one reliable
// channel: what a peer may send at once, and the copies a link may make of it. Smaller, a burst that arrives
// while the program is busy elsewhere overflows the socket, and pieces the link delivered are sent again.
int ReceiveBufferBytes(const UdpManager::Params& params)
{
    int64_t window = 0;
    // The product is taken in 64 bits because two large int settings could overflow. With 400
    // packets of 512 bytes the window is 204,800 bytes, so the buffer asked for is at least
    // 409,600.
    for (const ReliableChannelConfig& channel : params.channelConfig)
        window = std::max<int64_t>(window, int64_t(std::max(channel.receiveWindowPackets, 0)) *
                                               std::max(params.rawPacketMaxBytes, 0));
    return int(std::min<int64_t>(std::max<int64_t>(params.socketReceiveBufferBytes, 2 * window), INT32_MAX));
}

// Used when the socket does not report a positive time-to-live of its own.
constexpr int kDefaultTtl = 32;
constexpr int kPortOpenerTtl = 5;
// Upper bound on the age ReadStats reports: in milliseconds about 23 days, which still fits a
// signed 32-bit integer.
constexpr uint64_t kStatsAgeCap = 2'000'000'000;
// Failed reads in a row after which the receive loop takes the socket as empty for this pump.
constexpr int kMostFailedReadsInARow = 8;
// Datagrams one system call reads, and sends, at most: on a busy link each read and send costs a system
// call otherwise, which is most of the transport's time.
constexpr int kReadBatch = 32;
// Also the number of slots in m_sendBytes, so Transmit must flush once this many datagrams wait.
constexpr int kSendBatch = 32;

} // namespace

// Limits are corrected first because the buffers below are sized from them. The tables and buffers
// exist before the socket is opened, and a socket or bind failure is left in m_startupError rather
// than thrown.
UdpManager::UdpManager(const Params& params) : m_params(params)
{
    // A negative size would turn into a huge one in the size_t casts below.
    m_params.rawPacketMaxBytes = std::max(m_params.rawPacketMaxBytes, 0);
    m_params.multiMaxBytes = std::min(m_params.multiMaxBytes, m_params.rawPacketMaxBytes);
    // At least one slot, since ReceivePacket indexes the ring and takes the index modulo this
    // number.
    m_params.historySlots = std::max(m_params.historySlots, 1);
    m_ring.resize(static_cast<size_t>(m_params.historySlots));
    for (ReceiveRecord& record : m_ring)
        record.buffer.resize(static_cast<size_t>(m_params.rawPacketMaxBytes));
    // The test aid that limits the receive rate leaves datagrams in the socket, so it reads one at a time.
    m_readBatch.resize(m_params.simInBytesPerSecond > 0 ? 1 : kReadBatch);
    for (std::vector<uint8_t>& buffer : m_readBatch)
        buffer.resize(static_cast<size_t>(m_params.rawPacketMaxBytes));
    m_readResults.resize(m_readBatch.size());
    // One block cut into equal slots. Entries of m_sendBatch point into it, so it must keep its
    // size and place while datagrams wait.
    m_sendBytes.resize(size_t(kSendBatch) * size_t(m_params.rawPacketMaxBytes));
    m_sendBatch.reserve(kSendBatch);

    // The backlog time is measured from the last moment the socket was seen empty; construction
    // counts as the first such moment.
    m_statsReset = GetTransportClock();
    m_lastEmpty = m_statsReset;

    // The initial number cannot pass the pool's maximum. A new object goes into both lists:
    // m_poolAll records what the pool created, m_poolFree what can be handed out.
    const int initialPool = std::min(m_params.poolInitialPackets, m_params.poolMaxPackets);
    for (int i = 0; i < initialPool; ++i) {
        PoolPacketObject* object = new PoolPacketObject(this, m_params.poolPacketBytes);
        m_poolAll.push_back(object);
        m_poolFree.push_back(object);
    }

    // When every connection is serviced on each pass the heap stays empty, and ScheduleNow and
    // ScheduleAt return at once.
    m_hasSchedule = !m_params.serviceAllEachPass;
    if (m_hasSchedule)
        m_schedule.reserve(static_cast<size_t>(std::max(m_params.connectionLimit, 0)));

    m_buckets.assign(static_cast<size_t>(BucketCount(m_params.addressHashSize)), nullptr);

    for (std::vector<uint8_t>& buffer : m_workBuffers)
        buffer.resize(static_cast<size_t>(m_params.rawPacketMaxBytes));

    // Socket start-up needs no library initialisation on this platform.
    if (!m_socket.Open()) {
        m_startupError = StartupSocketFailed;
        LogWrite(LOG_ERROR, "UdpManager", "UdpManager", "could not create a UDP socket: %s",
                 std::strerror(m_socket.LastError()));
        return;
    }
    // The read loop in Pump relies on an empty socket answering at once; a blocking read would
    // stall the whole pump.
    m_socket.SetNonBlocking();
    m_socket.SetSendBuffer(m_params.socketSendBufferBytes);
    m_socket.SetReceiveBuffer(ReceiveBufferBytes(m_params));
    // Remembered because SendPortOpener lowers the socket's time-to-live and has to put this value
    // back.
    const int ttl = m_socket.GetTtl();
    m_defaultTtl = ttl > 0 ? ttl : kDefaultTtl;

    // Zero binds to all local interfaces and stays in place when no address is configured.
    uint32_t bindAddress = 0;
    bool bindable = true;
    if (!m_params.bindAddress.empty()) {
        auto parsed = platform::ParseDottedIPv4(m_params.bindAddress.c_str());
        bindable = parsed.has_value();
        bindAddress = parsed.value_or(0);
    }
    // The port range is checked before the cast, which would otherwise turn 65536 into 0. Port 0
    // is allowed: the system then picks a port, which BoundPort can report. An address that does
    // not parse skips the bind and counts as a bind failure.
    if (!bindable || m_params.localPort < 0 || m_params.localPort > 65535 ||
        !m_socket.Bind(bindAddress, static_cast<uint16_t>(m_params.localPort))) {
        m_startupError = StartupBindFailed;
        LogWrite(LOG_ERROR, "UdpManager", "UdpManager", "could not bind the UDP socket to %s:%d",
                 m_params.bindAddress.empty() ? "*" : m_params.bindAddress.c_str(), m_params.localPort);
    }
}

UdpManager::~UdpManager()
{
    // Pool objects still held elsewhere are freed by their last release from now on.
    for (PoolPacketObject* object : m_poolAll)
        object->m_manager = nullptr;
    // The manager pointers are cleared before these releases, so that an object is freed here and
    // not handed back to the list being walked.
    for (PoolPacketObject* object : m_poolFree)
        object->Release();
    m_poolFree.clear();
    m_poolAll.clear();

    // The loop restarts from the head because a disconnect may change the list. Each turn has to
    // take the head out, or the loop would not end, hence the explicit unregistering if the
    // disconnect left it registered. The extra reference keeps the connection valid until then.
    while (m_listHead) {
        UdpConnection* connection = m_listHead;
        connection->AddRef();
        connection->InternalDisconnect(0, false, ReasonManagerGone);
        if (connection->m_registered)
            UnregisterConnection(connection);
        connection->Release();
    }
    std::vector<UdpConnection*> closing;
    // Swapped out first, so code run by these releases finds an empty list instead of the one
    // being walked.
    closing.swap(m_closing);
    for (UdpConnection* connection : closing)
        connection->Release();
    m_socket.Close();
}

// The last release deletes the manager, so the count is returned from a local and a caller must
// not touch the object after giving up its reference.
int UdpManager::Release()
{
    const int remaining = --m_refCount;
    if (remaining <= 0)
        delete this;
    return remaining;
}

// Runs in a fixed order: read and handle datagrams within the time budget, service connections,
// let one delayed datagram go, then flush the send batch. The result is true if a read gave
// anything but empty or failed, so a dropped datagram counts too. A budget of zero or less skips
// reading.
bool UdpManager::Pump(int maxPollMs, bool serviceConnections)
{
    // Listener and connection code run from here may release the manager; this reference keeps it
    // alive until the last lines.
    AddRef();
    // Above zero, Transmit collects datagrams instead of sending them at once. It is a count and
    // not a flag because a handler may call Pump again.
    ++m_pumpDepth;
    ++m_stats.pumpCalls;
    bool readAny = false;

    if (maxPollMs > 0) {
        const uint64_t start = GetTransportClock();
        uint64_t now = start;
        int errorsInARow = 0;
        for (;;) {
            ReceiveRecord* record = nullptr;
            const ReadOutcome outcome = ReceivePacket(now, record);
            if (outcome == ReadEmpty) {
                m_lastEmpty = now;
                break;
            }
            // A failed read says nothing about what waits behind it, but a socket that keeps failing is
            // taken as empty rather than read in a loop until the budget runs out.
            errorsInARow = outcome == ReadFailed ? errorsInARow + 1 : 0;
            // Eight failures in a row are tolerated and the ninth ends reading; any other outcome
            // in between resets the count.
            if (errorsInARow > kMostFailedReadsInARow) {
                m_lastEmpty = now;
                break;
            }
            if (outcome != ReadFailed) {
                readAny = true;
                // How long datagrams may have been waiting: if the socket was last empty at 1000
                // and this read happens at 1040, the backlog is 40.
                m_backlogMs = TransportElapsed(m_lastEmpty, now);
            }
            // Dropped datagrams leave the record null and port-unreachable reports have length 0,
            // so neither reaches ProcessIncoming.
            if (record && record->length > 0)
                ProcessIncoming(record->buffer.data(), record->length, record->address, record->port);
            // Read again after each datagram because handling it uses up part of the budget.
            now = GetTransportClock();
            // The rest of a batch already read is handled too: nothing waits outside the socket afterwards.
            if (TransportElapsed(start, now) >= maxPollMs && m_readNext >= m_readCount)
                break;
        }
    }

    if (serviceConnections) {
        ServiceDueConnections(GetTransportClock());
        ReleaseClosed();
    }

    // At most one queued datagram leaves per pump, so the simulated outgoing rate also depends on
    // how often Pump is called.
    if (!m_delayQueue.empty())
        SendQueuedDatagram(GetTransportClock());

    // A nested pump leaves the batch to the outermost one. The flush must come before Release,
    // which may delete the manager.
    if (--m_pumpDepth == 0)
        FlushSendBatch();
    Release();
    return readAny;
}

void UdpManager::ServiceDueConnections(uint64_t now)
{
    if (m_hasSchedule) {
        int64_t serviced = 0;
        // ServiceConnection takes the entry out of the heap, so the front changes with each turn.
        // The time is fixed for the whole loop: a connection that asks for a later time waits for
        // another pass, while one that asks for this time or earlier is run again here.
        while (!m_schedule.empty() && m_schedule.front().when <= now) {
            ServiceConnection(m_schedule.front().connection);
            ++serviced;
        }
        m_stats.connectionsServiced += serviced;
        // Adds up the connections present at each pass. Next to connectionsServiced it shows how
        // much work the schedule saves: 3 serviced with 100 present adds 3 and 100.
        m_stats.connectionsAtServicing += m_connectionCount;
        return;
    }
    // Every connection in list order; the list may change while connections run, so work from a copy.
    std::vector<UdpConnection*> connections;
    for (UdpConnection* c = m_listHead; c; c = c->m_listNext) {
        c->AddRef();
        connections.push_back(c);
    }
    for (UdpConnection* c : connections) {
        // Servicing an earlier connection may have unregistered this one. The reference taken for
        // the copy keeps the pointer valid for the check.
        if (c->m_registered)
            ServiceConnection(c);
        c->Release();
    }
}

// References on both the manager and the connection are held because Service may lead to the last
// outside reference being dropped. The manager's is given back last.
void UdpManager::ServiceConnection(UdpConnection* connection)
{
    AddRef();
    connection->AddRef();
    // Taken out before the service, so a time the connection sets through ScheduleAt while it runs
    // is a new entry and survives.
    Unschedule(connection);
    // While this is set ScheduleNow ignores the connection, so what it does during its own service
    // does not queue it for another immediate run.
    connection->m_beingServiced = true;
    connection->Service();
    connection->m_beingServiced = false;
    connection->Release();
    Release();
}

// Hands out one result per call from the batch last read and asks the socket again once that batch
// is used up. The out pointer is set for ReadDatagram alone and refers to a ring slot that later
// reads will overwrite.
UdpManager::ReadOutcome UdpManager::ReceivePacket(uint64_t now, ReceiveRecord*& out)
{
    out = nullptr;
    // With a simulated incoming rate, reading pauses until the last datagram would have finished
    // arriving; meanwhile the socket is reported as empty.
    if (now < m_receiveResume || !m_socket.IsOpen())
        return ReadEmpty;
    // The slot is picked here, but the index moves on only once a datagram has been accepted, so
    // drops and failures use up no history.
    ReceiveRecord& record = m_ring[static_cast<size_t>(m_ringIndex)];
    if (m_readNext >= m_readCount) {
        // One system call reads what waits, up to a batch.
        void* buffers[kReadBatch];
        for (size_t i = 0; i < m_readBatch.size(); ++i)
            buffers[i] = m_readBatch[i].data();
        m_readNext = 0;
        m_readCount = m_socket.ReceiveMany(buffers, m_params.rawPacketMaxBytes, m_readResults.data(),
                                           static_cast<int>(m_readBatch.size()));
        if (m_readCount == 0)
            return ReadEmpty;
    }
    const std::vector<uint8_t>& read = m_readBatch[static_cast<size_t>(m_readNext)];
    // Copied, not referenced: the disconnect below may lead to another read that refills the
    // array, and the address is still needed afterwards. The index advances before the switch, so
    // each outcome uses up its entry.
    const platform::UdpReceiveResult result = m_readResults[static_cast<size_t>(m_readNext++)];
    switch (result.kind) {
    case platform::UdpReceiveResult::WouldBlock:
        return ReadEmpty;
    case platform::UdpReceiveResult::Error:
        return ReadFailed;
    case platform::UdpReceiveResult::Truncated:
        DropOversized(result);
        return ReadDropped;
    case platform::UdpReceiveResult::PortUnreachable: {
        UdpConnection* connection = FindConnection(result.address, result.port);
        // A connection still opening is left alone, so its peer may start listening after the
        // first requests were sent.
        if (connection && m_params.disconnectOnIcmpError && connection->Status() != LinkOpening) {
            connection->AddRef();
            connection->InternalDisconnect(0, true, ReasonPortUnreachable);
            connection->Release();
        }
        // Length 0 makes Pump skip the record and WriteReceiveHistory leave it out.
        record.length = 0;
        record.address = result.address;
        record.port = result.port;
        out = &record;
        return ReadDatagram;
    }
    case platform::UdpReceiveResult::Datagram:
        break;
    }
    // A datagram lost on purpose is one that never came: the socket may hold more.
    if (SimulatedChance(m_params.simInLossPercent))
        return ReadDropped;
    // Time the datagram takes at the simulated rate: 1500 bytes at 30,000 bytes per second hold
    // back the next read for 50 ms.
    if (m_params.simInBytesPerSecond > 0)
        m_receiveResume = now + uint64_t(result.length) * 1000 / uint64_t(m_params.simInBytesPerSecond);

    // Moved from the batch buffer to the ring, where it outlives the next batch and can be written
    // out by WriteReceiveHistory.
    std::memcpy(record.buffer.data(), read.data(), static_cast<size_t>(result.length));
    record.length = result.length;
    record.address = result.address;
    record.port = result.port;
    m_ringIndex = (m_ringIndex + 1) % m_params.historySlots;
    ++m_stats.datagramsReceived;
    m_stats.bytesReceived += result.length;
    out = &record;
    return ReadDatagram;
}

void UdpManager::DropOversized(const platform::UdpReceiveResult& result)
{
    // Longer than any datagram of the protocol here, from whoever sent it: counted and dropped, and the
    // datagrams behind it are read as usual.
    ++m_stats.datagramsReceived;
    m_stats.bytesReceived += result.length;
    ++m_stats.packetsRejected;
    // Senders without a connection are counted in the manager's totals alone.
    if (UdpConnection* connection = FindConnection(result.address, result.port))
        ++connection->m_stats.packetsRejected;
    Log("Dropped a %d-byte datagram from %s:%d: longer than the %d bytes a datagram may have.", result.length,
        platform::FormatDottedIPv4(result.address).c_str(), result.port, m_params.rawPacketMaxBytes);
}

// Tries three things in order: hand the datagram to the connection with this address and port,
// accept a connect request from a new peer, or tell an unknown sender that nobody is here. A
// connect request from a known peer therefore goes to its existing connection.
void UdpManager::ProcessIncoming(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    if (!data || length <= 0)
        return;
    // Internal packets start with a zero byte followed by their kind, so a single byte cannot be
    // one.
    const bool internal = length >= 2 && data[0] == 0;
    if (internal && data[1] == KindPortAlive)
        return;

    if (UdpConnection* connection = FindConnection(address, port)) {
        // Handling the datagram may disconnect the connection and drop its last other reference.
        connection->AddRef();
        connection->HandleDatagram(data, length);
        connection->Release();
        return;
    }

    // A connect packet of the wrong length is not taken as a request and falls through to the
    // answer for unknown senders.
    if (internal && data[1] == KindConnect && length == kConnectPacketBytes) {
        // At the limit the peer gets no answer; the refusal is logged and reported to the
        // listener.
        if (m_connectionCount >= m_params.connectionLimit) {
            int listed = 0;
            for (UdpConnection* c = m_listHead; c; c = c->m_listNext)
                ++listed;
            Log("UdpLibrary has reached max connections.  Connect count variable %d versus %d true "
                "connections "
                "in the list.",
                m_connectionCount, listed);
            if (m_params.listener)
                m_params.listener->OnPeerRefused();
            return;
        }
        ConnectPacket request;
        // A request with another protocol version, or one that no listener could take, is dropped
        // without a reply.
        if (!ReadConnectPacket(data, length, request) || request.protocolVersion != kProtocolVersion ||
            !m_params.listener)
            return;
        AddRef();
        UdpConnection* connection = Factory().CreateServerConnection(*this, data, length, address, port);
        // A secure connection keeps its creation reference until its handshake completes.
        if (connection && !m_params.secureSession) {
            // The creation reference is given up right after this call, so a listener that wants
            // to keep the connection must take its own reference during it.
            m_params.listener->OnPeerConnected(connection);
            connection->Release();
        }
        Release();
        return;
    }

    if (!m_params.answerUnknownSenders)
        return;
    // Answering these would let two ends that do not know each other send unreachable packets back
    // and forth without end.
    if (internal && (data[1] == KindUnreachable || data[1] == KindTerminate))
        return;
    uint8_t reply[2];
    SendDatagram(reply, WriteBarePacket(KindUnreachable, reply), address, port);
}

UdpConnectionFactory& UdpManager::Factory() const
{
    return m_params.connectionFactory ? *m_params.connectionFactory : DefaultConnectionFactory();
}

UdpConnection* UdpManager::OpenConnection(const char* address, uint16_t port, int connectTimeoutMs)
{
    return Open(address, port, connectTimeoutMs, false);
}

UdpConnection* UdpManager::OpenSecureConnection(const char* address, uint16_t port, int connectTimeoutMs)
{
    return Open(address, port, connectTimeoutMs, true);
}

// Returns null when the limit is reached, the address does not resolve, or a connection to the
// same address and port exists. Only the first case is reported to the listener.
UdpConnection* UdpManager::Open(const char* address, uint16_t port, int connectTimeoutMs, bool secure)
{
    if (m_connectionCount >= m_params.connectionLimit) {
        if (m_params.listener)
            m_params.listener->OnPeerRefused();
        return nullptr;
    }
    const uint32_t resolved = ResolveAddress(address);
    // Zero is how ResolveAddress reports failure. A second connection to the same peer is refused
    // because FindConnection returns a single match, so incoming datagrams could reach just one of
    // them.
    if (resolved == 0 || FindConnection(resolved, port))
        return nullptr;
    AddRef();
    UdpConnection* connection =
        Factory().CreateClientConnection(*this, resolved, port, connectTimeoutMs, secure);
    // The first connect request leaves at once.
    if (connection)
        ServiceConnection(connection);
    Release();
    return connection;
}

// Joins up to two parts into one packet. It falls back to an ordinary packet object when the pool
// is switched off, the data is larger than a pool packet, or all pool objects are in use, so
// callers need not care which kind they get.
PacketObject* UdpManager::TakePacketObject(const void* first, int firstLength, const void* second,
                                           int secondLength)
{
    // A null part counts as empty whatever its length says.
    const int total = (first ? std::max(firstLength, 0) : 0) + (second ? std::max(secondLength, 0) : 0);
    if (m_params.poolMaxPackets <= 0 || total > m_params.poolPacketBytes)
        return CreatePacketObject(first, firstLength, second, secondLength);
    PoolPacketObject* object;
    if (m_poolFree.empty()) {
        // The limit covers objects in use as well as free ones, since m_poolAll holds both.
        if (static_cast<int>(m_poolAll.size()) >= m_params.poolMaxPackets)
            return CreatePacketObject(first, firstLength, second, secondLength);
        object = new PoolPacketObject(this, m_params.poolPacketBytes);
        m_poolAll.push_back(object);
    } else {
        object = m_poolFree.back();
        m_poolFree.pop_back();
    }
    // A reused object still carries the length of its previous content, so it is set anew here.
    object->m_length = CopyPacketParts(object->m_data.get(), first, firstLength, second, secondLength);
    return object;
}

void UdpManager::ReturnToPool(PoolPacketObject* object)
{
    // The object is still listed in m_poolAll, so it goes back to the free list alone.
    m_poolFree.push_back(object);
}

void UdpManager::ReadStats(Stats& out) const
{
    out = m_stats;
    // The pool figures come from the lists at the time of the call, so ClearStats does not affect
    // them.
    out.poolCreated = static_cast<int64_t>(m_poolAll.size());
    out.poolFree = static_cast<int64_t>(m_poolFree.size());
    const uint64_t now = GetTransportClock();
    // Guards the unsigned subtraction: a clock at or behind the reset time gives 0 instead of a
    // huge age.
    const uint64_t age = now > m_statsReset ? now - m_statsReset : 0;
    out.msSinceReset = static_cast<int64_t>(std::min(age, kStatsAgeCap));
}

void UdpManager::ClearStats()
{
    m_stats = Stats();
    m_statsReset = GetTransportClock();
}

// Writes the datagrams in the ring as hex text, oldest first. Returns 1 when the file was opened
// and 0 otherwise.
int UdpManager::WriteReceiveHistory(const char* fileName) const
{
    FILE* file = fileName ? std::fopen(fileName, "w") : nullptr;
    if (!file)
        return 0;
    const size_t slots = m_ring.size();
    for (size_t i = 0; i < slots; ++i) {
        // m_ringIndex names the slot to be overwritten next, which is the oldest. With 4 slots and
        // index 1 the order is 1, 2, 3, 0.
        const ReceiveRecord& record = m_ring[(static_cast<size_t>(m_ringIndex) + i) % slots];
        if (record.length <= 0)
            continue;
        std::fprintf(file, "%16s,%5d %3d: ", platform::FormatDottedIPv4(record.address).c_str(), record.port,
                     record.length);
        for (int b = 0; b < record.length; ++b)
            std::fprintf(file, "%02x ", record.buffer[static_cast<size_t>(b)]);
        std::fprintf(file, "\n");
    }
    std::fclose(file);
    return 1;
}

uint32_t UdpManager::BoundAddress() const
{
    return m_socket.LocalAddress();
}

uint16_t UdpManager::BoundPort() const
{
    return m_socket.LocalPort();
}

uint32_t UdpManager::ResolveAddress(const char* text)
{
    // Dotted addresses are parsed first, which spares them a host lookup that may block.
    if (auto dotted = platform::ParseDottedIPv4(text))
        return *dotted;
    return platform::ResolveHostIPv4(text).value_or(0);
}

void UdpManager::FlushMultiPackets()
{
    // Flushing may change the connection list, so the walk uses a copy whose references keep the
    // entries valid.
    std::vector<UdpConnection*> connections;
    for (UdpConnection* c = m_listHead; c; c = c->m_listNext) {
        c->AddRef();
        connections.push_back(c);
    }
    for (UdpConnection* c : connections) {
        c->FlushMultiPacket();
        c->Release();
    }
}

// Adds a reference that keeps a closing connection alive until its status is LinkClosed.
// ReleaseClosed gives it back during a pump that services connections, or the destructor does.
void UdpManager::HoldUntilClosed(UdpConnection* connection)
{
    connection->AddRef();
    m_closing.push_back(connection);
}

void UdpManager::ReleaseClosed()
{
    std::vector<UdpConnection*> closed;
    auto isClosed = [](UdpConnection* c) { return c->Status() == LinkClosed; };
    // The closed entries leave m_closing before any of them is released, because a release may run
    // code that changes that list.
    std::copy_if(m_closing.begin(), m_closing.end(), std::back_inserter(closed), isClosed);
    m_closing.erase(std::remove_if(m_closing.begin(), m_closing.end(), isClosed), m_closing.end());
    for (UdpConnection* c : closed)
        c->Release();
}

void UdpManager::SendDatagram(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    if (!data || length < 0)
        return;
    // Counted before the simulated limits and losses, so the totals include datagrams the test
    // aids then drop.
    ++m_stats.datagramsSent;
    m_stats.bytesSent += length;
    if (m_params.simOutBytesPerSecond > 0) {
        UdpConnection* destination = FindConnection(address, port);
        // The new datagram must fit under the limit together with what waits: with 900 bytes
        // queued, 200 more and a limit of 1000, it is dropped.
        if (m_params.simQueueLimitPerConnectionBytes > 0 && destination &&
            destination->m_simQueuedBytes + length > m_params.simQueueLimitPerConnectionBytes)
            return;
        if (m_params.simQueueLimitBytes > 0 && m_delayQueueBytes + length > m_params.simQueueLimitBytes)
            return;
        // The bytes are copied because they leave in a later pump, when the caller's buffer may be
        // gone.
        m_delayQueue.push_back({std::vector<uint8_t>(data, data + length), address, port});
        m_delayQueueBytes += length;
        if (destination)
            destination->m_simQueuedBytes += length;
        return;
    }
    TransmitWithAids(data, length, address, port);
}

// Sends the front of the delay queue once the previous datagram has had its time on the simulated
// line. The queue must not be empty, which Pump checks.
void UdpManager::SendQueuedDatagram(uint64_t now)
{
    if (now < m_nextDeparture)
        return;
    QueuedDatagram datagram = std::move(m_delayQueue.front());
    m_delayQueue.pop_front();
    const int length = static_cast<int>(datagram.bytes.size());
    // 1200 bytes at 24,000 bytes per second keep the line busy for 50 ms. The lower bound of 1
    // avoids a division by zero.
    m_nextDeparture = now + uint64_t(length) * 1000 / uint64_t(std::max(m_params.simOutBytesPerSecond, 1));
    TransmitWithAids(datagram.bytes.data(), length, datagram.address, datagram.port);
    m_delayQueueBytes -= length;
    // The connection is looked up again because it may have gone since the datagram was queued. A
    // newer one at the same address did not count these bytes, so its total is held at zero or
    // above.
    if (UdpConnection* destination = FindConnection(datagram.address, datagram.port))
        destination->m_simQueuedBytes = std::max<int64_t>(destination->m_simQueuedBytes - length, 0);
}

void UdpManager::TransmitWithAids(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    // Loss is drawn first, so a lost datagram is not duplicated either.
    if (SimulatedChance(m_params.simOutLossPercent))
        return;
    Transmit(data, length, address, port);
    if (SimulatedChance(m_params.simOutDuplicatePercent))
        Transmit(data, length, address, port);
}

// During a pump the datagram is copied into the batch and leaves with a later flush; outside a
// pump it goes straight to the socket, as nothing would flush it soon.
void UdpManager::Transmit(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    const int slot = m_params.rawPacketMaxBytes;
    // A datagram longer than a slot cannot be batched. What already waits is flushed first, so the
    // order of sending is kept.
    if (m_pumpDepth == 0 || length > slot) {
        FlushSendBatch();
        m_socket.SendTo(data, length, address, port);
        return;
    }
    // With all slots taken, the copy below would land past the end of m_sendBytes.
    if (static_cast<int>(m_sendBatch.size()) == kSendBatch)
        FlushSendBatch();
    // The number of waiting datagrams picks the slot: with 3 waiting and 512-byte slots the copy
    // starts at byte 1536.
    uint8_t* copy = m_sendBytes.data() + m_sendBatch.size() * size_t(slot);
    if (length > 0)
        std::memcpy(copy, data, static_cast<size_t>(length));
    m_sendBatch.push_back({copy, length, address, port});
}

void UdpManager::FlushSendBatch()
{
    if (m_sendBatch.empty())
        return;
    m_socket.SendMany(m_sendBatch.data(), static_cast<int>(m_sendBatch.size()));
    // Emptied whatever the socket took: nothing is tried again here, and the slots are free for
    // reuse.
    m_sendBatch.clear();
}

bool UdpManager::SimulatedChance(int percent)
{
    // Switched-off aids draw no number, so they do not shift the sequence of a supplied generator.
    if (percent <= 0)
        return false;
    const int draw = m_params.simRandom ? m_params.simRandom() : platform::Rand();
    // Brings negative draws into 0 to 99 as well: -7 becomes 93. A percentage of 100 is therefore
    // always met.
    return (draw % 100 + 100) % 100 < percent;
}

// Goes directly to the socket, past the batch and the test aids, because the time-to-live is set
// on the socket and would apply to whatever is sent while it is lowered.
void UdpManager::SendPortOpener(uint32_t address, uint16_t port)
{
    uint8_t packet[2];
    const int length = WriteBarePacket(KindPortAlive, packet);
    ++m_stats.datagramsSent;
    m_stats.bytesSent += length;
    FlushSendBatch(); // what waits leaves with the default time-to-live
    m_socket.SetTtl(kPortOpenerTtl);
    m_socket.SendTo(packet, length, address, port);
    // Restored at once, or all later datagrams would be limited to a few hops.
    m_socket.SetTtl(m_defaultTtl);
}

size_t UdpManager::BucketOf(uint32_t address, uint16_t port) const
{
    // Address 0x0A000001 and port 5000 give the key 0x0A001389, which is 167,777,161; with 101
    // buckets that is bucket 1.
    const uint32_t key = (address ^ port) & 0x7FFFFFFFu;
    return key % m_buckets.size();
}

// Puts the connection at the head of the list and of its bucket chain. No reference is taken, so a
// connection must be unregistered before it is freed. Its address and port must not change
// meanwhile, because unregistering finds the bucket from them.
void UdpManager::RegisterConnection(UdpConnection* connection)
{
    if (!connection || connection->m_registered)
        return;
    connection->m_registered = true;
    connection->m_listPrev = nullptr;
    connection->m_listNext = m_listHead;
    if (m_listHead)
        m_listHead->m_listPrev = connection;
    m_listHead = connection;
    ++m_connectionCount;

    UdpConnection*& bucket = m_buckets[BucketOf(connection->m_address, connection->m_port)];
    if (!bucket)
        ++m_usedBuckets;
    connection->m_hashNext = bucket;
    bucket = connection;
    ++m_tableEntries;

    Log("Adding connection to %s:%d.  New connection total: %d",
        platform::FormatDottedIPv4(connection->m_address).c_str(), connection->m_port, m_connectionCount);
}

void UdpManager::UnregisterConnection(UdpConnection* connection)
{
    // Makes a repeated call harmless, so the counts drop once per registration.
    if (!connection || !connection->m_registered)
        return;
    --m_connectionCount;
    Log("Removing connection to %s:%d.  Remaining connections: %d",
        platform::FormatDottedIPv4(connection->m_address).c_str(), connection->m_port, m_connectionCount);

    if (connection->m_listPrev)
        connection->m_listPrev->m_listNext = connection->m_listNext;
    else
        m_listHead = connection->m_listNext;
    if (connection->m_listNext)
        connection->m_listNext->m_listPrev = connection->m_listPrev;
    connection->m_listPrev = connection->m_listNext = nullptr;

    // The heap holds plain pointers, so a connection leaving the table must not stay in it.
    Unschedule(connection);

    // Walks by the address of the link itself, so the first entry of a chain and later ones are
    // removed the same way.
    UdpConnection** link = &m_buckets[BucketOf(connection->m_address, connection->m_port)];
    while (*link && *link != connection)
        link = &(*link)->m_hashNext;
    if (*link) {
        *link = connection->m_hashNext;
        --m_tableEntries;
        if (!m_buckets[BucketOf(connection->m_address, connection->m_port)])
            --m_usedBuckets;
    }
    connection->m_hashNext = nullptr;
    connection->m_registered = false;
}

UdpConnection* UdpManager::FindConnection(uint32_t address, uint16_t port) const
{
    const uint32_t key = (address ^ port) & 0x7FFFFFFFu;
    // The key comparison is a quick filter; the full comparison decides, since different pairs can
    // share a key: address 5 with port 4 and address 4 with port 5 both give 1.
    for (UdpConnection* c = m_buckets[BucketOf(address, port)]; c; c = c->m_hashNext)
        if (((c->m_address ^ c->m_port) & 0x7FFFFFFFu) == key && c->m_address == address && c->m_port == port)
            return c;
    return nullptr;
}

// Moves the connection to the front of the schedule by giving it time 0, which is not later than
// any clock value.
void UdpManager::ScheduleNow(UdpConnection* connection)
{
    if (!m_hasSchedule || !connection || connection->m_beingServiced)
        return;
    const int position = connection->m_schedulePosition;
    // A negative position means the connection has no entry in the heap.
    if (position < 0) {
        // Entries are not added past the connection limit; the request is then dropped without
        // notice.
        if (m_schedule.size() >= static_cast<size_t>(std::max(m_params.connectionLimit, 0)))
            return;
        m_schedule.push_back({connection, 0});
        connection->m_schedulePosition = static_cast<int>(m_schedule.size()) - 1;
        SiftUp(connection->m_schedulePosition);
    } else if (m_schedule[static_cast<size_t>(position)].when != 0) {
        m_schedule[static_cast<size_t>(position)].when = 0;
        // The time only got earlier, so the entry can only move towards the front.
        SiftUp(position);
    }
}

// Sets or replaces the time of the next service, earlier or later. Unlike ScheduleNow it also
// works while the connection is being serviced, which is how it can arrange its next turn.
void UdpManager::ScheduleAt(UdpConnection* connection, uint64_t when)
{
    if (!m_hasSchedule || !connection)
        return;
    const int position = connection->m_schedulePosition;
    if (position < 0) {
        if (m_schedule.size() >= static_cast<size_t>(std::max(m_params.connectionLimit, 0)))
            return;
        m_schedule.push_back({connection, when});
        connection->m_schedulePosition = static_cast<int>(m_schedule.size()) - 1;
        SiftUp(connection->m_schedulePosition);
        return;
    }
    const uint64_t previous = m_schedule[static_cast<size_t>(position)].when;
    m_schedule[static_cast<size_t>(position)].when = when;
    if (when < previous)
        SiftUp(position);
    else
        SiftDown(position);
}

void UdpManager::Unschedule(UdpConnection* connection)
{
    if (!connection || connection->m_schedulePosition < 0)
        return;
    const int position = connection->m_schedulePosition;
    connection->m_schedulePosition = -1;
    // The last entry is copied before it is popped, then fills the gap so the heap stays
    // contiguous.
    const ScheduleEntry last = m_schedule.back();
    m_schedule.pop_back();
    // The removed entry was itself the last one, so there is no gap to fill.
    if (position == static_cast<int>(m_schedule.size()))
        return;
    PlaceEntry(position, last);
    // The moved entry may come from another branch and be earlier than its new parent. In the
    // times 1, 10, 2, 11, 12, 3, 4, removing 11 puts 4 below 10, so it must rise.
    SiftUp(position);
    // Starts from the recorded position because SiftUp may just have moved the entry.
    SiftDown(last.connection->m_schedulePosition);
}

// Keeps a connection's recorded position equal to its index in the heap. Moving an entry without
// this would make later calls change or remove the wrong one.
void UdpManager::PlaceEntry(int position, const ScheduleEntry& entry)
{
    m_schedule[static_cast<size_t>(position)] = entry;
    entry.connection->m_schedulePosition = position;
}

void UdpManager::SiftUp(int position)
{
    // Held aside while later parents shift down one level, then written once where it belongs.
    // Equal times stop the climb.
    const ScheduleEntry entry = m_schedule[static_cast<size_t>(position)];
    while (position > 0) {
        const int parent = (position - 1) / 2;
        if (!(entry.when < m_schedule[static_cast<size_t>(parent)].when))
            break;
        PlaceEntry(position, m_schedule[static_cast<size_t>(parent)]);
        position = parent;
    }
    PlaceEntry(position, entry);
}

void UdpManager::SiftDown(int position)
{
    const int size = static_cast<int>(m_schedule.size());
    const ScheduleEntry entry = m_schedule[static_cast<size_t>(position)];
    for (;;) {
        int child = 2 * position + 1;
        if (child >= size)
            break;
        // The earlier of the two children must be the one to rise, or it would end up below a
        // later sibling.
        if (child + 1 < size &&
            m_schedule[static_cast<size_t>(child + 1)].when < m_schedule[static_cast<size_t>(child)].when)
            ++child;
        if (!(m_schedule[static_cast<size_t>(child)].when < entry.when))
            break;
        PlaceEntry(position, m_schedule[static_cast<size_t>(child)]);
        position = child;
    }
    PlaceEntry(position, entry);
}

void UdpManager::Log(const char* format, ...)
{
    // Without a sink the text is not even formatted. Longer lines are cut to 1023 characters by
    // the buffer below.
    if (!m_params.logSink)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    m_params.logSink(line);
}
