// The arena page allocator: 4096-byte blocks, power-of-two fragments and first-fit runs inside one arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Carves a fixed arena into blocks of 4096 bytes. Requests up to 2048 bytes are served from blocks split into
// equal power-of-two fragments (8 to 2048 bytes); larger requests get runs of whole blocks, found first-fit
// in an address-ordered circular list of free runs. Memory is taken from the arena through a break pointer;
// when the arena is used up the allocator answers null and the caller falls back to the process heap.
//
// A free fragment keeps its list links as two 32-bit offsets from the arena base in its first 8 bytes, so
// even 8-byte fragments hold them on a 64-bit machine. Offset 0 marks the end of a list: it always lies
// before the first block table, so no fragment ever has it.
class ArenaAllocator {
public:
    static constexpr size_t kBlockSize = 4096;
    static constexpr int kMinFragmentLog = 3;  // 8-byte fragments
    static constexpr int kMaxFragmentLog = 11; // 2048-byte fragments
    static constexpr int kInitialTableSize = 1024;
    // A free run this long at the top of the heap goes back to the arena.
    static constexpr int32_t kFinalFreeBlocks = 8;

    // Sets the arena and resets the break. Arenas beyond 4 GB are used up to 4 GB (the links are 32-bit).
    void Init(void* base, size_t size);

    // Null for size 0 or when the arena cannot supply the memory; nothing changes then.
    void* Alloc(size_t size);
    // Takes back what Alloc gave; null is ignored.
    void Free(void* address);

    // Bytes taken from the arena so far, including alignment gaps and block tables.
    size_t GetUsed() const { return m_break; }
    size_t GetArenaSize() const { return m_size; }

    // The core: hands out arena bytes from the break. n = 0 asks for the current end; a negative n gives
    // bytes back. Null, with nothing changed, when the request passes either end of the arena.
    void* GetMore(ptrdiff_t n);
    // Takes n bytes of block-aligned core and makes sure the block table covers them.
    void* GrowHeap(size_t n);

    // Number of blocks currently split into fragments of 2^log bytes.
    int32_t GetFragmentBlocks(int log) const { return m_fragmentBlocks[log]; }
    // Walks every table and list and returns what is inconsistent, or an empty text. For tests and debugging.
    std::string CheckIntegrity() const;

private:
    // One block-table entry. Free run start: length, next run, previous run. Run in use: 0, length. Split
    // block: fragment log, free fragment count, index of the block's first free fragment.
    struct BlockInfo {
        int32_t word1;
        int32_t word2;
        int32_t word3;
    };
    static_assert(sizeof(BlockInfo) == 12);

    struct FragmentLinks {
        uint32_t next;
        uint32_t prev; // 0: the list head
    };

    bool InitTable();
    void* AlignedCore(size_t n);
    void* AllocFragment(int log);
    void* AllocRun(size_t blocks);
    void FreeRun(int32_t block);
    void FreeFragment(int32_t block, int log, char* fragment);

    int32_t BlockOf(const void* address) const
    {
        return static_cast<int32_t>((static_cast<const char*>(address) - m_heapBase) / kBlockSize) + 1;
    }
    char* AddressOf(int32_t block) const { return m_heapBase + static_cast<size_t>(block - 1) * kBlockSize; }
    uint32_t OffsetOf(const void* address) const
    {
        return static_cast<uint32_t>(static_cast<const char*>(address) - m_base);
    }
    FragmentLinks* LinksAt(uint32_t offset) const
    {
        return reinterpret_cast<FragmentLinks*>(m_base + offset);
    }
    // Sets the next link of the list element at offset prev (0: the head of the list of that log).
    void SetNext(int log, uint32_t prev, uint32_t next)
    {
        if (prev == 0)
            m_fragmentHead[log] = next;
        else
            LinksAt(prev)->next = next;
    }

    BlockInfo& Info(int32_t block) { return m_table[block]; }
    const BlockInfo& Info(int32_t block) const { return m_table[block]; }

    char* m_base = nullptr;
    size_t m_size = 0;
    size_t m_break = 0;

    bool m_initialised = false;
    char* m_heapBase = nullptr;
    BlockInfo* m_table = nullptr;
    int32_t m_tableSize = 0;
    int32_t m_heapLimit = 0;
    int32_t m_searchStart = 0;
    uint32_t m_fragmentHead[kMaxFragmentLog + 1] = {};
    int32_t m_fragmentBlocks[kMaxFragmentLog + 1] = {};
};
