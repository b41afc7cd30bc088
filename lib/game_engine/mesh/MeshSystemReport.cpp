// The mesh system's part of the mesh report: what it holds, its meshes and sections by size, and the totals
// it adds to the report's statistics.
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/MeshReport.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/PortalSystem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Writes a mesh system's part of the report and feeds its statistics. MeshSystem::Report first
// prints what the system holds, then sorts the meshes by vertex count and passes them one at a
// time to ReportMesh, which treats the sections likewise and adds the mesh's sums to the running
// vertex and byte totals. Those totals are printed after the last mesh, then added to the
// statistics, clamped to 32 bits. The skeletons come last.
constexpr const char* kRuler = "===================================================================\r\n";
constexpr const char* kMeshRuler =
    "    =================================================================\r\n";

std::string Thousands(int64_t number)
{
    return MeshReport::FormatThousands(number);
}

// Sums over the sections that exist; an index for which GetSection gives null adds nothing, so a
// mesh without sections counts 0.
int32_t MeshVertexCount(const Mesh& mesh)
{
    int32_t count = 0;
    for (int32_t i = 0; i < mesh.sectionCount; ++i)
        if (const MeshSection* section = mesh.GetSection(i))
            count += section->vertexCount;
    return count;
}

// Bytes the section's vertices and 16-bit indices take.
int64_t SectionBytes(const MeshSection& section)
{
    // Widening before the arithmetic keeps the doubling and the sum in 64 bits: 3200 vertex bytes
    // and 600 indices give 3200 + 1200 = 4400.
    return int64_t(section.vertexBytes) + 2 * int64_t(section.indexCount);
}

void ReportMesh(const Mesh& mesh, MeshReport& report, int64_t& vertices, int64_t& bytes)
{
    // Pointers are gathered so that sorting leaves the mesh's own section order alone; null
    // sections are dropped here, so the loop below needs no test.
    std::vector<const MeshSection*> sections;
    for (int32_t i = 0; i < mesh.sectionCount; ++i)
        if (const MeshSection* section = mesh.GetSection(i))
            sections.push_back(section);
    // Largest first; the stable sort keeps sections of equal size in index order, so vertex counts
    // 40, 90, 40 are listed as sections 1, 0, 2.
    std::stable_sort(sections.begin(), sections.end(), [](const MeshSection* a, const MeshSection* b) {
        return a->vertexCount > b->vertexCount;
    });
    report.Append("    Mesh: %20s (%3d) contains %3d MeshSections PortalSpace: %3d.\r\n", mesh.name.Text(),
                  mesh.meshNumber, mesh.sectionCount, mesh.portalSpace);
    int64_t meshVertices = 0, meshBytes = 0;
    for (const MeshSection* section : sections) {
        // Added to, not set, so the indices gather over the sections of all meshes.
        report.statistics[MeshReport::kIndices] += section->indexCount;
        report.AddMaterialTextures(section->materialName);
        report.Append("      %10s %20s(%3d) Type: %10s Indices: %3d Vertices: %4d Type: %s\r\n",
                      Thousands(SectionBytes(*section)).c_str(), section->materialName, section->sectionIndex,
                      VertexFormat::ReportName(section->vertexFormat), section->indexCount,
                      section->vertexCount,
                      section->primitive == MeshSection::kStripPrimitive ? "STRIP" : "LIST");
        meshVertices += section->vertexCount;
        meshBytes += SectionBytes(*section);
    }
    report.Append("%s", kMeshRuler);
    report.Append("    Total Number of Vertices: %s\r\n", Thousands(meshVertices).c_str());
    report.Append("    Total Memory Used       : %s\r\n\r\n\r\n", Thousands(meshBytes).c_str());
    vertices += meshVertices;
    bytes += meshBytes;
}

int32_t Clamped(int64_t value)
{
    // Clamps before narrowing, so a total of 3,000,000,000 is stored as 2,147,483,647 instead of
    // wrapping to a negative number.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

void MeshSystem::Report(MeshReport& report)
{
    report.Append("MeshSystem Report For : %s\r\n", name.Text());
    // The flag alone decides the heading; the detail also needs the object, so a system flagged
    // without one still gets its heading. The collision part below works the same way.
    if (flags & kHasPortalSystem) {
        report.Append("  Has a Portal System.\r\n");
        if (portalSystem) {
            std::string text;
            portalSystem->Report(text);
            report.AppendText(text);
        }
    }
    if (flags & kHasContours) {
        report.Append("  Has a Foundation.\r\n");
        report.statistics[MeshReport::kContours] = GetContourCount();
    }
    if (flags & kHasSkeletons)
        report.Append("  Has a Skeleton.\r\n");
    if (flags & kHasUserData)
        report.Append("  Has User Data\r\n");
    if (flags & kHasCollision) {
        report.Append("  Has Collision Rep\r\n");
        if (collision) {
            std::string text;
            collision->Report(text);
            report.AppendText(text);
        }
    }
    if (triangleTree) {
        const MeshBspSizes sizes = triangleTree->ReportSizes();
        report.Append("  Mesh BSP: %d faces (%s bytes), %d nodes, %s bytes in all.\r\n", sizes.faceCount,
                      Thousands(sizes.faceBytes).c_str(), sizes.nodeCount,
                      Thousands(sizes.totalBytes).c_str());
    }

    report.statistics[MeshReport::kMeshes] = int32_t(meshes.size());
    report.Append("  MeshSystem: %s contains %d sub-meshes.\r\n", name.Text(), int(meshes.size()));
    std::vector<const Mesh*> ordered;
    for (const auto& [meshName, mesh] : meshes)
        ordered.push_back(mesh);
    // Meshes with equal vertex counts stay in the container's order. The comparison dereferences
    // both pointers, so each entry must hold a mesh.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Mesh* a, const Mesh* b) { return MeshVertexCount(*a) > MeshVertexCount(*b); });
    int64_t vertices = 0, bytes = 0;
    for (const Mesh* mesh : ordered)
        ReportMesh(*mesh, report, vertices, bytes);
    report.Append("%s", kRuler);
    report.Append("Grand Total                        : %10s vertices.\r\n", Thousands(vertices).c_str());
    report.Append("Grand Total Memory Vertices+Indices: %10s\r\n", Thousands(bytes).c_str());
    // The sum is formed in 64 bits because vertices is int64_t, and only then brought into range.
    // Adding keeps what the report already held.
    report.statistics[MeshReport::kVertices] = Clamped(report.statistics[MeshReport::kVertices] + vertices);
    report.statistics[MeshReport::kVertexMemory] =
        Clamped(report.statistics[MeshReport::kVertexMemory] + bytes);

    if (flags & kHasSkeletons) {
        report.Append("%s", kRuler);
        if (skeletons.size() == 1)
            report.Append("Has one skeleton.\r\n");
        else
            report.Append("Has %d skeletons.\r\n", int(skeletons.size()));
        report.Append("%s", kRuler);
        report.statistics[MeshReport::kSkeletons] = int32_t(skeletons.size());
        // With the flag set but no skeletons, the text says 0 and the bone statistic keeps its
        // former value, since begin() may not be dereferenced then.
        if (!skeletons.empty())
            report.statistics[MeshReport::kFirstSkeletonBones] =
                int32_t(skeletons.begin()->second->bones.size());
        for (const auto& [skeletonName, skeleton] : skeletons) {
            std::string text;
            skeleton->Report(text);
            report.AppendText(text);
            report.Append("%s", kRuler);
        }
    }
}
