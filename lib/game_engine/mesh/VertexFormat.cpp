// The vertex format table and the file and uber-stream forms of each vertex record.
#include "game_engine/mesh/VertexFormat.h"

#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "platform/gfx/GfxTypes.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LittleEndian.h"

#include <bit>
#include <cstring>

namespace {

// Describes the vertex formats in one table and converts each vertex type to and from two stored
// forms. Size, flag and name queries look up the format code in the table and fall back to a
// neutral answer for an unknown one. The file form goes through a codec per type, which packs the
// fields into a byte buffer of the record's exact length. The uber form sends the position to one
// stream and the remaining fields, as single words, to another. Neither form carries field tags,
// so reading and writing must keep the same order.
struct FormatRow {
    int32_t code;
    int32_t size;
    int32_t fileSize;
    uint32_t fvf;
    bool pool;
    bool deviceBuffer;
    int32_t uberWords;
    const char* name;
};

using namespace platform;

// The uber word count must match what the format's WriteUber emits besides the position: fat has
// one normal and two texture pairs, so 3. The deform record is 38 bytes in the file, nine
// four-byte fields and two single bytes, against 40 in memory.
constexpr FormatRow kFormats[] = {
    {VertexFormat::kLit, 24, 24, kFvfXyz | kFvfDiffuse | kFvfTex1, true, true, 2, "litvertex"},
    {VertexFormat::kUnlit, 32, 32, kFvfXyz | kFvfNormal | kFvfTex1, true, true, 2, "unlitvertex"},
    {VertexFormat::kThin, 20, 20, kFvfXyz | kFvfTex1, true, true, 1, "thinvertex"},
    {VertexFormat::kRaw, 12, 12, kFvfXyz, true, true, 0, "rawvertex"},
    {VertexFormat::kFat, 40, 40, kFvfXyz | kFvfNormal | kFvfTex2, true, true, 3, "fatvertex"},
    {VertexFormat::kScreen, 28, 0, kFvfXyzRhw | kFvfDiffuse | kFvfTex1, false, false, 0, "screenvertex"},
    {VertexFormat::kDeform, 40, 38, 0, true, false, 3, "deformvertex"},
};

const FormatRow* Row(int32_t code)
{
    for (const FormatRow& row : kFormats)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Little-endian field packing of the file records.
class RecordBytes {
public:
    // Only a moving pointer is kept, with no end to compare against, so the buffer must be at
    // least as long as the fields taken from it or put into it.
    explicit RecordBytes(uint8_t* bytes) : m_at(bytes) {}
    void Put(float value) { PutWord(std::bit_cast<uint32_t>(value)); }
    void PutWord(uint32_t value)
    {
        PutU32LE(m_at, value);
        m_at += 4;
    }
    void PutByte(uint8_t value) { *m_at++ = value; }
    float Float() { return std::bit_cast<float>(Word()); }
    uint32_t Word()
    {
        const uint32_t value = GetU32LE(m_at);
        m_at += 4;
        return value;
    }
    uint8_t Byte() { return *m_at++; }

private:
    uint8_t* m_at;
};

} // namespace

int32_t VertexFormat::Size(int32_t code)
{
    const FormatRow* row = Row(code);
    return row ? row->size : 0;
}

int32_t VertexFormat::FileRecordSize(int32_t code)
{
    const FormatRow* row = Row(code);
    return row && row->pool ? row->fileSize : 0;
}

// The deform format has 0 here too, so 0 does not by itself mean an unknown code.
uint32_t VertexFormat::Fvf(int32_t code)
{
    const FormatRow* row = Row(code);
    return row ? row->fvf : 0;
}

bool VertexFormat::HasPool(int32_t code)
{
    const FormatRow* row = Row(code);
    return row && row->pool;
}

// Not the same question as HasPool: deform vertices have a pool but no device buffer.
bool VertexFormat::HasDeviceBuffer(int32_t code)
{
    const FormatRow* row = Row(code);
    return row && row->deviceBuffer;
}

const char* VertexFormat::ReportName(int32_t code)
{
    const FormatRow* row = Row(code);
    return row ? row->name : "unknownvertex";
}

// Raw vertices give 0 because they consist of a position alone, which takes no attribute word.
int32_t VertexFormat::UberWordsPerVertex(int32_t code)
{
    const FormatRow* row = Row(code);
    return row ? row->uberWords : 0;
}

void VertexFormat::CopyPosition(int32_t code, const void* vertex, float& x, float& y, float& z)
{
    // On this early return x, y and z keep the values the caller had in them.
    if (!vertex || !HasPool(code))
        return;
    float position[3];
    // Relies on every pooled format starting with its three position floats; a new format must do
    // the same. Copying the bytes asks no alignment of the vertex pointer.
    std::memcpy(position, vertex, sizeof(position));
    x = position[0];
    y = position[1];
    z = position[2];
}

// The file records. Every field is four bytes except the deform record's two bone indices.

namespace {

struct LitCodec {
    static void Encode(const LitVertex& v, RecordBytes& out)
    {
        // The comma operator runs these strictly left to right, which fixes the field order:
        // position at 0, colour at 12, texture pair at 16, 24 bytes in all. Colour is moved as a
        // word, never as a float.
        out.Put(v.x), out.Put(v.y), out.Put(v.z), out.PutWord(v.colour), out.Put(v.u), out.Put(v.v);
    }
    static void Decode(LitVertex& v, RecordBytes& in)
    {
        v.x = in.Float(), v.y = in.Float(), v.z = in.Float(), v.colour = in.Word(), v.u = in.Float(),
        v.v = in.Float();
    }
};

struct UnlitCodec {
    static void Encode(const UnlitVertex& v, RecordBytes& out)
    {
        // The order of the list is the order in the file, and Decode must list the same fields in
        // the same order.
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
            out.Put(f);
    }
    static void Decode(UnlitVertex& v, RecordBytes& in)
    {
        for (float* f : {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v})
            *f = in.Float();
    }
};

struct ThinCodec {
    static void Encode(const ThinVertex& v, RecordBytes& out)
    {
        for (float f : {v.x, v.y, v.z, v.u, v.v})
            out.Put(f);
    }
    static void Decode(ThinVertex& v, RecordBytes& in)
    {
        // Addresses are listed here so that the loop stores into the vertex; a list of values
        // would fill only copies.
        for (float* f : {&v.x, &v.y, &v.z, &v.u, &v.v})
            *f = in.Float();
    }
};

struct RawCodec {
    static void Encode(const RawVertex& v, RecordBytes& out)
    {
        for (float f : {v.x, v.y, v.z})
            out.Put(f);
    }
    static void Decode(RawVertex& v, RecordBytes& in)
    {
        for (float* f : {&v.x, &v.y, &v.z})
            *f = in.Float();
    }
};

struct FatCodec {
    static void Encode(const FatVertex& v, RecordBytes& out)
    {
        // The second texture pair comes last; ten floats make the 40 bytes of the table row.
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, v.u2, v.v2})
            out.Put(f);
    }
    static void Decode(FatVertex& v, RecordBytes& in)
    {
        for (float* f : {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v, &v.u2, &v.v2})
            *f = in.Float();
    }
};

struct DeformCodec {
    static void Encode(const DeformVertex& v, RecordBytes& out)
    {
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
            out.Put(f);
        // The bones take bytes 32 and 33, so the weight starts at 34 with no padding. The record
        // therefore can't be copied to or from the struct in one piece.
        out.PutByte(v.firstBone);
        out.PutByte(v.secondBone);
        out.Put(v.weight);
    }
    static void Decode(DeformVertex& v, RecordBytes& in)
    {
        for (float* f : {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v})
            *f = in.Float();
        v.firstBone = in.Byte();
        v.secondBone = in.Byte();
        v.weight = in.Float();
    }
};

// The whole record is fetched before any field is decoded, so a failed read leaves the vertex as
// it was. The type's kFileSize must equal the bytes its codec takes.
template <class Codec, class V> bool ReadFileRecord(ChunkReader& reader, V& vertex)
{
    uint8_t bytes[V::kFileSize];
    if (!reader.ReadBytes(bytes, sizeof(bytes)))
        return false;
    RecordBytes in(bytes);
    Codec::Decode(vertex, in);
    return true;
}

template <class Codec, class V> void WriteFileRecord(ChunkWriter& writer, const V& vertex)
{
    // The buffer starts uninitialised, so the codec has to fill every byte of it before it is
    // written.
    uint8_t bytes[V::kFileSize];
    RecordBytes out(bytes);
    Codec::Encode(vertex, out);
    writer.Write(bytes, sizeof(bytes));
}

} // namespace

bool LitVertex::Read(ChunkReader& reader)
{
    return ReadFileRecord<LitCodec>(reader, *this);
}

void LitVertex::Write(ChunkWriter& writer) const
{
    WriteFileRecord<LitCodec>(writer, *this);
}

bool UnlitVertex::Read(ChunkReader& reader)
{
    return ReadFileRecord<UnlitCodec>(reader, *this);
}

void UnlitVertex::Write(ChunkWriter& writer) const
{
    WriteFileRecord<UnlitCodec>(writer, *this);
}

bool ThinVertex::Read(ChunkReader& reader)
{
    return ReadFileRecord<ThinCodec>(reader, *this);
}

void ThinVertex::Write(ChunkWriter& writer) const
{
    WriteFileRecord<ThinCodec>(writer, *this);
}

bool RawVertex::Read(ChunkReader& reader)
{
    return ReadFileRecord<RawCodec>(reader, *this);
}

void RawVertex::Write(ChunkWriter& writer) const
{
    WriteFileRecord<RawCodec>(writer, *this);
}

bool FatVertex::Read(ChunkReader& reader)
{
    return ReadFileRecord<FatCodec>(reader, *this);
}

void FatVertex::Write(ChunkWriter& writer) const
{
    WriteFileRecord<FatCodec>(writer, *this);
}

bool DeformVertex::Read(ChunkReader& reader)
{
    return ReadFileRecord<DeformCodec>(reader, *this);
}

void DeformVertex::Write(ChunkWriter& writer) const
{
    WriteFileRecord<DeformCodec>(writer, *this);
}

// The uber streams: a position, then the attribute words in the order of each format. Every read is tried,
// so that a short stream still advances the cursors as far as it goes.

bool LitVertex::ReadUber(UberMeshReader& reader)
{
    const bool position = reader.NextPosition(x, y, z);
    const bool word = reader.NextWord(colour);
    // The last read stands first in the expression because && would skip it after an earlier
    // failure. The attribute cursor would then stay one word behind, and the next vertex would
    // take this one's texture index as its colour. On false, the vertex may be partly filled.
    return reader.NextTexel(u, v) && position && word;
}

void LitVertex::WriteUber(UberMeshWriter& writer) const
{
    writer.WritePosition(x, y, z);
    writer.WriteWord(colour);
    writer.WriteTexel(u, v);
}

bool UnlitVertex::ReadUber(UberMeshReader& reader)
{
    const bool position = reader.NextPosition(x, y, z);
    const bool normal = reader.NextNormal(nx, ny, nz);
    return reader.NextTexel(u, v) && position && normal;
}

void UnlitVertex::WriteUber(UberMeshWriter& writer) const
{
    writer.WritePosition(x, y, z);
    // Packing makes this form lossy, unlike the file record: a component of 1.0 gives 512, is held
    // to 511 and is stored as 1023.
    writer.WriteNormal(nx, ny, nz);
    writer.WriteTexel(u, v);
}

bool ThinVertex::ReadUber(UberMeshReader& reader)
{
    const bool position = reader.NextPosition(x, y, z);
    return reader.NextTexel(u, v) && position;
}

void ThinVertex::WriteUber(UberMeshWriter& writer) const
{
    // The 20 bytes of a thin vertex become one position index and one attribute word; the
    // coordinates themselves live in the shared tables.
    writer.WritePosition(x, y, z);
    writer.WriteTexel(u, v);
}

bool RawVertex::ReadUber(UberMeshReader& reader)
{
    // Moves the position cursor only, in keeping with the format's 0 attribute words.
    return reader.NextPosition(x, y, z);
}

void RawVertex::WriteUber(UberMeshWriter& writer) const
{
    writer.WritePosition(x, y, z);
}

bool FatVertex::ReadUber(UberMeshReader& reader)
{
    const bool position = reader.NextPosition(x, y, z);
    const bool normal = reader.NextNormal(nx, ny, nz);
    // The two texture pairs look alike in the stream and only their order tells them apart, so
    // this one must be read before u2 and v2.
    const bool first = reader.NextTexel(u, v);
    return reader.NextTexel(u2, v2) && position && normal && first;
}

void FatVertex::WriteUber(UberMeshWriter& writer) const
{
    writer.WritePosition(x, y, z);
    writer.WriteNormal(nx, ny, nz);
    writer.WriteTexel(u, v);
    writer.WriteTexel(u2, v2);
}

bool DeformVertex::ReadUber(UberMeshReader& reader)
{
    const bool position = reader.NextPosition(x, y, z);
    const bool normal = reader.NextNormal(nx, ny, nz);
    const bool texel = reader.NextTexel(u, v);
    // The bone word is the third attribute word of the vertex and is read even when an earlier
    // read failed, which keeps the cursor in step for the next vertex.
    return reader.NextBoneWeight(firstBone, secondBone, weight) && position && normal && texel;
}

void DeformVertex::WriteUber(UberMeshWriter& writer) const
{
    writer.WritePosition(x, y, z);
    writer.WriteNormal(nx, ny, nz);
    writer.WriteTexel(u, v);
    // Both bone indices and the weight share one word, so a deform vertex takes three attribute
    // words: normal, texture pair, bones.
    writer.WriteBoneWeight(firstBone, secondBone, weight);
}
