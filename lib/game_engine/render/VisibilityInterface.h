// The engine's visibility questions: how a box or a sphere stands to the current view.
#pragma once

#include "game_engine/core/Vector3d.h"

struct PortalMembership;

// Answers: 1 inside the view, 2 crossing its edge, 3 outside or hidden. The base answers 0 to everything; the
// renderer answers for the camera it was given last.
class VisibilityInterface {
public:
    virtual int ClassifyBox(const Vector3d& minimum, const Vector3d& maximum)
    {
        (void)minimum;
        (void)maximum;
        return 0;
    }
    virtual ~VisibilityInterface() = default;
    // membership: the portal spaces the sphere is in, or null; radiusValue: what the caller keeps beside the
    // radius (the radius or its square), which the test does not read.
    virtual int ClassifySphere(const Vector3d& centre, float radius, const PortalMembership* membership,
                               float radiusValue)
    {
        (void)centre;
        (void)radius;
        (void)membership;
        (void)radiusValue;
        return 0;
    }
};
