// The entries of a packed splash-hit message as the server reads them: by the count that follows the header.
#pragma once

#include "messages/MessageBitStream.h"
#include "messages/MessageObject.h"

#include <cstdint>
#include <vector>

namespace testkit {

// The splash entries of the packed message's bytes; fewer when the bytes end early.
inline std::vector<SplashEntry> ReadSplashEntries(const std::vector<uint8_t>& bytes)
{
    MessageBitStream reader;
    reader.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    reader.ReadU8(); // the message type
    reader.ReadTimestamp();
    reader.ReadGuid(); // the projectile
    reader.ReadPosition();
    reader.ReadGuid(); // the object hit directly
    const uint32_t count = reader.ReadU32();
    std::vector<SplashEntry> entries;
    constexpr size_t kEntryBits = 16 + 20 + 20 + 16 + 32;
    for (uint32_t i = 0; i < count && reader.RemainingBits() >= kEntryBits; ++i) {
        SplashEntry entry;
        entry.guid = reader.ReadGuid();
        entry.position = reader.ReadPosition();
        entry.value = reader.ReadU32();
        entries.push_back(entry);
    }
    return entries;
}

} // namespace testkit
