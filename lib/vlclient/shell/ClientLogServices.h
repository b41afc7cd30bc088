// The client's tree of named log devices: file devices per log file, level-filtering groups over them, and
// "BaseLog" as the default device.
#pragma once

class LogDeviceManager;

// Binds the network device type (LOG_DEVICE_NETWORK) to its factory, then builds the client's devices
// through the manager and makes "BaseLog" the default device. Names the rest of the client logs to:
// "BaseLog" (everything), "NetToServerLog" and "NetToClientLog" (world-server traffic), "Map" (map loading).
// Returns true; a device that can't be built is simply absent. The files go in the file devices' folder,
// which becomes ClientLogFolder() unless one has been set.
bool InitializeClientLogServices(LogDeviceManager& manager);
