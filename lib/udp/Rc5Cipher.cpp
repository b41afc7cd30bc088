// RC5-32: the key schedule and the block loops, up to thirty-two blocks at a time in vector registers where
// the processor has variable shifts, four at a time otherwise.
#include "udp/Rc5Cipher.h"

#include <crypto++/misc.h>

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Expands a key into a table of round words and enciphers or deciphers independent 8-byte blocks
// with it. SetKey has to succeed first, since it fills the table and the round count that both
// directions read. Encrypt and Decrypt hand as many blocks as they can to the AVX2 routines, then
// continue from the returned block index with four blocks at a time and finally single ones. This
// macro only compiles the vector routines in; HasVectorShifts decides at run time whether they are
// used. Every path must give the same bytes, because the length and the processor decide which one
// a block takes.
#define VL_RC5_VECTORS 1
#endif

namespace {

// RC5's published constants for 32-bit words; with other values the same key would give a
// different table and the peers could not read each other's blocks.
constexpr uint32_t kMagicP = 0xB7E15163u;
constexpr uint32_t kMagicQ = 0x9E3779B9u;

uint32_t RotateLeft(uint32_t x, uint32_t n)
{
    // Only the low five bits of a count matter, so callers pass whole data words as counts.
    n &= 31;
    // The second mask matters when n is 0: a shift by 32 is undefined in C++, while here both
    // halves become x and their OR is still x.
    return (x << n) | (x >> ((32 - n) & 31));
}

uint32_t RotateRight(uint32_t x, uint32_t n)
{
    n &= 31;
    return (x >> n) | (x << ((32 - n) & 31));
}

uint32_t Load(const uint8_t* p)
{
    // Assembling the word from bytes fixes the order as little-endian on any host and puts no
    // alignment demand on the packet buffer.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store(uint32_t value, uint8_t* p)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

#ifdef VL_RC5_VECTORS

// Eight blocks in two registers: the first words of the blocks in one, the second words in the other.
struct Lanes {
    __m256i a;
    __m256i b;
};

// RC5's rotations take their counts from the data, lane by lane: AVX2's variable shifts.
[[gnu::target("avx2")]] inline __m256i RotateLeftLanes(__m256i x, __m256i n)
{
    // The mask is needed because a variable shift by more than 31 gives 0 instead of wrapping.
    n = _mm256_and_si256(n, _mm256_set1_epi32(31));
    // For n = 0 the right shift is by 32, which these instructions define as 0, so the OR leaves
    // x; no second mask is needed as in the scalar version.
    return _mm256_or_si256(_mm256_sllv_epi32(x, n),
                           _mm256_srlv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), n)));
}

[[gnu::target("avx2")]] inline __m256i RotateRightLanes(__m256i x, __m256i n)
{
    n = _mm256_and_si256(n, _mm256_set1_epi32(31));
    return _mm256_or_si256(_mm256_srlv_epi32(x, n),
                           _mm256_sllv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), n)));
}

// 64 bytes (eight blocks of two little-endian words) into lanes, and back.
[[gnu::target("avx2")]] inline Lanes LoadLanes(const uint8_t* p)
{
    // Words 0 to 7 of a half are a0 b0 a1 b1 a2 b2 a3 b3; this order turns them into a0 a1 a2 a3
    // b0 b1 b2 b3.
    const __m256i evenOdd = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)p), evenOdd);
    const __m256i high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(p + 32)), evenOdd);
    // 0x20 joins the lower halves into a0 to a7 and 0x31 the upper ones into b0 to b7, so lane i
    // of both registers belongs to block i.
    return {_mm256_permute2x128_si256(low, high, 0x20), _mm256_permute2x128_si256(low, high, 0x31)};
}

[[gnu::target("avx2")]] inline void StoreLanes(const Lanes& lanes, uint8_t* p)
{
    // The inverse of LoadLanes: from a0 a1 a2 a3 b0 b1 b2 b3 the indexes 0, 4, 1, 5 pick a0 b0 a1
    // b1, the order of the blocks in memory.
    const __m256i interleave = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i low = _mm256_permute2x128_si256(lanes.a, lanes.b, 0x20);
    const __m256i high = _mm256_permute2x128_si256(lanes.a, lanes.b, 0x31);
    _mm256_storeu_si256((__m256i*)p, _mm256_permutevar8x32_epi32(low, interleave));
    _mm256_storeu_si256((__m256i*)(p + 32), _mm256_permutevar8x32_epi32(high, interleave));
}

// One round's two halves on a group of eight blocks.
[[gnu::target("avx2")]] inline void EncryptRound(Lanes& x, __m256i sa, __m256i sb)
{
    // The second half uses the a just computed, so these two lines cannot be swapped or run on the
    // old values.
    x.a = _mm256_add_epi32(RotateLeftLanes(_mm256_xor_si256(x.a, x.b), x.b), sa);
    x.b = _mm256_add_epi32(RotateLeftLanes(_mm256_xor_si256(x.b, x.a), x.a), sb);
}

[[gnu::target("avx2")]] inline void DecryptRound(Lanes& x, __m256i sa, __m256i sb)
{
    // Undoes EncryptRound from its end: b goes first, because its rotation count was the a that is
    // still in hand, and a then needs the recovered b.
    x.b = _mm256_xor_si256(RotateRightLanes(_mm256_sub_epi32(x.b, sb), x.a), x.a);
    x.a = _mm256_xor_si256(RotateRightLanes(_mm256_sub_epi32(x.a, sa), x.b), x.b);
}

// Groups of eight blocks side by side, so that their steps interleave while each waits on its rotations.
template <int Groups>
[[gnu::target("avx2")]] inline void EncryptGroups(const uint32_t* s, int rounds, const uint8_t* in,
                                                  uint8_t* out)
{
    Lanes x[Groups];
    for (int g = 0; g < Groups; ++g) {
        // All groups are loaded before the first one is stored, and each goes back to its own
        // offset, which lets in and out be the same buffer.
        x[g] = LoadLanes(in + 64 * g);
        x[g].a = _mm256_add_epi32(x[g].a, _mm256_set1_epi32(int(s[0])));
        x[g].b = _mm256_add_epi32(x[g].b, _mm256_set1_epi32(int(s[1])));
    }
    for (int round = 1; round <= rounds; ++round) {
        // Table words 0 and 1 went in before the rounds, so round r takes words 2r and 2r + 1;
        // with 12 rounds the last pair is 24 and 25.
        const __m256i sa = _mm256_set1_epi32(int(s[2 * round]));
        const __m256i sb = _mm256_set1_epi32(int(s[2 * round + 1]));
        for (int g = 0; g < Groups; ++g)
            EncryptRound(x[g], sa, sb);
    }
    for (int g = 0; g < Groups; ++g)
        StoreLanes(x[g], out + 64 * g);
}

template <int Groups>
[[gnu::target("avx2")]] inline void DecryptGroups(const uint32_t* s, int rounds, const uint8_t* in,
                                                  uint8_t* out)
{
    Lanes x[Groups];
    for (int g = 0; g < Groups; ++g)
        x[g] = LoadLanes(in + 64 * g);
    for (int round = rounds; round >= 1; --round) {
        const __m256i sa = _mm256_set1_epi32(int(s[2 * round]));
        const __m256i sb = _mm256_set1_epi32(int(s[2 * round + 1]));
        for (int g = 0; g < Groups; ++g)
            DecryptRound(x[g], sa, sb);
    }
    for (int g = 0; g < Groups; ++g) {
        // Encryption added these two words before its first round, so they come off after the last
        // one undone.
        x[g].a = _mm256_sub_epi32(x[g].a, _mm256_set1_epi32(int(s[0])));
        x[g].b = _mm256_sub_epi32(x[g].b, _mm256_set1_epi32(int(s[1])));
        StoreLanes(x[g], out + 64 * g);
    }
}

template <bool Decrypting, int Groups>
[[gnu::target("avx2")]] inline void CipherGroups(const uint32_t* s, int rounds, const uint8_t* in,
                                                 uint8_t* out)
{
    if constexpr (Decrypting)
        DecryptGroups<Groups>(s, rounds, in, out);
    else
        EncryptGroups<Groups>(s, rounds, in, out);
}

// Thirty-two blocks at a time, then sixteen and eight while that many are left; returns the blocks done.
template <bool Decrypting>
[[gnu::target("avx2")]] size_t CipherLanes(const uint32_t* s, int rounds, const uint8_t* in, uint8_t* out,
                                           size_t blocks)
{
    size_t block = 0;
    for (; block + 32 <= blocks; block += 32)
        CipherGroups<Decrypting, 4>(s, rounds, in + block * 8, out + block * 8);
    // Fewer than 32 blocks are left here, so one test per size is enough. Of 61 blocks, 32, 16 and
    // 8 are done and 56 is returned; the caller's scalar loops take the other 5.
    if (block + 16 <= blocks) {
        CipherGroups<Decrypting, 2>(s, rounds, in + block * 8, out + block * 8);
        block += 16;
    }
    if (block + 8 <= blocks) {
        CipherGroups<Decrypting, 1>(s, rounds, in + block * 8, out + block * 8);
        block += 8;
    }
    return block;
}

bool HasVectorShifts()
{
    // The processor is asked once and the answer kept. The functions marked for AVX2 may be
    // entered only when it is true, as other processors stop on an illegal instruction.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

Rc5Cipher::~Rc5Cipher()
{
    // An ordinary fill just before destruction could be optimised away, which this wipe prevents.
    // It takes a count of elements, not bytes.
    CryptoPP::SecureWipeArray(m_table, sizeof(m_table) / sizeof(m_table[0]));
}

bool Rc5Cipher::SetKey(const uint8_t* key, int keyLength, int rounds)
{
    // Refused arguments return before anything is changed, so a key set earlier stays in use. A
    // null key is accepted only with length 0.
    if (keyLength < 0 || keyLength > kMostKeyBytes || rounds < 1 || rounds > kMostRounds ||
        (keyLength > 0 && !key))
        return false;
    // The key as little-endian words, at least one.
    const int words = std::max((keyLength + 3) / 4, 1);
    uint32_t keyWords[(kMostKeyBytes + 3) / 4] = {};
    // Going from the last byte down leaves the lowest-numbered byte of each word in its low bits:
    // key bytes 1, 2, 3, 4, 5 give the words 0x04030201 and 0x00000005.
    for (int i = keyLength - 1; i >= 0; --i)
        keyWords[i / 4] = (keyWords[i / 4] << 8) + key[i];
    // Two words per round and two for the start: 12 rounds need 26, and kMostRounds exactly fills
    // m_table.
    const int tableWords = 2 * rounds + 2;
    m_table[0] = kMagicP;
    for (int i = 1; i < tableWords; ++i)
        m_table[i] = m_table[i - 1] + kMagicQ;
    uint32_t a = 0, b = 0;
    // Goes three times through the longer of the two arrays while the shorter wraps round more
    // often. With 12 rounds and a 16-byte key that is 78 steps: three passes over 26 table words,
    // nineteen and a half over 4 key words.
    for (int step = 0, i = 0, j = 0; step < 3 * std::max(tableWords, words); ++step) {
        a = m_table[i] = RotateLeft(m_table[i] + a + b, 3);
        b = keyWords[j] = RotateLeft(keyWords[j] + a + b, a + b);
        i = (i + 1) % tableWords;
        j = (j + 1) % words;
    }
    // The mixed words derive from the key, so they are not left on the stack.
    CryptoPP::SecureWipeArray(keyWords, sizeof(keyWords) / sizeof(keyWords[0]));
    // Set last, so that on a new object HasKey turns true only once the table is complete.
    m_rounds = rounds;
    return true;
}

void Rc5Cipher::Encrypt(const uint8_t* in, uint8_t* out, size_t length) const
{
    const uint32_t* s = m_table;
    const size_t blocks = length / kBlockBytes;
    size_t block = 0;
#ifdef VL_RC5_VECTORS
    // With vectors at most 7 blocks remain, so the loop below runs once at most; without them it
    // starts at block 0 and does the bulk of the work.
    if (HasVectorShifts())
        block = CipherLanes<false>(s, m_rounds, in, out, blocks);
#endif
    // Four blocks in named variables, so that they stay in registers and their steps interleave.
    for (; block + 4 <= blocks; block += 4) {
        const uint8_t* p = in + block * kBlockBytes;
        uint32_t a0 = Load(p) + s[0], b0 = Load(p + 4) + s[1];
        uint32_t a1 = Load(p + 8) + s[0], b1 = Load(p + 12) + s[1];
        uint32_t a2 = Load(p + 16) + s[0], b2 = Load(p + 20) + s[1];
        uint32_t a3 = Load(p + 24) + s[0], b3 = Load(p + 28) + s[1];
        for (int round = 1; round <= m_rounds; ++round) {
            const uint32_t sa = s[2 * round], sb = s[2 * round + 1];
            // Within a block, b needs the new a, but the four blocks do not depend on each other,
            // so all the a steps can come before the b steps.
            a0 = RotateLeft(a0 ^ b0, b0) + sa;
            a1 = RotateLeft(a1 ^ b1, b1) + sa;
            a2 = RotateLeft(a2 ^ b2, b2) + sa;
            a3 = RotateLeft(a3 ^ b3, b3) + sa;
            b0 = RotateLeft(b0 ^ a0, a0) + sb;
            b1 = RotateLeft(b1 ^ a1, a1) + sb;
            b2 = RotateLeft(b2 ^ a2, a2) + sb;
            b3 = RotateLeft(b3 ^ a3, a3) + sb;
        }
        uint8_t* q = out + block * kBlockBytes;
        Store(a0, q);
        Store(b0, q + 4);
        Store(a1, q + 8);
        Store(b1, q + 12);
        Store(a2, q + 16);
        Store(b2, q + 20);
        Store(a3, q + 24);
        Store(b3, q + 28);
    }
    // The last 0 to 3 blocks, with the same round written for a single block.
    for (; block < blocks; ++block) {
        uint32_t a = Load(in + block * kBlockBytes) + s[0];
        uint32_t b = Load(in + block * kBlockBytes + 4) + s[1];
        for (int round = 1; round <= m_rounds; ++round) {
            a = RotateLeft(a ^ b, b) + s[2 * round];
            b = RotateLeft(b ^ a, a) + s[2 * round + 1];
        }
        Store(a, out + block * kBlockBytes);
        Store(b, out + block * kBlockBytes + 4);
    }
}

void Rc5Cipher::Decrypt(const uint8_t* in, uint8_t* out, size_t length) const
{
    const uint32_t* s = m_table;
    const size_t blocks = length / kBlockBytes;
    size_t block = 0;
#ifdef VL_RC5_VECTORS
    if (HasVectorShifts())
        block = CipherLanes<true>(s, m_rounds, in, out, blocks);
#endif
    for (; block + 4 <= blocks; block += 4) {
        const uint8_t* p = in + block * kBlockBytes;
        uint32_t a0 = Load(p), b0 = Load(p + 4);
        uint32_t a1 = Load(p + 8), b1 = Load(p + 12);
        uint32_t a2 = Load(p + 16), b2 = Load(p + 20);
        uint32_t a3 = Load(p + 24), b3 = Load(p + 28);
        // Rounds are undone from the last to the first, each taking the table pair it was
        // enciphered with.
        for (int round = m_rounds; round >= 1; --round) {
            const uint32_t sa = s[2 * round], sb = s[2 * round + 1];
            b0 = RotateRight(b0 - sb, a0) ^ a0;
            b1 = RotateRight(b1 - sb, a1) ^ a1;
            b2 = RotateRight(b2 - sb, a2) ^ a2;
            b3 = RotateRight(b3 - sb, a3) ^ a3;
            a0 = RotateRight(a0 - sa, b0) ^ b0;
            a1 = RotateRight(a1 - sa, b1) ^ b1;
            a2 = RotateRight(a2 - sa, b2) ^ b2;
            a3 = RotateRight(a3 - sa, b3) ^ b3;
        }
        uint8_t* q = out + block * kBlockBytes;
        // Removing the first two table words is the final step and is folded into the store.
        Store(a0 - s[0], q);
        Store(b0 - s[1], q + 4);
        Store(a1 - s[0], q + 8);
        Store(b1 - s[1], q + 12);
        Store(a2 - s[0], q + 16);
        Store(b2 - s[1], q + 20);
        Store(a3 - s[0], q + 24);
        Store(b3 - s[1], q + 28);
    }
    for (; block < blocks; ++block) {
        uint32_t a = Load(in + block * kBlockBytes);
        uint32_t b = Load(in + block * kBlockBytes + 4);
        for (int round = m_rounds; round >= 1; --round) {
            // With a = 1, b = 2 and round words 3 and 4, encryption gives a = 15 and b = 425988.
            // Here 425988 - 4 rotated right by 15 is 13, and 13 ^ 15 = 2; then 15 - 3 rotated
            // right by 2 is 3, and 3 ^ 2 = 1.
            b = RotateRight(b - s[2 * round + 1], a) ^ a;
            a = RotateRight(a - s[2 * round], b) ^ b;
        }
        Store(a - s[0], out + block * kBlockBytes);
        Store(b - s[1], out + block * kBlockBytes + 4);
    }
}
