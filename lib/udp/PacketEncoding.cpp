// Methods 3 and 4 chain each 32-bit word into the next, so a changed word garbles the rest of the packet.
#include "udp/PacketEncoding.h"

#include <cstddef>

namespace {

// Masks packet bytes with XOR without changing their length, using either a key from MakeEncodeKey
// together with a running chain or the chain alone. Whole 32-bit words, read low byte first on any
// processor, are chained from encodeCode onwards; the last one to three bytes are masked singly.
// Both ends need the same code and, for the keyed pair, the same key.
uint32_t LoadWord(const uint8_t* in)
{
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

void StoreWord(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

constexpr uint64_t kModulus = 0x7FFFFFFF;

} // namespace

// Each key byte is the low byte of the next generator state. Code 1 gives 16807 + 7 = 16814, or
// 0x41AE, so the key starts with 0xAE. The added 7 keeps code 0 from staying at zero. A smaller
// size yields the beginning of the same key.
std::vector<uint8_t> MakeEncodeKey(uint32_t encodeCode, int rawPacketMaxBytes)
{
    // Rounded up to whole words so that the key also covers the tail bytes of a largest packet.
    const int size = rawPacketMaxBytes > 0 ? (rawPacketMaxBytes + 3) / 4 * 4 : 0;
    std::vector<uint8_t> key(static_cast<size_t>(size));
    uint64_t state = encodeCode % kModulus;
    for (uint8_t& byte : key) {
        state = (16807 * state + 7) % kModulus;
        byte = static_cast<uint8_t>(state);
    }
    return key;
}

// A length outside 0 to keyLength returns -1 with nothing written. Tail bytes use the key alone:
// of 7 bytes, the last 3 are masked with key[4] to key[6].
int EncodeXorKeyedBytes(const uint8_t* key, int keyLength, uint32_t encodeCode, const uint8_t* in, int length,
                        uint8_t* out)
{
    if (length < 0 || length > keyLength)
        return -1;
    uint32_t state = encodeCode;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        state ^= LoadWord(in + i) ^ LoadWord(key + i);
        StoreWord(out + i, state);
    }
    for (; i < length; ++i)
        out[i] = in[i] ^ key[i];
    return length;
}

int DecodeXorKeyedBytes(const uint8_t* key, int keyLength, uint32_t encodeCode, const uint8_t* in, int length,
                        uint8_t* out)
{
    if (length < 0 || length > keyLength)
        return -1;
    uint32_t previous = encodeCode;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        // Kept before the store, as the next step needs the encoded word even when out is the same
        // buffer as in.
        const uint32_t word = LoadWord(in + i);
        StoreWord(out + i, word ^ LoadWord(key + i) ^ previous);
        previous = word;
    }
    for (; i < length; ++i)
        out[i] = in[i] ^ key[i];
    return length;
}

// With code 1 the words 2 and 3 become 1 ^ 2 = 3 and 3 ^ 3 = 0.
int EncodeXorChainBytes(uint32_t encodeCode, const uint8_t* in, int length, uint8_t* out)
{
    if (length < 0)
        return -1;
    uint32_t state = encodeCode;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        state ^= LoadWord(in + i);
        StoreWord(out + i, state);
    }
    for (; i < length; ++i)
        out[i] = in[i] ^ static_cast<uint8_t>(state);
    return length;
}

int DecodeXorChainBytes(uint32_t encodeCode, const uint8_t* in, int length, uint8_t* out)
{
    if (length < 0)
        return -1;
    uint32_t previous = encodeCode;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        const uint32_t word = LoadWord(in + i);
        StoreWord(out + i, word ^ previous);
        previous = word;
    }
    // previous is the last encoded word, equal to the encoder's final state; in packets under four
    // bytes both are still encodeCode.
    for (; i < length; ++i)
        out[i] = in[i] ^ static_cast<uint8_t>(previous);
    return length;
}
