// The uber mesh: one ".ubr" file packing many mesh systems, with shared position and texel tables, packed
// normals and bone words, decoded on demand.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "utils/InternedName.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FileMemory;
class MeshSystem;

// One object is a writer or a reader. The writer is filled by loading mesh systems from their ".msh" files
// (Add) with itself attached as the loaders' uber writer, and writes the file (Save). The reader reads or
// maps the file (Load) and creates every mesh system in it through the mesh factory; its file data stays
// until it is released, because indices, strings and vertex decoding point into it.
//
// The reader checks the file against its own counts, bounds every cursor step and table index and stops at
// the first damage with a log line. The writer's streams grow as needed; a string of 256 characters or more
// fails the Add of the system that wrote it.
class UberMesh final : public UberMeshWriter, public UberMeshReader {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Ubermesh;
    static constexpr int32_t kHeaderBytes = 44;
    static constexpr int32_t kEntryBytes = 80;
    // The longest mesh-system name an entry holds.
    static constexpr int32_t kMaxNameLength = 62;

    explicit UberMesh(InternedName meshName);
    // Deletes the mesh systems it loaded from the factory, then frees the file.
    ~UberMesh() override;
    UberMesh(const UberMesh&) = delete;
    UberMesh& operator=(const UberMesh&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    // The uber mesh made at engine start-up, or null when the program named none.
    static UberMesh* GetGlobal() { return s_global; }
    static void SetGlobal(UberMesh* mesh) { s_global = mesh; }

    // Writer: loads the named mesh system from its file into the streams; false (nothing kept) when the name
    // is longer than kMaxNameLength, the system does not load or a string does not fit.
    bool Add(InternedName systemName);
    // Writes "<name>.ubr"; false with no entries or when the file can't be written.
    bool Save();
    // The statistics lines; also handed to the engine trace.
    std::string Report() const;

    // Reader: reads (or maps) "<name>.ubr" and creates its mesh systems. False for a missing, foreign or
    // damaged file; loaded is set either way.
    bool Load(bool mapped);
    bool IsLoaded() const { return loaded; }
    const std::vector<MeshSystem*>& LoadedSystems() const { return m_loadedSystems; }

    // The normal component encoding: nearest integer of c x 512, kept within -512..511, plus 512.
    static int32_t PackNormalComponent(float component);
    static uint32_t PackNormal(float x, float y, float z);
    static void UnpackNormal(uint32_t word, float& x, float& y, float& z);
    static uint32_t PackBoneWeight(uint8_t firstBone, uint8_t secondBone, float weight);
    static void UnpackBoneWeight(uint32_t word, uint8_t& firstBone, uint8_t& secondBone, float& weight);
    // Attribute words per vertex of a format; 0 for codes without pools.
    static int32_t WordsPerVertex(int32_t format);

    // UberMeshWriter.
    void WriteInt(int32_t value) override;
    int32_t WriteBytes(const void* bytes, int32_t count) override;
    void WriteString(const char* text) override;
    void WritePrivate(const void* bytes, int32_t count) override;
    void WritePosition(float x, float y, float z) override;
    void WriteNormal(float x, float y, float z) override;
    void WriteTexel(float u, float v) override;
    void WriteWord(uint32_t word) override;
    void WriteBoneWeight(uint8_t firstBone, uint8_t secondBone, float weight) override;

    // UberMeshReader.
    int32_t ReadInt() override;
    bool ReadBytes(void* destination, int32_t count) override;
    const char* ReadString() override;
    const uint8_t* TakePrivate(int32_t count) override;
    const uint8_t* View(int32_t count) override;
    int64_t Remaining() const override { return m_scratchView ? m_scratchBytes - m_scratchOffset : 0; }
    int32_t GetPositionCursor() const override { return m_positionCursor; }
    int32_t GetAttributeCursor() const override { return m_attributeCursor; }
    void SetVertexCursors(int32_t position, int32_t attribute) override;
    bool NextPosition(float& x, float& y, float& z) override;
    bool NextNormal(float& x, float& y, float& z) override;
    bool NextTexel(float& u, float& v) override;
    bool NextWord(uint32_t& word) override;
    bool NextBoneWeight(uint8_t& firstBone, uint8_t& secondBone, float& weight) override;
    bool PositionAt(int32_t index, float& x, float& y, float& z) override;

    InternedName name;
    bool loaded = false;
    EngineHandle handle;

    // Writer statistics.
    int32_t positionReferences = 0;
    int32_t uniquePositions = 0;
    int32_t texelReferences = 0;
    int32_t uniqueTexels = 0;
    int32_t normals = 0;
    int64_t compressedBytes = 0;
    int64_t uncompressedBytes = 0;

private:
    struct Entry {
        std::string name;
        int32_t positionStart = 0;
        int32_t attributeStart = 0;
        int32_t privateOffset = 0;
        int32_t scratchOffset = 0;
    };
    // Two keys are one when every component differs by less than 1e-8.
    template <size_t N> struct TolerantLess {
        bool operator()(const std::array<float, N>& a, const std::array<float, N>& b) const;
    };

    bool ReadFile();
    int32_t WordAt(const uint8_t* base, int64_t index) const;

    // Writer.
    std::vector<Entry> m_entries;
    std::vector<int32_t> m_positionIndices;
    std::vector<uint32_t> m_attributes;
    std::vector<std::array<float, 3>> m_positions;
    std::vector<std::array<float, 2>> m_texels;
    std::map<std::array<float, 3>, int32_t, TolerantLess<3>> m_positionLookup;
    std::map<std::array<float, 2>, int32_t, TolerantLess<2>> m_texelLookup;
    std::vector<uint8_t> m_scratch;
    std::vector<uint8_t> m_private;
    bool m_writeFailed = false;

    // Reader: views into the file data, their counts and the cursors.
    std::unique_ptr<FileMemory> m_file;
    const uint8_t* m_entryView = nullptr;
    const uint8_t* m_positionView = nullptr;
    const uint8_t* m_texelView = nullptr;
    const uint8_t* m_positionIndexView = nullptr;
    const uint8_t* m_privateView = nullptr;
    const uint8_t* m_attributeView = nullptr;
    const uint8_t* m_scratchView = nullptr;
    int64_t m_entryCount = 0;
    int64_t m_positionCount = 0;
    int64_t m_texelCount = 0;
    int64_t m_positionIndexCount = 0;
    int64_t m_attributeCount = 0;
    int64_t m_privateBytes = 0;
    int64_t m_scratchBytes = 0;
    int32_t m_positionCursor = 0;
    int32_t m_attributeCursor = 0;
    int64_t m_privateOffset = 0;
    int64_t m_scratchOffset = 0;
    std::vector<MeshSystem*> m_loadedSystems;
    std::vector<InternedName> m_loadedNames;

    static inline UberMesh* s_global = nullptr;
};
