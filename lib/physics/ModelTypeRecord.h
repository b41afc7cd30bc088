// The per-type bookkeeping of the factory: a user count and the geometries its models share.
#pragma once

#include "physics/PhysicsModelTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class PhysGeometry;
}

// One kit geometry of a shape kind and size, shared by every model of a type that needs that size.
struct GeometryCacheEntry {
    enum Kind : int32_t { kSphere = 0, kBox = 1, kCylinder = 2 };

    platform::PhysGeometry* geometry = nullptr;
    int32_t kind = kSphere;
    // Sphere: radius, 0, 0; box: the three side lengths; cylinder: radius, height, 0.
    float dimensions[3] = {0.0f, 0.0f, 0.0f};
};

class ModelTypeRecord {
public:
    // Dimensions match when each differs by at most this much.
    static constexpr float kTolerance = 0.0001f;

    // The first cached entry of the kind whose three dimensions match; null when there is none.
    GeometryCacheEntry* Find(int32_t kind, float a, float b, float c) const;
    // Caches a geometry; a kind other than sphere, box or cylinder leaves the entry's kind as a sphere.
    GeometryCacheEntry* Add(platform::PhysGeometry* geometry, int32_t kind, float a, float b, float c);
    bool Caches(const platform::PhysGeometry* geometry) const;

    PhysicsModelType type = PhysicsModelTypes::kNoType;
    std::vector<std::unique_ptr<GeometryCacheEntry>> cache;
    int32_t users = 0;
};
