// The game's way into the engine's queued ray queries: queueing, running and withdrawing them, and the
// world-space triangle and normal of a finished query's hit.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class RaytraceCallback;
struct RaytraceTask;

// Runs the queued ray queries now, with the queues' per-frame budgets; each requester hears of its ray
// through its callback. Nothing without the engine's ray-query service.
void ProcessRaytraces();
// Queues one query from start to end in queue 0, 1 or 2 (low, normal, high), which is recorded in the
// requester. False when the queue kind is none of these, the queue is full or there is no ray-query service.
// The user value comes back in the finished task; objects with the owner's guid are passed through.
bool SubmitRaytrace(const Vector3d& start, const Vector3d& end, RaytraceCallback* requester, int32_t owner,
                    int32_t value, int32_t queueKind, int32_t flags);
// Withdraws every query of the requester that is still waiting. Always true.
bool CancelRaytraces(RaytraceCallback* requester);

// The hit triangle in world space: each vertex through the inner transform when there is one, then the world
// transform; as stored when the task has no world transform.
void GetRaytraceHitTriangle(const RaytraceTask& task, Vector3d& p1, Vector3d& p2, Vector3d& p3);
// The unit normal of the hit: from the sphere's centre to the hit point for a sphere hit, else of the
// world-space triangle, (P2 - P1) x (P3 - P2). Zero when the vector is shorter than 0.000001.
void GetRaytraceHitNormal(const RaytraceTask& task, Vector3d& normal);
