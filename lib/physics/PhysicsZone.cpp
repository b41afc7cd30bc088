// The collision zone wrapper over the engine services.
#include "physics/PhysicsZone.h"

#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsPools.h"

// Wraps one engine collision zone in a pooled record and passes the simulation's calls on to the
// engine services. Take binds the record to the services, and the region setters go through
// MakeZone, which creates the engine zone on first use; calls that need the zone do nothing or
// answer empty until then. Acquire and ReAcquire remember the point they gathered at, and this
// point plus the region corners gives the gathered box. Give ends the use of a record: the engine
// zone is released before the record returns to the pool.
PhysicsZone* PhysicsZone::Take(PhysicsEngineServices* engine)
{
    PhysicsZone* zone = PhysicsPools::Get().zones.Take();
    if (zone)
        zone->m_engine = engine;
    return zone;
}

void PhysicsZone::Give(PhysicsZone* zone)
{
    if (!zone)
        return;
    zone->Release();
    PhysicsPools::Get().zones.Give(zone);
}

int32_t PhysicsZone::StateFlags(bool optionA, bool optionB)
{
    // Option a decides the water bit: 15 gives 0x8F, which holds kGatherWater (0x08), while 7
    // gives 0x87, which does not.
    return 0x80 + (optionA ? 15 : 7) + (optionB ? 0x40 : 0);
}

bool PhysicsZone::MakeZone()
{
    if (!m_zone && m_engine)
        m_zone = m_engine->CreateCollisionZone();
    return m_zone != nullptr;
}

void PhysicsZone::SetRegionSize(float size, bool optionA, bool optionB)
{
    if (!MakeZone())
        return;
    m_engine->SetAcquireRegion(m_zone, size);
    // The size is half an edge: size 5 gathered at x = 100 covers 95 to 105.
    m_regionMinimum = {-size, -size, -size};
    m_regionMaximum = {size, size, size};
    SetState(StateFlags(optionA, optionB));
}

void PhysicsZone::SetRegion(const Vector3d& minimum, const Vector3d& maximum, float value1, float value2,
                            bool optionA, bool optionB)
{
    if (!MakeZone())
        return;
    m_engine->SetAcquireRegion(m_zone, minimum, maximum, value1, value2);
    m_regionMinimum = minimum;
    m_regionMaximum = maximum;
    SetState(StateFlags(optionA, optionB));
}

void PhysicsZone::SetState(int32_t state)
{
    if (m_zone == nullptr || m_engine == nullptr)
        return;
    m_engine->SetCollisionZoneState(m_zone, state);
    m_state = state;
}

void PhysicsZone::GetGatheredBox(Vector3d& minimum, Vector3d& maximum) const
{
    minimum = m_gatheredAt + m_regionMinimum;
    maximum = m_gatheredAt + m_regionMaximum;
}

void PhysicsZone::Clear()
{
    if (m_zone)
        m_engine->ClearCollisionZone(m_zone);
}

bool PhysicsZone::Acquire(const Vector3d& point)
{
    // A failed gather leaves m_gatheredAt alone, so GetGatheredBox keeps describing the last one
    // that succeeded.
    if (!m_zone || !m_engine->AcquireCollisionZone(m_zone, point))
        return false;
    m_gatheredAt = point;
    return true;
}

void PhysicsZone::ReAcquire(const Vector3d& point)
{
    if (!m_zone)
        return;
    m_engine->ReAcquireCollisionZone(m_zone, point);
    m_gatheredAt = point;
}

void PhysicsZone::Render()
{
    if (m_zone)
        m_engine->RenderCollisionZone(m_zone);
}

bool PhysicsZone::IsDirty()
{
    return m_zone && m_engine->IsCollisionZoneDirty(m_zone);
}

const Vector3d& PhysicsZone::GetLastQueryLocation()
{
    // Without a zone the answer kept from the last call is returned.
    if (m_zone)
        m_lastQuery = m_engine->GetLastQueryLocation(m_zone);
    return m_lastQuery;
}

const ZoneCylinder* PhysicsZone::GetCylinders(int32_t& count)
{
    count = 0;
    return m_zone ? m_engine->GetCylinders(m_zone, count) : nullptr;
}

const ZoneSphere* PhysicsZone::GetSpheres(int32_t& count)
{
    count = 0;
    return m_zone ? m_engine->GetSpheres(m_zone, count) : nullptr;
}

const ZoneBox* PhysicsZone::GetOBBs(int32_t& count)
{
    count = 0;
    return m_zone ? m_engine->GetOBBs(m_zone, count) : nullptr;
}

const CollisionTri* PhysicsZone::GetWorld(int32_t& count)
{
    count = 0;
    return m_zone ? m_engine->GetWorld(m_zone, count) : nullptr;
}

void PhysicsZone::UpdateGroundZ(bool withSurface)
{
    if (!m_zone)
        return;
    groundHeight = withSurface ? m_engine->GetGroundZ(m_zone, cachedPoint, surface, queryKey)
                               : m_engine->GetGroundZ(m_zone, cachedPoint);
}

void PhysicsZone::SetWaterOffset(float offset)
{
    if (!m_zone)
        return;
    m_engine->SetWaterOffset(m_zone, offset);
    m_waterOffset = offset;
}

void PhysicsZone::Release()
{
    if (m_zone && m_engine)
        m_engine->ReleaseCollisionZone(m_zone);
    // Clearing the handle makes a second Release harmless and lets the next region setter create a
    // new zone, as m_engine stays.
    m_zone = nullptr;
    m_state = 0;
    m_waterOffset = 0.0f;
}
