// The engine's list of force-field spheres.
#include "game_engine/core/ForceFieldSpheres.h"

// Keeps the spheres packed at the front of a fixed array, one per key, and finds them by linear
// search. Removing one moves the last sphere into its place, so indices and pointers from At or
// Find hold only until the next removal.
ForceFieldSpheres& ForceFieldSpheres::Get()
{
    static ForceFieldSpheres spheres;
    return spheres;
}

const ForceFieldSpheres::Sphere* ForceFieldSpheres::Find(uint32_t key) const
{
    for (size_t i = 0; i < m_count; ++i)
        if (m_spheres[i].key == key)
            return &m_spheres[i];
    return nullptr;
}

bool ForceFieldSpheres::Add(uint32_t key, const Vector3d& centre, float radius, bool visible)
{
    // Tested before the capacity, so a known key succeeds even in a full list. Its centre, radius
    // and visibility stay as they were.
    if (Find(key) != nullptr)
        return true;
    if (m_count == kCapacity)
        return false;
    m_spheres[m_count++] = Sphere{key, centre, radius, visible};
    return true;
}

bool ForceFieldSpheres::Remove(uint32_t key)
{
    for (size_t i = 0; i < m_count; ++i) {
        if (m_spheres[i].key != key)
            continue;
        m_spheres[i] = m_spheres[m_count - 1];
        --m_count;
        return true;
    }
    return false;
}

bool ForceFieldSpheres::SetVisible(uint32_t key, bool visible)
{
    for (size_t i = 0; i < m_count; ++i) {
        if (m_spheres[i].key == key) {
            m_spheres[i].visible = visible;
            return true;
        }
    }
    return false;
}
