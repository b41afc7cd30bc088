// A listener record of the sphere-pack system: whom it tells, what it hears about, its range search, its
// line-of-sight ray and its timers.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/RaytraceTask.h"

#include <cstdint>

struct RangeSearch;
class SpherePack;
class SpherePackListener;
struct SearchMessengerReference;

// Records live in the system's listener pool, from the setting of a listener to its release (or the
// system's reset). As a ray receiver it gets the results of its line-of-sight rays, which it queues again
// until they are cancelled or the target goes away.
class SearchMessenger : public RaytraceCallback {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Searchmessenger;
    static constexpr int32_t kTimerCount = 32;

    enum Flags : uint32_t {
        kReportRange = 0x01,  // range changes: messages 0, 1 and 2
        kGlobal = 0x02,       // appearances and releases of every wanted sphere pack: messages 5 and 6
        kReportTimers = 0x08, // expired timers: message 8
    };
    enum State : uint32_t {
        kTimersPending = 0x01, // at least one timer slot is occupied
    };

    // A timer slot; id 0 marks a free slot.
    struct Timer {
        float expiry = 0.0f; // seconds of the renderer's clock
        int32_t id = 0;
    };

    // Queues message 3 (the target's guid was hit) or 4 with the target's context and the guid hit; the
    // system's next update sends the ray again with the same trace flags. Nothing without a target.
    void OnRaytraceDone(bool hit, RaytraceTask& task) override;

    // Starts or restarts the timer of that id (not 0) to expire after delay seconds. A new id takes the first
    // free or expired slot; an expired timer it replaces is reported first when the record reports timers.
    // False when all 32 slots hold pending timers.
    bool SetTimer(int32_t id, float delay);
    // Empties the slot of that id.
    void CancelTimer(int32_t id);
    // Empties every slot whose timer has expired, queueing message 8 with its id for each.
    void CheckTimers();
    // Stops the line-of-sight ray; true when one was running.
    bool CancelRaytrace();
    // Where rays start and centre-less searches are centred: the position source's position, else the sphere
    // pack's; null when the record has neither.
    const Vector3d* GetPosition() const;
    // The guid a ray from this record passes through: that of its sphere pack or position source, else 0.
    int32_t GetOwnGuid() const;

    // Back to the state of a free record: no links, no flags, no timers.
    void Clear();

    SpherePack* spherePack = nullptr;     // the sphere pack the record belongs to, or null
    SpherePack* positionSource = nullptr; // for a record without sphere pack: whose position it takes
    SpherePackListener* listener = nullptr;
    uint32_t flags = 0;
    uint32_t state = 0;
    uint32_t listenerMask = 0; // the type flags this listener wants to hear about
    uint32_t typeFlags = 0;    // what this listener's sphere pack is
    SearchMessengerReference* globalReference = nullptr;
    RangeSearch* rangeSearch = nullptr;
    SpherePack* raytraceTarget = nullptr;
    Vector3d raytraceStartOffset;
    Vector3d raytraceEndOffset;
    int32_t raytraceFlags = 0; // the trace flags of the running ray
    bool raytraceDue = false;  // its result came: the next update sends it again
    Timer timers[kTimerCount];
    bool inUse = false; // taken from the system's pool and not given back
};
