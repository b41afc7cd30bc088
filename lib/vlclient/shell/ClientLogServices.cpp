// The client's log devices, created in a fixed order over one reused option map.
#include "vlclient/shell/ClientLogServices.h"

#include "udp/NetworkLogDevice.h"
#include "utils/LogDeviceManager.h"
#include "utils/StandardLogDevices.h"
#include "vlclient/shell/ClientLogFolder.h"

#include <memory>

namespace {

bool CreateFileDevice(LogDeviceManager& manager, LogDeviceOptions& options, const char* name,
                      const char* fileName)
{
    options["filename"] = fileName;
    options["mode"] = "w";
    return manager.CreateDevice(name, LOG_DEVICE_FILE, options);
}

bool CreateGroup(LogDeviceManager& manager, LogDeviceOptions& options, const char* name,
                 std::initializer_list<const char*> members)
{
    for (const char* member : members)
        options[member] = "";
    return manager.CreateDevice(name, LOG_DEVICE_GROUP, options);
}

// Only a device that was just created is changed: a missing name would give the default device instead.
void SetGroupThreshold(LogDeviceManager& manager, bool created, const char* name, int level)
{
    if (created)
        manager.GetDevice(name)->SetThreshold(level);
}

} // namespace

bool InitializeClientLogServices(LogDeviceManager& manager)
{
    if (FileLogDevice::GetFolder().empty())
        FileLogDevice::SetFolder(ClientLogFolder());
    // The network device lives above the log library, so its type is bound here, before any device is made.
    manager.RegisterDeviceType(LOG_DEVICE_NETWORK, std::make_unique<NetworkLogDeviceFactory>());

    // The options of a level group stay in the map for the next file device, which ignores them.
    LogDeviceOptions options;
    CreateFileDevice(manager, options, "ErrorFileLog", "client_error.log");
    options.clear();
    SetGroupThreshold(manager, CreateGroup(manager, options, "ErrorLog", {"ErrorFileLog"}), "ErrorLog",
                      LOG_ERROR);

    CreateFileDevice(manager, options, "InfoFileLog", "client_info.log");
    options.clear();
    SetGroupThreshold(manager, CreateGroup(manager, options, "InfoLog", {"InfoFileLog"}), "InfoLog",
                      LOG_INFO);

    CreateFileDevice(manager, options, "DebugFileLog", "client_debug.log");
    options.clear();
    SetGroupThreshold(manager, CreateGroup(manager, options, "DebugLog", {"DebugFileLog"}), "DebugLog",
                      LOG_DEBUG);
    options.clear();

    CreateGroup(manager, options, "BaseLog", {"DebugLog", "InfoLog", "ErrorLog"});
    options.clear();

    CreateFileDevice(manager, options, "NetCommonFileLog", "client_net.log");
    options.clear();
    CreateGroup(manager, options, "NetCommonLog", {"NetCommonFileLog"});
    options.clear();
    CreateFileDevice(manager, options, "NetToClientFileLog", "client_net_toclient.log");
    options.clear();
    CreateGroup(manager, options, "NetToClientLog", {"NetToClientFileLog", "NetCommonLog"});
    options.clear();
    CreateFileDevice(manager, options, "NetToServerFileLog", "client_net_toserver.log");
    options.clear();
    CreateGroup(manager, options, "NetToServerLog", {"NetToServerFileLog", "NetCommonLog"});
    options.clear();

    if (CreateFileDevice(manager, options, "MapFileLog", "client_map.log"))
        manager.GetDevice("MapFileLog")->SetFlag(0, false);
    options.clear();
    CreateGroup(manager, options, "Map", {"MapFileLog", "BaseLog"});

    manager.SetDefaultDevice("BaseLog");
    return true;
}
