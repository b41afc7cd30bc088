// The cloud layer: the storm-cloud dome over the camera, its textures and the wind drift that eases to each
// new value.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlengine/ZoneStorm.h"

#include <cstdint>
#include <memory>
#include <vector>

class CloudDome;
namespace platform {
class Device;
}

class CloudLayer {
public:
    CloudLayer();
    ~CloudLayer();
    CloudLayer(const CloudLayer&) = delete;
    CloudLayer& operator=(const CloudLayer&) = delete;

    // Builds the dome, loads "partly.dds" and "full.dds" and restores the dome's device objects; 1 when a
    // texture can't be had (the dome stays, without its device objects), else 0.
    int Initialize(platform::Device* device);
    int RestoreDevice(platform::Device* device);
    int InvalidateDevice();

    void ClearStorms();
    void SetStorms(const std::vector<ZoneStorm>& list);
    // The wind in zone fractions per second: at once, or eased in over the given seconds.
    void SetDrift(const float (&drift)[2], bool immediate, float seconds);

    int Update(float dt, const Vector3d& cameraMove, uint32_t colour);
    // Draws the dome scaled (2, 2, 1) and lowered by 50 units; the dome's result.
    int Render(platform::Device& device, const Vector3d& eye, uint32_t colour);

    CloudDome* GetDome() const { return m_dome.get(); }
    const float* GetDrift() const { return m_drift; }
    bool IsDriftChanging() const { return m_driftChanging; }

private:
    std::unique_ptr<CloudDome> m_dome;
    platform::Device* m_device = nullptr;
    float m_drift[2] = {0.0f, 0.0f};
    bool m_driftChanging = false;
    float m_driftDuration = 0.0f;
    float m_driftElapsed = 0.0f;
    // The ease runs in a straight line from the drift it started at to the new one; it exists once the
    // layer is initialised.
    float m_driftFrom[2] = {0.0f, 0.0f};
    float m_driftTo[2] = {0.0f, 0.0f};
    bool m_hasCurve = false;
};
