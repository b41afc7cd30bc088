// One whole file read through the file database into a buffer of exactly its size, with a read cursor and
// the navigation of chunk files.
#pragma once

#include "utils/ChunkCursor.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>

class FileBuffer {
public:
    // Reads the file through the file database; a file that can't be read leaves the buffer empty. With
    // rootCheck, a file that begins with the root chunk of a chunk file is navigated chunk by chunk.
    explicit FileBuffer(InternedName name, bool rootCheck = false);
    // Adopts a block of memory as the file's contents, without copying it.
    FileBuffer(InternedName name, std::unique_ptr<uint8_t[]> data, uint32_t size, bool rootCheck = false);
    ~FileBuffer() = default;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // Frees the data: the buffer is empty afterwards.
    void Release();
    // Frees the data, reads the file again and looks for the root chunk again; true when data was read.
    bool Reload();
    // Takes the data out of the buffer for the caller to keep; the buffer is empty afterwards.
    std::unique_ptr<uint8_t[]> TakeData();

    // Copies count bytes from the cursor and advances it. With fewer bytes left nothing is copied, the end
    // flag is set and false is returned; once the end flag is set every read fails. Reading the last bytes
    // sets the end flag but succeeds.
    bool ReadBytes(void* destination, uint32_t count) { return m_cursor.ReadBytes(destination, count); }
    // The next string in place (see ChunkCursor::ReadToken); null once the data ends.
    const char* ReadToken() { return m_cursor.ReadToken(); }

    // Chunk navigation (see ChunkCursor): while a chunk is current the cursor covers exactly its body.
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
    const ChunkHeader& CurrentChunk() const { return m_cursor.CurrentChunk(); }
    // Passes the lines of the file to the handler; carriage returns end lines too.
    void ForEachLine(LineHandler& handler) { m_cursor.ForEachLine(handler, true); }

    // The file's bytes (not NUL-terminated: use Size), or null.
    const uint8_t* Data() const { return m_data.get(); }
    uint32_t Size() const { return m_size; }
    bool AtEnd() const { return m_cursor.AtEnd(); }
    const uint8_t* Cursor() const { return m_cursor.Cursor(); }
    uint32_t Remaining() const { return m_cursor.Remaining(); }
    InternedName Name() const { return m_name; }

private:
    void Rewind();

    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size = 0;
    InternedName m_name;
    bool m_rootCheck;
    ChunkCursor m_cursor;
};
