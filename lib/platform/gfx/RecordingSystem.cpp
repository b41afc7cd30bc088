// The recording graphics system: caller-defined adapters, modes and formats; recording devices.
#include "platform/gfx/RecordingSystem.h"

#include <cstdio>

namespace platform {

namespace {

// The display format with an alpha channel in its unused bits, which a back buffer may also have.
Format WithAlpha(Format format)
{
    // X8R8G8B8 gives A8R8G8B8 and X1R5G5B5 gives A1R5G5B5. A format with no unused bits, such as
    // R5G6B5, comes back unchanged, so the caller's second comparison then accepts nothing more
    // than an exact match.
    if (format == Format::X8R8G8B8)
        return Format::A8R8G8B8;
    if (format == Format::X1R5G5B5)
        return Format::A1R5G5B5;
    return format;
}

} // namespace

RecordingSystem::RecordingSystem()
{
    RecordingAdapter adapter;
    adapter.info.description = "Recording adapter";
    adapter.info.driver = "recording";
    adapter.hardwareCaps = RecordingDevice::DefaultCaps();
    // The format loop is the outer one, so modes 0 to 3 are X8R8G8B8 and modes 4 to 7 are R5G6B5,
    // each group in rising size. Mode 5, for example, is 800x600 in R5G6B5.
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
        for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
            adapter.modes.push_back(DisplayMode{w, h, 60, format});
    adapters.push_back(adapter);
}

// Starts from the default system and changes only the adapter's texts and keepRecords, so its
// modes, caps and format sets still answer queries as usual. Indexing adapters[0] relies on the
// constructor having added one adapter.
std::unique_ptr<RecordingSystem> RecordingSystem::ForUnwatchedRun()
{
    auto system = std::make_unique<RecordingSystem>();
    system->keepRecords = false;
    AdapterInfo& info = system->adapters[0].info;
    info.description = "none: this run draws nothing";
    info.driver = "none";
    info.apiVersion = info.shadingLanguageVersion = "none";
    return system;
}

// The gate for the calls that take a device kind: null means an index out of range, or a reference
// device asked of an adapter without one. The pointer leads into the public adapters vector, so it
// must not be kept across a change to that vector.
const RecordingAdapter* RecordingSystem::Adapter(uint32_t adapter, DeviceKind kind) const
{
    if (adapter >= adapters.size())
        return nullptr;
    const RecordingAdapter& a = adapters[adapter];
    if (kind == DeviceKind::Reference && !a.hasReferenceDevice)
        return nullptr;
    return &a;
}

// The queries that take only an index answer a bad one with kGfxInvalidCall, while those that go
// through Adapter() answer kGfxNotAvailable. On failure out keeps its old contents.
GfxResult RecordingSystem::GetAdapterInfo(uint32_t adapter, AdapterInfo& out) const
{
    if (adapter >= adapters.size())
        return kGfxInvalidCall;
    out = adapters[adapter].info;
    return kGfxOk;
}

GfxResult RecordingSystem::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const
{
    if (adapter >= adapters.size())
        return kGfxInvalidCall;
    out = adapters[adapter].desktop;
    return kGfxOk;
}

uint32_t RecordingSystem::AdapterModeCount(uint32_t adapter) const
{
    // An unknown adapter counts as having no modes, so a loop over its modes ends at once.
    return adapter < adapters.size() ? static_cast<uint32_t>(adapters[adapter].modes.size()) : 0;
}

GfxResult RecordingSystem::EnumAdapterMode(uint32_t adapter, uint32_t mode, DisplayMode& out) const
{
    if (adapter >= adapters.size() || mode >= adapters[adapter].modes.size())
        return kGfxInvalidCall;
    out = adapters[adapter].modes[mode];
    return kGfxOk;
}

GfxResult RecordingSystem::GetDeviceCaps(uint32_t adapter, DeviceKind kind, DeviceCaps& out) const
{
    const RecordingAdapter* a = Adapter(adapter, kind);
    if (!a)
        return kGfxNotAvailable;
    // The stored caps serve every device kind; the kind is filled in on the copy, so the adapter's
    // own record stays as the caller set it.
    out = a->hardwareCaps;
    out.kind = kind;
    return kGfxOk;
}

GfxResult RecordingSystem::CheckDeviceType(uint32_t adapter, DeviceKind kind, Format displayFormat,
                                           Format backBufferFormat, bool windowed) const
{
    const RecordingAdapter* a = Adapter(adapter, kind);
    if (!a || !a->displayFormats.count(displayFormat))
        return kGfxNotAvailable;
    // With an X8R8G8B8 display the back buffer may be X8R8G8B8 or A8R8G8B8, but not R5G6B5.
    if (backBufferFormat != displayFormat && backBufferFormat != WithAlpha(displayFormat))
        return kGfxNotAvailable;
    // A window shares the desktop's format. With the default X8R8G8B8 desktop, an R5G6B5 display
    // format therefore passes only for full screen.
    if (windowed && displayFormat != a->desktop.format)
        return kGfxNotAvailable;
    return kGfxOk;
}

GfxResult RecordingSystem::CheckDeviceFormat(uint32_t adapter, DeviceKind kind, Format adapterFormat,
                                             uint32_t usage, ResourceKind resource, Format format) const
{
    const RecordingAdapter* a = Adapter(adapter, kind);
    if (!a || !a->displayFormats.count(adapterFormat))
        return kGfxNotAvailable;
    // Depth is tested first, so a usage with both flags set is judged as depth alone. Only this
    // branch looks at the resource kind.
    if (usage & kUsageDepthStencil)
        return resource == ResourceKind::Surface && a->depthFormats.count(format) ? kGfxOk : kGfxNotAvailable;
    if (usage & kUsageRenderTarget)
        return a->renderTargetFormats.count(format) ? kGfxOk : kGfxNotAvailable;
    return a->textureFormats.count(format) ? kGfxOk : kGfxNotAvailable;
}

GfxResult RecordingSystem::CheckDepthStencilMatch(uint32_t adapter, DeviceKind kind, Format adapterFormat,
                                                  Format renderTargetFormat, Format depthStencilFormat) const
{
    const RecordingAdapter* a = Adapter(adapter, kind);
    if (!a || !a->displayFormats.count(adapterFormat) || !a->depthFormats.count(depthStencilFormat))
        return kGfxNotAvailable;
    // The target may be in either set, since a back buffer in a display format need not be listed
    // as a render target format.
    if (!a->renderTargetFormats.count(renderTargetFormat) && !a->displayFormats.count(renderTargetFormat))
        return kGfxNotAvailable;
    return kGfxOk;
}

GfxResult RecordingSystem::CreateDevice(uint32_t adapter, DeviceKind kind, void* window,
                                        uint32_t behaviourFlags, const PresentParams& params, Device** out)
{
    char call[160];
    std::snprintf(call, sizeof call, "CreateDevice(%u, %u, 0x%x, %ux%u %s, %s)", adapter,
                  static_cast<uint32_t>(kind), behaviourFlags, params.backBufferWidth,
                  params.backBufferHeight, FormatName(params.backBufferFormat).c_str(),
                  params.windowed ? "windowed" : "full screen");
    // Bad arguments override createResult. createResult is read but not reset here, so a failure
    // put there is returned by later calls too until the caller changes it.
    const RecordingAdapter* a = Adapter(adapter, kind);
    GfxResult result = createResult;
    if (!out || !a)
        result = kGfxInvalidCall;
    // A refused call is logged as well, with its result appended, and out is left untouched.
    if (result != kGfxOk) {
        char failed[32];
        std::snprintf(failed, sizeof failed, " -> error 0x%08x", static_cast<uint32_t>(result));
        calls_.push_back(std::string(call) + failed);
        return result;
    }
    calls_.push_back(call);
    PresentParams used = params;
    // A window named in the parameters wins; the separate argument is only the fallback.
    if (!used.window)
        used.window = window;
    DeviceCaps caps = a->hardwareCaps;
    caps.kind = kind;
    auto* device = new RecordingDevice(used, caps);
    // Done before the device is handed over, so that nothing the caller does with it is recorded.
    if (!keepRecords)
        device->KeepNoRecords();
    *out = device;
    return kGfxOk;
}

} // namespace platform
