// The base of the object model's tests: a small set of classes, a test manager over them with a recording
// client listener, a hand-driven clock and captured log lines.
#pragma once

#include "support/DefinitionsFixture.h"
#include "support/EventJournal.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/FakeTimerClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace testkit {

class ObjectModelTest : public ::testing::Test {
protected:
    // Classes: "thing" (generic, all defaults), "crate" (generic, maxhealth 250, shields up to 50, sphere
    // offset (0, 0, 2), can cloak), "untyped" (no type property), "mistyped" (an unknown type name),
    // "soldier" (type avatar, a code nobody registered), the carried classes "medkit" (1 x 1 cells, stacks of
    // up to 5, can be picked up, fits hip holsters) and "brick" (2 x 2 cells, no stacks, can't be picked up),
    // the containers "locker_box" and "trade_box", and "game_properties" with a pickup_range of 11.
    ObjectModelTest();
    ~ObjectModelTest() override;

    // Moves the clock on and lets the timer read it.
    void AdvanceMilliseconds(int64_t milliseconds);
    // How many captured lines contain the fragment.
    int CountLog(const std::string& fragment) const;

    FakeTimerClock clock;
    CapturingLogSink log;
    DefinitionsFixture definitions;
    EventJournal journal;
    RecordingObserver listener{journal, "L"};
    std::unique_ptr<TestObjectManager> manager;
};

} // namespace testkit
