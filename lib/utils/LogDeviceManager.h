// The process-wide owner of the log device factories and of the named log devices.
#pragma once

#include "utils/LogDevice.h"
#include "utils/LogSink.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// While it exists the manager is also the process's log sink: every LogWrite line goes to its default device.
class LogDeviceManager final : public LogSink {
public:
    static constexpr const char* kDefaultDeviceName = "Default Device";

    // The manager, created on first use.
    static LogDeviceManager* Instance();
    // Deletes the manager; the next Instance builds a new one.
    static void DestroyInstance();

    // Registers a discarding default device and the factories of the built-in device types. The network
    // device type (7000) is registered by its own library.
    LogDeviceManager();
    ~LogDeviceManager() override;
    LogDeviceManager(const LogDeviceManager&) = delete;
    LogDeviceManager& operator=(const LogDeviceManager&) = delete;

    // Builds a device of the type and registers it under the name, replacing a device of that name. An
    // unknown type registers a discarding device (with an error line). False only when the factory returns
    // null.
    bool CreateDevice(const std::string& name, int typeId, const LogDeviceOptions& options);
    // Registers a caller's device under a free name; a taken name keeps its device. Always true.
    bool AddDevice(const std::string& name, std::unique_ptr<LogDevice> device);
    // The device of that exact name; otherwise the default device, after an error line on it.
    LogDevice* GetDevice(const std::string& name);
    LogDevice* GetDefaultDevice() const { return m_defaultDevice; }
    // Makes the named device the default; false (with an error line) when there is none of that name.
    bool SetDefaultDevice(const std::string& name);

    void SetAllThresholds(int level);
    // Calls Update on every device, in name order.
    void UpdateDevices();

    // Binds a factory to a type id, replacing an earlier one.
    void RegisterDeviceType(int typeId, std::unique_ptr<LogDeviceFactory> factory);
    void UnregisterDeviceType(int typeId);

    // The log sink: a LogWrite line goes to the default device as a ready text.
    void Write(int level, const char* category, const char* source, const char* text) override;

private:
    std::map<int, std::unique_ptr<LogDeviceFactory>> m_factories;
    std::map<std::string, std::unique_ptr<LogDevice>> m_devices;
    // Devices replaced under their name: groups may still point at them, so they live as long as the manager.
    std::vector<std::unique_ptr<LogDevice>> m_replacedDevices;
    LogDevice* m_defaultDevice = nullptr;
    LogSink* m_previousSink = nullptr;
    bool m_inSinkWrite = false;
};
