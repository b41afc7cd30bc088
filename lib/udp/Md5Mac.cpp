// MD5-MAC over Crypto++'s MD5 compression function.
#include "udp/Md5Mac.h"

// Computes a keyed 16-byte tag over a message with a keyed variant of MD5. SetKey derives three
// subkeys: the first is the starting state, the second is mixed into the step constants and the
// third forms a closing block. A message then goes through Update, in pieces if need be, and ends
// with Final or Verify, which make the object ready for the next one under the same key. TagMany
// tags separate messages, side by side where the processor allows it. The macro must come before
// md5.h, as it makes the name CryptoPP::Weak::MD5 available.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/md5.h>
#include <crypto++/misc.h>

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The lane code uses x86 intrinsics, so other processors are left with the one-message path.
#define VL_MD5_LANES 1
#endif

namespace {

// The construction's three published 128-bit constants T0, T1 and T2, as bytes.
constexpr uint8_t kT[3][16] = {
    {0x97, 0xef, 0x45, 0xac, 0x29, 0x0f, 0x43, 0xcd, 0x45, 0x7e, 0x1b, 0x55, 0x1c, 0x80, 0x11, 0x34},
    {0xb1, 0x77, 0xce, 0x96, 0x2e, 0x72, 0x8e, 0x7c, 0x5f, 0x5a, 0xab, 0x0a, 0x36, 0x43, 0xbe, 0x18},
    {0x9d, 0x21, 0xb4, 0x21, 0xbc, 0x87, 0xb9, 0x4d, 0xa2, 0x9d, 0x27, 0xbd, 0xc7, 0x5b, 0xd7, 0xc3},
};

// MD5's standard starting state, used here just to derive the subkeys; message tags start from
// m_k0 instead.
constexpr uint32_t kInitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// MD5's sine constants, by step.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Built byte by byte, so p may have any alignment.
uint32_t LoadLittle(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLittle(uint32_t value, uint8_t* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// n must lie between 1 and 31, since a shift by 32 is undefined; the rotations used here run from
// 4 to 23.
uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// One step of MD5's four rounds; addend is the message word plus the step's constant.
// In each step the terms that do not wait for b, the previous step's result, are added first.
inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t addend, int shift)
{
    a = RotateLeft(a + addend + (d ^ (b & (c ^ d))), shift) + b;
}
// (b & d) | (c & ~d) as the sum of its two disjoint halves, so that only one operation waits for b.
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t addend, int shift)
{
    a = RotateLeft(a + addend + (c & ~d) + (b & d), shift) + b;
}
inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t addend, int shift)
{
    a = RotateLeft(a + addend + (b ^ (c ^ d)), shift) + b;
}
inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t addend, int shift)
{
    a = RotateLeft(a + addend + (c ^ (b | ~d)), shift) + b;
}

// The message word and the rotation of each of MD5's 64 steps.
constexpr int kWordOf[64] = {0,  1,  2,  3,  4, 5, 6,  7, 8,  9,  10, 11, 12, 13, 14, 15, 1, 6,  11, 0, 5, 10,
                             15, 4,  9,  14, 3, 8, 13, 2, 7,  12, 5,  8,  11, 14, 1,  4,  7, 10, 13, 0, 3, 6,
                             9,  12, 15, 2,  0, 7, 14, 5, 12, 3,  10, 1,  8,  15, 6,  13, 4, 11, 2,  9};
// Md5Mac::Compress has the same word order and rotations written out by hand. The two must agree,
// or TagMany would give different tags from Final.
constexpr int kShiftOf[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

#ifdef VL_MD5_LANES

// Eight messages side by side, one in each 32-bit lane.
[[gnu::target("avx2")]] inline __m256i RotateLanes(__m256i x, int shift)
{
    // The rotation arrives as a run-time argument, so the shift forms that take their count from a
    // register are used.
    return _mm256_or_si256(_mm256_sll_epi32(x, _mm_cvtsi32_si128(shift)),
                           _mm256_srl_epi32(x, _mm_cvtsi32_si128(32 - shift)));
}

// One step; the round picks MD5's function.
template <int Round>
[[gnu::target("avx2")]] inline void StepLanes(__m256i& a, __m256i b, __m256i c, __m256i d, __m256i addend,
                                              int shift)
{
    // These are the functions of StepF, StepG, StepH and StepI. Round 1 joins its halves with an
    // or where StepG adds them; they share no bits, so the results are equal.
    __m256i f;
    if constexpr (Round == 0)
        f = _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)));
    else if constexpr (Round == 1)
        f = _mm256_or_si256(_mm256_and_si256(b, d), _mm256_andnot_si256(d, c));
    else if constexpr (Round == 2)
        f = _mm256_xor_si256(b, _mm256_xor_si256(c, d));
    else
        f = _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, _mm256_set1_epi32(-1))));
    // The same order as in the scalar steps: sum, rotate, then add b.
    a = _mm256_add_epi32(RotateLanes(_mm256_add_epi32(_mm256_add_epi32(a, addend), f), shift), b);
}

// The constant is the same in every lane, because all messages share the key; just the message
// word differs.
[[gnu::target("avx2")]] inline __m256i AddendLanes(const __m256i* x, const uint32_t* steps, int step)
{
    return _mm256_add_epi32(x[kWordOf[step]], _mm256_set1_epi32(int(steps[step])));
}

// The four state words trade roles from step to step instead of being moved, and after four steps
// they are back in place, hence the stride of 4. Round 1 covers steps 16 to 31.
template <int Round>
[[gnu::target("avx2")]] inline void RoundLanes(__m256i* s, const __m256i* x, const uint32_t* steps)
{
    for (int i = 16 * Round; i < 16 * Round + 16; i += 4) {
        StepLanes<Round>(s[0], s[1], s[2], s[3], AddendLanes(x, steps, i), kShiftOf[i]);
        StepLanes<Round>(s[3], s[0], s[1], s[2], AddendLanes(x, steps, i + 1), kShiftOf[i + 1]);
        StepLanes<Round>(s[2], s[3], s[0], s[1], AddendLanes(x, steps, i + 2), kShiftOf[i + 2]);
        StepLanes<Round>(s[1], s[2], s[3], s[0], AddendLanes(x, steps, i + 3), kShiftOf[i + 3]);
    }
}

// The tags of up to eight messages under one key: k0 the initial state, steps the keyed step constants,
// finalBlock the block that ends every message. Each message's blocks come from it directly, then from a
// copy of its end with MD5's padding and the final block; a lane whose blocks are done keeps its state.
[[gnu::target("avx2")]] void TagLanes(const uint32_t* k0, const uint32_t* steps, const uint8_t* finalBlock,
                                      const uint8_t* const* messages, const size_t* lengths,
                                      uint8_t* const* tags, int lanes)
{
    // Room for the longest ending: up to 63 leftover bytes padded to two blocks, then the final
    // block.
    alignas(32) uint8_t ends[8][3 * 64];
    size_t direct[8] = {}, total[8] = {};
    size_t most = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        const size_t length = lengths[lane];
        direct[lane] = length / 64;
        const size_t rest = length % 64;
        uint8_t* end = ends[lane];
        // With no leftover bytes the message pointer is not used, so an empty message is never
        // read.
        if (rest > 0)
            std::memcpy(end, messages[lane] + 64 * direct[lane], rest);
        // The 0x80 byte and the 8-byte bit length need 9 bytes. 55 leftover bytes still fit in one
        // block, 56 need a second.
        const size_t padded = rest < 56 ? 64 : 128;
        std::memset(end + rest, 0, padded - rest);
        end[rest] = 0x80;
        const uint64_t bits = uint64_t(length) * 8;
        for (int i = 0; i < 8; ++i)
            end[padded - 8 + size_t(i)] = uint8_t(bits >> (8 * i));
        std::memcpy(end + padded, finalBlock, 64);
        // A 100-byte message has 1 direct block, 36 leftover bytes padded to 1 block, and the
        // final block: 3 in all. One of 60 bytes has no direct block but 2 padded ones, also 3.
        total[lane] = direct[lane] + padded / 64 + 1;
        most = std::max(most, total[lane]);
    }
    __m256i state[4];
    for (int i = 0; i < 4; ++i)
        state[i] = _mm256_set1_epi32(int(k0[i]));
    // Zeroed so that lanes without a message hold defined values; their total of 0 keeps them
    // inactive throughout.
    alignas(32) uint32_t words[16][8] = {};
    alignas(32) int32_t active[8] = {};
    for (size_t block = 0; block < most; ++block) {
        for (int lane = 0; lane < lanes; ++lane) {
            // -1 sets every bit of the lane, which is the form the byte-wise blend below needs to
            // select it whole.
            active[lane] = block < total[lane] ? -1 : 0;
            if (!active[lane])
                continue;
            // For the 100-byte message, block 0 comes from the message itself and blocks 1 and 2
            // from its entry in ends.
            const uint8_t* p =
                block < direct[lane] ? messages[lane] + 64 * block : ends[lane] + 64 * (block - direct[lane]);
            for (int j = 0; j < 16; ++j)
                words[j][lane] = LoadLittle(p + 4 * j);
        }
        __m256i x[16];
        for (int j = 0; j < 16; ++j)
            x[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[j]));
        __m256i s[4] = {state[0], state[1], state[2], state[3]};
        RoundLanes<0>(s, x, steps);
        RoundLanes<1>(s, x, steps);
        RoundLanes<2>(s, x, steps);
        RoundLanes<3>(s, x, steps);
        const __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(active));
        // MD5 adds the old state to the result of the rounds. A finished lane still runs through
        // the rounds with stale words, but the blend throws that result away and keeps its tag
        // intact.
        for (int i = 0; i < 4; ++i)
            state[i] = _mm256_blendv_epi8(state[i], _mm256_add_epi32(state[i], s[i]), keep);
    }
    alignas(32) uint32_t result[4][8];
    for (int i = 0; i < 4; ++i)
        _mm256_store_si256(reinterpret_cast<__m256i*>(result[i]), state[i]);
    for (int lane = 0; lane < lanes; ++lane)
        for (int i = 0; i < 4; ++i)
            StoreLittle(result[i][lane], tags[lane] + 4 * i);
    // These buffers held message bytes and the key's final block. A wipe through Crypto++ is not
    // dropped by the optimiser as a plain memset before return may be.
    CryptoPP::SecureWipeArray(&ends[0][0], sizeof(ends));
    CryptoPP::SecureWipeArray(&words[0][0], 16 * 8);
}

// Must be asked before TagLanes is called, as its instructions fault on a processor without AVX2.
// The answer is looked up once and kept.
bool HasLanes()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

// MD5's plain compression function over a 64-byte block, through Crypto++.
void PlainCompress(uint32_t* state, const uint8_t* block)
{
    // Transform takes the block as native integers, so the little-endian bytes are converted
    // first. It adds the old state itself and uses MD5's unkeyed constants, unlike
    // Md5Mac::Compress.
    CryptoPP::word32 words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = LoadLittle(block + 4 * i);
    CryptoPP::Weak::MD5::Transform(state, words);
    CryptoPP::SecureWipeArray(words, 16);
}

} // namespace

// Wipes all that depends on the key or the message, which also covers the temporary copies made in
// TagMany.
Md5Mac::~Md5Mac()
{
    CryptoPP::SecureWipeArray(m_k0, 4);
    CryptoPP::SecureWipeArray(m_k1, 4);
    CryptoPP::SecureWipeArray(m_k2, 4);
    CryptoPP::SecureWipeArray(m_state, 4);
    CryptoPP::SecureWipeArray(m_buffer, 64);
    CryptoPP::SecureWipeArray(m_stepConstants, 64);
    CryptoPP::SecureWipeArray(m_finalBlock, 64);
}

// Must run before any message is tagged, and reads kKeyBytes bytes from key. The layout below
// needs a 16-byte key: 16 + 6 * 16 + 16 fills the 128 bytes exactly.
void Md5Mac::SetKey(const uint8_t* key)
{
    // Subkey i is the unpadded MD5 of key || U || key, where U is Ti Ti+1 Ti+2 Ti Ti+1 Ti+2 (indices
    // modulo 3): two blocks of 64 bytes.
    uint32_t* subkeys[3] = {m_k0, m_k1, m_k2};
    uint8_t blocks[128];
    for (int i = 0; i < 3; ++i) {
        std::memcpy(blocks, key, kKeyBytes);
        // For i = 1 the order is T1, T2, T0, T1, T2, T0, so each subkey hashes a different text.
        for (int j = 0; j < 6; ++j)
            std::memcpy(blocks + kKeyBytes + 16 * j, kT[(i + j) % 3], 16);
        std::memcpy(blocks + 112, key, kKeyBytes);
        uint32_t state[4] = {kInitialState[0], kInitialState[1], kInitialState[2], kInitialState[3]};
        PlainCompress(state, blocks);
        PlainCompress(state, blocks + 64);
        std::memcpy(subkeys[i], state, sizeof(state));
        CryptoPP::SecureWipeArray(state, 4);
    }
    CryptoPP::SecureWipeArray(blocks, sizeof(blocks));
    // The key enters every step: the round's word of the second subkey is added to the step's constant.
    for (int step = 0; step < 64; ++step)
        m_stepConstants[step] = kSine[step] + m_k1[step / 16];
    // The block that ends every message: K2, K2^T0, K2^T1, K2^T2.
    for (int i = 0; i < 4; ++i)
        StoreLittle(m_k2[i], m_finalBlock + 4 * i);
    // The first 16 bytes must already be in place, since the other three quarters are made from
    // them.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 16; ++i)
            m_finalBlock[16 + 16 * j + i] = uint8_t(m_finalBlock[i] ^ kT[j][i]);
    // Comes last because the starting state is copied from m_k0, which has just been derived.
    Restart();
}

// Drops any message in progress but keeps the key material.
void Md5Mac::Restart()
{
    std::memcpy(m_state, m_k0, sizeof(m_state));
    m_fill = 0;
    m_length = 0;
}

// Changes m_state alone; counting bytes and tracking the buffer belong to Update. That lets Final
// feed its closing block here directly.
void Md5Mac::Compress(const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLittle(block + 4 * i);
    // These constants already contain the second subkey, so the rounds below need no further key
    // input.
    const uint32_t* t = m_stepConstants;
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    // The arguments rotate by one place per step, so the result lands in a, d, c and b in turn and
    // no values need to be moved.
    StepF(a, b, c, d, x[0] + t[0], 7);
    StepF(d, a, b, c, x[1] + t[1], 12);
    StepF(c, d, a, b, x[2] + t[2], 17);
    StepF(b, c, d, a, x[3] + t[3], 22);
    StepF(a, b, c, d, x[4] + t[4], 7);
    StepF(d, a, b, c, x[5] + t[5], 12);
    StepF(c, d, a, b, x[6] + t[6], 17);
    StepF(b, c, d, a, x[7] + t[7], 22);
    StepF(a, b, c, d, x[8] + t[8], 7);
    StepF(d, a, b, c, x[9] + t[9], 12);
    StepF(c, d, a, b, x[10] + t[10], 17);
    StepF(b, c, d, a, x[11] + t[11], 22);
    StepF(a, b, c, d, x[12] + t[12], 7);
    StepF(d, a, b, c, x[13] + t[13], 12);
    StepF(c, d, a, b, x[14] + t[14], 17);
    StepF(b, c, d, a, x[15] + t[15], 22);
    // In the second round the word index goes up by 5 modulo 16 from 1: 1, 6, 11, 0.
    StepG(a, b, c, d, x[1] + t[16], 5);
    StepG(d, a, b, c, x[6] + t[17], 9);
    StepG(c, d, a, b, x[11] + t[18], 14);
    StepG(b, c, d, a, x[0] + t[19], 20);
    StepG(a, b, c, d, x[5] + t[20], 5);
    StepG(d, a, b, c, x[10] + t[21], 9);
    StepG(c, d, a, b, x[15] + t[22], 14);
    StepG(b, c, d, a, x[4] + t[23], 20);
    StepG(a, b, c, d, x[9] + t[24], 5);
    StepG(d, a, b, c, x[14] + t[25], 9);
    StepG(c, d, a, b, x[3] + t[26], 14);
    StepG(b, c, d, a, x[8] + t[27], 20);
    StepG(a, b, c, d, x[13] + t[28], 5);
    StepG(d, a, b, c, x[2] + t[29], 9);
    StepG(c, d, a, b, x[7] + t[30], 14);
    StepG(b, c, d, a, x[12] + t[31], 20);
    // The third round goes up by 3 from 5: 5, 8, 11, 14.
    StepH(a, b, c, d, x[5] + t[32], 4);
    StepH(d, a, b, c, x[8] + t[33], 11);
    StepH(c, d, a, b, x[11] + t[34], 16);
    StepH(b, c, d, a, x[14] + t[35], 23);
    StepH(a, b, c, d, x[1] + t[36], 4);
    StepH(d, a, b, c, x[4] + t[37], 11);
    StepH(c, d, a, b, x[7] + t[38], 16);
    StepH(b, c, d, a, x[10] + t[39], 23);
    StepH(a, b, c, d, x[13] + t[40], 4);
    StepH(d, a, b, c, x[0] + t[41], 11);
    StepH(c, d, a, b, x[3] + t[42], 16);
    StepH(b, c, d, a, x[6] + t[43], 23);
    StepH(a, b, c, d, x[9] + t[44], 4);
    StepH(d, a, b, c, x[12] + t[45], 11);
    StepH(c, d, a, b, x[15] + t[46], 16);
    StepH(b, c, d, a, x[2] + t[47], 23);
    // The fourth round goes up by 7 from 0: 0, 7, 14, 5.
    StepI(a, b, c, d, x[0] + t[48], 6);
    StepI(d, a, b, c, x[7] + t[49], 10);
    StepI(c, d, a, b, x[14] + t[50], 15);
    StepI(b, c, d, a, x[5] + t[51], 21);
    StepI(a, b, c, d, x[12] + t[52], 6);
    StepI(d, a, b, c, x[3] + t[53], 10);
    StepI(c, d, a, b, x[10] + t[54], 15);
    StepI(b, c, d, a, x[1] + t[55], 21);
    StepI(a, b, c, d, x[8] + t[56], 6);
    StepI(d, a, b, c, x[15] + t[57], 10);
    StepI(c, d, a, b, x[6] + t[58], 15);
    StepI(b, c, d, a, x[13] + t[59], 21);
    StepI(a, b, c, d, x[4] + t[60], 6);
    StepI(d, a, b, c, x[11] + t[61], 10);
    StepI(c, d, a, b, x[2] + t[62], 15);
    StepI(b, c, d, a, x[9] + t[63], 21);
    // Adding the old state is what makes the block function hard to run backwards; TagLanes does
    // the same in its blend.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

// Accepts a message in pieces of any size; the tag does not depend on where it is cut. With 40
// bytes waiting and 100 more arriving, 24 complete the buffer, 64 are compressed straight from
// data and 12 are kept.
void Md5Mac::Update(const uint8_t* data, size_t length)
{
    m_length += length;
    if (m_fill > 0) {
        const size_t take = std::min(length, sizeof(m_buffer) - m_fill);
        std::memcpy(m_buffer + m_fill, data, take);
        m_fill += take;
        data += take;
        length -= take;
        // The buffer is still not full, so all the input has been taken and there is nothing to
        // compress.
        if (m_fill < sizeof(m_buffer))
            return;
        Compress(m_buffer);
        m_fill = 0;
    }
    // Whole blocks are read from the caller's memory without passing through the buffer, which is
    // empty at this point.
    for (; length >= 64; data += 64, length -= 64)
        Compress(data);
    if (length > 0) {
        std::memcpy(m_buffer, data, length);
        m_fill = length;
    }
}

// Ends the message, writes 16 bytes to tag and starts over under the same key. The bit length is
// taken first, because the Update call for the padding raises m_length too.
void Md5Mac::Final(uint8_t* tag)
{
    // MD5's own padding and bit length, then the key's final block.
    const uint64_t bits = m_length * 8;
    uint8_t pad[72] = {0x80};
    // Pads up to 8 bytes short of a block's end. With 55 bytes waiting that is 1 byte, just the
    // 0x80; with 56 it is 64, which together with the length fills pad's 72 bytes.
    const size_t padLength = (m_fill < 56 ? 56 : 120) - m_fill;
    for (int i = 0; i < 8; ++i)
        pad[padLength + size_t(i)] = uint8_t(bits >> (8 * i));
    // This brings the total to a multiple of 64, so the buffer is empty before the closing block.
    Update(pad, padLength + 8);
    // Goes past Update because the closing block is not part of the length that MD5's padding
    // records.
    Compress(m_finalBlock);

    for (int i = 0; i < 4; ++i)
        StoreLittle(m_state[i], tag + 4 * i);
    Restart();
}

// Gives each message the tag that Update and Final would give it under this key. A message in
// progress in this object is neither used nor disturbed.
void Md5Mac::TagMany(const uint8_t* const* messages, const size_t* lengths, uint8_t* const* tags,
                     int count) const
{
    // Counts the tagged messages across both loops: what the lanes leave over, or everything where
    // they are not available, falls to the loop at the end.
    int done = 0;
#ifdef VL_MD5_LANES
    // Fewer than three messages are quicker one after the other.
    if (HasLanes())
        for (; count - done >= 3; done += std::min(count - done, kLanes))
            TagLanes(m_k0, m_stepConstants, m_finalBlock, messages + done, lengths + done, tags + done,
                     std::min(count - done, kLanes));
#endif
    for (; done < count; ++done) {
        // The copy brings the derived key material along, which saves a new SetKey; Restart then
        // clears any partial message copied with it.
        Md5Mac single(*this);
        single.Restart();
        single.Update(messages[done], lengths[done]);
        single.Final(tags[done]);
    }
}

// Finishes the message just as Final does, so a second call would check an empty message, whatever
// the first one returned.
bool Md5Mac::Verify(const uint8_t* tag)
{
    uint8_t computed[kTagBytes];
    Final(computed);
    // Compares all the bytes without stopping at the first difference, so the time taken does not
    // show how many matched.
    const bool same = CryptoPP::VerifyBufsEqual(computed, tag, kTagBytes);
    CryptoPP::SecureWipeArray(computed, kTagBytes);
    return same;
}
