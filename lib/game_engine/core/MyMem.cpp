// The engine memory manager: block headers, arena and heap blocks, per-kind statistics and the memory
// reports.
#include "game_engine/core/MyMem.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Hands out memory blocks that each carry a 16-byte header in front of the caller's address, taken
// from one arena or, when that cannot serve the request, from the process heap. Alloc fills the
// header and adds to the totals and per-kind counters; Free reads the same header to subtract the
// same amounts and to choose where the block goes back. The report functions print those counters
// and the contents of the pools to the engine log. A manager has to be constructed before Get
// returns anything but null.
constexpr const char* kSourceFile = "Lib/game_engine/mymem";
// This and the next number go to EngineError in place of __LINE__, so these two errors keep their
// position when the code around them moves.
constexpr int kCorruptionLine = 468;
constexpr int kPoolExhaustedLine = 3857;
// Bytes the report counts per live block for its bookkeeping.
constexpr int64_t kReportedOverheadPerBlock = 32;

MyMem* g_myMem = nullptr;
// Not owned and shared by all managers: the list must stay alive until null or another list is
// installed.
std::vector<MyMemKind>* g_allocationLog = nullptr;

const char kSeparator[] = "======================================================================\n";
static_assert(sizeof(kSeparator) == 72);

} // namespace

MyMem::MyMem(size_t arenaSize, const PoolCapacities& poolCapacities) : m_arenaSize(arenaSize)
{
    if (arenaSize > 0) {
        m_arenaBase = static_cast<char*>(std::malloc(arenaSize));
        if (!m_arenaBase)
            EngineError("Engine3d could not take its memory arena from the process heap", kSourceFile,
                        __LINE__);
    }
    // Without an arena every block comes from the process heap.
    m_arena.Init(m_arenaBase, m_arenaBase ? arenaSize : 0);
    // The atomic pre-increment gives the first manager 1 and each later one a new number, even
    // when two are built on different threads.
    static std::atomic<uint64_t> lastSerial{0};
    m_serial = ++lastSerial;
    // Registered before the pools are built, so code that runs during their Init already finds
    // this manager through Get, with its arena set up.
    g_myMem = this;
    m_pools = new MyMemPools();
    m_pools->Init(poolCapacities);
}

MyMem::~MyMem()
{
    // The pools go first, while the arena memory and the registration still stand for their
    // clean-up to use.
    delete m_pools;
    m_pools = nullptr;
    std::free(m_arenaBase);
    // A manager built later has replaced the pointer, and destroying the older one must leave that
    // registration alone.
    if (g_myMem == this)
        g_myMem = nullptr;
}

MyMem* MyMem::Get()
{
    return g_myMem;
}

void MyMem::SetAllocationLog(std::vector<MyMemKind>* log)
{
    g_allocationLog = log;
}

void* MyMem::Alloc(MyMemKind kind, size_t elementSize, size_t count)
{
    // Counts can come from file data: a size that does not fit the header or wraps is refused, never
    // truncated.
    size_t payload = 0;
    size_t bytes = 0;
    // Ten elements of 12 bytes give a payload of 120 and 136 bytes with the header. With a 64-bit
    // size_t, two factors that fit 32 bits cannot wrap the product, so the INT64_MAX limit is what
    // refuses 4294967295 x 4294967295; it keeps sizes within the signed counters. A count of 0
    // passes and yields a block that is only a header.
    if (elementSize > UINT32_MAX || count > UINT32_MAX ||
        __builtin_mul_overflow(elementSize, count, &payload) ||
        __builtin_add_overflow(payload, sizeof(MyMemBlockHeader), &bytes) || bytes > INT64_MAX) {
        char text[160];
        std::snprintf(text, sizeof(text), "Engine3d allocation too large (%s: %zu x %zu bytes)",
                      GetKindName(static_cast<int>(kind)), count, elementSize);
        EngineError(text, kSourceFile, __LINE__);
        return nullptr;
    }

    auto* header = static_cast<MyMemBlockHeader*>(m_arena.Alloc(bytes));
    if (header) {
        header->magic = kArenaMagic;
        m_arenaBytes += static_cast<int64_t>(bytes);
    } else {
        const int64_t total = m_arenaBytes + m_heapBytes;
        // The total excludes the block being requested. After a line at 100000000 bytes, a total
        // of 100200000 stays quiet and 100200001 prints again; because the difference is absolute,
        // a drop of that size also prints. Without an installed log the last total is left
        // unchanged.
        if (m_warningLog && std::llabs(total - m_lastWarningTotal) > kWarningStep) {
            m_lastWarningTotal = total;
            char text[128];
            std::snprintf(text, sizeof(text), "MEMWARN: %0.0f MB %0.2f %0.2f", total * 0.000001,
                          m_arenaBytes * 0.000001, m_heapBytes * 0.000001);
            m_warningLog(text);
        }
        header = static_cast<MyMemBlockHeader*>(std::malloc(bytes));
        if (!header) {
            char text[160];
            std::snprintf(text, sizeof(text), "Engine3d out of memory (%s: %zu bytes)",
                          GetKindName(static_cast<int>(kind)), bytes);
            EngineError(text, kSourceFile, __LINE__);
            return nullptr;
        }
        // The magic is the only record of where the block came from, and Free picks std::free or
        // the arena by it.
        header->magic = kHeapMagic;
        m_heapBytes += static_cast<int64_t>(bytes);
    }
    header->kind = static_cast<int32_t>(kind);
    header->elementSize = static_cast<uint32_t>(elementSize);
    header->count = static_cast<uint32_t>(count);

    // Reached only with a block in hand, so a refused or failed request leaves these counters as
    // they were.
    ++m_liveBlocks;
    MyMemKindStats& stats = m_kinds[static_cast<int>(kind)];
    ++stats.liveBlocks;
    stats.liveElements += static_cast<int64_t>(count);
    stats.liveBytes += static_cast<int64_t>(payload);
    stats.name = GetKindName(static_cast<int>(kind));
    if (g_allocationLog)
        g_allocationLog->push_back(kind);
    return header + 1;
}

bool MyMem::CheckHeader(const void* header)
{
    const auto* info = static_cast<const MyMemBlockHeader*>(header);
    // The kind is range-checked along with the magic because Free uses it as an index into
    // m_kinds.
    if ((info->magic == kArenaMagic || info->magic == kHeapMagic) && info->kind >= 0 &&
        info->kind < kMyMemKindCount)
        return true;
    EngineError("Corrupted memory block in Engine3d", kSourceFile, kCorruptionLine);
    return false;
}

uint32_t MyMem::GetBlockCount(const void* address)
{
    // The address must be one that Alloc returned: the header is read from the 16 bytes before it,
    // so null is not accepted here as it is in Free.
    const void* header = HeaderOf(address);
    return CheckHeader(header) ? static_cast<const MyMemBlockHeader*>(header)->count : 0;
}

void MyMem::Free(void* address)
{
    if (!address)
        return;
    auto* header = static_cast<MyMemBlockHeader*>(const_cast<void*>(HeaderOf(address)));
    if (!CheckHeader(header))
        return;
    // Widened to 64 bits before multiplying, so the product of two 32-bit fields is not cut short
    // and matches what Alloc added.
    const int64_t payload = static_cast<int64_t>(header->elementSize) * header->count;
    const int64_t bytes = payload + static_cast<int64_t>(sizeof(MyMemBlockHeader));

    --m_liveBlocks;
    MyMemKindStats& stats = m_kinds[header->kind];
    stats.liveElements -= header->count;
    stats.liveBytes -= payload;
    ++stats.frees;
    --stats.liveBlocks;

    // The counters above are settled first because the header lies inside the memory released here
    // and must not be read afterwards.
    if (header->magic == kArenaMagic) {
        m_arenaBytes -= bytes;
        m_arena.Free(header);
    } else {
        m_heapBytes -= bytes;
        std::free(header);
    }
}

int32_t* MyMem::NewIntArray(size_t count)
{
    auto* values = static_cast<int32_t*>(Alloc(MyMemKind::Int, sizeof(int32_t), count));
    if (values)
        std::memset(values, 0, count * sizeof(int32_t));
    return values;
}

void MyMem::ReportKind(int kind)
{
    if (kind < 0 || kind >= kMyMemKindCount)
        return;
    MyMemKindStats& stats = m_kinds[kind];
    if (stats.liveElements == 0)
        return;
    // Compares with the previous printed report of this kind: 1500 live bytes after 1000 give "+",
    // and with two live blocks the Size column shows 750, the average per block.
    const char* trend = stats.liveBytes == stats.lastReportedBytes  ? "="
                        : stats.liveBytes > stats.lastReportedBytes ? "+"
                                                                    : "-";
    const long long average = stats.liveBlocks ? stats.liveBytes / stats.liveBlocks : 0;
    EngineLogPrintf(
        GetEngineLog(),
        "%s : %-40s : Allocations: %8lld Count: %8lld  Size: %8lld  Total: %0.4f MB FREECOUNT: %8lld "
        "Last: %0.4f MB Diff: %0.4f MB\n",
        trend, stats.name, static_cast<long long>(stats.liveBlocks),
        static_cast<long long>(stats.liveElements), average, stats.liveBytes * 0.000001,
        static_cast<long long>(stats.frees), stats.lastReportedBytes * 0.000001,
        (stats.liveBytes - stats.lastReportedBytes) * 0.000001);
    // Printing moves the baseline, so the next Diff covers only the time since this line. A kind
    // skipped above for having no live elements keeps its old baseline.
    stats.lastReportedBytes = stats.liveBytes;
}

void MyMem::Report()
{
    EngineLog* log = GetEngineLog();

    // Kinds by live bytes, largest first; among equal sizes the lowest kind comes first.
    bool listed[kMyMemKindCount] = {};
    int64_t sum = 0;
    // A selection sort that prints as it goes: each round takes the largest kind not yet listed.
    // Starting from 0 with a strict comparison leaves out kinds without live bytes, and the first
    // round that finds none ends the list.
    for (int round = 0; round < kMyMemKindCount; ++round) {
        int best = -1;
        int64_t bestBytes = 0;
        for (int kind = 0; kind < kMyMemKindCount; ++kind) {
            if (!listed[kind] && m_kinds[kind].liveBytes > bestBytes) {
                best = kind;
                bestBytes = m_kinds[kind].liveBytes;
            }
        }
        if (best < 0)
            break;
        listed[best] = true;
        sum += bestBytes;
        ReportKind(best);
    }
    // Added after the per-kind sizes, which exclude bookkeeping: 1000 live blocks add 32000 bytes
    // to the printed total.
    sum += m_liveBlocks * kReportedOverheadPerBlock;

    EngineLogPrintf(log, "Total Memory Allocated: %0.4f MB Memory Allocated From Our Pool: %0.4f MB\n",
                    sum * 0.000001, m_arena.GetUsed() * 0.000001);
    EngineLogPrintf(log, "MemoryAllocations Performed: %lld accounting for %0.4f bytes of extra memory.\n",
                    static_cast<long long>(m_liveBlocks),
                    m_liveBlocks * kReportedOverheadPerBlock * 0.000001);
    EngineLogPrintf(log, "%s", kSeparator);
    EngineLogPrintf(log, "MemoryPools Report\n");
    EngineLogPrintf(log, "%s", kSeparator);

    int64_t used = 0;
    int64_t free = 0;
    int64_t reserved = 0;
    m_pools->ReportLines(used, free, reserved);

    EngineLogPrintf(log, "%s", kSeparator);
    EngineLogPrintf(log, "Total Used:     %0.2f MB\n", used * 0.000001);
    EngineLogPrintf(log, "Total Free:     %0.2f MB\n", free * 0.000001);
    EngineLogPrintf(log, "Total Reserved: %0.2f MB\n", reserved * 0.000001);
    EngineLogPrintf(log, "%s", kSeparator);

    int32_t maxHide = 0;
    int32_t maxSwap = 0;
    ObjectPool<CustomMaterial>& customMaterials = m_pools->Get<CustomMaterial>();
    // GetNext takes no position, so the pool itself holds the walk; a second walk of this pool
    // must not start before the loop ends.
    customMaterials.BeginWalk();
    for (int32_t i = 0, n = customMaterials.GetInUse(); i < n; ++i) {
        const CustomMaterial* material = customMaterials.GetNext();
        if (!material)
            break;
        // A material without a hide record counts as none, so both maxima stay 0 when nothing is
        // in use.
        if (material->hide && material->hide->count > maxHide)
            maxHide = material->hide->count;
        if (material->swapCount > maxSwap)
            maxSwap = material->swapCount;
    }
    EngineLogPrintf(log, "MaxHide: %d MaxSwap: %d\n", maxHide, maxSwap);
}

void MyMem::ReportTexturesAndMaterials()
{
    EngineLog* log = GetEngineLog();
    ObjectPool<Texture>& textures = m_pools->Get<Texture>();
    EngineLogPrintf(log, "There are %d textures!\n", textures.GetInUse());
    textures.BeginWalk();
    // The number in use is read once as the upper bound, and a null item ends the walk early.
    for (int32_t i = 0, n = textures.GetInUse(); i < n; ++i) {
        const Texture* texture = textures.GetNext();
        if (!texture)
            break;
        EngineLogPrintf(log, "TEXTURE: %-40s : %-40ss : %-40ss\n", texture->name.Text(),
                        texture->fileName.Text(), texture->packEntryName.Text());
    }
    ObjectPool<Material>& materials = m_pools->Get<Material>();
    EngineLogPrintf(log, "There are %d materials!\n", materials.GetInUse());
    materials.BeginWalk();
    for (int32_t i = 0, n = materials.GetInUse(); i < n; ++i) {
        const Material* material = materials.GetNext();
        if (!material)
            break;
        EngineLogPrintf(log, "MATERIAL: %s\n", material->name.Text());
    }
}

void MyMem::ReportPoolExhausted(const char* poolName)
{
    EngineLog* log = GetEngineLog();
    EngineLogPrintf(log, "============ OUT OF POOL MEMORY FOR POOL: %s ====================\n", poolName);
    Report();
    EngineLogPrintf(log, "============ OUT OF POOL MEMORY FOR POOL: %s ====================\n", poolName);
    // Flushed before the error is raised, so the report is already written out if the host ends
    // the process there.
    EngineLogFlush(log);
    char text[512];
    std::snprintf(text, sizeof(text), "Engine3d used up memory pool (%s)", poolName);
    EngineError(text, kSourceFile, kPoolExhaustedLine);
}
