// The engine's list of force-field spheres: the domes of deployed vehicles, keyed by their owner, each with
// its centre, radius and whether it shows. The list holds at most kCapacity spheres.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <array>
#include <cstddef>
#include <cstdint>

class ForceFieldSpheres {
public:
    static constexpr size_t kCapacity = 8;

    struct Sphere {
        uint32_t key = 0;
        Vector3d centre;
        float radius = 0.0f;
        bool visible = false;
    };

    // The process's list, which the engine's drawing reads.
    static ForceFieldSpheres& Get();

    // True when the key is (now or already) in the list; false when the list is full.
    bool Add(uint32_t key, const Vector3d& centre, float radius, bool visible);
    // True when the key was in the list.
    bool Remove(uint32_t key);
    // False for a key not in the list.
    bool SetVisible(uint32_t key, bool visible);
    const Sphere* Find(uint32_t key) const;
    size_t Count() const { return m_count; }
    const Sphere& At(size_t index) const { return m_spheres[index]; }
    void Clear() { m_count = 0; }

private:
    std::array<Sphere, kCapacity> m_spheres{};
    size_t m_count = 0;
};
