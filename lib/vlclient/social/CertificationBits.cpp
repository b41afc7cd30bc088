// Certification bit sets by name.
#include "vlclient/social/CertificationBits.h"

#include "game_objects/definitions/CertificationCatalog.h"

namespace {

// Looks each name's id up in the catalogue and sets or clears its bit, leaving the other bits
// alone.
void Change(std::span<uint8_t> bits, std::span<const InternedName> names, bool set)
{
    for (InternedName name : names) {
        const int32_t id = GetCertificationId(name);
        // Negative ids need their own test, as -1 / 8 is 0 and would pass the size check. Three
        // bytes hold ids 0 to 23; id 24 is skipped.
        if (id == kUnknownCertificationId || id < 0 || static_cast<size_t>(id / 8) >= bits.size())
            continue;
        // Id 13 is bit 5 of byte 1, mask 0x20.
        const uint8_t bit = static_cast<uint8_t>(1u << (id % 8));
        uint8_t& byte = bits[static_cast<size_t>(id / 8)];
        byte = set ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    }
}

} // namespace

void SetCertificationBits(std::span<uint8_t> bits, std::span<const InternedName> names)
{
    Change(bits, names, true);
}

void ClearCertificationBits(std::span<uint8_t> bits, std::span<const InternedName> names)
{
    Change(bits, names, false);
}
