// A packet object that bundles several packets into one internal group packet.
#pragma once

#include "udp/PacketObject.h"

#include <vector>

// Content: 0, 25, then per entry its group length prefix and bytes. Sent as one packet; the receiver handles
// each entry as a packet of its own.
class GroupPacketObject final : public PacketObject {
public:
    GroupPacketObject() = default;

    // Appends application data as one entry; data beginning with 0 is escaped. Empty data adds nothing.
    void AddData(const void* data, int length);
    // Appends another object's content as one entry, as internal content when that object says so.
    void AddObject(const PacketObject* object);

    const uint8_t* Data() const override { return m_block.data(); }
    uint8_t* Data() override { return m_block.data(); }
    int Length() const override { return m_length; }
    bool IsInternal() const override { return true; }

private:
    void AddEntry(const uint8_t* data, int length, bool internal);

    std::vector<uint8_t> m_block; // grown in steps of 512 bytes
    int m_length = 0;
};
