// The datagram socket over POSIX sockets, with ICMP port-unreachable reports read from the error queue.
#include "platform/net/UdpSocket.h"

#include "platform/sys/Clock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// Wraps one UDP socket so that sending and receiving never wait and ICMP port-unreachable reports
// come back as receive results. Open must succeed before the other calls have a descriptor to work
// on. Sends and receives meet in m_errorQueued: a send that fails with a network error sets it,
// and the receive calls then look in the socket's error queue through TakePortUnreachable, which
// clears it once that queue has nothing left. The batch calls follow the single ones but hand the
// kernel up to kMostInBatch datagrams at a time. System errors are kept in m_lastError, because
// later system calls can overwrite errno.
sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    // The address is already in network byte order and is stored as it is; only the port is
    // converted, here and wherever a port is read back.
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}

// Error-queue entries read per call at most; each read removes one.
constexpr int kErrorQueueReads = 16;

// The arrival stamp of a received message (the system's real-time clock) moved onto the monotonic clock by
// its age; 0 without one.
uint64_t ArrivalNs(msghdr& message)
{
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr; part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        // Copied out instead of read through a cast pointer, since the control data is raw bytes.
        std::memcpy(&stamp, CMSG_DATA(part), sizeof(stamp));
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Seconds and nanoseconds are subtracted apart, so the second part may be negative: a
        // stamp of 10.9 s read at 11.1 s gives 1000000000 - 800000000 = 200000000 ns.
        const int64_t ageNs = (int64_t(now.tv_sec) - int64_t(stamp.tv_sec)) * 1000000000 +
                              (int64_t(now.tv_nsec) - int64_t(stamp.tv_nsec));
        // The age must also be smaller than the monotonic time itself, or the unsigned subtraction
        // would wrap to a huge value.
        const uint64_t monotonic = MonotonicNs();
        // A real-time clock set back since the arrival gives a negative age: count it as just arrived.
        return ageNs > 0 && uint64_t(ageNs) < monotonic ? monotonic - uint64_t(ageNs) : monotonic;
    }
    return 0;
}

} // namespace

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Open()
{
    // Opening again drops the earlier descriptor first, so it does not leak.
    Close();
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec.
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_lastError = errno;
        return false;
    }
    int on = 1;
    // A refusal here does not fail Open: the socket still carries datagrams, and only LastError
    // tells of it.
    if (::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof(on)) != 0)
        m_lastError = errno;
    return true;
}

void UdpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // The -1 makes a second Close, or the destructor after a Close, do nothing.
        m_fd = -1;
    }
}

bool UdpSocket::SetNonBlocking()
{
    // The present flags are read first so that adding O_NONBLOCK keeps the others. The sends and
    // reads in this class pass MSG_DONTWAIT themselves and do not depend on this setting.
    const int flags = ::fcntl(m_fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool UdpSocket::SetArrivalTimes(bool on)
{
    const int value = on ? 1 : 0;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &value, sizeof(value)) != 0) {
        m_lastError = errno;
        return false;
    }
    // Set only after the system agreed, since ReceiveFrom uses it to decide whether to provide
    // control space and look for a stamp.
    m_arrivalTimes = on;
    return true;
}

bool UdpSocket::SetSendBuffer(int bytes)
{
    // Linux limits the request to a system maximum without failing, so true does not prove that
    // the full size was granted.
    if (::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool UdpSocket::SetReceiveBuffer(int bytes)
{
    // The same silent limit applies here. Datagrams that arrive while this buffer is full are
    // dropped by the kernel.
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

int UdpSocket::GetTtl() const
{
    int ttl = 0;
    socklen_t size = sizeof(ttl);
    if (::getsockopt(m_fd, IPPROTO_IP, IP_TTL, &ttl, &size) != 0) {
        m_lastError = errno;
        return -1;
    }
    return ttl;
}

bool UdpSocket::SetTtl(int ttl)
{
    // Linux refuses values outside 1 to 255, apart from -1, which restores the default.
    if (::setsockopt(m_fd, IPPROTO_IP, IP_TTL, &ttl, sizeof(ttl)) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool UdpSocket::Bind(uint32_t address, uint16_t port)
{
    const sockaddr_in local = MakeAddress(address, port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

// A result of 0 has two meanings: the query failed, or the socket is not bound to one particular
// address.
uint32_t UdpSocket::LocalAddress() const
{
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return local.sin_addr.s_addr;
}

// After a Bind to port 0 this gives the port the system picked. 0 means the query failed or no
// port is bound yet.
uint16_t UdpSocket::LocalPort() const
{
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

bool UdpSocket::SendTo(const void* data, int length, uint32_t address, uint16_t port)
{
    if (m_fd < 0 || length < 0)
        return false;
    const sockaddr_in destination = MakeAddress(address, port);
    // A pending ICMP report makes the next send fail once with it (the report itself stays in the error
    // queue for ReceiveFrom); that send is tried again. EINTR is retried as well.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t sent = ::sendto(m_fd, data, static_cast<size_t>(length), MSG_DONTWAIT,
                                      reinterpret_cast<const sockaddr*>(&destination), sizeof(destination));
        // A datagram goes out whole or not at all, so there is no partial send to continue; 0 is
        // the success of an empty datagram.
        if (sent >= 0)
            return true;
        m_lastError = errno;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)
            return true;
        // Errors such as EMSGSIZE would only repeat, so they end the call at once; those named
        // here are worth another attempt.
        if (errno != EINTR && errno != ECONNREFUSED && errno != EHOSTUNREACH && errno != ENETUNREACH)
            return false;
        // Tells the next receive to look in the error queue. A missing route can give the same
        // codes with no report queued; TakePortUnreachable then finds nothing and clears the flag.
        if (errno != EINTR)
            m_errorQueued = true;
    }
    return false;
}

UdpReceiveResult UdpSocket::ReceiveFrom(void* buffer, int capacity)
{
    UdpReceiveResult result;
    if (m_fd < 0 || capacity < 0) {
        result.kind = UdpReceiveResult::Error;
        return result;
    }
    for (;;) {
        // The message header is built anew on each pass because recvmsg writes the sizes it used
        // back into it.
        sockaddr_in from{};
        iovec part{buffer, static_cast<size_t>(capacity)};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof(from);
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // Room for exactly one timestamp message, aligned because the CMSG macros read it as
        // cmsghdr.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        if (m_arrivalTimes) {
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
        }
        // With MSG_TRUNC the call returns the datagram's real length even when the buffer took less.
        const ssize_t received = ::recvmsg(m_fd, &message, MSG_DONTWAIT | MSG_TRUNC);
        if (received >= 0) {
            result.kind = UdpReceiveResult::Datagram;
            // With a capacity of 100 and a datagram of 150 bytes, received is 150: the result is
            // Truncated with length 150, though only 100 bytes were written to the buffer.
            if ((message.msg_flags & MSG_TRUNC) || received > capacity) {
                result.kind = UdpReceiveResult::Truncated;
                m_lastError = EMSGSIZE;
            }
            result.length = static_cast<int>(received);
            result.address = from.sin_addr.s_addr;
            result.port = ntohs(from.sin_port);
            if (m_arrivalTimes)
                result.arrivalNs = ArrivalNs(message);
            return result;
        }
        // Saved before TakePortUnreachable runs, whose own recvmsg may change errno; the result
        // kind below is chosen from this copy.
        m_lastError = errno;
        if (errno == EINTR)
            continue;
        // An ICMP report may be queued whether the read failed with it or a send consumed it earlier; a plain
        // empty read looks at the error queue only after a send did.
        const bool empty = m_lastError == EAGAIN || m_lastError == EWOULDBLOCK;
        // Skipping the error queue on an ordinary empty read saves a second system call each time
        // a caller polls an idle socket.
        if ((!empty || m_errorQueued) && TakePortUnreachable(result))
            return result;
        result.kind = (m_lastError == EAGAIN || m_lastError == EWOULDBLOCK) ? UdpReceiveResult::WouldBlock
                                                                            : UdpReceiveResult::Error;
        return result;
    }
}

void UdpSocket::SendMany(const UdpOutgoing* datagrams, int count)
{
    if (m_fd < 0)
        return;
    // The headers hold pointers into the two arrays below, so all three must stay in place until
    // sendmmsg returns.
    mmsghdr messages[kMostInBatch];
    sockaddr_in destinations[kMostInBatch];
    iovec parts[kMostInBatch];
    for (int first = 0; first < count; first += kMostInBatch) {
        // A count of 150 goes out as batches of 64, 64 and 22.
        const int batch = std::min(count - first, kMostInBatch);
        for (int i = 0; i < batch; ++i) {
            const UdpOutgoing& datagram = datagrams[first + i];
            destinations[i] = MakeAddress(datagram.address, datagram.port);
            // The cast is needed only because iovec has no const form; sending does not write to
            // the data.
            parts[i] = {const_cast<void*>(datagram.data), static_cast<size_t>(std::max(datagram.length, 0))};
            messages[i] = {};
            messages[i].msg_hdr.msg_name = &destinations[i];
            messages[i].msg_hdr.msg_namelen = sizeof(destinations[i]);
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        // As SendTo: a full buffer loses the datagram it refused, a pending ICMP report makes a send fail
        // once (it is tried again), and any other failure skips that datagram.
        int at = 0, attempts = 0;
        while (at < batch) {
            // The kernel may take only the first part of the batch. It returns an error only when
            // the first message offered failed, so errno here belongs to messages[at].
            const int sent = ::sendmmsg(m_fd, messages + at, unsigned(batch - at), MSG_DONTWAIT);
            if (sent > 0) {
                at += sent;
                attempts = 0;
                continue;
            }
            m_lastError = errno;
            if (errno == EINTR)
                continue;
            const bool reported = errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH;
            if (reported)
                m_errorQueued = true;
            // The third report in a row for the same datagram falls through and skips it, so
            // repeated reports cannot hold up the rest of the batch.
            if (reported && ++attempts < 3)
                continue;
            ++at;
            attempts = 0;
        }
    }
}

int UdpSocket::ReceiveMany(void* const* buffers, int capacity, UdpReceiveResult* results, int count)
{
    // The clamp keeps the fixed arrays below large enough. A caller that offers more buffers gets
    // the rest with another call.
    count = std::min(count, kMostInBatch);
    if (m_fd < 0 || capacity < 0 || count <= 0)
        return 0;
    // A queued report is read the one way ReceiveFrom reads it.
    if (count == 1 || m_errorQueued) {
        results[0] = ReceiveFrom(buffers[0], capacity);
        return results[0].kind == UdpReceiveResult::WouldBlock ? 0 : 1;
    }
    mmsghdr messages[kMostInBatch];
    sockaddr_in senders[kMostInBatch];
    iovec parts[kMostInBatch];
    for (int i = 0; i < count; ++i) {
        senders[i] = {};
        parts[i] = {buffers[i], static_cast<size_t>(capacity)};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &senders[i];
        messages[i].msg_hdr.msg_namelen = sizeof(senders[i]);
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (;;) {
        // With MSG_TRUNC each length is the datagram's real one even when its buffer took less.
        const int received = ::recvmmsg(m_fd, messages, unsigned(count), MSG_DONTWAIT | MSG_TRUNC, nullptr);
        if (received >= 0) {
            for (int i = 0; i < received; ++i) {
                const msghdr& header = messages[i].msg_hdr;
                UdpReceiveResult& result = results[i];
                result.kind = UdpReceiveResult::Datagram;
                if ((header.msg_flags & MSG_TRUNC) || messages[i].msg_len > unsigned(capacity)) {
                    result.kind = UdpReceiveResult::Truncated;
                    m_lastError = EMSGSIZE;
                }
                result.length = static_cast<int>(messages[i].msg_len);
                result.address = senders[i].sin_addr.s_addr;
                result.port = ntohs(senders[i].sin_port);
            }
            return received;
        }
        m_lastError = errno;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        // Reset first, because TakePortUnreachable leaves arrivalNs alone and, when it finds no
        // report, the whole result.
        results[0] = UdpReceiveResult();
        if (!TakePortUnreachable(results[0]))
            results[0].kind = UdpReceiveResult::Error;
        return 1;
    }
}

bool UdpSocket::TakePortUnreachable(UdpReceiveResult& result)
{
    // The limit bounds the time spent on unrelated reports. When it is reached, m_errorQueued is
    // left as it was, so if a send had set it, the next receive goes on with the queue.
    for (int i = 0; i < kErrorQueueReads; ++i) {
        // Despite its name, this receives the destination of the datagram that caused the error,
        // not the host that reported it; that is why it can be matched to a peer.
        sockaddr_in offender{};
        // Takes the start of the returned datagram, which is not looked at, so losing what exceeds
        // 64 bytes does no harm.
        unsigned char payload[64];
        iovec part{payload, sizeof(payload)};
        alignas(cmsghdr) unsigned char control[256];
        msghdr message{};
        message.msg_name = &offender;
        message.msg_namelen = sizeof(offender);
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        // Any failure counts as an empty queue, EAGAIN being the usual one.
        if (::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            m_errorQueued = false;
            return false;
        }
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err report;
            std::memcpy(&report, CMSG_DATA(header), sizeof(report));
            // The origin test leaves out errors raised by the local system. Other ICMP errors,
            // such as host unreachable, are taken off the queue and dropped.
            if (report.ee_origin == SO_EE_ORIGIN_ICMP && report.ee_type == ICMP_DEST_UNREACH &&
                report.ee_code == ICMP_PORT_UNREACH) {
                result.kind = UdpReceiveResult::PortUnreachable;
                result.length = 0;
                result.address = offender.sin_addr.s_addr;
                result.port = ntohs(offender.sin_port);
                // Returns with the flag unchanged, since more reports may wait: each call hands
                // over one.
                return true;
            }
        }
    }
    return false;
}

int UdpSocket::PendingBytes() const
{
    if (m_fd < 0)
        return -1;
    // With MSG_TRUNC a peek returns the real length of the next datagram, so an empty datagram (0) is told
    // apart from an empty queue (EAGAIN).
    char unused;
    // A peek of zero bytes leaves the datagram queued and writes nothing to `unused`.
    const ssize_t length = ::recv(m_fd, &unused, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (length < 0) {
        m_lastError = errno;
        return -1;
    }
    return static_cast<int>(length);
}

} // namespace platform
