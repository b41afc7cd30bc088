// The sphere-pack system: listeners, range searches, line-of-sight rays, timers and the messages between
// objects that own sphere packs.
#pragma once

#include "game_engine/core/ObjectPool.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/RangeSearch.h"
#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SearchMessengerReference.h"
#include "game_engine/spatial/SpherePackMessage.h"
#include "game_engine/spatial/Tree2D.h"

#include <cstdint>
#include <memory>

class SpherePack;
class SpherePackListener;

// One system in the process, made by the program's start-up through the engine and destroyed at shutdown;
// it works on the universe's sphere-pack factory. Objects register listeners; the system tells them, by
// messages delivered once per frame from Update, who entered or left their range searches, which sphere
// packs appeared or went, whether their line of sight to a target is clear, when their timers expire, and
// what other objects sent them. Its own two-dimensional tree over the listener-bearing sphere packs is
// rebuilt once a second and after every creation of a sphere pack.
//
// Everything is allocated at construction: five record pools, two message queues and the tree. Messages are
// never overwritten: a message that finds its queue full is refused, counted and logged once per update.
class SpherePackSystem {
public:
    static constexpr float kRebuildNow = 10.0f;     // the timer's value at construction and after a creation
    static constexpr float kRebuildInterval = 1.0f; // seconds between rebuilds
    static constexpr int32_t kListenerCapacity = 4096;
    static constexpr int32_t kGlobalCapacity = 512;
    static constexpr int32_t kSearchCapacity = 256; // of each search type
    static constexpr int32_t kQueueCapacity = 8192; // entries of each queue
    static constexpr int32_t kDeliveriesPerUpdate = 32;
    static constexpr int32_t kTreeCapacity = 4096;
    static constexpr int32_t kSearchTypes = 3;
    static constexpr int32_t kSearchBudget[kSearchTypes + 1] = {0, 2, 4, 8}; // by search type

    // Makes this the process's system (Get) while it lives. Needs the engine memory manager.
    SpherePackSystem();
    virtual ~SpherePackSystem();
    SpherePackSystem(const SpherePackSystem&) = delete;
    SpherePackSystem& operator=(const SpherePackSystem&) = delete;

    // The system, or null outside its life.
    static SpherePackSystem* Get() { return s_system; }
    static void Set(SpherePackSystem* system) { s_system = system; }
    // The clock of timers: the renderer's engine time in seconds, 0 without a renderer.
    static float Now();

    // Listeners.

    // Gives the sphere pack (or, with null, the listener) a listener record; a sphere pack or listener that
    // has one already has it set again, giving back its range search and cancelling its ray, and keeping its
    // global registration only while the flags keep kGlobal. A record without sphere pack takes its position
    // from positionSource (may be null). False when all 4096 records are in use.
    bool SetSpherePackListener(SpherePack* spherePack, SpherePackListener* listener, uint32_t flags,
                               uint32_t listenerMask, uint32_t typeFlags,
                               SpherePack* positionSource = nullptr);
    // Gives the record back with everything it held, drops what is queued for it, and clears the links of
    // its sphere pack and listener to it. With a sphere pack (the record's own when none is given), the other
    // listeners hear that it is gone. A null record (a sphere pack without listener going away) only stops
    // what followed that sphere pack's position. Always true.
    virtual bool ReleaseSpherePackListener(SearchMessenger* record, SpherePack* spherePack);
    // Empties both queues, gives every record, search and global registration back and empties the tree;
    // the rebuild timer stays.
    virtual void Reset();

    // The live record of a sphere pack or a listener; null when it has none (or only a stale one).
    SearchMessenger* GetRecord(const SpherePack* spherePack) const;
    SearchMessenger* GetRecord(const SpherePackListener* listener) const;

    // Range searches.

    // Starts (or replaces) the record's search of a type (1, 2 or 3) for sphere packs whose listener type
    // flags share a bit with the mask within the radius of the centre source's position, or of the fixed
    // centre without one. A mask of 0 only ends the current search (true). False for another type or when the
    // type's 256 searches are in use.
    bool SetRangeSearch(SearchMessenger* record, SpherePack* centreSource, uint32_t typeMask, float radius,
                        int32_t searchType, const Vector3d& fixedCentre);
    // A search around the sphere pack's live position; false when it has no listener.
    bool SetSpherePackRangeSearch(SpherePack* spherePack, uint32_t typeMask, float radius,
                                  int32_t searchType);
    // A search of a record: around the given centre, or without one around the record's position source (or
    // its own sphere pack). False without record.
    bool SetListenerRangeSearch(SearchMessenger* record, uint32_t typeMask, float radius, int32_t searchType,
                                const Vector3d* centre);
    // The current results of the sphere pack's search: with mask 0 the search's own results; otherwise those
    // whose listener type flags share a bit with the mask, packed from the start of one shared array that
    // the next call overwrites. Null and 0 when none, or without listener or search.
    const SpherePackContext* GetInRange(const SpherePack* spherePack, uint32_t typeMask, int32_t& count);
    // An immediate search: the sphere packs of the mask's types (0: all) within the radius of the centre,
    // in x and y only with flag Tree2D::kPlanar; writes at most capacity contexts and returns how many.
    int32_t QueryRange(const Vector3d& centre, float radius, uint32_t typeMask, uint32_t flags,
                       SpherePackContext* out, int32_t capacity);

    // Messages.

    // Queues a message of any kind to the receiver's listener, with the sender's context (or none when from
    // is null). False when the receiver has no listener or the queue is full.
    bool SpherePackSendMessage(const SpherePack* from, const SpherePack* to, int32_t kind,
                               const int32_t (&words)[SpherePackListener::kWordCount]);
    // Queues a message for delivery in a coming update, in order; false when the queue is full.
    bool Post(SearchMessenger* record, int32_t kind, const SpherePackContext* context,
              const int32_t (&words)[SpherePackListener::kWordCount]);
    // The same with word 0 given and the other nine 0.
    bool Post(SearchMessenger* record, int32_t kind, const SpherePackContext* context, int32_t word0);
    // Queues a message delivered whole at the start of the next update, before the other queue.
    bool PostDeferred(SearchMessenger* record, int32_t kind, const SpherePackContext* context, int32_t word0);

    // Line of sight.

    // Sends a ray from the record's position plus the start offset to the target's position plus the end
    // offset (zero offsets when null) at a priority with trace flags, passing through the record's own
    // sphere pack; each result comes back as message 3 or 4 and the next update sends the ray again, from
    // where both then are. Cancels the ray that was running first. False without record or target, or when
    // the ray cannot be queued.
    bool BeginRaytrace(SearchMessenger* record, SpherePack* target, const Vector3d* startOffset,
                       const Vector3d* endOffset, int32_t priority, int32_t traceFlags);
    // Queues the record's ray to its target with its offsets; false when it cannot be queued.
    bool QueueLineOfSight(SearchMessenger& record, int32_t priority, int32_t traceFlags);

    // The frame.

    // Once per frame: the deferred messages, up to 32 queued messages, the tree's rebuild when due, the
    // range searches within their budgets (type 1, then 2, then 3), the expired timers of listeners without
    // a search, and the line-of-sight rays that go again.
    void Update(float frameTime);
    // Files the universe's listener-bearing sphere packs (at most 4096) in the tree, in a random order.
    void RebuildTree();

    // Seconds of frame time since the listeners' tree was last rebuilt.
    void SetRebuildTimer(float seconds) { m_rebuildTimer = seconds; }
    float GetRebuildTimer() const { return m_rebuildTimer; }

    Tree2D& GetTree() { return *m_tree; }
    int32_t GetListenerCount() const { return m_listeners.GetInUse(); }
    int32_t GetGlobalCount() const { return m_globals.GetInUse(); }
    int32_t GetSearchCount(int32_t searchType) const;
    // Messages waiting in the queue and in the deferred queue.
    int32_t GetQueuedCount() const;
    int32_t GetDeferredCount() const { return m_deferredCount; }

private:
    // One search type's pool and a copy of its walk cursor: a walk that starts again at the newest search
    // ends that type's turn.
    struct SearchPool {
        ObjectPool<RangeSearch> pool;
        RangeSearch* cursor = nullptr;
    };

    bool OwnsRecord(const SearchMessenger* record) const;
    SearchPool* PoolOf(int32_t searchType);
    void GiveBackSearch(RangeSearch* search);
    // The next search of the type's turn, and whether the walk started again at the newest.
    RangeSearch* NextSearch(SearchPool& searches, bool& fromNewest);
    static RangeSearch* OlderSearch(RangeSearch* search);
    void GiveBackRecord(SearchMessenger* record);
    // Message 5 with the sphere pack's context to every global listener that wants its type.
    void AnnounceToGlobals(SpherePack& spherePack, uint32_t typeFlags);
    // The sphere pack is going: rays aimed at it stop with message 4, what followed its position stays where
    // it last was, and queued messages lose its context. When its record is being released, the searches
    // that found it drop it too.
    void ForgetSpherePack(const SpherePack& gone, const SearchMessenger* released);
    void Deliver(const SpherePackMessage& message);
    void LogRefusals();

    ObjectPool<SearchMessenger> m_listeners;
    ObjectPool<SearchMessengerReference> m_globals;
    SearchPool m_searches[kSearchTypes]; // types 3, 2 and 1, in that order
    int32_t m_writeIndex = 0;
    int32_t m_readIndex = 0;
    bool m_queueFull = false; // the write index has come round to the read index
    std::unique_ptr<SpherePackMessage[]> m_queue;
    int32_t m_deferredCount = 0;
    std::unique_ptr<SpherePackMessage[]> m_deferred;
    float m_rebuildTimer = kRebuildNow;
    std::unique_ptr<Tree2D> m_tree;
    std::unique_ptr<SpherePack*[]> m_rebuildList;
    std::unique_ptr<SpherePackContext[]> m_scratch; // a search's new results
    std::unique_ptr<SpherePackContext[]> m_inRange; // GetInRange's shared array
    int32_t m_refused = 0;                          // messages refused since the last log line
    int32_t m_refusedDeferred = 0;

    static inline SpherePackSystem* s_system = nullptr;
};
