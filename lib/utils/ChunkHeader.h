// The 22-byte head of a chunk: a 16-byte name, major and minor version bytes and the body length.
#pragma once

#include <cstdint>
#include <cstdio>

class ChunkCursor;

struct ChunkHeader {
    static constexpr uint32_t kSize = 22;
    static constexpr uint32_t kNameSize = 16;

    char name[kNameSize];
    uint8_t major = 0;
    uint8_t minor = 0;
    uint32_t length = 0;

    // Named "unknown", versions and length 0.
    ChunkHeader() { SetName("unknown"); }

    // Copies at most 16 bytes of the name, pads with NUL bytes and forces the 16th byte to NUL, so a stored
    // name has at most 15 characters.
    void SetName(const char* text);
    // Compares at most 16 bytes, up to the first NUL; letter case counts.
    bool NameIs(const char* text) const;

    // Reads the four fields in turn through the cursor; false when any of them runs out of bytes.
    bool Read(ChunkCursor& cursor);
    // Copies a header out of 22 bytes of memory.
    void Parse(const uint8_t* bytes);
    // Writes the 22 bytes; false when the file refuses them.
    bool Write(std::FILE* file) const;
};
