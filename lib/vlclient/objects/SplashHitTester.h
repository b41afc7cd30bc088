// The registry of objects by guid that hands out the area effects of a projectile's impact.
#pragma once

#include "game_engine/core/Vector3d.h"

class GameObject;

class SplashHitTester {
public:
    virtual ~SplashHitTester() = default;
    // The impact of a projectile whose class hits an area, at the point.
    virtual void OnAreaImpact(GameObject* projectile, const Vector3d& point) = 0;
};
