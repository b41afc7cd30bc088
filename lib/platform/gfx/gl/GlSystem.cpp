// Adapter description, display modes, format checks and device creation for the OpenGL backend.
#include "platform/gfx/gl/GlSystem.h"

#include "platform/gfx/gl/GlContext.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlResources.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <sstream>

namespace platform {

namespace {

// Answers adapter, mode and format queries from data gathered once in the constructor, and opens
// devices on request. The constructor makes a temporary offscreen context and a 1x1 device, copies
// the caps, the S3TC flag and the GL strings, and drops the device at the end of its block. The
// const query methods then work from those stored members, with Valid refusing everything when the
// probe failed. CreateDevice builds a separate context for each device and reports failures
// through lastError_, apart from probeError_. SDL's video subsystem has to be running before
// construction for real display modes to be listed.
Format FormatOfSdl(uint32_t sdlFormat)
{
    return SDL_BITSPERPIXEL(sdlFormat) == 16 ? Format::R5G6B5 : Format::X8R8G8B8;
}

// GL's version text is "<major>.<minor>[.<release>] <the vendor's own words>"; the driver's version is the
// first dotted number among the vendor's words ("Mesa 22.3.6", "NVIDIA 535.54.03"), up to four parts. All
// parts stay 0 when there is none.
void ParseDriverVersion(const std::string& text, uint16_t parts[4])
{
    // "4.6.0 NVIDIA 535.54.03" gives 535, 54, 3: the first word is dropped, "NVIDIA" does not
    // start with a digit, and the third word is split at its dots. Parts that are not reached keep
    // what the caller put there.
    std::istringstream words(text);
    std::string word;
    words >> word; // GL's own version
    while (words >> word) {
        // The dot is required so that a bare number among the vendor's words is not taken for a
        // version. Extraction never yields an empty word, so word[0] exists.
        if (word[0] < '0' || word[0] > '9' || word.find('.') == std::string::npos)
            continue;
        std::istringstream numbers(word);
        unsigned long value = 0;
        for (int i = 0; i < 4 && numbers >> value; ++i) {
            // Clamping keeps an oversized part at the top of the range: 70000 becomes 65535, where
            // a plain cast would wrap it to 4464.
            parts[i] = static_cast<uint16_t>(std::min(value, 0xFFFFul));
            // Reading the separator also consumes it, so the next pass starts on a digit. In
            // "22.3.6-devel" the '-' after 6 ends the parse.
            if (numbers.get() != '.')
                break;
        }
        return;
    }
}

} // namespace

GlSystem::GlSystem()
{
    // When either creation step fails, available_ stays false and the caps and info keep their
    // defaults.
    auto context = GlContext::CreateOffscreen(probeError_);
    if (context) {
        PresentParams probe;
        probe.backBufferWidth = probe.backBufferHeight = 1;
        probe.autoDepthStencil = false;
        // The device takes over the context, so the GL strings below must be read while it is
        // still alive in this block.
        auto device = GlDevice::Create(std::move(context), probe, probeError_);
        if (device) {
            available_ = true;
            s3tc_ = device->HasS3tc();
            caps_ = device->GetCaps();
            // glGetString returns null on an error, and building a std::string from null is
            // undefined, hence the fallbacks below.
            const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            const char* shading = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
            info_.description = renderer ? renderer : "OpenGL";
            info_.driver = vendor ? vendor : "";
            info_.apiVersion = version ? version : "";
            info_.shadingLanguageVersion = shading ? shading : "";
            ParseDriverVersion(info_.apiVersion, info_.driverVersion);
        }
    }
    // SDL is only asked, not started, here. Without its video subsystem desktop_ stays at the
    // 1024x768, 60 Hz default.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
            desktop_ = DisplayMode{uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate),
                                   FormatOfSdl(mode.format)};
        // A negative count, SDL's error result, simply skips the loop.
        const int count = SDL_GetNumDisplayModes(0);
        // Drivers without real modes (SDL's offscreen one) list a single mode of size 0, which is no mode.
        for (int i = 0; i < count; ++i)
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
                modes_.push_back(DisplayMode{uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate),
                                             FormatOfSdl(mode.format)});
    }
    // Also reached when SDL listed only modes of size 0. The result is eight modes, the four sizes
    // in X8R8G8B8 first, so index 5 is 800x600 in R5G6B5.
    if (modes_.empty())
        for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
            for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
                modes_.push_back(DisplayMode{w, h, 60, format});
}

GfxResult GlSystem::GetAdapterInfo(uint32_t adapter, AdapterInfo& out) const
{
    if (!Valid(adapter, DeviceKind::Hardware))
        return kGfxInvalidCall;
    out = info_;
    return kGfxOk;
}

GfxResult GlSystem::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const
{
    if (!Valid(adapter, DeviceKind::Hardware))
        return kGfxInvalidCall;
    out = desktop_;
    return kGfxOk;
}

uint32_t GlSystem::AdapterModeCount(uint32_t adapter) const
{
    return Valid(adapter, DeviceKind::Hardware) ? static_cast<uint32_t>(modes_.size()) : 0;
}

GfxResult GlSystem::EnumAdapterMode(uint32_t adapter, uint32_t mode, DisplayMode& out) const
{
    if (!Valid(adapter, DeviceKind::Hardware) || mode >= modes_.size())
        return kGfxInvalidCall;
    out = modes_[mode];
    return kGfxOk;
}

GfxResult GlSystem::GetDeviceCaps(uint32_t adapter, DeviceKind kind, DeviceCaps& out) const
{
    // Valid is not used because the two failures differ here: a wrong adapter is an invalid call,
    // while another device kind is merely not available.
    if (adapter != 0 || !available_)
        return kGfxInvalidCall;
    if (kind != DeviceKind::Hardware)
        return kGfxNotAvailable;
    out = caps_;
    return kGfxOk;
}

GfxResult GlSystem::CheckDeviceType(uint32_t adapter, DeviceKind kind, Format displayFormat,
                                    Format backBufferFormat, bool) const
{
    if (!Valid(adapter, kind))
        return kGfxNotAvailable;
    const bool display = displayFormat == Format::X8R8G8B8 || displayFormat == Format::R5G6B5;
    // The back buffer must match the display format, except that an X8R8G8B8 display also takes
    // one with alpha. An R5G6B5 display accepts R5G6B5 alone.
    const bool back = backBufferFormat == displayFormat ||
                      (displayFormat == Format::X8R8G8B8 && backBufferFormat == Format::A8R8G8B8);
    return display && back ? kGfxOk : kGfxNotAvailable;
}

GfxResult GlSystem::CheckDeviceFormat(uint32_t adapter, DeviceKind kind, Format, uint32_t usage, ResourceKind,
                                      Format format) const
{
    if (!Valid(adapter, kind))
        return kGfxNotAvailable;
    // Depth-stencil usage is settled first, whatever other usage bits are set, so depth formats
    // never depend on the texture format lookup below.
    if (usage & kUsageDepthStencil)
        return format == Format::D24S8 || format == Format::D24X8 || format == Format::D16 ? kGfxOk
                                                                                           : kGfxNotAvailable;
    GlPixelFormat gl;
    if (!GlPixelFormatOf(format, s3tc_, gl))
        return kGfxNotAvailable;
    // Compressed formats can be sampled but not rendered to.
    if ((usage & kUsageRenderTarget) && gl.compressed)
        return kGfxNotAvailable;
    return kGfxOk;
}

GfxResult GlSystem::CheckDepthStencilMatch(uint32_t adapter, DeviceKind kind, Format, Format,
                                           Format depthStencilFormat) const
{
    if (!Valid(adapter, kind))
        return kGfxNotAvailable;
    return depthStencilFormat == Format::D24S8 || depthStencilFormat == Format::D24X8 ||
                   depthStencilFormat == Format::D16
               ? kGfxOk
               : kGfxNotAvailable;
}

GfxResult GlSystem::CreateDevice(uint32_t adapter, DeviceKind kind, void* window, uint32_t,
                                 const PresentParams& params, Device** out)
{
    if (!out)
        return kGfxInvalidCall;
    if (!Valid(adapter, kind))
        return kGfxNotAvailable;
    // The window in the presentation parameters wins over the argument; offscreen is chosen when
    // both are null.
    void* target = params.window ? params.window : window;
    auto context =
        target ? GlContext::CreateForWindow(target, lastError_) : GlContext::CreateOffscreen(lastError_);
    if (!context)
        return kGfxNotAvailable;
    // The context belongs to the device from here on. On success release() passes the device to
    // the caller, who must delete it; on failure *out is left untouched.
    auto device = GlDevice::Create(std::move(context), params, lastError_);
    if (!device)
        return kGfxNotAvailable;
    *out = device.release();
    return kGfxOk;
}

} // namespace platform
