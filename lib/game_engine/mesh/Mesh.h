// A mesh of a mesh system: one named part in one portal space, owning its sections.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <vector>

class Allocator;
class ChunkReader;
class ChunkWriter;
class CustomMaterial;
class DecalProjector;
class GeometryCallback;
class Material;
class MeshRecordReader;
class MeshSection;
class SkinOwner;
class UberMeshReader;
class UberMeshWriter;
struct Matrix;
struct RaytraceTask;

// While a mesh is built its sections sit in the map by material name; finalising moves them into the
// section array at their section indices, which is what is drawn. Sections read from files go straight to
// the array.
//
// The records live in the memory manager's pool; the default record is the empty one the pool keeps.
class Mesh {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Mesh;
    // The triangle tree's compact triangles keep mesh numbers and section indices in 16 bits, so files may
    // hold no larger ones.
    static constexpr int32_t kMaxMeshNumber = UINT16_MAX;
    static constexpr int32_t kMaxSectionCount = UINT16_MAX + 1;

    Mesh() : handle{this, EHT_MESH} {}
    // A new mesh to build into.
    Mesh(InternedName meshName, InternedName systemName, int32_t number, int32_t space);
    // Destroys every section of the map and of the array.
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    // Reads the next "mesh" chunk (less dx and dy on the bounds), copying it to the uber writer when one is
    // given; a missing chunk goes to the engine's error path. False when it is missing or cut short.
    // Both readers refuse, with a log line, a mesh number or section count past what the lookups hold.
    bool Read(ChunkReader& reader, UberMeshWriter* writer, float dx, float dy);
    bool LoadFromUber(MeshRecordReader& record);
    // Reads the mesh's sections into the array. False, with a log line, when one is damaged or two share an
    // index or an index lies outside the section count; missing ones (more than the chunks, or the bytes
    // for their chunk headers, left in the file) go to the engine's error path.
    bool LoadSections(ChunkReader& reader, Allocator& arena, UberMeshWriter* writer, float dx, float dy);
    bool LoadSectionsFromUber(MeshRecordReader& record, UberMeshReader& reader);

    // The section for the material name: the current one when its material and format match, else the one
    // of that name (whatever its format), else a new one with the next section index.
    MeshSection* FindOrCreateSection(InternedName materialName, int32_t vertexFormat, int32_t space);
    // Finalises the sections of the map into the array, keeping the sections finalised before, and empties
    // the map; returns the triangles added.
    int32_t Finalize(float dx, float dy);

    // Writes the "mesh" chunk; the section count is that of the sections Save writes.
    void Save(ChunkWriter& writer);
    // Saves the sections of the map while building, else those of the array.
    void SaveSections(ChunkWriter& writer);
    // Grows the bounds by the corners of every section and returns them.
    const float* ComputeBounds();

    // Every section of the array through MeshSection::Render, in array order.
    void Render(const Matrix* transform, CustomMaterial* custom);
    void RenderBatched(const Matrix* transform, CustomMaterial* custom, uint8_t deformationFlag,
                       const SkinOwner* owner);
    void SetPortalSpace(int32_t code) { portalSpace = code; }
    // Draws every section now (not queued) with the override material, or each section's own.
    void RenderImmediate(const Matrix* transform, Material* overrideMaterial);
    // Queues the sections whose transformed box the renderer does not find outside the view; the pass form
    // gives the first portal code of the visibility test.
    void RenderCulled(const Matrix* transform, CustomMaterial* custom);
    void RenderCulledPass(const Matrix* transform, CustomMaterial* custom, uint32_t portalCode);
    // Every triangle with its three vertex records.
    void PerformCallbacks(GeometryCallback& receiver);
    // Hands the mesh to the decal projector; true when it took it.
    bool Offer(DecalProjector& projector);
    // Every section takes the material.
    void SetMaterial(Material* material);
    // The text after the first '+' of the first section's material name; false without one.
    bool GetFirstOverlayName(const char*& overlay) const;
    // The distinct bone indices of the deform sections, each met index stored in the table (entries -1 are
    // free); count grows by each new one.
    void CountUsedBones(std::vector<int32_t>& seen, int32_t& count) const;
    // The description of the first section of the material, as MeshSection::GetInfo; null when none has it.
    const char* GetSectionInfo(const char* materialName, int32_t& vertexBytes) const;
    // Tests the task's segment against the deform sections' triangles, each corner moved by its first bone's
    // matrix; records a strictly nearer hit. True when one was recorded.
    bool RayTestDeformed(RaytraceTask& task, const Matrix* bones, int32_t boneCount);
    bool UsesMaterial(const char* materialName) const;
    bool AddSkinSwaps(CustomMaterial& custom, const char* replacement, const char* suffix,
                      const char* tag) const;
    bool CollectMaterialSwaps(const char* materialName, const char* replacement,
                              std::vector<const char*>& from, std::vector<const char*>& to) const;
    // Marks every bone the deform sections use, and its ancestors (parents -1 or outside the table end the
    // walk); count grows by each bone newly marked.
    void MarkUsedBones(std::vector<uint8_t>& used, const int32_t* parents, int32_t boneCount, int32_t& count);

    // The section at an index of the array, or null.
    MeshSection* GetSection(int32_t index) const
    {
        return index >= 0 && index < sectionCount ? sections[size_t(index)] : nullptr;
    }
    // The sections Save writes: those of the map while there are any, else those of the array.
    std::vector<MeshSection*> SavedSections() const;

    InternedName name;
    InternedName systemName;
    int32_t meshNumber = 0;
    int32_t nextSectionIndex = 0;
    int32_t portalSpace = 14;
    float bounds[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    MeshSection* currentSection = nullptr;
    std::map<InternedName, MeshSection*> sectionsByMaterial;
    int32_t sectionCount = 0;
    std::vector<MeshSection*> sections; // by section index; entries may be null
    EngineHandle handle;

private:
    void DestroySections();
};
