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
    // The next count bytes of the private stream in place, and advances past them; null, with nothing
    // consumed, when they are not all there (always, for a reader without a private stream).
    virtual const uint8_t* TakePrivate(int32_t count)
    {
        (void)count;
        return nullptr;
    }
    // The next count bytes in place, and advances past them; null, with nothing consumed, when they are not
    // all there. The bytes keep no alignment: records are copied out of them field by field. A reader that
    // cannot lend its bytes answers null.
    virtual const uint8_t* View(int32_t count)
    {
        (void)count;
        return nullptr;
    }

    // Bytes left for ReadInt, ReadBytes, ReadString and View; 0 for a reader that cannot lend its bytes.
    virtual int64_t Remaining() const { return 0; }

    // The vertex streams: the position-index stream (one position-table index per vertex) and the attribute
    // stream (normals, texture-pair indices, colours and bone words, one word each), each read at its own
    // cursor. Vertex pools bound to the streams decode through them. Each Next read takes one entry and
    // advances its cursor by one; a read past the end of its stream or of its table yields nothing and
    // answers false. These defaults are those of a reader without vertex streams.
    virtual int32_t GetPositionCursor() const { return 0; }
    virtual int32_t GetAttributeCursor() const { return 0; }
    virtual void SetVertexCursors(int32_t position, int32_t attribute)
    {
        (void)position;
        (void)attribute;
    }
    // The position-table entry of the next position-index entry.
    virtual bool NextPosition(float& x, float& y, float& z)
    {
        (void)x, (void)y, (void)z;
        return false;
    }
    // The next attribute word unpacked as a normal.
    virtual bool NextNormal(float& x, float& y, float& z)
    {
        (void)x, (void)y, (void)z;
        return false;
    }
    // The texture-pair table entry named by the next attribute word.
    virtual bool NextTexel(float& u, float& v)
    {
        (void)u, (void)v;
        return false;
    }
    // The next attribute word as it is (a lit vertex's colour).
    virtual bool NextWord(uint32_t& word)
    {
        (void)word;
        return false;
    }
    // The next attribute word unpacked as two bone indices and the first bone's weight.
    virtual bool NextBoneWeight(uint8_t& firstBone, uint8_t& secondBone, float& weight)
    {
        (void)firstBone, (void)secondBone, (void)weight;
        return false;
    }
    // The position of position-index entry index, without moving any cursor.
    virtual bool PositionAt(int32_t index, float& x, float& y, float& z)
    {
        (void)index, (void)x, (void)y, (void)z;
        return false;
    }
};
