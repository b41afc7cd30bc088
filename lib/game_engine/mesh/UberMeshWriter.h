// The stream into which loaders copy what they read while the uber mesh file is being built.
#pragma once

#include <cstdint>

// Implemented by the uber mesh; loaders are handed one, or null when nothing is being recorded.
class UberMeshWriter {
public:
    virtual ~UberMeshWriter() = default;
    // Appends four bytes.
    virtual void WriteInt(int32_t value) = 0;
    // Appends count bytes as they are; returns count.
    virtual int32_t WriteBytes(const void* bytes, int32_t count) = 0;
    // Appends one length byte, the characters and a NUL.
    virtual void WriteString(const char* text) = 0;
};
