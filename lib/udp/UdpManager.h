// One endpoint of the reliable UDP transport: socket, connection table, service schedule, pool and
// statistics.
#pragma once

#include "platform/net/UdpSocket.h"
#include "udp/ReliableChannelConfig.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class PacketObject;
class PoolPacketObject;
class SecureSessionFactory;
class TransportListener;
class UdpConnection;
class UdpConnectionFactory;

// Has no thread: the owner calls Pump regularly, and all receiving, protocol work, resending and time-outs
// happen inside it. Reference counted: the creator holds one reference and calls Release.
class UdpManager {
public:
    struct Params {
        Params() = default;

        TransportListener* listener = nullptr; // without one, incoming connect requests are ignored
        int32_t connectionLimit = 10;
        int32_t localPort = 0; // 0 = a port the system picks
        int32_t socketSendBufferBytes = 65536;
        int32_t socketReceiveBufferBytes = 65536;
        int32_t historySlots = 100; // receive buffers; the last this-many datagrams stay readable
        int32_t keepAliveMs = 0;
        int32_t portAliveMs = 0;
        bool answerUnknownSenders = true;
        int32_t silenceTimeoutMs = 0;
        int32_t reliableGiveUpMs = 90000;
        int32_t multiHoldMs = 50;
        int32_t multiMaxBytes = 512; // clamped to rawPacketMaxBytes
        int32_t rawPacketMaxBytes = 512;
        int32_t addressHashSize = 100; // raised to a prime
        bool serviceAllEachPass = false;
        int32_t clockSyncMs = 0;
        int32_t poolMaxPackets = 2000;
        int32_t poolInitialPackets = 0;
        int32_t poolPacketBytes = 256;
        bool disconnectOnIcmpError = true;
        int32_t connectRetryMs = 1000;
        std::string bindAddress; // dotted IPv4; empty = all local addresses
        ReliableChannelConfig channelConfig[4];
        int32_t listenerExpansionBytes[2] = {0, 0};
        // Test aids.
        int32_t simOutLossPercent = 0;
        int32_t simInLossPercent = 0;
        int32_t simInBytesPerSecond = 0;
        int32_t simOutBytesPerSecond = 0;
        int32_t simQueueLimitBytes = 0;
        int32_t simQueueLimitPerConnectionBytes = 0;
        int32_t checksumBytes = 0;
        int32_t encodeMethods[2] = {0, 0};
        bool secureSession = false;
        int32_t keyRefreshExponent = 0;
        void (*logSink)(const char* line) = nullptr; // one line per call, no line end; none = no logging
        // Test aids: percentage of sent datagrams that leave twice, and the generator behind every simulated
        // loss and duplication (the process-wide platform::Rand when empty); each draw is taken modulo 100.
        int32_t simOutDuplicatePercent = 0;
        std::function<int()> simRandom;
        // Makes the manager's connections; none = real connections (DefaultConnectionFactory).
        UdpConnectionFactory* connectionFactory = nullptr;
        // Makes the secure sessions of secure connections; none = WTLS sessions (WtlsSessionFactory).
        SecureSessionFactory* secureSessionFactory = nullptr;
    };

    struct Stats {
        int64_t bytesSent = 0;
        int64_t datagramsSent = 0;
        int64_t bytesReceived = 0;
        int64_t datagramsReceived = 0;
        int64_t packetsRejected = 0;        // by the CRC or the secure session, or oversized
        int64_t sequencedStale = 0;         // sequenced packets dropped as stale
        int64_t reliableDuplicates = 0;     // duplicate reliable packets received
        int64_t resendsInferredLoss = 0;    // resends after later acknowledgements showed a loss
        int64_t resendsTimeout = 0;         // resends after a time-out
        int64_t connectionsServiced = 0;    // from the schedule
        int64_t connectionsAtServicing = 0; // connections that existed, summed over Pump calls
        int64_t applicationPacketsSent = 0;
        int64_t applicationPacketsDelivered = 0;
        int64_t pumpCalls = 0;
        int64_t poolCreated = 0;
        int64_t poolFree = 0;
        int64_t msSinceReset = 0; // capped at 2,000,000,000
    };

    // Start-up conditions.
    enum { StartupReady = 0, StartupSocketFailed = 1, StartupBindFailed = 2 };

    explicit UdpManager(const Params& params);
    UdpManager(const UdpManager&) = delete;
    UdpManager& operator=(const UdpManager&) = delete;

    void AddRef() { ++m_refCount; }
    // Drops a reference and returns the remaining count; the manager is destroyed at 0.
    int Release();

    int StartupError() const { return m_startupError; }

    // Reads datagrams for up to maxPollMs (none when 0 or less), then, when asked, services the connections
    // that are due. True when at least one datagram was read.
    bool Pump(int maxPollMs, bool serviceConnections);

    // Starts a client-side connection (the caller holds its one reference), or returns null when the limit is
    // reached, the address does not resolve or a connection to that address and port exists.
    UdpConnection* OpenConnection(const char* address, uint16_t port, int connectTimeoutMs);
    UdpConnection* OpenSecureConnection(const char* address, uint16_t port, int connectTimeoutMs);

    // A packet object holding both parts, from the pool when it fits and the pool allows, else a plain one.
    PacketObject* TakePacketObject(const void* first, int firstLength, const void* second = nullptr,
                                   int secondLength = 0);

    void ReadStats(Stats& out) const;
    void ClearStats();

    // Writes the receive ring, oldest first, as text; 0 when the file cannot be opened, else 1.
    int WriteReceiveHistory(const char* fileName) const;

    uint32_t BoundAddress() const;
    uint16_t BoundPort() const;
    // Dotted notation first, else a host-name lookup; 0 when both fail. Network byte order.
    static uint32_t ResolveAddress(const char* text);

    void FlushMultiPackets();
    // Keeps a reference to a lingering connection until it has closed (released by ReleaseClosed).
    void HoldUntilClosed(UdpConnection* connection);
    void ReleaseClosed();

    // Used by connections.
    void SendDatagram(const uint8_t* data, int length, uint32_t address, uint16_t port);
    // Sends 0, 28 with a time-to-live of 5, then restores the default time-to-live.
    void SendPortOpener(uint32_t address, uint16_t port);
    void RegisterConnection(UdpConnection* connection);
    void UnregisterConnection(UdpConnection* connection);
    UdpConnection* FindConnection(uint32_t address, uint16_t port) const;
    void ScheduleNow(UdpConnection* connection);
    void ScheduleAt(UdpConnection* connection, uint64_t when);
    void Unschedule(UdpConnection* connection);
    // Gives the connection time once, outside the schedule, as the schedule would.
    void ServiceConnection(UdpConnection* connection);
    const Params& GetParams() const { return m_params; }
    // Work buffers of rawPacketMaxBytes each: 0 and 1 for the two encoding passes of a sent packet, 2 and 3
    // for those of a received one.
    uint8_t* WorkBuffer(int index) { return m_workBuffers[index & 3].data(); }
    // Milliseconds since the socket was last found empty, as measured after the last datagram read.
    int64_t BacklogMs() const { return m_backlogMs; }
    int ConnectionCount() const { return m_connectionCount; }
    void CountRejectedPacket() { ++m_stats.packetsRejected; }
    void CountStaleSequenced() { ++m_stats.sequencedStale; }
    void CountDuplicateReliable() { ++m_stats.reliableDuplicates; }
    void CountInferredLossResend() { ++m_stats.resendsInferredLoss; }
    void CountTimeoutResend() { ++m_stats.resendsTimeout; }
    void CountApplicationSent() { ++m_stats.applicationPacketsSent; }
    void CountApplicationDelivered() { ++m_stats.applicationPacketsDelivered; }
    // Formats a line for the parameters' log sink.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // One received datagram, as Pump hands it on: port-alive packets are dropped, a known sender's datagram
    // goes to its connection, a connect request may create a connection, and other senders are answered
    // with unreachable.
    void ProcessIncoming(const uint8_t* data, int length, uint32_t address, uint16_t port);

    int AddressBucketCount() const { return static_cast<int>(m_buckets.size()); }
    // The socket's descriptor, for waiting on it with poll.
    int SocketHandle() const { return m_socket.Handle(); }

private:
    friend class PoolPacketObject;

    struct ReceiveRecord {
        std::vector<uint8_t> buffer;
        int length = 0;
        uint32_t address = 0;
        uint16_t port = 0;
    };
    struct ScheduleEntry {
        UdpConnection* connection;
        uint64_t when;
    };
    struct QueuedDatagram {
        std::vector<uint8_t> bytes;
        uint32_t address;
        uint16_t port;
    };

    ~UdpManager();

    UdpConnectionFactory& Factory() const;
    UdpConnection* Open(const char* address, uint16_t port, int connectTimeoutMs, bool secure);
    // What one read of the socket gave: a datagram (the record, which an unreachable report leaves empty), a
    // datagram dropped unread (too long, or lost on purpose by the test aid), a failed read, or nothing.
    enum ReadOutcome { ReadDatagram, ReadDropped, ReadFailed, ReadEmpty };
    ReadOutcome ReceivePacket(uint64_t now, ReceiveRecord*& out);
    void DropOversized(const platform::UdpReceiveResult& result);
    void ReturnToPool(PoolPacketObject* object);
    size_t BucketOf(uint32_t address, uint16_t port) const;
    void TransmitWithAids(const uint8_t* data, int length, uint32_t address, uint16_t port);
    // Inside Pump datagrams wait in the send batch, which leaves with few system calls when it is full,
    // before the time-to-live changes, and when Pump returns; elsewhere they leave at once.
    void Transmit(const uint8_t* data, int length, uint32_t address, uint16_t port);
    void FlushSendBatch();
    bool SimulatedChance(int percent);
    void SendQueuedDatagram(uint64_t now);
    void ServiceDueConnections(uint64_t now);
    // Service schedule: a binary min-heap on the service time in which equal times do not rise.
    void PlaceEntry(int position, const ScheduleEntry& entry);
    void SiftUp(int position);
    void SiftDown(int position);

    Params m_params;
    int m_refCount = 1;
    int m_startupError = StartupReady;
    platform::UdpSocket m_socket;
    int m_defaultTtl = 32;

    std::vector<ReceiveRecord> m_ring;
    int m_ringIndex = 0;
    // Datagrams read from the socket in one call and not yet taken into the ring.
    std::vector<std::vector<uint8_t>> m_readBatch;
    std::vector<platform::UdpReceiveResult> m_readResults;
    int m_readCount = 0;
    int m_readNext = 0;
    // Datagrams to send, copied, and their destinations.
    std::vector<uint8_t> m_sendBytes;
    std::vector<platform::UdpOutgoing> m_sendBatch;
    int m_pumpDepth = 0;

    UdpConnection* m_listHead = nullptr;
    int m_connectionCount = 0;
    std::vector<UdpConnection*> m_closing;

    std::vector<UdpConnection*> m_buckets;
    int m_tableEntries = 0;
    int m_usedBuckets = 0;

    bool m_hasSchedule = false;
    std::vector<ScheduleEntry> m_schedule;

    std::vector<uint8_t> m_workBuffers[4];

    std::vector<PoolPacketObject*> m_poolAll;
    std::vector<PoolPacketObject*> m_poolFree;

    std::deque<QueuedDatagram> m_delayQueue;
    int64_t m_delayQueueBytes = 0;
    uint64_t m_nextDeparture = 0;
    uint64_t m_receiveResume = 0;

    uint64_t m_lastEmpty = 0;
    int64_t m_backlogMs = 0;

    Stats m_stats;
    uint64_t m_statsReset = 0;
};
