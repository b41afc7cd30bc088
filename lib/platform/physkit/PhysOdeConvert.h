// The one place where the layer's row-vector transforms meet ODE's column-vector rotations (layer-internal).
#pragma once

#include "platform/physkit/PhysMatrix.h"

#include <ode/ode.h>

namespace platform {

// ODE rotates a point as R p with R stored as three rows of four; the layer's rows are R's columns.
void ToOdeRotation(const PhysMatrix& matrix, dMatrix3 rotation);
// The rotation and position of an ODE pose as a layer transform.
PhysMatrix FromOdePose(const dReal* rotation, const dReal* position);

} // namespace platform
