// The video library over FFmpeg: clips opened from files (or memory), decoded frame by frame into 32-bit
// A8R8G8B8 pixels, timed by the clip's frame rate on a clock that tests can replace.
#pragma once

#include "platform/video/VideoLibrary.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// Any container and codec FFmpeg reads will do. Opening walks the clip's packets once to count its frames
// and rewinds; a jump backwards rewinds and decodes forward again. Clips larger than kMaxSide on a side, or
// with more than kMaxFrames frames, are refused. Files are opened through the "file" protocol only.
class FfmpegVideoLibrary final : public VideoLibrary {
public:
    static constexpr int32_t kMaxSide = 4096;
    static constexpr int32_t kMaxFrames = 1'000'000;

    explicit FfmpegVideoLibrary(VideoClock clock = {});
    ~FfmpegVideoLibrary() override = default;

    // The library the engine uses when none is registered.
    static FfmpegVideoLibrary& Default();

    VideoHandle* Open(const char* path, uint32_t flags) override;
    // The same over bytes in memory, which must outlive the handle.
    VideoHandle* OpenMemory(const void* data, size_t size);
    const char* LastError() const override { return m_error.c_str(); }
    int Wait(VideoHandle* video) override;
    void DoFrame(VideoHandle* video) override;
    void CopyToBuffer(VideoHandle* video, void* destination, int32_t pitch, int32_t height, int32_t x,
                      int32_t y, uint32_t surfaceType) override;
    void NextFrame(VideoHandle* video) override;
    void Goto(VideoHandle* video, int32_t frame, uint32_t flags) override;
    void Close(VideoHandle* video) override;

    // An open clip (opaque).
    struct Clip;

private:
    VideoHandle* OpenStream(std::unique_ptr<Clip> clip);
    uint32_t Now() const;

    VideoClock m_clock;
    std::string m_error;
};

// True when a path stays inside the folder it is opened from: not absolute, without a ".." component.
bool IsContainedVideoPath(const char* path);

} // namespace platform
