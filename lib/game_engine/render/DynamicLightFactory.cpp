// Dynamic lights: the two pools, posting, ageing and the per-frame choice of the nearest seven.
#include "game_engine/render/DynamicLightFactory.h"

#include "game_engine/render/Light.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TimeOfDay.h"

#include <vector>

// Keeps lights placed in the world and picks the nearest ones for the device each frame. Records
// are drawn from two pools through Place and go back through Retire, which uses the record's
// persistent flag to find the right pool. Between updates callers post persistent lights; Update
// then ages the candidates, lets Consider build the selection, and hands it to the renderer. The
// posted list holds bare pointers and lasts for one update only.
DynamicLightFactory::DynamicLightFactory()
{
    m_timed.Init(kTimedLights);
    m_persistent.Init(kPersistentLights);
    m_timeOfDay = new TimeOfDay;
}

DynamicLightFactory::~DynamicLightFactory()
{
    delete m_timeOfDay;
    m_timed.Destroy();
    m_persistent.Destroy();
}

DynamicLight* DynamicLightFactory::Place(ObjectPool<DynamicLight>& pool, Light* light,
                                         const Vector3d& position, float lifetime, bool persistent)
{
    DynamicLight* record = pool.Acquire();
    if (!record)
        return nullptr;
    // Pool records are reused, so every field is set again here; otherwise a light could start
    // with the age, state or transform of the previous one.
    record->persistent = persistent ? 1 : 0;
    record->state = 0;
    record->age = 0.0f;
    record->lifetime = lifetime;
    record->intensity = 1.0f;
    record->transform.SetIdentity();
    record->SetPosition(position);
    record->reserved = 0;
    record->light = light;
    record->handle = {record, EHT_DYNAMIC_LIGHT};
    return record;
}

DynamicLight* DynamicLightFactory::CreateDynamicLight(InternedName lightName, const Vector3d& position)
{
    LightFactory* lights = LightFactory::Get();
    Light* light = lights ? lights->GetLight(lightName, false) : nullptr;
    return light ? Place(m_persistent, light, position, DynamicLight::kPersistentLifetime, true) : nullptr;
}

DynamicLight* DynamicLightFactory::CreateDynamicLightFromHandle(const EngineHandle* lightHandle,
                                                                const Vector3d& position)
{
    // The handle must be checked before its object is cast to a Light.
    if (!Light::IsValidHandle(lightHandle))
        return nullptr;
    return Place(m_persistent, static_cast<Light*>(lightHandle->object), position,
                 DynamicLight::kPersistentLifetime, true);
}

bool DynamicLightFactory::CreateTimedLight(const EngineHandle* lightHandle, const Vector3d& position,
                                           float lifetime)
{
    if (!Light::IsValidHandle(lightHandle))
        return false;
    return Place(m_timed, static_cast<Light*>(lightHandle->object), position, lifetime, false) != nullptr;
}

// Emptying the handle marks the record as retired: ReleaseDynamicLight compares it with the
// record's own address and ignores a second release.
void DynamicLightFactory::Retire(DynamicLight* light)
{
    light->handle.object = nullptr;
    light->light = nullptr;
    light->reserved = 0;
    (light->persistent ? m_persistent : m_timed).Release(light);
}

void DynamicLightFactory::ReleaseDynamicLight(DynamicLight* light, float fadeTime)
{
    // A record already back in its pool has an empty handle; giving it back twice would break the pool.
    if (!light || light->handle.object != light)
        return;
    if (!light->persistent && fadeTime != 0.0f) {
        light->state |= DynamicLight::kFadingOut;
        // The fade is expressed as a new end of life: at age 3 with a fade of 2 the lifetime
        // becomes 5, and Update retires the record once its age has passed that. Calling again
        // with a fade counts from the age at that moment.
        light->lifetime = light->age + fadeTime;
        return;
    }
    Retire(light);
}

void DynamicLightFactory::Clear()
{
    // Collected first: a retired record leaves the in-use chain being walked.
    std::vector<DynamicLight*> inUse;
    for (ObjectPool<DynamicLight>* pool : {&m_timed, &m_persistent}) {
        const int32_t count = pool->GetInUse();
        pool->BeginWalk();
        for (int32_t i = 0; i < count; ++i)
            inUse.push_back(pool->GetNext());
    }
    for (DynamicLight* light : inUse)
        Retire(light);
    m_postedCount = 0;
    m_selectedCount = 0;
    m_sentCount = 0;
}

void DynamicLightFactory::PostDynamicLight(DynamicLight* light)
{
    if (light && m_postedCount < kMaxPosted)
        m_posted[m_postedCount++] = light;
}

void DynamicLightFactory::Consider(DynamicLight* record, float dt)
{
    // The test comes before the ageing, so a light is still a candidate in the update that carries
    // it past its lifetime. With lifetime 0 it takes part in one update, and the next one with a
    // positive dt behind it retires it.
    if (record->age > record->lifetime) {
        Retire(record);
        return;
    }
    record->age += dt;
    if (!record->light)
        return;
    const Vector3d offset = record->GetPosition() - m_camera;
    // The squared distance is enough, since distances are only compared with each other.
    const float distance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
    if (m_selectedCount < kMaxSelected) {
        m_selected[m_selectedCount] = record;
        m_distances[m_selectedCount] = distance;
        // The largest starts at -1 each frame, below any squared distance, so the first candidate
        // sets it.
        if (distance > m_largest) {
            m_largest = distance;
            m_largestIndex = m_selectedCount;
        }
        ++m_selectedCount;
        return;
    }
    // The farthest of the seven makes room for a nearer candidate.
    if (!(distance < m_largest))
        return;
    m_selected[m_largestIndex] = record;
    m_distances[m_largestIndex] = distance;
    // The replaced entry was the maximum, so a new one must be searched for. With 1, 4, 9, 16, 25,
    // 36 and 49 held, a candidate at 30 replaces 49 and the largest becomes 36.
    m_largest = m_distances[0];
    m_largestIndex = 0;
    for (int i = 1; i < kMaxSelected; ++i)
        if (m_distances[i] > m_largest) {
            m_largest = m_distances[i];
            m_largestIndex = i;
        }
}

void DynamicLightFactory::Update(float dt)
{
    m_selectedCount = 0;
    m_largest = -1.0f;
    m_largestIndex = 0;
    RenderCore* core = RenderCore::Get();
    // Without a renderer the lights are still aged and retired; only the sending is skipped.
    m_camera = core ? core->GetCameraOrigin() : Vector3d{};

    const int32_t timed = m_timed.GetInUse();
    m_timed.BeginWalk();
    for (int32_t i = 0; i < timed; ++i)
        Consider(m_timed.GetNext(), dt);
    // Timed lights were walked already: a posted one would be aged and counted twice, or retired twice.
    for (int i = 0; i < m_postedCount; ++i)
        if (m_posted[i]->persistent)
            Consider(m_posted[i], dt);
    m_postedCount = 0;

    m_sentCount = m_selectedCount;
    if (!core)
        return;
    for (int slot = 1; slot <= kMaxSelected; ++slot) {
        if (slot <= m_selectedCount) {
            DynamicLight* record = m_selected[slot - 1];
            // Several records may share one Light, so the record's own intensity is written into
            // it immediately before that record is sent.
            record->light->intensity = record->intensity;
            core->SetLocalLight(uint32_t(slot), record->light, record->transform);
        } else {
            // Slots left over are switched off, or lights from an earlier frame would stay on:
            // with three selected, slots 1 to 3 are set and 4 to 7 disabled.
            core->DisableLight(uint32_t(slot));
        }
    }
}
