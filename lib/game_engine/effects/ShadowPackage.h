// How the meshes of one name cast their projected shadow: material, light offset, receiving boxes and range.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "utils/InternedName.h"

#include <cstdint>

class ShadowPackage {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::ShadowPackage;
    // The light's direction above the object: (2, 0, 10) made unit length.
    static constexpr float kLightX = 0.19611613f;
    static constexpr float kLightZ = 0.9805807f;
    static constexpr float kDeepest = -300.0f;

    enum Flags : uint32_t {
        kTerrain = 0x1,          // falls on the terrain
        kObjects = 0x2,          // falls on the objects
        kOutside = 0x4,          // only on globally lit surfaces
        kOriented = 0x8,         // turns with the object
        kRenderToTexture = 0x10, // projects the object's own silhouette where the mode allows
    };

    explicit ShadowPackage(InternedName meshName) : name(meshName)
    {
        terrainBox.minimum = objectsBox.minimum = {-4.0f, -4.0f, kDeepest};
        terrainBox.maximum = objectsBox.maximum = {4.0f, 4.0f, 2.0f};
        SetScale(1.0f);
    }

    // The light offset is the unit light direction times the scale.
    void SetScale(float s)
    {
        scale = s;
        lightOffset = {kLightX * s, 0.0f, kLightZ * s};
    }

    InternedName name;
    uint32_t flags = 0;
    InternedName materialName{"null"};
    float scale = 1.0f;
    float range = 100.0f;
    float boundRangeSquared = 0.25f;
    AABB terrainBox;
    AABB objectsBox;
    int32_t offsetRotation = 0; // engine angle units, 16384 a turn
    Vector3d lightOffset;
};
