// Surfaces are saved as bottom-up 24-bit BMP files with padded rows, replacing the target only when whole.
#include "platform/gfx/SurfaceBmpWriter.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace platform;

TEST(SurfaceBmpWriter, WritesBottomUpPaddedRows)
{
    RecordingDevice device;
    Surface* surface = nullptr;
    ASSERT_EQ(device.CreateImageSurface(3, 2, Format::A8R8G8B8, &surface), kGfxOk);
    LockedRect rect;
    ASSERT_EQ(surface->LockRect(rect, 0), kGfxOk);
    const uint32_t pixels[6] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    std::memcpy(rect.bits, pixels, sizeof pixels);
    surface->UnlockRect();

    testkit::TempDir dir;
    const std::string path = dir.File("shot.bmp");
    ASSERT_EQ(SaveSurfaceToBmp(*surface, path), kGfxOk);
    const std::string bytes = dir.Read("shot.bmp");
    ASSERT_EQ(bytes.size(), 54u + 2 * 12); // two rows of 9 bytes padded to 12
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(bytes[18]), 3);  // width
    EXPECT_EQ(uint8_t(bytes[22]), 2);  // height, positive: bottom-up
    EXPECT_EQ(uint8_t(bytes[28]), 24); // bits per pixel
    // The first stored row is the bottom one (pixels 3..5), blue first.
    EXPECT_EQ(bytes.substr(54, 12), std::string("\x0C\x0B\x0A\x0F\x0E\x0D\x12\x11\x10\0\0\0", 12));
    EXPECT_EQ(bytes.substr(66, 3), std::string("\x03\x02\x01", 3));

    // A folder that does not exist: nothing is written, no temporary file is left.
    EXPECT_EQ(SaveSurfaceToBmp(*surface, dir.File("missing/shot.bmp")), kGfxFail);
    EXPECT_FALSE(std::filesystem::exists(dir.File("shot.bmp.tmp")));
    surface->Release();

    Texture* dxt = nullptr;
    Surface* level = nullptr;
    ASSERT_EQ(device.CreateTexture(4, 4, 1, 0, Format::Dxt1, Pool::Managed, &dxt), kGfxOk);
    ASSERT_EQ(dxt->GetSurfaceLevel(0, &level), kGfxOk);
    EXPECT_EQ(SaveSurfaceToBmp(*level, path), kGfxInvalidCall);
    level->Release();
    dxt->Release();
}
