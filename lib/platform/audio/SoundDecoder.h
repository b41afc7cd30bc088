// Decoding of whole WAV and MP3 file images in memory into 16-bit PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DecodedSound {
    std::vector<int16_t> samples; // interleaved, channels per frame
    int32_t channels = 0;
    int32_t rate = 0;
    std::size_t Frames() const
    {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// The longest sound decoded, in frames: ten minutes at 48,000 frames a second.
constexpr std::size_t kMaxDecodedFrames = 48000u * 600u;

// Decodes a WAV or MP3 image. False, with the reason in error, for another format, damaged data, more than
// two channels, a rate outside 1,000..192,000, no frames at all or more than kMaxDecodedFrames.
bool DecodeSound(const void* image, std::size_t size, DecodedSound& out, std::string& error);

} // namespace platform
