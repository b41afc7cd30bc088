// Writes chunk files: an optional root chunk "chunky" counting the chunks, then one chunk at a time, each
// header patched with its body length when the chunk ends.
#pragma once

#include "utils/ChunkHeader.h"

#include <cstdint>
#include <cstdio>
#include <string>

class ChunkWriter {
public:
    ChunkWriter() = default;
    // Closes a file still open.
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Creates the file; with a root, writes the root header "chunky" 1.0 first. False when the file can't
    // be created: every later call then does nothing.
    bool Open(const std::string& path, bool withRoot);
    // Starts a chunk (name cut to 15 characters); ignored without a file or while a chunk is open.
    void BeginChunk(const char* name, uint8_t major, uint8_t minor);
    // Writes body bytes; dropped when the file has a root and no chunk is open.
    void Write(const void* bytes, uint32_t count);
    // Ends the open chunk: its length becomes the bytes written since its header.
    void EndChunk();
    // Patches the root's count of closed chunks and closes the file. A chunk still open is left with
    // length 0.
    void Close();

    uint32_t ChunkCount() const { return m_chunkCount; }

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
    bool m_withRoot = false;
    long m_chunkPosition = 0;
    bool m_chunkOpen = false;
    ChunkHeader m_current;
    ChunkHeader m_root;
    uint32_t m_chunkCount = 0;
};
