// A collision shape that any number of collision models may share.
#pragma once

#include "platform/physkit/PhysMatrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct dxTriMeshData;

namespace platform {

enum PhysGeometryKind : int32_t {
    kPhysSphere = 0,
    kPhysBox = 1,
    kPhysCylinder = 2,
    kPhysAggregate = 3,
    kPhysTriangleList = 4,
};

// One triangle of a triangle list, its corners in the list's own frame, and the owner's word for it (what
// the triangle is made of), which the list keeps with it.
struct PhysTriangle {
    PhysVector corners[3];
    uint32_t word = 0;
};

// A sphere (dimension 0 the radius), a box (the three side lengths), a cylinder along its z axis (radius and
// height), an aggregate of such shapes, each at a transform relative to the aggregate, or a triangle list
// (the three extents) whose triangles are replaced as a whole; a contact with a triangle list names the
// triangle's index as its element. ODE places each
// shape on at most one body, so every model made from a geometry gets its own ODE shapes of these dimensions;
// the geometry itself is a description and a count of the models and aggregates using it. Made and destroyed
// by the universe, which also carries every change of a geometry to the models made from it.
class PhysGeometry {
public:
    struct Element {
        PhysGeometry* geometry = nullptr;
        PhysMatrix relative = PhysMatrix::Identity();
    };

    PhysGeometry(PhysGeometryKind kind, float a, float b, float c) : m_kind(kind), m_dimensions{a, b, c} {}

    PhysGeometryKind Kind() const { return m_kind; }
    float Dimension(int index) const { return m_dimensions[index]; }
    float Radius() const { return m_dimensions[0]; }
    // Cylinders.
    float Height() const { return m_dimensions[1]; }
    int Users() const { return m_users; }

    // Aggregates: the room given when made, and the elements added so far.
    int Capacity() const { return m_capacity; }
    const std::vector<Element>& Elements() const { return m_elements; }

    // Triangle lists: the triangles last given.
    int TriangleCount() const { return static_cast<int>(m_triangles.size()); }
    const std::vector<PhysTriangle>& Triangles() const { return m_triangles; }

    // Radius of the smallest sphere about the shape's own origin that holds it.
    float BoundingRadius() const;

private:
    friend class PhysUniverse;

    PhysGeometryKind m_kind;
    float m_dimensions[3];
    int m_capacity = 0;
    std::vector<Element> m_elements;
    // Triangle lists: the triangles, their corners and indices as ODE reads them, and ODE's mesh data (null
    // while the list is empty).
    std::vector<PhysTriangle> m_triangles;
    std::vector<float> m_vertices;
    std::vector<uint32_t> m_indices;
    dxTriMeshData* m_meshData = nullptr;
    int m_users = 0;
    size_t m_slot = 0;
};

} // namespace platform
