// The program's fatal error as a player meets it: the world server names a map the client does not have,
// and the map load ends the program through its fatal error. Headless that ends it at once; with its window
// on an X server of the test's own (Xvfb) the fatal dialog waits for the player, and a SIGTERM meanwhile
// takes the dialog away and ends the program within two seconds, with the exit code it has headless.
//
// The fatal error ends the process, so each run is a child of the test: the program runs in a fork of this
// process, with SIGTERM and SIGINT handled as its entry handles them.
#include "support/WorldServerTest.h"

#include "platform/sys/TerminationSignal.h"
#include "testkit/XvfbDisplay.h"
#include "testkit/XvfbInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kToken = "e2e-token-fatal-dialog-012345678";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// The exit code of a child whose run came back: the fatal error never came.
constexpr int kNoFatalError = 99;
constexpr const char* kFatalTitle = "Fatal Application Error";

class FatalDialogOnXvfbTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, {40.0f, 40.0f, 2.0f});
        ASSERT_FALSE(entry.createRecords.empty());
        // Shipped under no name: the map load cannot find its contents.
        entry.map = entry.zone = "map99";
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }

    // Starts the program in a child that runs into the world; its process id.
    pid_t StartChild()
    {
        const pid_t child = fork();
        if (child == 0) {
            platform::InstallTerminationHandler();
            RunInWorld(
                entry, {}, [](testkit::StepTrace&) {}, kMaxFrames, kFrameMs);
            _exit(kNoFatalError);
        }
        return child;
    }

    // Waits up to timeoutMs for the child to end; its exit code, -1 when it did not end in time (it is
    // killed then) or ended by a signal.
    static int AwaitExit(pid_t child, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Entry entry;
};

TEST_F(FatalDialogOnXvfbTest, HeadlessTheMissingMapEndsTheProgramAtOnceWithCode1)
{
    const pid_t child = StartChild();
    ASSERT_GT(child, 0);
    EXPECT_EQ(AwaitExit(child, 60000), 1);
}

TEST_F(FatalDialogOnXvfbTest, WindowedTheFatalDialogEndsWithinTwoSecondsOfSigtermWithTheSameCode)
{
    testkit::XvfbDisplay xvfb;
    if (xvfb.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    testkit::XvfbVideo video(xvfb.Name());
    client.headless = false;
    // Opened before the child starts: its dialog comes from a fork of a fork of this process.
    testkit::DialogAnswerer player(xvfb.Name());

    const pid_t child = StartChild();
    ASSERT_GT(child, 0);
    const bool shown = player.Await(kFatalTitle, true, 60000);
    if (!shown) {
        const int code = AwaitExit(child, 0);
        FAIL() << "no fatal dialog appeared; the program ended with " << code;
    }
    // Left for a moment: the dialog waits for the player, and the program with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the program waits while its dialog is up";

    const auto signalled = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    const int code = AwaitExit(child, 2000);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    EXPECT_EQ(code, 1) << "ended after " << took.count() << " ms";
    EXPECT_TRUE(player.Await(kFatalTitle, false, 2000)) << "the dialog is gone with it";
}

} // namespace
