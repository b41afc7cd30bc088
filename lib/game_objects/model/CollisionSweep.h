// The game session's collision sweeps as flying objects use them: the contact record of a result, the
// receiver of results, the collision world that runs sweeps, and the contact normal of a record.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

// What a sweep found. The game session fills it from the engine's ray query; a flying object copies it whole.
struct ContactRecord {
    // Bit of surfaceFlags: the contact is on water.
    static constexpr uint32_t kSurfaceWater = 0x8;

    uint32_t surfaceFlags = 0;
    Vector3d point;
    // The object hit; 0 for none.
    uint16_t hitGuid = 0;
    // A hit on a contact sphere carries its centre; otherwise the triangle hit gives the normal.
    bool hasSphereCenter = false;
    Vector3d sphereCenter;
    Vector3d triangle[3];
};

// Receives the results of the sweeps it started.
class CollisionSweepReceiver {
public:
    virtual ~CollisionSweepReceiver() = default;

    // The one result of a sweep, delivered some time after it started.
    virtual void OnSweepResult(bool hit, const ContactRecord& record) = 0;
    // Asked while the sweep runs: whether the object of that guid may be hit.
    virtual bool AcceptsObject(uint16_t guid) = 0;
};

// The world in which sweeps run. The game session hands it to the objects it spawns; tests hold sweeps in a
// fake and deliver their results on demand.
class CollisionWorld {
public:
    // Collision groups and query flags that flying objects pass.
    static constexpr int32_t kGroupRemote = 1;
    static constexpr int32_t kGroupLocal = 2;
    static constexpr uint32_t kQueryFinal = 15;
    static constexpr uint32_t kQueryFlight = 0x1000F;

    virtual ~CollisionWorld() = default;

    // Starts a sweep from one point to another for the receiver, ignoring the excluded guid; true when the
    // world accepted it. The result arrives later, once, through the receiver.
    virtual bool StartCollisionSweep(const Vector3d& from, const Vector3d& to,
                                     CollisionSweepReceiver* receiver, uint16_t excludedGuid, int32_t group,
                                     uint32_t queryFlags) = 0;
    // Withdraws the receiver's outstanding sweep: no result arrives afterwards.
    virtual void CancelCollisionSweep(CollisionSweepReceiver* receiver) = 0;
};

// The unit contact normal: from the sphere centre to the contact point when the record has a centre,
// otherwise the unit normal of the triangle hit; zero when that is shorter than 1e-6.
Vector3d GetContactNormal(const ContactRecord& record);
