// A read cursor over one file's bytes with the navigation of chunk files: the root chunk "chunky" counts the
// chunks that follow, and the cursor covers exactly the body of the current chunk.
#pragma once

#include "utils/ChunkHeader.h"

#include <cstdint>

// Receives the lines of a text file from ForEachLine.
class LineHandler {
public:
    virtual ~LineHandler() = default;
    // One line without its line end, NUL-terminated.
    virtual void HandleLine(const char* line) = 0;
};

class ChunkCursor {
public:
    // Lines passed to a LineHandler are cut to this buffer, terminator included.
    static constexpr uint32_t kLineBufferSize = 2048;

    // Starts over on the bytes (not owned; null with size 0 for none): cursor at the first byte, chunk state
    // cleared. With rootCheck, a root chunk at the start begins chunk mode with the cursor behind it; without
    // one the cursor stays at the first byte.
    void Reset(uint8_t* data, uint32_t size, bool rootCheck);

    // Copies count bytes from the cursor and advances it. With fewer bytes left nothing is copied, the end
    // flag is set and false is returned; once the end flag is set every read fails. Reading the last bytes
    // sets the end flag but succeeds.
    bool ReadBytes(void* destination, uint32_t count);
    // The string read: skips carriage returns and line feeds, then takes the text up to the next NUL,
    // carriage return or line feed, overwrites that terminator with NUL, moves past it and returns the text
    // in place. Null, with the end flag set, when the data ends before a terminator: nothing past the data is
    // read.
    const char* ReadToken();

    // Makes the next chunk current: the cursor then covers its body. False when no chunk is left; a header or
    // body that runs past the data sets the end flag and ends chunk mode.
    bool NextChunk();
    // Takes chunks until one is named name, and gives its versions; the chunks passed over are consumed.
    bool FindChunk(const char* name, uint8_t& major, uint8_t& minor);
    // Takes the next chunk only when it is named name; otherwise puts everything back as it was before the
    // call. Uses the saved position, so a position saved earlier is lost.
    bool PeekChunk(const char* name, uint8_t& major, uint8_t& minor);
    // One level of saved position: the chunk state and the read cursor.
    void SavePosition();
    void RestorePosition();

    uint32_t GetChunkCount() const { return m_state.rootCount; }
    uint32_t GetChunksLeft() const { return m_state.chunksLeft; }
    bool InChunkMode() const { return m_state.chunkMode; }
    const ChunkHeader& CurrentChunk() const { return m_state.current; }
    const ChunkHeader& RootChunk() const { return m_state.root; }

    // Passes each line of the data as text to the handler: every line feed (and, with carriageReturnEndsLine,
    // every carriage return) in the data is replaced by NUL; lines beginning with "#" and empty lines are
    // skipped, and a line longer than the line buffer is cut to its first 2,047 bytes.
    void ForEachLine(LineHandler& handler, bool carriageReturnEndsLine);

    const uint8_t* Cursor() const { return m_data + m_position; }
    uint32_t Remaining() const { return m_remaining; }
    bool AtEnd() const { return m_end; }

private:
    struct State {
        bool chunkMode = false;
        bool rootCheck = false;
        uint32_t rootCount = 0;
        uint32_t chunksLeft = 0;
        ChunkHeader root;
        ChunkHeader current;
        uint32_t next = 0;     // offset of the next chunk's header
        int64_t bytesLeft = 0; // from the next chunk to the end of the data
        uint32_t position = 0; // the read cursor, kept with a saved position
        uint32_t remaining = 0;
        bool end = false;
    };

    void Store(State& state) const;
    void Load(const State& state);
    void LeaveChunkMode();

    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    bool m_end = false;
    uint32_t m_position = 0;
    uint32_t m_remaining = 0;
    State m_state;
    State m_saved;
};
