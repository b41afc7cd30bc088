// The OpenGL graphics system: one adapter (the GL the process can reach), its modes, formats and devices.
#pragma once

#include "platform/gfx/GraphicsSystem.h"

#include <string>
#include <vector>

namespace platform {

// Devices are created on an SDL window (the window argument is an SDL_Window made with SDL_WINDOW_OPENGL)
// or, with a null window, offscreen through EGL. The adapter is described from an offscreen probe; when
// no GL context can be made at all there is no adapter. Display modes come from SDL when its video
// subsystem is running, else the common modes from 640x480 to 1280x1024 are offered. There is no
// reference device.
class GlSystem : public GraphicsSystem {
public:
    GlSystem();

    // Why there is no adapter, when there is none.
    const std::string& ProbeError() const { return probeError_; }

    uint32_t AdapterCount() const override { return available_ ? 1 : 0; }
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

    // The reason the last CreateDevice failed.
    const std::string& LastError() const { return lastError_; }

private:
    bool Valid(uint32_t adapter, DeviceKind kind) const
    {
        return available_ && adapter == 0 && kind == DeviceKind::Hardware;
    }

    bool available_ = false;
    bool s3tc_ = false;
    std::string probeError_, lastError_;
    AdapterInfo info_;
    DeviceCaps caps_;
    DisplayMode desktop_{1024, 768, 60, Format::X8R8G8B8};
    std::vector<DisplayMode> modes_;
};

} // namespace platform
