// The physics world the colliding effect instances bounce in, and the instances registered with it.
#pragma once

#include <cstdint>

class Effect;
class FastPhysics;

// One per effect system: a world without world zone on a 32 x 32 grid, with small zones, and up to 64
// registered instances.
class EffectCollisionSet {
public:
    static constexpr int32_t kSlots = 64;

    EffectCollisionSet();
    ~EffectCollisionSet();
    EffectCollisionSet(const EffectCollisionSet&) = delete;
    EffectCollisionSet& operator=(const EffectCollisionSet&) = delete;

    // Takes the first free slot and gives the instance a body of radius 0.05 that takes zone option 0x80
    // and does not collide with other bodies (the instance may stay without body when the world gives none).
    // False when the set is full or already holds the instance.
    bool Register(Effect& instance);
    // Releases the instance's body and frees its slot.
    void Unregister(Effect& instance);
    // Advances the world.
    void Step(float frameTime);

    FastPhysics* GetWorld() const { return m_world; }
    int32_t GetCount() const { return m_count; }
    bool Holds(const Effect& instance) const;

private:
    FastPhysics* m_world = nullptr;
    int32_t m_count = 0;
    Effect* m_slots[kSlots] = {};
};
