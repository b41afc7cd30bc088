// Locking and releasing one device index buffer.
#include "game_engine/render/IndexBuffer.h"

#include "game_engine/render/IndexBufferMap.h"
#include "platform/gfx/GfxResource.h"

// Pairs each device lock with one unlock through the remembered pointer, and leaves destruction to
// the owning map.
uint16_t* IndexBuffer::Lock()
{
    if (locked || !device)
        return locked;
    void* bits = nullptr;
    if (platform::GfxSucceeded(device->Lock(0, 0, &bits, 0)))
        locked = static_cast<uint16_t*>(bits);
    return locked;
}

void IndexBuffer::Unlock()
{
    if (!locked)
        return;
    locked = nullptr;
    if (device)
        device->Unlock();
}

void IndexBuffer::Release()
{
    // The map deletes this record, so nothing may touch it after the call.
    if (m_map)
        m_map->Release(this);
}
