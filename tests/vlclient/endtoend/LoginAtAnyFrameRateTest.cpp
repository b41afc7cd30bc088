// The front end keeps its time by the clock, not by frames: the program headless in this process, started
// with a login token, "-W:" and "-C:" as a deployment starts it, waits through the splash page untouched and
// reaches the loopback login server at the same time whether its frames come 10 or 60 times a second.
//
// The frame rate is the one the program's clock sees: each frame moves the injected time on by 100 ms or by
// 17 ms, as frames capped by max_frame_rate 10 and 60 do. The frames themselves are drawn as fast as the
// test runs (the harness's max_frame_rate), so that the fifteen seconds of splash take a second of the test.
#include "platform/net/IPv4Address.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/comm/LoginComm.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kToken = "e2e-token-frame-rate-0123456789a";
// Three logos of 61 fade-in ticks, 250 hold ticks and the advancing tick, each of 16 ms.
constexpr int64_t kSplashMs = 3 * (61 + 250 + 1) * 16;

// The program time, from its first frame, at which the login server has the login; -1 when it never came.
int64_t LoginTime(uint32_t frameMs)
{
    testkit::HeadlessClient client;
    EXPECT_TRUE(client.packed);
    LoginComm::ResetFailedLogins();
    WorldStatusMessage::World world;
    world.name = "alpha";
    world.need = 1;
    world.addressCount = 1;
    world.addresses[0] = {ntohl(platform::LoopbackIPv4()), client.echo.Port()};
    client.login.behaviour.worlds = {world};
    std::copy(kToken.begin(), kToken.end(), client.login.behaviour.token.begin());
    client.commandLine = "-headless -W:alpha -C:Ash";

    const int64_t start = client.clock.ticks;
    int64_t loggedInAt = -1;
    const int maxFrames = static_cast<int>(3 * kSplashMs / frameMs);
    client.Run(
        kToken,
        [&] {
            if (!client.login.Logins().empty())
                loggedInAt = client.clock.ticks - start;
            return loggedInAt >= 0;
        },
        maxFrames, frameMs);
    return loggedInAt;
}

TEST(LoginAtAnyFrameRateTest, TheLoginComesAtTheSameTimeAtTenAndAtSixtyFramesASecond)
{
    const int64_t slow = LoginTime(100);
    const int64_t fast = LoginTime(17);
    RecordProperty("login_ms_at_10_fps", std::to_string(slow));
    RecordProperty("login_ms_at_60_fps", std::to_string(fast));
    ASSERT_GT(slow, 0) << "no login at 10 frames a second";
    ASSERT_GT(fast, 0) << "no login at 60 frames a second";
    EXPECT_LE(std::llabs(slow - fast), 1000) << slow << " ms at 10 frames a second, " << fast << " ms at 60";
    // The splash page's own length, plus the frames that show the login page and connect.
    EXPECT_GE(fast, kSplashMs);
    EXPECT_LE(fast, kSplashMs + 1000);
}

} // namespace
