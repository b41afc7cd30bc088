// Compressed blocks of pack files: a 12-byte head ({unpacked length, checksum, "LZO1"}) and an LZO1X-1
// payload, or the bytes themselves when compression would not make them smaller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Runs the LZO library's initialisation check once and does the compressing and decompressing of blocks.
// One made with a buffer size above 131,072 bytes also owns an output buffer of that size for raw LZO1X-1
// data without a block head.
class LzoBlockCompressor {
public:
    explicit LzoBlockCompressor(uint32_t bufferSize = 0);
    ~LzoBlockCompressor();
    LzoBlockCompressor(const LzoBlockCompressor&) = delete;
    LzoBlockCompressor& operator=(const LzoBlockCompressor&) = delete;

    // False when the library's initialisation check failed; every operation then fails.
    bool IsReady() const { return m_ready; }

    // A new block holding the bytes, with its length in blockLength; null only when the library is unusable.
    // The work memory is cleared first, so the same bytes always give the same block.
    std::unique_ptr<uint8_t[]> Compress(const uint8_t* bytes, uint32_t length, uint32_t& blockLength);

    // The unpacked bytes of a block, with their length; null when the block is shorter than its head, its tag
    // or checksum is wrong, it unpacks to more than MaxUnpackedSize or its payload does not unpack to exactly
    // the length its head states. error (when given) receives the reason.
    std::unique_ptr<uint8_t[]> Decompress(const uint8_t* block, uint32_t blockLength, uint32_t& length,
                                          std::string* error = nullptr);

    // Raw LZO1X-1 data of fewer than buffer size - 65,536 bytes compressed into the owned buffer; null when
    // there is no buffer, the input is too large, compression fails or the result is longer than the input.
    const uint8_t* CompressRaw(const uint8_t* bytes, uint32_t length, uint32_t& outLength);
    // Raw LZO1X-1 data decompressed into the owned buffer; null when there is no buffer or the data is bad
    // or would not fit.
    const uint8_t* DecompressRaw(const uint8_t* bytes, uint32_t length, uint32_t& outLength);

    // The largest unpacked length a block may state (256 MiB unless changed): lengths in a block come from
    // outside and must not decide alone how much memory is taken.
    static uint32_t MaxUnpackedSize();
    static void SetMaxUnpackedSize(uint32_t bytes);

private:
    bool m_ready = false;
    std::unique_ptr<uint8_t[]> m_workMemory;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_bufferSize = 0;
};

// The block layout and the operations on it, through one process-wide compressor.
class LzoBlock {
public:
    static constexpr uint32_t kHeadSize = 12;
    static constexpr uint32_t kStoredFlag = 0x80000000u;
    static constexpr char kTag[4] = {'L', 'Z', 'O', '1'};

    static std::unique_ptr<uint8_t[]> Compress(const uint8_t* bytes, uint32_t length, uint32_t& blockLength);
    static std::unique_ptr<uint8_t[]> Decompress(const uint8_t* block, uint32_t blockLength, uint32_t& length,
                                                 std::string* error = nullptr);

private:
    static LzoBlockCompressor& Compressor();
};
