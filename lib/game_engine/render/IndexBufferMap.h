// The renderer's device index buffers, kept in an ordered map by running number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace platform {
class Device;
}
class IndexBuffer;
class MeshSection;

// Records come from the memory manager under the kind "Indexbuffer". A new record takes the current running
// number (the first is 0), which then advances.
class IndexBufferMap {
public:
    IndexBufferMap() = default;
    // Releases everything.
    ~IndexBufferMap();
    IndexBufferMap(const IndexBufferMap&) = delete;
    IndexBufferMap& operator=(const IndexBufferMap&) = delete;

    // A buffer of count 16-bit indices on the current device, filled from data when given, owned by a mesh
    // section or nothing, in the managed pool (surviving a device reset) or the default one. Null without a
    // device, for a count outside 1 to 2^31 / 2, or when the device refuses.
    IndexBuffer* Create(const uint16_t* data, int32_t count, MeshSection* owner, bool managed);
    // Releases one buffer's device buffer and record; a record of another map is ignored.
    void Release(IndexBuffer* buffer);

    // Makes records live on a device: when it is another device than before, every device buffer is
    // released first; then every record without one gets a new device buffer, refilled from its owning
    // section's indices. Null releases every device buffer, managed ones too.
    void SetDevice(platform::Device* device);
    // Before a device reset: releases the device buffers of the default pool and keeps every record.
    void ReleaseDeviceObjects();
    // At shutdown: releases every device buffer and record; the owning sections forget theirs.
    void ReleaseAll();

    size_t GetCount() const { return m_buffers.size(); }
    const std::map<int32_t, IndexBuffer*>& GetBuffers() const { return m_buffers; }

private:
    // Creates the record's device buffer and fills it from data when given.
    bool CreateDeviceBuffer(IndexBuffer& buffer, const uint16_t* data);
    static void ReleaseDeviceBuffer(IndexBuffer& buffer);

    std::map<int32_t, IndexBuffer*> m_buffers;
    int32_t m_nextId = 0;
    platform::Device* m_device = nullptr;
};
