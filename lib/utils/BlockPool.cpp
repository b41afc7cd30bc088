// Sequential allocation from anonymous memory mappings.
#include "utils/BlockPool.h"

#include <bit>
#include <cstdint>
#include <sys/mman.h>

// Serves requests by moving m_free up through the newest mmap block towards m_end, and maps
// another block when the rest is too small. m_blocks remembers each mapping so that Release can
// unmap them all.
BlockPool::BlockPool(size_t firstBlockPages, size_t laterBlockPages)
    : m_firstBlockPages(firstBlockPages), m_laterBlockPages(laterBlockPages)
{
}

BlockPool::~BlockPool()
{
    Release();
}

size_t BlockPool::BlockSizeFor(size_t n) const
{
    const size_t pages = m_blocks.empty() ? m_firstBlockPages : m_laterBlockPages;
    const size_t size = pages * kPageSize;
    if (size >= n + 1)
        return size;
    // For n = 5000 and one page, 4096 is too small; bit_width(5000) is 13, which gives 8192.
    return size_t{1} << std::bit_width(n);
}

void* BlockPool::Allocate(size_t bytes, size_t alignment)
{
    if (m_free) {
        // Rounds up to the alignment: 0x1003 with alignment 8 becomes 0x1008.
        const uintptr_t at =
            (reinterpret_cast<uintptr_t>(m_free) + alignment - 1) & ~(uintptr_t{alignment} - 1);
        // at is compared with m_end first, so the subtraction can't wrap.
        if (at <= reinterpret_cast<uintptr_t>(m_end) && bytes <= reinterpret_cast<uintptr_t>(m_end) - at) {
            m_free = reinterpret_cast<char*>(at + bytes);
            return reinterpret_cast<void*>(at);
        }
    }
    // Keeps the shift in BlockSizeFor within the width of size_t.
    if (bytes >= (size_t{1} << (sizeof(size_t) * 8 - 2)))
        return nullptr;
    const size_t size = BlockSizeFor(bytes);
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    m_blocks.push_back({block, size});
    // A fresh block is page-aligned, so the request starts at its base.
    m_free = static_cast<char*>(block) + bytes;
    m_end = static_cast<char*>(block) + size;
    return block;
}

void BlockPool::Release()
{
    for (const Block& block : m_blocks)
        munmap(block.address, block.size);
    // Empty m_blocks brings back the first-block size, and the null m_free makes the next Allocate
    // map a block.
    m_blocks.clear();
    m_free = nullptr;
    m_end = nullptr;
}
