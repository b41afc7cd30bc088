// The program's fatal error as a player meets it: the world server names a map the client does not have,
// and the map load ends the program through its fatal error. Headless that ends it at once; with its window
// on an X server of the test's own (Xvfb) the fatal dialog waits for the player, and a SIGTERM meanwhile
// takes the dialog away and ends the program at once, with the exit code it has headless. "At once" is told
// from waiting for the player by a generous bound: a busy machine may take seconds to end a process, while a
// program that waits for its player never ends.
//
// The fatal error ends the process, so each run is a child of the test: this test program started anew with
// the same test alone, which runs the program with SIGTERM and SIGINT handled as its entry handles them. A
// fork of this process would not do: after other tests it holds threads (the sound library's among them)
// whose locks a fork may copy held, and the child's program then never starts.
#include "support/WorldServerTest.h"

#include "platform/sys/TerminationSignal.h"
#include "testkit/XvfbDisplay.h"
#include "testkit/XvfbInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string kToken = "e2e-token-fatal-dialog-012345678";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// How long a prompt end may take on the busiest machine.
constexpr int kPromptEndMs = 30000;
// The exit code of a child whose run came back: the fatal error never came.
constexpr int kNoFatalError = 99;
constexpr const char* kFatalTitle = "Fatal Application Error";
// Set in the child's environment: "headless" or "windowed", the way the child runs the program.
constexpr const char* kChildRun = "VL_FATAL_DIALOG_CHILD_RUN";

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

    // In the child started by StartChild: runs the program into the world (the fatal error ends the
    // process) and true; false in the test's own process.
    bool RunAsChild()
    {
        const char* run = std::getenv(kChildRun);
        if (run == nullptr)
            return false;
        client.headless = std::string(run) != "windowed";
        platform::InstallTerminationHandler();
        RunInWorld(
            entry, {}, [](testkit::StepTrace&) {}, kMaxFrames, kFrameMs);
        _exit(kNoFatalError);
    }

    // Starts this test alone in a new process of this program, which runs into the world headless or in
    // a window on the display DISPLAY names; its process id, -1 when it could not start. The child's
    // temporary files go into this test's folder, which goes with the test: the child ends without
    // removing its own.
    pid_t StartChild(bool windowed)
    {
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter =
            std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name();
        const std::string childTemp = client.dir.File("child");
        std::filesystem::create_directory(childTemp);
        const char* temp = std::getenv("TMPDIR");
        const std::optional<std::string> savedTemp = temp ? std::optional<std::string>(temp) : std::nullopt;
        setenv("TMPDIR", childTemp.c_str(), 1);
        setenv(kChildRun, windowed ? "windowed" : "headless", 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's own test report would only repeat this test's name in the log.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char program[] = "/proc/self/exe";
        char* const argv[] = {program, const_cast<char*>(filter.c_str()), nullptr};
        // The child runs its one test whatever shard of the program this run is: the shard variables stay
        // here (the child's only test would fall outside every shard but the first, and it would run none).
        std::vector<char*> env;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string_view entry(*variable);
            if (!entry.starts_with("GTEST_TOTAL_SHARDS=") && !entry.starts_with("GTEST_SHARD_INDEX=") &&
                !entry.starts_with("GTEST_SHARD_STATUS_FILE="))
                env.push_back(*variable);
        }
        env.push_back(nullptr);
        pid_t child = -1;
        if (posix_spawn(&child, program, &actions, nullptr, argv, env.data()) != 0)
            child = -1;
        posix_spawn_file_actions_destroy(&actions);
        unsetenv(kChildRun);
        if (savedTemp)
            setenv("TMPDIR", savedTemp->c_str(), 1);
        else
            unsetenv("TMPDIR");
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
    if (RunAsChild())
        return;
    const pid_t child = StartChild(false);
    ASSERT_GT(child, 0);
    EXPECT_EQ(AwaitExit(child, 60000), 1);
}

TEST_F(FatalDialogOnXvfbTest, WindowedTheFatalDialogEndsAtSigtermWithTheSameCode)
{
    if (RunAsChild())
        return;
    testkit::XvfbDisplay xvfb;
    if (xvfb.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    // The child's display.
    testkit::XvfbVideo video(xvfb.Name());
    testkit::DialogAnswerer player(xvfb.Name());

    const pid_t child = StartChild(true);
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
    const int code = AwaitExit(child, kPromptEndMs);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    EXPECT_EQ(code, 1) << "ended after " << took.count() << " ms";
    EXPECT_TRUE(player.Await(kFatalTitle, false, kPromptEndMs)) << "the dialog is gone with it";
}

} // namespace
