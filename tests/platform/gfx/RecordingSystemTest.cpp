// The recording graphics system answers enumeration and format checks as set up, and creates devices.
#include "platform/gfx/RecordingSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;

// Each test builds its own RecordingSystem and drives it through the calls a renderer makes at
// start-up: count adapters and modes, check formats, then create a device. The tests steer the
// answers by writing public fields, namely the adapter's mode list, its reference-device flag and
// the result that creation should give. Queries answer from that state, while device creation is
// also logged as text, which Calls() returns in call order.
TEST(RecordingSystem, EnumeratesAndChecksAsSetUp)
{
    // A new system already holds one adapter, so adapters[0] can be edited without adding an entry
    // first.
    RecordingSystem system;
    system.adapters[0].modes = {{800, 600, 60, Format::R5G6B5}, {640, 480, 60, Format::X8R8G8B8}};
    system.adapters[0].hasReferenceDevice = false;
    ASSERT_EQ(system.AdapterCount(), 1u);
    ASSERT_EQ(system.AdapterModeCount(0), 2u);
    DisplayMode mode;
    // Modes keep the order they were set in and are indexed from zero: with two modes, index 1
    // gives the 640x480 one and index 2 is refused as an invalid call. An adapter index past the
    // end is no error for the count, which is simply 0.
    ASSERT_EQ(system.EnumAdapterMode(0, 1, mode), kGfxOk);
    EXPECT_EQ(mode, (DisplayMode{640, 480, 60, Format::X8R8G8B8}));
    EXPECT_EQ(system.EnumAdapterMode(0, 2, mode), kGfxInvalidCall);
    EXPECT_EQ(system.AdapterModeCount(1), 0u);

    DeviceCaps caps;
    // Hardware caps stay available when the reference device is switched off, since that flag
    // affects only the reference kind.
    EXPECT_EQ(system.GetDeviceCaps(0, DeviceKind::Hardware, caps), kGfxOk);
    EXPECT_EQ(caps.caps2Flags & kCapsCanRenderWindowed, kCapsCanRenderWindowed);
    EXPECT_EQ(system.GetDeviceCaps(0, DeviceKind::Reference, caps), kGfxNotAvailable);

    const auto hw = DeviceKind::Hardware;
    // The two formats are the display's and the back buffer's. An alpha back buffer is accepted on
    // an X8R8G8B8 display, whereas A4R4G4B4 is refused even full screen.
    EXPECT_EQ(system.CheckDeviceType(0, hw, Format::X8R8G8B8, Format::X8R8G8B8, false), kGfxOk);
    EXPECT_EQ(system.CheckDeviceType(0, hw, Format::X8R8G8B8, Format::A8R8G8B8, true), kGfxOk);
    EXPECT_EQ(system.CheckDeviceType(0, hw, Format::R5G6B5, Format::R5G6B5, true),
              kGfxNotAvailable); // not desktop
    EXPECT_EQ(system.CheckDeviceType(0, hw, Format::A4R4G4B4, Format::A4R4G4B4, false), kGfxNotAvailable);
    // The usage and the resource kind decide along with the format: D24S8 passes as a depth
    // surface and D32 does not.
    EXPECT_EQ(system.CheckDeviceFormat(0, hw, Format::X8R8G8B8, kUsageDepthStencil, ResourceKind::Surface,
                                       Format::D24S8),
              kGfxOk);
    EXPECT_EQ(system.CheckDeviceFormat(0, hw, Format::X8R8G8B8, kUsageDepthStencil, ResourceKind::Surface,
                                       Format::D32),
              kGfxNotAvailable);
    EXPECT_EQ(system.CheckDeviceFormat(0, hw, Format::X8R8G8B8, kUsageRenderTarget, ResourceKind::Texture,
                                       Format::A4R4G4B4),
              kGfxNotAvailable);
    EXPECT_EQ(system.CheckDepthStencilMatch(0, hw, Format::X8R8G8B8, Format::X8R8G8B8, Format::D16), kGfxOk);
}

TEST(RecordingSystem, CreatesRecordingDevicesOrFailsAsTold)
{
    RecordingSystem system;
    PresentParams params;
    params.backBufferWidth = 320;
    params.backBufferHeight = 200;
    params.backBufferFormat = Format::X8R8G8B8;
    // Any non-null address serves as the window handle here, because no real window is opened.
    int window = 0;

    // The result set here stays in force until it is changed, so it has to go back to kGfxOk
    // before the second attempt.
    system.createResult = kGfxOutOfVideoMemory;
    Device* device = nullptr;
    EXPECT_EQ(
        system.CreateDevice(0, DeviceKind::Hardware, &window, kCreateMixedVertexProcessing, params, &device),
        kGfxOutOfVideoMemory);
    EXPECT_EQ(device, nullptr);

    system.createResult = kGfxOk;
    ASSERT_EQ(
        system.CreateDevice(0, DeviceKind::Hardware, &window, kCreateMixedVertexProcessing, params, &device),
        kGfxOk);
    // The caller owns the created device and destroys it with delete. Being declared after the
    // system, it is destroyed first.
    std::unique_ptr<Device> owned(device);
    Surface* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&back), kGfxOk);
    EXPECT_EQ(back->GetDesc().width, 320u);
    // GetRenderTarget hands out a reference that the caller must release, and this happens before
    // the device goes.
    back->Release();
    EXPECT_NE(device->GetCaps().vertexShaderVersion, 0u);
    // A failed creation is logged too, with its error code appended. In the text, 1 is the
    // hardware kind, 0x80 the mixed vertex processing flag, and "windowed" comes from the default
    // of PresentParams.
    EXPECT_THAT(
        system.Calls(),
        ::testing::ElementsAre("CreateDevice(0, 1, 0x80, 320x200 X8R8G8B8, windowed) -> error 0x8876017c",
                               "CreateDevice(0, 1, 0x80, 320x200 X8R8G8B8, windowed)"));
}
