// A bolt of lightning: a large textured billboard shown far off in the sky for a moment.
#pragma once

#include "vlengine/BillboardSprite.h"

class LightningBolt : public BillboardSprite {
public:
    LightningBolt();

    void SetPosition(const Vector3d& position) { m_position = position; }
    // The half size becomes size x 0.5.
    void SetSize(float size) { m_halfSize = size * 0.5f; }
    // Shows the bolt at the position for the duration; ignored while it runs.
    void Trigger(float duration, const Vector3d& position, float size);
    void Update(float dt) override;
    // Draws the bolt while it runs (also behind the camera); 1 without a device.
    int Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward, const Vector3d& up,
               const Vector3d& right, uint32_t flag);

    bool IsRunning() const { return m_running != 0; }
    float GetElapsed() const { return m_elapsed; }
    float GetDuration() const { return m_duration; }

private:
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    int32_t m_running = 0;
};
