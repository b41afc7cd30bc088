// The RC5 block cipher with 32-bit words (8-byte blocks), as the secure session uses it: each block by
// itself.
#pragma once

#include <cstddef>
#include <cstdint>

// RC5-32 with the published key schedule, giving the same blocks as Crypto++'s RC5 for the same key and
// rounds. Records are enciphered block by block without chaining, so the blocks of one call are independent:
// they are worked on up to thirty-two at a time in vector registers where the processor shifts lanes by counts of
// their own (AVX2), and four at a time otherwise, which keeps the processor's units busy where one block at
// a time waits on each rotation in turn.
class Rc5Cipher {
public:
    static constexpr int kBlockBytes = 8;
    static constexpr int kMostRounds = 32;
    static constexpr int kMostKeyBytes = 255;

    Rc5Cipher() = default;
    ~Rc5Cipher();
    Rc5Cipher(const Rc5Cipher&) = delete;
    Rc5Cipher& operator=(const Rc5Cipher&) = delete;

    // keyLength bytes of key (0 to kMostKeyBytes) and 1 to kMostRounds rounds; false otherwise.
    bool SetKey(const uint8_t* key, int keyLength, int rounds);
    bool HasKey() const { return m_rounds > 0; }
    // length bytes, a multiple of kBlockBytes, from in to out; in and out may be the same buffer but must not
    // overlap otherwise.
    void Encrypt(const uint8_t* in, uint8_t* out, size_t length) const;
    void Decrypt(const uint8_t* in, uint8_t* out, size_t length) const;

private:
    uint32_t m_table[2 * kMostRounds + 2] = {};
    int m_rounds = 0;
};
