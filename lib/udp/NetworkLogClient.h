// A client of a log server on the UDP transport: login, a queue of sent log texts, resends and batches.
#pragma once

#include "udp/PeerEvents.h"
#include "udp/UdpManager.h"

#include <cstdarg>
#include <cstdint>
#include <vector>

class GroupPacketObject;
class NetworkLogListener;
class PacketObject;
class UdpConnection;
class UdpConnectionFactory;

// Sixteen 32-bit words of connection and transport figures, filled by NetworkLogClient::GetStatistics.
struct NetworkLogStatistics {
    uint32_t packetsSent;
    uint32_t bytesSent;
    uint32_t packetsReceived;
    uint32_t bytesReceived;
    uint32_t applicationPacketsSent;
    uint32_t applicationPacketsDelivered;
    uint32_t packetsRejected;
    uint32_t sequencedStale;
    uint32_t reliableDuplicates;
    uint32_t resendsInferredLoss;
    uint32_t resendsTimeout;
    uint32_t serviceCalls;
    int32_t msSinceAcceptedRoundTrip; // -1 without clock synchronisation; at most 2,000,000,000
    float pumpCallsPerSecond;         // of the transport, since its statistics were last cleared
    uint32_t unused[2];
};
static_assert(sizeof(NetworkLogStatistics) == 16 * 4);

// Every message is one application packet on reliable channel 1: a type byte, then big-endian numbers and
// NUL-terminated 8-bit texts. Log texts wait in the queue until the login is accepted; once sent they stay
// queued for kResendWindowMs and go out again, with their original sequence numbers, after every accepted
// login. The queue, the sequence numbers and the start time survive reconnections.
class NetworkLogClient final : public PeerEvents {
public:
    // What GetStatus reports.
    enum Status { StatusNone = 0, StatusAccepted = 1, StatusConnecting = 2, StatusAwaitingLogin = 3 };
    // Client to server.
    enum {
        MessageLogin = 1,
        MessageLogText = 2,
        MessageCodedText = 3,
        MessageSignal = 4,
        MessageWideLogText = 5
    };
    // Server to client.
    enum { ReplyLogin = 1, ReplyLogText = 2, ReplyData = 3 };

    static constexpr int kTextArrayBytes = 256; // user name, password, directory: at most 255 characters
    static constexpr int kLogTextBufferBytes = 16384;
    static constexpr int kWideLogTextBufferBytes = 32768;
    static constexpr int64_t kResendWindowMs = 180000;
    static constexpr int kConnectTimeoutMs = 30000;
    static constexpr int kPollBudgetMs = 50;

    // connectionFactory, when given, makes the transport's connections (a test's stand-in).
    NetworkLogClient(NetworkLogListener* listener, int queueCapacity,
                     UdpConnectionFactory* connectionFactory = nullptr);
    ~NetworkLogClient() override;
    NetworkLogClient(const NetworkLogClient&) = delete;
    NetworkLogClient& operator=(const NetworkLogClient&) = delete;

    // The transport parameters of the client's manager. Unbuffered turns off the batching of small packets.
    static UdpManager::Params TransportParams(bool unbuffered);

    // Drops any current connection and its manager, then opens a new connection to host:port (a dotted
    // address or a name) on a new manager. Texts longer than 255 characters are cut. The new connection,
    // or null when none could be started.
    UdpConnection* Connect(const char* host, int port, const char* userName, const char* password,
                           const char* directory, bool unbuffered);
    // Sends the login once the connection is up, drops sent entries older than the resend window, and gives
    // the transport time.
    void Update();
    int GetStatus() const;

    // Builds and queues a log text (type 2). Bytes of the formatted text outside 32 to 127 become blanks; the
    // text is cut so that the message fits kLogTextBufferBytes.
    void LogText(const char* fileName, uint32_t tag, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void LogTextV(const char* fileName, uint32_t tag, const char* format, va_list args);
    // Builds and queues a wide log text (type 5): the NUL-terminated text unchanged, cut so that the
    // message fits kWideLogTextBufferBytes.
    void LogWideText(const char* fileName, uint32_t tag, const char16_t* text);
    // Send at once, only while connected and accepted; never queued.
    void SendCodedText(uint8_t value, const char* text);
    void SendSignal();

    // Between these, log texts collect in one group packet, queued as one entry by EndBatch.
    void BeginBatch();
    void EndBatch();

    // Queues a packet (taking a reference), dropping the oldest entry when full; sends it when accepted.
    void Enqueue(PacketObject* packet);
    // Stamps every queued entry with the current time and sends it again, oldest first.
    void ResendQueue();
    // A packet of the bytes, from the manager's pool when there is a manager; the caller holds a reference.
    PacketObject* CreatePacket(const void* bytes, int length);
    // Gives the transport time until the queue is empty and nothing is pending, the connection is neither
    // connecting nor connected, or the milliseconds have passed on the transport clock.
    void Flush(int milliseconds);
    // Disconnects at once and releases the connection and the manager; the queue is kept.
    void Disconnect();

    // Zeroes the record, fills it from the connection and the manager, then clears the manager's figures.
    void GetStatistics(NetworkLogStatistics& out);

    // One application packet from the server. Packets too short for their fields are dropped.
    void OnPacket(UdpConnection* connection, const uint8_t* data, int length);
    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override
    {
        OnPacket(connection, data, length);
    }

    UdpManager* GetManager() const { return m_manager; }
    UdpConnection* GetConnection() const { return m_connection; }
    bool IsAccepted() const { return m_accepted; }
    int QueuedCount() const { return m_count; }
    uint32_t NextSequenceNumber() const { return m_nextSequence; }

private:
    struct Entry {
        PacketObject* packet = nullptr;
        uint64_t sendTime = 0; // transport clock; 0 while not sent
    };

    void SendLogin();
    // Hands a finished message to the open batch or to the queue.
    void Submit(const uint8_t* message, int length);
    void DropOldest();
    // Drops sent entries older than the resend window from the front of the queue.
    void DropExpired();
    Entry& At(int index) { return m_queue[size_t((m_head + index) % m_capacity)]; }
    void WipeTexts();

    NetworkLogListener* m_listener;
    UdpConnectionFactory* m_connectionFactory;
    UdpManager* m_manager = nullptr;
    bool m_accepted = false;
    bool m_loginSent = false;
    UdpConnection* m_connection = nullptr;
    char m_userName[kTextArrayBytes] = {};
    char m_password[kTextArrayBytes] = {};
    char m_directory[kTextArrayBytes] = {};
    GroupPacketObject* m_batch = nullptr;
    uint32_t m_startTime;
    uint32_t m_nextSequence = 1;
    std::vector<Entry> m_queue;
    int m_capacity;
    int m_count = 0;
    int m_head = 0;
};
