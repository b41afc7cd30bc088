// Listener records: line-of-sight results, timers and positions.
#include "game_engine/spatial/SearchMessenger.h"

#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackMessage.h"
#include "game_engine/spatial/SpherePackSystem.h"

// Keeps a listener's line-of-sight outcome, its timers and its identity, and turns finished rays
// and run-out timers into messages posted through SpherePackSystem. Timers are examined only when
// SetTimer or CheckTimers runs, and the kTimersPending bit must stay in step with the occupied
// slots. CancelRaytrace has to come before Clear if a queued ray is to be dropped, as it does
// nothing once raytraceTarget is null.
void SearchMessenger::OnRaytraceDone(bool, RaytraceTask& task)
{
    SpherePack* target = raytraceTarget;
    SpherePackSystem* system = SpherePackSystem::Get();
    if (!target || !system)
        return;
    // The ray must hit the target itself. For target 12, a hit on 12 is clear, while a hit on 30
    // or no hit at all is blocked.
    const bool reached = task.hitFlag && task.hitGuid == target->guid;
    SpherePackContext context;
    target->GetContext(context);
    system->Post(this, reached ? kLineOfSightClear : kLineOfSightBlocked, &context, task.hitGuid);
    // Not queued again from here: the ray queue would reach it again in the same pass, as often as its
    // budget allows.
    raytraceFlags = task.traceFlags;
    raytraceDue = true;
}

bool SearchMessenger::SetTimer(int32_t id, float delay)
{
    // Id 0 marks a free slot, so it cannot name a timer.
    if (id == 0)
        return false;
    SpherePackSystem* system = SpherePackSystem::Get();
    const float now = SpherePackSystem::Now();
    // Every slot is searched for the id before one is taken, so an id never fills two slots. A
    // restart only moves the expiry and posts nothing.
    for (Timer& timer : timers)
        if (timer.id == id) {
            timer.expiry = now + delay;
            return true;
        }
    for (Timer& timer : timers) {
        if (timer.id != 0 && timer.expiry > now)
            continue;
        // A run-out timer that no check has reported yet would be lost with its slot, so its
        // message goes out first.
        if (timer.id != 0 && (flags & kReportTimers) && system)
            system->Post(this, kSpherePackTimer, nullptr, timer.id);
        timer.id = id;
        timer.expiry = now + delay;
        state |= kTimersPending;
        return true;
    }
    return false;
}

void SearchMessenger::CancelTimer(int32_t id)
{
    if (id == 0 || !(state & kTimersPending))
        return;
    // The walk goes on past a match, because the pending bit may drop only when no slot is in use.
    bool occupied = false;
    for (Timer& timer : timers) {
        if (timer.id == id)
            timer.id = 0;
        occupied |= timer.id != 0;
    }
    if (!occupied)
        state &= ~kTimersPending;
}

void SearchMessenger::CheckTimers()
{
    SpherePackSystem* system = SpherePackSystem::Get();
    const float now = SpherePackSystem::Now();
    bool occupied = false;
    for (Timer& timer : timers) {
        if (timer.id != 0 && timer.expiry <= now) {
            // The slot is freed as the timer fires, so it reports once; set at 10 with delay 2, it
            // fires at the first check from 12 on.
            const int32_t id = timer.id;
            timer.id = 0;
            if (system)
                system->Post(this, kSpherePackTimer, nullptr, id);
        }
        occupied |= timer.id != 0;
    }
    if (!occupied)
        state &= ~kTimersPending;
}

bool SearchMessenger::CancelRaytrace()
{
    if (!raytraceTarget)
        return false;
    if (RaytraceFactory* rays = RaytraceFactory::Get())
        rays->Cancel(this);
    raytraceTarget = nullptr;
    raytraceDue = false;
    return true;
}

const Vector3d* SearchMessenger::GetPosition() const
{
    if (positionSource)
        return &positionSource->position;
    return spherePack ? &spherePack->position : nullptr;
}

// The preference is the reverse of GetPosition's: the sphere pack wins here, positionSource there.
// With both set, guid and position can come from different objects.
int32_t SearchMessenger::GetOwnGuid() const
{
    if (spherePack)
        return spherePack->guid;
    return positionSource ? positionSource->guid : 0;
}

void SearchMessenger::Clear()
{
    spherePack = nullptr;
    positionSource = nullptr;
    listener = nullptr;
    flags = 0;
    state = 0;
    listenerMask = 0;
    typeFlags = 0;
    globalReference = nullptr;
    rangeSearch = nullptr;
    raytraceTarget = nullptr;
    raytraceStartOffset = {};
    raytraceEndOffset = {};
    raytraceFlags = 0;
    raytraceDue = false;
    for (Timer& timer : timers)
        timer = {};
}
