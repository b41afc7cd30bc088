// A video library that decodes nothing: it journals every call and hands out clips of given sizes, so that
// the renderer's use of a video can be checked call by call.
#pragma once

#include "platform/video/VideoLibrary.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Calls are journalled as text: "Open(path)", "Wait", "DoFrame 3" (the frame decoded), "Copy 64 16" (pitch
// and rows), "NextFrame", "Goto 2", "Close". A copy fills the rows with the colour 0xFF000000 + the frame
// number. Only paths given to AddClip open.
class RecordingVideoLibrary final : public VideoLibrary {
public:
    void AddClip(const std::string& path, int32_t width, int32_t height, int32_t frames);

    VideoHandle* Open(const char* path, uint32_t flags) override;
    const char* LastError() const override { return "no such clip"; }
    int Wait(VideoHandle* video) override;
    void DoFrame(VideoHandle* video) override;
    void CopyToBuffer(VideoHandle* video, void* destination, int32_t pitch, int32_t height, int32_t x,
                      int32_t y, uint32_t surfaceType) override;
    void NextFrame(VideoHandle* video) override;
    void Goto(VideoHandle* video, int32_t frame, uint32_t flags) override;
    void Close(VideoHandle* video) override;

    std::vector<std::string> calls;
    // What Wait answers: non-zero while the next frame is not due.
    int waitResult = 0;

private:
    struct Clip : VideoHandle {
        int32_t current = 1;
    };
    std::map<std::string, VideoHandle> m_sizes;
    std::vector<std::unique_ptr<Clip>> m_open;
};

} // namespace platform
