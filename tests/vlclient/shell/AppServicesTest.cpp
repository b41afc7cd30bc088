// The application services on a recording host: start-up, focus tracking, the working-set schedule, the
// sound and time mappings, and the engine's file services over a real pack.
#include "vlclient/shell/AppServices.h"

#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/LzoPackBuilder.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/AppServicesHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Stands in for the real host: calls whose order matters go into one list of texts, while queries
// answer with fixed values or with fields that a test sets.
class RecordingHost : public AppServicesHost {
public:
    // The services turn MHz into Hz, so this value shows up as "SetCpuClock 1500000000".
    double GetCounterMHz() override { return 1500.0; }
    void SetCpuClock(float hz) override
    {
        calls.push_back("SetCpuClock " + std::to_string(static_cast<long>(hz)));
    }
    void DisableMusic() override { calls.push_back("DisableMusic"); }
    void SetProjection(float fov, float aspect, float nearPlane, float farPlane) override
    {
        char text[96];
        // The format fixes the text that StartupAndFrameOrder compares: seven decimals for the
        // angle, and %g so that whole numbers such as 2048 print without a fraction.
        std::snprintf(text, sizeof text, "SetProjection %.7f %g %g %g", fov, aspect, nearPlane, farPlane);
        calls.push_back(text);
    }
    void LoadUberMesh(bool mapped) override
    {
        calls.push_back(mapped ? "LoadUberMesh mapped" : "LoadUberMesh");
    }
    void CreateUIController() override { calls.push_back("CreateUIController"); }
    void CreateWorld() override { calls.push_back("CreateWorld"); }
    void PopEngineMessage() override { calls.push_back("PopEngineMessage"); }
    bool WindowHasFocus() override { return focus; }
    void RecreateMouseInput() override { calls.push_back("RecreateMouseInput"); }
    void BeginScene() override { calls.push_back("BeginScene"); }
    void UpdateUIController() override { calls.push_back("UpdateUIController"); }
    void FlushMeshRender() override { calls.push_back("FlushMeshRender"); }
    void FlushMeshRenderSorted() override { calls.push_back("FlushMeshRenderSorted"); }
    void RenderPipelines() override { calls.push_back("RenderPipelines"); }
    void EndScene() override { calls.push_back("EndScene"); }
    // A quarter is exact in binary, so sums of it can be compared with EXPECT_EQ.
    float FrameSeconds() override { return 0.25f; }
    uint64_t WorkingSetBytes() override { return workingSet; }
    uint64_t VirtualMemoryBytes() override { return 0; }
    // Stores the frame number rather than a mere call, so that a test can check when each trim
    // happened.
    void TrimWorkingSet() override { trims.push_back(frame); }
    void* Play2D(const char*, int32_t) override { return nullptr; }
    uint32_t Play3DWithVelocity(const char*, int32_t, const AudioVector& position, const AudioVector&,
                                float distance, float volume, int32_t priority) override
    {
        lastPosition = position, lastDistance = distance, lastVolume = volume, lastPriority = priority;
        // An arbitrary handle; the caller must get the same number back from PlaySound3D.
        return 7;
    }

    std::vector<std::string> calls;
    bool focus = true;
    uint64_t workingSet = 0;
    uint32_t frame = 0;
    std::vector<uint32_t> trims;
    AudioVector lastPosition;
    float lastDistance = 0, lastVolume = 0;
    int32_t lastPriority = 0;
};

struct AppServicesTest : ::testing::Test {
    // Declared before services, so it is constructed first and destroyed last. The services take
    // no parser argument, yet their heap command runs through this one.
    CommandParser parser;
    RecordingHost host;
    ClientOptions options;
    AppServices services{host, options};

    // One frame; returns whether mouse buttons were ignored in it (the flag is the frame's own).
    bool Frame()
    {
        options.clientFlags &= ~kClientIgnoreMouseButtons;
        // Counted before OnFrame, so a trim in the first frame would be recorded as frame 1.
        ++host.frame;
        services.OnFrame();
        return (options.clientFlags & kClientIgnoreMouseButtons) != 0;
    }
};

TEST_F(AppServicesTest, StartupAndFrameOrder)
{
    services.OnStartup(0);
    EXPECT_THAT(host.calls,
                ElementsAre("SetCpuClock 1500000000", "DisableMusic", "SetProjection 0.8975972 1 1 2048",
                            "LoadUberMesh", "CreateUIController", "CreateWorld"));
    host.calls.clear();
    // With the music flag set, DisableMusic drops out of the start-up, which moves SetProjection
    // from index 2 to index 1 and LoadUberMesh to index 2.
    options.clientFlags |= kClientPlayMusic;
    options.diagnosticFlags |= kDiagnosticMemoryMappedFiles;
    services.OnStartup(0);
    EXPECT_EQ(host.calls[1], "SetProjection 0.8975972 1 1 2048");
    EXPECT_EQ(host.calls[2], "LoadUberMesh mapped");

    host.calls.clear();
    EXPECT_TRUE(services.OnFrame());
    EXPECT_THAT(host.calls,
                ElementsAre("PopEngineMessage", "BeginScene", "UpdateUIController", "FlushMeshRender",
                            "FlushMeshRenderSorted", "RenderPipelines", "EndScene"));
}

TEST_F(AppServicesTest, FocusLossAndReturn)
{
    options.clientFlags |= kClientMouseExclusive;
    EXPECT_FALSE(Frame());
    // Losing focus is handled once, on the change: the focus-lost flag is set, the exclusive mouse
    // flag is dropped and the mouse input is made again. A second frame without focus must not
    // make it again.
    host.focus = false;
    host.calls.clear();
    EXPECT_FALSE(Frame());
    EXPECT_NE(options.clientFlags & kClientFocusLost, 0u);
    EXPECT_EQ(options.clientFlags & kClientMouseExclusive, 0u);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "RecreateMouseInput"), 1);
    host.calls.clear();
    EXPECT_FALSE(Frame()); // still away: nothing more
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "RecreateMouseInput"), 0);

    host.focus = true;
    std::vector<bool> ignored;
    for (int i = 0; i < 6; ++i)
        ignored.push_back(Frame());
    // The first four frames after the return ignore the mouse buttons and the fifth accepts them
    // again. By then the focus-lost flag is gone and the exclusive flag is back.
    EXPECT_THAT(ignored, ElementsAre(true, true, true, true, false, false));
    EXPECT_EQ(options.clientFlags & kClientFocusLost, 0u);
    EXPECT_NE(options.clientFlags & kClientMouseExclusive, 0u);
}

TEST_F(AppServicesTest, WorkingSetScheduleCountsFromProgramStart)
{
    testkit::CapturingLogSink log;
    // These frames run with the analysis off but still count. The trims come at 512 and 768,
    // multiples of 256 from the first frame; counting from the switch-on would give 300 + 256 =
    // 556 instead. The 800 frames in all end before the next multiple, 1024.
    for (int i = 0; i < 300; ++i)
        Frame();
    options.diagnosticFlags |= kDiagnosticWorkingSetAnalysis;
    // 100 << 20 bytes are 100 MB, or 102400 KB, which is the whole difference from the earlier
    // size of 0.
    host.workingSet = 100 << 20;
    for (int i = 0; i < 500; ++i)
        Frame();
    EXPECT_THAT(host.trims, ElementsAre(512u, 768u));
    EXPECT_TRUE(log.Contains("WorkingSetSize: 100 MB Diff: 102400K"));
    EXPECT_TRUE(log.Contains("WorkingSetSize: 100 MB"));
    EXPECT_TRUE(log.Contains("Reset Working Set Size"));
}

TEST_F(AppServicesTest, SoundAndTimeMappings)
{
    const Vector3d position{1, 2, 3}, velocity{};
    // Priorities above 4000 are passed on as 1000, while 4000 itself and lower ones go through
    // unchanged.
    struct Case {
        int priority, passed;
    } cases[] = {{4001, 1000}, {4000, 4000}, {10, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(services.PlaySound3D("boom", 0, position, velocity, 50.0f, 127, c.priority), 7u);
        EXPECT_EQ(host.lastPriority, c.passed);
    }
    // The volume 127 given to PlaySound3D reaches the host as 1.0.
    EXPECT_FLOAT_EQ(host.lastVolume, 1.0f);
    EXPECT_EQ(host.lastDistance, 50.0f);
    EXPECT_EQ(host.lastPosition.z, 3.0f);
    EXPECT_EQ(services.GetElapsedTime(), 0.25f);
    EXPECT_EQ(services.GetElapsedTime(), 0.5f); // every call adds
}

TEST_F(AppServicesTest, HeapCommandAndEngineFileServicesOverAPack)
{
    testkit::CapturingLogSink log;
    parser.ExecuteLine("heap");
    EXPECT_TRUE(log.Contains("HeapUsed: 0.00 MB HeapFree: 0.00"));

    testkit::TempDir dir;
    // Kept so that the working directory can be restored before dir goes out of scope.
    const std::string start = platform::CurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    {
        // The builder lives in its own block, so it is written and destroyed before the pack is
        // opened. The base name "assets" becomes assets.pak.
        LzoPackBuilder builder("assets", 2);
        const std::string text = "chunk bytes";
        builder.AddMemoryFile(InternedName("mesh.msh"), reinterpret_cast<const uint8_t*>(text.data()),
                              static_cast<uint32_t>(text.size()));
        builder.Write();
    }
    dir.Write("loose.txt", "loose");
    // Must follow the directory change, so that the new instance is made in the temporary
    // directory.
    DatabaseManager::Destroy(); // a database an earlier test made indexes another directory
    (void)DatabaseManager::Instance();
    parser.ExecuteLine("db_open_pack assets");

    std::vector<char> data;
    // The entry was added in lower case, so this lookup shows that names match regardless of case.
    EXPECT_TRUE(services.ReadFile("MESH.MSH", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "chunk bytes");
    // The buffer still holds the 11 bytes of the read before, so the empty check below proves that
    // a failed read clears it.
    EXPECT_FALSE(services.ReadFile("missing.msh", data));
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(services.FileExists("mesh.msh"));
    EXPECT_FALSE(services.FileExists("loose.txt")); // only what the packs hold
    std::string pack;
    uint32_t unpacked = 0, stored = 0;
    EXPECT_TRUE(services.GetPackEntryInfo("mesh.msh", pack, unpacked, stored));
    EXPECT_NE(pack.find("assets.pak"), std::string::npos);
    // "chunk bytes" has 11 characters. The stored size is not compared.
    EXPECT_EQ(unpacked, 11u);
    EXPECT_FALSE(services.GetPackEntryInfo("loose.txt", pack, unpacked, stored));
    std::string path;
    // A name that can't be found comes back as it was given.
    services.GetFilePath("nothing.here", path);
    EXPECT_EQ(path, "nothing.here");
    // Dropped here so that later tests don't inherit a database made in this directory.
    DatabaseManager::Destroy();
    platform::ChangeDirectory(start);
}

TEST(AppServicesLifetime, DestroyingRemovesTheHeapCommand)
{
    CommandParser parser;
    RecordingHost host;
    ClientOptions options;
    {
        // The inner block ends the services while the parser lives on. The second "heap" then runs
        // against a new sink and must log nothing.
        AppServices services(host, options);
        testkit::CapturingLogSink log;
        parser.ExecuteLine("heap");
        EXPECT_TRUE(log.Contains("HeapUsed"));
    }
    testkit::CapturingLogSink log;
    parser.ExecuteLine("heap");
    EXPECT_FALSE(log.Contains("HeapUsed"));
}

} // namespace
