// WAV and MP3 decoding over libsndfile's virtual input, reading from a memory image.
#include "platform/audio/SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

struct MemoryImage {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t ImageLength(void* user)
{
    return static_cast<MemoryImage*>(user)->size;
}

sf_count_t ImageSeek(sf_count_t offset, int whence, void* user)
{
    auto* image = static_cast<MemoryImage*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target += image->position;
    else if (whence == SEEK_END)
        target += image->size;
    if (target < 0 || target > image->size)
        return -1;
    image->position = target;
    return target;
}

sf_count_t ImageRead(void* destination, sf_count_t count, void* user)
{
    auto* image = static_cast<MemoryImage*>(user);
    const sf_count_t n =
        std::clamp<sf_count_t>(image->size - image->position, 0, std::max<sf_count_t>(count, 0));
    std::memcpy(destination, image->data + image->position, static_cast<std::size_t>(n));
    image->position += n;
    return n;
}

sf_count_t ImageWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t ImageTell(void* user)
{
    return static_cast<MemoryImage*>(user)->position;
}

bool IsWavOrMp3(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_MPEG;
}

} // namespace

bool DecodeSound(const void* image, std::size_t size, DecodedSound& out, std::string& error)
{
    out = DecodedSound{};
    if (image == nullptr || size == 0) {
        error = "empty file image";
        return false;
    }
    MemoryImage memory{static_cast<const uint8_t*>(image), static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    bool ok = false;
    if (!IsWavOrMp3(info.format)) {
        error = "not a WAV or MP3 file";
    } else if (info.channels < 1 || info.channels > 2) {
        error = "unsupported channel count";
    } else if (info.samplerate < 1000 || info.samplerate > 192000) {
        error = "unsupported sample rate";
    } else {
        // The header's frame count is not trusted: frames are read in blocks until the data ends. It only
        // sizes the buffer at first (within the limit), so that a track of the length it claims is decoded
        // without the buffer being grown and copied on the way.
        const std::size_t channels = static_cast<std::size_t>(info.channels);
        constexpr std::size_t kBlockFrames = 4096;
        if (info.frames > 0)
            out.samples.reserve(
                (std::min(static_cast<std::size_t>(info.frames), kMaxDecodedFrames) + kBlockFrames) * channels);
        std::size_t frames = 0;
        ok = true;
        for (;;) {
            out.samples.resize((frames + kBlockFrames) * channels);
            const sf_count_t got = sf_readf_short(file, out.samples.data() + frames * channels, kBlockFrames);
            if (got <= 0)
                break;
            frames += static_cast<std::size_t>(got);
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
        out.channels = info.channels;
        out.rate = info.samplerate;
    }
    sf_close(file);
    if (!ok)
        out = DecodedSound{};
    return ok;
}

} // namespace platform
