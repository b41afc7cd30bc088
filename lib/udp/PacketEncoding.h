// The chained-XOR packet encodings (methods 3 and 4) and the key buffer of method 3.
#pragma once

#include <cstdint>
#include <vector>

// Encode methods a connection may negotiate; 1 and 2 are supplied by the manager's listener.
enum EncodeMethod {
    EncodeNone = 0,
    EncodeListener1 = 1,
    EncodeListener2 = 2,
    EncodeXorKeyed = 3,
    EncodeXorChain = 4,
};

// The key of method 3 for a connection: at least rawPacketMaxBytes bytes (a whole number of 32-bit words),
// one byte per step of a 31-bit Park-Miller generator seeded from encodeCode:
//     state0 = encodeCode mod (2^31 - 1);  state(n+1) = (16807 * state(n) + 7) mod (2^31 - 1)
// and key byte n = the low 8 bits of state(n+1). Both peers build the same key from the same code.
std::vector<uint8_t> MakeEncodeKey(uint32_t encodeCode, int rawPacketMaxBytes);

// Each routine reads length bytes from in and writes as many to out (which may not overlap in) and returns
// the output length, or -1 when a keyed routine is given more bytes than its key covers. Data is taken as
// 32-bit little-endian words followed by the 0 to 3 remaining bytes; encodeCode is the starting state.
int EncodeXorKeyedBytes(const uint8_t* key, int keyLength, uint32_t encodeCode, const uint8_t* in, int length,
                        uint8_t* out);
int DecodeXorKeyedBytes(const uint8_t* key, int keyLength, uint32_t encodeCode, const uint8_t* in, int length,
                        uint8_t* out);
int EncodeXorChainBytes(uint32_t encodeCode, const uint8_t* in, int length, uint8_t* out);
int DecodeXorChainBytes(uint32_t encodeCode, const uint8_t* in, int length, uint8_t* out);
