// Initialisation and report lines of the memory manager's nine pools.
#include "game_engine/core/MyMemPools.h"

// Sizes the nine pools from a capacity table and later reports on them. Capacities are matched to
// pools by position alone, so the table must keep this order: entry 0 sizes the CustomMaterial
// pool and entry 8 the UberAnimSpline pool. Each pool reserves its storage through MyMem::Get, so
// the memory manager must be reachable before Init runs.
void MyMemPools::Init(const MyMem::PoolCapacities& capacities)
{
    m_customMaterials.Init(capacities[0]);
    m_meshSections.Init(capacities[1]);
    m_meshes.Init(capacities[2]);
    m_meshSystems.Init(capacities[3]);
    m_leafNodes.Init(capacities[4]);
    m_quadTreeNodes.Init(capacities[5]);
    m_textures.Init(capacities[6]);
    m_materials.Init(capacities[7]);
    m_uberAnimSplines.Init(capacities[8]);
}

void MyMemPools::ReportLines(int64_t& usedBytes, int64_t& freeBytes, int64_t& reservedBytes) const
{
    // Each call adds to the three sums without clearing them, so they must hold meaningful
    // starting values on entry.
    m_customMaterials.ReportLine(NameOf<CustomMaterial>(), usedBytes, freeBytes, reservedBytes);
    m_meshSections.ReportLine(NameOf<MeshSection>(), usedBytes, freeBytes, reservedBytes);
    m_meshes.ReportLine(NameOf<Mesh>(), usedBytes, freeBytes, reservedBytes);
    m_meshSystems.ReportLine(NameOf<MeshSystem>(), usedBytes, freeBytes, reservedBytes);
    m_leafNodes.ReportLine(NameOf<LeafNode>(), usedBytes, freeBytes, reservedBytes);
    m_quadTreeNodes.ReportLine(NameOf<QuadTreeNode>(), usedBytes, freeBytes, reservedBytes);
    m_textures.ReportLine(NameOf<Texture>(), usedBytes, freeBytes, reservedBytes);
    m_materials.ReportLine(NameOf<Material>(), usedBytes, freeBytes, reservedBytes);
    m_uberAnimSplines.ReportLine(NameOf<UberAnimSpline>(), usedBytes, freeBytes, reservedBytes);
}
