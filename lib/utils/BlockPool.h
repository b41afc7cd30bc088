// A bulk allocator that hands out memory sequentially from large blocks and frees only all at once.
#pragma once

#include <cstddef>
#include <vector>

class BlockPool {
public:
    static constexpr size_t kPageSize = 4096;

    struct Block {
        void* address;
        size_t size;
    };

    // Block sizes are given in pages: the first block and every later one.
    BlockPool(size_t firstBlockPages, size_t laterBlockPages);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Returns bytes of memory aligned to alignment (a power of two up to a page), or null when no block can
    // be had. A request that doesn't fit the rest of the current block starts a new block and abandons that
    // rest; see BlockSizeFor for the new block's size.
    void* Allocate(size_t bytes, size_t alignment = 1);

    // Releases every block; the pool starts again as new.
    void Release();

    const std::vector<Block>& Blocks() const { return m_blocks; }

    // Size of the block taken for a request of n bytes: the first or later page count times the page size,
    // or, when that is not above n, the smallest power of two above n.
    size_t BlockSizeFor(size_t n) const;

private:
    std::vector<Block> m_blocks;
    char* m_free = nullptr;
    char* m_end = nullptr;
    size_t m_firstBlockPages;
    size_t m_laterBlockPages;
};
