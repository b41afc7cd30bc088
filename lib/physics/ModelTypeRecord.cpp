// Geometry lookups of a type record.
#include "physics/ModelTypeRecord.h"

#include <cmath>

GeometryCacheEntry* ModelTypeRecord::Find(int32_t kind, float a, float b, float c) const
{
    // Entries are tried in the order they were added, so the earliest match wins. With a cached
    // radius of 0.5, a request for 0.50005 matches and one for 0.5002 does not.
    for (const auto& entry : cache)
        if (entry->kind == kind && std::fabs(entry->dimensions[0] - a) <= kTolerance &&
            std::fabs(entry->dimensions[1] - b) <= kTolerance &&
            std::fabs(entry->dimensions[2] - c) <= kTolerance)
            return entry.get();
    return nullptr;
}

GeometryCacheEntry* ModelTypeRecord::Add(platform::PhysGeometry* geometry, int32_t kind, float a, float b,
                                         float c)
{
    auto entry = std::make_unique<GeometryCacheEntry>();
    entry->geometry = geometry;
    if (kind == GeometryCacheEntry::kSphere || kind == GeometryCacheEntry::kBox ||
        kind == GeometryCacheEntry::kCylinder)
        entry->kind = kind;
    entry->dimensions[0] = a;
    entry->dimensions[1] = b;
    entry->dimensions[2] = c;
    cache.push_back(std::move(entry));
    // The pointer stays good when the vector grows, because the entries are held by unique_ptr and
    // do not move.
    return cache.back().get();
}

bool ModelTypeRecord::Caches(const platform::PhysGeometry* geometry) const
{
    // Compares addresses, so another geometry of equal size does not count.
    for (const auto& entry : cache)
        if (entry->geometry == geometry)
            return true;
    return false;
}
