// The lightning bolt's trigger, clock and draw.
#include "vlengine/LightningBolt.h"

// Runs a one-shot timer around a billboard: a trigger records duration, place and half size,
// updates add the frame time, and rendering draws the quad until the elapsed time reaches the
// duration, after which a new trigger is accepted.
LightningBolt::LightningBolt()
{
    m_position = {500.0f, 0.0f, 300.0f};
}

void LightningBolt::Trigger(float duration, const Vector3d& position, float size)
{
    if (m_running)
        return;
    m_running = 1;
    m_elapsed = 0.0f;
    m_duration = duration;
    m_position = position;
    m_halfSize = size * 0.5f;
}

void LightningBolt::Update(float dt)
{
    if (!m_running)
        return;
    m_elapsed += dt;
    if (m_elapsed >= m_duration)
        m_running = 0;
}

int LightningBolt::Render(platform::Device* device, const Vector3d&, const Vector3d&, const Vector3d& up,
                          const Vector3d& right, uint32_t)
{
    if (!m_running)
        return 0;
    if (device == nullptr)
        return 1;
    return DrawQuad(*device, up, right);
}
