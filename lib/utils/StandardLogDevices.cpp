// The built-in log devices and their factories.
#include "utils/StandardLogDevices.h"

#include "platform/sys/Debugger.h"
#include "utils/LogDeviceManager.h"

#include <cstdio>

void DebugOutputLogDevice::Write(const LogRecord& record)
{
    std::printf("%s: \t%s\n", record.GetLevelName().c_str(), record.GetMessage().c_str());
    std::fflush(stdout);

    char line[kDebuggerLineLength + 1];
    std::snprintf(line, sizeof(line), "%s: %s - \t%s\n", record.GetLevelName().c_str(),
                  record.GetSource().c_str(), record.GetMessage().c_str());
    platform::OutputToDebugger(line);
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
    if (m_file)
        std::fclose(m_file);
}

GroupLogDevice::GroupLogDevice(LogDeviceManager& manager, const LogDeviceOptions& options)
{
    for (const auto& option : options)
        m_members.push_back(manager.GetDevice(option.first));
}

void GroupLogDevice::Write(const LogRecord& record)
{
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
    return std::make_unique<GroupLogDevice>(m_manager, options);
}
