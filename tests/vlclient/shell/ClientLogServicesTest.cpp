// Tests of the client's log device tree, with file devices replaced by capturing ones, and with real files.
#include "vlclient/shell/ClientLogServices.h"

#include "testkit/CapturingLogDevice.h"
#include "testkit/TempDir.h"
#include "udp/NetworkLogClient.h"
#include "udp/NetworkLogDevice.h"
#include "utils/LogDeviceManager.h"
#include "utils/StandardLogDevices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testkit::CapturingLogDevice;

namespace {

// Builds a capturing device for every file device and remembers it, with its options, by file name.
class CapturingFileFactory final : public LogDeviceFactory {
public:
    // Plain pointers to devices owned by whoever received them from Create; they may be used only
    // while that owner keeps the devices alive.
    std::map<std::string, CapturingLogDevice*> files;
    std::map<std::string, LogDeviceOptions> options;

    std::unique_ptr<LogDevice> Create(const LogDeviceOptions& given) override
    {
        auto device = std::make_unique<CapturingLogDevice>();
        // at() throws when the options hold no file name, so a device set up without one cannot
        // pass unnoticed. A second device with the same name would replace the first entry in both
        // maps.
        const std::string name = given.at("filename");
        files[name] = device.get();
        options[name] = given;
        return device;
    }
};

// Sets up a fresh device tree for each test, with the capturing factory in place of the one for
// files.
struct ClientLogs : ::testing::Test {
    LogDeviceManager manager;
    CapturingFileFactory* factory = nullptr;

    void SetUp() override
    {
        auto owned = std::make_unique<CapturingFileFactory>();
        // The pointer is taken before the move, since owned is empty afterwards and the manager
        // holds the factory from then on.
        factory = owned.get();
        // Registration has to come before the initialization, which creates the file devices
        // through whichever factory is registered at that time.
        manager.RegisterDeviceType(LOG_DEVICE_FILE, std::move(owned));
        ASSERT_TRUE(InitializeClientLogServices(manager));
    }

    // at() throws for an unknown file, so an IsEmpty expectation cannot succeed just because a
    // name is misspelled.
    std::vector<std::string> File(const std::string& name) { return factory->files.at(name)->Messages(); }
};

} // namespace

// One message per level shows the thresholds: debug reaches one file, info two and error all
// three. LogWrite names no device and ends up in the same files as the calls on the default
// device.
TEST_F(ClientLogs, DefaultDeviceRoutesByLevelToTheGeneralFiles)
{
    EXPECT_EQ(manager.GetDefaultDevice(), manager.GetDevice("BaseLog"));
    LogDevice::Log(manager.GetDefaultDevice(), LOG_DEBUG, "C", "S", "debug");
    LogDevice::Log(manager.GetDefaultDevice(), LOG_INFO, "C", "S", "info");
    LogWrite(LOG_ERROR, "C", "S", "error");
    EXPECT_THAT(File("client_debug.log"), ElementsAre("debug", "info", "error"));
    EXPECT_THAT(File("client_info.log"), ElementsAre("info", "error"));
    EXPECT_THAT(File("client_error.log"), ElementsAre("error"));
    EXPECT_THAT(File("client_net.log"), IsEmpty());
    EXPECT_THAT(File("client_map.log"), IsEmpty());
}

// Each network direction has its own file and also feeds the shared one, in call order. The map
// message reaches its own file and the general ones, while the network messages stay out of
// client_debug.log.
TEST_F(ClientLogs, NetworkAndMapDevicesReachTheirFiles)
{
    LogDevice::Log(manager.GetDevice("NetToClientLog"), LOG_DEBUG, "C", "S", "to client");
    LogDevice::Log(manager.GetDevice("NetToServerLog"), LOG_DEBUG, "C", "S", "to server");
    LogDevice::Log(manager.GetDevice("Map"), LOG_ERROR, "C", "S", "map");
    EXPECT_THAT(File("client_net_toclient.log"), ElementsAre("to client"));
    EXPECT_THAT(File("client_net_toserver.log"), ElementsAre("to server"));
    EXPECT_THAT(File("client_net.log"), ElementsAre("to client", "to server"));
    EXPECT_THAT(File("client_map.log"), ElementsAre("map"));
    EXPECT_THAT(File("client_debug.log"), ElementsAre("map"));
    EXPECT_THAT(File("client_error.log"), ElementsAre("map"));
}

TEST_F(ClientLogs, FileDevicesGetTheirNamesModesAndLeftoverOptions)
{
    // Counted before the square-bracket lookups below, which would insert an entry for a name that
    // is not there.
    EXPECT_EQ(factory->files.size(), 7u);
    for (const auto& [file, options] : factory->options) {
        EXPECT_EQ(options.at("mode"), "w") << file;
    }
    // The two entries are the file name and the mode. The info and debug files carry a further key
    // named after another file device, which the next two checks pin down.
    EXPECT_EQ(factory->options["client_error.log"].size(), 2u);
    EXPECT_EQ(factory->options["client_info.log"].count("ErrorFileLog"), 1u);
    EXPECT_EQ(factory->options["client_debug.log"].count("InfoFileLog"), 1u);
    EXPECT_EQ(factory->options["client_map.log"].size(), 2u);
    EXPECT_FALSE(factory->files["client_map.log"]->GetFlag(0));
    EXPECT_TRUE(factory->files["client_error.log"]->GetFlag(0));
}

// No factory is registered here, so the cast proves that the manager's own one makes real
// FileLogDevice objects.
TEST(ClientLogServices, BuildsInertFileDevicesWithTheBuiltInFactory)
{
    LogDeviceManager manager;
    ASSERT_TRUE(InitializeClientLogServices(manager));
    auto* file = dynamic_cast<FileLogDevice*>(manager.GetDevice("NetToServerFileLog"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFileName(), "client_net_toserver.log");
    EXPECT_EQ(file->GetMode(), "w");
    EXPECT_EQ(manager.GetDevice("ErrorLog")->GetThreshold(), LOG_ERROR);
    EXPECT_EQ(manager.GetDevice("InfoLog")->GetThreshold(), LOG_INFO);
    EXPECT_EQ(manager.GetDevice("NetCommonLog")->GetThreshold(), LOG_DEBUG);
}

// Runs the tree against real files in a temporary folder. The error line is read back while the
// manager still exists; the info line is read only after the inner block has destroyed it.
TEST(ClientLogServices, TheDefaultDevicesLinesReachTheGeneralFilesOnDisk)
{
    testkit::TempDir dir;
    // Leftover content from an earlier run, which opening the file in mode "w" must discard.
    dir.Write("client_error.log", "a line of the last run\n");
    FileLogDevice::SetFolder(dir.Path());
    {
        LogDeviceManager manager;
        ASSERT_TRUE(InitializeClientLogServices(manager));
        EXPECT_EQ(FileLogDevice::GetFolder(), dir.Path()); // a folder set before is kept
        LogWrite(LOG_ERROR, "Audio", "Open3DProvider", "no provider");
        // An error line is on disk when the call returns.
        EXPECT_THAT(dir.Read("client_error.log"),
                    ::testing::EndsWith(" Error Audio::Open3DProvider: no provider\n"));
        EXPECT_EQ(dir.Read("client_error.log").find("last run"), std::string::npos);
        LogWrite(LOG_INFO, "Audio", "Open3DProvider", "opened");
    }
    EXPECT_THAT(dir.Read("client_debug.log"), ::testing::ContainsRegex("no provider\n.* Info .*opened\n$"));
    EXPECT_THAT(dir.Read("client_info.log"), ::testing::ContainsRegex("no provider\n.*opened\n$"));
    EXPECT_EQ(dir.Read("client_error.log").find("opened"), std::string::npos);
    EXPECT_EQ(dir.Read("client_net.log"), "");
    // The folder is static and outlives the test, so it must not go on naming the temporary
    // directory.
    FileLogDevice::SetFolder("");
}

// The test registers no factory for the network type itself, so CreateDevice can succeed only if
// that type is already bound.
TEST(ClientLogServices, BindsTheNetworkDeviceType)
{
    testkit::TempDir dir;
    FileLogDevice::SetFolder(dir.Path());
    LogDeviceManager manager;
    ASSERT_TRUE(InitializeClientLogServices(manager));
    // Without a host the device makes no connection; it keeps what it is given.
    ASSERT_TRUE(manager.CreateDevice("NetLog", LOG_DEVICE_NETWORK, LogDeviceOptions{}));
    auto* device = dynamic_cast<NetworkLogDevice*>(manager.GetDevice("NetLog"));
    ASSERT_NE(device, nullptr);
    // With no options given, the file name is formed from the device name: NetLog becomes
    // NetLog.log.
    EXPECT_EQ(device->GetFileName(), "NetLog.log");
    LogDevice::Log(device, LOG_INFO, "C", "S", "kept");
    EXPECT_EQ(device->GetClient()->GetStatus(), NetworkLogClient::StatusNone);
    // The single logged message waits in the client's queue, as the status shows that no
    // connection was started.
    EXPECT_EQ(device->GetClient()->QueuedCount(), 1);
    FileLogDevice::SetFolder("");
}
