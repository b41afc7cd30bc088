// A non-blocking IPv4 datagram socket with the operations the transport and the world pinger use.
#pragma once

#include <cstdint>

namespace platform {

// What one ReceiveFrom found.
struct UdpReceiveResult {
    enum Kind {
        Datagram,        // a datagram of `length` bytes from address:port
        WouldBlock,      // nothing to read
        PortUnreachable, // an earlier datagram to address:port reached a closed port (ICMP port unreachable)
        Truncated,       // a datagram of `length` bytes from address:port, larger than the buffer: discarded
        Error,           // any other failure
    };
    Kind kind = WouldBlock;
    int length = 0;
    uint32_t address = 0; // network byte order
    uint16_t port = 0;    // host order
    // When the datagram reached the socket, on MonotonicNs's scale; 0 unless SetArrivalTimes is on.
    uint64_t arrivalNs = 0;
};

// One datagram of a batch to send.
struct UdpOutgoing {
    const void* data = nullptr;
    int length = 0;
    uint32_t address = 0; // network byte order
    uint16_t port = 0;    // host order
};

// Port-unreachable reports are collected through the socket's error queue (IP_RECVERR), which Linux needs
// before it reports ICMP errors on a socket that is not connected. Addresses are in network byte order,
// ports in host order. Nothing here blocks except the system's own resolver elsewhere.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Creates the socket and asks for ICMP error reports; false when the system refuses a socket.
    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    bool SetNonBlocking();
    bool SetSendBuffer(int bytes);
    bool SetReceiveBuffer(int bytes);
    // Asks the system to stamp each datagram with the time it arrived, which ReceiveFrom then reports:
    // a round trip measured with it does not include the time the datagram waited to be read.
    bool SetArrivalTimes(bool on);
    // The time-to-live of sent datagrams, or -1 when it cannot be read.
    int GetTtl() const;
    bool SetTtl(int ttl);

    // Binds to address:port; address 0 means every local address, port 0 a port the system picks.
    bool Bind(uint32_t address, uint16_t port);
    uint32_t LocalAddress() const;
    uint16_t LocalPort() const;

    // Sends one datagram. A full send buffer counts as sent and lost (true); other failures return false.
    bool SendTo(const void* data, int length, uint32_t address, uint16_t port);

    // Reads one datagram into buffer (at most capacity bytes) without waiting.
    UdpReceiveResult ReceiveFrom(void* buffer, int capacity);

    // The most datagrams one call of the two below takes.
    static constexpr int kMostInBatch = 64;
    // Sends count datagrams in order with as few system calls as the system allows, each as SendTo would.
    void SendMany(const UdpOutgoing* datagrams, int count);
    // Reads up to count waiting datagrams (at most kMostInBatch), the i-th into buffers[i] (capacity bytes
    // each), without waiting; results[i] tells what the i-th read found, as ReceiveFrom would. Returns how
    // many were read: 0 when nothing waits. A port-unreachable report or a failure comes alone, as the only
    // result.
    int ReceiveMany(void* const* buffers, int capacity, UdpReceiveResult* results, int count);

    // Length of the next queued datagram (0 for an empty one), or -1 when none is queued.
    int PendingBytes() const;

    // The system error of the last failed call (errno).
    int LastError() const { return m_lastError; }
    // The descriptor, for waiting on the socket with poll.
    int Handle() const { return m_fd; }

private:
    // Reads the error queue; true when it held a port-unreachable report, whose destination is filled in.
    // Clears m_errorQueued once the queue is empty.
    bool TakePortUnreachable(UdpReceiveResult& result);

    int m_fd = -1;
    mutable int m_lastError = 0;
    bool m_errorQueued = false; // a send failed with an ICMP report, which waits in the error queue
    bool m_arrivalTimes = false;
};

} // namespace platform
