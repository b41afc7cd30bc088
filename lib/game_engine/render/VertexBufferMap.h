// The renderer's device vertex buffers, as its device set-up and release reach them.
#pragma once

namespace platform {
class Device;
}
class VertexBuffer;

// Vertex format codes of device buffers: 1 lit, 2 unlit, 3 thin, 4 raw, 6 fat.
class VertexBufferMap {
public:
    virtual ~VertexBufferMap() = default;

    // Creates the shared buffers that mesh sections are packed into; each time a device is set.
    virtual void CreateSharedBuffers(platform::Device* device) = 0;
    // A buffer of count vertices of a format, filled from data (zeros when null), whose whole-buffer draw
    // uses drawCount vertices. Without a device the record has no device buffer.
    virtual VertexBuffer* Create(int format, const void* data, int count, int drawCount) = 0;
    // Releases one buffer and its record.
    virtual void Release(VertexBuffer* buffer) = 0;
    // Releases the device buffer of every vertex buffer (device reset or shutdown).
    virtual void ReleaseAll() = 0;
};
