// A mesh system made of plain triangle lists, standing in for the real one behind MeshSystemView in the
// tests, benchmarks and fuzz targets of the collision structures.
#pragma once

#include "game_engine/mesh/MeshSystemView.h"
#include "game_engine/spatial/GeometryCallback.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace testmesh {

struct SyntheticSection {
    std::vector<Vector3d> vertices;
    std::vector<uint16_t> indices; // three per triangle
    MeshSectionMaterial material;
    std::string meshName;
};

// Meshes numbered from 0, each a list of sections. Sections are handed out as opaque pointers to their
// records.
class SyntheticMeshSystem final : public MeshSystemView {
public:
    explicit SyntheticMeshSystem(std::string name) : m_name(std::move(name)) { m_bounds.SetEmpty(); }

    // Appends a triangle with its own three vertices to section (mesh, section), made when missing. A
    // section that has reached its 16-bit vertex limit is left for the next one.
    void AddTriangle(int32_t mesh, int32_t section, const Vector3d& a, const Vector3d& b, const Vector3d& c)
    {
        SyntheticSection& target = Section(mesh, section);
        for (const Vector3d* p : {&a, &b, &c}) {
            target.indices.push_back(static_cast<uint16_t>(target.vertices.size()));
            target.vertices.push_back(*p);
            m_bounds.Grow(*p);
        }
    }
    SyntheticSection& Section(int32_t mesh, int32_t section)
    {
        if (m_meshes.size() <= static_cast<size_t>(mesh))
            m_meshes.resize(static_cast<size_t>(mesh) + 1);
        auto& sections = m_meshes[static_cast<size_t>(mesh)];
        if (sections.size() <= static_cast<size_t>(section))
            sections.resize(static_cast<size_t>(section) + 1);
        SyntheticSection& result = sections[static_cast<size_t>(section)];
        if (result.meshName.empty())
            result.meshName = "mesh" + std::to_string(mesh);
        return result;
    }
    // All triangles as corner triples, in walk order.
    std::vector<std::array<Vector3d, 3>> Triangles() const
    {
        std::vector<std::array<Vector3d, 3>> result;
        for (const auto& sections : m_meshes)
            for (const SyntheticSection& section : sections)
                for (size_t i = 0; i + 2 < section.indices.size(); i += 3)
                    result.push_back({section.vertices[section.indices[i]],
                                      section.vertices[section.indices[i + 1]],
                                      section.vertices[section.indices[i + 2]]});
        return result;
    }

    void SetBounds(const AABB& bounds) { m_bounds = bounds; }
    void SetOffsets(float x, float y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }

    const char* GetName() const override { return m_name.c_str(); }
    uint32_t GetFlags() const override { return 0; }
    AABB GetBounds() const override { return m_bounds; }
    float GetOffsetX() const override { return m_offsetX; }
    float GetOffsetY() const override { return m_offsetY; }

    void WalkIndexedTriangles(GeometryCallback& receiver) override
    {
        for (size_t mesh = 0; mesh < m_meshes.size(); ++mesh)
            for (size_t section = 0; section < m_meshes[mesh].size(); ++section) {
                const SyntheticSection& s = m_meshes[mesh][section];
                for (size_t i = 0; i + 2 < s.indices.size(); i += 3)
                    receiver.OnIndexedTriangle(static_cast<uint16_t>(mesh), static_cast<uint16_t>(section),
                                               s.indices[i], s.indices[i + 1], s.indices[i + 2]);
            }
    }
    const MeshSection* FindSection(int32_t meshId, int32_t sectionIndex) override
    {
        ++sectionLookups;
        if (meshId < 0 || static_cast<size_t>(meshId) >= m_meshes.size())
            return nullptr;
        const auto& sections = m_meshes[static_cast<size_t>(meshId)];
        if (sectionIndex < 0 || static_cast<size_t>(sectionIndex) >= sections.size())
            return nullptr;
        return reinterpret_cast<const MeshSection*>(&sections[static_cast<size_t>(sectionIndex)]);
    }
    bool GetTrianglePositions(const MeshSection* section, int32_t i0, int32_t i1, int32_t i2,
                              Vector3d corners[3]) override
    {
        const SyntheticSection& s = Of(section);
        const int32_t indices[3] = {i0, i1, i2};
        for (int i = 0; i < 3; ++i) {
            if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= s.vertices.size())
                return false;
            corners[i] = s.vertices[static_cast<size_t>(indices[i])];
        }
        return true;
    }
    MeshSectionMaterial GetSectionMaterial(const MeshSection* section) override
    {
        return Of(section).material;
    }
    const char* GetSectionMeshName(const MeshSection* section) override
    {
        return Of(section).meshName.c_str();
    }
    void WalkTransformedTriangle(const MeshSection* section, int32_t i0, int32_t i1, int32_t i2,
                                 GeometryCallback& receiver, const Matrix* firstTransform,
                                 const Matrix* secondTransform) override
    {
        Vector3d corners[3];
        if (!GetTrianglePositions(section, i0, i1, i2, corners))
            return;
        for (Vector3d& corner : corners)
            for (const Matrix* transform : {firstTransform, secondTransform})
                if (transform) {
                    Vector3d moved;
                    transform->TransformPoint(corner, moved);
                    corner = moved;
                }
        receiver.OnPrimitive8(0, nullptr, nullptr, &corners[0], &corners[1], &corners[2], 1.0f);
    }

    int64_t sectionLookups = 0;

private:
    static const SyntheticSection& Of(const MeshSection* section)
    {
        return *reinterpret_cast<const SyntheticSection*>(section);
    }

    std::string m_name;
    std::vector<std::vector<SyntheticSection>> m_meshes;
    AABB m_bounds;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
};

// count triangles with corners scattered in a cube of the given side, each no larger than spread on an
// axis, spread over sections of at most 20,000 triangles.
inline void AddRandomTriangles(SyntheticMeshSystem& mesh, uint32_t seed, int32_t count, float side,
                               float spread)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(0.0f, side);
    std::uniform_real_distribution<float> offset(-spread, spread);
    for (int32_t i = 0; i < count; ++i) {
        const Vector3d a{position(random), position(random), position(random)};
        const Vector3d b = a + Vector3d{offset(random), offset(random), offset(random)};
        const Vector3d c = a + Vector3d{offset(random), offset(random), offset(random)};
        mesh.AddTriangle(0, i / 20000, a, b, c);
    }
}

} // namespace testmesh

namespace testmesh {

// The mesh system the mesh BSP fuzz target and its seeds share: three hundred triangles named "seed".
inline void AddFuzzSeedTriangles(SyntheticMeshSystem& mesh)
{
    AddRandomTriangles(mesh, 1, 300, 50.0f, 3.0f);
}

} // namespace testmesh
