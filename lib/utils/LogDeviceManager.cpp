// Log device manager: factories by type id, devices by exact name, and the default device.
#include "utils/LogDeviceManager.h"

#include "utils/LogSinkChain.h"
#include "utils/StandardLogDevices.h"

namespace {

// Keeps named devices in a map that owns them, makes new ones through factories found by type id,
// and passes lines the process logs to the current default device. That default is a plain pointer
// to an owned device, so code that replaces or destroys devices has to move or clear it as well.
// The constructor installs the manager as log sink once it can take lines, and the destructor
// withdraws it before anything is torn down.
LogDeviceManager* g_instance = nullptr;

constexpr const char* kCategory = "Logging";
constexpr const char* kSource = "LogDeviceManager";

} // namespace

LogDeviceManager* LogDeviceManager::Instance()
{
    if (!g_instance)
        g_instance = new LogDeviceManager();
    return g_instance;
}

void LogDeviceManager::DestroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

LogDeviceManager::LogDeviceManager()
{
    auto nullDevice = std::make_unique<NullLogDevice>();
    // Taken before the move: the pointer stays good because moving a unique_ptr leaves the device
    // where it is.
    m_defaultDevice = nullDevice.get();
    m_devices[kDefaultDeviceName] = std::move(nullDevice);

    RegisterDeviceType(LOG_DEVICE_NULL, std::make_unique<NullLogDeviceFactory>());
    RegisterDeviceType(LOG_DEVICE_DEBUG_OUTPUT, std::make_unique<DebugOutputLogDeviceFactory>());
    RegisterDeviceType(LOG_DEVICE_FILE, std::make_unique<FileLogDeviceFactory>());
    RegisterDeviceType(LOG_DEVICE_GROUP, std::make_unique<GroupLogDeviceFactory>(*this));

    m_previousSink = SetLogSink(this);
}

LogDeviceManager::~LogDeviceManager()
{
    // Comes first, so a line logged while the devices are being destroyed no longer reaches this
    // manager.
    RemoveLogSink(this);
    m_defaultDevice = nullptr;
    m_devices.clear();
    m_replacedDevices.clear();
    m_factories.clear();
}

bool LogDeviceManager::CreateDevice(const std::string& name, int typeId, const LogDeviceOptions& options)
{
    std::unique_ptr<LogDevice> device;
    const auto factory = m_factories.find(typeId);
    if (factory == m_factories.end()) {
        LogDevice::Log(m_defaultDevice, LOG_ERROR, kCategory, kSource,
                       "Invalid log device type for device named: '%s' was requested.", name.c_str());
        device = std::make_unique<NullLogDevice>();
    } else {
        device = factory->second->Create(options);
        // Returns before the map is touched, so a device already under the name stays in use.
        if (!device)
            return false;
    }

    if (const auto old = m_devices.find(name); old != m_devices.end()) {
        static constexpr const char* kReplaced =
            "Log device with name: '%s' already existed.  It will be replaced with the new log device.";
        LogDevice::Log(old->second.get(), LOG_ERROR, kCategory, kSource, kReplaced, name.c_str());
        // The default follows the name: while "Default Device" is the default, creating a file
        // device under that name sends sink lines to it with no call to SetDefaultDevice.
        if (m_defaultDevice == old->second.get())
            m_defaultDevice = device.get();
        // Kept alive, so pointers that GetDevice handed out earlier stay valid too.
        m_replacedDevices.push_back(std::move(old->second));
        m_devices.erase(old);
        LogDevice::Log(device.get(), LOG_ERROR, kCategory, kSource, kReplaced, name.c_str());
    }

    device->SetName(name);
    m_devices[name] = std::move(device);
    return true;
}

bool LogDeviceManager::AddDevice(const std::string& name, std::unique_ptr<LogDevice> device)
{
    // A device refused for a taken name is destroyed with the parameter, so a caller must not go
    // on using a raw pointer to it.
    if (device && m_devices.find(name) == m_devices.end())
        m_devices[name] = std::move(device);
    return true;
}

LogDevice* LogDeviceManager::GetDevice(const std::string& name)
{
    const auto found = m_devices.find(name);
    if (found != m_devices.end())
        return found->second.get();
    LogDevice::Log(m_defaultDevice, LOG_ERROR, kCategory, kSource,
                   "Log device with name: '%s' not found.  Default device used instead.", name.c_str());
    return m_defaultDevice;
}

bool LogDeviceManager::SetDefaultDevice(const std::string& name)
{
    // Looked up with find, since operator[] would add a null device that UpdateDevices would then
    // call.
    const auto found = m_devices.find(name);
    if (found == m_devices.end()) {
        LogDevice::Log(m_defaultDevice, LOG_ERROR, kCategory, kSource,
                       "Log device with name: '%s' not found when trying to set default device.",
                       name.c_str());
        return false;
    }
    m_defaultDevice = found->second.get();
    return true;
}

void LogDeviceManager::SetAllThresholds(int level)
{
    for (auto& device : m_devices)
        device.second->SetThreshold(level);
}

void LogDeviceManager::UpdateDevices()
{
    for (auto& device : m_devices)
        device.second->Update();
}

void LogDeviceManager::RegisterDeviceType(int typeId, std::unique_ptr<LogDeviceFactory> factory)
{
    m_factories[typeId] = std::move(factory);
}

void LogDeviceManager::UnregisterDeviceType(int typeId)
{
    m_factories.erase(typeId);
}

void LogDeviceManager::Write(int level, const char* category, const char* source, const char* text)
{
    // A device that logs while writing would come back here; its lines go to the sink installed before.
    if (m_inSinkWrite) {
        if (LogSink* before = LogSinkBefore(this))
            before->Write(level, category, source, text);
        return;
    }
    // Set before the device is called, so a line it logs on the way takes the branch above instead
    // of calling LogText again without end.
    m_inSinkWrite = true;
    if (m_defaultDevice)
        m_defaultDevice->LogText(level, category, source, text);
    m_inSinkWrite = false;
}
