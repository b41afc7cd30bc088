// The engine memory manager: one arena, named allocation kinds with statistics, reports and typed operations.
#pragma once

#include "game_engine/core/ArenaAllocator.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Statistics of one allocation kind.
struct MyMemKindStats {
    const char* name = "undefined"; // the kind's name once it has allocated
    int64_t liveElements = 0;
    int64_t liveBytes = 0; // element size x count of the live blocks, headers not counted
    int64_t lastReportedBytes = 0;
    int64_t liveBlocks = 0;
    int64_t frees = 0;
};

// Every block starts with this header; the caller's address is the one right after it, so user memory stays
// 16-byte aligned.
struct MyMemBlockHeader {
    uint32_t magic;
    int32_t kind;
    uint32_t elementSize;
    uint32_t count;
};
static_assert(sizeof(MyMemBlockHeader) == 16);

class CustomMaterial;
class MeshSection;
class Mesh;
class MeshSystem;
class LeafNode;
class QuadTreeNode;
class Texture;
class Material;
class UberAnimSpline;
class MyMemPools;

// The nine types that live in the memory manager's fixed pools: taken with Take and given back with Return.
template <class T>
constexpr bool kMyMemPooled =
    std::is_same_v<T, CustomMaterial> || std::is_same_v<T, MeshSection> || std::is_same_v<T, Mesh> ||
    std::is_same_v<T, MeshSystem> || std::is_same_v<T, LeafNode> || std::is_same_v<T, QuadTreeNode> ||
    std::is_same_v<T, Texture> || std::is_same_v<T, Material> || std::is_same_v<T, UberAnimSpline>;

// A type that embeds its own engine handle exposes it; its release marks the handle released.
template <class T>
concept MyMemHandleCarrier = requires(T& object)
{
    {
        object.GetHandle()
        } -> std::same_as<EngineHandle*>;
};

// One instance for the whole process, created first of the engine's singletons and registered as the engine's
// memory manager. Blocks come from the arena and, once it is full, from the process heap.
class MyMem {
public:
    static constexpr uint32_t kArenaMagic = 0x1a98d0b4;
    static constexpr uint32_t kHeapMagic = 0x60123486;
    static constexpr size_t kDefaultArenaSize = 100'000'000;
    // Allocation growth between two "MEMWARN" lines once blocks come from the heap.
    static constexpr int64_t kWarningStep = 200'000;

    static constexpr int kPoolCount = 9;
    using PoolCapacities = std::array<int32_t, kPoolCount>;
    // CustomMaterial, MeshSection, Mesh, MeshSystem, LeafNode, QuadTreeNode, Texture, Material,
    // UberAnimSpline.
    static constexpr PoolCapacities kPoolCapacities = {15000, 15000, 9000,  5000, 23000,
                                                       28000, 9000,  11000, 90000};

    // Takes the arena from the process heap, registers the instance and builds the nine pools. Tests may pass
    // smaller pool capacities.
    explicit MyMem(size_t arenaSize, const PoolCapacities& poolCapacities = kPoolCapacities);
    // The engine never destroys its memory manager; tests do, after releasing what they allocated.
    ~MyMem();
    MyMem(const MyMem&) = delete;
    MyMem& operator=(const MyMem&) = delete;

    // The registered instance, or null.
    static MyMem* Get();
    // A number no other manager of this process had: tells a manager from an earlier one at the same address.
    uint64_t GetSerial() const { return m_serial; }

    // One block of count elements under the kind; the memory is not cleared. Null only when the size cannot
    // be represented or the process heap is exhausted, both reported through the engine host first.
    void* Alloc(MyMemKind kind, size_t elementSize, size_t count);
    // Releases a block by the address Alloc returned; null is ignored.
    void Free(void* address);
    // False, after reporting "Corrupted memory block in Engine3d" through the host, when the magic is wrong.
    bool CheckHeader(const void* header);
    // The header's element count after the same check; 0 for a damaged header.
    uint32_t GetBlockCount(const void* address);
    static const char* GetKindName(int kind) { return MyMemKindName(kind); }

    // Reports go to the engine log.
    void Report();
    void ReportKind(int kind);
    void ReportTexturesAndMaterials();

    size_t GetArenaSize() const { return m_arenaSize; }
    int64_t GetArenaBytesInUse() const { return m_arenaBytes; }
    int64_t GetHeapBytesInUse() const { return m_heapBytes; }
    int64_t GetLiveBlocks() const { return m_liveBlocks; }
    const MyMemKindStats& GetKindStats(MyMemKind kind) const { return m_kinds[static_cast<int>(kind)]; }
    const ArenaAllocator& GetArena() const { return m_arena; }
    MyMemPools& GetPools() { return *m_pools; }

    // Receives the "MEMWARN" lines; the performance monitor installs it while it exists (null: none).
    using WarningLog = void (*)(const char* text);
    void SetWarningLog(WarningLog log) { m_warningLog = log; }
    // Test hook: every allocation appends its kind to the list while one is installed.
    static void SetAllocationLog(std::vector<MyMemKind>* log);

    // Typed operations: the only callers of Alloc and Free.

    // One object built by its constructor under the type's kind (or the given one).
    template <class T, MyMemKind K = KindOf<T>(), class... Args> T* New(Args&&... args)
    {
        CheckTypedUse<T>();
        void* block = Alloc(K, sizeof(T), 1);
        return block ? ::new (block) T(std::forward<Args>(args)...) : nullptr;
    }

    // count default-initialised elements, built in index order; plain records are left uninitialised.
    template <class T, MyMemKind K = KindOf<T>()> T* NewArray(size_t count)
    {
        CheckTypedUse<T>();
        auto* first = static_cast<T*>(Alloc(K, sizeof(T), count));
        if (first)
            for (size_t i = 0; i < count; ++i)
                ::new (static_cast<void*>(first + i)) T;
        return first;
    }

    // Room for count elements with none of them built: the caller builds each in index order before its
    // first use and gives the block back through DeleteBuilt, saying how many it built. The memory of an
    // element never built is never touched.
    template <class T, MyMemKind K = KindOf<T>()> T* NewUnbuilt(size_t count)
    {
        CheckTypedUse<T>();
        return static_cast<T*>(Alloc(K, sizeof(T), count));
    }

    // n zero bytes under one of the byte-buffer kinds.
    template <MyMemKind K> char* NewBuffer(size_t bytes)
    {
        static_assert(K == MyMemKind::EffectExecuteBuffer || K == MyMemKind::EffectorExecuteBuffer ||
                          K == MyMemKind::Char || K == MyMemKind::UserData ||
                          K == MyMemKind::ScratchBuildVertexBuffer || K == MyMemKind::AsciiDatabaseBuffer,
                      "not a byte-buffer kind");
        auto* buffer = static_cast<char*>(Alloc(K, 1, bytes));
        if (buffer)
            std::memset(buffer, 0, bytes);
        return buffer;
    }

    // n zeroed 32-bit integers.
    int32_t* NewIntArray(size_t count);

    // Releases an object or an array: checks the header, cleans up every element in index order, checks the
    // header again and frees the block once. A damaged header stops the release before any clean-up.
    template <class T> void Delete(T* first) { DeleteBuilt(first, SIZE_MAX); }
    // The same for a block of which only the first built elements were made (NewUnbuilt).
    template <class T> void DeleteBuilt(T* first, size_t built)
    {
        static_assert(!kMyMemPooled<std::remove_cv_t<T>>, "pooled types go back through Return");
        if (!first)
            return;
        const void* header = HeaderOf(first);
        if (!CheckHeader(header))
            return;
        if constexpr (!std::is_trivially_destructible_v<T> || MyMemHandleCarrier<T>) {
            const auto* info = static_cast<const MyMemBlockHeader*>(header);
            const size_t count = std::min<size_t>(info->count, built);
            const size_t stride = info->elementSize; // the built type's size, also through a base pointer
            for (size_t i = 0; i < count; ++i)
                CleanUp(reinterpret_cast<T*>(reinterpret_cast<char*>(first) + i * stride));
        }
        if (!CheckHeader(header))
            return;
        Free(const_cast<void*>(static_cast<const void*>(first)));
    }

    // Pooled types: an item from the type's pool, built by its constructor; the exhausted pool is reported as
    // a fatal error and gives null. Defined with the pools.
    template <class T, class... Args> T* Take(Args&&... args);
    // Cleans the item up and gives it back to its pool; null is ignored. Defined with the pools.
    template <class T> void Return(T* item);

    // Runs the type's clean-up; an embedded handle is marked released afterwards, so a handle kept past the
    // release fails the engine's handle check.
    template <class T> static void CleanUp(T* object)
    {
        if constexpr (MyMemHandleCarrier<T>) {
            void* handle = object->GetHandle();
            std::destroy_at(object);
            ::new (handle) EngineHandle{nullptr, EHT_RELEASED};
        } else {
            std::destroy_at(object);
        }
    }

    // Reports an exhausted pool: the report between two marker lines, then the host's fatal error.
    void ReportPoolExhausted(const char* poolName);

private:
    template <class T> static void CheckTypedUse()
    {
        static_assert(!kMyMemPooled<T>, "pooled types come from Take and go back through Return");
        static_assert(alignof(T) <= 16, "blocks are 16-byte aligned");
    }
    static const void* HeaderOf(const void* address)
    {
        return static_cast<const char*>(address) - sizeof(MyMemBlockHeader);
    }

    std::array<MyMemKindStats, kMyMemKindCount> m_kinds;
    int64_t m_liveBlocks = 0;
    uint64_t m_serial = 0;
    char* m_arenaBase = nullptr;
    size_t m_arenaSize = 0;
    int64_t m_arenaBytes = 0;
    int64_t m_heapBytes = 0;
    MyMemPools* m_pools = nullptr;

    ArenaAllocator m_arena;
    int64_t m_lastWarningTotal = 0;
    WarningLog m_warningLog = nullptr;
};
