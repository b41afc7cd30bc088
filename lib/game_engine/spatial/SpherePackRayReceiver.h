// The receiver of the sphere-pack factory's ray walk and sphere query.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

struct EngineHandle;

// Every operation does nothing by default; receivers override the ones their walk calls.
class SpherePackRayReceiver {
public:
    virtual ~SpherePackRayReceiver() = default;
    // A sphere pack whose sphere meets the query sphere (centre, radius), with a kind word (2).
    virtual void OnSpherePackInSphere(const Vector3d& centre, float radius, EngineHandle* spherePack,
                                      int32_t kind)
    {
        (void)centre;
        (void)radius;
        (void)spherePack;
        (void)kind;
    }
    // A sphere pack that the ray (start, unit direction, length) meets at hitPoint.
    virtual void OnSpherePackHit(const Vector3d& start, const Vector3d& direction, float length,
                                 const Vector3d& hitPoint, EngineHandle* spherePack)
    {
        (void)start;
        (void)direction;
        (void)length;
        (void)hitPoint;
        (void)spherePack;
    }
};
