// Tests of video textures: clips written by our own writer under ".bik" names, decoded through the FFmpeg
// library on an injected clock into textures, and the call order checked on the recording library.
#include "game_engine/render/VideoTexture.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/VideoFactory.h"
#include "platform/video/FfmpegVideoLibrary.h"
#include "platform/video/RecordingVideoLibrary.h"
#include "platform/video/VideoClipWriter.h"

#include "MaterialTestKit.h"
#include "platform/gfx/RecordingDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// The colour of a pixel of the test clips: red counts frames, green and blue the position.
uint32_t ClipPixel(int32_t frame, int32_t x, int32_t y)
{
    // Red is 40, 100, 160 and so on, which fits a byte up to frame 3; x and y times 8 fit up to
    // 31. Larger clips spill into the neighbouring channel, so their pixels should not be
    // compared. The tests compare exactly, so the clip format must keep the colours unchanged.
    return 0xFF000000u | uint32_t(40 + 60 * frame) << 16 | uint32_t(x * 8) << 8 | uint32_t(y * 8);
}

class VideoTextureTest : public ::testing::Test {
protected:
    VideoTextureTest() : m_previousDirectory(std::filesystem::current_path())
    {
        // Clips are written and opened by bare relative names, because the FFmpeg library refuses
        // absolute paths. The working directory must therefore be the test's own folder.
        std::filesystem::current_path(world.files.dir.Path());
        world.core.SetDevice(&device);
    }
    // The factory goes while the device is still set, and the device is detached before either is
    // destroyed. The working directory is moved back here because world, which owns the folder, is
    // destroyed after this body.
    ~VideoTextureTest() override
    {
        platform::VideoLibrary::Install(m_previousLibrary);
        world.factory.reset();
        world.core.SetDevice(nullptr);
        std::filesystem::current_path(m_previousDirectory);
    }

    void WriteClip(const char* name, int32_t width, int32_t height, int32_t frames)
    {
        std::string error;
        ASSERT_TRUE(platform::WriteVideoClip(name, width, height, frames, 25, ClipPixel, error)) << error;
    }
    void UseLibrary(platform::VideoLibrary& library)
    {
        // Call this once in a test: a second call would save the first test library as the one to
        // restore.
        m_previousLibrary = platform::VideoLibrary::Install(&library);
    }

    // The texture's pixel at (x, y).
    static uint32_t TexturePixel(Texture* texture, int32_t x, int32_t y)
    {
        int32_t pitch = 0;
        uint8_t* bits = texture->Lock(pitch);
        EXPECT_NE(bits, nullptr);
        // Stays 0 if the lock fails. No clip pixel is 0, since their alpha is 0xFF, so the
        // caller's comparison fails as well.
        uint32_t value = 0;
        // Rows are pitch bytes apart, which may be more than width * 4. memcpy reads the pixel
        // without assuming alignment.
        if (bits)
            std::memcpy(&value, bits + size_t(y) * size_t(pitch) + size_t(x) * 4, 4);
        texture->Unlock();
        return value;
    }

    platform::RecordingDevice device;
    testkit::MaterialWorld world;
    uint32_t now = 1000;
    // The clock reads now through this at each call, so a test moves time by assigning to now.
    platform::FfmpegVideoLibrary ffmpeg{[this] { return now; }};

private:
    std::filesystem::path m_previousDirectory;
    platform::VideoLibrary* m_previousLibrary = nullptr;
};

TEST_F(VideoTextureTest, FramesAdvanceWhenDueAndReachTheTexture)
{
    WriteClip("clip.bik", 16, 16, 3);
    UseLibrary(ffmpeg);
    VideoFactory* videos = VideoFactory::Get();
    ASSERT_NE(videos, nullptr);
    VideoTexture* video = videos->GetVideo(InternedName("clip"));
    ASSERT_NE(video, nullptr) << ffmpeg.LastError();
    // The factory must hand back the same object, or two users of one clip would each advance
    // their own copy.
    EXPECT_EQ(videos->GetVideo(InternedName("clip")), video) << "one name, one video";
    EXPECT_EQ(video->GetFrameCount(), 3);
    EXPECT_EQ(video->GetWidth(), 16);
    ASSERT_NE(video->GetTexture(), nullptr);
    EXPECT_STREQ(video->GetTexture()->name.Text(), "clip0000");

    // 25 frames a second: a frame is due every 40 ms; the clip loops after its third frame.
    const struct Step {
        // The first update at 1000 shows frame 1 and starts the timing. Frame 2 is due at 1040,
        // 1079 is one millisecond too early for frame 3, and at 1120 the clip is back at frame 1.
        uint32_t now;
        int32_t frame;
    } steps[] = {{1000, 1}, {1020, 1}, {1040, 2}, {1079, 2}, {1080, 3}, {1120, 1}};
    for (const Step& step : steps) {
        now = step.now;
        Texture* texture = video->Update(nullptr);
        ASSERT_EQ(texture, video->GetTexture());
        EXPECT_EQ(video->GetCurrentFrame(), step.frame) << step.now;
        // A corner and two uneven positions: swapped axes, a flipped image or a wrong pitch would
        // each change at least one of these colours. The video numbers frames from 1 and ClipPixel
        // from 0, hence the - 1.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{15, 3}, std::pair{7, 15}})
            EXPECT_EQ(TexturePixel(texture, x, y), ClipPixel(step.frame - 1, x, y)) << step.now << " " << x;
    }

    // An explicit request jumps (frames from 0, clamped to the clip) and does not advance by itself.
    CustomMaterial request;
    // The mask bit makes Update take spare as a frame number instead of following the clock. A
    // spare of 2 is the third frame, which GetCurrentFrame reports as 3.
    request.setMask = RS_FRAMENO;
    request.spare = 2;
    video->Update(&request);
    EXPECT_EQ(video->GetCurrentFrame(), 3);
    EXPECT_EQ(TexturePixel(video->GetTexture(), 1, 1), ClipPixel(2, 1, 1));
    request.spare = 0;
    video->Update(&request);
    EXPECT_EQ(TexturePixel(video->GetTexture(), 1, 1), ClipPixel(0, 1, 1)) << "backwards";
    request.spare = 500;
    video->Update(&request);
    EXPECT_EQ(video->GetCurrentFrame(), 3);
}

TEST_F(VideoTextureTest, AClipWithoutATextureSizeOpensButShowsNothing)
{
    WriteClip("wide.bik", 320, 240, 1);
    UseLibrary(ffmpeg);
    VideoTexture* video = VideoFactory::Get()->GetVideo(InternedName("wide"));
    ASSERT_NE(video, nullptr) << ffmpeg.LastError();
    EXPECT_EQ(video->GetWidth(), 320);
    // The video itself is valid and reports its size, so callers must be ready for a null texture
    // from a video that opened.
    EXPECT_EQ(video->GetTexture(), nullptr);
    EXPECT_EQ(video->Update(nullptr), nullptr);
}

TEST_F(VideoTextureTest, TheCallsAVideoMakes)
{
    platform::RecordingVideoLibrary library;
    library.AddClip("movie.bik", 8, 8, 4);
    UseLibrary(library);
    VideoFactory* videos = VideoFactory::Get();

    EXPECT_EQ(videos->GetVideo(InternedName("absent")), nullptr);
    EXPECT_EQ(videos->GetVideo(InternedName("absent")), nullptr);
    EXPECT_EQ(videos->VideoCount(), 0u) << "a failed open is tried again";

    VideoTexture* video = videos->GetVideo(InternedName("movie"));
    ASSERT_NE(video, nullptr);
    // Drops the calls made while opening, so that the list below holds those of a single Update.
    library.calls.clear();
    video->Update(nullptr);
    // The copy's arguments are a pitch of 32 bytes (8 pixels of 4 bytes) and 8 rows. NextFrame
    // comes last, once the decoded frame has been copied.
    EXPECT_THAT(library.calls, ElementsAre("Wait", "DoFrame 1", "Copy 32 8", "NextFrame"));
    library.calls.clear();
    library.waitResult = 1;
    video->Update(nullptr);
    EXPECT_THAT(library.calls, ElementsAre("Wait")) << "not due: nothing decoded";

    CustomMaterial request;
    request.setMask = RS_FRAMENO;
    // NextFrame has already run, yet frame 1 is still the one shown. The request is compared with
    // the shown frame, not with the library's next one.
    request.spare = 0; // the frame shown
    library.calls.clear();
    video->Update(&request);
    EXPECT_TRUE(library.calls.empty()) << "the frame shown is not decoded again";
    request.spare = 3;
    video->Update(&request);
    EXPECT_THAT(library.calls, ElementsAre("Goto 4", "DoFrame 4", "Copy 32 8"));
    library.calls.clear();
    // As an unsigned number this would be 4,294,967,291 and clamp to the last frame, which is
    // already shown, so no call would follow. Going to frame 1 proves that spare is read as
    // signed.
    request.spare = uint32_t(-5);
    video->Update(&request);
    EXPECT_THAT(library.calls, ElementsAre("Goto 1", "DoFrame 1", "Copy 32 8")) << "clamped to the first";

    library.calls.clear();
    // Closes the video while library, a local of this test, still exists. The fixture's own reset
    // then finds nothing left to do.
    world.factory.reset();
    EXPECT_THAT(library.calls, ElementsAre("Close"));
}

TEST(FfmpegVideoLibraryTest, PathsStayInsideAndCopiesStayInsideTheBuffer)
{
    for (const char* path :
         {"/etc/passwd", "../x.bik", "a/../../x.bik", "a\\..\\x.bik", "http://x/y.bik", ""})
        EXPECT_FALSE(platform::IsContainedVideoPath(path)) << path;
    // Two dots inside a name are allowed; what the list above rejects is a path component that is
    // just two dots.
    for (const char* path : {"x.bik", "video/x.bik", "a..b.bik"})
        EXPECT_TRUE(platform::IsContainedVideoPath(path)) << path;

    testkit::TempDir dir;
    std::string error;
    ASSERT_TRUE(platform::WriteVideoClip(dir.File("c.bik"), 16, 4, 2, 10, ClipPixel, error)) << error;
    std::ifstream in(dir.File("c.bik"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    platform::FfmpegVideoLibrary library([] { return 0u; });
    // The file exists and its bytes open from memory just below, so the refusal comes from the
    // path alone.
    EXPECT_EQ(library.Open(dir.File("c.bik").c_str(), 0), nullptr) << "absolute";
    platform::VideoHandle* clip = library.OpenMemory(bytes.data(), bytes.size());
    ASSERT_NE(clip, nullptr) << library.LastError();
    EXPECT_EQ(clip->frameCount, 2);
    library.DoFrame(clip);
    EXPECT_EQ(clip->lastDecodedFrame, 1);
    // A destination narrower and shorter than the clip: 2 pixels a row, 3 rows, then guard words.
    std::vector<uint32_t> buffer(3 * 2 + 4, 0xDEADBEEF);
    // The pitch of 8 bytes makes 2 pixels a row, so 3 rows fill words 0 to 5 and words 6 to 9 are
    // the guards. Word 5 is row 2, column 1, though the clip itself is 16 by 4.
    library.CopyToBuffer(clip, buffer.data(), 8, 3, 0, 0, platform::kVideoSurfaceArgb32);
    EXPECT_EQ(buffer[0], ClipPixel(0, 0, 0));
    EXPECT_EQ(buffer[5], ClipPixel(0, 1, 2));
    for (size_t i = 6; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xDEADBEEFu) << i;
    library.Close(clip);

    const std::string cut = bytes.substr(0, bytes.size() / 3);
    // Opening may fail or succeed for the damaged data. The test asks just that decoding and
    // closing do not crash when a handle does come back.
    for (const std::string& bad : {std::string(), std::string("not a video at all"), cut}) {
        platform::VideoHandle* opened = library.OpenMemory(bad.data(), bad.size());
        if (opened) { // a cut clip may still hold whole frames
            library.DoFrame(opened);
            library.Close(opened);
        }
    }
}

} // namespace
