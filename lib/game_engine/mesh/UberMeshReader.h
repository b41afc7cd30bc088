// The stream from which loaders read their records back out of the uber mesh file.
#pragma once

#include <cstdint>

// Implemented by the uber mesh. Reads never run past the loaded data: a read that does not fit yields
// nothing and reports false (or 0, or null).
class UberMeshReader {
public:
    virtual ~UberMeshReader() = default;
    // The next four bytes; 0 when they are not there.
    virtual int32_t ReadInt() = 0;
    // Copies the next count bytes and advances; false, with nothing copied, when they are not there.
    virtual bool ReadBytes(void* destination, int32_t count) = 0;
    // The characters after the length byte, in place; null when the string does not fit.
    virtual const char* ReadString() = 0;
    // The next count bytes in place, and advances past them; null, with nothing consumed, when they are not
    // all there. The bytes keep no alignment: records are copied out of them field by field. A reader that
    // cannot lend its bytes answers null.
    virtual const uint8_t* View(int32_t count)
    {
        (void)count;
        return nullptr;
    }
};
