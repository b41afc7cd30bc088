// A WAV or MP3 file image decoded a block at a time into 16-bit PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct SoundImageInput;

// Opens over a copy of the image it is given (or over the caller's image, which must then outlive it) and
// hands out frames in the blocks asked for; Rewind starts again from the first frame.
class SoundStream {
public:
    SoundStream();
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Opens the image, copied when copy is set. False, with the reason in error, for another format than WAV
    // or MP3, damaged headers, more than two channels or a rate outside 1,000..192,000.
    bool Open(const void* image, std::size_t size, bool copy, std::string& error);

    // Decodes up to frames frames into out (channels samples each, interleaved); the count decoded, 0 at the
    // end of the data or at damaged data.
    std::size_t Read(int16_t* out, std::size_t frames);
    // Back to the first frame; false when the decoder cannot seek there.
    bool Rewind();

    int32_t Channels() const { return m_channels; }
    int32_t Rate() const { return m_rate; }
    // The frame count the file's header gives; 0 when it gives none. Only a claim: the data may end sooner
    // or run on.
    std::size_t ClaimedFrames() const { return m_claimedFrames; }

private:
    void Close();

    std::vector<uint8_t> m_copy;
    std::unique_ptr<SoundImageInput> m_input;
    void* m_file = nullptr; // SNDFILE*
    int32_t m_channels = 0;
    int32_t m_rate = 0;
    std::size_t m_claimedFrames = 0;
};

} // namespace platform
