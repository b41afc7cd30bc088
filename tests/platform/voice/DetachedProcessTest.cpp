// Detached processes on a small shell program that writes what it was started with and sleeps; the voice
// control's opening on this platform.
#include "platform/voice/DetachedProcess.h"
#include "platform/voice/VoiceControl.h"
#include "testkit/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::voice::DetachedProcess;
using testing::ElementsAre;

// Writes its argv, its session and its standard input's target into "report" (atomically, by a rename),
// then sleeps; with "ignore" as first argument it ignores SIGTERM first.
constexpr const char* kProgram = R"(#!/bin/sh
[ "$1" = ignore ] && trap '' TERM
dir=$(dirname "$0")
{ for a in "$@"; do echo "$a"; done; cut -d' ' -f6 /proc/$$/stat; readlink /proc/$$/fd/0; } > "$dir/report.tmp"
mv "$dir/report.tmp" "$dir/report"
exec sleep 30
)";

class DetachedProcessTest : public testing::Test {
protected:
    DetachedProcessTest()
    {
        program = dir.Write("program", kProgram);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // The program's report, once it is there (at most some 30 s: a busy machine is slow to start it).
    std::vector<std::string> Report()
    {
        for (int i = 0; i < 3000 && !std::filesystem::exists(dir.File("report")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::istringstream text(dir.Read("report"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    // Reaped: no longer a child of ours, not even a zombie.
    static bool IsReaped(int pid) { return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

    testkit::TempDir dir;
    std::string program;
    std::string error;
};

TEST_F(DetachedProcessTest, StartsInItsOwnSessionAndEndsReaped)
{
    auto process = DetachedProcess::Spawn(program, {program, "/PORT=37000", "two words"}, error);
    ASSERT_NE(process, nullptr) << error;
    const int pid = process->Pid();
    // Every argument arrives as one word, untouched by a shell; the session is its own; stdin is /dev/null.
    EXPECT_THAT(Report(), ElementsAre("/PORT=37000", "two words", std::to_string(pid), "/dev/null"));
    EXPECT_TRUE(process->IsRunning());

    EXPECT_TRUE(process->Terminate());
    EXPECT_FALSE(process->IsRunning());
    EXPECT_TRUE(IsReaped(pid));
    EXPECT_TRUE(process->Terminate()) << "ending an ended process is no failure";
}

TEST_F(DetachedProcessTest, AProcessIgnoringTheRequestIsKilledAfterTheGrace)
{
    auto process = DetachedProcess::Spawn(program, {program, "ignore"}, error);
    ASSERT_NE(process, nullptr) << error;
    const int pid = process->Pid();
    ASSERT_FALSE(Report().empty()); // the trap is set
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(process->Terminate());
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(DetachedProcess::kGraceMilliseconds));
    EXPECT_TRUE(IsReaped(pid));
}

TEST_F(DetachedProcessTest, TheDestructorEndsTheProcess)
{
    auto process = DetachedProcess::Spawn(program, {program}, error);
    ASSERT_NE(process, nullptr) << error;
    const int pid = process->Pid();
    Report();
    process.reset();
    EXPECT_TRUE(IsReaped(pid));
}

TEST_F(DetachedProcessTest, OnlyAnAbsolutePathToAnExecutableFileStarts)
{
    const std::string plain = dir.Write("plain", "#!/bin/sh\n");
    std::filesystem::permissions(plain,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string relative = std::filesystem::relative(program).string();
    for (const std::string& path :
         {std::string(), relative, std::string("program"), dir.File("missing"), plain, dir.Path()}) {
        error.clear();
        EXPECT_EQ(DetachedProcess::Spawn(path, {path}, error), nullptr) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("report")));
}

TEST(VoiceControlTest, ThisPlatformHasNoVoiceControl)
{
    std::string whyNot;
    EXPECT_EQ(platform::voice::OpenControl(nullptr, whyNot), nullptr);
    EXPECT_EQ(whyNot, "unavailable");
}

} // namespace
