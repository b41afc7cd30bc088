// Tests of the engine trace log: it leaves no file behind and a null log is harmless.
#include "game_engine/core/EngineLog.h"

#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

TEST(EngineLogTest, StartUpAndShutdownLeaveNoTraceFile)
{
    testkit::TempDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The log is given a relative name, so any file it made would land in this empty folder.
    std::filesystem::current_path(dir.Path());
    {
        EngineLog log("engine3d.txt");
        // The newest log registers itself on construction and clears that entry when it is
        // destroyed.
        EXPECT_EQ(GetEngineLog(), &log);
        EngineLogPrintf(&log, "Available Texture Memory: %d MB\n", 12);
        EngineLogFlush(&log);
    }
    EXPECT_EQ(GetEngineLog(), nullptr);
    // Restored before the checks, so the process has left the folder when TempDir ends.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(dir.File("engine3d.txt")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// There is no result to compare; returning from both calls is the test.
TEST(EngineLogTest, ANullLogIsHarmless)
{
    EngineLogPrintf(nullptr, "Null MeshSystem Pointer Passed to %s\n", "RenderMeshSystem");
    EngineLogFlush(nullptr);
    SUCCEED();
}

} // namespace
