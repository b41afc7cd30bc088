// The bounding radius of each kind of geometry.
#include "platform/physkit/PhysGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

// The radius is taken about the geometry's own origin, so it holds for any rotation.
float PhysGeometry::BoundingRadius() const
{
    switch (m_kind) {
    case kPhysSphere:
        return m_dimensions[0];
    case kPhysBox:
        return 0.5f * std::sqrt(m_dimensions[0] * m_dimensions[0] + m_dimensions[1] * m_dimensions[1] +
                                m_dimensions[2] * m_dimensions[2]);
    case kPhysCylinder:
        // The first dimension is the radius and the second the full length, whose half squared
        // gives the factor 0.25: radius 3 and length 8 give 5, the distance to the rim.
        return std::sqrt(m_dimensions[0] * m_dimensions[0] + 0.25f * m_dimensions[1] * m_dimensions[1]);
    case kPhysTriangleList:
        return 0.5f * std::sqrt(m_dimensions[0] * m_dimensions[0] + m_dimensions[1] * m_dimensions[1] +
                                m_dimensions[2] * m_dimensions[2]);
    case kPhysAggregate:
        break;
    }
    float radius = 0.0f;
    for (const Element& element : m_elements) {
        const PhysVector t = element.relative.TranslationPart();
        // A member's farthest reach is its offset plus its own radius, so offset 2 and radius 1
        // give 3. Nested aggregates recurse, and an aggregate without members yields 0.
        radius = std::max(radius,
                          std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z) + element.geometry->BoundingRadius());
    }
    return radius;
}

} // namespace platform
