// The renderer's device index buffers, as its device set-up and release reach them.
#pragma once

#include <cstdint>

class IndexBuffer;

class IndexBufferMap {
public:
    virtual ~IndexBufferMap() = default;

    // A buffer of count 16-bit indices, filled from data when given, owned by a mesh section or nothing, in
    // the managed pool (surviving a device reset) or the default one. Null without a device or on failure.
    virtual IndexBuffer* Create(const uint16_t* data, int count, void* owner, bool managed) = 0;
    // Releases one buffer and its record.
    virtual void Release(IndexBuffer* buffer) = 0;
    // The release walk before a device reset: managed section buffers survive it.
    virtual void ReleaseAll() = 0;
};
