// Whole decoding of WAV and MP3 images: a sound stream read to its end.
#include "platform/audio/SoundDecoder.h"

#include "platform/audio/SoundStream.h"

#include <algorithm>

namespace platform {

bool DecodeSound(const void* image, std::size_t size, DecodedSound& out, std::string& error)
{
    out = DecodedSound{};
    SoundStream stream;
    if (!stream.Open(image, size, false, error))
        return false;
    // The header's frame count is not trusted: frames are read in blocks until the data ends. It only sizes
    // the buffer at first (within the limit), so that a sound of the length it claims is decoded without the
    // buffer being grown and copied on the way.
    const std::size_t channels = static_cast<std::size_t>(stream.Channels());
    constexpr std::size_t kBlockFrames = 4096;
    if (stream.ClaimedFrames() > 0)
        out.samples.reserve((std::min(stream.ClaimedFrames(), kMaxDecodedFrames) + kBlockFrames) * channels);
    std::size_t frames = 0;
    bool ok = true;
    for (;;) {
        out.samples.resize((frames + kBlockFrames) * channels);
        const std::size_t got = stream.Read(out.samples.data() + frames * channels, kBlockFrames);
        if (got == 0)
            break;
        frames += got;
        if (frames > kMaxDecodedFrames) {
            error = "sound too long";
            ok = false;
            break;
        }
    }
    out.samples.resize(frames * channels);
    if (ok && frames == 0) {
        error = "no sound data";
        ok = false;
    }
    out.channels = stream.Channels();
    out.rate = stream.Rate();
    if (!ok)
        out = DecodedSound{};
    return ok;
}

} // namespace platform
