// Tests of the timed-event factory: due order, repeats, the per-update reschedule limit, commands and limits.
#include "game_engine/render/TimedEventFactory.h"
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"

#include "testkit/CapturingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Records each firing as its value; finishes an event once it has fired `finishAfter` times (0: never).
class RecordingHandler : public TimedEventHandler {
public:
    // Returning true ends the event, whatever repeats it has left. The count covers all events
    // that share this handler, not each event separately.
    bool Fire(float time, TimedEvent* event) override
    {
        fired.push_back(event->value);
        times.push_back(time);
        return finishAfter > 0 && int(fired.size()) >= finishAfter;
    }

    std::vector<int32_t> fired;
    std::vector<float> times;
    int finishAfter = 0;
};

class CommandRecorder : public EngineCommandHandler {
public:
    CommandRecorder() { AddToken("te_say", 1); }
    bool Execute(int, int argc, const char* const* argv) override
    {
        // The first argument after the command word is kept, or an empty text when there is none.
        lines.push_back(argc > 1 ? argv[1] : "");
        return true;
    }
    std::vector<std::string> lines;
};

class TimedEventFactoryTest : public ::testing::Test {
protected:
    // The memory manager is declared before the factory, so it is built first and destroyed last.
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    TimedEventFactory factory{64};
    RecordingHandler handler;
};

TEST_F(TimedEventFactoryTest, EventsFireInDueOrderAndEqualTimesInScheduleOrder)
{
    // The values number the events in the order they should fire, which differs from the order
    // they are scheduled in.
    factory.ScheduleCall(2.0f, 0.0f, 1, 3, nullptr, &handler);
    factory.ScheduleCall(1.0f, 0.0f, 1, 1, nullptr, &handler);
    factory.ScheduleCall(1.0f, 0.0f, 1, 2, nullptr, &handler);
    factory.ScheduleCall(0.5f, 0.0f, 1, 0, nullptr, &handler);
    EXPECT_TRUE(factory.IsActive());
    EXPECT_EQ(factory.GetNextDue(), 0.5f);

    factory.Update(0.5f);
    EXPECT_TRUE(handler.fired.empty()) << "due is not yet past";
    // The clock is now at 1.25, past 0.5 and both events at 1.0. The event at 2.0 waits for the
    // next update, which reaches 2.25.
    factory.Update(0.75f);
    EXPECT_THAT(handler.fired, ElementsAre(0, 1, 2));
    factory.Update(1.0f);
    EXPECT_THAT(handler.fired, ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(factory.GetUsedCount(), 0);
    // The factory is checked for being inactive only after one more update that finds nothing to
    // fire.
    factory.Update(1.0f);
    EXPECT_FALSE(factory.IsActive());
    EXPECT_EQ(factory.GetFreeCount(), 64);
}

TEST_F(TimedEventFactoryTest, RepeatsKeepTheirPeriodUntilCountedOutOrFinished)
{
    factory.ScheduleCall(1.0f, 1.0f, 3, 7, nullptr, &handler);
    for (int step = 0; step < 10; ++step)
        factory.Update(0.5f);
    EXPECT_THAT(handler.fired, ElementsAre(7, 7, 7));
    // The next due time is counted from the last due time, not from the firing. Counted from the
    // firing at 1.5, the second would come at 3.0 instead of 2.5.
    EXPECT_THAT(handler.times, ElementsAre(1.5f, 2.5f, 3.5f)) << "due at 1, 2 and 3, fired once past";
    EXPECT_EQ(factory.GetUsedCount(), 0);

    // Repeat count 0 fires until the handler says it is done.
    RecordingHandler untilFive;
    untilFive.finishAfter = 5;
    factory.ScheduleCall(0.0f, 0.5f, 0, 9, nullptr, &untilFive);
    for (int step = 0; step < 20; ++step)
        factory.Update(0.5f);
    EXPECT_EQ(untilFive.fired.size(), 5u);
    EXPECT_EQ(factory.GetUsedCount(), 0);
}

TEST_F(TimedEventFactoryTest, AtMostTenRepeatingEventsAreRescheduledPerUpdate)
{
    // All twelve are due at 1.0, but the first update stops after ten. Events 10 and 11 stay
    // overdue and fire in the next one, at 2.0.
    for (int32_t i = 0; i < 12; ++i)
        factory.ScheduleCall(1.0f, 10.0f, 0, i, nullptr, &handler);
    factory.Update(1.5f);
    EXPECT_EQ(handler.fired.size(), 10u);
    factory.Update(0.5f);
    EXPECT_THAT(handler.fired, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
    EXPECT_EQ(factory.GetUsedCount(), 12);
    // The two late events also keep their period: 1.0 plus 10.0 is 11.0 for all twelve.
    EXPECT_EQ(factory.GetNextDue(), 11.0f);
}

TEST_F(TimedEventFactoryTest, CommandsRunThroughTheParserAndLongTextsAreDropped)
{
    EngineCommandParser parser;
    CommandRecorder recorder;
    factory.ScheduleCommand(0.0f, 0.0f, 1, 0, nullptr, "te_say %s%d", "hello", 42);
    // With the 7 characters of "te_say " this text is 87 long and is dropped without reaching the
    // recorder. The next one comes to 79 and is kept.
    factory.ScheduleCommand(0.0f, 0.0f, 1, 0, nullptr, "te_say %s", std::string(80, 'x').c_str());
    // A text exactly at the limit is kept; the handler runs in place of the text when given.
    factory.ScheduleCommand(0.0f, 0.0f, 1, 0, nullptr, "te_say %s", std::string(72, 'y').c_str());
    factory.ScheduleCommand(0.0f, 0.0f, 1, 5, &handler, "te_say %s", "handled");
    factory.Update(0.1f);
    EXPECT_THAT(recorder.lines, ElementsAre("hello42", std::string(72, 'y')));
    EXPECT_THAT(handler.fired, ElementsAre(5));
}

TEST_F(TimedEventFactoryTest, AFullPoolDropsTheEventAndCancelledHandlersFireNothing)
{
    testkit::CapturingLogSink log;
    TimedEventFactory small(2);
    EXPECT_TRUE(small.ScheduleCall(1.0f, 0.0f, 1, 1, nullptr, &handler));
    EXPECT_TRUE(small.ScheduleCall(1.0f, 0.0f, 1, 2, nullptr, &handler));
    EXPECT_FALSE(small.ScheduleCall(1.0f, 0.0f, 1, 3, nullptr, &handler));
    EXPECT_TRUE(log.Contains("in use"));
    // Cancelling comes before the events are due. After the update both places in the pool are
    // free again, though the handler was never called.
    small.CancelHandler(&handler);
    small.Update(2.0f);
    EXPECT_TRUE(handler.fired.empty());
    EXPECT_EQ(small.GetFreeCount(), 2);
}

// A handler that schedules an already due event every time it fires: the update still ends.
class Rescheduler : public TimedEventHandler {
public:
    explicit Rescheduler(TimedEventFactory& factory) : m_factory(factory) {}
    bool Fire(float, TimedEvent*) override
    {
        ++count;
        // The new event is due before the current time, so the running update would meet it at
        // once, and the same again after each firing.
        m_factory.ScheduleCall(-1.0f, 0.0f, 1, 0, nullptr, this);
        return true;
    }
    int count = 0;

private:
    TimedEventFactory& m_factory;
};

TEST_F(TimedEventFactoryTest, AnUpdateFiresAtMostThePoolsWorth)
{
    Rescheduler rescheduler(factory);
    factory.ScheduleCall(0.0f, 0.0f, 1, 0, nullptr, &rescheduler);
    factory.Update(1.0f);
    // The fixture's pool holds 64 events, and that number also bounds the firings of one update.
    // Without such a bound this chain would never let Update return.
    EXPECT_EQ(rescheduler.count, 64);
}

} // namespace
