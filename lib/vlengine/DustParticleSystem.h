// Dust: a few large lit puffs around the camera, drawn as snow's billboards in a dust-coloured material.
#pragma once

#include "vlengine/ParticleSystem.h"

class DustParticleSystem : public ParticleSystem {
public:
    DustParticleSystem();

    int Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward, const Vector3d& up,
               const Vector3d& right, bool flag) override;
};
