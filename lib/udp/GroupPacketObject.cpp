// Group entries: a length prefix, then the bytes; application data beginning with 0 gets an escape byte.
#include "udp/GroupPacketObject.h"

#include "udp/GroupLength.h"
#include "udp/PacketKind.h"

#include <cstring>

// Appends entries to one growing buffer, with both public methods ending in AddEntry, which frames
// the bytes and decides on the escape.
void GroupPacketObject::AddData(const void* data, int length)
{
    AddEntry(static_cast<const uint8_t*>(data), length, false);
}

void GroupPacketObject::AddObject(const PacketObject* object)
{
    if (object)
        AddEntry(object->Data(), object->Length(), object->IsInternal());
}

void GroupPacketObject::AddEntry(const uint8_t* data, int length, bool internal)
{
    if (!data || length <= 0)
        return;
    // The 10 covers the largest overhead: two header bytes, a 7-byte prefix and an escape byte. In
    // an empty group 502 bytes need 512, 503 need 1024.
    const size_t needed =
        (static_cast<size_t>(m_length) + static_cast<size_t>(length) + 10 + 511) / 512 * 512;
    if (m_block.size() < needed)
        m_block.resize(needed);
    // Taken after the resize, which may move the storage.
    uint8_t* out = m_block.data();
    if (m_length == 0) {
        out[m_length++] = 0;
        out[m_length++] = KindGroup;
    }
    if (internal || data[0] != 0) {
        m_length += WriteGroupLength(static_cast<uint32_t>(length), out + m_length);
    } else {
        // The prefix counts the escape byte as well.
        m_length += WriteGroupLength(static_cast<uint32_t>(length) + 1, out + m_length);
        out[m_length++] = 0;
    }
    std::memcpy(out + m_length, data, static_cast<size_t>(length));
    m_length += length;
}
