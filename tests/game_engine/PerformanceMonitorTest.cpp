// Tests of the performance monitor: clock, logging windows and their text, layers, kept messages, keywords.
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MonitoredRenderer.h"
#include "game_engine/core/MyMem.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives PerformanceMonitor with a cycle counter that moves only when a test changes it, then
// checks the clock, the log file, the kept messages and the flags sent to a fake renderer.
// FrameAfter adds cycles and runs one Frame, so elapsed time and frame rate are exact inputs.
// Timers are measured by adding cycles between StartTimer and StopTimer. CloseLog destroys the
// monitor before reading its file, so it comes after the last call on the monitor. This counter
// and PerformanceClock::seconds outlive a single test, so SetUp resets both.
uint64_t g_cycles = 0;

// A plain function has no access to the fixture, so the counter it reads is a global. Two reads
// with no change between them measure zero cycles.
uint64_t FakeCycles()
{
    return g_cycles;
}

// Set adds bits and Clear removes only the bits it is given, so a flag the monitor forgets to undo
// stays visible. The fixed 1234 and 7 reappear in the TriCount and EffectCount columns of the data
// lines.
class FakeRenderer : public MonitoredRenderer {
public:
    void SetDebugFlags(uint32_t flags) override { debugFlags |= flags; }
    void ClearDebugFlags(uint32_t flags) override { debugFlags &= ~flags; }
    void SetMeshRenderFlags(uint32_t flags) override { meshFlags |= flags; }
    void ClearMeshRenderFlags(uint32_t flags) override { meshFlags &= ~flags; }
    void SetScreenDrawSuppressed(bool suppressed) override { screenSuppressed = suppressed; }
    int GetFrameTriangleCount() override { return 1234; }
    int GetLiveEffectCount() override { return 7; }

    uint32_t debugFlags = 0;
    uint32_t meshFlags = 0;
    bool screenSuppressed = false;
};

// There are 39 columns: frame number and rate, 23 timer shares, triangle and effect totals, then
// 12 counts. The counts follow a different order from the timers, so a timer's index does not
// locate its count.
const char kHeader[] =
    "FrameNo,FrameRate,EffectsCPU,RaytraceCPU,SearchCPU,DeformCPU,FastPhysicsCPU,GetTrisCPU,"
    "SphereRaytraceCPU,"
    "SphereVisCPU,AnimCPU,TransformCPU,SkeletonCPU,GameObjectCPU,ClockProcessCPU,RangeTestCPU,UberRebuildCPU,"
    "KarmaCPU,TextureLOADCPU,TextureReleaseCPU,VB "
    "CPU,RigidCPU,AlphaCPU,SpriteCPU,ScreenCPU,TriCount,EffectCount,"
    "DeformCount,FastPhysicsCount,GetTrisCount,TextureLoadCount,TextureReleaseCount,AnimCount,TransformCount,"
    "SkeletonCount,RigidCount,AlphaCount,VB Rebuild,UberRebuildCount,";

class PerformanceMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PerformanceClock::seconds = 0.0f;
        g_cycles = 1000;
    }

    void MakeMonitor() { MakeMonitorAt(dir.File("vl_performance_data.txt")); }
    void MakeMonitorAt(const std::string& path)
    {
        // The file name given by MakeMonitor must match the one CloseLog reads.
        monitor = std::make_unique<PerformanceMonitor>(&FakeCycles, path.c_str());
        monitor->SetRenderer(&renderer);
    }

    // Closes the monitor and returns what it wrote.
    std::string CloseLog()
    {
        // Destroying the monitor finishes the file before it is read. The pointer is null
        // afterwards.
        monitor.reset();
        return dir.Read("vl_performance_data.txt");
    }

    // One frame after the given number of cycles.
    void FrameAfter(uint64_t cycles)
    {
        g_cycles += cycles;
        monitor->Frame();
    }

    testkit::CapturingLogSink sink;
    testkit::RecordingEngineHost host;
    testkit::TempDir dir;
    EngineCommandParser parser;
    FakeRenderer renderer;
    // Declared last and therefore destroyed first, while the renderer it points to and the
    // directory of its log still exist.
    std::unique_ptr<PerformanceMonitor> monitor;
};

// The first frame counts as 0.01 s whatever the counter says. After that 40,000,000 cycles at 2e9
// a second give 0.02 s, or 50 frames a second, while 1000 cycles would be half a microsecond and
// are raised to 0.001 s.
TEST_F(PerformanceMonitorTest, ClockStartsAtTheFirstFrameAndKeepsFramesAboveOneMillisecond)
{
    MakeMonitor();
    EXPECT_EQ(PerformanceClock::seconds, 0.0f);
    FrameAfter(0);
    EXPECT_EQ(PerformanceClock::seconds, 0.01f);
    EXPECT_FLOAT_EQ(monitor->GetFrameTime(), 0.01f);

    // Default clock: 2e9 cycles a second.
    FrameAfter(40'000'000);
    EXPECT_FLOAT_EQ(monitor->GetFrameTime(), 0.02f);
    EXPECT_FLOAT_EQ(monitor->GetFrameRate(), 50.0f);
    FrameAfter(1000);
    EXPECT_EQ(monitor->GetFrameTime(), 0.001f);

    // A counter that goes back counts as 100 seconds.
    const float before = PerformanceClock::seconds;
    g_cycles -= 500;
    monitor->Frame();
    EXPECT_FLOAT_EQ(PerformanceClock::seconds - before, 100.0f);
    EXPECT_EQ(monitor->GetFrameNumber(), 4);
}

// One slow frame opens a window of data lines. Frame 4 takes 1/8 s, so its rate of 8 is below the
// threshold of 15; it and the next seven frames are written although those run at 64. Frame 12
// runs too, but must leave no line.
TEST_F(PerformanceMonitorTest, SlowStretchWritesHeaderDataLinesAndEventsAsGoldenText)
{
    MakeMonitor();
    // Powers of two keep the clock exact: 2^30 cycles a second, 2^24 cycles = 1/64 s, 2^27 = 1/8 s.
    monitor->SetLogThreshold(15);
    monitor->SetLogDelay(3);
    monitor->StartMonitoring();
    // At 2^30 cycles a second a 60 Hz frame has about 17,895,697 cycles. The 2,236,962 cycles
    // given to PT_EFFECTS are an eighth of that, hence 12.500 in the expected line.
    monitor->ReportCpuClock(1073741824.0f);
    monitor->ToggleLogging();
    FrameAfter(1 << 24); // frame 1: the clock's first step
    FrameAfter(1 << 24); // frame 2
    FrameAfter(1 << 24); // frame 3: the delay has passed
    // Frame 4 is slow: timer 0 measures 1/8 of a 60 Hz frame's cycles, timer 3 twice.
    monitor->StartTimer(PT_EFFECTS);
    g_cycles += 2236962;
    monitor->StopTimer(PT_EFFECTS);
    // The two spans add up to 200 cycles, too small a share to show, so the deform column reads
    // 0.0 while its count is 2.
    monitor->StartTimer(PT_DEFORM);
    g_cycles += 100;
    monitor->StopTimer(PT_DEFORM);
    monitor->StartTimer(PT_DEFORM);
    monitor->StopTimer(PT_DEFORM); // nothing elapsed: not counted
    monitor->StartTimer(PT_DEFORM);
    g_cycles += 100;
    monitor->StopTimer(PT_DEFORM);
    // The timers have already moved the counter, so their cycles are subtracted to make the whole
    // frame exactly 2^27 cycles.
    FrameAfter((1 << 27) - 2236962 - 200);
    for (int frame = 5; frame <= 12; ++frame) {
        if (frame == 6)
            monitor->ExecuteSecure("pf_event a,b c");
        // Switching this layer bit off turns wireframe on: the log says ON and the renderer
        // receives debug flag 1.
        if (frame == 7)
            monitor->LayerOff(0x80000);
        FrameAfter(1 << 24);
    }

    // A data line: frame and rate, the effects timer, 22 idle timers, triangles and effects, the deform count
    // and 11 idle counts.
    auto line = [](const std::string& frameAndRate, const std::string& effectsCpu, int deformCount) {
        // The effects share has three decimals here and the other timers one. The fields must add
        // up to the 39 columns of kHeader.
        std::string text = frameAndRate + effectsCpu + ",";
        for (int i = 0; i < 22; ++i)
            text += "0.0,";
        text += "1234,7," + std::to_string(deformCount) + ",";
        for (int i = 0; i < 11; ++i)
            text += "0,";
        return text + "\n";
    };
    // The ON message ends without a newline, so the text of frame 3 continues on the same line.
    const std::string expected =
        "FRAME:    0 : PerformanceMonitor::SetLogThreshold(15)\n"
        "FRAME:    0 : PerformanceMonitor::SetLogDelay(3)\n"
        "FRAME:    0 : CPU CLOCK SPEED: 1073.74Mhz Cycles at 60fps: 17.90Mhz\n"
        "FRAME:    0 : PerformanceMonitor: ON"
        "FRAME:    3 : Monitoring started.\n"
        "\n" +
        std::string(kHeader) + "\n" + line("4,8.00,", "12.500", 2) + line("5,64.00,", "0.000", 0) +
        "FRAME:    5 : UserEvent: a_b c \n" + line("6,64.00,", "0.000", 0) + "FRAME:    6 : WireFrame: ON\n" +
        line("7,64.00,", "0.000", 0) + line("8,64.00,", "0.000", 0) + line("9,64.00,", "0.000", 0) +
        line("10,64.00,", "0.000", 0) + line("11,64.00,", "0.000", 0);
    EXPECT_EQ(CloseLog(), expected);
    EXPECT_EQ(renderer.debugFlags, 1u);
}

// At the default 2e9 cycles a second a 60 Hz frame is 33,333,333.3 cycles, so a timer that runs
// for 33,333,334 shows 100.0.
TEST_F(PerformanceMonitorTest, TimerColumnsShowTheShareOfASixtyHertzFrame)
{
    MakeMonitor();
    monitor->StartMonitoring();
    monitor->SetLogThreshold(1000); // every frame is slow
    monitor->ToggleLogging();
    FrameAfter(0);
    monitor->StartTimer(PT_GET_TRIS);
    g_cycles += 33'333'334;
    monitor->StopTimer(PT_GET_TRIS);
    monitor->StartTimer(PT_KARMA + 1); // out of range: ignored
    FrameAfter(0);
    const std::string log = CloseLog();
    // Picks the data line of frame 2, the frame in which the timer ran. The match begins at the
    // newline before it, which substr(1) drops below.
    const std::string lastLine = log.substr(log.rfind("\n2,"));
    std::vector<std::string> fields;
    std::stringstream stream(lastLine.substr(1));
    for (std::string field; std::getline(stream, field, ',');)
        fields.push_back(field);
    // All 39 columns end in a comma, and the newline after the last comma makes the fortieth
    // field.
    ASSERT_GE(fields.size(), 40u);
    EXPECT_EQ(fields[2 + PT_GET_TRIS], "100.0");
    // Skips frame and rate, 23 timers, two totals, and the deform and fast physics counts, which
    // gives index 29.
    EXPECT_EQ(fields[2 + 23 + 2 + 2], "1"); // GetTrisCount
}

// These frames run at 2 a second, far below the threshold, yet no header or data line appears
// because ToggleLogging was not called. The second LayerOff(0x4) and the LayerOn(0x8) change
// nothing and so write nothing.
TEST_F(PerformanceMonitorTest, WithoutTheLoggingSwitchOnlyFrameTextsAreWritten)
{
    MakeMonitor();
    monitor->SetLogThreshold(15);
    monitor->SetLogDelay(2);
    monitor->StartMonitoring();
    for (int i = 0; i < 5; ++i)
        FrameAfter(1'000'000'000); // half a second a frame
    monitor->LayerOff(0x4);
    monitor->LayerOff(0x4);
    monitor->LayerOn(0x8);
    EXPECT_EQ(CloseLog(), "FRAME:    0 : PerformanceMonitor::SetLogThreshold(15)\n"
                          "FRAME:    0 : PerformanceMonitor::SetLogDelay(2)\n"
                          "FRAME:    2 : Monitoring started.\n"
                          "FRAME:    5 : StaticObjects: OFF\n");
}

TEST_F(PerformanceMonitorTest, LayersSwitchOnceAndDriveTheRenderer)
{
    MakeMonitor();
    EXPECT_EQ(monitor->GetLayers(), PerformanceMonitor::kAllLayers);
    struct Case {
        uint32_t bit;
        uint32_t debugFlags;
        uint32_t meshFlags;
        bool screenSuppressed;
        const char* offText;
    };
    // The flags are those expected while the layer is off. They are compared as whole masks, which
    // works because switching a layer back on must clear them before the next row. A null offText
    // means that the layer has no text to look for.
    const Case cases[] = {
        {0x10, 0x20000, 0, false, "Effects: OFF\n"},
        {0x800, 1024, 0, false, "3D: OFF\n"},
        {0x1000, 0, 8, false, "MESH DEFORMATION: OFF\n"},
        {0x4000, 0, 0x10, false, "ALPHA: OFF\n"},
        {0x8000, 6, 0, false, "TEXTURES: OFF\n"},
        {0x10000, 0, 0, true, "ScreenDraw: OFF\n"},
        {0x100000, 0x4000, 0, false, "DebugLighting: ON (turns lighting off...)\n"},
        {0x40000000, 0, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        // ToggleLayer returns the new state: false here, true when the layer comes back below.
        EXPECT_FALSE(monitor->ToggleLayer(c.bit)) << c.bit;
        EXPECT_FALSE(monitor->IsLayerOn(c.bit));
        EXPECT_EQ(renderer.debugFlags, c.debugFlags) << c.bit;
        EXPECT_EQ(renderer.meshFlags, c.meshFlags) << c.bit;
        EXPECT_EQ(renderer.screenSuppressed, c.screenSuppressed) << c.bit;
        monitor->LayerOff(c.bit); // already off: nothing more
        EXPECT_TRUE(monitor->ToggleLayer(c.bit));
        EXPECT_EQ(renderer.debugFlags, 0u);
        EXPECT_EQ(renderer.meshFlags, 0u);
        EXPECT_FALSE(renderer.screenSuppressed);
    }
    monitor->LayerOn(0x10); // already on: nothing
    const std::string log = CloseLog();
    for (const Case& c : cases) {
        if (!c.offText)
            continue;
        // A second match would mean that the repeated LayerOff was logged again.
        const size_t first = log.find(c.offText);
        EXPECT_NE(first, std::string::npos) << c.offText;
        EXPECT_EQ(log.find(c.offText, first + 1), std::string::npos) << c.offText;
    }
    // The first and last match coincide, so the extra LayerOn added no second line.
    EXPECT_EQ(log.find("Effects: ON"), log.rfind("Effects: ON"));
}

TEST_F(PerformanceMonitorTest, KeptMessagesArePoppedOldestFirstAndCapped)
{
    MakeMonitor();
    EXPECT_EQ(monitor->PopMessage(), nullptr);
    monitor->Log(true, "too early\n"); // frame 0: not kept
    for (int i = 0; i < 6; ++i)
        FrameAfter(1000);
    // A true first argument keeps the text for PopMessage. The kept copy loses its final newline,
    // and its comma becomes an underscore.
    monitor->Log(true, "x\n");
    monitor->Log(false, "not kept\n");
    monitor->Log(true, "a,b\n");
    EXPECT_STREQ(monitor->PopMessage(), "x");
    EXPECT_STREQ(monitor->PopMessage(), "a_b");
    EXPECT_EQ(monitor->PopMessage(), nullptr);

    // When the store is full the oldest messages go first: of posts 0 to 299, numbers 44 to 299
    // remain, which is 256. Only one of the two newlines is removed.
    for (int i = 0; i < 300; ++i)
        monitor->Post("post %d\n\n", i);
    EXPECT_EQ(monitor->GetKeptMessageCount(), PerformanceMonitor::kMaxKeptMessages);
    EXPECT_STREQ(monitor->PopMessage(), "post 44\n");
    EXPECT_NE(CloseLog().find("FRAME:    6 : a_b\n"), std::string::npos);
}

TEST_F(PerformanceMonitorTest, KeywordsRunOnlyUnderSecureExecution)
{
    MakeMonitor();
    // Registers a keyword that does not belong to the monitor. It must stay unreached through
    // ExecuteSecure and work through the parser's ordinary ExecuteText at the end.
    struct Other : EngineCommandHandler {
        Other() { AddToken("ef_begin", 1); }
        bool Execute(int, int, const char* const*) override
        {
            ++calls;
            return true;
        }
        int calls = 0;
    } other;
    for (int i = 0; i < 6; ++i)
        FrameAfter(1000);
    monitor->ExecuteSecure("ef_begin");
    // A value of 0.5 and a call with two values are both refused: the threshold stays at 30 and no
    // message is kept. Keywords match in any letter case.
    monitor->ExecuteSecure("pf_threshold 0.5");
    EXPECT_EQ(monitor->GetLogThreshold(), 30.0f);
    monitor->ExecuteSecure("pf_threshold 20 21");
    EXPECT_EQ(monitor->GetLogThreshold(), 30.0f);
    monitor->ExecuteSecure("PF_THRESHOLD 20");
    EXPECT_EQ(monitor->GetLogThreshold(), 20.0f);
    // The percent signs must come through as plain text and not act as a format. A quoted argument
    // stays whole, and each argument is followed by a space.
    monitor->ExecuteSecure("pf_event %s%s%n \"long text\"");
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(parser.GetSecureHandler1(), nullptr);

    // pf_event builds a bounded text from arguments of any length.
    monitor->ExecuteSecure(("pf_event " + std::string(2000, 'y') + " z").c_str());

    EXPECT_STREQ(monitor->PopMessage(), "LogThreshold Changed To: 20.00");
    EXPECT_STREQ(monitor->PopMessage(), "UserEvent: %s%s%n long text ");
    const std::string longEvent = monitor->PopMessage();
    // The 2000 letters are cut to 511, and the argument after them still arrives.
    EXPECT_EQ(longEvent, "UserEvent: " + std::string(511, 'y') + " z ");
    parser.ExecuteText("ef_begin");
    EXPECT_EQ(other.calls, 1);
}

TEST_F(PerformanceMonitorTest, MemoryFiguresAndWarningsReachTheMonitor)
{
    MyMem memory(64 * 1024, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    MakeMonitor();
    for (int i = 0; i < 6; ++i)
        FrameAfter(1000);
    monitor->ExecuteSecure("pf_mymem");
    const std::string posted = monitor->PopMessage();
    // A megabyte is a million bytes here: the 65,536-byte arena prints as 0.07. rfind with
    // position 0 tests only the start of the text.
    EXPECT_EQ(posted.rfind("MEMBUFF: 0.07 MB MYBUFF: 0.00 MALLOC: 0.00 TOTAL: 0.00", 0), 0u) << posted;

    // Blocks beyond the arena come from the heap; growth past 200,000 bytes is reported through the monitor.
    std::vector<char*> blocks;
    // Each block is larger than the whole arena, so all five go to the heap, 500,000 bytes in
    // total.
    for (int i = 0; i < 5; ++i)
        blocks.push_back(memory.NewBuffer<MyMemKind::Char>(100'000));
    ASSERT_NE(monitor->PopMessage(), nullptr);
    for (char* block : blocks)
        memory.Free(block);
    EXPECT_NE(CloseLog().find("MEMWARN: "), std::string::npos);
}

TEST_F(PerformanceMonitorTest, UnwritableLogIsSkippedWhileMeasuringGoesOn)
{
    // The parent directories do not exist, so the file cannot be created. With a threshold of 100,
    // frames at 2 a second would otherwise be written.
    MakeMonitorAt(dir.File("missing/dir/vl_performance_data.txt"));
    monitor->SetLogThreshold(100);
    monitor->StartMonitoring();
    monitor->ToggleLogging();
    for (int i = 0; i < 3; ++i)
        FrameAfter(1'000'000'000);
    EXPECT_EQ(monitor->GetFrameNumber(), 3);
    EXPECT_FLOAT_EQ(monitor->GetFrameRate(), 2.0f);
    EXPECT_EQ(monitor->OpenLogFile(), nullptr);
    EXPECT_FALSE(monitor->GetFlags() & PerformanceMonitor::kLogOpen);
}

} // namespace
