// Fuzzes the track index reader and the in-memory WAV and MP3 decoding with the same input: as index text
// describing a track the size of the input, and as a sound file image.
#include "platform/audio/SoundDecoder.h"
#include "utils/LogSink.h"
#include "vlclient/shell/TrackIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);

    TrackIndex index;
    ParseTrackIndex(std::string(reinterpret_cast<const char*>(data), size), size, index);
    for (const auto& [name, entry] : index)
        if (static_cast<uint64_t>(entry.offset) + entry.length > size)
            __builtin_trap();

    platform::DecodedSound sound;
    std::string error;
    if (platform::DecodeSound(data, size, sound, error) &&
        sound.samples.size() != sound.Frames() * static_cast<std::size_t>(sound.channels))
        __builtin_trap();
    return 0;
}
