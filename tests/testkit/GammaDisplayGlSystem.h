// The GL graphics system of the program with an offscreen display that takes gamma ramps, as a monitor does:
// an offscreen context has no display to hand them to, so the device would refuse every ramp.
#pragma once

#include "platform/gfx/gl/GlContext.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlSystem.h"

#include <memory>
#include <string>
#include <utility>

namespace testkit {

// The offscreen context, taking every gamma ramp.
class GammaDisplayContext final : public platform::GlContext {
public:
    explicit GammaDisplayContext(std::unique_ptr<platform::GlContext> inner) : m_inner(std::move(inner)) {}
    bool MakeCurrent() override { return m_inner->MakeCurrent(); }
    void Swap() override { m_inner->Swap(); }
    bool HasWindow() const override { return m_inner->HasWindow(); }
    void DrawableSize(uint32_t& width, uint32_t& height) const override
    {
        m_inner->DrawableSize(width, height);
    }
    bool SetGammaRamp(const uint16_t*, const uint16_t*, const uint16_t*) override { return true; }
    void SetSwapInterval(int interval) override { m_inner->SetSwapInterval(interval); }

private:
    std::unique_ptr<platform::GlContext> m_inner;
};

// Devices are offscreen GL devices on such a display (the window argument is ignored).
class GammaDisplayGlSystem final : public platform::GlSystem {
public:
    platform::GfxResult CreateDevice(uint32_t adapter, platform::DeviceKind kind, void* window,
                                     uint32_t behaviourFlags, const platform::PresentParams& params,
                                     platform::Device** out) override
    {
        (void)window;
        (void)behaviourFlags;
        if (!out || adapter != 0 || kind != platform::DeviceKind::Hardware || AdapterCount() == 0)
            return platform::kGfxNotAvailable;
        std::string error;
        std::unique_ptr<platform::GlContext> context = platform::GlContext::CreateOffscreen(error);
        if (!context)
            return platform::kGfxNotAvailable;
        auto device = platform::GlDevice::Create(std::make_unique<GammaDisplayContext>(std::move(context)),
                                                 params, error);
        if (!device)
            return platform::kGfxNotAvailable;
        *out = device.release();
        return platform::kGfxOk;
    }
};

} // namespace testkit
