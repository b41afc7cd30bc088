// The object model test base.
#include "support/ObjectModelFixture.h"

#include "utils/SinCosTables.h"
#include "utils/Timer.h"

namespace testkit {

// Sets up and takes down what an object model test runs on: lookup tables, a timer driven by the
// fake clock, class definitions, and a manager over them that reports to the recording listener.
// Time moves only when a test advances the clock, and log checks count the lines captured so far.
// The timer is static state that outlives a test, so the destructor has to undo what the
// constructor installed.
ObjectModelTest::ObjectModelTest()
{
    BuildSinCosTables();
    // A timer left from earlier would keep its old start, so it goes before the clock is swapped.
    Timer::Destroy();
    Timer::SetInstanceClock(&clock);
    Timer::Instance(); // starts counting at the clock's 0
    definitions.Define("thing").Set("type", "generic");
    definitions.Define("crate")
        .Set("type", "generic")
        .Set("maxhealth", "250")
        .Set("max_shield_strength", "50")
        .Set("sphere_offset", "0 0 2")
        .Set("cloak_isactive", "true");
    definitions.Define("untyped").Set("maxhealth", "40");
    definitions.Define("mistyped").Set("type", "teapot");
    definitions.Define("soldier").Set("type", "avatar");
    definitions.Define("medkit")
        .Set("type", "inventoryobject")
        .Set("stack_size_max", "5")
        .Set("fitsinhipholster", "true");
    definitions.Define("brick")
        .Set("type", "inventoryobject")
        .Set("icon_width", "2")
        .Set("icon_height", "2")
        .Set("can_pickup", "false");
    definitions.Define("locker_box").Set("type", "locker_container");
    definitions.Define("trade_box").Set("type", "trade_container");
    definitions.Define("game_properties").Set("pickup_range", "11");
    manager = std::make_unique<TestObjectManager>(definitions.Database());
    manager->listener = &listener;
}

ObjectModelTest::~ObjectModelTest()
{
    // The objects go first, while the timer still exists.
    manager.reset();
    Timer::Destroy();
    // The clock is a member of this fixture, so the timer must not keep its address.
    Timer::SetInstanceClock(nullptr);
}

void ObjectModelTest::AdvanceMilliseconds(int64_t milliseconds)
{
    // Multiplying before dividing keeps parts of a second: 250 ms at 1000 ticks per second gives
    // 250 ticks, not 0.
    clock.ticks += milliseconds * clock.ticksPerSecond / 1000;
    Timer::Instance()->Update();
}

int ObjectModelTest::CountLog(const std::string& fragment) const
{
    int count = 0;
    for (const LoggedLine& line : log.Lines())
        count += line.text.find(fragment) != std::string::npos ? 1 : 0;
    return count;
}

} // namespace testkit
