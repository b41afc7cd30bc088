// Notification order, clock advances with their repeats, and the manager's clock registry.
#include "ui/core/UIClock.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Listener : UINotification {
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override
    {
        ++calls;
        lastServer = server;
        lastArgument = argument;
        lastCode = code;
        if (auto* clock = static_cast<UIClock*>(argument))
            seenTicks.push_back(clock->GetTicks());
        if (onNotify)
            onNotify();
    }
    int calls = 0;
    UINotificationServer* lastServer = nullptr;
    UIBaseObject* lastArgument = nullptr;
    int lastCode = -1;
    std::vector<int> seenTicks;
    std::function<void()> onNotify;
};

} // namespace

TEST(UIClock, AdvanceNotifiesEveryTickListenersPerTickAndOthersOncePerAdvance)
{
    testkit::FreshUIManager fresh;
    UIClock clock;
    clock.Advance(2);
    Listener everyTick;
    Listener oncePerAdvance;
    clock.Attach(&everyTick);
    clock.AttachOncePerAdvance(&oncePerAdvance);

    clock.Advance(3);
    EXPECT_EQ(clock.GetTicks(), 5);
    EXPECT_EQ(everyTick.seenTicks, (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(oncePerAdvance.seenTicks, (std::vector<int>{5}));
    EXPECT_EQ(everyTick.lastServer, &clock);
    EXPECT_EQ(everyTick.lastArgument, &clock);
    EXPECT_EQ(everyTick.lastCode, 0);

    clock.Advance(0);
    EXPECT_EQ(everyTick.calls, 3);
    EXPECT_EQ(clock.GetTicks(), 5);

    // Attaching again only updates the mode.
    clock.Attach(&oncePerAdvance);
    clock.Advance(2);
    EXPECT_EQ(oncePerAdvance.calls, 3);
    clock.Detach(&everyTick);
    clock.Advance(1);
    EXPECT_EQ(everyTick.calls, 5);
}

TEST(UINotificationServer, ListenersChangedDuringAWalk)
{
    UINotificationServer server;
    Listener listeners[3]; // an array, so the address order is the index order
    server.Attach(&listeners[0]);
    server.Attach(&listeners[1]);
    listeners[0].onNotify = [&] {
        server.Detach(&listeners[1]);
        server.Attach(&listeners[2]);
    };

    server.Notify(7, nullptr, false);
    EXPECT_EQ(listeners[0].calls, 1);
    EXPECT_EQ(listeners[1].calls, 0); // detached by an earlier listener
    EXPECT_EQ(listeners[2].calls, 0); // attached during the walk
    EXPECT_EQ(listeners[0].lastCode, 7);

    server.Notify(8, nullptr, true);
    EXPECT_EQ(listeners[2].calls, 1);
}

TEST(UIClock, RegistersWithTheManagerWhileItLives)
{
    testkit::FreshUIManager fresh;
    UIManager& manager = UIManager::Instance();
    UIClock clocks[2];
    EXPECT_TRUE(manager.IsClockRegistered(&clocks[0]));
    EXPECT_TRUE(clocks[0].IsA(UITypeClock) && clocks[0].IsA(UITypeBaseObject));
    EXPECT_FALSE(clocks[0].IsA(UITypeNamespace));
    EXPECT_STREQ(clocks[0].GetTypeName(), "Clock");

    // A listener of the first clock takes the second out during the walk: it is skipped, not advanced.
    Listener listener;
    listener.onNotify = [&] { manager.UnregisterClock(&clocks[1]); };
    clocks[0].Attach(&listener);
    manager.AdvanceClocks(2);
    EXPECT_EQ(clocks[0].GetTicks(), 2);
    EXPECT_EQ(clocks[1].GetTicks(), 0);

    {
        UIClock shortLived;
        EXPECT_TRUE(manager.IsClockRegistered(&shortLived));
    }
    UIBaseObject* made = clocks[0].NewInstance();
    EXPECT_TRUE(manager.IsClockRegistered(static_cast<UIClock*>(made)));
    made->Destroy();
}

TEST(UIClock, DefaultClockSurvivesItsHolders)
{
    testkit::FreshUIManager fresh;
    UIClock& clock = UIClock::Instance();
    EXPECT_EQ(&UIClock::Instance(), &clock);
    EXPECT_TRUE(UIManager::Instance().IsClockRegistered(&clock));

    clock.Attach(static_cast<UIBaseObject*>(nullptr));
    clock.Detach(static_cast<UIBaseObject*>(nullptr));
    UIManager::Instance().AdvanceClocks(4);
    EXPECT_EQ(UIClock::Instance().GetTicks(), 4);

    UIClock::ReleaseDefault();
    EXPECT_EQ(UIClock::Instance().GetTicks(), 0);
}

// The program releases its UI manager at its end while the default clock lives on: a manager made later (the
// next start in the same process) must still advance that clock, or the UI's time stands still and every
// second click counts as a double click.
TEST(UIClock, TheDefaultClockOutlivingItsManagerIsAdvancedByTheNextOne)
{
    testkit::FreshUIManager fresh;
    UIClock& clock = UIClock::Instance();
    UIManager::Release();

    UIManager& next = UIManager::Instance();
    EXPECT_TRUE(next.IsClockRegistered(&clock));
    const int before = clock.GetTicks();
    next.AdvanceClocks(3);
    EXPECT_EQ(clock.GetTicks(), before + 3);
}
