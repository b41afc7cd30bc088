// Device set-up over a recording graphics system: enumeration and its default mode, depth-stencil choice,
// device creation and reset parameters, error boxes, screenshots.
#include "vlclient/shell/Renderer.h"

#include "platform/gfx/RecordingSystem.h"
#include "testkit/MessageBoxRecorder.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::DeviceKind;
using platform::DisplayMode;
using platform::Format;

// Signed here and cast back to uint32_t where it is compared with the present parameters; the two
// casts leave the bits unchanged.
constexpr int32_t kWindowedDefault = static_cast<int32_t>(platform::kPresentIntervalDefault);

// The refresh rate is left out, so modes that differ in nothing but their rate give the same text.
std::string Describe(const RendererMode& mode)
{
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + " " +
           platform::FormatName(mode.format);
}

// Reads the first modeCount entries in stored order, so comparing the result checks the sorting as
// well as the selection.
std::vector<std::string> ModesOf(const RendererDevice& device)
{
    std::vector<std::string> modes;
    for (uint32_t m = 0; m < device.modeCount; ++m)
        modes.push_back(Describe(device.modes[m]));
    return modes;
}

// Tests shape prototype before Initialize, because the factory copies it at that moment. Once a
// system is made, a change to prototype no longer reaches it; a test that wants to alter the live
// system goes through the system pointer instead.
struct RendererTest : ::testing::Test {
    // The system the next Initialize makes is a copy of this one.
    platform::RecordingSystem prototype;
    // Null until the first Initialize, then the copy made last. It does not own that copy, which
    // the factory hands over in a unique_ptr.
    platform::RecordingSystem* system = nullptr;
    // Tests that loop over cases replace it with a new Renderer, so that no mode list or device is
    // carried from one case to the next.
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
    testkit::MessageBoxRecorder boxes;

    RendererTest()
    {
        // The factory is static while the lambda captures this fixture, so it must not stay
        // installed after the fixture is gone.
        Renderer::SetSystemFactory([this] {
            auto made = std::make_unique<platform::RecordingSystem>(prototype);
            // The raw pointer is taken before the return gives the ownership away; it is the
            // fixture's one way back to the live system.
            system = made.get();
            return made;
        });
    }
    // Runs before the members are destroyed, and also removes a factory that a test has put in
    // place of the fixture's own.
    ~RendererTest() override { Renderer::SetSystemFactory(nullptr); }

    platform::RecordingAdapter& Adapter(size_t index = 0) { return prototype.adapters.at(index); }
    // Needs a successful Initialize. Index 0 counts in the renderer's own list, which leaves out
    // unusable adapters, so it may be another adapter than Adapter(0).
    const RendererDevice& Hal() const { return renderer->GetAdapter(0).devices[0]; }
    // Needs a successful CreateDevice, since the pointer is dereferenced unchecked. The downcast
    // holds because the device comes from a RecordingSystem.
    platform::RecordingDevice& Device() const
    {
        return static_cast<platform::RecordingDevice&>(*renderer->GetDevice());
    }
};

TEST_F(RendererTest, ModesUnder800x600AreDroppedTheRestSortedByFormatThenSizeAndTheDefaultModeChosen)
{
    const DisplayMode x8_800{800, 600, 60, Format::X8R8G8B8}, a8_800{800, 600, 60, Format::A8R8G8B8};
    const DisplayMode x8_1024{1024, 768, 60, Format::X8R8G8B8}, x8_1280{1280, 1024, 60, Format::X8R8G8B8};
    const DisplayMode r5_800{800, 600, 60, Format::R5G6B5}, r5_1024{1024, 768, 60, Format::R5G6B5};
    const DisplayMode x1_800{800, 600, 60, Format::X1R5G5B5};
    // Higher format values sort first, and within a format the smaller size. In the first case
    // 640x480 fails on both sides and 800x599 on its height alone, so four of six modes stay. In
    // the third, the 75 Hz mode repeats a size and format already listed and gives no entry of its
    // own; with no 16-bit 800x600 the default is the last 800x600, index 2.
    const struct {
        const char* name;
        std::vector<DisplayMode> modes;
        std::vector<std::string> kept;
        // An index into kept, the sorted list, not into the order in which the adapter lists its
        // modes.
        uint32_t current;
    } cases[] = {
        {"16-bit 800x600 first",
         {x8_1280, {640, 480, 60, Format::X8R8G8B8}, r5_1024, x8_800, r5_800, {800, 599, 60, Format::R5G6B5}},
         {"800x600 R5G6B5", "1024x768 R5G6B5", "800x600 X8R8G8B8", "1280x1024 X8R8G8B8"},
         0},
        {"the first 16-bit 800x600 of two",
         {x8_800, r5_800, x1_800},
         {"800x600 X1R5G5B5", "800x600 R5G6B5", "800x600 X8R8G8B8"},
         0},
        {"800x600 only in 32 bits: the last one",
         {a8_800, r5_1024, x8_800, {800, 600, 75, Format::X8R8G8B8}},
         {"1024x768 R5G6B5", "800x600 X8R8G8B8", "800x600 A8R8G8B8"},
         2},
        {"no 800x600: the first mode",
         {x8_1280, x8_1024, r5_1024},
         {"1024x768 R5G6B5", "1024x768 X8R8G8B8", "1280x1024 X8R8G8B8"},
         0},
    };
    for (const auto& c : cases) {
        Adapter().modes = c.modes;
        // All formats used in the table are confirmed here, so size, duplicates and order alone
        // decide what is kept.
        Adapter().displayFormats = {Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5, Format::X1R5G5B5};
        renderer = std::make_unique<Renderer>();
        ASSERT_EQ(renderer->Initialize(true, 1024, 768, 24, false), 0) << c.name;
        EXPECT_EQ(ModesOf(Hal()), c.kept) << c.name;
        EXPECT_EQ(Hal().currentMode, c.current) << c.name;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(RendererTest, OnlyHardwareDevicesWithConfirmedFormatsCountAndAnAdapterWithoutModesIsNotListed)
{
    platform::RecordingAdapter small = Adapter();
    small.info.description = "small";
    // 800x480 is wide enough but too low: both sides have to reach the minimum. With no mode left,
    // this adapter drops out.
    small.modes = {{640, 480, 60, Format::X8R8G8B8}, {800, 480, 60, Format::X8R8G8B8}};
    platform::RecordingAdapter software = Adapter();
    software.info.description = "software";
    software.hardwareCaps.deviceFlags = 0;
    software.displayFormats = {Format::X8R8G8B8}; // R5G6B5 modes are not confirmed
    prototype.adapters = {small, software};

    ASSERT_EQ(renderer->Initialize(true, 1024, 768, 24, false), 0);
    ASSERT_EQ(renderer->GetAdapterCount(), 1u);
    const RendererAdapter& adapter = renderer->GetAdapter(0);
    // The renderer's index 0 is the system's adapter 1: the ordinal keeps the system's numbering
    // although "small" was skipped, and it must not be mixed up with the list index.
    EXPECT_EQ(adapter.ordinal, 1u);
    EXPECT_EQ(adapter.identifier.description, "software");
    ASSERT_EQ(adapter.deviceCount, 1u) << "the reference device is never confirmed for a mode";
    EXPECT_EQ(Hal().name, "HAL");
    EXPECT_EQ(Hal().type, DeviceKind::Hardware);
    EXPECT_EQ(ModesOf(Hal()),
              (std::vector<std::string>{"800x600 X8R8G8B8", "1024x768 X8R8G8B8", "1280x1024 X8R8G8B8"}));
    EXPECT_EQ(Hal().modes[0].behaviour, platform::kCreateSoftwareVertexProcessing) << "no hardware transform";
    EXPECT_EQ(Hal().modes[0].depthStencilFormat, Format::D24X8);
    EXPECT_TRUE(Hal().canRenderWindowed);
    EXPECT_TRUE(Hal().windowed);

    RendererAdapter copy;
    EXPECT_TRUE(renderer->GetAdapterInfo(0, copy));
    EXPECT_EQ(copy.identifier.description, "software");
    // Index 1 is one past the end. The copy still holds the data of the call before, so the empty
    // fields below show that a failed call clears it.
    EXPECT_FALSE(renderer->GetAdapterInfo(1, copy));
    EXPECT_EQ(copy.deviceCount, 0u);
    EXPECT_TRUE(copy.identifier.description.empty());
    std::vector<RendererAdapter> all;
    renderer->GetAdapters(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(RendererTest, WithoutASystemOrAUsableAdapterInitializeShowsItsFatalBox)
{
    Adapter().depthFormats.clear(); // no format can be confirmed with a depth buffer
    EXPECT_EQ(renderer->Initialize(true, 1024, 768, 24, false), Renderer::kErrorNoCompatibleDevices);
    // Takes the place of the fixture's factory and yields a null system, the second way for
    // Initialize to fail. The same renderer is used again after its first failure.
    Renderer::SetSystemFactory([] { return std::unique_ptr<platform::GraphicsSystem>(); });
    EXPECT_EQ(renderer->Initialize(true, 1024, 768, 24, false), Renderer::kErrorNoDirect3D);
    // One box for each failed Initialize, in call order: [0] is the missing device, [1] the
    // missing system.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Could not find any compatible Direct3D\ndevices.\n\nVorlane will now exit.");
    EXPECT_EQ(boxes.Boxes()[1].title, "Vorlane");
    EXPECT_EQ(boxes.Boxes()[1].icon, platform::MessageBoxIcon::Error);
}

TEST_F(RendererTest, FixedCapacitiesAreNeverOverrun)
{
    // Twelve adapters; one with 300 distinct modes in 25 display formats.
    platform::RecordingAdapter crowded = Adapter();
    crowded.modes.clear();
    crowded.displayFormats.clear();
    // 25 formats with 12 widths each, 800 to 888 in steps of 8, make 300 modes, none of them under
    // the minimum size.
    for (uint32_t f = 0; f < 25; ++f) {
        const auto format = static_cast<Format>(200 + f);
        crowded.displayFormats.insert(format);
        for (uint32_t size = 0; size < 12; ++size)
            crowded.modes.push_back(DisplayMode{800 + size * 8, 600, 60, format});
    }
    // The desktop and the render targets take the same made-up formats, so that the capacity is
    // what cuts the list short.
    crowded.desktop.format = static_cast<Format>(200);
    crowded.renderTargetFormats = crowded.displayFormats;
    prototype.adapters = std::vector<platform::RecordingAdapter>(11, Adapter());
    prototype.adapters.push_back(crowded);
    // Hal() reads adapter 0, so the crowded adapter has to stand there too; the last place lies
    // beyond the adapters that are kept if the limit is under twelve.
    prototype.adapters[0] = crowded;

    ASSERT_EQ(renderer->Initialize(true, 1024, 768, 24, false), 0);
    EXPECT_EQ(renderer->GetAdapterCount(), Renderer::kMaxAdapters);
    // 100 working modes (the first 100 the adapter lists: formats 200 to 208), all in confirmed formats.
    EXPECT_EQ(Hal().modeCount, Renderer::kMaxWorkingModes);
    // The first 100 modes are eight full formats, 200 to 207, with 96 modes, and four modes of
    // 208. Formats 209 to 224 are cut off before the sort, or 224 would stand first.
    EXPECT_EQ(static_cast<uint32_t>(Hal().modes[0].format), 208u) << "highest format value first";
}

TEST_F(RendererTest, DepthStencilFormatsAreTriedInOrderWithinTheMinimumBits)
{
    // The order the cases pin down is D24X8, D24S8, D24X4S4, D32, D16. D32 comes after the 24-bit
    // formats, so more bits do not win.
    const struct {
        std::set<Format> accepted;
        bool found;
        Format expected;
    } cases[] = {
        {{Format::D24X8, Format::D24S8, Format::D16}, true, Format::D24X8},
        {{Format::D24S8, Format::D16}, true, Format::D24S8},
        {{Format::D24X4S4, Format::D32, Format::D16}, true, Format::D24X4S4},
        {{Format::D32, Format::D16}, true, Format::D32},
        {{Format::D16, Format::D15S1}, true, Format::D16},
        {{Format::D15S1}, false, Format::Unknown}, // 15 bits are under the minimum of 16
    };
    ASSERT_EQ(renderer->Initialize(true, 1024, 768, 24, false), 0);
    for (const auto& c : cases) {
        // Set on the live system, because Initialize has already copied the prototype. The search
        // asks the system anew at each call, so one Initialize serves all the cases.
        system->adapters[0].depthFormats = c.accepted;
        // Starts as Unknown, which is also what the failing case expects to find afterwards.
        Format found = Format::Unknown;
        EXPECT_EQ(renderer->FindDepthStencilFormat(0, DeviceKind::Hardware, Format::X8R8G8B8, found),
                  c.found);
        EXPECT_EQ(found, c.expected) << platform::FormatName(c.expected);
    }
}

TEST_F(RendererTest, AWindowedDeviceAsksFor24DepthBitsOnA32BitDesktopAnd16OnA16BitOne)
{
    // In the second case D16 alone is on offer against a minimum of 24, so the format is Unknown,
    // and CreateDevice still returns 0.
    const struct {
        Format desktop;
        std::set<Format> depths;
        uint32_t minimum;
        Format chosen;
    } cases[] = {
        {Format::X8R8G8B8, {Format::D32, Format::D16}, 24, Format::D32},
        {Format::X8R8G8B8, {Format::D16}, 24, Format::Unknown},
        {Format::R5G6B5, {Format::D16}, 16, Format::D16},
    };
    for (const auto& c : cases) {
        Adapter().desktop.format = c.desktop;
        // Initialize needs a confirmed depth format to list any device, so D16 is offered here.
        // The case's own formats replace it before CreateDevice, which makes its choice again
        // under the desktop's minimum.
        Adapter().depthFormats = {Format::D16};
        renderer = std::make_unique<Renderer>();
        ASSERT_EQ(renderer->Initialize(true, 1024, 768, 24, false), 0);
        system->adapters[0].depthFormats = c.depths;
        // Asks for the immediate interval on purpose: the default found in the parameters below
        // then shows that a windowed device does not take the caller's value.
        ASSERT_EQ(renderer->CreateDevice(nullptr, 640, 480, 24, true, 1, platform::kPresentIntervalImmediate,
                                         platform::kSwapDiscard),
                  0);
        EXPECT_EQ(renderer->GetMinDepthBits(), c.minimum);
        EXPECT_EQ(renderer->GetWindowedDepthStencilFormat(), c.chosen);
        const platform::PresentParams& params = Device().GetPresentParams();
        EXPECT_EQ(params.depthStencilFormat, c.chosen);
        EXPECT_EQ(params.backBufferFormat, c.desktop);
        EXPECT_EQ(params.backBufferWidth, 640u);
        EXPECT_EQ(params.presentInterval, uint32_t(kWindowedDefault)) << "windowed presents at the default";
        EXPECT_TRUE(params.windowed);
    }
}

TEST_F(RendererTest, AFullScreenDeviceTakesTheModeOfTheSizeAndDepthOrModeZero)
{
    // In the last case the back buffer gets the size of mode 0, 800x600, and not the 1152x864 that
    // was asked for, so callers cannot count on the requested size.
    const struct {
        uint32_t width, height, depth;
        const char* mode;
    } cases[] = {
        {1024, 768, 24, "1024x768 X8R8G8B8"}, // above 16 means 32
        {1024, 768, 16, "1024x768 R5G6B5"},
        {1152, 864, 24, "800x600 R5G6B5"}, // no such size: mode 0
    };
    for (const auto& c : cases) {
        renderer = std::make_unique<Renderer>();
        ASSERT_EQ(renderer->Initialize(false, c.width, c.height, c.depth, true), 0);
        ASSERT_EQ(renderer->CreateDevice(nullptr, c.width, c.height, c.depth, false, 2,
                                         platform::kPresentIntervalOne, platform::kSwapDiscard),
                  0);
        EXPECT_EQ(Describe(Hal().modes[Hal().currentMode]), c.mode);
        const platform::PresentParams& params = Device().GetPresentParams();
        // Builds the same text as Describe from the present parameters, to show that the device
        // was created with the mode that currentMode names.
        EXPECT_EQ(std::to_string(params.backBufferWidth) + "x" + std::to_string(params.backBufferHeight) +
                      " " + platform::FormatName(params.backBufferFormat),
                  c.mode);
        EXPECT_FALSE(params.windowed);
        // Full screen, the caller's interval is passed on, unlike in a window.
        EXPECT_EQ(params.presentInterval, platform::kPresentIntervalOne);
        EXPECT_EQ(params.backBufferCount, 2u);
        EXPECT_EQ(params.refreshRate, 0u);
        EXPECT_EQ(params.depthStencilFormat, Format::D24X8);
        // The renderer reports mixed processing without the floating-point bit; that bit, 0x2
        // beside 0x80, shows up in the recorded creation call as 0x82.
        EXPECT_EQ(renderer->GetBehaviourFlags(), platform::kCreateMixedVertexProcessing);
        ASSERT_FALSE(system->Calls().empty());
        EXPECT_NE(system->Calls().back().find(", 1, 0x82, "), std::string::npos)
            << "hardware, mixed processing, floating point preserved: " << system->Calls().back();
    }
}

// The device starts full screen on a 16-bit desktop and is reset to a window and back. The
// interval given at creation survives the windowed reset, whereas creating a windowed device would
// set the default.
TEST_F(RendererTest, AResetKeepsTheIntervalAndTakesTheDesktopFormatWhenWindowed)
{
    Adapter().desktop.format = Format::R5G6B5;
    ASSERT_EQ(renderer->Initialize(false, 1024, 768, 24, false), 0);
    ASSERT_EQ(renderer->CreateDevice(nullptr, 1024, 768, 24, false, 1, platform::kPresentIntervalOne,
                                     platform::kSwapDiscard),
              0);
    ASSERT_EQ(renderer->ResetDevice(800, 600, 24, true, 2, platform::kSwapDiscard), 0);
    // A copy of the parameters, so the second reset does not show in it; the check after that
    // reset asks the device again.
    platform::PresentParams params = Device().GetPresentParams();
    EXPECT_EQ(params.backBufferWidth, 800u);
    EXPECT_EQ(params.backBufferCount, 2u);
    EXPECT_TRUE(params.windowed);
    EXPECT_EQ(params.backBufferFormat, Format::R5G6B5);
    EXPECT_EQ(params.presentInterval, platform::kPresentIntervalOne);
    // Depth 24 is asked for again, but the back buffer stays in the 16-bit format taken from the
    // desktop: a reset to full screen changes the size without choosing a format for the depth.
    ASSERT_EQ(renderer->ResetDevice(1280, 1024, 24, false, 1, platform::kSwapDiscard), 0);
    EXPECT_EQ(Device().GetPresentParams().backBufferFormat, Format::R5G6B5) << "full screen keeps the format";

    Device().SetCooperativeLevel(platform::kGfxDeviceLost);
    EXPECT_EQ(renderer->TestCooperativeLevel(), platform::kGfxDeviceLost);
    // A reset that fails hands the device's own error code back to the caller.
    EXPECT_EQ(renderer->ResetDevice(1024, 768, 24, true, 1, platform::kSwapDiscard),
              platform::kGfxDeviceLost);
}

TEST_F(RendererTest, ANullReferenceRasteriserIsReportedWithoutABox)
{
    // Set before Initialize, which copies the prototype with its caps. Creation still succeeds and
    // the device stays usable through GetDevice.
    Adapter().hardwareCaps.primitiveFlags = platform::kCapsNullReferenceDevice;
    ASSERT_EQ(renderer->Initialize(true, 1024, 768, 24, false), 0);
    EXPECT_EQ(renderer->CreateDevice(nullptr, 640, 480, 24, true, 1, 0, platform::kSwapDiscard), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_NE(renderer->GetDevice(), nullptr);
}

TEST_F(RendererTest, ErrorTextsShowOnlyInFatalModeWithTheExitLine)
{
    // The last three codes share the generic text: two from the 0x82000000 range that have no text
    // of their own, and one from outside it.
    const struct {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x82000001,
         "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
         "correctly installed on your\nsystem."},
        {0x82000005, "No hardware-accelerated Direct3D devices\nwere found."},
        {0x8200000B, "Could not reset the Direct3D device."},
        {0x8200000D, "No display mode is compatible with your requested\nWidth, Height, and Color depth."},
        {0x82000002, "Generic application error. Enable\ndebug output for detailed information."},
        {0x8200000C, "Generic application error. Enable\ndebug output for detailed information."},
        {0x80004005, "Generic application error. Enable\ndebug output for detailed information."},
    };
    for (const auto& c : cases) {
        // The codes have their top bit set and do not fit a positive int32_t, so the table holds
        // them unsigned and they turn negative here.
        const auto code = static_cast<int32_t>(c.code);
        // The code comes back unchanged in both modes, so a caller can show the error and return
        // it in one statement.
        EXPECT_EQ(renderer->DisplayErrorMsg(code, Renderer::kModeNonFatal), code);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(renderer->DisplayErrorMsg(code, Renderer::kModeFatal), code);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, std::string(c.text) + "\n\nVorlane will now exit.");
        EXPECT_EQ(boxes.Boxes()[0].title, "Vorlane");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        // The next case expects an empty list after its non-fatal call and exactly one box after
        // the fatal one.
        boxes.Clear();
    }
}

TEST_F(RendererTest, ScreenshotsTakeTheFirstFreeNumberOrTheGivenOne)
{
    testkit::TempDir directory;
    const std::string base = directory.File("VLScreenShot");
    // Takes the numbers 0000 to 0009, so the search has to reach 10, which also shows the padding
    // to four digits: 0010 and not 00010.
    for (int n = 0; n <= 9; ++n)
        directory.Write("VLScreenShot000" + std::to_string(n) + ".bmp", "taken");
    renderer->SaveScreenshot(base.c_str(), false, 0); // no device: nothing
    EXPECT_FALSE(std::filesystem::exists(base + "0010.bmp"));

    ASSERT_EQ(renderer->Initialize(true, 1024, 768, 24, false), 0);
    // Width and height differ and are both under 256, so each fits the low byte of its header
    // field and a swap of the two would be noticed.
    ASSERT_EQ(renderer->CreateDevice(nullptr, 64, 32, 24, true, 1, 0, platform::kSwapDiscard), 0);
    renderer->SaveScreenshot(base.c_str(), false, 0);
    const std::string written = directory.Read("VLScreenShot0010.bmp");
    // 54 bytes are the two BMP headers, 14 and 40; the check also guards the reads at offsets 18
    // and 22, where width and height begin.
    ASSERT_GE(written.size(), 54u);
    EXPECT_EQ(written.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(written[18]), 64) << "the back buffer's width";
    EXPECT_EQ(static_cast<uint8_t>(written[22]), 32);
    EXPECT_EQ(directory.Read("VLScreenShot0009.bmp"), "taken");

    // With true, the given number is used as it is, after an underscore and without padding, and
    // no free number is looked for.
    renderer->SaveScreenshot(directory.File("map").c_str(), true, 7);
    EXPECT_TRUE(std::filesystem::exists(directory.File("map_7.bmp")));
    renderer->SaveScreenshot(directory.File("missing/shot").c_str(), true, 1); // silent failure
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(RendererTest, ThinCallsReachTheDevice)
{
    ASSERT_EQ(renderer->Initialize(true, 1024, 768, 24, false), 0);
    ASSERT_EQ(renderer->CreateDevice(nullptr, 64, 64, 24, true, 1, 0, platform::kSwapDiscard), 0);
    // Drops what was recorded up to here, because the list below is compared whole.
    Device().ClearCalls();
    // The colour floats come as red, green, blue, alpha and are packed with alpha on top: 0.5 *
    // 255 is 127.5 and is cut to 0x7f, which gives 0xffff7f00. The depth 1 and stencil 0 follow.
    EXPECT_EQ(renderer->Clear(platform::kClearTarget, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0), 0);
    renderer->SetCursorPosition(3, 4);
    EXPECT_EQ(renderer->Present(), 0);
    EXPECT_EQ(Device().Calls(), (std::vector<std::string>{"Clear(1, 0xffff7f00, 1, 0)",
                                                          "SetCursorPosition(3, 4)", "Present()"}));
    EXPECT_TRUE(renderer->CheckRenderTargetFormat(Format::A8R8G8B8));
    EXPECT_FALSE(renderer->CheckRenderTargetFormat(Format::Dxt1));

    platform::Material material;
    // Set to a value other than zero first, so that the zero at the end shows InitMaterial
    // resetting it rather than leaving it alone.
    material.power = 3;
    InitMaterial(material, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(material.ambient, (platform::ColorValue{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(material.diffuse, material.ambient);
    EXPECT_EQ(material.power, 0.0f);
}

} // namespace
