// The engine's reader of chunk files: one whole file in memory, navigated chunk by chunk.
#pragma once

#include "utils/ChunkCursor.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>

// Where chunk readers get their files: the engine installs its host's whole-file read here.
class ChunkFileSource {
public:
    virtual ~ChunkFileSource() = default;
    // The whole file with its length, the caller owning it; null when it can't be read.
    virtual std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) = 0;
};

class ChunkReader {
public:
    // Installs the source every reader opens its file through; null (the default) gives readers no data.
    // Returns the previous one.
    static ChunkFileSource* SetFileSource(ChunkFileSource* source);

    // Reads the named file through the installed source (see Open).
    ChunkReader(InternedName name, bool rootCheck);
    // Adopts bytes already in memory as the file's contents.
    ChunkReader(InternedName name, std::unique_ptr<uint8_t[]> data, uint32_t size, bool rootCheck);
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    // Frees any data and reads the file again, looking for the root chunk when asked to at construction.
    // False when no data was read; true otherwise, also when the file is no chunk file.
    bool Open();
    // Frees the data.
    void Release();

    bool NextChunk() { return m_cursor.NextChunk(); }
    bool FindChunk(const char* name, uint8_t& major, uint8_t& minor)
    {
        return m_cursor.FindChunk(name, major, minor);
    }
    bool PeekChunk(const char* name, uint8_t& major, uint8_t& minor)
    {
        return m_cursor.PeekChunk(name, major, minor);
    }
    void SavePosition() { m_cursor.SavePosition(); }
    void RestorePosition() { m_cursor.RestorePosition(); }
    uint32_t GetChunkCount() const { return m_cursor.GetChunkCount(); }
    uint32_t GetChunksLeft() const { return m_cursor.GetChunksLeft(); }
    // Carriage returns stay at the end of their lines.
    void ForEachLine(LineHandler& handler) { m_cursor.ForEachLine(handler, false); }
    bool ReadBytes(void* destination, uint32_t count) { return m_cursor.ReadBytes(destination, count); }

    ChunkCursor& Cursor() { return m_cursor; }
    const uint8_t* Data() const { return m_data.get(); }
    uint32_t Size() const { return m_size; }
    InternedName Name() const { return m_name; }
    // Takes the data out of the reader for the caller to keep; the reader is empty afterwards.
    std::unique_ptr<uint8_t[]> TakeData();

private:
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size = 0;
    InternedName m_name;
    bool m_rootCheck;
    ChunkCursor m_cursor;
};
