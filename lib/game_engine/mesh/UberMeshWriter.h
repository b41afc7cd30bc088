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
    // Appends count bytes to the private stream, whose data readers use in place (section indices). A
    // writer without a private stream drops them.
    virtual void WritePrivate(const void* bytes, int32_t count)
    {
        (void)bytes;
        (void)count;
    }

    // The vertex streams, in the order each vertex format encodes its vertex: a position goes to the
    // position table and its index to the position-index stream; normals, texture pairs, colours and bone
    // words take one attribute word each. These defaults are those of a writer that keeps no vertex streams.
    virtual void WritePosition(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual void WriteNormal(float x, float y, float z) { (void)x, (void)y, (void)z; }
    virtual void WriteTexel(float u, float v) { (void)u, (void)v; }
    // A word appended as it is (a lit vertex's colour).
    virtual void WriteWord(uint32_t word) { (void)word; }
    virtual void WriteBoneWeight(uint8_t firstBone, uint8_t secondBone, float weight)
    {
        (void)firstBone, (void)secondBone, (void)weight;
    }
};
