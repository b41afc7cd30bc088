// Placing, reading and freezing collision models.
#include "platform/physkit/PhysModel.h"

#include "platform/physkit/PhysBody.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysGeometry.h"
#include "platform/physkit/PhysOdeConvert.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The pose of element i of the model's geometry relative to the model (identity for a plain geometry).
PhysMatrix ElementPose(const PhysGeometry& geometry, size_t index)
{
    return geometry.Kind() == kPhysAggregate ? geometry.Elements()[index].relative : PhysMatrix::Identity();
}

} // namespace

void PhysModel::SetTransform(const PhysMatrix& transform)
{
    // A model on a body takes its pose from m_relative and the body, so the call is ignored
    // without a diagnostic.
    if (m_body)
        return;
    // One NaN or infinity would spread through Multiply into the shapes, so the whole matrix is
    // tested before anything is stored; a refused transform leaves the old pose intact.
    for (const auto& row : transform.m) {
        for (float value : row) {
            if (!std::isfinite(value)) {
                PhysDiagnostic("PhysModel::SetTransform: Transform is not finite - model not moved.\n");
                return;
            }
        }
    }
    m_pose = transform;
    PlaceShapes();
}

PhysMatrix PhysModel::Transform() const
{
    // The relative pose is applied first, then the body's: a relative translation of (0, 1, 0) on
    // an unrotated body at (5, 0, 0) gives (5, 1, 0).
    return m_body ? Multiply(m_relative, m_body->Transform()) : m_pose;
}

void PhysModel::PlaceShapes()
{
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        const PhysMatrix element = ElementPose(*m_geometry, i);
        dMatrix3 rotation;
        if (m_body) {
            // ODE's body sits at the centre of mass, so the offsets are taken from there.
            PhysMatrix offset = Multiply(element, m_relative);
            const PhysVector t = offset.TranslationPart();
            const PhysVector c = m_body->CentreOfMassTransform().TranslationPart();
            // Only the translation shifts: an offset of 2 along y with the centre of mass at 0.5
            // becomes 1.5.
            offset.SetTranslation({t.x - c.x, t.y - c.y, t.z - c.z});
            ToOdeRotation(offset, rotation);
            // ODE takes offsets only for a shape attached to a body, so the shapes must already be
            // on the body when this runs.
            dGeomSetOffsetRotation(m_shapes[i], rotation);
            dGeomSetOffsetPosition(m_shapes[i], offset.m[3][0], offset.m[3][1], offset.m[3][2]);
        } else {
            const PhysMatrix pose = Multiply(element, m_pose);
            ToOdeRotation(pose, rotation);
            dGeomSetRotation(m_shapes[i], rotation);
            dGeomSetPosition(m_shapes[i], pose.m[3][0], pose.m[3][1], pose.m[3][2]);
        }
    }
}

void PhysModel::SetTransformDestination(PhysMatrix* destination)
{
    m_destination = destination;
    WriteDestinations();
}

bool PhysModel::SetElementDestination(int element, PhysMatrix* destination)
{
    if (m_geometry->Kind() != kPhysAggregate || element < 0 ||
        element >= static_cast<int>(m_geometry->Elements().size())) {
        PhysDiagnostic("PhysModel::SetElementDestination: The model has no element %d.\n", element);
        return false;
    }
    // The list grows only to the highest element set, with null in the gaps: setting element 3
    // first makes four entries, three of them null. It never shrinks here, even when a destination
    // is set back to null.
    if (m_elementDestinations.size() <= static_cast<size_t>(element))
        m_elementDestinations.resize(element + 1, nullptr);
    m_elementDestinations[element] = destination;
    WriteDestinations();
    return true;
}

void PhysModel::WriteDestinations() const
{
    if (!m_destination && m_elementDestinations.empty())
        return;
    const PhysMatrix pose = Transform();
    if (m_destination)
        *m_destination = pose;
    // The size is tested again so that an entry past the geometry's present elements is skipped,
    // not read.
    for (size_t i = 0; i < m_elementDestinations.size(); ++i)
        if (m_elementDestinations[i] && i < m_geometry->Elements().size())
            *m_elementDestinations[i] = Multiply(m_geometry->Elements()[i].relative, pose);
}

void PhysModel::BoundingSphere(PhysVector& centre, float& radius) const
{
    // The centre is the model's origin because BoundingRadius measures from there.
    centre = Transform().TranslationPart();
    radius = m_geometry->BoundingRadius();
}

int PhysModel::ElementOf(const dxGeom* shape) const
{
    if (m_geometry->Kind() != kPhysAggregate)
        return -1;
    const auto found = std::find(m_shapes.begin(), m_shapes.end(), shape);
    // Shape i stands for element i, the same order PlaceShapes relies on, so the position in
    // m_shapes is the element's index.
    return found == m_shapes.end() ? -1 : static_cast<int>(found - m_shapes.begin());
}

void PhysModel::Freeze()
{
    m_frozen = true;
}

void PhysModel::Unfreeze()
{
    m_frozen = false;
}

} // namespace platform
