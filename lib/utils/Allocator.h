// The growable byte buffer the engine's loaders fill: space is taken from the front, then the block is
// trimmed to what was used.
#pragma once

#include <cstdint>

class Allocator {
public:
    // A block of capacity bytes from the process heap; nothing used yet.
    explicit Allocator(uint32_t capacity);
    // Frees the block and takes it out of the process-wide counts.
    ~Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // Shrinks the block to the bytes used (frees it when none are), counts the buffer as trimmed and sets
    // the capacity to the bytes used. Does nothing while the keep flag is set.
    void Trim();

    uint8_t* Data() const { return m_data; }
    uint32_t Used() const { return m_used; }
    uint32_t Capacity() const { return m_capacity; }
    // Takes count bytes from the front of the free space; null when fewer are left.
    uint8_t* Take(uint32_t count);

    // While set, Trim does nothing.
    bool keep = false;

    // Trimmed buffers alive, and their bytes.
    static int32_t TrimmedBuffers();
    static int64_t TrimmedBytes();

private:
    uint8_t* m_data = nullptr;
    uint32_t m_used = 0;
    uint32_t m_capacity = 0;
};
