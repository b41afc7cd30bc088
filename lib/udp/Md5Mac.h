// MD5-MAC: the MDx-MAC construction over MD5, with a 16-byte key and a 16-byte tag.
#pragma once

#include <cstddef>
#include <cstdint>

// A keyed MD5: three 16-byte subkeys are derived from the key with MD5's compression function; the first
// replaces the initial state, the second is added to the round constants, the third forms a final block.
// Update and Final may be repeated: Final leaves the object ready for the next message under the same key.
class Md5Mac {
public:
    static constexpr int kKeyBytes = 16;
    static constexpr int kTagBytes = 16;

    Md5Mac() = default;
    explicit Md5Mac(const uint8_t* key) { SetKey(key); }
    ~Md5Mac();
    Md5Mac(const Md5Mac&) = default;
    Md5Mac& operator=(const Md5Mac&) = default;

    // key holds kKeyBytes bytes.
    void SetKey(const uint8_t* key);
    void Update(const uint8_t* data, size_t length);
    // Writes the kTagBytes-byte tag of everything given since the last Final, then starts anew.
    void Final(uint8_t* tag);
    // Final, then compares with tag (kTagBytes bytes) in constant time.
    bool Verify(const uint8_t* tag);

    // Messages one side-by-side pass of TagMany takes at most.
    static constexpr int kLanes = 8;
    // The tags of count messages under this key, each as Update with the whole message and Final would give
    // it, without touching the message this object is in the middle of. Where the processor has AVX2 they are
    // worked on up to kLanes at a time in vector registers: MD5's steps wait on one another within a message,
    // not across messages.
    void TagMany(const uint8_t* const* messages, const size_t* lengths, uint8_t* const* tags,
                 int count) const;

private:
    void Restart();
    void Compress(const uint8_t* block);

    uint32_t m_k0[4] = {};
    uint32_t m_k1[4] = {};
    uint32_t m_k2[4] = {};
    uint32_t m_stepConstants[64] = {}; // MD5's constant of each step plus that round's word of K1
    uint8_t m_finalBlock[64] = {};     // K2, K2^T0, K2^T1, K2^T2
    uint32_t m_state[4] = {};
    uint8_t m_buffer[64] = {};
    size_t m_fill = 0;
    uint64_t m_length = 0;
};
