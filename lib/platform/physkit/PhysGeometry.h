// A collision shape that any number of collision models may share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum PhysGeometryKind : int32_t {
    kPhysSphere = 0,
    kPhysBox = 1,
};

// A sphere (dimension 0 the radius) or a box (the three side lengths). ODE places each shape on at most one
// body, so every model made from a geometry gets its own ODE shape of these dimensions; the geometry itself
// is a description and a count of the models using it. Made and destroyed by the universe.
class PhysGeometry {
public:
    PhysGeometry(PhysGeometryKind kind, float a, float b, float c) : m_kind(kind), m_dimensions{a, b, c} {}

    PhysGeometryKind Kind() const { return m_kind; }
    float Dimension(int index) const { return m_dimensions[index]; }
    float Radius() const { return m_dimensions[0]; }
    int Users() const { return m_users; }

private:
    friend class PhysUniverse;

    PhysGeometryKind m_kind;
    float m_dimensions[3];
    int m_users = 0;
    size_t m_slot = 0;
};

} // namespace platform
