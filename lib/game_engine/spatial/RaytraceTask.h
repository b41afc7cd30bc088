// The ray record that ray queries fill, its receiver, and the mesh instance a tested face belongs to.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

#include <cstdint>

struct EngineHandle;
struct RaytraceTask;

// The receiver of a queued ray.
class RaytraceCallback {
public:
    virtual ~RaytraceCallback() = default;
    // The queued ray has been traced.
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

// Trace flags.
enum RaytraceFlags : int32_t {
    kRaytraceTerrain = 0x01,
    kRaytraceObjects = 0x02,
    kRaytraceSpherePacks = 0x04,
    kRaytraceWater = 0x08,
    kRaytraceWarpgateDome = 0x10000, // faces of surface type "warpgate_dome" can be hit
};

struct RaytraceTask {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Raytracetask;
    static constexpr float kNoHitDistanceSquared = 1.0e9f;

    // Starts a trace from start to end: no hit yet, the hit point at the end.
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
        hitMaterial = nullptr;
        hitInstance = nullptr;
        hitMeshName = nullptr;
        hitPlane = {};
        hitTransform = nullptr;
        hitInstanceTransform = nullptr;
        hitGuid = 0;
        hitWords[0] = hitWords[1] = 0;
        hitFlag = false;
        newHitFlag = false;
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

    int32_t userWord = 0;
    int32_t ignoreGuid = 0; // objects with this guid are passed through
    int32_t resultKinds = 0;
    int32_t hitCount = 0;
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
    int32_t hitWords[2] = {0, 0};
    int32_t hitLeaf = 0;
    bool hitFlag = false;
    bool newHitFlag = false;
    int32_t spareWord = 0;
    RaytraceCallback* receiver = nullptr;
};
