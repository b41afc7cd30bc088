// Ray queries of the game over the engine's ray-query factory.
#include "vlclient/game/RaytraceQueries.h"

#include "game_engine/core/Matrix.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/RaytraceTask.h"

namespace {

// Passes ray queries on to the engine's factory and works out the geometry of a finished hit. The
// normal is built on the world-space triangle, so both share the same transforms. Vectors shorter
// than this length become zero instead of being divided by almost nothing.
constexpr float kShortestNormal = 0.000001f;

void Normalize(const Vector3d& v, Vector3d& out)
{
    const float length = v.Length();
    if (length < kShortestNormal) {
        out = {};
        return;
    }
    out = {v.x / length, v.y / length, v.z / length};
}

} // namespace

void ProcessRaytraces()
{
    if (RaytraceFactory* rays = RaytraceFactory::Get())
        rays->Process();
}

bool SubmitRaytrace(const Vector3d& start, const Vector3d& end, RaytraceCallback* requester, int32_t owner,
                    int32_t value, int32_t queueKind, int32_t flags)
{
    RaytraceFactory* rays = RaytraceFactory::Get();
    if (rays == nullptr || queueKind < RaytraceFactory::kLow || queueKind > RaytraceFactory::kHigh)
        return false;
    // The value goes before the owner here, the reverse of this function's own parameters; both
    // are int32_t, so the compiler would not notice a swap.
    return rays->Queue(start, end, requester, value, owner, queueKind, flags);
}

bool CancelRaytraces(RaytraceCallback* requester)
{
    if (RaytraceFactory* rays = RaytraceFactory::Get())
        rays->Cancel(requester);
    return true;
}

void GetRaytraceHitTriangle(const RaytraceTask& task, Vector3d& p1, Vector3d& p2, Vector3d& p3)
{
    Vector3d* const out[3] = {&p1, &p2, &p3};
    for (int i = 0; i < 3; ++i) {
        Vector3d vertex = task.hitTriangle[i];
        if (task.hitTransform != nullptr) {
            // The inner transform counts only together with a world transform and must come first.
            if (task.hitInstanceTransform != nullptr) {
                Vector3d inner;
                task.hitInstanceTransform->TransformPoint(vertex, inner);
                vertex = inner;
            }
            task.hitTransform->TransformPoint(vertex, *out[i]);
        } else {
            *out[i] = vertex;
        }
    }
}

void GetRaytraceHitNormal(const RaytraceTask& task, Vector3d& normal)
{
    // A sphere hit without a hit object falls through to the triangle.
    if ((task.resultKinds & kResultSpherePackHit) != 0 && task.hitObject != nullptr) {
        Normalize(task.hitPoint - task.hitObjectPosition, normal);
        return;
    }
    Vector3d p1, p2, p3;
    GetRaytraceHitTriangle(task, p1, p2, p3);
    const Vector3d a = p2 - p1;
    const Vector3d b = p3 - p2;
    // The vertex order sets the direction: (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0) and
    // (-1,1,0) and the normal (0,0,1). A triangle collapsed to a line gives zero.
    Normalize({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}, normal);
}
