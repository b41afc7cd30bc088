// GIF LZW decoding and encoding.
#include "game_engine/render/GifLzw.h"

#include <cstring>

// Converts GIF image data between length-prefixed blocks, LZW codes of varying width and palette
// indices. JoinGifSubBlocks strips the length bytes and gives the unbroken code bytes that Decode
// reads, while Decode rebuilds the string table as it goes. In the other direction Encode finds
// known strings by hash, Emit sends their codes through Put for bit packing, and FlushBlock frames
// the pending bytes. Decoder and encoder must widen their codes after the same code, or the rest
// of the stream is misread. A block cut short still hands over the bytes it has before the join
// fails.
bool JoinGifSubBlocks(const uint8_t* data, size_t size, size_t& position, std::vector<uint8_t>& codes)
{
    codes.clear();
    while (position < size) {
        const size_t length = data[position++];
        if (length == 0)
            return true;
        const size_t take = length <= size - position ? length : size - position;
        codes.insert(codes.end(), data + position, data + position + take);
        position += take;
        if (take < length)
            return false;
    }
    return false;
}

GifLzwDecoder::Status GifLzwDecoder::Decode(int minimumCodeSize, const uint8_t* codes, size_t length,
                                            uint8_t* out, size_t count, size_t& produced)
{
    constexpr uint32_t kNone = 0xFFFFFFFF;
    const uint32_t clear = 1u << minimumCodeSize;
    const uint32_t end = clear + 1;
    for (uint32_t code = 0; code < clear; ++code) {
        m_suffix[code] = m_first[code] = static_cast<uint8_t>(code);
        m_length[code] = 1;
    }
    uint32_t next = clear + 2;
    int size = minimumCodeSize + 1;
    uint32_t previous = kNone;
    size_t at = 0; // position of the next index in the stream, including dropped ones
    uint64_t bits = 0;
    int bitCount = 0;
    size_t read = 0;
    produced = 0;

    for (;;) {
        while (bitCount < size) {
            if (read == length) {
                produced = at < count ? at : count;
                return Status::NoData;
            }
            bits |= uint64_t(codes[read++]) << bitCount;
            bitCount += 8;
        }
        const uint32_t code = static_cast<uint32_t>(bits & ((1u << size) - 1));
        bits >>= size;
        bitCount -= size;

        if (code == clear) {
            next = clear + 2;
            size = minimumCodeSize + 1;
            previous = kNone;
            continue;
        }
        if (code == end) {
            produced = at < count ? at : count;
            return Status::End;
        }
        // The first code after a clear has no previous string to extend, so it must be a plain
        // index and adds no table entry.
        if (previous == kNone) {
            if (code > clear) {
                produced = at < count ? at : count;
                return Status::BadCode;
            }
            if (at < count)
                out[at] = static_cast<uint8_t>(code);
            ++at;
            previous = code;
            continue;
        }
        if (code > next) {
            produced = at < count ? at : count;
            return Status::BadCode;
        }

        // The string of the code, or for the next free code the previous string and its own first byte.
        const bool fresh = code == next;
        // A code equal to next names the entry this step is about to add. With minimum size 8, the
        // codes 7, 258 give 7 7 7: 258 is still free, so the walk takes the string of 7 and its
        // first byte is written once more behind it.
        const uint32_t walk = fresh ? previous : code;
        const size_t stringLength = size_t(m_length[walk]) + (fresh ? 1 : 0);
        const uint8_t first = m_first[walk];
        size_t position = at + stringLength;
        if (fresh) {
            --position;
            if (position < count)
                out[position] = first;
        }
        // Following prefixes yields the string last byte first, so it is written backwards from
        // its end until a plain index is reached.
        uint32_t c = walk;
        // When the whole walked string fits, the loop needs no check per byte; otherwise each
        // write is tested against count.
        if (position <= count) {
            while (c >= clear) {
                out[--position] = m_suffix[c];
                c = m_prefix[c];
            }
            out[--position] = static_cast<uint8_t>(c);
        } else {
            while (c >= clear) {
                if (--position < count)
                    out[position] = m_suffix[c];
                c = m_prefix[c];
            }
            if (--position < count)
                out[position] = static_cast<uint8_t>(c);
        }
        at += stringLength;

        // The new entry is the previous string plus the first byte of the current one. A full
        // table stays as it is until a clear code.
        if (next < 4096) {
            m_prefix[next] = static_cast<uint16_t>(previous);
            m_suffix[next] = first;
            m_first[next] = m_first[previous];
            m_length[next] = static_cast<uint16_t>(m_length[previous] + 1);
            ++next;
            if (next == (1u << size) && size < 12)
                ++size;
        }
        previous = code;
    }
}

void GifLzwEncoder::Encode(const uint8_t* indices, size_t count, std::vector<uint8_t>& out)
{
    m_out = &out;
    m_bits = 0;
    m_bitCount = 0;
    m_pendingCount = 0;
    m_codeSize = 9;
    StartTable();
    Put(kClearCode);

    int32_t current = -1;
    int currentLength = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t pixel = indices[i];
        if (current < 0) {
            current = pixel;
            currentLength = 1;
            continue;
        }
        // A string is its prefix's code and one more byte, so the pair identifies it: prefix 2 and
        // pixel 1 give key 513 and first slot 4098. Probing ends because the table restarts long
        // before all slots are taken.
        const int32_t key = current << 8 | pixel;
        int slot = static_cast<int>((uint32_t(pixel) << 12 ^ uint32_t(current)) % kHashSlots);
        while (m_keys[slot] >= 0 && m_keys[slot] != key)
            slot = slot + 1 < kHashSlots ? slot + 1 : 0;
        const bool stored = m_keys[slot] == key;
        // Matches stop at 96 indices. A longer stored string is then emitted without being stored
        // again, but Emit still advances m_newest, because the decoder adds an entry for that code
        // too.
        if (stored && currentLength + 1 < kMaxStringLength) {
            current = m_codes[slot];
            ++currentLength;
            continue;
        }

        Emit(static_cast<uint32_t>(current));
        if (!stored) {
            m_keys[slot] = key;
            m_codes[slot] = static_cast<uint16_t>(m_newest);
            ++m_strings;
            m_storeBytes += currentLength + 1;
        }
        current = pixel;
        currentLength = 1;
        // The pixel in hand goes out as its own code before the clear, so it isn't lost. The clear
        // code must be written at the old width; only then does the size return to 9.
        if (m_newest > uint32_t(kMaxNewestCode) || m_strings > kMaxStrings || m_storeBytes > kMaxStoreBytes) {
            Emit(static_cast<uint32_t>(current));
            Put(kClearCode);
            m_codeSize = 9;
            StartTable();
            current = -1;
        }
    }
    if (current >= 0)
        Emit(static_cast<uint32_t>(current));
    Put(kEndCode);
    // The last bits, fewer than 8, go out as one byte with zeros above them.
    if (m_bitCount > 0) {
        m_pending[m_pendingCount++] = static_cast<uint8_t>(m_bits);
        m_bits = 0;
        m_bitCount = 0;
    }
    if (m_pendingCount > 0)
        FlushBlock();
    m_out = nullptr;
}

void GifLzwEncoder::StartTable()
{
    // All bytes 0xFF make every key -1, an empty slot. m_codes needs no reset, as it is read only
    // where a key matches.
    std::memset(m_keys, 0xFF, sizeof(m_keys));
    m_newest = kEndCode;
    m_strings = 0;
    m_storeBytes = 0;
}

void GifLzwEncoder::Put(uint32_t code)
{
    m_bits |= uint64_t(code) << m_bitCount;
    m_bitCount += m_codeSize;
    while (m_bitCount >= 8) {
        m_pending[m_pendingCount++] = static_cast<uint8_t>(m_bits);
        m_bits >>= 8;
        m_bitCount -= 8;
    }
    // One code completes at most two bytes, so the count stays at 252 or below and fits both
    // m_pending and the length byte.
    if (m_pendingCount >= kSubBlockBytes)
        FlushBlock();
}

void GifLzwEncoder::Emit(uint32_t code)
{
    Put(code);
    // Counting from 257, the 255th code after a clear makes this 512 and the next code 10 bits
    // wide; the decoder's next reaches 512 at the same code.
    ++m_newest;
    if (m_newest == (1u << m_codeSize) && m_codeSize < 12)
        ++m_codeSize;
}

void GifLzwEncoder::FlushBlock()
{
    m_out->push_back(static_cast<uint8_t>(m_pendingCount));
    m_out->insert(m_out->end(), m_pending, m_pending + m_pendingCount);
    m_pendingCount = 0;
}
