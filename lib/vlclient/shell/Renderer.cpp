// Graphics set-up: enumeration of adapters, devices and modes, device creation and reset, screenshots and
// the renderer's error texts.
#include "vlclient/shell/Renderer.h"

#include "platform/gfx/SurfaceBmpWriter.h"
#include "platform/gfx/gl/GlSystem.h"
#include "platform/sys/Debugger.h"
#include "platform/sys/MessageBox.h"
#include "platform/window/Window.h"
#include "vlclient/shell/DeviceErrorText.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using platform::DeviceKind;
using platform::Format;

// Sets up graphics in two stages and then stands between the program and the device. Initialize
// makes the platform system through the replaceable factory and fills m_adapters with the
// adapters, devices and modes that passed its checks; CreateDevice picks one of those modes, or
// the desktop format for a window, and builds m_presentParams, which ResetDevice later edits and
// reuses. Once a device exists, the frame, cursor, clear and screenshot calls go to it; without
// one they return kGfxInvalidCall or do nothing. ReleaseDevice drops both device and system, so
// Initialize must run again before another CreateDevice.
Renderer* g_renderer = nullptr;

// A system that finds no adapter is thrown away here and its probe error goes to the debugger, so
// Initialize needs to test only for null.
std::unique_ptr<platform::GraphicsSystem> MakeGlSystem()
{
    auto system = std::make_unique<platform::GlSystem>();
    if (system->AdapterCount() == 0) {
        platform::OutputToDebugger(("No OpenGL context: " + system->ProbeError() + "\n").c_str());
        return nullptr;
    }
    return system;
}

// Returned by reference so that SetSystemFactory can replace the stored factory. Being a local
// static, it is built on first use and does not depend on the initialization order of other
// globals.
Renderer::SystemFactory& Factory()
{
    static Renderer::SystemFactory factory = MakeGlSystem;
    return factory;
}

bool IsSixteenBit(Format format)
{
    return format == Format::R5G6B5 || format == Format::X1R5G5B5 || format == Format::A1R5G5B5;
}

// Only two answers exist: 32 for the two 8-bit-per-channel formats and 16 for anything else.
// CreateDevice compares them with the requested depth.
uint32_t BitDepth(Format format)
{
    return format == Format::A8R8G8B8 || format == Format::X8R8G8B8 ? 32 : 16;
}

// Format value descending, then width, then height ascending.
bool CompareDisplayModes(const RendererMode& a, const RendererMode& b)
{
    if (a.format != b.format)
        return static_cast<uint32_t>(a.format) > static_cast<uint32_t>(b.format);
    if (a.width != b.width)
        return a.width < b.width;
    return a.height < b.height;
}

const char* ErrorText(int32_t code)
{
    // The cast lets codes with the top bit set, which are negative as int32_t, match the unsigned
    // case label.
    switch (static_cast<uint32_t>(code)) {
    case 0x8200000Du:
        return "No display mode is compatible with your requested\nWidth, Height, and Color depth.";
    default:
        if (const char* text = DeviceErrorText(code))
            return text;
        return "Generic application error. Enable\ndebug output for detailed information.";
    }
}

// Clamping comes first so that a channel stays within 0 to 255 and cannot spill into its neighbour
// when Clear packs four of them. The fraction is cut off: 0.5 gives 127.5, stored as 127.
uint32_t ColourByte(float value)
{
    return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

} // namespace

// Creates the renderer on first use, and again on the first call after Destroy. Get never creates
// one, so its callers must expect null.
Renderer* Renderer::Instance()
{
    if (!g_renderer)
        g_renderer = new Renderer();
    return g_renderer;
}

Renderer* Renderer::Get()
{
    return g_renderer;
}

void Renderer::Destroy()
{
    delete g_renderer;
    g_renderer = nullptr;
}

// An empty factory restores the default one. The choice is read only by Initialize, so a system
// that already exists is not affected.
void Renderer::SetSystemFactory(SystemFactory factory)
{
    Factory() = factory ? std::move(factory) : SystemFactory(MakeGlSystem);
}

Renderer::~Renderer()
{
    ReleaseDevice();
}

// The fourth parameter is ignored. Any failure goes through DisplayErrorMsg as fatal and its code
// is returned; zero means at least one adapter with a usable device was found.
int32_t Renderer::Initialize(bool windowed, uint32_t width, uint32_t height, uint32_t,
                             bool preserveFloatingPoint)
{
    m_windowed = m_startWindowed = windowed;
    m_width = width;
    m_height = height;
    m_preserveFloatingPoint = preserveFloatingPoint;
    m_system = Factory()();
    if (!m_system)
        return DisplayErrorMsg(kErrorNoDirect3D, kModeFatal);
    if (const int32_t result = BuildDeviceList())
        return DisplayErrorMsg(result, kModeFatal);
    return 0;
}

int32_t Renderer::BuildDeviceList()
{
    m_adapterCount = 0;
    const uint32_t systemAdapters = m_system->AdapterCount();
    for (uint32_t ordinal = 0; ordinal < systemAdapters && m_adapterCount < kMaxAdapters; ++ordinal) {
        // A slot is kept only if its adapter ends up with a device; otherwise the next adapter
        // overwrites it. Index and ordinal can therefore differ: if adapter 0 has no usable
        // device, adapter 1 lands in slot 0 with ordinal 1. System calls must be given the stored
        // ordinal, not the index.
        RendererAdapter& adapter = m_adapters[m_adapterCount];
        adapter = RendererAdapter{};
        adapter.ordinal = ordinal;
        m_system->GetAdapterInfo(ordinal, adapter.identifier);
        m_system->GetAdapterDisplayMode(ordinal, adapter.desktop);

        // The adapter's modes of at least 800 x 600, once per size and format, and the formats they use.
        RendererMode modes[kMaxWorkingModes];
        uint32_t modeCount = 0;
        Format formats[kMaxWorkingFormats];
        uint32_t formatCount = 0;
        // The desktop format goes in first even if no listed mode uses it, because BuildDevice
        // reads entry 0 to decide on windowed rendering.
        formats[formatCount++] = adapter.desktop.format;
        const uint32_t systemModes = m_system->AdapterModeCount(ordinal);
        for (uint32_t m = 0; m < systemModes; ++m) {
            platform::DisplayMode mode;
            if (platform::GfxFailed(m_system->EnumAdapterMode(ordinal, m, mode)))
                continue;
            // Both sides must reach the minimum, so 1024 x 576 is dropped for its height.
            if (mode.width < 800 || mode.height < 600)
                continue;
            const bool known = std::any_of(modes, modes + modeCount, [&](const RendererMode& kept) {
                return kept.width == mode.width && kept.height == mode.height && kept.format == mode.format;
            });
            if (known)
                continue;
            if (modeCount < kMaxWorkingModes)
                modes[modeCount++] = RendererMode{mode.width, mode.height, mode.format, 0, Format::Unknown};
            // Formats are collected even after the mode array is full; each is stored once, up to
            // kMaxWorkingFormats.
            if (std::find(formats, formats + formatCount, mode.format) == formats + formatCount &&
                formatCount < kMaxWorkingFormats)
                formats[formatCount++] = mode.format;
        }
        // BuildDevice relies on this order: it decides which modes survive the per-device limit
        // and which 800 x 600 mode becomes the default.
        std::sort(modes, modes + modeCount, CompareDisplayModes);

        for (DeviceKind kind : {DeviceKind::Hardware, DeviceKind::Reference})
            BuildDevice(adapter, kind, modes, modeCount, formats, formatCount);
        if (adapter.deviceCount > 0)
            ++m_adapterCount;
    }
    if (m_adapterCount == 0)
        return kErrorNoCompatibleDevices;
    m_currentAdapter = 0;
    m_adapters[0].currentDevice = 0;
    return 0;
}

// Fills the next free device slot, but counts it only at the end and only if it has a mode. An
// early return or an empty mode list leaves the slot to be reused by the next kind. Every counted
// device therefore has at least one mode, which CreateDevice depends on when it indexes modes.
void Renderer::BuildDevice(RendererAdapter& adapter, DeviceKind kind, const RendererMode* modes,
                           uint32_t modeCount, const Format* formats, uint32_t formatCount)
{
    if (adapter.deviceCount >= RendererAdapter::kMaxDevices)
        return;
    RendererDevice& device = adapter.devices[adapter.deviceCount];
    device = RendererDevice{};
    device.type = kind;
    if (platform::GfxFailed(m_system->GetDeviceCaps(adapter.ordinal, kind, device.caps)))
        return;
    device.name = kind == DeviceKind::Hardware ? "HAL" : "REF";
    device.windowed = m_startWindowed;

    // Only the hardware kind is confirmed for any format, so a reference device never has modes.
    bool confirmed[kMaxWorkingFormats] = {};
    uint32_t behaviour[kMaxWorkingFormats] = {};
    Format depthStencil[kMaxWorkingFormats] = {};
    for (uint32_t f = 0; f < formatCount; ++f) {
        if (kind != DeviceKind::Hardware)
            continue;
        // The same format is tested for display and back buffer, in full-screen use. A format that
        // fails here or finds no depth-stencil partner stays unconfirmed, and its modes are left
        // out below.
        if (platform::GfxFailed(
                m_system->CheckDeviceType(adapter.ordinal, kind, formats[f], formats[f], false)))
            continue;
        behaviour[f] = (device.caps.deviceFlags & platform::kCapsHardwareTransformLight)
                           ? platform::kCreateMixedVertexProcessing
                           : platform::kCreateSoftwareVertexProcessing;
        if (m_useDepthBuffer && !FindDepthStencilFormat(adapter.ordinal, kind, formats[f], depthStencil[f]))
            continue;
        confirmed[f] = true;
    }

    for (uint32_t m = 0; m < modeCount && device.modeCount < RendererDevice::kMaxModes; ++m) {
        const uint32_t f =
            static_cast<uint32_t>(std::find(formats, formats + formatCount, modes[m].format) - formats);
        // The index test must come first: a mode whose format did not fit into the format array
        // gives f equal to formatCount, which has no valid entry in confirmed.
        if (f >= formatCount || !confirmed[f])
            continue;
        RendererMode& mode = device.modes[device.modeCount++];
        mode = modes[m];
        mode.behaviour = behaviour[f];
        mode.depthStencilFormat = depthStencil[f];
    }

    // The default full-screen mode: the first 800 x 600 in 16 bits, else the last 800 x 600, else the first.
    device.currentMode = 0;
    // Each 800 x 600 match replaces the previous one, and only a 16-bit match ends the search.
    // With no match, index 0 stays.
    for (uint32_t m = 0; m < device.modeCount; ++m) {
        if (device.modes[m].width == 800 && device.modes[m].height == 600) {
            device.currentMode = m;
            if (IsSixteenBit(device.modes[m].format))
                break;
        }
    }

    // The desktop format is the list's first.
    if (confirmed[0] && (device.caps.caps2Flags & platform::kCapsCanRenderWindowed)) {
        device.canRenderWindowed = true;
        device.windowed = m_windowed;
    }
    if (device.modeCount > 0)
        ++adapter.deviceCount;
}

// Returns the first candidate, in table order, that meets both minimum bit counts, is supported as
// a depth-stencil surface and matches the render format. With a minimum of 24 depth bits, D16 and
// D15S1 are skipped; with 16, the 24-bit formats are still tried before D16. On failure out is
// left untouched.
bool Renderer::FindDepthStencilFormat(uint32_t adapter, DeviceKind kind, Format renderFormat,
                                      Format& out) const
{
    if (!m_system)
        return false;
    struct Candidate {
        Format format;
        uint32_t depthBits, stencilBits;
    };
    static constexpr Candidate kCandidates[] = {
        {Format::D24X8, 24, 0}, {Format::D24S8, 24, 8}, {Format::D24X4S4, 24, 4},
        {Format::D32, 32, 0},   {Format::D16, 16, 0},   {Format::D15S1, 15, 1},
    };
    for (const Candidate& candidate : kCandidates) {
        if (m_minDepthBits > candidate.depthBits || m_minStencilBits > candidate.stencilBits)
            continue;
        if (platform::GfxFailed(
                m_system->CheckDeviceFormat(adapter, kind, renderFormat, platform::kUsageDepthStencil,
                                            platform::ResourceKind::Surface, candidate.format)))
            continue;
        if (platform::GfxFailed(m_system->CheckDepthStencilMatch(adapter, kind, renderFormat, renderFormat,
                                                                 candidate.format)))
            continue;
        out = candidate.format;
        return true;
    }
    return false;
}

int32_t Renderer::CreateDevice(void* window, uint32_t width, uint32_t height, uint32_t colourDepth,
                               bool windowed, uint32_t backBufferCount, uint32_t presentInterval,
                               uint32_t swapEffect)
{
    // Stored before any check, so a later fatal error can ask this window to close even if
    // creation fails.
    m_window = window;
    if (!m_system || m_adapterCount == 0)
        return platform::kGfxNotAvailable;
    RendererAdapter& adapter = m_adapters[m_currentAdapter];
    RendererDevice& device = adapter.devices[adapter.currentDevice];

    if (!windowed) {
        // Depths above 16 count as 32, so a request for 24 finds 32-bit modes. A value below 16 is
        // kept and matches nothing, because BitDepth gives only 16 or 32. Without an exact match
        // of width, height and depth, mode 0 is used, so the back buffer may differ in size from
        // the request.
        const uint32_t depth = colourDepth > 16 ? 32 : colourDepth;
        device.currentMode = 0;
        for (uint32_t m = 0; m < device.modeCount; ++m) {
            const RendererMode& mode = device.modes[m];
            if (mode.width == width && mode.height == height && BitDepth(mode.format) == depth) {
                device.currentMode = m;
                break;
            }
        }
    } else {
        const Format desktop = adapter.desktop.format;
        // A 32-bit desktop asks for at least 24 depth bits, another desktop for 16. The minimum
        // must be set before the search below, which reads it.
        m_minDepthBits = desktop == Format::A8R8G8B8 || desktop == Format::X8R8G8B8 ? 24 : 16;
        if (!FindDepthStencilFormat(adapter.ordinal, device.type, desktop, m_windowedDepthStencilFormat))
            m_windowedDepthStencilFormat = Format::Unknown;
    }
    const RendererMode& mode = device.modes[device.currentMode];

    m_presentParams = platform::PresentParams{};
    m_presentParams.swapEffect = swapEffect;
    m_presentParams.backBufferCount = backBufferCount;
    m_presentParams.window = window;
    m_presentParams.windowed = windowed;
    m_presentParams.autoDepthStencil = true;
    m_presentParams.presentInterval = presentInterval;
    m_presentParams.refreshRate = 0;
    if (windowed) {
        m_presentParams.backBufferWidth = width;
        m_presentParams.backBufferHeight = height;
        m_presentParams.backBufferFormat = adapter.desktop.format;
        // A window replaces the caller's present interval with the default; only full screen uses
        // the argument.
        m_presentParams.presentInterval = platform::kPresentIntervalDefault;
        m_presentParams.multiSampleType = device.windowedMultiSample;
        m_presentParams.depthStencilFormat = m_windowedDepthStencilFormat;
    } else {
        m_presentParams.backBufferWidth = mode.width;
        m_presentParams.backBufferHeight = mode.height;
        m_presentParams.backBufferFormat = mode.format;
        m_presentParams.multiSampleType = device.fullScreenMultiSample;
        m_presentParams.depthStencilFormat = mode.depthStencilFormat;
    }

    if (device.caps.primitiveFlags & platform::kCapsNullReferenceDevice)
        DisplayErrorMsg(kErrorNullRefDevice, kModeNonFatal);

    // The vertex-processing flag comes from the current mode even in a window, where the mode's
    // size and format are not used.
    const uint32_t behaviour = mode.behaviour | (m_preserveFloatingPoint ? platform::kCreateFpuPreserve : 0);
    platform::Device* created = nullptr;
    const int32_t result =
        m_system->CreateDevice(adapter.ordinal, device.type, window, behaviour, m_presentParams, &created);
    // A call that reports success but gives no device is turned into kGfxFail, so callers can rely
    // on m_device after a successful result.
    if (platform::GfxFailed(result) || !created)
        return platform::GfxFailed(result) ? result : platform::kGfxFail;
    // m_device takes ownership only now, so a failed creation leaves any earlier device in place.
    m_device.reset(created);
    m_deviceCaps = m_device->GetCaps();
    m_behaviourFlags = mode.behaviour;
    platform::Surface* back = nullptr;
    if (platform::GfxSucceeded(m_device->GetRenderTarget(&back)) && back) {
        m_backBufferDesc = back->GetDesc();
        // The surface is needed only for its description; the reference obtained from
        // GetRenderTarget is given back at once.
        back->Release();
    }
    return result;
}

// Changes only the fields passed in and reuses the rest of m_presentParams, such as the
// depth-stencil format, from CreateDevice. The third parameter is ignored. In a window the back
// buffer takes the desktop format recorded during enumeration.
int32_t Renderer::ResetDevice(uint32_t width, uint32_t height, uint32_t, bool windowed,
                              uint32_t backBufferCount, uint32_t swapEffect)
{
    if (!m_device)
        return platform::kGfxInvalidCall;
    m_presentParams.backBufferWidth = width;
    m_presentParams.backBufferHeight = height;
    m_presentParams.backBufferCount = backBufferCount;
    m_presentParams.windowed = windowed;
    m_presentParams.swapEffect = swapEffect;
    if (windowed && m_adapterCount > 0)
        m_presentParams.backBufferFormat = m_adapters[m_currentAdapter].desktop.format;
    return m_device->Reset(m_presentParams);
}

int32_t Renderer::TestCooperativeLevel()
{
    return m_device ? m_device->TestCooperativeLevel() : platform::kGfxInvalidCall;
}

int32_t Renderer::Present()
{
    return m_device ? m_device->Present() : platform::kGfxInvalidCall;
}

void Renderer::ShowCursor(bool show)
{
    if (m_device)
        m_device->ShowCursor(show);
}

void Renderer::SetCursorPosition(int32_t x, int32_t y)
{
    if (m_device)
        m_device->SetCursorPosition(x, y);
}

// With a number, base name "shot" and 7 give "shot_7.bmp". Otherwise the first unused name from
// "shot0000.bmp" upwards is taken, and the search ends at 9999 whether or not that file exists.
void Renderer::SaveScreenshot(const char* baseName, bool namedByNumber, int32_t number)
{
    if (!m_device || !baseName)
        return;
    std::string path;
    char suffix[32];
    if (namedByNumber) {
        std::snprintf(suffix, sizeof suffix, "_%d.bmp", number);
        path = baseName + std::string(suffix);
    } else {
        for (int counter = 0; counter <= 9999; ++counter) {
            std::snprintf(suffix, sizeof suffix, "%04d.bmp", counter);
            path = baseName + std::string(suffix);
            if (counter == 9999 || !FileExistsForRead(path.c_str()))
                break;
        }
    }
    platform::Surface* back = nullptr;
    if (platform::GfxFailed(m_device->GetRenderTarget(&back)) || !back)
        return;
    platform::SaveSurfaceToBmp(*back, path);
    back->Release();
}

// Hands the code back so that callers can report and return in one statement. A mode other than
// fatal shows nothing. A fatal error shows the message and then posts a close request, which needs
// the window stored by CreateDevice; with a null window only the message appears.
int32_t Renderer::DisplayErrorMsg(int32_t code, int mode)
{
    if (mode != kModeFatal)
        return code;
    char text[512];
    std::snprintf(text, sizeof text, "%s\n\nVorlane will now exit.", ErrorText(code));
    platform::ShowMessageBox("Vorlane", text, platform::MessageBoxIcon::Error);
    if (m_window)
        platform::Window::PostCloseRequest(m_window);
    return code;
}

// An index past the counted adapters gives false and a cleared entry, so out never keeps old data.
bool Renderer::GetAdapterInfo(uint32_t index, RendererAdapter& out) const
{
    if (index >= m_adapterCount) {
        out = RendererAdapter{};
        return false;
    }
    out = m_adapters[index];
    return true;
}

void Renderer::GetAdapters(std::vector<RendererAdapter>& out) const
{
    // Copies only the counted entries, since slots beyond the count may hold an adapter that was
    // rejected.
    out.assign(m_adapters.begin(), m_adapters.begin() + m_adapterCount);
}

int32_t Renderer::Clear(uint32_t flags, float red, float green, float blue, float alpha, float z,
                        uint32_t stencil)
{
    if (!m_device)
        return platform::kGfxInvalidCall;
    // Packs the channels as alpha, red, green, blue from the top byte down: opaque with red 1,
    // green 0.5 and blue 0 becomes 0xFFFF7F00.
    const uint32_t colour =
        ColourByte(alpha) << 24 | ColourByte(red) << 16 | ColourByte(green) << 8 | ColourByte(blue);
    return m_device->Clear(flags, colour, z, stencil);
}

int32_t Renderer::BeginScene()
{
    return m_device ? m_device->BeginScene() : platform::kGfxInvalidCall;
}

int32_t Renderer::EndScene()
{
    return m_device ? m_device->EndScene() : platform::kGfxInvalidCall;
}

void Renderer::ReleaseDevice()
{
    // The device goes before the system that created it. The adapter list and its count remain,
    // which is why CreateDevice and CheckRenderTargetFormat test m_system as well as the count.
    m_device.reset();
    m_system.reset();
}

// Asks whether textures of this format can be render targets alongside the desktop format, on the
// current adapter and device. It needs only the system, so it also works before CreateDevice.
bool Renderer::CheckRenderTargetFormat(Format format) const
{
    if (!m_system || m_adapterCount == 0)
        return false;
    const RendererAdapter& adapter = m_adapters[m_currentAdapter];
    const RendererDevice& device = adapter.devices[adapter.currentDevice];
    return platform::GfxSucceeded(
        m_system->CheckDeviceFormat(adapter.ordinal, device.type, adapter.desktop.format,
                                    platform::kUsageRenderTarget, platform::ResourceKind::Texture, format));
}

bool FileExistsForRead(const char* path)
{
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    // The file is closed as part of the test. A null path, or a file that exists but cannot be
    // opened for reading, gives false.
    return file && std::fclose(file) == 0;
}

void InitMaterial(platform::Material& material, float red, float green, float blue, float alpha)
{
    // Resetting first returns the other material fields to their defaults, so nothing from earlier
    // use remains; diffuse and ambient then share one colour.
    material = platform::Material{};
    material.diffuse = material.ambient = platform::ColorValue{red, green, blue, alpha};
}
