// Tests of the log devices, the logging calls and the log device manager.
#include "utils/LogDeviceManager.h"
#include "utils/StandardLogDevices.h"

#include "platform/sys/Debugger.h"
#include "testkit/CapturingLogDevice.h"
#include "testkit/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using ::testing::ElementsAre;
using testkit::CapturingLogDevice;

namespace {

// Must match the manager's wording exactly, the two spaces after the full stop included, since
// whole messages are compared.
const char* const kNotFound = "Log device with name: '%s' not found.  Default device used instead.";

std::string Format(const char* format, const std::string& name)
{
    // Longer results would be cut to 511 characters, which the short device names used here do not
    // reach.
    char text[512];
    std::snprintf(text, sizeof(text), format, name.c_str());
    return text;
}

// A manager whose default device is a capturing device registered as "Capture".
struct ManagerWithCapture {
    LogDeviceManager manager;
    // The manager owns the device; this pointer only looks at it and must not be deleted or used
    // after the manager is gone.
    CapturingLogDevice* capture;

    ManagerWithCapture()
    {
        auto device = std::make_unique<CapturingLogDevice>();
        // Taken before the move, which leaves the unique_ptr empty.
        capture = device.get();
        manager.AddDevice("Capture", std::move(device));
        // The default is chosen by name, so the device has to be registered first.
        manager.SetDefaultDevice("Capture");
    }

    // Needs a name not yet in use. AddDevice keeps the device already registered under a taken
    // name, and the pointer returned here would then not be the registered one.
    CapturingLogDevice* Add(const std::string& name)
    {
        auto device = std::make_unique<CapturingLogDevice>();
        CapturingLogDevice* raw = device.get();
        manager.AddDevice(name, std::move(device));
        return raw;
    }
};

// Stands for a registered type whose creation fails, which the manager has to treat differently
// from a type it does not know.
class NullFactory final : public LogDeviceFactory {
public:
    std::unique_ptr<LogDevice> Create(const LogDeviceOptions&) override { return nullptr; }
};

} // namespace

TEST(LogRecord, LevelNames)
{
    // Only exact values have names. 12345 lies between Debug and Info but is not rounded to
    // either; it becomes its own digits, as does a negative level.
    const std::pair<int, const char*> cases[] = {{10000, "Debug"},    {15000, "Info"},  {20000, "Error"},
                                                 {25000, "Security"}, {30000, "Fatal"}, {12345, "12345"},
                                                 {-7, "-7"}};
    for (const auto& [level, name] : cases) {
        LogRecord record;
        record.SetLevel(level);
        EXPECT_EQ(record.GetLevel(), level);
        EXPECT_EQ(record.GetLevelName(), name);
    }
}

TEST(LogDevice, ThresholdIsInclusiveAndCallsFillTheRecord)
{
    CapturingLogDevice device;
    device.SetThreshold(LOG_INFO);
    // One below the threshold is dropped and the threshold itself is kept: 14999 against 15000,
    // then 15000.
    LogDevice::Log(&device, LOG_INFO - 1, "Cat", "Src", "dropped %d", 1);
    LogDevice::Log(&device, LOG_INFO, "Cat", "Src", "kept %d", 2);
    LogDevice::LogWithDefaults(&device, LOG_ERROR, "%s", "defaults");
    // The text is taken as it stands, not as a format, so the %d must survive.
    device.LogMessage(LOG_ERROR, "ready %d");
    device.LogText(LOG_INFO - 1, "C", "S", "dropped");
    device.LogText(LOG_FATAL, "C", "S", "text");
    // A null device is accepted and the message goes nowhere.
    LogDevice::Log(nullptr, LOG_FATAL, "C", "S", "no device");

    ASSERT_THAT(device.Messages(), ElementsAre("kept 2", "defaults", "ready %d", "text"));
    const auto& records = device.Records();
    EXPECT_EQ(records[0].GetCategory(), "Cat");
    EXPECT_EQ(records[0].GetSource(), "Src");
    EXPECT_EQ(records[0].GetLevelName(), "Info");
    EXPECT_EQ(records[0].GetTag(), 0);
    // Records 1 and 2 come from the two calls that name no category or source.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(records[i].GetCategory(), "Category Not Specified");
        EXPECT_EQ(records[i].GetSource(), "Source Not Specified");
    }
    EXPECT_EQ(records[3].GetLevelName(), "Fatal");
}

TEST(LogDevice, LongMessagesAreCutTo65536Characters)
{
    CapturingLogDevice device;
    // 4464 characters over the limit. The formatted path and the ready-text path are both tried,
    // as each has to apply the cut.
    const std::string longText(70000, 'x');
    LogDevice::Log(&device, LOG_ERROR, "C", "S", "%s", longText.c_str());
    device.LogText(LOG_ERROR, "C", "S", longText.c_str());
    ASSERT_EQ(device.Records().size(), 2u);
    EXPECT_EQ(device.Records()[0].GetMessage(), std::string(65536, 'x'));
    EXPECT_EQ(device.Records()[1].GetMessage(), std::string(65536, 'x'));
}

TEST(LogDevice, FlagsDefaultOnOffOn)
{
    NullLogDevice device;
    // A new device has flags 0 and 2 on and flag 1 off, so code that relies on flag 1 has to set
    // it.
    EXPECT_TRUE(device.GetFlag(0));
    EXPECT_FALSE(device.GetFlag(1));
    EXPECT_TRUE(device.GetFlag(2));
    device.SetFlag(0, false);
    EXPECT_FALSE(device.GetFlag(0));
    // A new device starts at Debug, the lowest named level, so it keeps messages of all the named
    // levels until its threshold is raised.
    EXPECT_EQ(device.GetThreshold(), LOG_DEBUG);
}

namespace {
std::vector<std::string> g_debuggerLines;
void CaptureDebuggerLine(const char* text)
{
    g_debuggerLines.emplace_back(text);
}
} // namespace

TEST(DebugOutputLogDevice, WritesStandardOutputAndACutDebuggerLine)
{
    // The list outlives the test, so lines from an earlier run in the same process have to go
    // first.
    g_debuggerLines.clear();
    const auto previous = platform::SetDebuggerOutputHook(CaptureDebuggerLine);
    DebugOutputLogDevice device;
    const std::string longText(300, 'y');

    testing::internal::CaptureStdout();
    LogDevice::Log(&device, LOG_ERROR, "Category", "LogDeviceManager", "x");
    LogDevice::Log(&device, LOG_INFO, "Category", "Src", "%s", longText.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    // The old hook goes back before the checks, because a failed ASSERT leaves the test at once
    // and would keep this one installed.
    platform::SetDebuggerOutputHook(previous);

    // Standard output carries the level and the text, without the source and without a cut.
    EXPECT_EQ(out, "Error: \tx\nInfo: \t" + longText + "\n");
    ASSERT_EQ(g_debuggerLines.size(), 2u);
    EXPECT_EQ(g_debuggerLines[0], "Error: LogDeviceManager - \tx\n");
    const std::string full = "Info: Src - \t" + longText + "\n";
    // The prefix "Info: Src - " with its tab takes 13 characters, so the 250 kept hold 237 of the
    // 300 letters. The cut also removes the line end, which is not added again.
    EXPECT_EQ(g_debuggerLines[1], full.substr(0, 250));
}

TEST(FileLogDevice, TakesNameAndModeFromOptions)
{
    // Without options the device falls back to its own file name and to appending.
    FileLogDevice plain;
    EXPECT_EQ(plain.GetFileName(), "temp.log");
    EXPECT_EQ(plain.GetMode(), "a+");
    // An option with an unknown key is ignored and does not disturb the others.
    FileLogDevice named({{"filename", "client_error.log"}, {"mode", "w"}, {"other", "x"}});
    EXPECT_EQ(named.GetFileName(), "client_error.log");
    EXPECT_EQ(named.GetMode(), "w");
}

TEST(FileLogDevice, WritesALinePerRecordInItsModeUnderTheFolder)
{
    testkit::TempDir dir;
    // The folder is shared by all file devices and not held per device, so it is set before the
    // devices are made and emptied again at the end of the test.
    FileLogDevice::SetFolder(dir.File("logs/deep"));
    dir.Write("logs/deep/fresh.log", "old run\n");
    dir.Write("logs/deep/kept.log", "old run\n");
    {
        FileLogDevice fresh({{"filename", "fresh.log"}, {"mode", "w"}});
        FileLogDevice kept(LogDeviceOptions{{"filename", "kept.log"}});
        EXPECT_EQ(fresh.GetPath(), dir.File("logs/deep/fresh.log"));
        // Both devices get the same two records, so the files can differ only through their modes.
        for (FileLogDevice* device : {&fresh, &kept}) {
            LogDevice::Log(device, LOG_ERROR, "Audio", "Open", "no output (%d)\n", 3);
            // Flushed at error level: on disk while the device is still open, its own line end not doubled.
            EXPECT_THAT(dir.Read("logs/deep/" + device->GetFileName()),
                        ::testing::EndsWith(" Error Audio::Open: no output (3)\n"));
            // This record lies below error level and has no line end of its own. The file is read
            // for it only after the block has destroyed the devices, which closes the files.
            LogDevice::Log(device, LOG_DEBUG, "Audio", "Open", "detail");
        }
    }
    const std::string fresh = dir.Read("logs/deep/fresh.log");
    const std::string kept = dir.Read("logs/deep/kept.log");
    // The start of each line changes with the run, so only its first two characters and the part
    // from the level on are checked.
    EXPECT_THAT(fresh, ::testing::StartsWith("20"));
    // Mode w dropped the old line, which leaves the two new ones. The count also shows that the
    // first message's own line end was not doubled.
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 2);
    EXPECT_THAT(fresh, ::testing::EndsWith(" Debug Audio::Open: detail\n"));
    EXPECT_THAT(kept, ::testing::StartsWith("old run\n20"));
    // The old line stays under the default mode, and the two new ones follow it.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 3);

    // An absolute name ignores the folder.
    FileLogDevice absolute(LogDeviceOptions{{"filename", dir.File("top.log")}});
    LogDevice::Log(&absolute, LOG_ERROR, "C", "S", "x");
    EXPECT_THAT(dir.Read("top.log"), ::testing::EndsWith(" Error C::S: x\n"));
    FileLogDevice::SetFolder("");
}

TEST(FileLogDevice, AFileThatCannotOpenIsReportedOnceAndItsRecordsDropped)
{
    testkit::TempDir dir;
    // A plain file takes the place of the folder, so no file can be created below it.
    dir.Write("taken", "a file, not a folder");
    FileLogDevice device(LogDeviceOptions{{"filename", dir.File("taken/x.log")}});
    testing::internal::CaptureStderr();
    LogDevice::Log(&device, LOG_ERROR, "C", "S", "one");
    LogDevice::Log(&device, LOG_ERROR, "C", "S", "two");
    const std::string errors = testing::internal::GetCapturedStderr();
    // Two records fail but only one line appears: the failure is remembered, so a busy log does
    // not flood the error output.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_THAT(errors, ::testing::HasSubstr("taken/x.log"));
}

TEST(LogDeviceManager, InitialDefaultDiscardsAndLogWriteReachesTheDefault)
{
    // The constructor installs the manager as the log sink, which is why LogWrite reaches it
    // without being given a device.
    LogDeviceManager manager;
    LogDevice* initial = manager.GetDefaultDevice();
    EXPECT_EQ(manager.GetDevice("Default Device"), initial);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LogWrite(LOG_FATAL, "C", "S", "discarded");
    // Even a fatal message leaves no trace until a real default device is set.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    auto device = std::make_unique<CapturingLogDevice>();
    CapturingLogDevice* capture = device.get();
    manager.AddDevice("Capture", std::move(device));
    // From here on the same LogWrite call ends in the capturing device, with its arguments
    // formatted into the text.
    ASSERT_TRUE(manager.SetDefaultDevice("Capture"));
    LogWrite(LOG_SECURITY, "Cat", "Src", "value %d", 7);
    ASSERT_EQ(capture->Records().size(), 1u);
    EXPECT_EQ(capture->Records()[0].GetLevel(), LOG_SECURITY);
    EXPECT_EQ(capture->Records()[0].GetCategory(), "Cat");
    EXPECT_EQ(capture->Records()[0].GetMessage(), "value 7");
}

TEST(LogDeviceManager, RestoresThePreviousSinkWhenDestroyed)
{
    // Managers nest: each puts back the sink it found, so they have to be destroyed in the reverse
    // order of their making.
    LogSink* before = GetLogSink();
    {
        LogDeviceManager manager;
        EXPECT_EQ(GetLogSink(), &manager);
    }
    EXPECT_EQ(GetLogSink(), before);
}

TEST(LogDeviceManager, UnknownTypeRegistersADiscardingDevice)
{
    ManagerWithCapture m;
    // The result is true although no factory knows type 4000. The name is taken by a device that
    // discards, and the only sign of the mistake is the error line on the default device.
    EXPECT_TRUE(m.manager.CreateDevice("Odd", 4000, {}));
    LogDevice* odd = m.manager.GetDevice("Odd");
    EXPECT_NE(odd, m.capture);
    ASSERT_EQ(m.capture->Records().size(), 1u);
    const LogRecord& line = m.capture->Records()[0];
    EXPECT_EQ(line.GetMessage(), "Invalid log device type for device named: 'Odd' was requested.");
    EXPECT_EQ(line.GetLevel(), LOG_ERROR);
    EXPECT_EQ(line.GetCategory(), "Logging");
    EXPECT_EQ(line.GetSource(), "LogDeviceManager");

    // Unregistering a built-in type makes it unknown in the same way.
    m.manager.UnregisterDeviceType(LOG_DEVICE_FILE);
    EXPECT_TRUE(m.manager.CreateDevice("File", LOG_DEVICE_FILE, {}));
    EXPECT_EQ(m.capture->Records().size(), 2u);
}

TEST(LogDeviceManager, FactoryReturningNullChangesNothing)
{
    ManagerWithCapture m;
    // Here the type is known but its factory gives no device. The call then returns false, logs
    // nothing and keeps the device already registered under that name.
    m.manager.RegisterDeviceType(9000, std::make_unique<NullFactory>());
    EXPECT_FALSE(m.manager.CreateDevice("Capture", 9000, {}));
    EXPECT_EQ(m.manager.GetDevice("Capture"), m.capture);
    EXPECT_TRUE(m.capture->Records().empty());
}

TEST(LogDeviceManager, ReplacingADeviceLogsToTheOldAndTheNewOne)
{
    ManagerWithCapture m;
    CapturingLogDevice* old = m.Add("Target");
    // The group holds plain pointers to its members and does not own them, so replacing a member
    // has to take such holders into account.
    auto group = std::make_unique<GroupLogDevice>(std::vector<LogDevice*>{old});
    GroupLogDevice* holder = group.get();
    m.manager.AddDevice("Holder", std::move(group));

    // A group built over "Capture" receives the replacement line written to the new device.
    ASSERT_TRUE(m.manager.CreateDevice("Target", LOG_DEVICE_GROUP, {{"Capture", ""}}));
    const std::string line =
        Format("Log device with name: '%s' already existed.  It will be replaced with the new log device.",
               "Target");
    // The old device gets the line directly and the new one passes it to its member, so exactly
    // one copy arrives at each end.
    EXPECT_THAT(old->Messages(), ElementsAre(line));
    EXPECT_THAT(m.capture->Messages(), ElementsAre(line));
    EXPECT_NE(m.manager.GetDevice("Target"), old);

    // Groups that held the replaced device can still write to it.
    LogDevice::Log(holder, LOG_ERROR, "C", "S", "after");
    EXPECT_EQ(old->Messages().back(), "after");
}

TEST(LogDeviceManager, ReplacingTheDefaultDeviceMovesTheDefaultToTheNewOne)
{
    ManagerWithCapture m;
    // The default is the very device being replaced. It has to move with the name, or later
    // messages would still go to the old device.
    ASSERT_TRUE(m.manager.CreateDevice("Capture", LOG_DEVICE_NULL, {}));
    EXPECT_EQ(m.manager.GetDefaultDevice(), m.manager.GetDevice("Capture"));
}

TEST(LogDeviceManager, NamesAreExactAndMissingOnesFallBackToTheDefault)
{
    ManagerWithCapture m;
    m.Add("ErrorLog");
    // Only the case differs from the registered name. The lookup gives the default device instead
    // of null and logs the miss there.
    EXPECT_EQ(m.manager.GetDevice("errorlog"), m.capture);
    // A failed change keeps the former default, so both messages end up in the same device, each
    // with its own wording.
    EXPECT_FALSE(m.manager.SetDefaultDevice("errorlog"));
    EXPECT_EQ(m.manager.GetDefaultDevice(), m.capture);
    EXPECT_THAT(m.capture->Messages(),
                ElementsAre(Format(kNotFound, "errorlog"),
                            Format("Log device with name: '%s' not found when trying to set default device.",
                                   "errorlog")));
}

TEST(LogDeviceManager, AddDeviceKeepsATakenName)
{
    ManagerWithCapture m;
    // True is returned although the device given is not registered, so the result does not tell
    // whether the name was free.
    EXPECT_TRUE(m.manager.AddDevice("Capture", std::make_unique<NullLogDevice>()));
    EXPECT_EQ(m.manager.GetDevice("Capture"), m.capture);
}

TEST(LogDeviceManager, GroupOptionsNameMembersInMapOrder)
{
    ManagerWithCapture m;
    CapturingLogDevice* a = m.Add("A");
    CapturingLogDevice* b = m.Add("B");
    // The keys of the options are the member names and their values are not used. The map sorts
    // its keys, so the members come as A, B, Missing and not as written. The unknown name is
    // filled by the default device, which therefore becomes a member.
    ASSERT_TRUE(
        m.manager.CreateDevice("G", LOG_DEVICE_GROUP, {{"B", "ignored"}, {"Missing", ""}, {"A", ""}}));
    // The cast is unchecked and holds only because LOG_DEVICE_GROUP makes a GroupLogDevice.
    auto* group = static_cast<GroupLogDevice*>(m.manager.GetDevice("G"));
    EXPECT_THAT(group->GetMembers(), ElementsAre(a, b, m.capture));
    EXPECT_THAT(m.capture->Messages(), ElementsAre(Format(kNotFound, "Missing")));
}

TEST(LogDeviceManager, GroupsFilterByTheirOwnThresholdOnly)
{
    ManagerWithCapture m;
    CapturingLogDevice* debugFile = m.Add("DebugFile");
    CapturingLogDevice* infoFile = m.Add("InfoFile");
    CapturingLogDevice* errorFile = m.Add("ErrorFile");
    errorFile->SetThreshold(LOG_FATAL); // members' thresholds are not tested by the group
    // Members are looked up when a group is made, so the file devices come first, then the inner
    // groups and last Base. A name registered too late would be replaced by the default device.
    m.manager.CreateDevice("Debug", LOG_DEVICE_GROUP, {{"DebugFile", ""}});
    m.manager.CreateDevice("Info", LOG_DEVICE_GROUP, {{"InfoFile", ""}});
    m.manager.CreateDevice("Error", LOG_DEVICE_GROUP, {{"ErrorFile", ""}});
    m.manager.GetDevice("Info")->SetThreshold(LOG_INFO);
    m.manager.GetDevice("Error")->SetThreshold(LOG_ERROR);
    m.manager.CreateDevice("Base", LOG_DEVICE_GROUP, {{"Debug", ""}, {"Info", ""}, {"Error", ""}});
    LogDevice* base = m.manager.GetDevice("Base");

    LogDevice::Log(base, LOG_DEBUG, "C", "S", "debug");
    LogDevice::Log(base, LOG_INFO, "C", "S", "info");
    LogDevice::Log(base, LOG_ERROR, "C", "S", "error");
    // Base hands each record to the three inner groups, and each of those tests it against its own
    // threshold. The info record passes Debug and Info and stops at Error. The error record
    // reaches the error file although that device's threshold is Fatal.
    EXPECT_THAT(debugFile->Messages(), ElementsAre("debug", "info", "error"));
    EXPECT_THAT(infoFile->Messages(), ElementsAre("info", "error"));
    EXPECT_THAT(errorFile->Messages(), ElementsAre("error"));

    // The outer threshold comes first: the record is stopped at Base, so even the Debug group,
    // which would take it, sees nothing and the count stays at 3.
    base->SetThreshold(LOG_ERROR);
    LogDevice::Log(base, LOG_INFO, "C", "S", "dropped");
    EXPECT_EQ(debugFile->Messages().size(), 3u);
}

TEST(LogDeviceManager, ThresholdsAndUpdatesReachEveryDevice)
{
    ManagerWithCapture m;
    CapturingLogDevice* other = m.Add("Other");
    // Includes the initial device, which stays registered after another has become the default.
    m.manager.SetAllThresholds(LOG_SECURITY);
    EXPECT_EQ(other->GetThreshold(), LOG_SECURITY);
    EXPECT_EQ(m.manager.GetDevice("Default Device")->GetThreshold(), LOG_SECURITY);
    // Each call updates a device once, so two calls give a count of 2.
    m.manager.UpdateDevices();
    m.manager.UpdateDevices();
    EXPECT_EQ(other->Updates(), 2);
    EXPECT_EQ(m.capture->Updates(), 2);
}

TEST(LogDeviceManager, InstanceLivesUntilDestroyed)
{
    LogDeviceManager* first = LogDeviceManager::Instance();
    EXPECT_EQ(LogDeviceManager::Instance(), first);
    first->AddDevice("Marker", std::make_unique<NullLogDevice>());
    LogDeviceManager::DestroyInstance();
    // A second call with no instance left must do nothing.
    LogDeviceManager::DestroyInstance();
    LogDeviceManager* second = LogDeviceManager::Instance();
    // A new instance may get the address of the old one, so comparing pointers would prove
    // nothing. The marker shows it instead: the name is unknown now, and the lookup falls back to
    // the default.
    EXPECT_EQ(second->GetDevice("Marker"), second->GetDefaultDevice());
    // Destroying the instance also puts back the earlier log sink, so later tests do not log into
    // this one.
    LogDeviceManager::DestroyInstance();
}
