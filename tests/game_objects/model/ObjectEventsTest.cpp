// Object events and observers: counted registrations, the delivery order, registrations changing during a
// delivery, withdrawing all, and queued commands with holding and the manager's retries.
#include "game_objects/model/GameObject.h"

#include "game_objects/model/GameObjectEvent.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testkit::ObjectModelTest;
using testkit::RecordingObserver;
using Strings = std::vector<std::string>;

// Keeps the commands it processes; type 7 posts a type 8 from inside its own processing.
class CommandObject : public GameObject {
public:
    using GameObject::GameObject;
    // The line is recorded before a type 7 posts its follow-up, so 7 stands ahead of 8 in
    // processed even though the 8 runs inside the 7. The base call has to stay: type 0 kills the
    // object there, not here.
    void ProcessEvent(int32_t type, int32_t first, int32_t second) override
    {
        processed.push_back(std::to_string(type) + ":" + std::to_string(first));
        if (type == 7)
            PostEvent(8, first, 0);
        GameObject::ProcessEvent(type, first, second);
    }
    Strings processed;
};

class ObjectEventsTest : public ObjectModelTest {
protected:
    // The registration has to come before both Create calls. It makes the factory build "thing" as
    // a CommandObject, and the two static_casts rely on that.
    ObjectEventsTest()
    {
        manager->GetFactory().RegisterPlain<CommandObject, GameObjectProperties>(
            kGameObjectTypeGeneric, "CreateGameObject", &GameObjectManager::GetGameObjectProperties);
        object = static_cast<CommandObject*>(manager->Create("thing", 5));
        other = static_cast<CommandObject*>(manager->Create("thing", 6));
    }

    CommandObject* object = nullptr;
    CommandObject* other = nullptr;
    // All four write to the one journal, so its lines show the order between observers, and the
    // letter tells who heard. As members of the derived fixture they are destroyed before the base
    // fixture's journal and manager.
    RecordingObserver a{journal, "A"};
    RecordingObserver b{journal, "B"};
    RecordingObserver c{journal, "C"};
    RecordingObserver d{journal, "D"};
};

TEST_F(ObjectEventsTest, RegistrationsAreCountedWithOneRecordEach)
{
    // Both calls succeed, but the second only raises the count of the record made by the first. A
    // null observer or a null object is refused with false and leaves no record.
    EXPECT_TRUE(manager->StartObservingObject(&a, object, kEventHealthChanged));
    EXPECT_TRUE(manager->StartObservingObject(&a, object, kEventHealthChanged));
    EXPECT_FALSE(manager->StartObservingObject(&a, nullptr, kEventHealthChanged));
    EXPECT_FALSE(manager->StartObservingObject(nullptr, object, kEventHealthChanged));
    EXPECT_EQ(a.mObservationRecords.size(), 1u);

    // This takes the count from two to one, so A still hears the change to 50. The second stop
    // further down brings it to zero, and the change to 40 reaches the listener alone.
    manager->StopObservingObject(&a, object, kEventHealthChanged);
    manager->StopObservingObject(&a, nullptr, kEventHealthChanged); // ignored
    manager->StopObservingObject(&b, object, kEventHealthChanged);  // never registered
    object->SetHealth(50.0f);
    manager->StopObservingObject(&a, object, kEventHealthChanged);
    object->SetHealth(40.0f);
    EXPECT_EQ(journal.Lines(), (Strings{"L 16 #5 old=100", "A 16 #5 old=100", "L 16 #5 old=50"}));
    EXPECT_TRUE(a.mObservationRecords.empty());

    // Registrations for the event on every object follow the same counting: two starts make one
    // record, and it goes only with the second stop.
    manager->StartObservingEvent(&b, kEventHealthChanged);
    manager->StartObservingEvent(&b, kEventHealthChanged);
    manager->StopObservingEvent(&b, kEventHealthChanged);
    EXPECT_EQ(b.mObservationRecords.size(), 1u);
    manager->StopObservingEvent(&b, kEventHealthChanged);
    EXPECT_TRUE(b.mObservationRecords.empty());
}

// A registers first yet hears last, because the order comes from the kind of registration and not
// from the time it was made. C watches the other object and must not appear at all.
TEST_F(ObjectEventsTest, ListenerThenObjectObserversThenEveryObjectsObservers)
{
    manager->StartObservingEvent(&a, kEventHealthChanged);
    manager->StartObservingObject(&b, object, kEventHealthChanged);
    manager->StartObservingObject(&c, other, kEventHealthChanged);
    object->SetHealth(50.0f);
    EXPECT_EQ(journal.Lines(), (Strings{"L 16 #5 old=100", "B 16 #5 old=100", "A 16 #5 old=100"}));
}

// During a delivery to A, B, C, one of them changes the registrations of the list being delivered.
TEST_F(ObjectEventsTest, RegistrationsChangingDuringADelivery)
{
    struct Case {
        const char* what;
        std::function<void(GameObject*)> reaction; // run once by A, or by B
        bool byB;
        // The letters expected from the single delivery in which the reaction runs, in order and
        // without the listener.
        Strings heard;
    };
    // On the object's list, or on the list of every object for a null object.
    auto stop = [this](GameObject* on, RecordingObserver& who) {
        if (on != nullptr)
            manager->StopObservingObject(&who, on, kEventHealthChanged);
        else
            manager->StopObservingEvent(&who, kEventHealthChanged);
    };
    auto start = [this](GameObject* on, RecordingObserver& who) {
        if (on != nullptr)
            manager->StartObservingObject(&who, on, kEventHealthChanged);
        else
            manager->StartObservingEvent(&who, kEventHealthChanged);
    };
    // Each case moves the list under a running delivery. When A stops itself, B slides into its
    // place and must not be skipped. When B stops A, or itself and A, C moves down by one or two
    // places and must still be heard exactly once. An observer removed before its turn, like C, is
    // not heard, while one added at the end, like D, is heard in the same delivery.
    const Case cases[] = {
        {"A stops itself", [&](GameObject* on) { stop(on, a); }, false, {"A", "B", "C"}},
        {"A stops C", [&](GameObject* on) { stop(on, c); }, false, {"A", "B"}},
        {"A adds D", [&](GameObject* on) { start(on, d); }, false, {"A", "B", "C", "D"}},
        {"B stops A", [&](GameObject* on) { stop(on, a); }, true, {"A", "B", "C"}},
        {"B stops itself and A", [&](GameObject* on) { stop(on, b), stop(on, a); }, true, {"A", "B", "C"}},
    };
    // The five cases run against both kinds of list, since each kind has to keep its place when
    // entries come and go.
    for (bool objectList : {true, false}) {
        for (const Case& k : cases) {
            GameObject* on = objectList ? object : nullptr;
            // The observers are shared by all ten rounds, so registrations left by the round
            // before must go, D's included. The old reaction refers to that round's local flag and
            // must be dropped before another event is raised.
            for (RecordingObserver* who : {&a, &b, &c, &d}) {
                who->StopObservingAllObjects();
                who->react = nullptr;
            }
            // Registering in this order makes the delivery order A, B, C, which the expected
            // letters assume.
            for (RecordingObserver* who : {&a, &b, &c})
                start(on, *who);
            bool once = true;
            (k.byB ? b : a).react = [&](const GameObjectEvent&) {
                if (once)
                    k.reaction(on);
                once = false;
            };
            journal.Clear();
            // The event is raised directly, without changing the health, so a round depends on
            // nothing but the registrations.
            object->RaiseEvent(FloatValueEvent(object, kEventHealthChanged, 1.0f));
            Strings heard;
            for (const std::string& line : journal.Lines()) {
                // The client listener hears every round ahead of the observers and is not part of
                // the list under test. The first character of a line is the observer's letter.
                if (line[0] != 'L')
                    heard.push_back(line.substr(0, 1));
            }
            EXPECT_EQ(heard, k.heard) << k.what << (objectList ? " (object)" : " (every object)");
        }
    }
}

// The outer delivery stands at A when the inner one runs through the whole list, A and B, with
// old=2. A then stops itself, which moves B into A's place, and the outer delivery must still go
// on to B with old=1. A place shared by both deliveries would lose that last line.
TEST_F(ObjectEventsTest, NestedDeliveriesKeepTheirOwnPlace)
{
    // A raises a second event on the same list while the first is delivered, and stops itself inside it.
    manager->StartObservingObject(&a, object, kEventHealthChanged);
    manager->StartObservingObject(&b, object, kEventHealthChanged);
    bool nested = false;
    a.react = [&](const GameObjectEvent& event) {
        if (nested)
            return;
        // Set before the inner RaiseEvent, because that delivery calls this same reaction again
        // and would otherwise recurse without end.
        nested = true;
        object->RaiseEvent(FloatValueEvent(object, kEventHealthChanged, 2.0f));
        manager->StopObservingObject(&a, object, kEventHealthChanged);
        (void)event;
    };
    object->RaiseEvent(FloatValueEvent(object, kEventHealthChanged, 1.0f));
    EXPECT_EQ(journal.Lines(), (Strings{"L 16 #5 old=1", "A 16 #5 old=1", "L 16 #5 old=2", "A 16 #5 old=2",
                                        "B 16 #5 old=2", "B 16 #5 old=1"}));
}

TEST_F(ObjectEventsTest, StopObservingAllWithdrawsEveryRegistration)
{
    manager->StartObservingObject(&a, object, kEventHealthChanged);
    manager->StartObservingObject(&a, object, kEventHealthChanged); // counted twice, withdrawn at once
    manager->StartObservingObject(&a, other, kEventEmpireChanged);
    manager->StartObservingEvent(&a, kEventJammedChanged);
    // Four calls give three records, since the doubled registration has only one.
    EXPECT_EQ(a.mObservationRecords.size(), 3u);
    a.StopObservingAllObjects();
    // B has no records. The single log line expected below shows that withdrawing nothing is
    // allowed and is not logged.
    b.StopObservingAllObjects();
    EXPECT_TRUE(a.mObservationRecords.empty());
    EXPECT_EQ(CountLog("Cleaning up mObservationRecords"), 1);

    // Each of these three changes would have reached one of A's withdrawn registrations: two on
    // single objects and one on every object.
    object->SetHealth(1.0f);
    other->SetEmpire(1);
    object->SetJammed(true);
    EXPECT_EQ(journal.Ids(), (std::vector<int>{16, 15, 18})); // the listener alone

    // An observer that goes away withdraws itself.
    {
        // It holds one registration of each kind when the block ends. If either list kept a
        // pointer to it, the next health change would call a destroyed observer.
        RecordingObserver shortLived(journal, "S");
        manager->StartObservingObject(&shortLived, object, kEventHealthChanged);
        manager->StartObservingEvent(&shortLived, kEventHealthChanged);
    }
    journal.Clear();
    object->SetHealth(2.0f);
    EXPECT_EQ(journal.Lines(), (Strings{"L 16 #5 old=1"}));
}

// A hears event 22 before its records of the object are dropped, so observers can still react to
// the deletion. Both records of object 5 go, and the one of the other object stays. The object
// pointer is not used again after Update.
TEST_F(ObjectEventsTest, DeletingAnObjectDropsTheObserversRecordsOfIt)
{
    manager->StartObservingObject(&a, object, kEventHealthChanged);
    manager->StartObservingObject(&a, object, kEventObjectDeleted);
    manager->StartObservingObject(&a, other, kEventHealthChanged);
    manager->DestroyGameObject(object, false);
    manager->Update();
    EXPECT_EQ(journal.Lines(), (Strings{"L 22 #5", "A 22 #5"}));
    ASSERT_EQ(a.mObservationRecords.size(), 1u);
    EXPECT_EQ(a.mObservationRecords[0].object, other);
}

// Without the held flag PostEvent runs the command at once, and the queue is empty again when it
// returns. Type 0 then reaches the base class through the override and destroys the object,
// raising 16 before 13.
TEST_F(ObjectEventsTest, CommandsRunInOrderAndTypeZeroKills)
{
    object->PostEvent(3, 1, 0);
    object->PostEvent(7, 2, 0); // posts 8 while it runs; that one runs before PostEvent returns
    EXPECT_EQ(object->processed, (Strings{"3:1", "7:2", "8:2"}));
    EXPECT_TRUE(object->mEventQueue.empty());

    object->PostEvent(0, 0, 0);
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_EQ(journal.Ids(), (std::vector<int>{16, 13}));
}

TEST_F(ObjectEventsTest, HeldCommandsWaitAndAreRetriedOncePerFrame)
{
    // While this flag is set, commands are only queued, and the object is marked as scheduled so
    // that the manager tries it again in Update.
    object->mFlags |= GameObject::kFlagEventsHeld;
    object->PostEvent(4, 1, 0);
    object->PostEvent(4, 2, 0);
    object->PostEvent(5, 3, 0);
    EXPECT_TRUE(object->processed.empty());
    EXPECT_TRUE(object->mFlags & GameObject::kFlagEventsScheduled);
    // The lookup matches the type together with the first parameter. A 4 was posted with 2, but
    // the only 5 was posted with 3, so asking for 5 with 2 finds nothing.
    EXPECT_TRUE(object->HasQueuedEvent(4, 2));
    EXPECT_FALSE(object->HasQueuedEvent(5, 2));

    manager->Update(); // still held: scheduled again for the next frame
    EXPECT_TRUE(object->processed.empty());
    EXPECT_TRUE(object->mFlags & GameObject::kFlagEventsScheduled);

    // Clearing the flag runs nothing by itself. The next Update drains the queue in posting order
    // and takes the scheduled mark away, and the Update after that must not run the commands
    // again.
    object->mFlags &= ~GameObject::kFlagEventsHeld;
    manager->Update();
    EXPECT_EQ(object->processed, (Strings{"4:1", "4:2", "5:3"}));
    EXPECT_FALSE(object->mFlags & GameObject::kFlagEventsScheduled);
    manager->Update();
    EXPECT_EQ(object->processed.size(), 3u);
}

TEST_F(ObjectEventsTest, RemoveQueuedEventsKeepsTheOrderOfTheRest)
{
    object->mFlags |= GameObject::kFlagEventsHeld;
    // The queue becomes 8:80, 5:50, 8:80, 2:20. Removing type 8 must take both entries, including
    // the one between the others, and leave 5 before 2.
    for (int32_t type : {8, 5, 8, 2})
        object->PostEvent(type, type * 10, 0);
    object->RemoveQueuedEvents(8);
    EXPECT_FALSE(object->HasQueuedEvent(8));
    object->mFlags &= ~GameObject::kFlagEventsHeld;
    object->ProcessQueuedEvents();
    EXPECT_EQ(object->processed, (Strings{"5:50", "2:20"}));
}

TEST_F(ObjectEventsTest, SlotChangeGoesToTheParentsListener)
{
    RecordingObserver parentListener(journal, "P");
    other->mClientListener = &parentListener;
    // The parent is set directly, without AddChild, so no containment events enter the journal.
    // The object's own listener, L, must stay silent: P stands in its place, followed by the usual
    // order of object observers and then observers of every object.
    object->mParent = other;
    manager->StartObservingObject(&a, object, kEventSlotChanged);
    manager->StartObservingEvent(&b, kEventSlotChanged);
    object->RaiseEvent(SlotChangeEvent(object, kEventSlotChanged, 1, 3));
    EXPECT_EQ(journal.Lines(), (Strings{"P 9 #5 from=1 to=3", "A 9 #5 from=1 to=3", "B 9 #5 from=1 to=3"}));
    // Both links are undone before the test ends. The parent's listener is a local that dies here,
    // while the objects live on in the fixture, and the parent has no slot that holds this child.
    object->mParent = nullptr;
    other->mClientListener = &listener;
}

} // namespace
