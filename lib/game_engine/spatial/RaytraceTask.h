// The ray record that ray queries fill, its receiver, and the mesh instance a tested face belongs to.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

#include <cstdint>

struct EngineHandle;
struct RaytraceTask;

// The receiver of a queued ray. A receiver must cancel its rays (RaytraceFactory::Cancel) before it is
// destroyed.
class RaytraceCallback {
public:
    virtual ~RaytraceCallback() = default;
    // The queued ray has been traced; hit tells whether anything was hit.
    virtual void OnRaytraceDone(bool hit, RaytraceTask& task) = 0;
    // Asked for each object that would become the nearest hit so far; false lets the ray pass through it.
    virtual bool AcceptHit(int32_t guid, const Vector3d& hitPoint, RaytraceTask& task)
    {
        (void)guid;
        (void)hitPoint;
        (void)task;
        return true;
    }

    int32_t priority = 0; // set when a ray is queued for this receiver
};

// The mesh instance whose faces a ray is tested against: its handle and its guid.
struct RaytraceCollider {
    EngineHandle* handle = nullptr;
    int32_t guid = 0;
};

// Trace flags: what a ray is tested against.
enum RaytraceFlags : int32_t {
    kRaytraceTerrain = 0x01,
    kRaytraceObjects = 0x02,
    kRaytraceSpherePacks = 0x04,
    kRaytraceWater = 0x08,
    kRaytraceWarpgateDome = 0x10000, // faces of surface type "warpgate_dome" can be hit
};

// Result kinds: which result slots hold a hit (terrain, objects, water, sphere packs), and whether a sphere
// pack was hit.
enum RaytraceResultKinds : int32_t {
    kResultTerrain = 0x01,
    kResultObjects = 0x02,
    kResultSpherePackHit = 0x04,
    kResultWater = 0x08,
    kResultSpherePackSlot = 0x1000,
};

// A copy of the nearest hit of one kind of structure.
struct RaytraceResultSlot {
    EngineHandle* hitMaterial = nullptr;
    const Matrix* hitTransform = nullptr;
    const Matrix* hitInstanceTransform = nullptr;
    Vector3d hitPoint;
    Vector3d hitTriangle[3];
    int32_t hitLeaf = 0;
    int32_t hitGuid = 0;
    int32_t hitWord = 0;
};

// One ray from start to end and the nearest hit found along it. A miss keeps the end point as the hit point
// with the hit flag false: callers test the flag.
struct RaytraceTask {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Raytracetask;
    static constexpr float kNoHitDistanceSquared = 1.0e9f;

    // The result slots, in the order of the structures traced.
    enum Slot : int32_t {
        kTerrainSlot = 0,
        kObjectsSlot = 1,
        kWaterSlot = 2,
        kSpherePackSlot = 3,
        kSlotCount
    };

    // Starts a trace from start to end: no hit yet, the hit point at the end, every hit field cleared.
    void Begin(const Vector3d& newStart, const Vector3d& newEnd, int32_t flags)
    {
        traceFlags = flags;
        resultKinds = 0;
        hitCount = 0;
        bestDistanceSquared = kNoHitDistanceSquared;
        hitPoint = newEnd;
        start = newStart;
        end = newEnd;
        segmentEnd = newEnd;
        hitObject = nullptr;
        hitMaterial = nullptr;
        hitInstance = nullptr;
        hitMeshName = nullptr;
        hitPlane = {};
        hitTransform = nullptr;
        hitInstanceTransform = nullptr;
        hitTriangle[0] = hitTriangle[1] = hitTriangle[2] = Vector3d{};
        hitGuid = 0;
        hitSequence = 0;
        hitWords[0] = hitWords[1] = 0;
        hitLeaf = 0;
        hitFlag = false;
        newHitFlag = false;
        spareWord = 0;
    }
    // A nearer hit: counted, flagged, and its point and squared distance kept.
    void RecordHit(const Vector3d& point, float distanceSquared)
    {
        ++hitCount;
        hitFlag = true;
        newHitFlag = true;
        bestDistanceSquared = distanceSquared;
        hitPoint = point;
    }
    void SetHitTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c)
    {
        hitTriangle[0] = a;
        hitTriangle[1] = b;
        hitTriangle[2] = c;
    }
    void SetHitPlane(const Plane& plane) { hitPlane = plane; }
    // Shortens the segment to a hit already found.
    void SetEnd(const Vector3d& point) { end = point; }
    // Copies the current hit into a result slot and marks that slot's kind.
    void CopyHitToSlot(Slot slot, int32_t kind)
    {
        RaytraceResultSlot& out = results[slot];
        out.hitMaterial = hitMaterial;
        out.hitTransform = hitTransform;
        out.hitInstanceTransform = hitInstanceTransform;
        out.hitPoint = hitPoint;
        out.hitTriangle[0] = hitTriangle[0];
        out.hitTriangle[1] = hitTriangle[1];
        out.hitTriangle[2] = hitTriangle[2];
        out.hitLeaf = hitLeaf;
        out.hitGuid = hitGuid;
        out.hitWord = hitWords[0];
        resultKinds |= kind;
    }

    int32_t userWord = 0;   // the caller's value, handed back with the task
    int32_t ignoreGuid = 0; // objects with this guid (attached sequences: this unique id) are passed through
    int32_t resultKinds = 0;
    int32_t hitCount = 0; // hits accepted, each nearer than the one before
    int32_t traceFlags = 0;
    float bestDistanceSquared = kNoHitDistanceSquared;
    Vector3d hitPoint;
    Vector3d start;
    Vector3d end;
    Vector3d segmentEnd;
    EngineHandle* hitObject = nullptr; // the sphere pack hit
    Vector3d hitObjectPosition;
    EngineHandle* hitMaterial = nullptr;
    EngineHandle* hitInstance = nullptr;
    const char* hitMeshName = nullptr; // the mesh of the hit face's section
    Plane hitPlane;
    // The transforms the hit face was tested under (null when none): the model transform, and the animated
    // instance's own transform applied before it.
    const Matrix* hitTransform = nullptr;
    const Matrix* hitInstanceTransform = nullptr;
    Vector3d hitTriangle[3]; // in the hit mesh system's space
    int32_t hitGuid = 0;
    int32_t hitSequence = 0; // unique id of the attached mesh sequence hit
    int32_t hitWords[2] = {0, 0};
    int32_t hitLeaf = 0; // id of the quadtree leaf whose mesh system was hit
    bool hitFlag = false;
    bool newHitFlag = false; // cleared when the hit is copied into a result slot
    RaytraceResultSlot results[kSlotCount];
    int32_t spareWord = 0;
    RaytraceCallback* receiver = nullptr;
};
