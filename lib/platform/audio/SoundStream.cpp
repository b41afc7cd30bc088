// Block decoding of WAV and MP3 images over libsndfile's virtual input, reading from memory.
#include "platform/audio/SoundStream.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace platform {

// The image libsndfile reads through the callbacks below.
struct SoundImageInput {
    // Not owned: the caller's image or the stream's own copy. The callbacks keep position within
    // 0..size.
    const uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

namespace {

sf_count_t ImageLength(void* user)
{
    return static_cast<SoundImageInput*>(user)->size;
}

sf_count_t ImageSeek(sf_count_t offset, int whence, void* user)
{
    auto* image = static_cast<SoundImageInput*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target += image->position;
    else if (whence == SEEK_END)
        target += image->size;
    // The end itself is a valid target, so seeking 0 from SEEK_END gives the size. A refused seek
    // leaves the position as it was.
    if (target < 0 || target > image->size)
        return -1;
    image->position = target;
    return target;
}

sf_count_t ImageRead(void* destination, sf_count_t count, void* user)
{
    auto* image = static_cast<SoundImageInput*>(user);
    // With 10 bytes left a request for 4,096 gives 10, and at the end 0. A negative count is
    // raised to 0 first, since std::clamp needs its upper bound not below the lower.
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
    return static_cast<SoundImageInput*>(user)->position;
}

bool IsWavOrMp3(int format)
{
    // The mask strips the sample encoding and leaves the container. The test is needed because
    // libsndfile opens many other formats too.
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_MPEG;
}

} // namespace

SoundStream::SoundStream() = default;

SoundStream::~SoundStream()
{
    Close();
}

void SoundStream::Close()
{
    // The file is closed while its input and bytes still exist, as libsndfile reaches them through
    // the callbacks.
    if (m_file != nullptr)
        sf_close(static_cast<SNDFILE*>(m_file));
    m_file = nullptr;
    m_input.reset();
    m_copy.clear();
    m_channels = 0;
    m_rate = 0;
    m_claimedFrames = 0;
}

bool SoundStream::Open(const void* image, std::size_t size, bool copy, std::string& error)
{
    // A stream can be opened again; when the new open fails it is left closed, not on the old
    // sound.
    Close();
    if (image == nullptr || size == 0) {
        error = "empty file image";
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (copy) {
        // With a copy the caller may free the image after this call; without one it must outlive
        // the stream's use of it.
        m_copy.assign(bytes, bytes + size);
        bytes = m_copy.data();
    }
    // Held on the heap because libsndfile keeps this address for the callbacks until the file is
    // closed.
    m_input = std::make_unique<SoundImageInput>(SoundImageInput{bytes, static_cast<sf_count_t>(size), 0});
    SF_VIRTUAL_IO io{ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, m_input.get());
    if (file == nullptr) {
        // With no file to ask, a null handle gets the reason for the failed open.
        error = sf_strerror(nullptr);
        Close();
        return false;
    }
    // Stored before the checks, so that the Close at the end also closes a file they refuse.
    m_file = file;
    if (!IsWavOrMp3(info.format))
        error = "not a WAV or MP3 file";
    else if (info.channels < 1 || info.channels > 2)
        error = "unsupported channel count";
    else if (info.samplerate < 1000 || info.samplerate > 192000)
        error = "unsupported sample rate";
    else {
        m_channels = info.channels;
        m_rate = info.samplerate;
        // 0 stands for an unknown length, on which callers fall back to decoding.
        m_claimedFrames = info.frames > 0 && info.frames < SF_COUNT_MAX ? static_cast<std::size_t>(info.frames) : 0;
        return true;
    }
    Close();
    return false;
}

std::size_t SoundStream::Read(int16_t* out, std::size_t frames)
{
    if (m_file == nullptr || frames == 0)
        return 0;
    // Counted in frames, not values: out must hold frames times the channel count, so 4,096 stereo
    // frames need 8,192 values.
    const sf_count_t got = sf_readf_short(static_cast<SNDFILE*>(m_file), out, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool SoundStream::Rewind()
{
    // sf_seek returns the new offset, or -1 on failure, so only 0 means the start was reached.
    return m_file != nullptr && sf_seek(static_cast<SNDFILE*>(m_file), 0, SEEK_SET) == 0;
}

} // namespace platform
