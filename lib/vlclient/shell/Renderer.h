// The application's graphics objects: the graphics system, the usable adapters with their devices and
// display modes, the presentation parameters and the device the window presents with.
#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/GraphicsSystem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One full-screen mode a device was confirmed for.
struct RendererMode {
    uint32_t width = 0, height = 0;
    platform::Format format = platform::Format::Unknown;
    // kCreateMixedVertexProcessing or kCreateSoftwareVertexProcessing.
    uint32_t behaviour = 0;
    platform::Format depthStencilFormat = platform::Format::Unknown;
};

// One device kind of an adapter with the modes it can show.
struct RendererDevice {
    static constexpr uint32_t kMaxModes = 150;

    platform::DeviceKind type = platform::DeviceKind::Hardware;
    platform::DeviceCaps caps;
    std::string name; // "HAL" or "REF"
    bool canRenderWindowed = false;
    uint32_t modeCount = 0;
    std::array<RendererMode, kMaxModes> modes{};
    uint32_t currentMode = 0;
    bool windowed = false;
    uint32_t windowedMultiSample = 0;
    uint32_t fullScreenMultiSample = 0;
};

struct RendererAdapter {
    static constexpr uint32_t kMaxDevices = 5;

    uint32_t ordinal = 0;
    platform::AdapterInfo identifier;
    platform::DisplayMode desktop;
    uint32_t deviceCount = 0;
    std::array<RendererDevice, kMaxDevices> devices{};
    uint32_t currentDevice = 0;
};

// Made by Instance on first use and deleted when the window closes. Results are the device layer's
// (platform::GfxResult) or the renderer's own error codes below.
class Renderer {
public:
    static constexpr uint32_t kMaxAdapters = 10;
    // The enumeration's working lists.
    static constexpr uint32_t kMaxWorkingModes = 100;
    static constexpr uint32_t kMaxWorkingFormats = 20;

    // Error codes; each has its text in DisplayErrorMsg's table.
    static constexpr int32_t kErrorNoDirect3D = static_cast<int32_t>(0x82000001u);
    static constexpr int32_t kErrorNoWindowedMode = static_cast<int32_t>(0x82000002u);
    static constexpr int32_t kErrorNoCompatibleDevices = static_cast<int32_t>(0x82000003u);
    static constexpr int32_t kErrorNoWindowableDevices = static_cast<int32_t>(0x82000004u);
    static constexpr int32_t kErrorNoHardwareDevice = static_cast<int32_t>(0x82000005u);
    static constexpr int32_t kErrorHalNotCompatible = static_cast<int32_t>(0x82000006u);
    static constexpr int32_t kErrorNoWindowedHal = static_cast<int32_t>(0x82000008u);
    static constexpr int32_t kErrorNoDesktopHal = static_cast<int32_t>(0x82000009u);
    static constexpr int32_t kErrorNonZeroRefCount = static_cast<int32_t>(0x8200000Au);
    static constexpr int32_t kErrorResetFailed = static_cast<int32_t>(0x8200000Bu);
    static constexpr int32_t kErrorNullRefDevice = static_cast<int32_t>(0x8200000Cu);
    static constexpr int32_t kErrorNoCompatibleMode = static_cast<int32_t>(0x8200000Du);

    // DisplayErrorMsg modes: only a fatal error is shown.
    static constexpr int kModeNonFatal = 0;
    static constexpr int kModeFatal = 1;

    static Renderer* Instance();
    // The renderer when one exists, without making one.
    static Renderer* Get();
    static void Destroy();

    // Makes the graphics system Initialize enumerates; null when none can be made. By default the OpenGL
    // system, which is null when no GL context can be made at all. Tests put a recording system here.
    using SystemFactory = std::function<std::unique_ptr<platform::GraphicsSystem>()>;
    static void SetSystemFactory(SystemFactory factory);

    Renderer() = default;
    // Releases the device, then the system.
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Stores the values, makes the graphics system and builds the device list. 0, or the code after the
    // fatal error box: kErrorNoDirect3D without a system, else the enumeration's. The colour depth is not
    // used here.
    int32_t Initialize(bool windowed, uint32_t width, uint32_t height, uint32_t colourDepth,
                       bool preserveFloatingPoint);
    // Creates the device for a window (null: offscreen) on the current adapter and device kind.
    int32_t CreateDevice(void* window, uint32_t width, uint32_t height, uint32_t colourDepth, bool windowed,
                         uint32_t backBufferCount, uint32_t presentInterval, uint32_t swapEffect);
    int32_t ResetDevice(uint32_t width, uint32_t height, uint32_t colourDepth, bool windowed,
                        uint32_t backBufferCount, uint32_t swapEffect);
    int32_t TestCooperativeLevel();
    int32_t Present();
    void ShowCursor(bool show);
    // Moves the device cursor; it is drawn there with the next frame.
    void SetCursorPosition(int32_t x, int32_t y);
    // Saves the picture in the back buffer (the frame not yet presented) as a BMP file: "<base>_<n>.bmp"
    // when named by number, else "<base>NNNN.bmp" with the first number from 0000 whose file does not
    // exist (9999 is taken without looking). Failures are silent.
    void SaveScreenshot(const char* baseName, bool namedByNumber, int32_t number);
    // The text of a code; in fatal mode shown in an error box captioned "Vorlane" with the exit line, and a
    // close request sent to the device window. Returns the code.
    int32_t DisplayErrorMsg(int32_t code, int mode);

    // A copy of one adapter record; out of range the record is cleared and the answer false.
    bool GetAdapterInfo(uint32_t index, RendererAdapter& out) const;
    void GetAdapters(std::vector<RendererAdapter>& out) const;

    // Thin device calls; colour channels 0..1.
    int32_t Clear(uint32_t flags, float red, float green, float blue, float alpha, float z, uint32_t stencil);
    int32_t BeginScene();
    int32_t EndScene();
    // Releases the device and the graphics system.
    void ReleaseDevice();
    // Whether a texture format can be a render target on the current adapter and device kind.
    bool CheckRenderTargetFormat(platform::Format format) const;

    platform::Device* GetDevice() const { return m_device.get(); }
    platform::GraphicsSystem* GetSystem() const { return m_system.get(); }
    const platform::PresentParams& GetPresentParams() const { return m_presentParams; }
    uint32_t GetAdapterCount() const { return m_adapterCount; }
    const RendererAdapter& GetAdapter(uint32_t index) const { return m_adapters[index]; }
    uint32_t GetCurrentAdapter() const { return m_currentAdapter; }
    uint32_t GetMinDepthBits() const { return m_minDepthBits; }
    uint32_t GetBehaviourFlags() const { return m_behaviourFlags; }
    platform::Format GetWindowedDepthStencilFormat() const { return m_windowedDepthStencilFormat; }
    const platform::SurfaceDesc& GetBackBufferDesc() const { return m_backBufferDesc; }

    // The first depth-stencil format, in the order D24X8, D24S8, D24X4S4, D32, D16, D15S1 and within the
    // minimum depth and stencil bits, that the system accepts with the render format; false when none.
    bool FindDepthStencilFormat(uint32_t adapter, platform::DeviceKind kind, platform::Format renderFormat,
                                platform::Format& out) const;

private:
    int32_t BuildDeviceList();
    void BuildDevice(RendererAdapter& adapter, platform::DeviceKind kind, const RendererMode* modes,
                     uint32_t modeCount, const platform::Format* formats, uint32_t formatCount);

    void* m_window = nullptr;
    uint32_t m_width = 1024, m_height = 768;
    bool m_windowed = true;
    bool m_startWindowed = true;
    bool m_preserveFloatingPoint = false;
    // Always kMaxAdapters records, of which the first m_adapterCount are in use.
    std::vector<RendererAdapter> m_adapters = std::vector<RendererAdapter>(kMaxAdapters);
    uint32_t m_adapterCount = 0;
    uint32_t m_currentAdapter = 0;
    platform::PresentParams m_presentParams{};
    std::unique_ptr<platform::GraphicsSystem> m_system;
    std::unique_ptr<platform::Device> m_device;
    platform::DeviceCaps m_deviceCaps;
    uint32_t m_behaviourFlags = 0;
    platform::SurfaceDesc m_backBufferDesc;
    bool m_useDepthBuffer = true;
    uint32_t m_minDepthBits = 16;
    uint32_t m_minStencilBits = 0;
    platform::Format m_windowedDepthStencilFormat = platform::Format::Unknown;
};

// Whether a file opens for reading and closes cleanly.
bool FileExistsForRead(const char* path);

// A material with every field zero but its diffuse and ambient colours.
void InitMaterial(platform::Material& material, float red, float green, float blue, float alpha);
