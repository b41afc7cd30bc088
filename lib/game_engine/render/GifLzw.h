// The LZW coding of GIF image data: a decoder of code streams into palette indices and the encoder that the
// GIF writer uses (8-bit indices, a clear code first, the string table started afresh when it fills).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Joins the data sub-blocks (a length byte and that many bytes each) that start at position, up to the empty
// block that ends them, into codes; position ends behind that block. False when the data ends first: codes
// then hold what was there.
bool JoinGifSubBlocks(const uint8_t* data, size_t size, size_t& position, std::vector<uint8_t>& codes);

class GifLzwDecoder {
public:
    // Entries of the string table: 12-bit codes and one more.
    static constexpr int kTableSize = 4097;

    enum class Status {
        End,     // the end code was read
        NoData,  // the codes ran out before the end code
        BadCode, // a code above the next free code, or a table code right after a clear
    };

    // Decodes codes read least significant bit first (minimum code size 2 to 9) into out, which holds count
    // indices: indices beyond them are dropped. produced is the number of indices written to out.
    Status Decode(int minimumCodeSize, const uint8_t* codes, size_t length, uint8_t* out, size_t count,
                  size_t& produced);

private:
    // Per code: the code of the string without its last byte, its last byte, its first byte and its length.
    uint16_t m_prefix[kTableSize];
    uint8_t m_suffix[kTableSize];
    uint8_t m_first[kTableSize];
    uint16_t m_length[kTableSize];
};

class GifLzwEncoder {
public:
    static constexpr int kClearCode = 256;
    static constexpr int kEndCode = 257;
    // Slots of the table that finds stored strings.
    static constexpr int kHashSlots = 5003;
    // Strings reach at most this length and are not extended further.
    static constexpr int kMaxStringLength = 97;
    // The table starts afresh once the newest code passes kMaxNewestCode, more than kMaxStrings strings are
    // stored or they hold more than kMaxStoreBytes bytes.
    static constexpr int kMaxNewestCode = 4093;
    static constexpr int kMaxStrings = 3335;
    static constexpr int kMaxStoreBytes = 15379;
    // A data sub-block is written once this many whole bytes are pending.
    static constexpr int kSubBlockBytes = 251;

    // Appends the image data of count indices to out as data sub-blocks, without the empty block that ends
    // them: a clear code, the codes (minimum code size 8) and the end code.
    void Encode(const uint8_t* indices, size_t count, std::vector<uint8_t>& out);

private:
    void StartTable();
    // Writes one code at the current size and flushes a sub-block when enough bytes are pending.
    void Put(uint32_t code);
    // Writes a string's code: the newest code moves on and the code size grows when it reaches the limit.
    void Emit(uint32_t code);
    void FlushBlock();

    std::vector<uint8_t>* m_out = nullptr;
    uint64_t m_bits = 0;
    int m_bitCount = 0;
    uint8_t m_pending[256];
    int m_pendingCount = 0;
    int m_codeSize = 9;
    uint32_t m_newest = 257;
    int m_strings = 0;
    int m_storeBytes = 0;
    // Stored strings by (prefix code << 8 | last byte), -1 for an empty slot, and their codes.
    int32_t m_keys[kHashSlots];
    uint16_t m_codes[kHashSlots];
};
