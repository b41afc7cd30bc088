// Datagram socket on 127.0.0.1: exchange, batches, empty reads, port-unreachable reports, truncation, address
// helpers.
#include "platform/net/UdpSocket.h"
#include "platform/net/IPv4Address.h"
#include "platform/sys/Clock.h"
#include "testkit/ArrivalStamps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <poll.h>

using platform::UdpReceiveResult;
using platform::UdpSocket;

namespace {

// Binding to port 0 lets the system pick a free port, which LocalPort then tells, so tests need no
// fixed port numbers. A failed ASSERT leaves only this helper, not the test that called it.
void OpenOnLoopback(UdpSocket& socket)
{
    ASSERT_TRUE(socket.Open());
    ASSERT_TRUE(socket.SetNonBlocking());
    ASSERT_TRUE(socket.Bind(platform::LoopbackIPv4(), 0));
    ASSERT_NE(socket.LocalPort(), 0);
}

// Waits (bounded) until the socket has something to read or an error report queued.
bool WaitReadable(const UdpSocket& socket)
{
    // Poll reports an error condition even though only POLLIN is asked for, which is how a queued
    // port-unreachable report ends the wait.
    pollfd entry{socket.Handle(), POLLIN, 0};
    return ::poll(&entry, 1, 2000) > 0;
}

} // namespace

TEST(UdpSocket, ExchangesDatagramsIncludingEmptyOnes)
{
    UdpSocket a, b;
    OpenOnLoopback(a);
    OpenOnLoopback(b);
    EXPECT_EQ(a.LocalAddress(), platform::LoopbackIPv4());

    uint8_t buffer[64];
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof(buffer)).kind, UdpReceiveResult::WouldBlock);
    // With nothing queued the answer is -1, because 0 has to mean a waiting datagram without any
    // bytes.
    EXPECT_EQ(b.PendingBytes(), -1);

    // The length is passed apart from the bytes, so the leading zero byte is sent like the others.
    ASSERT_TRUE(a.SendTo("\x00\x1d", 2, platform::LoopbackIPv4(), b.LocalPort()));
    ASSERT_TRUE(a.SendTo("", 0, platform::LoopbackIPv4(), b.LocalPort()));
    ASSERT_TRUE(WaitReadable(b));
    EXPECT_EQ(b.PendingBytes(), 2);
    UdpReceiveResult first = b.ReceiveFrom(buffer, sizeof(buffer));
    ASSERT_EQ(first.kind, UdpReceiveResult::Datagram);
    EXPECT_EQ(first.length, 2);
    EXPECT_EQ(std::memcmp(buffer, "\x00\x1d", 2), 0);
    EXPECT_EQ(first.address, platform::LoopbackIPv4());
    EXPECT_EQ(first.port, a.LocalPort());

    ASSERT_TRUE(WaitReadable(b));
    EXPECT_EQ(b.PendingBytes(), 0); // an empty datagram is pending, not an empty queue
    UdpReceiveResult second = b.ReceiveFrom(buffer, sizeof(buffer));
    EXPECT_EQ(second.kind, UdpReceiveResult::Datagram);
    EXPECT_EQ(second.length, 0);
}

TEST(UdpSocket, OversizedDatagramIsReportedTruncatedWithItsSenderAndDiscarded)
{
    UdpSocket a, b;
    OpenOnLoopback(a);
    OpenOnLoopback(b);
    uint8_t big[100] = {1, 2, 3};
    ASSERT_TRUE(a.SendTo(big, sizeof(big), platform::LoopbackIPv4(), b.LocalPort()));
    // The short datagram behind the big one shows that the unread 90 bytes are dropped: the next
    // read must give 3 bytes, not the rest of the first.
    ASSERT_TRUE(a.SendTo(big, 3, platform::LoopbackIPv4(), b.LocalPort()));
    ASSERT_TRUE(WaitReadable(b));
    uint8_t buffer[10];
    const UdpReceiveResult truncated = b.ReceiveFrom(buffer, sizeof(buffer));
    EXPECT_EQ(truncated.kind, UdpReceiveResult::Truncated);
    EXPECT_EQ(truncated.length, 100) << "the datagram's real length";
    EXPECT_EQ(truncated.address, platform::LoopbackIPv4());
    EXPECT_EQ(truncated.port, a.LocalPort());
    ASSERT_TRUE(WaitReadable(b));
    UdpReceiveResult next = b.ReceiveFrom(buffer, sizeof(buffer));
    EXPECT_EQ(next.kind, UdpReceiveResult::Datagram);
    EXPECT_EQ(next.length, 3);
}

TEST(UdpSocket, ReportsPortUnreachableWithTheDestination)
{
    UdpSocket a;
    OpenOnLoopback(a);
    uint16_t closedPort;
    {
        // The inner scope ends this socket's life, which leaves a port number that was just in use
        // and now has no listener.
        UdpSocket gone;
        OpenOnLoopback(gone);
        closedPort = gone.LocalPort();
    }
    ASSERT_TRUE(a.SendTo("x", 1, platform::LoopbackIPv4(), closedPort));
    // The send itself succeeds; the refusal comes back later as an error queued on the sender, so
    // it is the sender that is waited on.
    ASSERT_TRUE(WaitReadable(a));
    uint8_t buffer[16];
    UdpReceiveResult report = a.ReceiveFrom(buffer, sizeof(buffer));
    ASSERT_EQ(report.kind, UdpReceiveResult::PortUnreachable);
    EXPECT_EQ(report.address, platform::LoopbackIPv4());
    EXPECT_EQ(report.port, closedPort);
    // A report is handed out once and then gone.
    EXPECT_EQ(a.ReceiveFrom(buffer, sizeof(buffer)).kind, UdpReceiveResult::WouldBlock);

    // A send that the report makes fail once leaves it for the next read.
    UdpSocket b;
    OpenOnLoopback(b);
    ASSERT_TRUE(a.SendTo("y", 1, platform::LoopbackIPv4(), closedPort));
    ASSERT_TRUE(WaitReadable(a));
    // The report for "y" is already queued when "z" goes out. The send must still return true and
    // reach b, and a must afterwards read exactly one report, then WouldBlock.
    ASSERT_TRUE(a.SendTo("z", 1, platform::LoopbackIPv4(), b.LocalPort()));
    ASSERT_TRUE(WaitReadable(b));
    EXPECT_EQ(a.ReceiveFrom(buffer, sizeof(buffer)).kind, UdpReceiveResult::PortUnreachable);
    EXPECT_EQ(a.ReceiveFrom(buffer, sizeof(buffer)).kind, UdpReceiveResult::WouldBlock);
}

TEST(UdpSocket, SendsAndReadsBatchesInOrderWithTruncationAndReports)
{
    UdpSocket a, b;
    OpenOnLoopback(a);
    OpenOnLoopback(b);
    uint8_t bytes[70][40];
    platform::UdpOutgoing out[70];
    for (int i = 0; i < 70; ++i) {
        // Every byte of a datagram holds its index, so its first byte identifies it even when the
        // rest is cut off. Lengths run from 1 to 20, for example 6 for index 25, and only index 5,
        // with 40 bytes, exceeds the 30-byte buffers.
        std::memset(bytes[i], i, sizeof(bytes[i]));
        // The sixth is longer than the reading buffers take.
        out[i] = {bytes[i], i == 5 ? 40 : 1 + i % 20, platform::LoopbackIPv4(), b.LocalPort()};
    }
    a.SendMany(out, 70); // more than one call takes
    ASSERT_TRUE(WaitReadable(b));

    uint8_t buffers[UdpSocket::kMostInBatch][30];
    void* into[UdpSocket::kMostInBatch];
    for (int i = 0; i < UdpSocket::kMostInBatch; ++i)
        into[i] = buffers[i];
    UdpReceiveResult results[UdpSocket::kMostInBatch];
    int next = 0;
    // One call may return fewer datagrams than are waiting, so reading goes on until all 70 are
    // in; the limit of ten rounds keeps a lost datagram from looping without end.
    for (int round = 0; round < 10 && next < 70; ++round) {
        ASSERT_TRUE(WaitReadable(b));
        // Asks for 100 although the arrays hold kMostInBatch entries: the call has to cap the
        // count itself, or it would write past them.
        const int read = b.ReceiveMany(into, 30, results, 100);
        ASSERT_GT(read, 0);
        ASSERT_LE(read, UdpSocket::kMostInBatch);
        // The index i starts again with each batch, since the buffers are reused, while next
        // counts across batches and so checks the order of the whole run.
        for (int i = 0; i < read; ++i, ++next) {
            SCOPED_TRACE(next);
            EXPECT_EQ(results[i].kind, next == 5 ? UdpReceiveResult::Truncated : UdpReceiveResult::Datagram);
            EXPECT_EQ(results[i].length, out[next].length) << "the datagram's real length";
            EXPECT_EQ(results[i].port, a.LocalPort());
            EXPECT_EQ(buffers[i][0], uint8_t(next));
        }
    }
    EXPECT_EQ(next, 70);
    EXPECT_EQ(b.ReceiveMany(into, 30, results, 8), 0) << "nothing waits";

    // A port-unreachable report comes alone, with its destination.
    uint16_t closedPort;
    {
        UdpSocket gone;
        OpenOnLoopback(gone);
        closedPort = gone.LocalPort();
    }
    const platform::UdpOutgoing lost = {"x", 1, platform::LoopbackIPv4(), closedPort};
    a.SendMany(&lost, 1);
    ASSERT_TRUE(WaitReadable(a));
    // Room for eight is offered, yet the report makes up a batch of one.
    ASSERT_EQ(a.ReceiveMany(into, 30, results, 8), 1);
    EXPECT_EQ(results[0].kind, UdpReceiveResult::PortUnreachable);
    EXPECT_EQ(results[0].port, closedPort);
    EXPECT_EQ(a.ReceiveMany(into, 30, results, 8), 0);
}

TEST(UdpSocket, ArrivalTimesTellWhenADatagramCameNotWhenItWasRead)
{
    UdpSocket a, b;
    OpenOnLoopback(a);
    OpenOnLoopback(b);
    uint8_t buffer[16];
    ASSERT_TRUE(a.SendTo("x", 1, platform::LoopbackIPv4(), b.LocalPort()));
    ASSERT_TRUE(WaitReadable(b));
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof(buffer)).arrivalNs, 0u) << "not asked for";

    ASSERT_TRUE(b.SetArrivalTimes(true));
    ASSERT_TRUE(testkit::WaitForArrivalStamps());
    // Taken before the send, as readAt is taken after the read, so the two times enclose the
    // arrival.
    const uint64_t sent = platform::MonotonicNs();
    ASSERT_TRUE(a.SendTo("y", 1, platform::LoopbackIPv4(), b.LocalPort()));
    ASSERT_TRUE(WaitReadable(b));
    platform::SleepMs(60); // the datagram waits in the socket
    const UdpReceiveResult read = b.ReceiveFrom(buffer, sizeof(buffer));
    const uint64_t readAt = platform::MonotonicNs();
    ASSERT_EQ(read.kind, UdpReceiveResult::Datagram);
    // Stamped on arrival, within a few milliseconds of the send; the wait before the read is not in it.
    EXPECT_GE(read.arrivalNs + 2000000, sent);
    // The datagram waited at least 60 ms, so its stamp must lie 50 ms or more before the read,
    // which leaves about 10 ms for a late arrival. A stamp made at the read would fail here.
    EXPECT_LE(read.arrivalNs + 50000000, readAt);
}

TEST(UdpSocket, TimeToLiveCanBeChangedAndRestored)
{
    UdpSocket a;
    OpenOnLoopback(a);
    const int original = a.GetTtl();
    ASSERT_GT(original, 0);
    ASSERT_TRUE(a.SetTtl(5));
    EXPECT_EQ(a.GetTtl(), 5);
    ASSERT_TRUE(a.SetTtl(original));
    EXPECT_EQ(a.GetTtl(), original);
}

TEST(UdpSocket, BindingAPortInUseFails)
{
    UdpSocket a, b;
    OpenOnLoopback(a);
    // Opened without the helper, which would bind it to a free port of its own.
    ASSERT_TRUE(b.Open());
    EXPECT_FALSE(b.Bind(platform::LoopbackIPv4(), a.LocalPort()));
    EXPECT_NE(b.LastError(), 0);
}

TEST(IPv4Address, ParsesFormatsAndResolves)
{
    // The invalid texts cover too few parts, a part above 255, trailing characters, an empty text
    // and a host name, which the dotted parser must not look up.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"127.0.0.1", true},  {"255.255.255.255", true}, {"0.0.0.0", true}, {"1.2.3", false},
                 {"256.1.1.1", false}, {"1.2.3.4x", false},       {"", false},       {"host.name", false}};
    for (const Case& c : cases) {
        auto parsed = platform::ParseDottedIPv4(c.text);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            // The round trip gives back the same text because the valid cases are written without
            // leading zeros.
            EXPECT_EQ(platform::FormatDottedIPv4(*parsed), c.text);
        }
    }
    EXPECT_EQ(platform::ParseDottedIPv4("127.0.0.1"), platform::LoopbackIPv4());
    // Resolving takes names as well as dotted text, and this one relies on the machine mapping
    // localhost to 127.0.0.1.
    EXPECT_EQ(platform::ResolveHostIPv4("localhost"), platform::LoopbackIPv4());
    EXPECT_FALSE(platform::ResolveHostIPv4("").has_value());
}
