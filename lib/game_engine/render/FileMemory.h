// An opened file the engine addresses as one block of bytes: read whole, mapped, or streamed through one
// shared window.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "platform/sys/MappedFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// The engine's large binary files (texture packs, the uber files) are opened through this class. Loaded files
// are read into one heap block, mapped files are paged in by the operating system, and streamed files keep
// only their stream open: their bytes are copied on demand into the process-wide streaming window, where one
// read stays valid until the next streamed read of any file. In streamed mode a place in the file is a file
// offset, made readable by ReadAt.
class FileMemory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::FileMemory;

    // The three ways of opening a file. Any other non-zero mode opens mapped.
    static constexpr int32_t kLoaded = 0;
    static constexpr int32_t kMapped = 1;
    static constexpr int32_t kStreamed = 2;

    // Size of the streaming window, the most one streamed read can copy.
    static constexpr int64_t kWindowSize = 1'000'000;

    // Opens the file; a failure leaves Data() null and is not reported.
    FileMemory(const char* path, int32_t mode);
    ~FileMemory() { Close(); }
    FileMemory(const FileMemory&) = delete;
    FileMemory& operator=(const FileMemory&) = delete;

    // Releases what the mode holds: the heap block, the stream (the window stays) or the mapping.
    void Close();

    // Copies length bytes from a file offset to the start of the streaming window and returns the window.
    // Null when the file is not open streamed, when the offset is negative, when length is negative or above
    // the window's size, when the bytes pass the end of the file, or when the read fails.
    const uint8_t* ReadAt(int64_t offset, int64_t length);

    int32_t GetMode() const { return m_mode; }
    bool IsStreamed() const { return m_mode == kStreamed; }
    // The file's bytes (loaded or mapped) or the streaming window (streamed); null when the open failed.
    const uint8_t* Data() const { return m_data; }
    // The file's length in bytes; 0 when the open failed.
    int64_t Size() const { return m_size; }

private:
    int32_t m_mode = kLoaded;
    int64_t m_size = 0;
    std::FILE* m_stream = nullptr;
    platform::MappedFile m_mapping;
    std::unique_ptr<uint8_t[]> m_block;
    const uint8_t* m_data = nullptr;
};
