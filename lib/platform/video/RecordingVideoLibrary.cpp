// The journalling video library.
#include "platform/video/RecordingVideoLibrary.h"

#include <algorithm>
#include <cstring>

namespace platform {

// The size is kept as a plain handle that serves as a template for Open. Adding the same path
// again replaces it for later opens and leaves clips already open as they were.
void RecordingVideoLibrary::AddClip(const std::string& path, int32_t width, int32_t height, int32_t frames)
{
    VideoHandle size;
    size.width = width;
    size.height = height;
    size.frameCount = frames;
    m_sizes[path] = size;
}

VideoHandle* RecordingVideoLibrary::Open(const char* path, uint32_t)
{
    // Journalled before the lookup, so an open that fails leaves its entry too.
    calls.push_back(std::string("Open(") + (path ? path : "") + ")");
    const auto found = m_sizes.find(path ? path : "");
    if (found == m_sizes.end())
        return nullptr;
    auto clip = std::make_unique<Clip>();
    // Only the base part is assigned; current keeps its initial 1, the first frame.
    static_cast<VideoHandle&>(*clip) = found->second;
    clip->lastDecodedFrame = 7; // the engine must clear it
    m_open.push_back(std::move(clip));
    // The pointer stays good while m_open grows, because the vector moves the owning pointers and
    // not the clips.
    return m_open.back().get();
}

int RecordingVideoLibrary::Wait(VideoHandle*)
{
    calls.push_back("Wait");
    return waitResult;
}

void RecordingVideoLibrary::DoFrame(VideoHandle* video)
{
    // The downcast holds only for handles that came from Open, which makes each one a Clip.
    auto* clip = static_cast<Clip*>(video);
    clip->lastDecodedFrame = clip->current;
    calls.push_back("DoFrame " + std::to_string(clip->current));
}

void RecordingVideoLibrary::CopyToBuffer(VideoHandle* video, void* destination, int32_t pitch, int32_t height,
                                         int32_t, int32_t, uint32_t)
{
    calls.push_back("Copy " + std::to_string(pitch) + " " + std::to_string(height));
    const int32_t rows = std::min(height, video->height);
    // The pitch is in bytes and a pixel takes 4: a pitch of 64 holds 16 pixels, even if the clip
    // is wider.
    const int32_t columns = std::min(pitch / 4, video->width);
    const uint32_t colour = 0xFF000000u + uint32_t(video->lastDecodedFrame);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            std::memcpy(static_cast<uint8_t*>(destination) + size_t(y) * size_t(pitch) + size_t(x) * 4,
                        &colour, 4);
}

void RecordingVideoLibrary::NextFrame(VideoHandle* video)
{
    auto* clip = static_cast<Clip*>(video);
    // With 3 frames, current runs 1, 2, 3 and then 1 again.
    clip->current = clip->current >= clip->frameCount ? 1 : clip->current + 1;
    calls.push_back("NextFrame");
}

void RecordingVideoLibrary::Goto(VideoHandle* video, int32_t frame, uint32_t)
{
    auto* clip = static_cast<Clip*>(video);
    // The inner max keeps the clamp's upper bound at 1 or more when the clip has no frames. The
    // journal gets the number asked for: Goto 9 on a 3-frame clip makes 3 current but records
    // "Goto 9".
    clip->current = std::clamp(frame, 1, std::max(1, clip->frameCount));
    calls.push_back("Goto " + std::to_string(frame));
}

void RecordingVideoLibrary::Close(VideoHandle* video)
{
    calls.push_back("Close");
    // Erasing the owner frees the clip; a handle not in the list removes nothing.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [video](const std::unique_ptr<Clip>& clip) { return clip.get() == video; }),
                 m_open.end());
}

} // namespace platform
