// The effect collision world and its registrations.
#include "game_engine/effects/EffectCollisionSet.h"

#include "game_engine/effects/Effect.h"
#include "game_engine/spatial/FastPhysics.h"
#include "game_engine/spatial/FastPhysicsObject.h"

// Ties effect instances to bodies in one physics world through a fixed array of slots. Register
// fills the first empty slot and Unregister leaves a hole for reuse, so a free slot can lie
// between used ones. On destruction the instances still registered lose their body and set
// pointers before the world is released.
EffectCollisionSet::EffectCollisionSet() : m_world(FastPhysics::Create(false, 5))
{
    if (m_world) {
        m_world->SetZoneSizeLimits({1.0f, 1.0f, 1.0f}, {10.0f, 10.0f, 10.0f});
        m_world->SetMaxTriangles(64);
    }
}

EffectCollisionSet::~EffectCollisionSet()
{
    for (Effect*& slot : m_slots)
        if (slot) {
            if (slot->body)
                slot->body->Release();
            slot->body = nullptr;
            slot->collisionSet = nullptr;
            slot = nullptr;
        }
    if (m_world)
        m_world->Release();
}

bool EffectCollisionSet::Holds(const Effect& instance) const
{
    for (const Effect* slot : m_slots)
        if (slot == &instance)
            return true;
    return false;
}

bool EffectCollisionSet::Register(Effect& instance)
{
    // A second registration would take another slot and replace the instance's body pointer while
    // the first body still exists.
    if (m_count >= kSlots || Holds(instance))
        return false;
    for (Effect*& slot : m_slots) {
        if (slot)
            continue;
        slot = &instance;
        ++m_count;
        FastPhysicsObject* body = m_world ? m_world->CreateObject() : nullptr;
        if (body) {
            body->SetZoneOption80(true);
            body->SetCollidesWithBodies(false);
            body->SetRadius(0.05f);
        }
        instance.body = body;
        return true;
    }
    return false;
}

void EffectCollisionSet::Unregister(Effect& instance)
{
    for (Effect*& slot : m_slots) {
        if (slot != &instance)
            continue;
        // Reached only for the instance's own slot; an instance that is not registered keeps its
        // body pointer untouched.
        if (instance.body)
            instance.body->Release();
        instance.body = nullptr;
        slot = nullptr;
        --m_count;
        return;
    }
}

void EffectCollisionSet::Step(float frameTime)
{
    if (m_world)
        m_world->Step(frameTime);
}
