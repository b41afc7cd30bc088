// Fuzzes the FFmpeg video library on clips in memory: opening, decoding every frame of the first few,
// copying into a destination of its own size, jumping back and looping.
#include "platform/video/FfmpegVideoLibrary.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::FfmpegVideoLibrary library([] { return 0u; });
    platform::VideoHandle* clip = library.OpenMemory(data, size);
    if (!clip)
        return 0;
    // A destination smaller than most clips: copies must keep to it.
    constexpr int32_t kSide = 64;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    const int32_t frames = clip->frameCount < 8 ? clip->frameCount : 8;
    for (int32_t i = 0; i <= frames; ++i) {
        if (library.Wait(clip) == 0)
            library.DoFrame(clip);
        library.CopyToBuffer(clip, pixels.data(), kSide * 4, kSide, 0, 0, platform::kVideoSurfaceArgb32);
        library.NextFrame(clip);
    }
    library.Goto(clip, 1, 0);
    library.DoFrame(clip);
    library.Goto(clip, clip->frameCount + 5, 0);
    library.DoFrame(clip);
    library.Close(clip);
    return 0;
}
