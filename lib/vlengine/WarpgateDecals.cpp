// Warpgate sites and the per-frame search for objects crossing a gate's field.
#include "vlengine/WarpgateDecals.h"

#include "utils/InternedName.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <cmath>
#include <vector>

namespace {

// Keeps the gate sites by key and, for a gate near the camera, leaves decals where objects pass
// through its field. Update takes the camera position and hands each site to UpdateSite, which
// collects nearby sphere packs, keeps those in the crossing band, and traces a short ray through
// each to find the field surface and the ground below. The crossings nearest the camera then share
// the site's few timed slots. Those timers live in the site and carry over from frame to frame, so
// they set the decal rate.
WarpgateDecals* g_instance = nullptr;

// One object crossing a gate's field this frame.
struct Crossing {
    uint32_t decals = 0; // bit 0 the field decal, bit 1 the ground decal
    uintptr_t value = 0;
    InternedName fieldDecal;
    InternedName groundDecal;
    WorldRayHit fieldHit;
    WorldRayHit groundHit;
    float cameraDistanceSquared = 0.0f;
};

float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The horizontal band around the gate's ring and the shell at the edge of its field; both strict.
bool IsInCrossingBand(const Vector3d& gate, const Vector3d& object)
{
    const float dx = object.x - gate.x;
    const float dy = object.y - gate.y;
    const float horizontal = dx * dx + dy * dy;
    // The limits are squares: 10 to 30 units from the gate, with height ignored. An object 20
    // units east gives 400 and passes at whatever height it is.
    if (horizontal > 100.0f && horizontal < 900.0f)
        return true;
    const float full = DistanceSquared(object, gate);
    // 220 to 235 units, height included this time. At 225 units the square is 50625 and passes; at
    // exactly 235 it does not.
    return full > 48400.0f && full < 55225.0f;
}

} // namespace

WarpgateDecals* WarpgateDecals::Instance()
{
    return g_instance;
}

WarpgateDecals::WarpgateDecals(WorldEngine* engine, WorldHost* host) : m_engine(engine), m_host(host)
{
    // The first object built becomes the shared instance; a later one does not replace it, and its
    // destructor leaves the pointer alone.
    if (g_instance == nullptr)
        g_instance = this;
}

WarpgateDecals::~WarpgateDecals()
{
    Clear();
    if (g_instance == this)
        g_instance = nullptr;
}

void WarpgateDecals::Add(uint32_t key, const Vector3d& position)
{
    if (m_sites.count(key) != 0)
        return;
    auto site = std::make_unique<WarpgateDecalSite>();
    site->key = key;
    site->position = position;
    m_sites[key] = std::move(site);
}

void WarpgateDecals::Remove(uint32_t key)
{
    m_sites.erase(key);
}

void WarpgateDecals::Clear()
{
    m_sites.clear();
}

const WarpgateDecalSite* WarpgateDecals::Find(uint32_t key) const
{
    const auto found = m_sites.find(key);
    // The map owns the site, so the pointer is good until Remove or Clear drops it.
    return found != m_sites.end() ? found->second.get() : nullptr;
}

bool WarpgateDecals::IsNearWarpgate(const Vector3d& point) const
{
    for (const auto& entry : m_sites) {
        const float dx = point.x - entry.second->position.x;
        const float dy = point.y - entry.second->position.y;
        if (dx * dx + dy * dy < kFieldRadius * kFieldRadius)
            return true;
    }
    return false;
}

void WarpgateDecals::Update(float dt)
{
    // UpdateSite uses m_engine without a check of its own and relies on this one.
    if (m_engine == nullptr || m_host == nullptr || !m_host->IsEngineFeatureEnabled(kFeatureBit))
        return;
    Vector3d camera;
    m_engine->GetCameraPosition(camera);
    for (auto& entry : m_sites)
        UpdateSite(*entry.second, dt, camera);
}

void WarpgateDecals::UpdateSite(WarpgateDecalSite& site, float dt, const Vector3d& camera)
{
    const int32_t renderCount = m_engine->GetMeshRenderCount();
    // This and the returns below come before the timers are touched, so a skipped frame does not
    // advance them.
    if (renderCount == 0 || renderCount == 3 || renderCount == 6)
        return;
    if (DistanceSquared(site.position, camera) > kCameraRange * kCameraRange)
        return;
    const int32_t view = m_engine->ClassifySphereInView(site.position, kFieldRadius);
    if (view != 1 && view != 2)
        return;

    std::vector<WorldSpherePack> found;
    m_engine->QuerySpherePacks(site.position, kFieldRadius, 3, found);
    std::vector<Crossing> crossings;
    for (const WorldSpherePack& pack : found) {
        if (!IsInCrossingBand(site.position, pack.centre))
            continue;
        const Vector3d towards = pack.centre - site.position;
        const float length = towards.Length();
        const Vector3d d = length > 0.0f ? towards.Scaled(1.0f / length) : Vector3d();
        const float r = pack.radius;
        // The ray runs from the object's far side to its near side along the line from the gate,
        // so a hit lies within the object's sphere. With the gate at the origin and a radius 1
        // object at x 225, it goes from 226 to 224.
        Vector3d from = pack.centre + d.Scaled(r);
        Vector3d to = pack.centre - d.Scaled(r);
        Crossing crossing;
        crossing.value = pack.value;
        if (r < 1.5f) {
            crossing.fieldDecal = InternedName("decal_warpgate_pass");
            crossing.groundDecal = InternedName("decal_warpgate_ground");
        } else {
            // Both ends rise by the same amount, so the ray keeps its direction; a radius of 4
            // lifts it by 2.
            from.z += r * 0.5f;
            to.z += r * 0.5f;
            crossing.fieldDecal = InternedName("decal_warpgate_pass_large");
            crossing.groundDecal = InternedName("decal_warpgate_ground_large");
        }
        // Without a hit on the field surface the object is dropped and takes no slot.
        if (!m_engine->RaytraceHit(from, to, 0, 0x10002, crossing.fieldHit) ||
            crossing.fieldHit.surfaceType != kFieldSurface)
            continue;
        const Vector3d below{crossing.fieldHit.point.x, crossing.fieldHit.point.y,
                             crossing.fieldHit.point.z - 4.0f};
        crossing.decals = 1;
        // The ground decal is optional: no hit within 4 units below, or another hit on the field,
        // leaves just the field decal.
        if (m_engine->RaytraceHit(crossing.fieldHit.point, below, 0, 3, crossing.groundHit) &&
            crossing.groundHit.surfaceType != kFieldSurface)
            crossing.decals |= 2;
        crossing.cameraDistanceSquared = DistanceSquared(pack.centre, camera);
        crossings.push_back(crossing);
    }

    // The nearest crossings to the camera take the slots in order; of equal distances the earlier one.
    std::vector<bool> taken(crossings.size(), false);
    for (int slot = 0; slot < kSlots; ++slot) {
        int nearest = -1;
        for (size_t i = 0; i < crossings.size(); ++i)
            if (!taken[i] && (nearest < 0 || crossings[i].cameraDistanceSquared <
                                                 crossings[size_t(nearest)].cameraDistanceSquared))
                nearest = int(i);
        if (nearest < 0)
            break;
        taken[size_t(nearest)] = true;
        const Crossing& crossing = crossings[size_t(nearest)];
        // The timer belongs to the slot, not the object, and stands still while no crossing fills
        // the slot. The different starting values keep the four slots from firing together.
        site.timers[slot] += dt;
        if (site.timers[slot] <= kInterval)
            continue;
        // Subtracting keeps the overshoot, so the average rate holds: 0.09 plus a dt of 0.03 gives
        // 0.12, a decal is placed and 0.02 remains.
        site.timers[slot] -= kInterval;
        if (crossing.decals & 1)
            m_engine->PlaceDecal(crossing.fieldDecal, crossing.fieldHit);
        if (crossing.decals & 2)
            m_engine->PlaceDecal(crossing.groundDecal, crossing.groundHit);
    }
}
