// The built-in log devices and their factories.
#include "utils/StandardLogDevices.h"

#include "platform/sys/Debugger.h"
#include "utils/LogDeviceManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

// Turns log records into output, with factories that build the devices from name and value
// options. A file device only stores its options when constructed; its first Write opens the file
// through Open, which asks GetPath for the place, so the shared folder has to be set before that.
// A group looks its members up through the manager once, at construction, and later hands them
// records in order.
void DebugOutputLogDevice::Write(const LogRecord& record)
{
    std::printf("%s: \t%s\n", record.GetLevelName().c_str(), record.GetMessage().c_str());
    std::fflush(stdout);

    // The extra byte is for the terminating NUL; a line that snprintf cuts loses its closing line
    // feed.
    char line[kDebuggerLineLength + 1];
    std::snprintf(line, sizeof(line), "%s: %s - \t%s\n", record.GetLevelName().c_str(),
                  record.GetSource().c_str(), record.GetMessage().c_str());
    platform::OutputToDebugger(line);
}

namespace {

std::string& Folder()
{
    // A function-local static is built on first use, so the folder can be set even while other
    // files' statics are being initialised.
    static std::string folder;
    return folder;
}

} // namespace

void FileLogDevice::SetFolder(const std::string& folder)
{
    Folder() = folder;
}

const std::string& FileLogDevice::GetFolder()
{
    return Folder();
}

FileLogDevice::FileLogDevice(const LogDeviceOptions& options)
{
    if (const auto name = options.find("filename"); name != options.end())
        m_fileName = name->second;
    if (const auto mode = options.find("mode"); mode != options.end())
        m_mode = mode->second;
}

FileLogDevice::~FileLogDevice()
{
    // Closing also writes out lines below error level that are still buffered.
    if (m_file)
        std::fclose(m_file);
}

std::string FileLogDevice::GetPath() const
{
    const std::string& folder = Folder();
    // An absolute name, or an unset folder, leaves the name as it is. Otherwise "logs" and "logs/"
    // both turn "a.log" into "logs/a.log".
    if (folder.empty() || m_fileName.empty() || m_fileName.front() == '/')
        return m_fileName;
    return folder.back() == '/' ? folder + m_fileName : folder + "/" + m_fileName;
}

bool FileLogDevice::Open()
{
    if (m_file)
        return true;
    // A failed open is remembered, so later records neither retry it nor repeat the message.
    if (m_openFailed)
        return false;
    const std::string path = GetPath();
    // An error while creating the folders is dropped here, since fopen then fails and reports the
    // problem.
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    m_file = std::fopen(path.c_str(), m_mode.c_str());
    if (!m_file) {
        // Not through the log devices: this device may be one of those the line would reach.
        m_openFailed = true;
        std::fprintf(stderr, "Log file %s could not be opened with mode \"%s\": %s\n", path.c_str(),
                     m_mode.c_str(), std::strerror(errno));
    }
    return m_file != nullptr;
}

void FileLogDevice::Write(const LogRecord& record)
{
    if (!Open())
        return;
    std::string_view message = record.GetMessage();
    // Strips all trailing CR and LF units, so "done\r\n" ends in just the one line feed of the
    // format below.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.remove_suffix(1);

    // Starts empty so that the line is still written, without a date, when the local time can't be
    // had.
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // The shortened view has no NUL at its new end, so its length is passed along with it.
    std::fprintf(m_file, "%s %s %s::%s: %.*s\n", stamp, record.GetLevelName().c_str(),
                 record.GetCategory().c_str(), record.GetSource().c_str(), static_cast<int>(message.size()),
                 message.data());
    if (record.GetLevel() >= LOG_ERROR)
        std::fflush(m_file);
}

GroupLogDevice::GroupLogDevice(LogDeviceManager& manager, const LogDeviceOptions& options)
{
    for (const auto& option : options)
        m_members.push_back(manager.GetDevice(option.first));
}

void GroupLogDevice::Write(const LogRecord& record)
{
    // This is the group's own threshold. Members get Write called directly, so a member's
    // threshold counts only if its Write tests it, as a nested group's does.
    if (record.GetLevel() < GetThreshold())
        return;
    for (LogDevice* member : m_members)
        member->Write(record);
}

std::unique_ptr<LogDevice> NullLogDeviceFactory::Create(const LogDeviceOptions&)
{
    return std::make_unique<NullLogDevice>();
}

std::unique_ptr<LogDevice> DebugOutputLogDeviceFactory::Create(const LogDeviceOptions&)
{
    return std::make_unique<DebugOutputLogDevice>();
}

std::unique_ptr<LogDevice> FileLogDeviceFactory::Create(const LogDeviceOptions& options)
{
    return std::make_unique<FileLogDevice>(options);
}

std::unique_ptr<LogDevice> GroupLogDeviceFactory::Create(const LogDeviceOptions& options)
{
    // The factory holds only a reference, so the manager must still exist at each call.
    return std::make_unique<GroupLogDevice>(m_manager, options);
}
