// One queued draw of a mesh section: what to draw, with which transform, material, override and light slot.
#pragma once

#include <cstdint>

class CustomMaterial;
class Light;
class Material;
class MeshSection;
struct Matrix;

// Pointers only: everything named must stay valid until the entry is drawn.
struct MeshRenderEntry {
    MeshRenderEntry* next = nullptr; // the material's next older opaque entry
    MeshSection* section = nullptr;
    const Matrix* transform = nullptr; // null: the identity
    Material* material = nullptr;
    CustomMaterial* customMaterial = nullptr;
    // The light is read from this slot when the entry is drawn; null draws with the default light.
    Light** lightingSlot = nullptr;
    int32_t sortKey = 0; // sorted entries: larger first
};
