// One placed copy of a mesh system inside a composite model's portal system: its transform, portal spaces,
// material substitutions and effects.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;
class CustomMaterial;
class EffectPackageDefinition;
class GeometryCallback;
class LeafNode;
class LodCurve;
class Mesh;
class MeshRecordReader;
class MeshSequence;
class MeshState;
class MeshSystem;
class PortalSystemState;
class Skeleton;
class UberMeshWriter;
struct MeshBoxQuery;
struct RaytraceTask;

// What the portal system's drawing walk tells the items it draws: its current level, and whether it started
// in region 0 (outside items are then drawn too).
struct MeshItemWalk {
    int32_t level = 0;
    bool startedInRegionZero = false;
};

// Items belong to their portal system; each has a mesh state per placement of the composite model, found by
// the item's index. The portal system reads and writes the records (in its chunk and in the uber mesh
// file), and draws and queries the items once per pass: a pass takes a new visit stamp and every item marks
// itself with it as it is handled.
//
// A record: type, index, item number, flags, portal space 1 and 2 (int32 each; the type and the flags read
// are discarded), the name and the base name (texts), the material count and that many indices into the
// portal system's material names, and the matrix (16 floats, row by row).
class MeshItem {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshitem;
    // Portal-space codes.
    static constexpr int32_t kSpaceUndefined = 37;
    static constexpr int32_t kSpaceOutside = 14;
    static constexpr int32_t kNumberedSpaceBase = 100;

    enum Flags : uint32_t {
        kRegionItem = 0x1,  // its state is among the region states
        kNamedSpaces = 0x2, // portal spaces and item number from the name
        kAnimated = 0x4,    // skeleton and animation package
        kHasEffects = 0x8,  // the effect package definition has effects
        kHasDefinition = 0x10,
        kHasSkeleton = 0x20,
        kHasMarkers = 0x40,
        kOutside = 0x80,
    };

    // Set by the portal system's drawing walk for the items it draws.
    static inline MeshItemWalk s_walk;

    MeshItem();
    virtual ~MeshItem();
    MeshItem(const MeshItem&) = delete;
    MeshItem& operator=(const MeshItem&) = delete;

    // An item of that name with nothing else: type, index and flags 0, spaces undefined. True.
    bool InitFromName(const char* itemName);
    // Reads one record and resolves it, the materials named from the table. With a writer, the values
    // read are written on as they come (the type and flags as read). False for a record cut short or whose
    // material count the bytes left cannot hold; the fields read keep their values.
    bool Load(MeshRecordReader& reader, const std::vector<InternedName>& materialNames,
              UberMeshWriter* writer);
    // Reads one record of the uber mesh file without resolving it.
    bool LoadFromUber(MeshRecordReader& reader);
    // The resolution of a record read from the uber mesh file.
    void Resolve(const std::vector<InternedName>& materialNames);
    // Writes the record into the open chunk and traces it to the engine log.
    void Save(ChunkWriter& writer) const;

    // Looks the mesh system up again and recomputes the box; false, with a log line, when it is missing.
    bool ComputeBounds();
    // The centre of the mesh system's box under the matrix; the position without a mesh system.
    void GetCentroid(Vector3d& centroid) const;
    void GetAngles(int32_t angles[3]) const;
    // "<prefix>_<a>_<b>_<n>" with a and b "o" (outside) or digits (space 100 + d) and n digits: the portal
    // spaces and the item number; any other name changes nothing.
    bool ParseSpaceName();

    // Hands the item to the state's binding for the placement.
    void BindState(MeshState& state, LeafNode* leaf);
    // Attaches the item's effect markers and named effect package for a state placed under the parent
    // matrix.
    virtual void AttachEffects(const Matrix& parent, MeshState& state);

    // The portal code a drawing takes: a region's composite code (instance id << 10 | space code), the bare
    // outside (14), 37 for the view alone, or 0 for a door the walk draws itself.
    static constexpr int32_t kCodeViewOnly = kSpaceUndefined;
    static constexpr int32_t kCodeDoor = 0;

    // Draws the item once per pass with its state from the container (nothing without one). While a walk
    // from inside holds items to the visible portal codes, an item drawn under a region's code is drawn only
    // when one of its portal spaces is visible in that code's instance; an item in no space (both spaces
    // undefined), a door and a drawing for the view alone are not held.
    void Render(const Matrix& view, PortalSystemState* states, int32_t portalCode);
    // Whether the visible portal codes let the item be drawn under the code.
    bool IsSeenUnder(int32_t portalCode) const;
    // Draws a mesh (null: the alternative mesh) of an item with an alternative mesh, once per pass.
    void RenderAlternative(Mesh* mesh, const Matrix& view, PortalSystemState* states, int32_t mode,
                           int32_t value);
    // The segment and box queries in the item's frame; nothing for an item handled in this pass, without
    // mesh system, or whose door is not shut. True when the mesh system was asked.
    bool IntersectSegment(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                          PortalSystemState* states);
    bool IntersectBox(const MeshBoxQuery& query, GeometryCallback& receiver, PortalSystemState* states);

    // Whether the item has a surface effect of the key.
    virtual bool HasSurfaceEffect(InternedName key) const;
    // Applies the material changes of the surface effect of the key under the tag to the target (or selects
    // the sequence's swap package); true when any material was found.
    virtual bool ApplySurfaceEffect(CustomMaterial* target, InternedName key, const char* tag,
                                    MeshSequence* sequence);
    // Appends the item's report.
    virtual void Report(std::string& text) const;

    // A new pass: the next visit stamp.
    static int32_t NextVisitStamp() { return ++s_visitCounter; }
    // Null when the item already has the stamp; otherwise marks it and returns the mesh system.
    MeshSystem* MarkVisited(int32_t stamp);

    int32_t type = 0;
    int32_t index = 0; // the slot of its state in the block
    int32_t itemNumber = 0;
    uint32_t flags = 0;
    int32_t portalSpace1 = kSpaceUndefined;
    int32_t portalSpace2 = kSpaceUndefined;
    InternedName name{"null"};
    InternedName baseName{"null"}; // the mesh system it places
    Vector3d position;
    Matrix matrix; // row vectors, translation in the last row
    Vector3d boxMin{1.0e9f, 1.0e9f, 1.0e9f};
    Vector3d boxMax{-1.0e9f, -1.0e9f, -1.0e9f};
    MeshSystem* meshSystem = nullptr;
    Mesh* alternativeMesh = nullptr; // set by the portal system
    const Skeleton* skeleton = nullptr;
    EffectPackageDefinition* effectDefinition = nullptr;
    int32_t visitStamp = 0;
    std::vector<int32_t> materialIndices;
    std::vector<InternedName> materialNames;
    CustomMaterial* customMaterial = nullptr; // owned, or null
    LodCurve* lodCurve = nullptr;

private:
    bool ReadRecord(MeshRecordReader& reader, UberMeshWriter* writer);
    void NameMaterials(const std::vector<InternedName>& table);
    void ResolveMeshSystem();
    // The state of the item from the container, or null.
    MeshState* StateIn(PortalSystemState* states, bool byFlag) const;

    static inline int32_t s_visitCounter = 0;
};
