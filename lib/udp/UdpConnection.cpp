// Reference counting of connections.
#include "udp/UdpConnection.h"

int UdpConnection::Release()
{
    const int remaining = --m_refCount;
    if (remaining <= 0)
        delete this;
    return remaining;
}
