// The graphics system: display adapters, their modes and formats, and creation of devices on them.
#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace platform {

// Entry point of a graphics backend. Adapters are numbered from 0; each offers device kinds (hardware,
// reference) and a list of display modes per format.
class GraphicsSystem {
public:
    virtual ~GraphicsSystem() = default;

    virtual uint32_t AdapterCount() const = 0;
    virtual GfxResult GetAdapterInfo(uint32_t adapter, AdapterInfo& out) const = 0;
    // The mode the desktop currently shows on that adapter.
    virtual GfxResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const = 0;
    // Every full-screen mode of the adapter, in the adapter's order.
    virtual uint32_t AdapterModeCount(uint32_t adapter) const = 0;
    virtual GfxResult EnumAdapterMode(uint32_t adapter, uint32_t mode, DisplayMode& out) const = 0;
    // kGfxNotAvailable when the adapter has no device of that kind.
    virtual GfxResult GetDeviceCaps(uint32_t adapter, DeviceKind kind, DeviceCaps& out) const = 0;

    // Whether a display format with a back-buffer format can be used (windowed or full screen).
    virtual GfxResult CheckDeviceType(uint32_t adapter, DeviceKind kind, Format displayFormat,
                                      Format backBufferFormat, bool windowed) const = 0;
    // Whether a resource of a format and usage can be made while the display shows adapterFormat.
    virtual GfxResult CheckDeviceFormat(uint32_t adapter, DeviceKind kind, Format adapterFormat,
                                        uint32_t usage, ResourceKind resource, Format format) const = 0;
    // Whether a depth-stencil format can be used with a render-target format.
    virtual GfxResult CheckDepthStencilMatch(uint32_t adapter, DeviceKind kind, Format adapterFormat,
                                             Format renderTargetFormat, Format depthStencilFormat) const = 0;

    // Creates a device presenting to params.window. behaviourFlags are kCreate bits. The caller owns the
    // device and deletes it after releasing its resources.
    virtual GfxResult CreateDevice(uint32_t adapter, DeviceKind kind, void* window, uint32_t behaviourFlags,
                                   const PresentParams& params, Device** out) = 0;
};

} // namespace platform
