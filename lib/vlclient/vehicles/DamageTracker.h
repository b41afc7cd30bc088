// What a client object keeps while it is hurt: its damage level from the health it has lost, shown on a
// placed object as keyed damage effects, and the fading of its impact decals while it is not being hurt.
#pragma once

#include <array>
#include <cstdint>

class ClientGameObject;

// The owner keeps one while its generic object's health differs from its maximum, steps it every frame and
// deletes it when Update answers false.
class DamageTracker {
public:
    explicit DamageTracker(ClientGameObject& owner);
    DamageTracker(const DamageTracker&) = delete;
    DamageTracker& operator=(const DamageTracker&) = delete;

    // Level 0..4 from the health lost; the decals fade by 5 strength units a second while the health did not
    // fall since the last update. At full health: every decal goes and the level drops to 0; false.
    bool Update(float seconds);
    // The level the lost health gives: (max - health) / max x 4 rounded half to even, within 0..4; 0 for a
    // maximum of 0 or less.
    static int32_t LevelFor(float health, float maxHealth);

    // The number of keyed damage effects shown, and their numbers (1..10) in the order they were added.
    int32_t GetActiveCount() const { return m_activeCount; }
    const std::array<int32_t, 4>& GetActiveEffects() const { return m_activeEffects; }

private:
    // Shows the level: on a placed object (one with a world mesh state) keyed effects "damage<d>" of distinct
    // random d come and go at the end of the list; other objects keep just the count.
    void SetDamageLevel(int32_t level);

    ClientGameObject& m_owner;
    float m_previousHealth = 0.0f;
    int32_t m_activeCount = 0;
    std::array<int32_t, 4> m_activeEffects{};
};
