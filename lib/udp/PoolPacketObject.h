// Fixed-capacity packet objects that a manager reuses instead of freeing them.
#pragma once

#include "udp/PacketObject.h"

#include <memory>

class UdpManager;

// Made by UdpManager::TakePacketObject. The last release returns the object to its manager's free list, or
// frees it once the manager has gone.
class PoolPacketObject final : public PacketObject {
public:
    void Release() override;
    const uint8_t* Data() const override { return m_data.get(); }
    uint8_t* Data() override { return m_data.get(); }
    int Length() const override { return m_length; }
    int Capacity() const { return m_capacity; }

private:
    friend class UdpManager;

    PoolPacketObject(UdpManager* manager, int capacity);
    ~PoolPacketObject() override = default;

    UdpManager* m_manager;
    int m_capacity;
    int m_length = 0;
    std::unique_ptr<uint8_t[]> m_data;
};
