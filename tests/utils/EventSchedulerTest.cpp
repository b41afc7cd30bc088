// Firing order, repeats, cancelling, owners that go away and handlers that schedule while events fire.
#include "utils/EventScheduler.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// time is what RunUntil was called with and due is when the event was meant to fire; with a late
// run they can be far apart, such as 2000 and 600.
struct Call {
    int32_t id;
    uint32_t time;
    uint32_t due;
    bool operator==(const Call&) const = default;
};

// Records every call; keeps the event unless a handler says otherwise.
class Recorder : public EventOwner {
public:
    bool OnEvent(uint32_t time, ScheduledEvent* event) override
    {
        // Recorded before the handler runs, so that a handler can count the current call in
        // calls.size(). The values are copied because the event may be re-armed or recycled
        // afterwards.
        calls.push_back({event->GetId(), time, event->GetDueTime()});
        return handler ? handler(time, event) : false;
    }
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const Call& c : calls)
            ids.push_back(c.id);
        return ids;
    }

    std::vector<Call> calls;
    std::function<bool(uint32_t, ScheduledEvent*)> handler;
};

} // namespace

TEST(EventScheduler, FiresDueEventsInOrderOfDueTime)
{
    EventScheduler scheduler(0);
    scheduler.RunUntil(500); // delays count from the last RunUntil
    Recorder owner;
    // Scheduled out of order on purpose: from a base of 500, the delays 300, 100 and 200 give due
    // times of 800, 600 and 700.
    scheduler.Schedule(3, 300, 0, 0, nullptr, &owner);
    ScheduledEvent* first = scheduler.Schedule(1, 100, 0, 0, nullptr, &owner);
    scheduler.Schedule(2, 200, 0, 0, nullptr, &owner);
    EXPECT_EQ(scheduler.TimeRemaining(first), 100);
    EXPECT_EQ(first->GetDueTime(), 600u);
    EXPECT_EQ(scheduler.TimeRemaining(nullptr), 0);

    scheduler.RunUntil(2000);
    // All three fire in one run and are told the same time, 2000; only their order and due times
    // tell them apart.
    EXPECT_EQ(owner.calls, (std::vector<Call>{{1, 2000, 600}, {2, 2000, 700}, {3, 2000, 800}}));
    EXPECT_TRUE(owner.GetPendingEvents().empty());
    EXPECT_EQ(owner.GetScheduler(), &scheduler);
}

TEST(EventScheduler, AnEventDueExactlyNowWaitsUnlessAnEarlierOneOpensTheLoop)
{
    EventScheduler scheduler(0);
    Recorder owner;
    // Due at 1000, it doesn't fire in RunUntil(1000): the first event of a run must be due
    // strictly before the given time.
    scheduler.Schedule(1, 1000, 0, 0, nullptr, &owner);
    scheduler.RunUntil(1000);
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(owner.GetPendingEvents().size(), 1u);
    scheduler.RunUntil(1001);
    EXPECT_EQ(owner.Ids(), std::vector<int32_t>{1});

    owner.calls.clear();
    scheduler.Schedule(2, 500, 0, 0, nullptr, &owner);  // due 1501
    scheduler.Schedule(3, 1000, 0, 0, nullptr, &owner); // due 2001
    // Event 2, due at 1501, opens the loop; once it is open, event 3 fires too, though it is due
    // at exactly 2001.
    scheduler.RunUntil(2001);
    EXPECT_EQ(owner.Ids(), (std::vector<int32_t>{2, 3}));
}

TEST(EventScheduler, TiesFollowTheHeapNotTheOrderOfScheduling)
{
    // Equal due times: popping moves the right child up on a tie, so the third event overtakes the second.
    EventScheduler scheduler(0);
    Recorder owner;
    for (int32_t id = 1; id <= 4; ++id)
        scheduler.Schedule(id, 100, 0, 0, nullptr, &owner);
    scheduler.RunUntil(101);
    // When 1 leaves, 3 moves to the top and 4 takes its place. When 3 leaves, 2 is the only child
    // left and comes up before 4. Callers can't rely on scheduling order for equal due times.
    EXPECT_EQ(owner.Ids(), (std::vector<int32_t>{1, 3, 2, 4}));
}

TEST(EventScheduler, RepeatCounts)
{
    struct Case {
        // Counts the calls after the first, so 2 gives three calls, at 100, 200 and 300; -1 sets
        // no limit.
        int32_t repeatCount;
        int stopAfter; // the handler returns true on this call (0: never)
        std::vector<uint32_t> dueTimes;
    };
    const std::vector<Case> cases = {
        {0, 0, {100}},
        {1, 0, {100, 200}},
        {2, 0, {100, 200, 300}},
        {5, 2, {100, 200}},
        {-1, 4, {100, 200, 300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeatCount);
        EventScheduler scheduler(0);
        Recorder owner;
        // The current call is already in the list, so its size is at least 1 and a stopAfter of 0
        // never matches. In the row with 5, true on the second call ends the event with four
        // repeats left.
        owner.handler = [&](uint32_t, ScheduledEvent*) { return int(owner.calls.size()) == c.stopAfter; };
        scheduler.Schedule(7, 100, 100, c.repeatCount, nullptr, &owner);
        scheduler.RunUntil(1000); // one call fires every re-armed due time up to 1000
        std::vector<uint32_t> dues;
        for (const Call& call : owner.calls)
            dues.push_back(call.due);
        EXPECT_EQ(dues, c.dueTimes);
        EXPECT_TRUE(owner.GetPendingEvents().empty());
    }
}

TEST(EventScheduler, EndlessEventFiresOncePerStepUntilItsHandlerSaysStop)
{
    EventScheduler scheduler(0);
    Recorder owner;
    owner.handler = [&](uint32_t, ScheduledEvent*) { return owner.calls.size() == 3; };
    ScheduledEvent* event = scheduler.Schedule(9, 100, 100, -1, nullptr, &owner);
    for (uint32_t step = 1; step <= 6; ++step) {
        // Runs to 101, 201 and so on, one past each due time, because an event due exactly then
        // would wait. Steps 4 to 6 add no calls.
        scheduler.RunUntil(step * 100 + 1);
        EXPECT_EQ(owner.calls.size(), std::min<size_t>(step, 3));
    }
    // The pointer can still be asked because a finished event's record goes to the scheduler's
    // free list and isn't deleted.
    EXPECT_TRUE(event->IsDead());
    EXPECT_TRUE(owner.GetPendingEvents().empty());
}

TEST(EventScheduler, CancelledAndOrphanedEventsNeverCallAndTheirRecordsAreReused)
{
    EventScheduler scheduler(0);
    Recorder keeper;
    ScheduledEvent* kept = scheduler.Schedule(1, 100, 0, 0, nullptr, &keeper);
    ScheduledEvent* cancelled = scheduler.Schedule(2, 100, 0, 0, nullptr, &keeper);
    ScheduledEvent* orphaned[2];
    {
        // Dies at the end of the block with two events pending, one of them endless; the run below
        // must not call it.
        Recorder doomed;
        orphaned[0] = scheduler.Schedule(3, 50, 0, 0, nullptr, &doomed);
        orphaned[1] = scheduler.Schedule(4, 60, 50, -1, nullptr, &doomed);
    }
    scheduler.Cancel(cancelled);
    scheduler.Cancel(nullptr);
    // A cancelled event leaves its owner's list at once, without waiting for the next run.
    EXPECT_EQ(keeper.GetPendingEvents(), std::vector<ScheduledEvent*>{kept});

    // 200 is past the due times 50, 60 and 100, so all four events would have had their turn, yet
    // only kept calls.
    scheduler.RunUntil(200);
    EXPECT_EQ(keeper.Ids(), std::vector<int32_t>{1});
    scheduler.Cancel(kept); // already finished: nothing happens

    // All four records went to the free list; new events take them back, last recycled first.
    std::vector<ScheduledEvent*> reused;
    for (int i = 0; i < 4; ++i)
        reused.push_back(scheduler.Schedule(10 + i, 10, 0, 0, nullptr, &keeper));
    // Sorted because the check is about which records come back, not in what order.
    std::sort(reused.begin(), reused.end());
    std::vector<ScheduledEvent*> old = {kept, cancelled, orphaned[0], orphaned[1]};
    std::sort(old.begin(), old.end());
    EXPECT_EQ(reused, old);
    EXPECT_EQ(reused.size(), keeper.GetPendingEvents().size());
}

TEST(EventScheduler, HandlersMayScheduleAndCancelWhileEventsFire)
{
    EventScheduler scheduler(0);
    Recorder owner;
    ScheduledEvent* victim = nullptr;
    ScheduledEvent* self = nullptr;
    owner.handler = [&](uint32_t, ScheduledEvent* event) {
        switch (event->GetId()) {
        case 1: // a new event already due fires in this same call; one due later waits
            // Within RunUntil(300), delays count from 300, not from event 1's due time of 100:
            // event 10 is due at 300 and event 11 at 350.
            scheduler.Schedule(10, 0, 0, 0, nullptr, &owner);
            scheduler.Schedule(11, 50, 0, 0, nullptr, &owner);
            scheduler.Cancel(victim);
            break;
        case 2: // cancels itself while repeating
            // The handler then returns false, which would keep the event, but the cancel wins and
            // there is no call for 160.
            scheduler.Cancel(self);
            break;
        }
        return false;
    };
    scheduler.Schedule(1, 100, 0, 0, nullptr, &owner);
    self = scheduler.Schedule(2, 150, 10, -1, nullptr, &owner);
    victim = scheduler.Schedule(3, 200, 0, 0, nullptr, &owner);

    scheduler.RunUntil(300);
    // 2 precedes 10 because it was due at 150. 10 is due exactly at 300 and fires because the loop
    // is already open; 3 was cancelled by 1.
    EXPECT_EQ(owner.Ids(), (std::vector<int32_t>{1, 2, 10}));
    EXPECT_EQ(owner.GetPendingEvents().size(), 1u); // event 11, due at 350
    scheduler.RunUntil(351);
    EXPECT_EQ(owner.Ids(), (std::vector<int32_t>{1, 2, 10, 11}));
}

// Deletes itself from its own handler, as an object that dies on a timer does.
class SelfDestroying : public EventOwner {
public:
    // holder is the pointer that owns this very object, held by reference so that resetting it
    // deletes the object.
    explicit SelfDestroying(std::unique_ptr<SelfDestroying>& holder) : m_holder(holder) {}
    bool OnEvent(uint32_t, ScheduledEvent*) override
    {
        // From here on the object is gone, m_holder included, so nothing after this may touch a
        // member.
        m_holder.reset();
        return false;
    }

private:
    std::unique_ptr<SelfDestroying>& m_holder;
};

TEST(EventScheduler, AHandlerMayDestroyItsOwner)
{
    EventScheduler scheduler(0);
    std::unique_ptr<SelfDestroying> owner;
    // owner is still null when it is passed; the constructor only binds the reference, and the
    // assignment fills it afterwards.
    owner = std::make_unique<SelfDestroying>(owner);
    scheduler.Schedule(1, 10, 10, -1, nullptr, owner.get());
    // A second event of the same owner, due after the first destroys it; neither this one nor the
    // endless repeat may call it again.
    scheduler.Schedule(2, 15, 0, 0, nullptr, owner.get());
    scheduler.RunUntil(100);
    EXPECT_EQ(owner, nullptr);
}

TEST(EventScheduler, RefusesEventsWithoutOwnerOrEndlessRepeatsAtInterval0)
{
    testkit::CapturingLogSink log;
    EventScheduler scheduler(0);
    Recorder owner;
    // An endless event with interval 0 would stay due at the same moment, so RunUntil could never
    // leave its loop. A counted repeat at interval 0 is refused as well, and each refusal logs one
    // line.
    EXPECT_EQ(scheduler.Schedule(1, 10, 0, -1, nullptr, &owner), nullptr);
    EXPECT_EQ(scheduler.Schedule(2, 10, 0, 3, nullptr, &owner), nullptr);
    EXPECT_EQ(scheduler.Schedule(3, 10, 10, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(owner.GetPendingEvents().empty());

    EXPECT_NE(scheduler.Schedule(4, 10, 0, 0, nullptr, &owner), nullptr); // a single event needs no interval
}

TEST(EventScheduler, OwnersMayOutliveTheScheduler)
{
    Recorder owner;
    {
        EventScheduler scheduler(0);
        scheduler.Schedule(1, 10, 0, 0, nullptr, &owner);
        scheduler.Schedule(2, 20, 0, 0, nullptr, &owner);
    }
    // The scheduler's destructor must empty the owner's list and clear its back pointer; otherwise
    // the owner would keep pointers to freed memory.
    EXPECT_TRUE(owner.GetPendingEvents().empty());
    EXPECT_EQ(owner.GetScheduler(), nullptr);
}
