// The sphere-pack system: listener records, global listeners, range searches, the message queues, line of
// sight and the per-frame update.
#include "game_engine/spatial/SpherePackSystem.h"

#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/ScopedPerformanceTimer.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "game_engine/spatial/SpherePackListener.h"
#include "game_engine/spatial/Universe.h"
#include "platform/sys/Rand.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

// Hands out pooled records that tie a sphere pack to its listener, and reports range searches,
// rays, timers and comings and goings to them as queued messages. SetSpherePackListener makes the
// links; SetRangeSearch and BeginRaytrace hang work on a record. Post fills a ring queue and
// PostDeferred a plain list. Update first delivers from both, then rebuilds the tree when due and
// runs searches, timers and rays, so what those post waits for a later update. The links are raw
// pointers, and GetRecord and OwnsRecord tell live ones from stale ones. A release must come while
// the sphere pack still exists, because ForgetSpherePack reads its guid and position.
SpherePackSystem::SpherePackSystem()
    : m_queue(std::make_unique<SpherePackMessage[]>(kQueueCapacity)),
      m_deferred(std::make_unique<SpherePackMessage[]>(kQueueCapacity)),
      m_tree(std::make_unique<Tree2D>(kTreeCapacity)),
      m_rebuildList(std::make_unique<SpherePack*[]>(kTreeCapacity)),
      m_scratch(std::make_unique<SpherePackContext[]>(RangeSearch::kMaxResults)),
      m_inRange(std::make_unique<SpherePackContext[]>(RangeSearch::kMaxResults))
{
    m_listeners.Init(kListenerCapacity);
    m_globals.Init(kGlobalCapacity);
    for (SearchPool& searches : m_searches)
        searches.pool.Init(kSearchCapacity);
    // Published last, so that Get never returns a system whose pools are not yet initialised.
    s_system = this;
}

SpherePackSystem::~SpherePackSystem()
{
    // Rays still queued for a record would reach it after its storage is gone.
    const int32_t inUse = m_listeners.GetInUse();
    m_listeners.BeginWalk();
    for (int32_t i = 0; i < inUse; ++i)
        if (SearchMessenger* record = m_listeners.NextInWalk())
            record->CancelRaytrace();
    // Set may have installed another system meanwhile; that one must stay registered.
    if (s_system == this)
        s_system = nullptr;
}

float SpherePackSystem::Now()
{
    const RenderCore* renderer = RenderCore::Get();
    return renderer ? renderer->GetEngineTime() : 0.0f;
}

// Records are pointed at by sphere packs and listeners that may outlive a reset or a release; only a pointer
// into the pool's storage to a record in use is followed.
bool SpherePackSystem::OwnsRecord(const SearchMessenger* record) const
{
    // With no capacity there is no item 0 whose address could serve as the base below.
    if (!record || m_listeners.GetCapacity() == 0)
        return false;
    using Slot = ObjectPool<SearchMessenger>::Slot;
    auto* pool = const_cast<ObjectPool<SearchMessenger>*>(&m_listeners);
    const auto first = reinterpret_cast<uintptr_t>(pool->GetStorageItem(0));
    const auto address = reinterpret_cast<uintptr_t>(record);
    // Tested before the subtraction, because an unsigned offset from a lower address would wrap
    // round to a huge value.
    if (address < first)
        return false;
    const uintptr_t offset = address - first;
    // The order of the tests matters: inUse is read only once the address is known to be the start
    // of a slot. If a slot took 64 bytes, offset 128 would be accepted as slot 2 and offset 130
    // refused.
    return offset < static_cast<uintptr_t>(m_listeners.GetCapacity()) * sizeof(Slot) &&
           offset % sizeof(Slot) == 0 && record->inUse;
}

SearchMessenger* SpherePackSystem::GetRecord(const SpherePack* spherePack) const
{
    if (!spherePack)
        return nullptr;
    SearchMessenger* record = spherePack->listener;
    // The check back to the sphere pack catches a reused slot: after a reset an old pointer may
    // lead to a record that is in use again, but for another sphere pack.
    return OwnsRecord(record) && record->spherePack == spherePack ? record : nullptr;
}

SearchMessenger* SpherePackSystem::GetRecord(const SpherePackListener* listener) const
{
    if (!listener)
        return nullptr;
    SearchMessenger* record = listener->record;
    return OwnsRecord(record) && record->listener == listener ? record : nullptr;
}

int32_t SpherePackSystem::GetSearchCount(int32_t searchType) const
{
    const SearchPool* searches = const_cast<SpherePackSystem*>(this)->PoolOf(searchType);
    return searches ? searches->pool.GetInUse() : 0;
}

int32_t SpherePackSystem::GetQueuedCount() const
{
    // The indices alone cannot tell a full ring from an empty one, since they are equal in both
    // cases, so the flag adds the capacity. With write index 3 and read index 8190 the sum is (3 -
    // 8190 + 8192) % 8192 = 5 entries.
    return (m_writeIndex - m_readIndex + kQueueCapacity) % kQueueCapacity +
           (m_queueFull ? kQueueCapacity : 0);
}

// Listeners.

bool SpherePackSystem::SetSpherePackListener(SpherePack* spherePack, SpherePackListener* listener,
                                             uint32_t flags, uint32_t listenerMask, uint32_t typeFlags,
                                             SpherePack* positionSource)
{
    // A sphere pack is looked up by its own link. Without one, the listener's record is reused
    // only if it has no sphere pack either; a listener whose record belongs to a sphere pack gets
    // a second record, and its link moves to that.
    SearchMessenger* record = nullptr;
    if (spherePack) {
        record = GetRecord(spherePack);
    } else if (SearchMessenger* own = GetRecord(listener); own && !own->spherePack) {
        record = own;
    }
    const bool isNew = record == nullptr;
    if (isNew) {
        record = m_listeners.Acquire();
        if (!record)
            return false;
        // Pool slots are reused, so the record is cleared before it is marked in use.
        record->Clear();
        record->inUse = true;
        if (spherePack)
            spherePack->listener = record;
    } else {
        // Set again: what the record was doing ends with its old setting.
        if (record->rangeSearch) {
            GiveBackSearch(record->rangeSearch);
            record->rangeSearch = nullptr;
        }
        // The ray is cancelled but messages already queued for the record stay. Deliver looks up
        // the listener at delivery time, so they go to the new one.
        record->CancelRaytrace();
        record->state = 0;
        for (SearchMessenger::Timer& timer : record->timers)
            timer = {};
        // The old listener's link is cut only if it still leads here; it may have been given
        // another record since.
        if (record->listener && record->listener != listener && record->listener->record == record)
            record->listener->record = nullptr;
    }
    record->spherePack = spherePack;
    record->positionSource = positionSource;
    record->listener = listener;
    record->flags = flags;
    record->listenerMask = listenerMask;
    record->typeFlags = typeFlags;
    if (listener)
        listener->record = record;

    // Only a new record is announced. Setting one again posts nothing here, even when its type
    // flags have changed. This runs before the record can become global itself, so it does not yet
    // hear its own announcement.
    if (isNew && spherePack)
        AnnounceToGlobals(*spherePack, typeFlags);

    if ((flags & SearchMessenger::kGlobal) && !record->globalReference) {
        SearchMessengerReference* reference = m_globals.Acquire();
        if (reference) {
            reference->record = record;
            record->globalReference = reference;
            // Every global listener, the new one included, hears of every listener-bearing sphere pack of a
            // type it wants.
            const int32_t inUse = m_listeners.GetInUse();
            // AnnounceToGlobals starts a walk of its own inside this loop. That works because it
            // walks m_globals while this one walks m_listeners.
            m_listeners.BeginWalk();
            for (int32_t i = 0; i < inUse; ++i) {
                SearchMessenger* other = m_listeners.NextInWalk();
                if (!other)
                    break;
                if (other->spherePack)
                    AnnounceToGlobals(*other->spherePack, other->typeFlags);
            }
        }
    } else if (!(flags & SearchMessenger::kGlobal) && record->globalReference) {
        m_globals.Release(record->globalReference);
        record->globalReference = nullptr;
    }
    return true;
}

void SpherePackSystem::AnnounceToGlobals(SpherePack& spherePack, uint32_t typeFlags)
{
    // Leaves early so that no context is built when nobody would receive it.
    if (m_globals.GetInUse() == 0)
        return;
    SpherePackContext context;
    spherePack.GetContext(context);
    const int32_t inUse = m_globals.GetInUse();
    m_globals.BeginWalk();
    for (int32_t i = 0; i < inUse; ++i) {
        SearchMessengerReference* reference = m_globals.NextInWalk();
        if (!reference)
            break;
        // The listener's mask selects by type: mask 6 accepts type flags 2 or 4, but not 1. A
        // result of false from Post is not handled here, as Post counts the refusal itself.
        if (reference->record->listenerMask & typeFlags)
            Post(reference->record, kSpherePackAppeared, &context, 0);
    }
}

bool SpherePackSystem::ReleaseSpherePackListener(SearchMessenger* record, SpherePack* spherePack)
{
    if (!OwnsRecord(record)) {
        // A sphere pack without listener: nothing was filed or found, but rays and searches may follow it.
        if (spherePack)
            ForgetSpherePack(*spherePack, nullptr);
        return true;
    }
    // Stays null when the caller names no sphere pack and the record has none, which is why the
    // steps about the sphere pack below test it.
    SpherePack* gone = spherePack ? spherePack : record->spherePack;
    m_tree->ForgetItem(gone);
    if (record->spherePack != gone)
        m_tree->ForgetItem(record->spherePack);
    record->CancelRaytrace();
    if (RangeSearch* search = record->rangeSearch) {
        if (gone)
            search->RemoveSpherePack(*gone, *this);
        GiveBackSearch(search);
        record->rangeSearch = nullptr;
    }

    // Counted before the loop, because releasing a reference on the way lowers the number in use.
    const int32_t globals = m_globals.GetInUse();
    m_globals.BeginWalk();
    for (int32_t i = 0; i < globals; ++i) {
        SearchMessengerReference* reference = m_globals.NextInWalk();
        if (!reference)
            break;
        // The record's own reference goes instead of getting a message, so a global listener does
        // not hear of its own release. The others get the guid alone, since a context would refer
        // to a sphere pack that is about to go. The deferred queue is delivered first, so this can
        // overtake a kSpherePackAppeared still in the ring, which then arrives without context.
        if (reference->record == record)
            m_globals.Release(reference);
        else if (gone && (reference->record->listenerMask & record->typeFlags))
            PostDeferred(reference->record, kSpherePackReleased, nullptr, gone->guid);
    }
    record->globalReference = nullptr;

    // Comes before the queues are searched, so that whatever was posted to this record during the
    // release is dropped along with the older entries.
    if (gone)
        ForgetSpherePack(*gone, record);

    // Nothing queued reaches the record any more.
    for (int32_t i = 0, index = m_readIndex, queued = GetQueuedCount(); i < queued;
         ++i, index = (index + 1) % kQueueCapacity)
        if (m_queue[index].record == record)
            m_queue[index].record = nullptr;
    // Update keeps m_deferredCount until its delivery loop has ended, so a release made from
    // inside a listener still finds the entries that have not been delivered yet.
    for (int32_t i = 0; i < m_deferredCount; ++i)
        if (m_deferred[i].record == record)
            m_deferred[i].record = nullptr;

    // Each link is cleared only if it still leads to this record, so a newer registration survives
    // the release of an older one.
    if (record->spherePack && record->spherePack->listener == record)
        record->spherePack->listener = nullptr;
    if (gone && gone->listener == record)
        gone->listener = nullptr;
    if (record->listener && record->listener->record == record)
        record->listener->record = nullptr;
    // Last, because clearing the record wipes the pointers the steps above work from.
    GiveBackRecord(record);
    return true;
}

void SpherePackSystem::ForgetSpherePack(const SpherePack& gone, const SearchMessenger* released)
{
    // Every sphere pack that goes comes here: the storage is read in order, faster than the in-use list.
    for (int32_t i = 0, capacity = m_listeners.GetCapacity(); i < capacity; ++i) {
        SearchMessenger* other = m_listeners.GetStorageItem(i);
        if (!other->inUse || other == released)
            continue;
        // The message carries the guid without a context, and is posted to the watching record
        // while the target can still be read.
        if (other->raytraceTarget == &gone) {
            Post(other, kLineOfSightBlocked, nullptr, gone.guid);
            other->CancelRaytrace();
        }
        if (other->positionSource == &gone)
            other->positionSource = nullptr;
        if (RangeSearch* search = other->rangeSearch) {
            // Searches look through the tree, which RebuildTree fills only with sphere packs that
            // have a live record. One that goes without a record therefore needs no removal from
            // results.
            if (released)
                search->RemoveSpherePack(gone, *this);
            // A search that followed the sphere pack stays where it last was.
            if (search->centreSource == &gone) {
                // The position is copied before the link is cut, as it cannot be read once the
                // sphere pack is gone.
                search->fixedCentre = gone.position;
                search->centreSource = nullptr;
            }
        }
    }
    // Queued messages about the sphere pack are delivered without its context.
    const EngineHandle* handle = &gone.handle;
    // Visits just the waiting entries, from the read index onwards and round from 8191 to 0. An
    // empty context has a null handle, which Deliver passes on as a null context.
    for (int32_t i = 0, index = m_readIndex, queued = GetQueuedCount(); i < queued;
         ++i, index = (index + 1) % kQueueCapacity)
        if (m_queue[index].context.handle == handle)
            m_queue[index].context = {};
    for (int32_t i = 0; i < m_deferredCount; ++i)
        if (m_deferred[i].context.handle == handle)
            m_deferred[i].context = {};
}

void SpherePackSystem::GiveBackRecord(SearchMessenger* record)
{
    record->Clear();
    record->inUse = false;
    m_listeners.Release(record);
}

void SpherePackSystem::Reset()
{
    m_readIndex = 0;
    m_writeIndex = 0;
    m_queueFull = false;
    m_deferredCount = 0;
    // Every record goes back to its pool in place: sphere packs and listeners that still point at a record
    // find it free, never freed storage.
    while (m_listeners.GetInUse() > 0) {
        // No BeginWalk is needed: a walk that reaches its end starts again at the newest item, so
        // each call yields a record as long as one is in use.
        SearchMessenger* record = m_listeners.NextInWalk();
        record->CancelRaytrace();
        GiveBackRecord(record);
    }
    while (m_globals.GetInUse() > 0)
        m_globals.Release(m_globals.NextInWalk());
    for (SearchPool& searches : m_searches) {
        // The loop ends because SetRangeSearch stores only search types that PoolOf accepts, so
        // GiveBackSearch really does release each one.
        while (searches.pool.GetInUse() > 0)
            GiveBackSearch(searches.pool.NextInWalk());
        searches.cursor = nullptr;
    }
    m_tree->Clear();
}

// Range searches.

SpherePackSystem::SearchPool* SpherePackSystem::PoolOf(int32_t searchType)
{
    // The pools are stored in reverse: type 1 is at index 2, type 2 at 1 and type 3 at 0. Any
    // other type gives null.
    return searchType >= 1 && searchType <= kSearchTypes ? &m_searches[kSearchTypes - searchType] : nullptr;
}

// The search after this one in its pool's walk, read from the slot beside the record.
RangeSearch* SpherePackSystem::OlderSearch(RangeSearch* search)
{
    using Slot = ObjectPool<RangeSearch>::Slot;
    static_assert(std::is_standard_layout_v<Slot> && offsetof(Slot, item) == 0,
                  "a search is the first member of its slot");
    const Slot* slot = reinterpret_cast<const Slot*>(search);
    return slot->next ? &slot->next->item : nullptr;
}

RangeSearch* SpherePackSystem::NextSearch(SearchPool& searches, bool& fromNewest)
{
    // The copied cursor has to keep step with the pool's own. Null means that the walk has run
    // out, or has not begun, and that the next call starts at the newest search.
    fromNewest = searches.cursor == nullptr;
    RangeSearch* search = searches.pool.NextInWalk();
    if (search)
        searches.cursor = OlderSearch(search);
    return search;
}

// Frees the search but leaves the owner's rangeSearch pointer to the caller, which must clear it.
// No kSpherePackLeft is posted for the results dropped here.
void SpherePackSystem::GiveBackSearch(RangeSearch* search)
{
    SearchPool* searches = PoolOf(search->searchType);
    if (!searches)
        return;
    // The link to the older search is read before Release takes this one out of the list;
    // otherwise the copied cursor would be left on a freed search.
    if (searches->cursor == search)
        searches->cursor = OlderSearch(search);
    search->owner = nullptr;
    search->centreSource = nullptr;
    search->resultCount = 0;
    searches->pool.Release(search);
}

bool SpherePackSystem::SetRangeSearch(SearchMessenger* record, SpherePack* centreSource, uint32_t typeMask,
                                      float radius, int32_t searchType, const Vector3d& fixedCentre)
{
    if (!OwnsRecord(record))
        return false;
    // The old search goes first, so its slot is free for a replacement of the same type even when
    // that pool was full. It also means that a call that fails further down leaves the record with
    // no search at all.
    if (record->rangeSearch) {
        GiveBackSearch(record->rangeSearch);
        record->rangeSearch = nullptr;
    }
    if (typeMask == 0)
        return true;
    SearchPool* searches = PoolOf(searchType);
    RangeSearch* search = searches ? searches->pool.Acquire() : nullptr;
    if (!search)
        return false;
    search->centreSource = centreSource;
    search->owner = record;
    search->typeMask = typeMask;
    search->radius = radius;
    search->searchType = searchType;
    search->resultCount = 0;
    search->fixedCentre = fixedCentre;
    record->rangeSearch = search;
    return true;
}

bool SpherePackSystem::SetSpherePackRangeSearch(SpherePack* spherePack, uint32_t typeMask, float radius,
                                                int32_t searchType)
{
    SearchMessenger* record = GetRecord(spherePack);
    return record && SetRangeSearch(record, spherePack, typeMask, radius, searchType, {});
}

bool SpherePackSystem::SetListenerRangeSearch(SearchMessenger* record, uint32_t typeMask, float radius,
                                              int32_t searchType, const Vector3d* centre)
{
    if (!OwnsRecord(record))
        return false;
    if (centre)
        return SetRangeSearch(record, nullptr, typeMask, radius, searchType, *centre);
    // With neither a position source nor a sphere pack this is null, and the search then uses the
    // default fixed centre passed below.
    SpherePack* follows = record->positionSource ? record->positionSource : record->spherePack;
    return SetRangeSearch(record, follows, typeMask, radius, searchType, {});
}

const SpherePackContext* SpherePackSystem::GetInRange(const SpherePack* spherePack, uint32_t typeMask,
                                                      int32_t& count)
{
    count = 0;
    const SearchMessenger* record = GetRecord(spherePack);
    const RangeSearch* search = record ? record->rangeSearch : nullptr;
    if (!search)
        return nullptr;
    // Returns the search's own array, which later runs change. The pointer is not null here even
    // with no results, so callers should go by the count.
    if (typeMask == 0) {
        count = search->resultCount;
        return search->results;
    }
    for (int32_t i = 0; i < search->resultCount; ++i)
        if (search->results[i].listenerTypeFlags & typeMask)
            m_inRange[count++] = search->results[i];
    return count > 0 ? m_inRange.get() : nullptr;
}

int32_t SpherePackSystem::QueryRange(const Vector3d& centre, float radius, uint32_t typeMask, uint32_t flags,
                                     SpherePackContext* out, int32_t capacity)
{
    ScopedPerformanceTimer timer(PT_RANGE_TEST);
    if (!out || capacity <= 0)
        return 0;
    // Sees only what the tree holds. SetSpherePackListener files nothing there, so a sphere pack
    // with a new listener is found from the next RebuildTree on.
    return m_tree->FindInRadius(typeMask ? typeMask : ~0u, centre, radius, out, capacity,
                                flags & Tree2D::kPlanar);
}

// Messages.

bool SpherePackSystem::SpherePackSendMessage(const SpherePack* from, const SpherePack* to, int32_t kind,
                                             const int32_t (&words)[SpherePackListener::kWordCount])
{
    SearchMessenger* record = GetRecord(to);
    if (!record)
        return false;
    SpherePackContext context;
    if (from)
        from->GetContext(context);
    return Post(record, kind, from ? &context : nullptr, words);
}

bool SpherePackSystem::Post(SearchMessenger* record, int32_t kind, const SpherePackContext* context,
                            const int32_t (&words)[SpherePackListener::kWordCount])
{
    // Refuses instead of overwriting, so messages already waiting keep their place. The record is
    // not checked here; callers pass a live one.
    if (m_queueFull) {
        ++m_refused;
        return false;
    }
    SpherePackMessage& entry = m_queue[m_writeIndex];
    entry.record = record;
    entry.kind = kind;
    entry.context = context ? *context : SpherePackContext{};
    std::copy(std::begin(words), std::end(words), entry.words);
    m_writeIndex = (m_writeIndex + 1) % kQueueCapacity;
    // Equal indices after a write mean full, not empty: with read index 5, storing at 4 moves the
    // write index to 5 and uses the last free entry.
    m_queueFull = m_writeIndex == m_readIndex;
    return true;
}

bool SpherePackSystem::Post(SearchMessenger* record, int32_t kind, const SpherePackContext* context,
                            int32_t word0)
{
    const int32_t words[SpherePackListener::kWordCount] = {word0};
    return Post(record, kind, context, words);
}

bool SpherePackSystem::PostDeferred(SearchMessenger* record, int32_t kind, const SpherePackContext* context,
                                    int32_t word0)
{
    if (m_deferredCount >= kQueueCapacity) {
        ++m_refusedDeferred;
        return false;
    }
    SpherePackMessage& entry = m_deferred[m_deferredCount++];
    entry.record = record;
    entry.kind = kind;
    entry.context = context ? *context : SpherePackContext{};
    // Entries are reused from update to update, so the words of an earlier message have to be
    // wiped.
    std::fill(std::begin(entry.words), std::end(entry.words), 0);
    entry.words[0] = word0;
    return true;
}

void SpherePackSystem::Deliver(const SpherePackMessage& message)
{
    SearchMessenger* record = message.record;
    // The record is null when a release dropped the entry, and the listener is null when the
    // record was set without one.
    if (!record || !record->inUse || !record->listener)
        return;
    record->listener->OnSpherePackMessage(message.kind, message.context.handle ? &message.context : nullptr,
                                          message.words);
}

void SpherePackSystem::LogRefusals()
{
    if (m_refused > 0)
        LogWrite(LOG_ERROR, "SpherePackSystem", "Update", "message queue full: %d messages refused",
                 m_refused);
    if (m_refusedDeferred > 0)
        LogWrite(LOG_ERROR, "SpherePackSystem", "Update", "deferred message queue full: %d messages refused",
                 m_refusedDeferred);
    m_refused = 0;
    m_refusedDeferred = 0;
}

// Line of sight.

bool SpherePackSystem::BeginRaytrace(SearchMessenger* record, SpherePack* target, const Vector3d* startOffset,
                                     const Vector3d* endOffset, int32_t priority, int32_t traceFlags)
{
    if (!OwnsRecord(record) || !target)
        return false;
    // The old ray is cancelled before the new offsets and target are stored, so that the two
    // requests do not mix in one record.
    record->CancelRaytrace();
    record->raytraceStartOffset = startOffset ? *startOffset : Vector3d{};
    record->raytraceEndOffset = endOffset ? *endOffset : Vector3d{};
    record->raytraceTarget = target;
    record->raytraceFlags = traceFlags;
    if (QueueLineOfSight(*record, priority, traceFlags))
        return true;
    // Without a queued ray the record must not keep a target, or ForgetSpherePack would later
    // report a blocked line of sight for a ray that was never sent.
    record->raytraceTarget = nullptr;
    return false;
}

bool SpherePackSystem::QueueLineOfSight(SearchMessenger& record, int32_t priority, int32_t traceFlags)
{
    RaytraceFactory* rays = RaytraceFactory::Get();
    if (!rays || !record.raytraceTarget)
        return false;
    // Positions are read at the moment of queueing, so each resend follows both ends. An own
    // position of (10, 0, 0) with offset (0, 0, 2) starts the ray at (10, 0, 2); without an own
    // position the offset alone is the start.
    const Vector3d* own = record.GetPosition();
    const Vector3d start = (own ? *own : Vector3d{}) + record.raytraceStartOffset;
    const Vector3d end = record.raytraceTarget->position + record.raytraceEndOffset;
    return rays->Queue(start, end, &record, 0, record.GetOwnGuid(), priority, traceFlags);
}

// The frame.

void SpherePackSystem::Update(float frameTime)
{
    ScopedPerformanceTimer timer(PT_SEARCH);
    // Each entry is copied before its call: the listener may queue, set and release from inside it, and what
    // a release drops is cleared in the queues themselves. Deferred entries queued meanwhile come too.
    for (int32_t i = 0; i < m_deferredCount; ++i) {
        const SpherePackMessage message = m_deferred[i];
        Deliver(message);
    }
    // Cleared only after the loop, so that an entry posted during delivery is appended behind the
    // others and not written over one still waiting.
    m_deferredCount = 0;
    // The limit also covers messages that listeners post during the loop, so two listeners
    // answering each other cannot hold up the frame. With 100 waiting and none added, four updates
    // deliver 32, 32, 32 and 4.
    for (int32_t delivered = 0; delivered < kDeliveriesPerUpdate && GetQueuedCount() > 0; ++delivered) {
        const SpherePackMessage message = m_queue[m_readIndex];
        // The entry is taken off before its call, so a listener that posts from inside it finds
        // the freed place even if the ring was full.
        m_readIndex = (m_readIndex + 1) % kQueueCapacity;
        m_queueFull = false;
        Deliver(message);
    }

    m_rebuildTimer += frameTime;
    if (m_rebuildTimer >= kRebuildInterval) {
        // Set to zero, dropping any excess: at 0.4 seconds a frame the rebuild comes at 1.2 and
        // the next count starts from 0. The initial value of 10 makes the first update rebuild.
        m_rebuildTimer = 0.0f;
        RebuildTree();
    }

    // Each type's walk goes on where it stopped; a walk that starts again at the newest search runs that
    // one and ends the type's turn.
    for (int32_t searchType = 1; searchType <= kSearchTypes; ++searchType) {
        SearchPool& searches = *PoolOf(searchType);
        for (int32_t run = 0; run < kSearchBudget[searchType]; ++run) {
            bool fromNewest = false;
            RangeSearch* search = NextSearch(searches, fromNewest);
            if (!search)
                break;
            // Searches run one at a time, so they can share a single scratch array.
            search->Run(*m_tree, *this, m_scratch.get());
            // Keeps a short list from being run twice in a turn. With 20 searches of type 3 and a
            // budget of 8, a walk just past the newest runs 8, then 8, then the last 3 and the
            // newest again, so a round takes three updates.
            if (fromNewest)
                break;
        }
    }

    // Listeners without a search hear of their expired timers here, the others at their search's turn; the
    // line-of-sight rays whose results came go again.
    // The storage is read in order rather than the in-use list: no record's turn depends on the others'.
    for (int32_t i = 0, capacity = m_listeners.GetCapacity(); i < capacity; ++i) {
        SearchMessenger* record = m_listeners.GetStorageItem(i);
        if (!record->inUse)
            continue;
        if ((record->flags & SearchMessenger::kReportTimers) &&
            (record->state & SearchMessenger::kTimersPending) && !record->rangeSearch)
            record->CheckTimers();
        // A full ray queue is tried again at the next update.
        if (record->raytraceDue)
            record->raytraceDue = !QueueLineOfSight(*record, record->priority, record->raytraceFlags);
    }
    // Comes last so that refusals from this update's searches and timers are logged now as well.
    LogRefusals();
}

void SpherePackSystem::RebuildTree()
{
    // Emptied before the factory is looked up, so without one the tree stays empty instead of
    // keeping old entries.
    m_tree->Clear();
    const Universe* universe = Universe::Get();
    SpherePackFactory* factory = universe ? universe->GetSpherePackFactory() : nullptr;
    if (!factory)
        return;
    SpherePack** list = m_rebuildList.get();
    const int32_t listed = factory->GetListeningSpherePacks(list, kTreeCapacity);
    int32_t remaining = 0;
    // Keeps only sphere packs with a live record and closes the gaps in place; remaining never
    // passes i, so no unread entry is overwritten.
    for (int32_t i = 0; i < listed; ++i)
        if (GetRecord(list[i]))
            list[remaining++] = list[i];
    // A random order keeps the tree balanced on average.
    for (; remaining > 0; --remaining) {
        const int32_t pick = platform::Rand() % remaining;
        m_tree->Insert(list[pick]);
        // The last entry fills the gap, so each sphere pack is inserted exactly once. With four
        // left and pick 1, entry 3 moves to place 1 and the next pick is among 0 to 2.
        list[pick] = list[remaining - 1];
    }
}
