// The owner of one particle system of a kind: it tells the system where its box is and answers the terrain
// height under a respawning particle.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlengine/ParticleSystem.h"

#include <memory>

class WorldHost;

class ParticleSource {
public:
    // Terrain heights come from the host; without one the ground is at 0 everywhere.
    explicit ParticleSource(WorldHost* host = nullptr);
    ~ParticleSource();

    // Creates the system of the kind (0 rain, 1 snow, 4 dust) when there is none; another kind creates
    // nothing and returns false. Then the system's device objects are released and it is allocated; the
    // allocation's result is returned.
    bool Create(int32_t capacity, int32_t kind, bool useSse, bool cameraRelative);
    void Update(float dt);
    int Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward, const Vector3d& up,
               const Vector3d& right, bool flag);
    // Both report 0 whatever the system answered.
    int RestoreDevice(platform::Device* device);
    int InvalidateDevice();
    // The packed path is used only where the processor has it.
    void SetUseSse(bool use);

    ParticleSystem* GetSystem() const { return m_system.get(); }
    const Vector3d& GetPosition() const { return m_position; }
    void SetPosition(const Vector3d& position) { m_position = position; }
    bool GetUseSse() const { return m_useSse; }
    float GetTerrainHeight(float x, float y) const;

private:
    std::unique_ptr<ParticleSystem> m_system;
    Vector3d m_position{0.0f, 2.0f, 0.0f};
    bool m_useSse = true;
    WorldHost* m_host;
};
