// Probing loopback datagrams until their arrival stamps come on.
#include "testkit/ArrivalStamps.h"

#include "platform/net/IPv4Address.h"
#include "platform/net/UdpSocket.h"
#include "platform/sys/Clock.h"

#include <cstdint>

namespace testkit {

bool WaitForArrivalStamps()
{
    // Each probe waits this long in the socket before it is read: a stamp older by most of it was taken on
    // arrival.
    constexpr uint32_t kWaitMs = 4;
    constexpr uint64_t kTellingNs = 2'000'000;
    constexpr int kProbes = 1000;
    platform::UdpSocket sender, receiver;
    const uint32_t loopback = platform::LoopbackIPv4();
    if (!sender.Open() || !receiver.Open() || !sender.Bind(loopback, 0) || !receiver.Bind(loopback, 0) ||
        !receiver.SetNonBlocking() || !receiver.SetArrivalTimes(true))
        return false;
    uint8_t buffer[4];
    for (int probe = 0; probe < kProbes; ++probe) {
        // A datagram to a loopback socket is in its queue when the send returns.
        if (!sender.SendTo("p", 1, loopback, receiver.LocalPort()))
            return false;
        platform::SleepMs(kWaitMs);
        const platform::UdpReceiveResult read = receiver.ReceiveFrom(buffer, sizeof(buffer));
        const uint64_t readAt = platform::MonotonicNs();
        if (read.kind == platform::UdpReceiveResult::Datagram && read.arrivalNs != 0 &&
            read.arrivalNs + kTellingNs <= readAt)
            return true;
    }
    return false;
}

} // namespace testkit
