// The platform report written from a fake machine, and the device-issue lookup.
#include "utils/PlatformStats.h"

#include "platform/sys/FileAttributes.h"
#include "testkit/FakeSystemInfo.h"
#include "testkit/MessageBoxRecorder.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "utils/StartupDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The golden report, with the build date this build gives.
std::string ReadFixture(const std::string& name)
{
    // A file that cannot be opened gives an empty text here without an error; the comparison in
    // the test then fails.
    std::ifstream in(testkit::FixturesDir() + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    std::string report = text.str();
    // Only the first BUILD_DATE is replaced. The date put in is the day this test file was
    // compiled, so the report has to carry the same day for the texts to match.
    const size_t date = report.find("BUILD_DATE");
    if (date != std::string::npos)
        report.replace(date, std::string("BUILD_DATE").size(), __DATE__);
    return report;
}

class PlatformStatsTest : public ::testing::Test {
protected:
    // The report goes into the startup directory, so this must be set before a test first calls
    // Instance().
    PlatformStatsTest() { StartupDirectory::Set(dir.Path()); }
    ~PlatformStatsTest() override
    {
        // The statistics are one shared instance. Without this the next test would get the values
        // of this test's machine and no new report. It runs in the destructor's body, while the
        // fake machine still exists.
        PlatformStats::Destroy();
        StartupDirectory::Set(std::string());
    }

    testkit::TempDir dir;
    testkit::FakeSystemInfo sys;
};

// Leaf 1: MMX, SSE, SSE2, thermal monitor; extended: 3DNow and SSE-MMX.
void PlainProcessor(testkit::FakeSystemInfo& sys)
{
    // The four numbers are eax, ebx, ecx and edx; the feature bits are in the last. Bits 23, 25,
    // 26 and 29 follow the order of the names above, as do 31 and 22 in the extended leaf.
    sys.cpuid[1] = {0, 0, 0, (1u << 23) | (1u << 25) | (1u << 26) | (1u << 29)};
    sys.cpuid[0x80000001u] = {0, 0, 0, (1u << 31) | (1u << 22)};
}

TEST_F(PlatformStatsTest, ReportMatchesGoldenFile)
{
    PlainProcessor(sys);
    // Called for its side effect: creating the instance gathers the data and writes the report.
    PlatformStats::Instance();
    EXPECT_EQ(dir.Read("platformstats.txt"), ReadFixture("platformstats.txt"));
}

// The processor counts are the system's, whatever the identification leaf claims; speed regulation adds the
// two power-scheme lines; the rest stays.
TEST_F(PlatformStatsTest, ProcessorCountsAreTheSystemsAndPowerLinesAppearOnlyWithSpeedRegulation)
{
    // Has to come first, because it assigns the whole leaf and would wipe out the bits added
    // below.
    PlainProcessor(sys);
    sys.cpuid[1].edx |= 1u << 28;
    // Bits 16 to 23 of ebx hold the leaf's count of logical processors, here 254. The report must
    // still say 8, the system's number.
    sys.cpuid[1].ebx = 254u << 16; // what a virtual machine's leaf may claim
    sys.processors = 8;
    sys.cores = 4;
    sys.cpuid[0x80000007u] = {0, 0, 0, 0x2};
    sys.batteryOk = false;
    PlatformStats::Instance();
    std::string expected = ReadFixture("platformstats.txt");
    const std::string counts =
        "Logical Processors      : 2\nPhysical Cores          : 2\nThreads Per Core        : 1\n";
    // Threads per core is the quotient, 8 / 4 = 2, where the golden file has 2 / 2 = 1. If the
    // golden text changes and the search finds nothing, replace() throws std::out_of_range, so the
    // test cannot pass unnoticed.
    expected.replace(
        expected.find(counts), counts.size(),
        "Logical Processors      : 8\nPhysical Cores          : 4\nThreads Per Core        : 2\n");
    const std::string speed = "CPU Speed Regulation    : No\n";
    expected.replace(expected.find(speed), speed.size(),
                     "CPU Speed Regulation    : Yes\n"
                     "Battery Power Scheme    : Needs to be set to Always On\n"
                     "AC Power Scheme         : Ok\n");
    EXPECT_EQ(dir.Read("platformstats.txt"), expected);
    EXPECT_FALSE(PlatformStats::Instance()->HasMMXPlus());
    // Searching the expected text is enough, since it was just compared with the report: the names
    // of host and user must not appear in it.
    for (const char* named : {"testhost", "tester", "Direct"})
        EXPECT_EQ(expected.find(named), std::string::npos) << named;
    EXPECT_NE(expected.find(std::string("Version                 : 0.1 : built ") + __DATE__),
              std::string::npos);
}

TEST_F(PlatformStatsTest, UnreachableDevicesAreSaidAndTheReportReplacesAReadOnlyOldOne)
{
    dir.Write("platformstats.txt", "old");
    // The old report is read-only, so merely opening it for writing may fail; the new one has to
    // take its place all the same.
    ASSERT_TRUE(platform::SetReadOnly(dir.File("platformstats.txt"), true));
    sys.graphics = false;
    sys.hasProcessorName = false;
    sys.sound.clear();
    PlatformStats::Instance();
    const std::string report = dir.Read("platformstats.txt");
    // One search string over both sections also fixes their order and the empty lines between
    // them, which separate searches would not.
    EXPECT_NE(report.find("\n[Video]\nUnable to access the OpenGL device.\n\n[Sound]\n"
                          "No sound output device could be opened.\n\n[Input]"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("OpenGL                  : no device could be made\n"), std::string::npos);
    EXPECT_NE(report.find("Type                    : unknown\n"), std::string::npos);
}

// What the machine does not tell reads "unknown", never a made-up 0; sizes past a million millions of bytes
// are plain numbers, not exponents.
TEST_F(PlatformStatsTest, WhatIsNotKnownSaysUnknownAndLargeSizesArePlainNumbers)
{
    // Zero and the empty string stand for "not known" here. For the driver version all four parts
    // are set to 0.
    sys.videoMemory = 0;
    sys.clockHz = 0;
    sys.adapters[0].driverVersion[0] = sys.adapters[0].driverVersion[1] = 0;
    sys.adapters[0].driverVersion[2] = sys.adapters[0].driverVersion[3] = 0;
    sys.adapters[0].shadingLanguageVersion.clear();
    sys.memory.totalVirtual = uint64_t{1} << 47;
    // A megabyte is a million bytes here and the number is rounded, not cut: 140737364898539 bytes
    // are 140737364.9 million and read 140737365 MB, while the total of 140737488.36 million reads
    // 140737488 MB.
    sys.memory.availVirtual = (uint64_t{1} << 47) - 123456789;
    PlatformStats::Instance();
    const std::string report = dir.Read("platformstats.txt");
    for (const char* line :
         {"Frequency               : unknown\n", "Primary Device Video Memory : unknown\n",
          " : Version unknown : OpenGL 2.1 TestGL 6.14.10.4403 : Shading Language unknown\n",
          "Shading Language        : unknown\n", "Total Virtual  140737488 MB (140737488355328 bytes)\n",
          "Avail Virtual  140737365 MB (140737364898539 bytes)\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    // Catches the exponent form that default floating-point output takes for large values, such as
    // 1.40737e+14.
    EXPECT_EQ(report.find("e+"), std::string::npos) << report;
}

TEST_F(PlatformStatsTest, ClockIsMeasuredOnceUnlessForced)
{
    PlatformStats* stats = PlatformStats::Instance();
    EXPECT_EQ(stats->GetProcessorMHz(), 1400u);
    // Remembered after the first query, so that only further measurements count. The next call
    // must take the stored value.
    const int measured = sys.clockMeasurements;
    stats->GetProcessorMHz();
    EXPECT_EQ(sys.clockMeasurements, measured);
    // The changed clock becomes visible only through the forced call: 2000000000 Hz give 2000 MHz.
    sys.clockHz = 2000000000;
    EXPECT_EQ(stats->GetProcessorMHz(true), 2000u);
    EXPECT_DOUBLE_EQ(GetDirectXVersionNumber(), 8.1);
    EXPECT_EQ(GetDirectXVersionText(), "8.1.0");
}

TEST_F(PlatformStatsTest, DeviceIssuesListNamesVendorDriverAndSystems)
{
    struct Case {
        const char* list;
        uint32_t vendor;
        const char* os;
        bool ok;
    };
    // A driver is refused when its vendor section, its exact version and its system all match. The
    // vendor is hexadecimal in either case, 10de or 10DE, but system names are case-sensitive:
    // "linux" does not match "Linux". ALL matches each system, an empty list none, and without a
    // file nothing is refused.
    const Case cases[] = {
        {"[10de]\n6.14.10.4403=Windows98 WindowsME\n", 0x10DE, "WindowsXP", true},
        {"[10de]\n6.14.10.4403=ALL\n", 0x10DE, "WindowsXP", false},
        {"[10DE]\n6.14.10.4403=Windows98 Linux\n", 0x10DE, "Linux", false},
        {"[10de]\n6.14.10.4403=linux\n", 0x10DE, "Linux", true},
        {"[1002]\n6.14.10.4403=ALL\n", 0x1002, "Linux", false},
        {"[1002]\n6.14.10.4403=\n", 0x1002, "Linux", true},
        {"[10de]\n6.14.10.4402=ALL\n", 0x10DE, "Linux", true},
        {nullptr, 0x10DE, "Linux", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(no file)");
        // The adapter and system change with each case, so the instance made for the case before
        // has to go first.
        PlatformStats::Destroy();
        if (c.list)
            dir.Write("DeviceIssues.lst", c.list);
        else
            std::remove(dir.File("DeviceIssues.lst").c_str());
        sys.adapters[0].vendorId = c.vendor;
        sys.osName = c.os;
        EXPECT_EQ(PlatformStats::CheckDeviceIssues(), c.ok);
    }
}

TEST_F(PlatformStatsTest, PlatformErrorBoxes)
{
    testkit::MessageBoxRecorder boxes;
    // With 0 as second argument the code is just handed back and no box appears; with 1 the box is
    // shown.
    EXPECT_EQ(ShowPlatformError(0x82000001u, 0), 0x82000001u);
    EXPECT_TRUE(boxes.Boxes().empty());
    ShowPlatformError(0x82000001u, 1);
    ShowPlatformError(7, 1);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Vorlane");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    // rfind() with position 0 tests for a prefix, so only the start of this text is fixed. The
    // unknown code 7 below has its whole generic text compared.
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("Could not initialize DirectDraw.", 0), 0u);
    EXPECT_EQ(boxes.Boxes()[1].text, "Generic application error. Enable\ndebug output for detailed "
                                     "information.\n\nVorlane will now exit.");
}

} // namespace
