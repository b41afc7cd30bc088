// Sound files read through the file database or mapped from disk.
#include "vlclient/shell/AudioFile.h"

#include "utils/DatabaseManager.h"
#include "utils/DebugTrace.h"

#include <algorithm>
#include <cstring>

AudioFile::AudioFile(InternedName name, bool memoryMapped, double now) : lastUse(now), m_name(name)
{
    const char* text = name.Text();
    // The match is case-sensitive, may fall anywhere in the name and tries MP3 first, so
    // "a.mp3.wav" counts as MP3.
    if (std::strstr(text, ".mp3") != nullptr) {
        m_flags = kMp3;
    } else if (std::strstr(text, ".wav") != nullptr) {
        m_flags = kWav;
    } else {
        // Load returns at once for an unusable file, so an unknown kind is not read from the packs
        // or the disk.
        m_flags = kUnusable | kUnknownKind;
        DebugPrint(nullptr, "Audio::Warning:: AudioFile(%s) is not a valid MP3 or WAV file!?", text);
    }
    if (!memoryMapped) {
        Load(now);
        return;
    }
    // Set before the open and kept when it fails: Load then skips the file, and its size stays 0.
    m_flags |= kMemoryMapped;
    if (m_mapping.Open(text)) {
        // The size field has 32 bits, so a larger mapping is reported as UINT32_MAX bytes instead
        // of wrapping to a small number.
        m_size = static_cast<uint32_t>(std::min<std::size_t>(m_mapping.Size(), UINT32_MAX));
        DebugPrint(nullptr, "AudioFile::AudioFile, %s mapped at 0x%08X", text,
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_mapping.Data())));
    }
}

const uint8_t* AudioFile::Data() const
{
    return IsMapped() ? m_mapping.Data() : m_data.get();
}

void AudioFile::Load(double now)
{
    if ((m_flags & kUnusable) != 0 || IsMapped() || m_data != nullptr)
        return;
    DatabaseManager* database = DatabaseManager::Instance();
    uint32_t length = 0;
    if (IsMp3()) {
        // Music may come from the disk. A script that allowed disk reads itself keeps them afterwards.
        const uint8_t allowed = database->DiskReadAllowed;
        database->DiskReadAllowed = 1;
        m_data = database->ReadFile(m_name, length);
        database->DiskReadAllowed = allowed;
    } else {
        m_data = database->ReadFromPacks(m_name, length);
    }
    if (m_data == nullptr) {
        if (IsMp3())
            DebugPrint(nullptr, "AudioFile:: MP3 File %s not found!\n", m_name.Text());
        else
            DebugPrint(nullptr, "AudioFile:: Wave File %s not found!\n", m_name.Text());
        // Stops later Load calls from searching for the missing file again.
        m_flags |= kUnusable;
        m_size = 0;
    } else {
        m_size = length;
    }
    lastUse = now;
}

void AudioFile::FreeData()
{
    // Mapped bytes belong to m_mapping and last as long as this object; Load could not bring them
    // back.
    if (IsMapped())
        return;
    m_data.reset();
    m_size = 0;
}
