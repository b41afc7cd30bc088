// Chunk heads in memory and on disk.
#include "utils/ChunkHeader.h"

#include "utils/ChunkCursor.h"
#include "utils/LittleEndian.h"

#include <cstring>

// Fills, compares and converts chunk heads, placing each field at a fixed byte offset so that the
// stored layout doesn't depend on the struct's padding.
void ChunkHeader::SetName(const char* text)
{
    std::memset(name, 0, kNameSize);
    std::strncpy(name, text, kNameSize - 1);
}

// A name read from a file may fill all 16 bytes without a NUL, so the compare has to be bounded.
bool ChunkHeader::NameIs(const char* text) const
{
    return std::strncmp(name, text, kNameSize) == 0;
}

bool ChunkHeader::Read(ChunkCursor& cursor)
{
    uint8_t bytes[4];
    if (!cursor.ReadBytes(name, kNameSize) || !cursor.ReadBytes(&major, 1) || !cursor.ReadBytes(&minor, 1) ||
        !cursor.ReadBytes(bytes, 4))
        return false;
    length = GetU32LE(bytes);
    return true;
}

// The caller must make sure that 22 bytes are there, as NextChunk does.
void ChunkHeader::Parse(const uint8_t* bytes)
{
    std::memcpy(name, bytes, kNameSize);
    major = bytes[16];
    minor = bytes[17];
    length = GetU32LE(bytes + 18);
}

bool ChunkHeader::Write(std::FILE* file) const
{
    uint8_t bytes[kSize];
    std::memcpy(bytes, name, kNameSize);
    bytes[16] = major;
    bytes[17] = minor;
    PutU32LE(bytes + 18, length);
    return std::fwrite(bytes, 1, kSize, file) == kSize;
}
