// The engine's vertex formats: the table of their codes, sizes and device formats, and the record of each.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

class ChunkReader;
class ChunkWriter;
class UberMeshReader;
class UberMeshWriter;

// Every piece of mesh geometry is stored in one of these formats. The code is stored in each mesh section,
// chooses the kind of its vertex pool and the flexible vertex format its vertices are drawn with, and is
// printed by the mesh reports.
class VertexFormat {
public:
    enum Code : int32_t {
        kLit = 1,
        kUnlit = 2,
        kThin = 3,
        kRaw = 4,
        kFat = 6,
        kScreen = 8,
        kDeform = 14,
    };

    // Bytes of one vertex in memory; 0 for a code not in the table.
    static int32_t Size(int32_t code);
    // Bytes of one record of a "vertexpool" chunk; 0 for the codes that have no pool.
    static int32_t FileRecordSize(int32_t code);
    // The flexible vertex format the vertices are drawn with; 0 for deform vertices (skinned on the
    // processor first) and codes not in the table.
    static uint32_t Fvf(int32_t code);
    // Formats whose vertices live in vertex pools: lit, unlit, thin, raw, fat and deform.
    static bool HasPool(int32_t code);
    // Formats the device vertex buffers are made for: lit, unlit, thin, raw and fat.
    static bool HasDeviceBuffer(int32_t code);
    // "litvertex", ... as the reports print them; "unknownvertex" for a code not in the table.
    static const char* ReportName(int32_t code);
    // Words each vertex takes in the uber mesh's attribute stream; 0 for codes without pools.
    static int32_t UberWordsPerVertex(int32_t code);

    // Copies the first three floats of the vertex for the pool formats; any other code leaves the output
    // untouched.
    static void CopyPosition(int32_t code, const void* vertex, float& x, float& y, float& z);
};

// Each record below reads and writes its file record (all fields little-endian, without gaps) and its
// vertex in the uber mesh's streams: one position-table index, then the attribute words of its format.
// A read that runs out of data leaves the record as it was and answers false.

// Position, colour (0xAARRGGBB) and one texture pair.
struct LitVertex {
    static constexpr int32_t kFormat = VertexFormat::kLit;
    static constexpr int32_t kFileSize = 24;
    static constexpr MyMemKind kPoolKind = MyMemKind::VertexpoolLitvertex;

    float x, y, z;
    uint32_t colour;
    float u, v;

    bool Read(ChunkReader& reader);
    void Write(ChunkWriter& writer) const;
    bool ReadUber(UberMeshReader& reader);
    void WriteUber(UberMeshWriter& writer) const;
};
static_assert(sizeof(LitVertex) == 24);

// Position, normal and one texture pair.
struct UnlitVertex {
    static constexpr int32_t kFormat = VertexFormat::kUnlit;
    static constexpr int32_t kFileSize = 32;
    static constexpr MyMemKind kPoolKind = MyMemKind::VertexpoolUnlitvertex;

    float x, y, z;
    float nx, ny, nz;
    float u, v;

    bool Read(ChunkReader& reader);
    void Write(ChunkWriter& writer) const;
    bool ReadUber(UberMeshReader& reader);
    void WriteUber(UberMeshWriter& writer) const;
};
static_assert(sizeof(UnlitVertex) == 32);

// Position and one texture pair.
struct ThinVertex {
    static constexpr int32_t kFormat = VertexFormat::kThin;
    static constexpr int32_t kFileSize = 20;
    static constexpr MyMemKind kPoolKind = MyMemKind::VertexpoolThinvertex;

    float x, y, z;
    float u, v;

    bool Read(ChunkReader& reader);
    void Write(ChunkWriter& writer) const;
    bool ReadUber(UberMeshReader& reader);
    void WriteUber(UberMeshWriter& writer) const;
};
static_assert(sizeof(ThinVertex) == 20);

// Position only.
struct RawVertex {
    static constexpr int32_t kFormat = VertexFormat::kRaw;
    static constexpr int32_t kFileSize = 12;
    static constexpr MyMemKind kPoolKind = MyMemKind::VertexpoolRawvertex;

    float x, y, z;

    bool Read(ChunkReader& reader);
    void Write(ChunkWriter& writer) const;
    bool ReadUber(UberMeshReader& reader);
    void WriteUber(UberMeshWriter& writer) const;
};
static_assert(sizeof(RawVertex) == 12);

// Position, normal and two texture pairs.
struct FatVertex {
    static constexpr int32_t kFormat = VertexFormat::kFat;
    static constexpr int32_t kFileSize = 40;
    static constexpr MyMemKind kPoolKind = MyMemKind::VertexpoolFatvertex;

    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float u2, v2;

    bool Read(ChunkReader& reader);
    void Write(ChunkWriter& writer) const;
    bool ReadUber(UberMeshReader& reader);
    void WriteUber(UberMeshWriter& writer) const;
};
static_assert(sizeof(FatVertex) == 40);

// Position, normal, one texture pair and the skinning data: two bone indices into the owning skeleton's
// matrix palette and the weight of the first bone's transform. The two reserved bytes are not stored in
// files (the file record is 38 bytes) and take no part in welding.
struct DeformVertex {
    static constexpr int32_t kFormat = VertexFormat::kDeform;
    static constexpr int32_t kFileSize = 38;
    static constexpr MyMemKind kPoolKind = MyMemKind::VertexpoolDeformvertex;

    float x, y, z;
    float nx, ny, nz;
    float u, v;
    uint8_t firstBone;
    uint8_t secondBone;
    uint8_t reserved[2];
    float weight;

    bool Read(ChunkReader& reader);
    void Write(ChunkWriter& writer) const;
    bool ReadUber(UberMeshReader& reader);
    void WriteUber(UberMeshWriter& writer) const;
};
static_assert(sizeof(DeformVertex) == 40);
