// The video library the renderer decodes video textures with: open a clip, wait for its next frame, decode
// it, copy it into locked texture memory, step or jump, close.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// What a caller may read of an open clip; lastDecodedFrame is the 1-based number of the frame last decoded,
// which the caller may reset to 0.
struct VideoHandle {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    int32_t reserved = 0;
    int32_t lastDecodedFrame = 0;
};

// Pixel layout of CopyToBuffer: 32-bit A8R8G8B8 (bytes B, G, R, A in memory).
constexpr uint32_t kVideoSurfaceArgb32 = 5;

// Paths are opened as given, except that absolute paths and paths with a ".." component are refused (video
// names come from data). Frames are numbered from 1; playing past the last frame starts again at the first.
class VideoLibrary {
public:
    virtual ~VideoLibrary() = default;

    // Null when the file can't be opened or holds no decodable video; LastError then says why.
    virtual VideoHandle* Open(const char* path, uint32_t flags) = 0;
    virtual const char* LastError() const = 0;
    // Non-zero while the next frame is not yet due on the library's clock.
    virtual int Wait(VideoHandle* video) = 0;
    // Decodes the current frame; lastDecodedFrame becomes its number.
    virtual void DoFrame(VideoHandle* video) = 0;
    // Writes the decoded frame from (x, y) into destination rows of pitch bytes, at most height rows and
    // never more pixels per row than the pitch holds.
    virtual void CopyToBuffer(VideoHandle* video, void* destination, int32_t pitch, int32_t height, int32_t x,
                              int32_t y, uint32_t surfaceType) = 0;
    // Makes the following frame current (the first after the last) and starts its wait.
    virtual void NextFrame(VideoHandle* video) = 0;
    // Makes a frame 1..frameCount current; other numbers are clamped.
    virtual void Goto(VideoHandle* video, int32_t frame, uint32_t flags) = 0;
    virtual void Close(VideoHandle* video) = 0;

    // The registered library, or null (no video then opens).
    static VideoLibrary* Get();
    // Registers a library (null removes it); returns the previous one.
    static VideoLibrary* Install(VideoLibrary* library);
};

// The clock a library times frames by, in milliseconds; the monotonic clock unless a test injects one.
using VideoClock = std::function<uint32_t()>;

} // namespace platform
