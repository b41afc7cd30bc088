// A graphics system with adapters, modes and format support set up by the caller, whose devices are
// recording devices: for testing device enumeration and set-up without a display, and for a run that draws
// nothing.
#pragma once

#include "platform/gfx/GraphicsSystem.h"
#include "platform/gfx/RecordingDevice.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

// What one simulated adapter offers.
struct RecordingAdapter {
    AdapterInfo info;
    DisplayMode desktop{1024, 768, 60, Format::X8R8G8B8};
    std::vector<DisplayMode> modes;
    DeviceCaps hardwareCaps;
    bool hasReferenceDevice = true;
    // Formats the display and back buffer may have (a back buffer may also be the display format with alpha).
    std::set<Format> displayFormats{Format::X8R8G8B8, Format::R5G6B5};
    std::set<Format> depthFormats{Format::D24X8, Format::D24S8, Format::D16};
    std::set<Format> renderTargetFormats{Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5,
                                         Format::A1R5G5B5};
    std::set<Format> textureFormats{Format::A8R8G8B8, Format::X8R8G8B8, Format::R8G8B8,   Format::R5G6B5,
                                    Format::X1R5G5B5, Format::A1R5G5B5, Format::A4R4G4B4, Format::Dxt1,
                                    Format::Dxt3,     Format::Dxt5};
};

class RecordingSystem : public GraphicsSystem {
public:
    // One adapter with modes from 640x480 to 1280x1024 in 32-bit and 16-bit formats.
    RecordingSystem();

    std::vector<RecordingAdapter> adapters;
    // The result the next CreateDevice gives; a failure creates no device.
    GfxResult createResult = kGfxOk;
    // Whether the devices it makes keep their call logs and draws (see RecordingDevice::KeepNoRecords).
    bool keepRecords = true;

    // The system of a run nobody watches (the program's headless run): one adapter that names itself so,
    // whose devices hold every resource in memory, draw nothing and keep no records. No GL is opened.
    static std::unique_ptr<RecordingSystem> ForUnwatchedRun();

    const std::vector<std::string>& Calls() const { return calls_; }

    uint32_t AdapterCount() const override { return static_cast<uint32_t>(adapters.size()); }
    GfxResult GetAdapterInfo(uint32_t adapter, AdapterInfo& out) const override;
    GfxResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const override;
    uint32_t AdapterModeCount(uint32_t adapter) const override;
    GfxResult EnumAdapterMode(uint32_t adapter, uint32_t mode, DisplayMode& out) const override;
    GfxResult GetDeviceCaps(uint32_t adapter, DeviceKind kind, DeviceCaps& out) const override;
    GfxResult CheckDeviceType(uint32_t adapter, DeviceKind kind, Format displayFormat,
                              Format backBufferFormat, bool windowed) const override;
    GfxResult CheckDeviceFormat(uint32_t adapter, DeviceKind kind, Format adapterFormat, uint32_t usage,
                                ResourceKind resource, Format format) const override;
    GfxResult CheckDepthStencilMatch(uint32_t adapter, DeviceKind kind, Format adapterFormat,
                                     Format renderTargetFormat, Format depthStencilFormat) const override;
    GfxResult CreateDevice(uint32_t adapter, DeviceKind kind, void* window, uint32_t behaviourFlags,
                           const PresentParams& params, Device** out) override;

private:
    const RecordingAdapter* Adapter(uint32_t adapter, DeviceKind kind) const;

    std::vector<std::string> calls_;
};

} // namespace platform
