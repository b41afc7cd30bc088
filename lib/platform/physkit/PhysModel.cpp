// Placing, reading and freezing collision models.
#include "platform/physkit/PhysModel.h"

#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysOdeConvert.h"

#include <cmath>

namespace platform {

void PhysModel::SetTransform(const PhysMatrix& transform)
{
    if (m_body)
        return;
    for (const auto& row : transform.m) {
        for (float value : row) {
            if (!std::isfinite(value)) {
                PhysDiagnostic("PhysModel::SetTransform: Transform is not finite - model not moved.\n");
                return;
            }
        }
    }
    dMatrix3 rotation;
    ToOdeRotation(transform, rotation);
    dGeomSetRotation(m_geom, rotation);
    dGeomSetPosition(m_geom, transform.m[3][0], transform.m[3][1], transform.m[3][2]);
}

PhysMatrix PhysModel::Transform() const
{
    return FromOdePose(dGeomGetRotation(m_geom), dGeomGetPosition(m_geom));
}

void PhysModel::Freeze()
{
    m_frozen = true;
    dGeomDisable(m_geom);
}

void PhysModel::Unfreeze()
{
    m_frozen = false;
    dGeomEnable(m_geom);
}

} // namespace platform
