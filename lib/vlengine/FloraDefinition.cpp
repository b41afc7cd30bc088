// Flora definitions: defaults, value resets and mesh picking.
#include "vlengine/FloraDefinition.h"

#include "platform/sys/Rand.h"

#include <algorithm>

// Holds the settings of one kind of ground cover and draws random meshes from them. ApplyDefaults
// clears each RangeValue before parsing its default text, so nothing of an earlier setting
// remains, and leaves the two material handles alone. PickMesh evaluates the same RangeValue
// members that ResetValues restarts. The seed that chooses the mesh belongs to the caller, so
// repeating a sequence of picks needs both that seed and the values put back.
void FloraDefinition::ApplyDefaults()
{
    materialName = InternedName(kDefaultMaterial);
    cellCount = 4;
    std::fill(std::begin(cross), std::end(cross), uint8_t(0));
    for (int j = 0; j < 256; ++j)
        cellTable[j] = uint8_t(j / 16);
    cellWidth = cellHeight = 0.49f;
    std::fill(std::begin(cellU), std::end(cellU), 0.0f);
    std::fill(std::begin(cellV), std::end(cellV), 0.0f);
    // Four cells in a two by two grid. Each cell is 0.49 wide and starts 0.005 into its half, so
    // it spans 0.005 to 0.495 or 0.505 to 0.995 and keeps a margin against its neighbour.
    const float origins[4][2] = {{0.005f, 0.005f}, {0.505f, 0.005f}, {0.005f, 0.505f}, {0.505f, 0.505f}};
    for (int k = 0; k < 4; ++k) {
        cellU[k] = origins[k][0];
        cellV[k] = origins[k][1];
    }
    detailMaterialName = InternedName(kDefaultDetailMaterial);
    meshCount = 0;
    std::fill(std::begin(meshes), std::end(meshes), nullptr);
    std::fill(std::begin(meshLighting), std::end(meshLighting), 0);
    density = RangeValue();
    density.Parse(kDefaultDensity);
    meshDensity = RangeValue();
    for (int k = 0; k < kMaxCells; ++k) {
        width[k] = RangeValue();
        width[k].Parse(kDefaultSize);
        height[k] = RangeValue();
        height[k].Parse(kDefaultSize);
    }
    for (int k = 0; k < kMaxMeshes; ++k)
        meshScale[k] = meshHeight[k] = RangeValue();
}

void FloraDefinition::ResetValues()
{
    density.Reset();
    meshDensity.Reset();
    for (int k = 0; k < kMaxCells; ++k) {
        width[k].Reset();
        height[k].Reset();
    }
    for (int k = 0; k < kMaxMeshes; ++k) {
        meshScale[k].Reset();
        meshHeight[k].Reset();
    }
}

bool FloraDefinition::PickMesh(uint32_t& seed, FloraMeshPick& pick)
{
    // Returns before the seed is stepped, and keeps the modulo below from dividing by zero.
    if (meshCount <= 0)
        return false;
    const int32_t k = platform::NextRand(seed) % meshCount;
    pick.mesh = meshes[k];
    pick.scale = meshScale[k].Evaluate();
    // The scale has to be evaluated first, because it multiplies the height.
    pick.height = meshHeight[k].Evaluate() * pick.scale;
    pick.lighting = meshLighting[k];
    return true;
}
