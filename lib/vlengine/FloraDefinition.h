// What one kind of ground cover looks like: its tuft texture cells and sizes, its density, and the small
// meshes scattered with it.
#pragma once

#include "utils/InternedName.h"
#include "utils/RangeValue.h"

#include <cstdint>

struct EngineHandle;
class FloraMesh;

// One mesh chosen for an instance: the mesh (null for a mesh property that named none), its scale, its
// height factor (already times the scale) and its lighting mode.
struct FloraMeshPick {
    const FloraMesh* mesh = nullptr;
    float scale = 0.0f;
    float height = 0.0f;
    int32_t lighting = 0;
};

class FloraDefinition {
public:
    static constexpr int kMaxCells = 16;
    static constexpr int kMaxMeshes = 20;
    static constexpr const char* kDefaultMaterial = "jgrass18";
    static constexpr const char* kDefaultDetailMaterial = "desertcover";
    static constexpr const char* kDefaultDensity = "200:20<10:200>";
    static constexpr const char* kDefaultSize = "0.8";

    explicit FloraDefinition(InternedName name) : name(name) {}

    // The values before any property is read (the materials are set by the ground cover).
    void ApplyDefaults();
    // Restarts every random value (last value and seed 0), so that a cell draws the same values each time.
    void ResetValues();
    // Steps seed once and picks a mesh from it; false when the definition has no meshes.
    bool PickMesh(uint32_t& seed, FloraMeshPick& pick);
    EngineHandle* GetDetailMaterial() const { return detailMaterial; }

    InternedName name;
    InternedName materialName{kDefaultMaterial};
    EngineHandle* material = nullptr;
    int32_t cellCount = 4;
    uint8_t cross[kMaxCells] = {};
    uint8_t cellTable[256] = {};
    float cellWidth = 0.49f;
    float cellHeight = 0.49f;
    float cellU[kMaxCells] = {};
    float cellV[kMaxCells] = {};
    InternedName detailMaterialName{kDefaultDetailMaterial};
    EngineHandle* detailMaterial = nullptr;
    int32_t meshCount = 0;
    const FloraMesh* meshes[kMaxMeshes] = {};
    int32_t meshLighting[kMaxMeshes] = {};
    RangeValue density;
    RangeValue meshDensity;
    RangeValue width[kMaxCells];
    RangeValue height[kMaxCells];
    RangeValue meshScale[kMaxMeshes];
    RangeValue meshHeight[kMaxMeshes];
};
