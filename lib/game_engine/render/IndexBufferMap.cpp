// The renderer's index buffers: creation, release, and what a device reset or change does to them.
#include "game_engine/render/IndexBufferMap.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/render/IndexBuffer.h"
#include "platform/gfx/Device.h"

#include <cstring>

// Keeps the index buffer records apart from the device buffers they hold, so that a record and its
// number outlive the device. Create makes both, and Release and ReleaseAll drop both. Around a
// device reset, ReleaseDeviceObjects must run first, and SetDevice then fills the gaps it left.
IndexBufferMap::~IndexBufferMap()
{
    ReleaseAll();
}

bool IndexBufferMap::CreateDeviceBuffer(IndexBuffer& buffer, const uint16_t* data)
{
    if (!m_device)
        return false;
    const auto bytes = static_cast<uint32_t>(buffer.indexCount) * 2u;
    platform::IndexBuffer* device = nullptr;
    const platform::Pool pool = buffer.managed ? platform::Pool::Managed : platform::Pool::Default;
    if (!platform::GfxSucceeded(m_device->CreateIndexBuffer(bytes, platform::kUsageWriteOnly,
                                                            platform::Format::Index16, pool, &device)) ||
        !device)
        return false;
    buffer.device = device;
    if (data) {
        if (uint16_t* bits = buffer.Lock()) {
            std::memcpy(bits, data, bytes);
            buffer.Unlock();
        }
    }
    return true;
}

void IndexBufferMap::ReleaseDeviceBuffer(IndexBuffer& buffer)
{
    // Unlocking needs the device pointer, so it comes before the release and the reset to null.
    buffer.Unlock();
    if (buffer.device)
        buffer.device->Release();
    buffer.device = nullptr;
}

IndexBuffer* IndexBufferMap::Create(const uint16_t* data, int32_t count, MeshSection* owner, bool managed)
{
    MyMem* memory = MyMem::Get();
    // The upper limit keeps the byte size, two per index, within 2147483646.
    if (!m_device || !memory || count <= 0 || count > INT32_MAX / 2)
        return nullptr;
    IndexBuffer* buffer = memory->New<IndexBuffer>();
    if (!buffer)
        return nullptr;
    buffer->indexCount = count;
    buffer->triangleCount = count / 3;
    buffer->owner = owner;
    buffer->managed = managed;
    if (!CreateDeviceBuffer(*buffer, data)) {
        memory->Delete(buffer);
        return nullptr;
    }
    // The number is taken only after the device buffer exists, so a failed creation uses none up.
    buffer->id = m_nextId++;
    buffer->m_map = this;
    m_buffers[buffer->id] = buffer;
    return buffer;
}

void IndexBufferMap::Release(IndexBuffer* buffer)
{
    if (!buffer)
        return;
    const auto found = m_buffers.find(buffer->id);
    // Every map counts from 0, so another map's record can carry the same number; the pointer
    // comparison tells them apart.
    if (found == m_buffers.end() || found->second != buffer)
        return;
    m_buffers.erase(found);
    ReleaseDeviceBuffer(*buffer);
    if (MyMem* memory = MyMem::Get())
        memory->Delete(buffer);
}

void IndexBufferMap::SetDevice(platform::Device* device)
{
    if (device != m_device)
        for (auto& [id, buffer] : m_buffers)
            ReleaseDeviceBuffer(*buffer);
    m_device = device;
    if (!device)
        return;
    for (auto& [id, buffer] : m_buffers) {
        // After a reset with the same device, managed buffers still have theirs and are skipped.
        if (buffer->device)
            continue;
        const MeshSection* owner = buffer->owner;
        // The copy takes the record's full indexCount, so the section's array is used only when
        // its count matches; otherwise the new buffer stays unfilled.
        const bool refill = owner && owner->indices && owner->indexCount == buffer->indexCount;
        CreateDeviceBuffer(*buffer, refill ? owner->indices : nullptr);
    }
}

void IndexBufferMap::ReleaseDeviceObjects()
{
    for (auto& [id, buffer] : m_buffers)
        if (!buffer->managed)
            ReleaseDeviceBuffer(*buffer);
}

void IndexBufferMap::ReleaseAll()
{
    MyMem* memory = MyMem::Get();
    for (auto& [id, buffer] : m_buffers) {
        ReleaseDeviceBuffer(*buffer);
        // The section's pointer is cleared before the record goes, which requires owners to be
        // alive here.
        if (buffer->owner && buffer->owner->indexBuffer == buffer)
            buffer->owner->indexBuffer = nullptr;
        if (memory)
            memory->Delete(buffer);
    }
    m_buffers.clear();
}
