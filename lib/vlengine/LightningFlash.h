// The sky flash of a lightning strike: a full-screen white overlay whose opacity falls from full to nothing.
#pragma once

#include "platform/gfx/Device.h"
#include "vlengine/KeyframeCurve.h"

#include <cstdint>

class LightningFlash {
public:
    static constexpr uint32_t kVertexFormat = platform::kFvfXyzRhw | platform::kFvfDiffuse;
    static constexpr uint32_t kVertexStride = 20;

    LightningFlash();
    ~LightningFlash();
    LightningFlash(const LightningFlash&) = delete;
    LightningFlash& operator=(const LightningFlash&) = delete;

    // Starts the fade from opaque to clear over the duration; ignored while running.
    void Trigger(float duration);
    void Update(float dt);
    // Covers the viewport while running; 1 without a device.
    int Render(platform::Device* device);
    // Keeps the device, creates the six-vertex buffer and records the saved and flash state blocks; 1 without
    // a device or when the buffer can't be made.
    int RestoreDevice(platform::Device* device);
    int InvalidateDevice();

    bool IsRunning() const { return m_running != 0; }
    float GetValue() const { return m_value; }
    bool HasDeviceObjects() const { return m_vertexBuffer != nullptr; }

private:
    platform::Device* m_device = nullptr;
    platform::VertexBuffer* m_vertexBuffer = nullptr;
    platform::StateBlockHandle m_savedBlock = 0;
    platform::StateBlockHandle m_flashBlock = 0;
    KeyframeCurve m_fade;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    int32_t m_running = 0;
    float m_value = 0.5f;
};
