// LZO1X-1 blocks over liblzo2, with every length from a block checked before it is used.
#include "utils/LzoBlock.h"

#include "utils/LittleEndian.h"
#include "utils/PackChecksum.h"

#include <lzo/lzo1x.h>

#include <cstring>

namespace {

// Turns bytes into blocks that carry their own length, checksum and tag, and turns such blocks
// back into bytes after testing those fields against what arrived. A compressor owns the work
// memory that LZO needs and, if made with a large enough size, one output buffer for raw data.
// LzoBlock's static calls go through a single shared compressor. The limit here is process-wide
// and is applied when unpacking, before memory is taken.
uint32_t g_maxUnpackedSize = 256u * 1024u * 1024u;

// LZO1X-1 writes without a bound on its output, so the output buffer must hold its worst case.
uint64_t WorstCaseCompressedSize(uint64_t length)
{
    // 1,600 bytes give 1,600 + 100 + 64 + 3 = 1,767. The 64-bit sum keeps a length near the 32-bit
    // maximum from wrapping to a small buffer size.
    return length + length / 16 + 64 + 3;
}

std::unique_ptr<uint8_t[]> Fail(std::string* error, const char* reason)
{
    if (error != nullptr)
        *error = reason;
    return nullptr;
}

} // namespace

LzoBlockCompressor::LzoBlockCompressor(uint32_t bufferSize)
{
    m_ready = lzo_init() == LZO_E_OK;
    m_workMemory = std::make_unique<uint8_t[]>(LZO1X_1_MEM_COMPRESS);
    // Above this size, m_bufferSize - 65536 in CompressRaw can't wrap; at or under it there is no
    // buffer and the raw calls return null.
    if (bufferSize > 131072) {
        m_buffer = std::make_unique_for_overwrite<uint8_t[]>(bufferSize);
        m_bufferSize = bufferSize;
    }
}

LzoBlockCompressor::~LzoBlockCompressor() = default;

uint32_t LzoBlockCompressor::MaxUnpackedSize()
{
    return g_maxUnpackedSize;
}

void LzoBlockCompressor::SetMaxUnpackedSize(uint32_t bytes)
{
    g_maxUnpackedSize = bytes;
}

std::unique_ptr<uint8_t[]> LzoBlockCompressor::Compress(const uint8_t* bytes, uint32_t length,
                                                        uint32_t& blockLength)
{
    blockLength = 0;
    // The top bit of the length field marks a stored block, so an input of 2 GiB or more has no
    // valid length field.
    if (!m_ready || (length & LzoBlock::kStoredFlag) != 0)
        return nullptr;
    std::memset(m_workMemory.get(), 0, LZO1X_1_MEM_COMPRESS);

    const uint64_t capacity = LzoBlock::kHeadSize + WorstCaseCompressedSize(length);
    auto block = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    uint8_t* payload = block.get() + LzoBlock::kHeadSize;
    lzo_uint packed = 0;
    const int result = lzo1x_1_compress(bytes, length, payload, &packed, m_workMemory.get());

    uint32_t lengthField = length;
    uint32_t payloadLength = static_cast<uint32_t>(packed);
    // Only a result longer than the input is dropped for the plain bytes. If 5 bytes came out as
    // 9, the field would be 0x80000005, the payload 5 bytes and the block 17.
    if (result != LZO_E_OK || packed > length) {
        if (length > 0)
            std::memcpy(payload, bytes, length);
        lengthField = length | LzoBlock::kStoredFlag;
        payloadLength = length;
    }
    PutU32LE(block.get(), lengthField);
    PutU32LE(block.get() + 4, PackChecksum(0, payload, payloadLength));
    std::memcpy(block.get() + 8, LzoBlock::kTag, 4);
    blockLength = payloadLength + LzoBlock::kHeadSize;
    return block;
}

std::unique_ptr<uint8_t[]> LzoBlockCompressor::Decompress(const uint8_t* block, uint32_t blockLength,
                                                          uint32_t& length, std::string* error)
{
    length = 0;
    if (!m_ready)
        return Fail(error, "compression library unavailable");
    // Has to come before the tag is read and the head size subtracted: 5 - 12 would wrap to a huge
    // payload length.
    if (blockLength < LzoBlock::kHeadSize)
        return Fail(error, "block shorter than its head");
    if (std::memcmp(block + 8, LzoBlock::kTag, 4) != 0)
        return Fail(error, "block tag is not LZO1");
    const uint8_t* payload = block + LzoBlock::kHeadSize;
    const uint32_t payloadLength = blockLength - LzoBlock::kHeadSize;
    if (PackChecksum(0, payload, payloadLength) != GetU32LE(block + 4))
        return Fail(error, "block checksum mismatch");

    const uint32_t lengthField = GetU32LE(block);
    const uint32_t unpacked = lengthField & ~LzoBlock::kStoredFlag;
    if (unpacked > g_maxUnpackedSize)
        return Fail(error, "block states an unpacked length above the limit");
    // One spare byte so that an empty result still gets a buffer of its own.
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size_t(unpacked) + 1);

    if ((lengthField & LzoBlock::kStoredFlag) != 0) {
        if (payloadLength != unpacked)
            return Fail(error, "stored block payload differs from its length");
        std::memcpy(bytes.get(), payload, unpacked);
    } else {
        // Goes in as the room available and comes back as the bytes produced, so output past the
        // stated length fails and shorter output is caught below.
        lzo_uint out = unpacked;
        const int result = lzo1x_decompress_safe(payload, payloadLength, bytes.get(), &out, nullptr);
        if (result != LZO_E_OK || out != unpacked)
            return Fail(error, "block does not decompress to its stated length");
    }
    length = unpacked;
    return bytes;
}

const uint8_t* LzoBlockCompressor::CompressRaw(const uint8_t* bytes, uint32_t length, uint32_t& outLength)
{
    outLength = 0;
    // With a 200,000-byte buffer the first limit allows up to 134,463 bytes; with 4 MiB the
    // worst-case test is the stricter one and refuses 4,128,767.
    if (!m_ready || !m_buffer || length >= m_bufferSize - 65536u ||
        WorstCaseCompressedSize(length) > m_bufferSize)
        return nullptr;
    std::memset(m_workMemory.get(), 0, LZO1X_1_MEM_COMPRESS);
    lzo_uint packed = 0;
    if (lzo1x_1_compress(bytes, length, m_buffer.get(), &packed, m_workMemory.get()) != LZO_E_OK ||
        packed > length)
        return nullptr;
    outLength = static_cast<uint32_t>(packed);
    // Belongs to the compressor and is overwritten by the next raw call, so callers must copy what
    // they want to keep.
    return m_buffer.get();
}

const uint8_t* LzoBlockCompressor::DecompressRaw(const uint8_t* bytes, uint32_t length, uint32_t& outLength)
{
    outLength = 0;
    if (!m_ready || !m_buffer)
        return nullptr;
    lzo_uint out = m_bufferSize;
    if (lzo1x_decompress_safe(bytes, length, m_buffer.get(), &out, nullptr) != LZO_E_OK)
        return nullptr;
    outLength = static_cast<uint32_t>(out);
    return m_buffer.get();
}

std::unique_ptr<uint8_t[]> LzoBlock::Compress(const uint8_t* bytes, uint32_t length, uint32_t& blockLength)
{
    return Compressor().Compress(bytes, length, blockLength);
}

std::unique_ptr<uint8_t[]> LzoBlock::Decompress(const uint8_t* block, uint32_t blockLength, uint32_t& length,
                                                std::string* error)
{
    return Compressor().Decompress(block, blockLength, length, error);
}

LzoBlockCompressor& LzoBlock::Compressor()
{
    // Built on first use without an output buffer; its work memory is shared, so two Compress
    // calls must not overlap.
    static LzoBlockCompressor compressor;
    return compressor;
}
