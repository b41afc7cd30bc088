// The platform report written from a fake machine, and the device-issue lookup.
#include "utils/PlatformStats.h"

#include "platform/sys/FileAttributes.h"
#include "testkit/FakeSystemInfo.h"
#include "testkit/MessageBoxRecorder.h"
#include "testkit/TempDir.h"
#include "utils/StartupDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(VL_FIXTURES_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlatformStatsTest : public ::testing::Test {
protected:
    PlatformStatsTest() { StartupDirectory::Set(dir.Path()); }
    ~PlatformStatsTest() override
    {
        PlatformStats::Destroy();
        StartupDirectory::Set(std::string());
    }

    testkit::TempDir dir;
    testkit::FakeSystemInfo sys;
};

// Leaf 1: MMX, SSE, SSE2, thermal monitor; extended: 3DNow and SSE-MMX.
void PlainProcessor(testkit::FakeSystemInfo& sys)
{
    sys.cpuid[1] = {0, 0, 0, (1u << 23) | (1u << 25) | (1u << 26) | (1u << 29)};
    sys.cpuid[0x80000001u] = {0, 0, 0, (1u << 31) | (1u << 22)};
}

TEST_F(PlatformStatsTest, ReportMatchesGoldenFile)
{
    PlainProcessor(sys);
    PlatformStats::Instance();
    EXPECT_EQ(dir.Read("platformstats.txt"), ReadFixture("platformstats.txt"));
}

// Hyper-threading adds its two lines, speed regulation the two power-scheme lines; the rest stays.
TEST_F(PlatformStatsTest, HyperThreadingAndPowerLinesAppearOnlyWhenPresent)
{
    PlainProcessor(sys);
    sys.cpuid[1].edx |= 1u << 28;
    sys.cpuid[1].ebx = 2u << 16;
    sys.cpuid[0x80000007u] = {0, 0, 0, 0x2};
    sys.batteryOk = false;
    PlatformStats::Instance();
    std::string expected = ReadFixture("platformstats.txt");
    const std::string ht = "HyperThreading          : Yes\nProcessors Per Physical : 2\n";
    expected.insert(expected.find("3DNow Instructions"), ht);
    const std::string speed = "CPU Speed Regulation    : No\n";
    expected.replace(expected.find(speed), speed.size(),
                     "CPU Speed Regulation    : Yes\n"
                     "Battery Power Scheme    : Needs to be set to Always On\n"
                     "AC Power Scheme         : Ok\n");
    EXPECT_EQ(dir.Read("platformstats.txt"), expected);
    EXPECT_EQ(PlatformStats::Instance()->GetLogicalProcessorsPerPackage(), 2u);
    EXPECT_FALSE(PlatformStats::Instance()->HasMMXPlus());
}

TEST_F(PlatformStatsTest, UnreachableDevicesAreSaidAndTheReportReplacesAReadOnlyOldOne)
{
    dir.Write("platformstats.txt", "old");
    ASSERT_TRUE(platform::SetReadOnly(dir.File("platformstats.txt"), true));
    sys.graphics = false;
    sys.hasProcessorName = false;
    PlatformStats::Instance();
    const std::string report = dir.Read("platformstats.txt");
    EXPECT_NE(report.find("\n[Video]\nUnable to access Direct3D information.\n\n[Sound]"), std::string::npos);
    EXPECT_NE(report.find("Type                    : \n"), std::string::npos);
}

TEST_F(PlatformStatsTest, ClockIsMeasuredOnceUnlessForced)
{
    PlatformStats* stats = PlatformStats::Instance();
    EXPECT_EQ(stats->GetProcessorMHz(), 1400u);
    const int measured = sys.clockMeasurements;
    stats->GetProcessorMHz();
    EXPECT_EQ(sys.clockMeasurements, measured);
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
    EXPECT_EQ(ShowPlatformError(0x82000001u, 0), 0x82000001u);
    EXPECT_TRUE(boxes.Boxes().empty());
    ShowPlatformError(0x82000001u, 1);
    ShowPlatformError(7, 1);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Vorlane");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("Could not initialize DirectDraw.", 0), 0u);
    EXPECT_EQ(boxes.Boxes()[1].text, "Generic application error. Enable\ndebug output for detailed "
                                     "information.\n\nVorlane will now exit.");
}

} // namespace
