// A growable output buffer of chained blocks: binary values, packed bits, decimal text, patching, export.
#pragma once

#include <cstdint>
#include <cstdio>

// One block of a write buffer. used counts the bytes written, and is also the read position of a buffer
// made from bytes or a file; readable is how many bytes were loaded into the block and may be read back.
struct WriteBufferBlock {
    WriteBufferBlock* next = nullptr;
    uint8_t* data = nullptr;
    uint32_t used = 0;
    uint32_t capacity = 0;
    uint32_t readable = 0;
};

// Values are stored little-endian and never straddle two blocks: a value that does not fit in the current
// block goes to a new one of twice its capacity (or of the value's own size when that is larger), so a
// block may end with spare bytes. Written data never moves, so remembered addresses stay valid.
//
// Every binary and text store first flushes the pending bits. Single bits are packed from the most
// significant bit of a byte down.
//
// The readers read the current block only (a buffer made from bytes or loaded from a file has one block)
// and stop at what was loaded: a read that does not fit answers 0, keeps the position and sets the read
// error flag.
class WriteBuffer {
public:
    // One block of the capacity; when bytes are given, capacity bytes of them are copied into the block to
    // be read back.
    explicit WriteBuffer(uint32_t capacity, const void* bytes = nullptr);
    // One block holding the whole file, to be read back; a missing or empty file gives an empty block of
    // 4096 bytes.
    explicit WriteBuffer(const char* fileName);
    ~WriteBuffer();
    WriteBuffer(const WriteBuffer&) = delete;
    WriteBuffer& operator=(const WriteBuffer&) = delete;

    // Binary stores. A bool is stored as one byte, 1 or 0; a string as its characters without terminator.
    void Store(bool value);
    void Store(int8_t value);
    void Store(uint8_t value);
    void Store(int16_t value);
    void Store(uint16_t value);
    void Store(int32_t value);
    void Store(uint32_t value);
    void Store(float value);
    void Store(double value);
    void Store(const char* text);

    // Decimal text of at most 255 characters, every "\n" stored as the bytes 13 and 10: a bool as "true" or
    // "false", signed integers with "%d", unsigned ones with "%u", floats and doubles with "%f", a string as
    // it is. Text stores leave the last address where it was.
    void StoreText(bool value);
    void StoreText(int8_t value);
    void StoreText(uint8_t value);
    void StoreText(int16_t value);
    void StoreText(uint16_t value);
    void StoreText(int32_t value);
    void StoreText(uint32_t value);
    void StoreText(float value);
    void StoreText(double value);
    void StoreText(const char* text);

    void StoreBit(bool bit);
    // Completes a pending byte with zero bits and stores it; nothing when no bit is pending.
    void FlushBits();
    // Zero bytes up to the next multiple of 8 bytes of output.
    void Pad();

    // Remembers where the most recent binary value (or read value) lies; false when the mark stack cannot
    // grow.
    bool MarkAddress();
    // Overwrites the most recently marked value with one of the same width and forgets the mark; nothing
    // when no mark is left or the value would run past the end of the marked block.
    void PatchMarked(bool value);
    void PatchMarked(int8_t value);
    void PatchMarked(uint8_t value);
    void PatchMarked(int16_t value);
    void PatchMarked(uint16_t value);
    void PatchMarked(int32_t value);
    void PatchMarked(uint32_t value);
    void PatchMarked(float value);
    void PatchMarked(double value);

    // Bytes written over all blocks.
    uint64_t GetSize() const;
    // Flushes the bits, copies every block's bytes in order into the destination, or, with none, into a copy
    // the buffer keeps until the next flatten (null when nothing was written), and empties the mark stack.
    uint8_t* Flatten(uint8_t* destination = nullptr);

    // Writes the output to a temporary file beside the named one and renames it over it; false when that
    // fails, leaving any older file as it was.
    bool ExportToFile(const char* fileName);
    // Writes the output to an open file, which stays open; false when a block is written short.
    bool ExportToFile(std::FILE* file);

    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    float ReadFloat();
    // True once a read ran past what was loaded.
    bool HasReadError() const { return m_readError; }
    // True once a store was dropped because no block could be had.
    bool HasStoreError() const { return m_storeError; }

    const WriteBufferBlock* FirstBlock() const { return m_first; }
    // Where the most recent binary value or read value lies.
    const uint8_t* LastAddress() const { return m_lastAddress; }

private:
    struct Mark {
        uint8_t* address;
        uint32_t room; // bytes from the address to the end of its block
    };

    static WriteBufferBlock* NewBlock(uint32_t capacity);
    // Room for count bytes in the current block, adding a block when they do not fit; null when no block
    // can be had.
    uint8_t* Reserve(uint32_t count);
    void StoreBytes(const void* bytes, uint32_t count);
    void StoreTextBytes(const char* text);
    void StoreFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Patch(const void* bytes, uint32_t count);
    bool Read(void* value, uint32_t count);
    void CopyInto(uint8_t* destination) const;

    WriteBufferBlock* m_current = nullptr;
    WriteBufferBlock* m_first = nullptr;
    uint8_t* m_flattened = nullptr;
    Mark* m_marks = nullptr;
    uint8_t* m_lastAddress = nullptr;
    uint32_t m_lastRoom = 0;
    uint32_t m_markCount = 0;
    uint32_t m_markCapacity = 0;
    uint8_t m_bitCount = 0;
    uint8_t m_bits = 0;
    bool m_readError = false;
    bool m_storeError = false;
};

// The length of a regular file in bytes; 0 when it cannot be opened or is no regular file.
uint64_t QueryFileLength(const char* fileName);
