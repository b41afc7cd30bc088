// The splash test of the local player's exploding projectiles: line-of-sight rays from the explosion to test
// points of every object within reach, and the exposed parts of each reported to the server.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/CollisionSweep.h"

#include <cstdint>
#include <memory>
#include <vector>

class ClientGameObject;
class GameObject;
class Projectile;

// The game controller makes one and calls Test on the detonation of each of the local player's splash
// projectiles. The rays run in the projectile's collision world and are answered later; once every ray of a
// detonation is in, the objects with an exposed part go to the server and the projectile is removed.
class SplashHitTester {
public:
    // The exposed-part flags of a hit record, one per test point.
    enum PartFlag : uint32_t {
        kPartUpper = 0x10000000,
        kPartLower = 0x1000000,
        kPartFirstSide = 0x10000,
        kPartSecondSide = 0x100000,
        kPartFifth = 0x1000,
    };
    // The sphere-pack types a detonation reaches, and what its rays are tested against (terrain, objects'
    // faces, sphere packs).
    static constexpr uint32_t kCandidateTypeMask = 0x12013;
    static constexpr uint32_t kRayFlags = 7;

    SplashHitTester();
    // Withdraws every ray still out.
    virtual ~SplashHitTester();
    SplashHitTester(const SplashHitTester&) = delete;
    SplashHitTester& operator=(const SplashHitTester&) = delete;

    // Starts the test of a detonation at the point (raised by 0.1) against the object hit directly (null:
    // none). With nothing in reach the projectile is removed at once and nothing is sent.
    virtual void Test(Projectile* projectile, const Vector3d& point, GameObject* directHit);

    // The detonations whose rays are still out.
    size_t PendingCount() const { return m_pending.size(); }

private:
    class TraceRequest;
    struct PendingTest;

    // One ray of a pending test is done: the target's record gains the ray's part when the ray reached it.
    void OnTraceResult(TraceRequest& request, bool hit, const ContactRecord& record);
    // Whether the object of the guid stops the request's ray.
    bool BlocksRay(uint16_t objectGuid, const TraceRequest& request);
    // The rays of one candidate; the number queued.
    int32_t QueueRays(PendingTest& test, ClientGameObject& candidate, GameObject& generic);
    bool QueueRay(PendingTest& test, uint16_t targetGuid, uint32_t part, const Vector3d& to);
    // The records with an exposed part go to the server, then the projectile is removed.
    void Finish(PendingTest& test);
    // The projectile of the test while it is still the manager's; null once deleted.
    Projectile* Resolve(const PendingTest& test) const;
    // Takes the test off the pending list; its rays still out are withdrawn and it is freed at the next
    // entry.
    void Retire(PendingTest& test);

    std::vector<std::unique_ptr<PendingTest>> m_pending;
    // Tests done from inside one of their own ray results, freed at the next entry.
    std::vector<std::unique_ptr<PendingTest>> m_retired;
};

// The projectile leaves the world at once with its children, marked finished and detonated.
void RemoveDetonatedProjectile(Projectile& projectile);
