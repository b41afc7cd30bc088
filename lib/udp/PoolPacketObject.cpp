// Pool objects go back to their manager on the last release.
#include "udp/PoolPacketObject.h"

#include "udp/UdpManager.h"

PoolPacketObject::PoolPacketObject(UdpManager* manager, int capacity)
    : m_manager(manager), m_capacity(capacity), m_data(std::make_unique<uint8_t[]>(capacity > 0 ? capacity : 1))
{
}

void PoolPacketObject::Release()
{
    if (m_refCount == 1 && m_manager) {
        m_manager->ReturnToPool(this);
        return;
    }
    PacketObject::Release();
}
