// Rain: streaks that point away from an anchor one unit above where each drop was born.
#pragma once

#include "vlengine/ParticleSystem.h"

class RainParticleSystem : public ParticleSystem {
public:
    RainParticleSystem();

    bool Allocate(int32_t capacity, bool cameraRelative) override;
    void FreeArrays() override;
    int Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward, const Vector3d& up,
               const Vector3d& right, bool flag) override;

    const float* AnchorX() const { return m_ax.get(); }
    const float* AnchorY() const { return m_ay.get(); }
    const float* AnchorZ() const { return m_az.get(); }

protected:
    void OnRespawn(int32_t index, const Vector3d& place) override;

private:
    AlignedArray<float> m_ax, m_ay, m_az;
};
