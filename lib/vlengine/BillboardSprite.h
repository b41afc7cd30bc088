// A textured quad that faces the camera, with its device objects: the base of the lightning bolt.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "platform/gfx/Device.h"

class BillboardSprite {
public:
    static constexpr uint32_t kVertexFormat = platform::kFvfXyz | platform::kFvfTex1;
    static constexpr uint32_t kVertexStride = 20;

    BillboardSprite() = default;
    virtual ~BillboardSprite();
    BillboardSprite(const BillboardSprite&) = delete;
    BillboardSprite& operator=(const BillboardSprite&) = delete;

    virtual void Update(float dt) = 0;
    // Keeps the device, creates a one-quad vertex and index buffer and records the saved and sprite state
    // blocks; 1 without a device, kGfxFail when a buffer can't be made.
    virtual int RestoreDevice(platform::Device* device);
    // Releases the buffers and state blocks and forgets the device.
    virtual int InvalidateDevice();

    // The texture drawn on the quad; a reference is held. Takes effect at the next RestoreDevice.
    void SetTexture(platform::Texture* texture);
    platform::Texture* GetTexture() const { return m_texture; }
    const Vector3d& GetPosition() const { return m_position; }
    float GetHalfSize() const { return m_halfSize; }
    bool HasDeviceObjects() const { return m_vertexBuffer != nullptr; }

protected:
    // Draws the quad at the position, half-diagonal half size x 0.707 along the camera's right and up.
    int DrawQuad(platform::Device& device, const Vector3d& up, const Vector3d& right);

    platform::Device* m_device = nullptr;
    platform::Texture* m_texture = nullptr;
    platform::IndexBuffer* m_indexBuffer = nullptr;
    platform::VertexBuffer* m_vertexBuffer = nullptr;
    platform::StateBlockHandle m_savedBlock = 0;
    platform::StateBlockHandle m_spriteBlock = 0;
    Vector3d m_position;
    float m_halfSize = 1.0f;
};
