// One sound file in memory for the audio service: read whole through the file database, or a track file
// mapped from disk.
#pragma once

#include "platform/sys/MappedFile.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>

class AudioFile {
public:
    enum Flags : uint32_t {
        kMp3 = 0x1,
        kWav = 0x2,
        kUnusable = 0x4,
        kUnknownKind = 0x8,
        kMemoryMapped = 0x10,
    };

    // The kind comes from the name: containing ".mp3" is MP3, else containing ".wav" is WAV, else the file
    // is unusable. A memory-mapped file is mapped from the disk path of its name, relative to the working
    // directory; any other is read by Load.
    AudioFile(InternedName name, bool memoryMapped, double now);
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Reads the file through the file database unless it is unusable or its data is present: MP3 files from
    // packs or the disk, WAV files from packs only. A failed read marks the file unusable.
    void Load(double now);
    // Frees the data of a read file; Load reads it again.
    void FreeData();

    InternedName Name() const { return m_name; }
    uint32_t Flags() const { return m_flags; }
    bool IsMp3() const { return (m_flags & kMp3) != 0; }
    bool IsWav() const { return (m_flags & kWav) != 0; }
    bool IsMapped() const { return (m_flags & kMemoryMapped) != 0; }
    const uint8_t* Data() const;
    uint32_t Size() const { return m_size; }
    bool HasData() const { return Data() != nullptr; }

    double lastUse = 0.0;
    int32_t referenceCount = 0; // quick samples made from the file

private:
    InternedName m_name;
    uint32_t m_flags = 0;
    uint32_t m_size = 0;
    std::unique_ptr<uint8_t[]> m_data;
    platform::MappedFile m_mapping;
};
