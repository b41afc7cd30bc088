// The universe: its structures, the gather walk with the generic terrain, ground height, ray queries by kind,
// portal codes and the quadtree look-ups.
#include "game_engine/spatial/Universe.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/mesh/EdgeCrossing.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/MeshSequenceRaytest.h"
#include "game_engine/spatial/PortalMembership.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "game_engine/spatial/ScopedPerformanceTimer.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "game_engine/spatial/SpherePackRayReceiver.h"

#include <cmath>

namespace {

// The generic terrain: two triangles at height 0.
constexpr float kGenericLow = -8192.0f;
// Both limits serve x and y alike, so the plane is a square 24576 units on a side, split along the
// diagonal from its low corner to its high one.
constexpr float kGenericHigh = 16384.0f;

// Reports of the sphere-pack walk, turned into hits of the ray record: the nearest sphere pack that is not
// ignored and that the record's receiver accepts.
class SpherePackHits final : public SpherePackRayReceiver {
public:
    explicit SpherePackHits(RaytraceTask& task) : m_task(task) {}

    // Cheap rejections come first, then the exact shape: a mesh sequence's triangles, a collision
    // cylinder, or else the sphere itself. The receiver is asked with the sphere's hit point
    // before the exact test, so a hit it accepts may still be dropped.
    void OnSpherePackHit(const Vector3d& start, const Vector3d& direction, float length,
                         const Vector3d& hitPoint, EngineHandle* handle) override
    {
        SpherePack* spherePack = SpherePack::FromHandle(handle);
        if (!spherePack || spherePack->guid == m_task.ignoreGuid)
            return;
        // At equal distance the earlier hit stays. The negated form also turns away a distance
        // that is not a number.
        if (!(start.DistanceSquared(hitPoint) < m_task.bestDistanceSquared))
            return;
        if (m_task.receiver && !m_task.receiver->AcceptHit(spherePack->guid, hitPoint, m_task))
            return;
        const bool cylinder = spherePack->flags & SpherePack::kCollisionCylinder;
        // The cylinder flag wins over a mesh sequence: a pack with both is tested as a cylinder.
        if (spherePack->meshSequence && !cylinder) {
            // The sequence's own triangles decide, and fill the hit.
            MeshSequenceRaytest* test = MeshSequenceRaytest::Get();
            if (test && test->Test(*spherePack->meshSequence, m_task)) {
                m_task.hitGuid = spherePack->guid;
                m_task.resultKinds |= kResultSpherePackHit;
            }
            // Leaves even when the triangles were missed, so touching the bounding sphere alone
            // never counts for such a pack.
            return;
        }
        Vector3d point = hitPoint;
        if (cylinder && !spherePack->TestCollisionCylinder(start, direction, length, &point, nullptr))
            return;
        // The cylinder's entry may lie beyond the sphere's: the record keeps only nearer hits.
        const float distanceSquared = start.DistanceSquared(point);
        // With a best of 100, a sphere hit at distance 9 (81) gets this far, but a cylinder entry
        // at distance 11 (121) is dropped here.
        if (!(distanceSquared < m_task.bestDistanceSquared))
            return;
        m_task.hitGuid = spherePack->guid;
        m_task.RecordHit(point, distanceSquared);
        // Marks a hit on a whole object rather than on a face; RayQuery reads it to decide against
        // copying the hit to a slot.
        m_task.hitObject = handle;
        m_task.hitObjectPosition = spherePack->position;
        m_task.resultKinds |= kResultSpherePackHit;
    }

private:
    // Borrowed from RayQuery, whose local SpherePackHits lasts for one walk only.
    RaytraceTask& m_task;
};

// Even-odd rule in the ground plane: an odd number of crossed edges means inside, so 1 is in while
// 0 or 2 is out.
bool ContainsXY(const GroundTriangle& triangle, float x, float y)
{
    const Vector3d p{x, y, 0.0f};
    const Vector3d* c = triangle.corners;
    return (CrossesEdgeXY(p, c[0], c[1]) + CrossesEdgeXY(p, c[1], c[2]) + CrossesEdgeXY(p, c[2], c[0])) % 2 ==
           1;
}

} // namespace

Universe::~Universe()
{
    // Only the current universe withdraws the published terrain; destroying another instance
    // leaves the pointer alone.
    if (Get() == this)
        s_currentTerrain = nullptr;
}

void Universe::SetStructures(EngineHandle* spherePackFactory, EngineHandle* terrain, EngineHandle* objects,
                             EngineHandle* water)
{
    m_spherePackFactory = spherePackFactory;
    m_terrain = terrain;
    m_objects = objects;
    m_water = water;
    // Must follow the assignment of m_terrain, which the look-up reads. The result is a cached
    // pointer, so a change of terrain has to come through here to be published.
    s_currentTerrain = GetTerrainQuadTree();
}

SpherePackFactory* Universe::GetSpherePackFactory() const
{
    return SpherePackFactory::FromHandle(m_spherePackFactory);
}

QuadTree* Universe::GetTerrainQuadTree() const
{
    return QuadTree::FromHandle(m_terrain);
}

QuadTree* Universe::GetWaterQuadTree() const
{
    return QuadTree::FromHandle(m_water);
}

QuadTree* Universe::GetObjectsQuadTree() const
{
    // Tested ahead of CheckHandle, so a universe that simply has no objects tree does not reach
    // the logging check.
    if (!m_objects)
        return nullptr;
    return CheckHandle<QuadTree>(m_objects, "Universe::GetObjectsQuadTree");
}

EngineHandle* Universe::GenericTerrainMaterial()
{
    if (!m_genericTerrainLooked) {
        // Set before the look-up so that a failure is remembered as well: if the factory or the
        // material is absent on the first call, later calls return null without trying again.
        m_genericTerrainLooked = true;
        if (MaterialFactory* materials = MaterialFactory::Get())
            if (Material* material = materials->GetMaterial(InternedName("generic_terrain")))
                m_genericTerrain = material->GetHandle();
    }
    return m_genericTerrain;
}

void Universe::GatherGeometry(GeometryCallback& receiver, const Vector3d& point, const Vector3d& boxMinimum,
                              const Vector3d& boxMaximum, int32_t gatherFlags, int32_t maxCount)
{
    ScopedPerformanceTimer timer(PT_GET_TRIS);
    receiver.primitiveLimit = maxCount;
    receiver.offeredCount = 0;
    AABB box;
    box.minimum = point + boxMinimum;
    box.maximum = point + boxMaximum;
    // Each structure is gathered on its own bit, objects first: flags 0x09 give water then
    // terrain, and 0x21 gives terrain without the generic plane.
    if (gatherFlags & kGatherObjects)
        if (QuadTree* objects = QuadTree::FromHandle(m_objects))
            objects->GetMeshCallbacks(box, receiver, gatherFlags);
    if (gatherFlags & kGatherWater)
        if (QuadTree* water = GetWaterQuadTree())
            water->GetMeshCallbacks(box, receiver, gatherFlags);
    if (gatherFlags & kGatherTerrain)
        if (QuadTree* terrain = GetTerrainQuadTree()) {
            // Nested inside the terrain tree's test, so without a terrain quadtree the generic
            // plane is not offered either.
            if (!(gatherFlags & kNoGenericTerrain)) {
                EngineHandle* material = GenericTerrainMaterial();
                // Both triangles list their corners counter-clockwise seen from above, which gives
                // an upward normal under the cross product OnTriangle uses.
                receiver.OnTriangle(material, {kGenericLow, kGenericLow, 0.0f},
                                    {kGenericHigh, kGenericLow, 0.0f}, {kGenericHigh, kGenericHigh, 0.0f});
                receiver.OnTriangle(material, {kGenericLow, kGenericLow, 0.0f},
                                    {kGenericHigh, kGenericHigh, 0.0f}, {kGenericLow, kGenericHigh, 0.0f});
            }
            terrain->GetMeshCallbacks(box, receiver, gatherFlags);
        }
}

void Universe::OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    Vector3d normal = Cross(b - a, c - b);
    const float length = normal.Length();
    // A degenerate triangle gets a zero normal instead of a division by almost nothing, and the z
    // test below then discards it.
    normal = length < 1.0e-6f ? Vector3d{} : normal.Scaled(1.0f / length);
    // Also guards the division by normal.z further down; downward-facing triangles fail here too.
    if (!(normal.z > kCollectNormalZ))
        return;
    GroundTriangle& triangle = m_groundTriangles.emplace_back();
    triangle.corners[0] = a;
    triangle.corners[1] = b;
    triangle.corners[2] = c;
    triangle.plane.nx = normal.x;
    triangle.plane.ny = normal.y;
    triangle.plane.nz = normal.z;
    // The plane satisfies n·p + d = 0, and w is stored so that a height needs no division: (nx·x +
    // ny·y + d)·w. A flat triangle at z 5 has d = -5 and w = -1, which gives 5.
    triangle.plane.d = -Dot(normal, c);
    triangle.plane.w = -1.0f / normal.z;
    triangle.material = material;
}

// The universe passes itself as the receiver, so the trees' triangles arrive through OnTriangle
// and only those it keeps are counted. Water and the generic plane take no part.
int32_t Universe::GatherGroundTriangles(const AABB& box)
{
    m_groundTriangles.clear();
    if (QuadTree* objects = QuadTree::FromHandle(m_objects))
        objects->GetMeshCallbacks(box, *this, 0);
    if (QuadTree* terrain = GetTerrainQuadTree())
        terrain->GetMeshCallbacks(box, *this, 0);
    return static_cast<int32_t>(m_groundTriangles.size());
}

float Universe::GetGroundHeight(const Vector3d& point, Vector3d* normal, bool* found)
{
    AABB box;
    box.minimum.Set(point.x - 1.0f, point.y - 1.0f, point.z - 1000.0f);
    box.maximum.Set(point.x + 1.0f, point.y + 1.0f, point.z + 1000.0f);
    GatherGroundTriangles(box);

    float height = 0.0f;
    Vector3d groundNormal{0.0f, 0.0f, 1.0f};
    float best = 1.0e9f;
    bool any = false;
    for (const GroundTriangle& triangle : m_groundTriangles) {
        // Triangles with a normal z from 0.01 up to 0.1 were collected but are passed over here;
        // 0.1 is a slope of about 84 degrees.
        if (triangle.plane.nz < kGroundNormalZ || !ContainsXY(triangle, point.x, point.y))
            continue;
        const float h =
            (triangle.plane.nx * point.x + triangle.plane.ny * point.y + triangle.plane.d) * triangle.plane.w;
        // Distance counts both up and down: for z 10 between floors at 8 and 13 the lower one wins
        // (2 against 3), for z 11 the upper one. On a tie the first collected stays.
        const float gap = std::fabs(h - point.z);
        if (gap < best) {
            best = gap;
            any = true;
            height = h;
            groundNormal = triangle.plane.Normal();
        }
    }
    if (found)
        *found = any;
    // The shared list is left empty, so triangles from an earlier GatherGroundTriangles do not
    // outlive a call to this method.
    m_groundTriangles.clear();
    if (normal)
        *normal = groundNormal;
    return height;
}

void Universe::RayQuery(RaytraceTask& task, int32_t kinds)
{
    struct TreeKind {
        int32_t kind;
        QuadTree* tree;
        RaytraceTask::Slot slot;
    };
    const TreeKind trees[] = {
        {kRaytraceTerrain, GetTerrainQuadTree(), RaytraceTask::kTerrainSlot},
        {kRaytraceObjects, QuadTree::FromHandle(m_objects), RaytraceTask::kObjectsSlot},
        {kRaytraceWater, GetWaterQuadTree(), RaytraceTask::kWaterSlot},
    };
    for (const TreeKind& entry : trees) {
        if (!(kinds & entry.kind) || !entry.tree)
            continue;
        entry.tree->RayQuery(task);
        // The flag is cleared after each tree so that the next slot is filled only by a hit of its
        // own structure, not by one left over from the tree before.
        if (task.newHitFlag) {
            task.newHitFlag = false;
            task.CopyHitToSlot(entry.slot, entry.kind);
        }
    }
    if (kinds & kRaytraceSpherePacks)
        if (SpherePackFactory* factory = GetSpherePackFactory()) {
            Vector3d direction = task.end - task.start;
            // Taken before the direction is normalised in place, since the length is lost
            // afterwards.
            const float length = direction.Length();
            direction.NormalizeOrOnes();
            SpherePackHits hits(task);
            // The packs come last and compete with the best distance already in the task, so one
            // lying behind a nearer recorded hit is not reported.
            factory->RayTrace(task.start, direction, length, hits);
            if (task.newHitFlag) {
                task.newHitFlag = false;
                // Only a hit filled by a mesh sequence's own test carries a face to keep.
                if (!task.hitObject)
                    task.CopyHitToSlot(RaytraceTask::kSpherePackSlot, kResultSpherePackSlot);
            }
        }
}

int32_t Universe::GetPortalCode(const Vector3d& point, PortalRegion** region, LeafNode** leaf)
{
    QuadTree* objects = QuadTree::FromHandle(m_objects);
    PortalRegion* found = nullptr;
    int32_t spaceCode = 0;
    LeafNode* located = objects ? objects->LocatePortal(point, &found, &spaceCode) : nullptr;
    // The region and leaf outputs are left untouched here, so callers must check the code before
    // using them.
    if (!located)
        return PortalMembership::kOutside;
    if (region)
        *region = found;
    if (leaf)
        *leaf = located;
    // Placed leaves' ids run past 2^21: the code is packed in unsigned arithmetic, where the id's high bits
    // wrap away instead of overflowing.
    return static_cast<int32_t>((static_cast<uint32_t>(located->id) << 10) | static_cast<uint32_t>(spaceCode));
}

bool Universe::GetQuadTreeTri(int32_t kind, Vector3d& point, Vector3d corners[3])
{
    QuadTree* tree = nullptr;
    // Kinds are single values, not a mask: 3 does not mean terrain and objects but falls to the
    // default.
    switch (kind) {
    case kTerrainTree:
        tree = GetTerrainQuadTree();
        break;
    case kObjectsTree:
        tree = QuadTree::FromHandle(m_objects);
        break;
    case kWaterTree:
        tree = GetWaterQuadTree();
        break;
    default:
        return false;
    }
    // The point is handed on by reference and may come back changed; GetTerrainHeight depends on
    // the z written there.
    return tree && tree->GetQuadTreeTri(point, corners);
}

PortalSystemState* Universe::GetMeshStates(int32_t leafId)
{
    QuadTree* objects = QuadTree::FromHandle(m_objects);
    const LeafNode* leaf = objects ? objects->FindLeaf(leafId) : nullptr;
    // The state belongs to the leaf and is only lent out. Null can mean no objects tree, no such
    // leaf, or a leaf without a state.
    return leaf ? leaf->portalState : nullptr;
}

float Universe::GetTerrainHeight(const Vector3d& point)
{
    QuadTree* terrain = GetTerrainQuadTree();
    // A copy, because the tree writes the height into the point it is given. A result of 0 may be
    // real ground at that height as well as a miss.
    Vector3d probe = point;
    Vector3d corners[3];
    return terrain && terrain->GetQuadTreeTri(probe, corners) ? probe.z : 0.0f;
}
