// Packet object base, the inline and heap classes, and the choice between them.
#include "udp/PacketObject.h"

#include <algorithm>
#include <cstring>

// Builds reference-counted packet objects out of up to two byte ranges and destroys them on the
// last release. CreatePacketObject adds up the lengths and picks a class by the total; that
// class's constructor then copies the bytes through CopyPacketParts, so the content does not
// depend on the caller's buffers afterwards. The caller owns the first reference and ends it with
// Release, as the destructor is protected.
void PacketObject::Release()
{
    if (--m_refCount <= 0)
        delete this;
}

int CopyPacketParts(uint8_t* out, const void* first, int firstLength, const void* second, int secondLength)
{
    int total = 0;
    if (first && firstLength > 0) {
        std::memcpy(out, first, static_cast<size_t>(firstLength));
        total = firstLength;
    }
    if (second && secondLength > 0) {
        std::memcpy(out + total, second, static_cast<size_t>(secondLength));
        total += secondLength;
    }
    return total;
}

template <int Capacity>
InlinePacketObject<Capacity>::InlinePacketObject(const void* first, int firstLength, const void* second,
                                                 int secondLength)
{
    m_length = CopyPacketParts(m_data, first, firstLength, second, secondLength);
}

HeapPacketObject::HeapPacketObject(const void* first, int firstLength, const void* second, int secondLength)
{
    // Counts a null part as 0 whatever its length, just as CopyPacketParts skips it; if the two
    // rules differed, the copy could overrun the block.
    const int total = (first ? std::max(firstLength, 0) : 0) + (second ? std::max(secondLength, 0) : 0);
    m_data = std::make_unique<uint8_t[]>(static_cast<size_t>(total > 0 ? total : 1));
    m_length = CopyPacketParts(m_data.get(), first, firstLength, second, secondLength);
}

// The constructor template is defined in this file, so a new capacity needs its own line here to
// link from elsewhere.
template class InlinePacketObject<128>;
template class InlinePacketObject<256>;
template class InlinePacketObject<512>;
template class InlinePacketObject<1024>;

PacketObject* CreatePacketObject(const void* first, int firstLength, const void* second, int secondLength)
{
    const int total = (first ? std::max(firstLength, 0) : 0) + (second ? std::max(secondLength, 0) : 0);
    if (total <= 128)
        return new InlinePacketObject<128>(first, firstLength, second, secondLength);
    if (total <= 256)
        return new InlinePacketObject<256>(first, firstLength, second, secondLength);
    if (total <= 512)
        return new InlinePacketObject<512>(first, firstLength, second, secondLength);
    if (total <= 1024)
        return new InlinePacketObject<1024>(first, firstLength, second, secondLength);
    return new HeapPacketObject(first, firstLength, second, secondLength);
}
