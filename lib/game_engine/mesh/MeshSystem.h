// A mesh system: one model of the engine, its meshes and the parts that travel with it in one mesh file.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/MeshSystemInstance.h"
#include "game_engine/mesh/MeshSystemView.h"
#include "utils/Allocator.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ChunkReader;
class CollisionRepresentation;
class LodCurve;
class Material;
class Mesh;
class MeshRecordReader;
class MeshSystemAABB;
class CustomMaterial;
class DecalProjector;
class GeometryCallback;
class MeshReport;
class PortalSystem;
class PortalSystemState;
class Skeleton;
struct RaytraceCollider;
struct RaytraceTask;
class UberMeshReader;
class UberMeshWriter;
struct MeshItemDescription;

// The caller's record of the level of detail a placed system last chose. The curve pointer is not consulted:
// the system's own curve is.
struct MeshLodState {
    float scale = 1.0f;
    int32_t level = 0;
    int32_t viewStamp = -1; // the renderer's view-change counter at the choice
    LodCurve* curve = nullptr;
};

// The options word of the queries that a coarse companion or a collision representation may answer.
enum MeshQueryOption : int32_t {
    kQueryCoarse = 0x40,           // a coarse query: "no_coarse" systems answer nothing, companions answer
    kQueryCollision = 0x80,        // a collision representation answers in place of the triangle tree
    kQueryNoCompanion = 0x200,     // the system's own geometry answers, never its companion
    kQueryNoCompanionFine = 0x800, // the same, for fine queries
};

// A box query of a mesh system (a swept box when motion is not zero). The box is in the system's frame, or
// in the frame boxTransform maps into it; what reaches the receiver goes through the instance transform and
// then the model transform (each where given), in the form of the gather flags.
struct MeshBoxQuery {
    AABB box;
    Vector3d motion{};
    const Matrix* boxTransform = nullptr;
    const Matrix* transform = nullptr; // the system's frame to world space
    const Matrix* instanceTransform = nullptr;
    Vector3d scale{1.0f, 1.0f, 1.0f}; // of collision primitives
    int32_t options = 0;              // MeshQueryOption
    int32_t gatherFlags = 0;          // MeshGatherFlags
    PortalSystemState* portalState = nullptr;
};

// Receives each section's material while a system lists them.
class MaterialListCallback {
public:
    virtual ~MaterialListCallback() = default;
    virtual void OnMaterial(EngineHandle* material, const char* const* materialName) = 0;
};

// A system is loaded from its ".msh" file, taken from the uber mesh file, or built at run time triangle by
// triangle and finalised with CollectMeshSystem. A loaded or finalised system keeps its sections in its
// meshes' section arrays; a system being built keeps them in the meshes' maps until it is finalised.
//
// The records live in the memory manager's pool; the default record is the empty one the pool keeps.
class MeshSystem final : public MeshSystemView {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsystem;

    enum Kind : int32_t {
        kNone = -1,
        kLoaded = 0,      // from its ".msh" file
        kFromUber = 1,    // from the uber mesh file
        kBuilt = 2,       // built at run time
        kPlaceholder = 3, // empty until the uber mesh file fills it
    };
    enum Flag : uint32_t {
        kHasPortalSystem = 0x1,
        kHasContours = 0x4,
        kHasSkeletons = 0x8,
        kHasUserData = 0x20,
        kValid = 0x40,
        kHasCollision = 0x80,
        kHasCoarse = 0x100,
        kAllCoarse = 0x200,
        kNoCoarseQueries = 0x400,
        kFoundationComputed = 0x1000,
        kNoTriangleTree = 0x2000,
        kRelative = 0x4000,
        kHasEffectBone = 0x8000,
    };
    // Portal-space codes meshes and sections carry.
    static constexpr int32_t kOutside = 14;
    static constexpr int32_t kLodSpace = 36;
    static constexpr int32_t kUndefined = 37;
    static constexpr int32_t kLod1 = 1001;
    static constexpr int32_t kLod9 = 1009;
    static constexpr int kLodSlots = 10;

    MeshSystem() : handle{this, EHT_MESH_SYSTEM} {}
    // Kind kLoaded loads the ".msh" file (copying what it reads to the writer when one is given), kFromUber
    // reads from the cursor, kBuilt and kPlaceholder make an empty valid system; any other kind leaves it
    // empty and invalid. A name beginning "map" or "lava" and two digits has relative coordinates while the
    // factory mode is 0.
    MeshSystem(InternedName name, int32_t kind, UberMeshWriter* writer = nullptr,
               UberMeshReader* cursor = nullptr);
    ~MeshSystem() override;
    MeshSystem(const MeshSystem&) = delete;
    MeshSystem& operator=(const MeshSystem&) = delete;

    EngineHandle* GetHandle() { return &handle; }
    // The system as the world quadtree places it (made on first request, owned by the system).
    MeshSystemInstanceView* GetInstanceView();
    bool IsValid() const { return (flags & kValid) != 0; }

    // Loads the ".msh" file (of the addendum's alias when there is one). False, with a log or trace line,
    // when it is missing, damaged or refused.
    bool Load(UberMeshWriter* writer);
    // Fills the system from the uber mesh cursor; it becomes of kind kFromUber.
    bool LoadFromUber(UberMeshReader& cursor);
    // Writes the system's ".msh" file; with the triangle tree, finalises the system first and writes the
    // tree too, else marks the system as having none. False when the file cannot be written.
    bool Save(bool withTriangleTree);
    // Frees the parts, skeletons, meshes and index arena; keeps the flags, contours, level-of-detail table
    // and curve and the coarse companion.
    void Clear();
    // Takes the coarse companion the shadow list names for the system and its no-coarse mark.
    void ResolveCoarseLinks();
    // The system's level-of-detail curve, asked for once; null when the list has none for it.
    LodCurve* GetLodCurve();
    // The placement offset subtracted from a relative system's x and y. True.
    bool MapFixup(float& x, float& y) const;

    // Building. Names are lower-cased. A triangle of a vertex format without pools, or of another format
    // than its material's section already has in the mesh, is refused with a log line; false when the
    // triangle is not added.
    bool AddTri(const char* meshName, const char* materialName, int32_t vertexFormat, const void* a,
                const void* b, const void* c);
    // Levels 1 to 9 go to the portal spaces PS_LOD1 to PS_LOD9, any other level to PS_OUTSIDE.
    bool AddTriLOD(const char* meshName, const char* materialName, int32_t vertexFormat, const void* a,
                   const void* b, const void* c, int32_t level);
    // Into the current mesh (a new one named like the system, in PS_UNDEFINED, when there is none).
    bool AddQuickTri(Material* material, int32_t vertexFormat, const void* a, const void* b, const void* c);
    // Finalises every mesh for drawing; a repeated call keeps the sections finalised before and adds the
    // new ones. Returns the triangles finalised.
    int32_t CollectMeshSystem();
    void AddContour(int32_t count, const float* points);
    int32_t GetContourCount() const { return static_cast<int32_t>(contours.size()); }
    // The points of a contour, or null (count untouched) for an index outside the list.
    const Vector3d* GetContour(int32_t index, int32_t& count) const;
    void SetUserData(int32_t size, const void* bytes);
    // The bytes, or null and size 0 when there are none.
    const void* GetUserData(int32_t& size) const;
    // Registers the skeleton under its name and takes it; a name registered already keeps its skeleton and
    // the new one is freed. True when registered.
    bool AddSkeleton(Skeleton* skeleton);
    void AddMeshItem(const MeshItemDescription& description);
    void CreatePortalSystem();
    void BuildPortalSystem();
    Mesh* FindOrCreateMesh(InternedName meshName, int32_t space, bool create);

    // Drawing. A null transform is the identity. With a portal system and the placement's portal state, the
    // portal system draws; otherwise every mesh queues its sections.
    void Render(const Vector3d& viewPoint, const Matrix* transform, const Matrix* secondTransform,
                CustomMaterial* custom, int32_t pass, PortalSystemState* portalState);
    void RenderAll(const Matrix* transform, void* portalDrawState);
    // Draws the mesh of the level the system's curve gives for the distance from the camera, chosen again
    // only when the view has changed; every mesh without a state or curve. A level outside the table draws
    // nothing.
    void RenderLod(const Matrix* transform, CustomMaterial* custom, MeshLodState* state);
    // The triangle tree (of the coarse companion when there is one) as debug lines.
    void DrawTriangleTree(const Matrix* transform);
    // Every triangle of the sections outside the level-of-detail spaces, with its three vertex records.
    void PerformCallbacks(GeometryCallback& receiver);
    // Ground footprint: the distinct (x, y) of the outside mesh's unlit and fat vertices below z = 1,
    // computed once.
    const std::vector<Vector3d>& GetFoundationPoints();
    // The segment (both ends in the system's frame) through the triangle tree; clipped against the box first
    // when its start lies outside.
    void SegmentQuery(RaytraceTask& task, const Vector3d& start, const Vector3d& end, const Matrix* transform,
                      const Matrix* instanceTransform);

    // Box queries through the coarse selection: a no-coarse system answers a coarse query with nothing, a
    // coarse companion answers for the system in coarse queries (in every query when "all_coarse"), a
    // collision representation answers collision queries, the triangle tree the others; the portal system's
    // mesh items add theirs while the receiver has room. Nothing when the receiver is full.
    void CoarseBoxQuery(const MeshBoxQuery& query, GeometryCallback& receiver);
    // The same over the box swept by the query's motion.
    void CoarseQuery(const MeshBoxQuery& query, GeometryCallback& receiver);
    // The system that answers a query of those options: itself, its companion, or null for none.
    MeshSystem* SelectCoarse(int32_t options);
    // The segment (in the system's frame) through the triangle tree, as the ray-trace service asks it.
    void TreeQuery(RaytraceTask& task, const Vector3d& start, const Vector3d& end, const Matrix* transform,
                   const Matrix* instanceTransform, const RaytraceCollider* collider);

    // Lookups. Names in the out arrays are interned texts; at most capacity are written.
    Mesh* LocateMesh(InternedName meshName) const { return FindMesh(meshName); }
    int32_t GetMeshes(const char** names, int32_t capacity) const;
    int32_t GetMeshSections(InternedName meshName, const char** names, int32_t capacity) const;
    // "TriangleStrip : unlitvertex : 4 vertices : 128 bytes." of the mesh's first section of the material.
    bool GetMeshSectionInfo(InternedName meshName, InternedName materialName, const char*& text,
                            int32_t& vertexBytes) const;
    int32_t GetSkeletons(std::vector<const char*>& names) const;
    // The mesh of a level: the first entry mesh of the first skeleton of that level, else the first mesh
    // whose portal space gives that level (1001 to 1009 give 1 to 9, any other 0).
    Mesh* GetLodMesh(int32_t level) const;
    // A named bone of the skeletons, else a mesh item of the portal system of that name: its position and
    // angles.
    bool LocateMeshSystemPosition(InternedName pointName, Vector3d& position, int32_t angles[3]) const;
    // The portal system's region names (the system's own first) and the descriptions of the portals of a
    // region (or of the outside, under the system's name); 0 without a portal system.
    int32_t GetRegions(std::vector<const char*>& names) const;
    int32_t GetPortals(InternedName regionName, std::vector<const char*>& texts) const;
    int32_t GetMeshItems() const;
    // Every section's material name once, and the base name of overlay materials once.
    int32_t GetMaterialList(std::vector<const char*>& names) const;
    // Every section's material (repeats included), mesh by mesh.
    void GetMaterialList(MaterialListCallback& receiver) const;
    // Offers each mesh to the projector until one is taken; true when one was.
    bool AnyMesh(DecalProjector& projector) const;
    // Every section of every mesh takes the material.
    void SetMaterial(Material* material);
    // Appends every mesh name.
    void CollectMeshNames(std::vector<const char*>& names) const;
    MeshSystemAABB* GetTriangleTree() const { return triangleTree; }
    // The text after the first '+' of the first mesh's first section's material name; false without one.
    bool GetFirstOverlayName(const char*& overlay) const;
    // The distinct bone indices the deform sections use.
    int32_t CountUsedBones() const;
    // The name and box as one trace line.
    void ReportBound() const;
    // Appends the system's report to the report's text and fills its statistics.
    void Report(MeshReport& report);
    // True when a section's material is named so, or is an overlay on a base of that name (case ignored).
    bool UsesMaterial(const char* materialName) const;
    // Swaps the materials whose name before its first '+' ends in the suffix (case ignored) to the
    // replacement; true when any was added.
    bool AddSkinSwaps(CustomMaterial& custom, const char* replacement, const char* suffix,
                      const char* tag) const;
    // The from and to names that swap the material (or overlays on it) to the replacement, from the first
    // mesh that has any; true when a pair was added.
    bool CollectMaterialSwaps(const char* materialName, const char* replacement,
                              std::vector<const char*>& from, std::vector<const char*>& to) const;

    // The task's segment (world space) through the triangle tree in the system's frame, brought there by the
    // world-to-local transform, else by the inverse of the local-to-world one, else taken as it is. A hit
    // shortens the task's segment to the hit point.
    // With the local-to-world transform and a placement's portal state, the portal system's mesh items are
    // tested afterwards over the (shortened) segment.
    void RayTest(RaytraceTask& task, const Matrix* worldToLocal, const Matrix* localToWorld,
                 PortalSystemState* portalState = nullptr);

    Mesh* FindMesh(InternedName meshName) const;
    Mesh* FindMeshByNumber(int32_t number) const;
    Skeleton* FindSkeleton(InternedName skeletonName) const;
    Mesh* GetLodSlot(int slot) const { return slot >= 0 && slot < kLodSlots ? lodTable[slot] : nullptr; }

    // The collision structures' view.
    const char* GetName() const override { return name.Text(); }
    uint32_t GetFlags() const override { return flags; }
    AABB GetBounds() const override;
    float GetOffsetX() const override { return offsetX; }
    float GetOffsetY() const override { return offsetY; }
    void WalkIndexedTriangles(GeometryCallback& receiver) override;
    const MeshSection* FindSection(int32_t meshId, int32_t sectionIndex) override;
    bool GetTrianglePositions(const MeshSection* section, int32_t i0, int32_t i1, int32_t i2,
                              Vector3d corners[3]) override;
    MeshSectionMaterial GetSectionMaterial(const MeshSection* section) override;
    const char* GetSectionMeshName(const MeshSection* section) override;
    void WalkTransformedTriangle(const MeshSection* section, int32_t i0, int32_t i1, int32_t i2,
                                 GeometryCallback& receiver, const Matrix* firstTransform,
                                 const Matrix* secondTransform) override;

    // True for a name beginning "map" or "lava" followed by two digits.
    static bool HasRelativeName(const char* name);

    InternedName name;
    int32_t kind = kNone;
    uint32_t flags = 0;
    int32_t meshCounter = 0;
    float bounds[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    std::map<InternedName, Skeleton*> skeletons;
    PortalSystem* portalSystem = nullptr;
    Mesh* currentMesh = nullptr;
    std::map<InternedName, Mesh*> meshes;
    int32_t storedMeshCount = 0;
    std::vector<uint8_t> userData;
    MeshSystemAABB* triangleTree = nullptr;
    CollisionRepresentation* collision = nullptr;
    std::unique_ptr<Allocator> indexArena;
    EngineHandle handle;
    std::vector<std::vector<Vector3d>> contours;
    MeshSystem* coarseCompanion = nullptr;
    LodCurve* lodCurve = nullptr;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    Mesh* lodTable[kLodSlots] = {};
    std::vector<Vector3d> foundationPoints;

private:
    bool LoadFile(ChunkReader& reader, UberMeshWriter* writer);
    bool ReadContours(ChunkReader& reader, UberMeshWriter* writer);
    void ReadUserData(ChunkReader& reader, UberMeshWriter* writer);
    void ReadSkeletons(ChunkReader& reader, UberMeshWriter* writer);
    bool LoadUberRecords(MeshRecordReader& record, UberMeshReader& cursor);
    // Takes (minimum x, minimum y) as the placement offset and moves the box by it.
    void TakePlacementOffset();
    void FillLodTable();
    void RegisterSkeleton(Skeleton* skeleton);
    Mesh* RegisterMesh(Mesh* mesh);
    bool AddToMesh(Mesh& mesh, InternedName materialName, int32_t vertexFormat, int32_t space, const void* a,
                   const void* b, const void* c);
    void GrowBounds(const float box[6]);

    bool m_offsetTaken = false;
    std::unique_ptr<MeshSystemInstance> m_instanceView;
};
