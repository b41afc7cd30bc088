// The datagram socket over POSIX sockets, with ICMP port-unreachable reports read from the error queue.
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}

// Error-queue entries read per call at most; each read removes one.
constexpr int kErrorQueueReads = 16;

} // namespace

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Open()
{
    Close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_lastError = errno;
        return false;
    }
    int on = 1;
    if (::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof(on)) != 0)
        m_lastError = errno;
    return true;
}

void UdpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool UdpSocket::SetNonBlocking()
{
    const int flags = ::fcntl(m_fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool UdpSocket::SetSendBuffer(int bytes)
{
    if (::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool UdpSocket::SetReceiveBuffer(int bytes)
{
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

uint32_t UdpSocket::LocalAddress() const
{
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return local.sin_addr.s_addr;
}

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
        if (sent >= 0)
            return true;
        m_lastError = errno;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)
            return true;
        if (errno != EINTR && errno != ECONNREFUSED && errno != EHOSTUNREACH && errno != ENETUNREACH)
            return false;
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
        sockaddr_in from{};
        iovec part{buffer, static_cast<size_t>(capacity)};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof(from);
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // With MSG_TRUNC the call returns the datagram's real length even when the buffer took less.
        const ssize_t received = ::recvmsg(m_fd, &message, MSG_DONTWAIT | MSG_TRUNC);
        if (received >= 0) {
            result.kind = UdpReceiveResult::Datagram;
            if ((message.msg_flags & MSG_TRUNC) || received > capacity) {
                result.kind = UdpReceiveResult::Truncated;
                m_lastError = EMSGSIZE;
            }
            result.length = static_cast<int>(received);
            result.address = from.sin_addr.s_addr;
            result.port = ntohs(from.sin_port);
            return result;
        }
        m_lastError = errno;
        if (errno == EINTR)
            continue;
        // An ICMP report may be queued whether the read failed with it or a send consumed it earlier; a plain
        // empty read looks at the error queue only after a send did.
        const bool empty = m_lastError == EAGAIN || m_lastError == EWOULDBLOCK;
        if ((!empty || m_errorQueued) && TakePortUnreachable(result))
            return result;
        result.kind = (m_lastError == EAGAIN || m_lastError == EWOULDBLOCK) ? UdpReceiveResult::WouldBlock
                                                                            : UdpReceiveResult::Error;
        return result;
    }
}

bool UdpSocket::TakePortUnreachable(UdpReceiveResult& result)
{
    for (int i = 0; i < kErrorQueueReads; ++i) {
        sockaddr_in offender{};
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
        if (::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            m_errorQueued = false;
            return false;
        }
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err report;
            std::memcpy(&report, CMSG_DATA(header), sizeof(report));
            if (report.ee_origin == SO_EE_ORIGIN_ICMP && report.ee_type == ICMP_DEST_UNREACH &&
                report.ee_code == ICMP_PORT_UNREACH) {
                result.kind = UdpReceiveResult::PortUnreachable;
                result.length = 0;
                result.address = offender.sin_addr.s_addr;
                result.port = ntohs(offender.sin_port);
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
    const ssize_t length = ::recv(m_fd, &unused, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (length < 0) {
        m_lastError = errno;
        return -1;
    }
    return static_cast<int>(length);
}

} // namespace platform
