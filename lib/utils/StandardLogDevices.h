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

// Writes one line per record to a file: "temp.log" opened with "a+" (append) unless the options give
// "filename" and "mode" ("w" starts the file afresh). The file is opened at the first record, in the log
// folder when its name is relative; lines at error level and above are flushed at once, so they are on disk
// when the logging call returns. A file that can't be opened is reported once on standard error and its
// records are dropped.
class FileLogDevice final : public LogDevice {
public:
    FileLogDevice() = default;
    explicit FileLogDevice(const LogDeviceOptions& options);
    ~FileLogDevice() override;
    FileLogDevice(const FileLogDevice&) = delete;
    FileLogDevice& operator=(const FileLogDevice&) = delete;

    // The folder that relative file names are placed in, created when a file is opened; empty (the start)
    // for the working directory. Files already open stay where they are.
    static void SetFolder(const std::string& folder);
    static const std::string& GetFolder();

    // "<date> <time> <level name> <category>::<source>: <message>"; a line end closing the message is
    // not doubled.
    void Write(const LogRecord& record) override;

    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetMode() const { return m_mode; }
    // The path the file is (or will be) opened at.
    std::string GetPath() const;

private:
    bool Open();

    std::string m_fileName = "temp.log";
    std::string m_mode = "a+";
    std::FILE* m_file = nullptr;
    bool m_openFailed = false;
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
