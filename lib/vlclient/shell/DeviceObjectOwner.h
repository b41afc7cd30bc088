// Owners of device resources beside the engine (the weather and the world): told before a device reset to
// let go of them, and after it to make them again.
#pragma once

// WeatherManager and VorlaneEngine implement this; the window installs them (App::SetDeviceObjectOwners).
class DeviceObjectOwner {
public:
    virtual ~DeviceObjectOwner() = default;
    virtual void InvalidateDeviceObjects() = 0;
    virtual void RestoreDeviceObjects() = 0;
};
