// The system requirements check on a fake machine: refusals and their boxes, machine and render-detail
// classes, and the video presets written into the settings.
#include "vlclient/shell/SystemCheck.h"

#include "testkit/FakeSystemInfo.h"
#include "testkit/MessageBoxRecorder.h"
#include "testkit/TempDir.h"
#include "utils/PlatformStats.h"
#include "utils/StartupDirectory.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the check against a machine made of plain fields, with the settings files and the startup
// directory in a temporary directory. A test alters the fake machine, calls the check and then
// reads the recorded boxes, the options or the settings file. PlatformStats is shared by the whole
// process, so tests that go through several machines destroy it before asking again.
struct SystemCheckTest : ::testing::Test {
    testkit::TempDir dir;
    testkit::FakeSystemInfo sys;
    testkit::MessageBoxRecorder boxes;
    ClientOptions options;
    SystemCheck check;

    SystemCheckTest()
    {
        StartupDirectory::Set(dir.Path());
        options.SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
        check.SetOptions(&options);
    }
    ~SystemCheckTest() override
    {
        // The statistics and the startup directory outlive the fixture, so both are reset here;
        // otherwise the next test could start with this machine's values and a directory that is
        // gone.
        PlatformStats::Destroy();
        StartupDirectory::Set(std::string());
    }
};

TEST_F(SystemCheckTest, RefusalsAndTheirMessages)
{
    struct Case {
        const char* name;
        // Changes a default machine in one respect or a few, so each row states only what sets it
        // apart.
        std::function<void(testkit::FakeSystemInfo&)> machine;
        bool passes;
        const char* message; // start of the one box shown, or null for none
    };
    // Sizes are shown in units of 1,000,000 bytes with one decimal, so 255999999 is refused and
    // yet printed as 256.0MB, the same figure as the limit. Video memory of 0 means unknown and
    // passes, while 21000000 falls short of 22.0MB.
    const Case cases[] = {
        {"fine", [](auto&) {}, true, nullptr},
        {"memory just below", [](auto& s) { s.memory.totalPhysical = 255999999; }, false,
         "Vorlane requires a 256.0MB of system memory or greater\nYour machine appears to have 256.0MB.\n"
         "\nVorlane will now exit."},
        {"memory at the limit", [](auto& s) { s.memory.totalPhysical = 256000000; }, true, nullptr},
        {"24 MB of video memory", [](auto& s) { s.videoMemory = 24000000; }, true, nullptr},
        {"21 MB of video memory", [](auto& s) { s.videoMemory = 21000000; }, false,
         "Vorlane requires a video card with 22.0MB of memory or greater\nYour machine appears to have "
         "21.0MB."},
        {"unknown video memory", [](auto& s) { s.videoMemory = 0; }, true, nullptr},
        {"DirectX 8.0", [](auto& s) { s.dxRevision = 0; }, false,
         "Vorlane requires Direct X version 8.1 or greater\nYou appear to have 8.0 installed"},
        {"no graphics level", [](auto& s) { s.dxVersion = 0; }, false,
         "Vorlane requires Direct X version 8.1 or greater\nYou appear to have 0.0 installed"},
        {"DirectX 9.0", [](auto& s) { s.dxVersion = 9, s.dxRevision = 0; }, true, nullptr},
        {"speed regulation, both schemes constant",
         [](auto& s) {
             // The 2 in the last value of this entry is what makes the power schemes matter. The
             // final row has throttling schemes without it and passes.
             s.cpuid[0x80000007u] = {0, 0, 0, 2};
         },
         true, nullptr},
        {"speed regulation, AC throttles",
         [](auto& s) {
             // One throttling scheme is enough for a refusal; the battery scheme stays constant
             // here.
             s.cpuid[0x80000007u] = {0, 0, 0, 2}, s.acOk = false;
         },
         false, "Your machine is set to allow processor speed changing"},
        {"speed regulation, battery throttles",
         [](auto& s) {
             s.cpuid[0x80000007u] = {0, 0, 0, 2}, s.batteryOk = false;
         },
         false, "Your machine is set to allow processor speed changing"},
        {"no speed regulation, schemes throttle", [](auto& s) { s.acOk = s.batteryOk = false; }, true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for every row, so a change from one row cannot carry over into the next.
        testkit::FakeSystemInfo machine;
        c.machine(machine);
        // Dropped after the machine is altered and before the check runs, so that the row is not
        // judged by statistics gathered for an earlier one.
        PlatformStats::Destroy();
        boxes.Clear();
        EXPECT_EQ(check.Check(), c.passes);
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].title, "Vorlane");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // begins with the message. That lets the table hold just the opening of a long text.
        EXPECT_EQ(boxes.Boxes()[0].text.rfind(c.message, 0), 0u) << boxes.Boxes()[0].text;
        // Checked separately because several rows stop before the exit line.
        EXPECT_NE(boxes.Boxes()[0].text.find("\nVorlane will now exit."), std::string::npos);
    }
}

TEST_F(SystemCheckTest, ListedDriverWarnsAndGoesOn)
{
    // The machine is left at its defaults, so the fake's own adapter and driver have to match this
    // section and version for the warning to appear.
    dir.Write("DeviceIssues.lst", "[10de]\n6.14.10.4403=Linux\n");
    EXPECT_TRUE(check.Check());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("Vorlane has had problems reported", 0), 0u);
    // A warning lets the program continue, so its box must not announce an exit, unlike the boxes
    // of the refusals.
    EXPECT_EQ(boxes.Boxes()[0].text.find("will now exit"), std::string::npos);
    // This code yields the general text, which names no component and ignores the numbers passed
    // with it.
    EXPECT_EQ(SystemCheck::MessageText(0x82000099u, 1, 0, 0, 0),
              "This machine does not meet minimum requirements\nto run Vorlane correctly. Please see the "
              "manual.\nVorlane will now exit.");
}

TEST_F(SystemCheckTest, MachineClasses)
{
    struct Case {
        uint32_t mhz;
        bool threeDNow;
        uint64_t memory, video;
        uint32_t vertexShader;
        int32_t machineClass;
    };
    // Rows two to four each miss one condition for class 3: speed, vertex shader or video memory.
    // The last two fall to class 1 through a single value each, 1399 MHz in one and 31000000 bytes
    // of video memory in the other.
    const Case cases[] = {
        {1400, true, 512000000, 64000000, 0x101, 3},  // 1700 x 0.8 = 1360
        {1400, false, 512000000, 64000000, 0x101, 2}, // too slow for 3 without 3DNow
        {1700, false, 512000000, 64000000, 0, 2},     // no vertex shader
        {1700, false, 512000000, 59000000, 0x101, 2}, {1399, false, 256000000, 32000000, 0, 1},
        {1400, false, 256000000, 31000000, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mhz);
        testkit::FakeSystemInfo machine;
        // Widened before the multiplication, because a 32-bit product would wrap from 4295 MHz
        // upwards.
        machine.clockHz = uint64_t{c.mhz} * 1000000;
        // Bit 31 of EDX in this CPUID leaf reports 3DNow. Rows without it rely on the default
        // machine not setting the bit.
        if (c.threeDNow)
            machine.cpuid[0x80000001u] = {0, 0, 0, 1u << 31};
        machine.memory.totalPhysical = c.memory;
        machine.videoMemory = c.video;
        machine.adapters[0].vertexShaderVersion = c.vertexShader;
        PlatformStats::Destroy();
        EXPECT_EQ(check.ComputeMachineClass(), c.machineClass);
    }
}

TEST_F(SystemCheckTest, RenderDetailByVendor)
{
    struct Case {
        uint32_t vendor, device, vs, ps;
        int32_t requested, detail, maxClass;
    };
    // The expected detail is a vendor base of 0, 3 or 6 plus the smaller of requested and
    // maxClass, minus 1. Vendor 0x1002 with a request of 3 and a maximum of 2 gives 3 + 2 - 1 = 4.
    // No vertex shader means a maximum of 1, even with pixel shader 0x101 as in the last row.
    const Case cases[] = {
        {0x10DE, 0, 0x101, 0x101, 3, 1, 2},
        {0x10DE, 0, 0x101, 0x104, 3, 2, 3},
        {0x12D2, 0, 0, 0, 3, 0, 1},
        {0x1002, 0x4E48, 0x101, 0x104, 3, 5, 3},
        {0x1002, 0x5000, 0x101, 0x104, 3, 4, 2},
        {0x1002, 0x4E48, 0, 0, 2, 3, 1},
        {0x8086, 0, 0x101, 0x101, 3, 7, 2},
        {0x8086, 0, 0x101, 0x101, 1, 6, 2},
        {0x8086, 0, 0, 0x101, 3, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << " " << c.device << " " << c.ps);
        // Replaces the whole adapter by position, so the vendor, device and shader versions must
        // stay in the order of the adapter's fields.
        sys.adapters[0] = {"a", "d", {}, c.vendor, c.device, 0, 0, c.vs, c.ps, {}, {}};
        PlatformStats::Destroy();
        EXPECT_EQ(check.GetRenderDetailClass(c.requested), c.detail);
        EXPECT_EQ(check.GetHardwareMaxClass(), c.maxClass);
    }
}

TEST_F(SystemCheckTest, MachineClassPresetsAreWrittenToTheSettingsFile)
{
    struct Row {
        const char* key;
        // Indexed by machine class minus 1, since classes start at 1.
        const char* values[3];
    };
    const Row rows[] = {
        {"shadows", {"none", "medium", "medium"}},
        {"mesh_detail", {"medium", "medium", "high"}},
        {"max_yon", {"200", "512", "1024"}},
        {"detailflora", {"0", "500", "1000"}},
        {"prefetch", {"all", "all", "all"}},
        {"color_depth", {"32", "32", "32"}},
        {"texture_quality", {"low", "medium", "medium"}},
    };
    for (int machineClass = 1; machineClass <= 3; ++machineClass) {
        check.ApplyMachineClass(machineClass);
        // The fallback "(absent)" equals none of the expected values, so a key that was never
        // written fails the comparison and shows up by name.
        for (const Row& row : rows)
            EXPECT_EQ(options.MachineIni().ReadString("video", row.key, "(absent)"),
                      row.values[machineClass - 1])
                << row.key << " class " << machineClass;
        // The preset has to reach the options in memory as well as the file.
        EXPECT_EQ(options.maxYon, machineClass == 1 ? 200 : machineClass == 2 ? 512 : 1024);
    }
    EXPECT_EQ(options.machineClass, 2); // NVIDIA with pixel shader 1.4, class 3: 0 + 3 - 1
    const int32_t yon = options.maxYon;
    // Class 4 lies outside 1 to 3 and must change nothing, so the view distance stays at the 1024
    // that class 3 set.
    check.ApplyMachineClass(4);
    EXPECT_EQ(options.maxYon, yon);
}

TEST_F(SystemCheckTest, DetailLevelFlags)
{
    // Exactly 500000000 bytes still counts as little memory. The second half goes one byte higher
    // but also changes the system name and the performance level, so its results hold for the
    // three together.
    sys.memory.totalPhysical = 500000000;
    options.performanceLevel = 1;
    check.ApplyDetailLevel(0);
    EXPECT_NE(options.diagnosticFlags & kDiagnosticMemoryMappedFiles, 0u);
    EXPECT_EQ(options.shadowLevel, 0);
    EXPECT_TRUE(check.IsTextureReleaseAllowed());

    PlatformStats::Destroy();
    sys.memory.totalPhysical = 500000001;
    sys.osName = "Windows2000";
    options.performanceLevel = 0;
    check.ApplyDetailLevel(0);
    // The options object is the same as before and the first call set this flag, so the second
    // call has to clear it rather than just leave it alone.
    EXPECT_EQ(options.diagnosticFlags & kDiagnosticMemoryMappedFiles, 0u);
    EXPECT_FALSE(check.IsTextureReleaseAllowed());
    EXPECT_EQ(check.GetMachineClass(), 2); // 1400 MHz, 500 MB, 64 MB
}

} // namespace
