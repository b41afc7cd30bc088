// The arena page allocator: block table, fragment lists, free-run list and the break-pointer core.
#include "game_engine/core/ArenaAllocator.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <set>

// Manages an arena as numbered blocks described by a table that itself lies in the arena. Alloc
// rounds a request up to a fragment size or to whole blocks; fragments come from split one-block
// runs, and runs come from the free list or from core newly taken at the break. Free reads the
// block's table entry to tell a run from a fragment, and merges neighbouring free runs. Blocks
// count from 1, and entry 0 anchors the circular free-run list. Init must come first; the first
// Alloc makes the table.
void ArenaAllocator::Init(void* base, size_t size)
{
    *this = ArenaAllocator{};
    m_base = static_cast<char*>(base);
    m_size = base ? (size > UINT32_MAX ? UINT32_MAX : size) : 0;
    m_break = 0;
}

void* ArenaAllocator::GetMore(ptrdiff_t n)
{
    if (n >= 0) {
        if (static_cast<size_t>(n) > m_size - m_break)
            return nullptr;
    } else if (static_cast<size_t>(0) - static_cast<size_t>(n) > m_break) {
        return nullptr;
    }
    char* end = m_base + m_break;
    // A negative n wraps as unsigned and so lowers the break. The address returned is the end
    // before the move, where newly taken bytes start.
    m_break += static_cast<size_t>(n);
    return end;
}

// Core aligned to a block boundary. When the alignment bytes cannot be had, the request is given back whole,
// so the caller never receives a region that runs past the arena.
void* ArenaAllocator::AlignedCore(size_t n)
{
    // Guards the cast below: a size beyond the signed range would turn negative and give core
    // back.
    if (n > m_size)
        return nullptr;
    char* p = static_cast<char*>(GetMore(static_cast<ptrdiff_t>(n)));
    if (!p)
        return nullptr;
    size_t misalign = reinterpret_cast<uintptr_t>(p) % kBlockSize;
    if (misalign != 0) {
        // When p lies 100 bytes past a boundary, 3996 more are taken and p moves up by them, so
        // the n bytes still end at the break.
        size_t adjust = kBlockSize - misalign;
        if (!GetMore(static_cast<ptrdiff_t>(adjust))) {
            GetMore(-static_cast<ptrdiff_t>(n));
            return nullptr;
        }
        p += adjust;
    }
    return p;
}

bool ArenaAllocator::InitTable()
{
    void* table = AlignedCore(kInitialTableSize * sizeof(BlockInfo));
    if (!table)
        return false;
    std::memset(table, 0, kInitialTableSize * sizeof(BlockInfo));
    m_tableSize = kInitialTableSize;
    m_table = static_cast<BlockInfo*>(table);
    m_searchStart = 0;
    // The table's own start becomes block 1, so its 1024 entries of 12 bytes fill blocks 1 to 3.
    m_heapBase = static_cast<char*>(table);
    m_initialised = true;
    return true;
}

void* ArenaAllocator::GrowHeap(size_t n)
{
    char* p = static_cast<char*>(AlignedCore(n));
    if (!p)
        return nullptr;
    int32_t end = BlockOf(p + n);
    if (end > m_tableSize) {
        int32_t newSize = m_tableSize;
        while (end > newSize)
            newSize *= 2;
        size_t newBytes = static_cast<size_t>(newSize) * sizeof(BlockInfo);
        auto* newTable = static_cast<BlockInfo*>(AlignedCore(newBytes));
        if (!newTable) {
            GetMore(-static_cast<ptrdiff_t>(n));
            return nullptr;
        }
        std::memset(newTable, 0, newBytes);
        std::memcpy(newTable, m_table, static_cast<size_t>(m_tableSize) * sizeof(BlockInfo));
        BlockInfo* oldTable = m_table;
        int32_t oldBlock = BlockOf(oldTable);
        size_t oldBytes = static_cast<size_t>(m_tableSize) * sizeof(BlockInfo);
        // A table has no entry for itself while it serves, so the old one is entered here as a run
        // in use (3 blocks for 1024 entries), which lets Free take it back.
        newTable[oldBlock].word1 = 0;
        newTable[oldBlock].word2 = static_cast<int32_t>((oldBytes + kBlockSize - 1) / kBlockSize);
        // The switch must precede Free, which edits entries through m_table; otherwise its changes
        // would land in the table being given up.
        m_table = newTable;
        Free(oldTable);
        m_tableSize = newSize;
    }
    // A new table lies above this limit until the next growth passes over it. Meanwhile the break
    // and the limit differ, which keeps AllocRun from extending the top run and FreeRun from
    // giving it back.
    m_heapLimit = end;
    return p;
}

void* ArenaAllocator::Alloc(size_t size)
{
    if (!m_initialised && !InitTable())
        return nullptr;
    if (size == 0)
        return nullptr;
    if (size < (size_t(1) << kMinFragmentLog))
        size = size_t(1) << kMinFragmentLog;
    // The bit width of size - 1 rounds up to a power of two: 100 and 128 both give 7, for 128
    // bytes.
    if (size <= (size_t(1) << kMaxFragmentLog))
        return AllocFragment(static_cast<int>(std::bit_width(size - 1)));
    // Also keeps the rounding below from overflowing and the block count within int32_t.
    if (size > m_size)
        return nullptr;
    return AllocRun((size + kBlockSize - 1) / kBlockSize);
}

void* ArenaAllocator::AllocFragment(int log)
{
    if (uint32_t offset = m_fragmentHead[log]) {
        FragmentLinks* fragment = LinksAt(offset);
        m_fragmentHead[log] = fragment->next;
        if (fragment->next)
            LinksAt(fragment->next)->prev = 0;
        char* address = m_base + offset;
        BlockInfo& info = Info(BlockOf(address));
        // When the count reaches 0, word3 goes stale; FreeFragment sets it anew with the first
        // fragment that comes back.
        if (--info.word2 != 0) {
            // The block's other free fragments follow it in the list, so the new front is one of them.
            size_t inBlock = static_cast<size_t>(m_base + m_fragmentHead[log] - m_heapBase) % kBlockSize;
            info.word3 = static_cast<int32_t>(inBlock >> log);
        }
        return address;
    }

    char* block = static_cast<char*>(AllocRun(1));
    if (!block)
        return nullptr;
    ++m_fragmentBlocks[log];
    int32_t count = static_cast<int32_t>(kBlockSize >> log);
    // Fragment 0 goes to the caller, so linking starts at 1. Each one is pushed to the front,
    // which leaves the last as the head: with 1024-byte fragments, index 3 leads and 3 are free.
    for (int32_t i = 1; i < count; ++i) {
        uint32_t offset = OffsetOf(block + (static_cast<size_t>(i) << log));
        FragmentLinks* fragment = LinksAt(offset);
        fragment->next = m_fragmentHead[log];
        fragment->prev = 0;
        if (fragment->next)
            LinksAt(fragment->next)->prev = offset;
        m_fragmentHead[log] = offset;
    }
    // Looked up only after AllocRun, which may have moved the table.
    BlockInfo& info = Info(BlockOf(block));
    info.word1 = log;
    info.word2 = count - 1;
    info.word3 = count - 1;
    return block;
}

void* ArenaAllocator::AllocRun(size_t wanted)
{
    const auto blocks = static_cast<int32_t>(wanted);
    int32_t start = m_searchStart;
    int32_t block = start;
    // The anchor's length is 0, so it never satisfies a request and the search passes over it.
    while (Info(block).word1 < blocks) {
        block = Info(block).word2;
        if (block != start)
            continue;
        // No free run is long enough. When the highest one ends where the core ends, only its missing tail
        // has to be taken.
        int32_t last = Info(0).word3;
        int32_t lastBlocks = Info(last).word1;
        // The new core joins the run only if the break stands exactly at the run's end. For 5
        // blocks with a free run of 2 there, 3 are taken.
        if (m_heapLimit != 0 && last + lastBlocks == m_heapLimit &&
            GetMore(0) == AddressOf(last + lastBlocks) &&
            GrowHeap(static_cast<size_t>(blocks - lastBlocks) * kBlockSize)) {
            // Growing the table may have merged the old table into the highest run: read it again.
            block = Info(0).word3;
            Info(block).word1 += blocks - lastBlocks;
            continue;
        }
        void* result = GrowHeap(wanted * kBlockSize);
        if (!result)
            return nullptr;
        BlockInfo& info = Info(BlockOf(result));
        info.word1 = 0;
        info.word2 = blocks;
        return result;
    }

    BlockInfo found = Info(block);
    // The front of the run is handed out and the rest takes over its links: 3 blocks from a run of
    // 10 at block 20 leave a run of 7 at block 23.
    if (found.word1 > blocks) {
        int32_t rest = block + blocks;
        Info(rest) = {found.word1 - blocks, found.word2, found.word3};
        Info(found.word3).word2 = rest;
        Info(found.word2).word3 = rest;
        m_searchStart = rest;
    } else {
        Info(found.word2).word3 = found.word3;
        Info(found.word3).word2 = found.word2;
        // The search start must name a listed run or the anchor, because AllocRun and FreeRun both
        // follow its links.
        m_searchStart = found.word2;
    }
    Info(block).word1 = 0;
    Info(block).word2 = blocks;
    return AddressOf(block);
}

void ArenaAllocator::Free(void* address)
{
    if (!address)
        return;
    int32_t block = BlockOf(address);
    // The entry tells the two apart: 0 for a run in use, otherwise the fragment log. A run has to
    // be given by its first block, the one that holds its entry.
    int32_t type = Info(block).word1;
    if (type == 0)
        FreeRun(block);
    else
        FreeFragment(block, type, static_cast<char*>(address));
}

void ArenaAllocator::FreeRun(int32_t block)
{
    // Find the free run that precedes the block, starting where the last search stopped.
    int32_t i = m_searchStart;
    if (i > block) {
        while (i > block)
            i = Info(i).word3;
    } else {
        // Steps at least once, as the start may be the anchor, and stops at the anchor or past the
        // block; the step back then gives the run below. With runs at 4, 20 and 30, freeing 25
        // from start 4 stops at 30 and returns to 20.
        do
            i = Info(i).word2;
        while (i > 0 && i < block);
        i = Info(i).word3;
    }

    if (block == i + Info(i).word1) {
        Info(i).word1 += Info(block).word2;
        block = i;
    } else {
        int32_t length = Info(block).word2;
        Info(block) = {length, Info(i).word2, i};
        Info(i).word2 = block;
        Info(Info(block).word2).word3 = block;
    }

    int32_t next = Info(block).word2;
    // For the highest run next is the anchor, 0, which no run's end can equal, so the list's end
    // is never merged.
    if (block + Info(block).word1 == next) {
        Info(block).word1 += Info(next).word1;
        Info(block).word2 = Info(next).word2;
        Info(Info(block).word2).word3 = block;
    }

    int32_t blocks = Info(block).word1;
    if (blocks >= kFinalFreeBlocks && block + blocks == m_heapLimit &&
        GetMore(0) == AddressOf(block + blocks)) {
        m_heapLimit -= blocks;
        GetMore(-static_cast<ptrdiff_t>(static_cast<size_t>(blocks) * kBlockSize));
        Info(Info(block).word3).word2 = Info(block).word2;
        Info(Info(block).word2).word3 = Info(block).word3;
        block = Info(block).word3;
    }
    m_searchStart = block;
}

void ArenaAllocator::FreeFragment(int32_t block, int log, char* fragment)
{
    BlockInfo& info = Info(block);
    const int32_t count = static_cast<int32_t>(kBlockSize >> log);
    const uint32_t first = OffsetOf(AddressOf(block) + (static_cast<size_t>(info.word3) << log));

    // word2 does not yet count the fragment being freed, so count - 1 means it is the last one in
    // use. The only block of a size stays split even when wholly free.
    if (info.word2 == count - 1 && m_fragmentBlocks[log] > 1) {
        // Every fragment of the block is free and another block of this size exists: unlink the block's
        // fragments (they stand together in the list) and free the block.
        --m_fragmentBlocks[log];
        uint32_t after = first;
        for (int32_t i = 1; i < count; ++i)
            after = LinksAt(after)->next;
        uint32_t before = LinksAt(first)->prev;
        SetNext(log, before, after);
        if (after)
            LinksAt(after)->prev = before;
        // FreeRun takes the length from word2, so the entry must first read as a one-block run in
        // use.
        info.word1 = 0;
        info.word2 = 1;
        FreeRun(block);
        return;
    }

    const uint32_t offset = OffsetOf(fragment);
    FragmentLinks* links = LinksAt(offset);
    if (info.word2 != 0) {
        // Keep the block's free fragments together: link this one right after the block's first.
        FragmentLinks* firstLinks = LinksAt(first);
        // Going in second leaves both the list head and the block's word3 valid.
        links->next = firstLinks->next;
        links->prev = first;
        firstLinks->next = offset;
        if (links->next)
            LinksAt(links->next)->prev = offset;
        ++info.word2;
    } else {
        info.word2 = 1;
        // A 256-byte fragment 768 bytes into its block has index 768 >> 8 = 3.
        info.word3 = static_cast<int32_t>((static_cast<size_t>(fragment - m_heapBase) % kBlockSize) >> log);
        links->next = m_fragmentHead[log];
        links->prev = 0;
        if (links->next)
            LinksAt(links->next)->prev = offset;
        m_fragmentHead[log] = offset;
    }
}

// Works in stages that build on each other: the free-run list comes first because the block walk
// needs it, and the fragment lists are then compared with the counts that walk collected. The
// first mismatch found is returned.
std::string ArenaAllocator::CheckIntegrity() const
{
    char text[160];
    if (!m_initialised)
        return {};
    if (m_break > m_size)
        return "break beyond the arena";

    // Free runs: ascending, linked both ways, never adjacent, inside the heap.
    std::set<int32_t> freeRuns;
    int32_t previous = 0;
    for (int32_t run = Info(0).word2; run != 0; run = Info(run).word2) {
        if (static_cast<int32_t>(freeRuns.size()) > m_tableSize)
            return "free-run list does not end";
        const BlockInfo& info = Info(run);
        if (run <= previous || info.word1 < 1 || info.word3 != previous || run + info.word1 > m_heapLimit) {
            std::snprintf(text, sizeof(text), "bad free run %d (length %d, previous %d)", run, info.word1,
                          info.word3);
            return text;
        }
        if (previous != 0 && previous + Info(previous).word1 == run) {
            std::snprintf(text, sizeof(text), "free runs %d and %d are adjacent", previous, run);
            return text;
        }
        freeRuns.insert(run);
        previous = run;
    }
    if (Info(0).word3 != previous)
        return "anchor does not name the highest free run";

    // Every block below the heap limit belongs to exactly one free run, run in use, split block or the table.
    int32_t fragmentBlocks[kMaxFragmentLog + 1] = {};
    size_t freeFragments[kMaxFragmentLog + 1] = {};
    const int32_t tableBlock = BlockOf(m_table);
    const auto tableBlocks = static_cast<int32_t>(
        (static_cast<size_t>(m_tableSize) * sizeof(BlockInfo) + kBlockSize - 1) / kBlockSize);
    int32_t block = 1;
    while (block < m_heapLimit) {
        const BlockInfo& info = Info(block);
        int32_t length = 0;
        // The order of these tests matters. The table has no entry for itself, so its length comes
        // from its size, and a free run of 3 blocks has the same word1 as a block split into
        // 8-byte fragments, so the free list is asked first.
        if (block == tableBlock)
            length = tableBlocks;
        else if (freeRuns.count(block))
            length = info.word1;
        else if (info.word1 == 0)
            length = info.word2;
        else if (info.word1 >= kMinFragmentLog && info.word1 <= kMaxFragmentLog) {
            ++fragmentBlocks[info.word1];
            freeFragments[info.word1] += static_cast<size_t>(info.word2 > 0 ? info.word2 : 0);
            // A count equal to the number of fragments is valid, since the last block of a size
            // may be wholly free.
            if (info.word2 < 0 || info.word2 > static_cast<int32_t>(kBlockSize >> info.word1)) {
                std::snprintf(text, sizeof(text), "split block %d has %d free fragments", block, info.word2);
                return text;
            }
            length = 1;
        }
        if (length < 1) {
            std::snprintf(text, sizeof(text), "block %d has no valid entry (%d %d %d)", block, info.word1,
                          info.word2, info.word3);
            return text;
        }
        block += length;
    }
    // Before the first growth the limit is still 0 and the walk has not left block 1.
    if (block != m_heapLimit && !(m_heapLimit == 0 && block == 1))
        return "blocks overrun the heap limit";

    // Fragment lists: each split block's free fragments stand together, the first named by its entry.
    for (int log = kMinFragmentLog; log <= kMaxFragmentLog; ++log) {
        if (fragmentBlocks[log] != m_fragmentBlocks[log]) {
            std::snprintf(text, sizeof(text), "%d blocks split into 2^%d fragments, counted %d",
                          fragmentBlocks[log], log, m_fragmentBlocks[log]);
            return text;
        }
        std::set<int32_t> seen;
        uint32_t prev = 0;
        int32_t current = 0;
        int32_t inGroup = 0;
        size_t steps = 0;
        auto closeGroup = [&]() -> bool { return current == 0 || inGroup == Info(current).word2; };
        for (uint32_t offset = m_fragmentHead[log]; offset != 0; offset = LinksAt(offset)->next) {
            if (++steps > m_size / 8)
                return "fragment list does not end";
            const char* address = m_base + offset;
            int32_t owner = BlockOf(address);
            if (LinksAt(offset)->prev != prev || Info(owner).word1 != log) {
                std::snprintf(text, sizeof(text), "fragment at offset %u is mislinked or not of size 2^%d",
                              offset, log);
                return text;
            }
            if (owner != current) {
                // A change of owner ends the previous group, whose length must match its count; an
                // owner met again means its group was broken up.
                if (!closeGroup() || seen.count(owner))
                    return "a split block's free fragments do not stand together";
                size_t inBlock = static_cast<size_t>(address - m_heapBase) % kBlockSize;
                if (static_cast<int32_t>(inBlock >> log) != Info(owner).word3)
                    return "a split block's entry does not name its first free fragment";
                seen.insert(owner);
                current = owner;
                inGroup = 0;
            }
            ++inGroup;
            prev = offset;
        }
        // The last group has no successor to close it. Comparing totals also finds split blocks
        // whose free fragments are not in the list.
        if (!closeGroup() || steps != freeFragments[log])
            return "a split block's free count differs from its list";
    }
    return {};
}
