// The built-in log devices (discarding, debug output, file, group) and their factories.
#pragma once

#include "utils/LogDevice.h"

#include <cstdio>
#include <string>
#include <vector>

class LogDeviceManager;

// Discards every record.
class NullLogDevice final : public LogDevice {
public:
    void Write(const LogRecord&) override {}
};

// Prints "<level name>: \t<message>" to standard output and "<level name>: <source> - \t<message>", cut to
// 250 characters, to the debugger's output.
class DebugOutputLogDevice final : public LogDevice {
public:
    static constexpr size_t kDebuggerLineLength = 250;
    void Write(const LogRecord& record) override;
};

// Carries a file name and an open mode ("temp.log" and "a+" unless the options say otherwise); it opens no
// file and writes nothing.
class FileLogDevice final : public LogDevice {
public:
    FileLogDevice() = default;
    explicit FileLogDevice(const LogDeviceOptions& options);
    ~FileLogDevice() override;
    FileLogDevice(const FileLogDevice&) = delete;
    FileLogDevice& operator=(const FileLogDevice&) = delete;

    void Write(const LogRecord&) override {}

    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetMode() const { return m_mode; }

private:
    std::string m_fileName = "temp.log";
    std::string m_mode = "a+";
    std::FILE* m_file = nullptr;
};

// Forwards records that reach its own threshold to its members, in order. It does not own the members.
class GroupLogDevice final : public LogDevice {
public:
    // Every option name names a member, looked up through the manager (a missing name adds the default
    // device); values are ignored.
    GroupLogDevice(LogDeviceManager& manager, const LogDeviceOptions& options);
    explicit GroupLogDevice(std::vector<LogDevice*> members) : m_members(std::move(members)) {}

    void Write(const LogRecord& record) override;

    const std::vector<LogDevice*>& GetMembers() const { return m_members; }

private:
    std::vector<LogDevice*> m_members;
};

class NullLogDeviceFactory final : public LogDeviceFactory {
public:
    std::unique_ptr<LogDevice> Create(const LogDeviceOptions& options) override;
};

class DebugOutputLogDeviceFactory final : public LogDeviceFactory {
public:
    std::unique_ptr<LogDevice> Create(const LogDeviceOptions& options) override;
};

class FileLogDeviceFactory final : public LogDeviceFactory {
public:
    std::unique_ptr<LogDevice> Create(const LogDeviceOptions& options) override;
};

class GroupLogDeviceFactory final : public LogDeviceFactory {
public:
    explicit GroupLogDeviceFactory(LogDeviceManager& manager) : m_manager(manager) {}
    std::unique_ptr<LogDevice> Create(const LogDeviceOptions& options) override;

private:
    LogDeviceManager& m_manager;
};
