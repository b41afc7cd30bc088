// A mesh system's portal system: the convex regions of the model's inside joined by portals, its occluders,
// placed mesh items and their trees, and the level-of-detail slots of its outside; read from and written to
// the chunk "portal_system" and the uber mesh record, built from named triangles, drawn by portal walks.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/spatial/Antiportal.h"
#include "game_engine/spatial/MeshSystemAABV.h"
#include "game_engine/spatial/Portal.h"
#include "game_engine/spatial/PortalLodSlot.h"
#include "game_engine/spatial/PortalRegion.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct AABB;
class ChunkReader;
class ChunkWriter;
class GeometryCallback;
class LeafNode;
class LodCurve;
class Mesh;
class MeshRecordReader;
class MeshSystem;
class PortalRecordReader;
class PortalSystemState;
class UberMeshReader;
class UberMeshWriter;
struct MeshBoxQuery;
struct MeshItemDescription;
struct PortalWalk;
struct RaytraceTask;

// What a mesh system's report asks of its portal system.
struct PortalSystemStats {
    int32_t portalCount = 0;
    int32_t itemCount = 0;
};

// The mesh system owns its portal system. The system owns its regions, loaded items, trees and outside
// portals and antiportals. The entry points the mesh system calls are virtual so that tests can stand in
// for the whole system.
class PortalSystem {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalsystem;
    static constexpr int32_t kLodSlots = 5;
    static constexpr int32_t kMaxDeferredTrees = 64;
    // Tree records keep item indices in 16 bits.
    static constexpr int32_t kMaxSavedItems = 65535;

    // Geometry kinds of a triangle's object name.
    enum GeometryKind : int32_t {
        kHullTriangle = 0,
        kPortalTriangle = 1,
        kOrdinary = 2,
        kLodLevel1 = 4, // 4 .. 8: levels 1 .. 5
        kAntiportalTriangle = 9,
    };

    // An empty system (named "null" until it has an owner).
    PortalSystem();
    // An empty system named after the mesh system.
    explicit PortalSystem(MeshSystem* owner);
    // The level-of-detail form: also takes the owner's level-of-detail mesh 0 as the exterior and 1 .. 5
    // for the slots, and the owner's curve.
    PortalSystem(MeshSystem* owner, bool fromLodMeshes);
    virtual ~PortalSystem();
    PortalSystem(const PortalSystem&) = delete;
    PortalSystem& operator=(const PortalSystem&) = delete;

    // Persistence. Save assigns the building items first, then writes the chunk (version 6.0) and the trees
    // built over the items. Read and Load discard the regions and portals held first; a damaged record reads
    // as a truncated one.
    virtual bool Read(ChunkReader& reader, MeshSystem& system, UberMeshWriter* writer);
    virtual void Save(ChunkWriter& writer, MeshSystem& system);
    virtual bool Load(UberMeshReader& reader, MeshSystem& system);

    // Authoring: whether a triangle of the object name goes to a mesh (true: the mesh name and space), or
    // was taken by the system (portal, hull).
    virtual bool ClassifyTriangle(InternedName objectName, const Vector3d corners[3], InternedName& meshName,
                                  int32_t& space);
    virtual void AddMeshItem(const MeshItemDescription& description);
    bool AddMeshItem(const char* itemName, const char* baseName, const char* nodeParent,
                     int32_t materialCount, const char* const* materials, const Matrix& itemMatrix);
    int32_t ParseGeometryName(const char* objectName, InternedName& outName, int32_t& from, int32_t& to,
                              int32_t& n) const;
    void AddPortalTriangle(int32_t n, int32_t from, int32_t to, const Vector3d& p0, const Vector3d& p1,
                           const Vector3d& p2);
    PortalRegion* GetOrCreateRegion(int32_t code);
    void AddHullTriangleToSpace(int32_t code, int32_t hullId, const Vector3d& p0, const Vector3d& p1,
                                const Vector3d& p2);
    void AddAntiportalTriangleToSpace(int32_t n, int32_t code, const Vector3d& p0, const Vector3d& p1,
                                      const Vector3d& p2);
    int32_t FindOrAddMaterialName(InternedName materialName);
    void AssignPortalSpaces();
    void AddOutsideItem(MeshItem& meshItem);

    // Every portal's destination becomes the region of its to-space (null for the outside or a space without
    // a region).
    void LinkPortals();

    // Queries.
    PortalRegion* FindRegion(int32_t code) const;
    int32_t GetRegionNames(std::vector<const char*>& names) const;
    int32_t GetPortalDescriptions(InternedName ofName, std::vector<const char*>& texts) const;
    int32_t GetMeshItems() const { return 0; }
    bool GetItemLocation(InternedName itemName, Vector3d& position, int32_t angles[3]) const;
    void GetStats(PortalSystemStats& stats) const;
    // Building or loaded items (a building read from its file has no building items), or the owner's flag
    // 0x8000.
    bool HasContent() const;
    // The first region, in ascending code order, holding the point (system frame).
    PortalRegion* LocateRegion(const Vector3d& point);

    // Drawing. Render picks the level of detail from the camera distance; nothing without a state.
    virtual void Render(const Vector3d& viewPoint, const Matrix& transform, const Matrix& secondTransform,
                        int32_t pass, PortalSystemState& state);
    virtual void RenderWhole(const Matrix& transform, void* drawState);
    void RenderAtLevel(const Vector3d& viewer, const Matrix& transform, int32_t instanceId,
                       PortalSystemState* state, int32_t level);
    // The outside seen from inside, after a walk from inside saw it; returns the deferred trees drawn.
    int32_t RenderOutsideThroughPortals(const Vector3d& viewer, const Matrix& transform, int32_t instanceId,
                                        PortalSystemState* state);
    // The engine's render from a portal location: the walk from the region, then the outside when a portal
    // showed it. Returns whether the outside was seen.
    bool RenderFromRegion(PortalRegion& region, const Vector3d& viewer, const Matrix& transform,
                          int32_t instanceId, PortalSystemState* state);
    void RenderLodMesh(const Matrix& transform, PortalSystemState* lodState);
    // The level the state selects this frame (kept per frame in the state).
    int32_t SelectLevel(const Matrix& transform, PortalSystemState& state);
    void QueueTree(MeshSystemAABV* queued, const Matrix& transform, PortalSystemState* state, int32_t code);
    int32_t FlushTrees();

    // Item trees answer the mesh system's queries.
    virtual bool HasMeshItems() const;
    virtual void QueryMeshItems(const AABB& localBox, GeometryCallback& receiver, const Matrix& localToWorld,
                                PortalSystemState& state);
    virtual void RayTestMeshItems(RaytraceTask& task, const Vector3d& localStart, const Vector3d& localEnd,
                                  const Matrix& localToWorld, PortalSystemState& state);
    virtual void Report(std::string& text) const;

    // Instance states: one per loaded item, regions + 1 region states (the exterior first).
    virtual int32_t GetMeshItemCount() const { return int32_t(items.size()); }
    virtual int32_t GetRegionCount() const { return int32_t(regions.size()); }
    int32_t GetRegionStateCount() const { return GetRegionCount() + 1; }
    virtual void InitStates(PortalSystemState& state, LeafNode& leaf);
    void InitItemStates(PortalSystemState& state, LeafNode* leaf);
    void InitRegionStates(PortalSystemState& state, int32_t instanceId, LeafNode* leaf);

    // Debug traces of a region (with its portals and antiportals) to the engine log.
    void TraceRegion(const PortalRegion& region) const;
    void TracePortal(const Portal& portal, int32_t number) const;

    InternedName name{"null"};
    Vector3d boundsMin{1.0e9f, 1.0e9f, 1.0e9f};
    Vector3d boundsMax{-1.0e9f, -1.0e9f, -1.0e9f};
    int32_t regionCount = 0;
    std::vector<Portal> outsidePortals;
    std::vector<Antiportal> outsideAntiportals;
    std::map<int32_t, std::unique_ptr<PortalRegion>> regions;
    Mesh* exteriorMesh = nullptr;
    PortalLodSlot slots[kLodSlots];
    std::vector<std::unique_ptr<MeshItem>> buildingItems;
    std::vector<std::unique_ptr<MeshItem>> items; // as loaded
    std::vector<int32_t> exteriorItemIndices;
    LodCurve* lodCurve = nullptr;
    std::unique_ptr<MeshSystemAABV> allItemsTree;
    std::unique_ptr<MeshSystemAABV> exteriorTree;
    EngineHandle handle;
    MeshSystem* owner = nullptr;
    MeshItem exteriorItem;
    std::vector<InternedName> materialNames;

    // The makers of portal systems: the registered one when tests install one, else this class.
    class Maker {
    public:
        virtual ~Maker() = default;
        virtual PortalSystem* Create() = 0;
        virtual PortalSystem* Build(MeshSystem& system) = 0;
        virtual void Destroy(PortalSystem* portalSystem) = 0;
    };
    static Maker* GetMaker() { return s_maker; }
    static Maker* InstallMaker(Maker* maker)
    {
        Maker* previous = s_maker;
        s_maker = maker;
        return previous;
    }
    // An empty system for the mesh system (the registered maker's when there is one).
    static PortalSystem* Create(MeshSystem& system);
    // One in the level-of-detail form.
    static PortalSystem* Build(MeshSystem& system);
    static void Destroy(PortalSystem* portalSystem);

private:
    struct DeferredTree {
        Matrix transform;
        PortalSystemState* state = nullptr;
        int32_t code = 0;
        MeshSystemAABV* tree = nullptr;
    };

    void Clear();
    // The body shared by Read (chunk) and Load (uber record).
    void ReadBody(PortalRecordReader& in, MeshSystem& system, bool fromUber);
    Mesh* OwnerMesh(MeshSystem* system, InternedName meshName) const;
    std::vector<MeshItem*> ItemArray() const;
    // Builds a tree over the items with a known box and writes its count and record (or a count of 0).
    static void WriteTree(PortalRecordWriter& out, InternedName treeName,
                          const std::vector<MeshItem*>& gathered);

    int32_t m_deferredCount = 0;
    DeferredTree m_deferred[kMaxDeferredTrees];

    static inline Maker* s_maker = nullptr;
};
