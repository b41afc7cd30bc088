// Snow: slowly falling flakes drawn as diamond billboards, added onto the scene.
#pragma once

#include "vlengine/ParticleSystem.h"

class SnowParticleSystem : public ParticleSystem {
public:
    SnowParticleSystem();

    int Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward, const Vector3d& up,
               const Vector3d& right, bool flag) override;
};
