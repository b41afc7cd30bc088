// The game object through a test manager: new-object values, health and death, the setters and the events
// they raise, empire tags, the timed flag and anchoring, placement, companions and nearest-object searches.
#include "game_objects/model/GameObject.h"

#include "game_objects/model/GameObjectEvent.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using testkit::ObjectModelTest;
using Strings = std::vector<std::string>;

// Counts the hooks the base calls.
class HookedObject : public GameObject {
public:
    using GameObject::GameObject;
    void OnDestroyed() override { ++destroyed; }
    void OnTimedFlagSet() override { ++timedSet; }
    void OnTimedFlagCleared() override { ++timedCleared; }

    // Plain counters beside the journal: a hook leaves no journal line, so tests read these to
    // learn how often the base called it.
    int destroyed = 0;
    int timedSet = 0;
    int timedCleared = 0;
};

class GameObjectTest : public ObjectModelTest {
protected:
    // Registers HookedObject for the generic type before a test creates anything. Without it the
    // manager would not build HookedObject, and the cast in Make would be invalid.
    GameObjectTest()
    {
        manager->GetFactory().RegisterPlain<HookedObject, GameObjectProperties>(
            kGameObjectTypeGeneric, "CreateGameObject", &GameObjectManager::GetGameObjectProperties);
    }

    // The cast is unchecked, so className must name a definition of the generic type, such as
    // "thing" or "crate". A null from Create passes through as null.
    HookedObject* Make(const char* className, uint16_t guid)
    {
        return static_cast<HookedObject*>(manager->Create(className, guid));
    }
};

TEST_F(GameObjectTest, NewObjectsTakeTheirHealthFromTheDefinition)
{
    HookedObject* thing = Make("thing", 5);
    HookedObject* crate = Make("crate", 6);
    ASSERT_NE(thing, nullptr);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(thing->mHealth, 100.0f);
    EXPECT_EQ(thing->mMaxHealth, 100.0f);
    EXPECT_EQ(crate->mHealth, 250.0f);
    EXPECT_EQ(crate->mMaxHealth, 250.0f);
    // Compares the whole flag word, so a new object has the timed flag and no other bit set.
    EXPECT_EQ(thing->mFlags, GameObject::kFlagTimed);
    EXPECT_EQ(thing->mEmpire, -1);
    EXPECT_EQ(thing->mPreviousEmpire, -1);
    EXPECT_EQ(thing->mScale.x, 1.0f);
    EXPECT_EQ(thing->mScale.y, 1.0f);
    EXPECT_EQ(thing->mScale.z, 1.0f);
    EXPECT_EQ(thing->mManager, manager.get());
    EXPECT_EQ(thing->mClientListener, &listener);
    EXPECT_STREQ(thing->GetClassName(), "thing");
    // The timed flag starts set, so nothing anchors before it has been cleared once.
    EXPECT_FALSE(thing->CanAnchor());
    EXPECT_TRUE(thing->IsKindOf(kGameObjectTypeGeneric));
    EXPECT_FALSE(thing->IsKindOf(kGameObjectTypeAvatar));
    // Creation itself raises nothing. The other tests rely on this when they compare the full
    // journal without clearing it after Make.
    EXPECT_TRUE(journal.Lines().empty());
}

TEST_F(GameObjectTest, DeathRaisesHealthThenDestroyedOncePerDeath)
{
    HookedObject* thing = Make("thing", 5);
    // Moves the clock off its start so that the health time stamp checked below can only come from
    // the SetHealth call.
    AdvanceMilliseconds(1234);

    // A negative value is stored as 0. In a journal line "L" is the listener, the next number the
    // event id and "#5" the guid. Here 100 falls to 0, giving 16 with the old health and then 13
    // for the death.
    thing->SetHealth(-5.0f);
    EXPECT_EQ(thing->mHealth, 0.0f);
    EXPECT_EQ(thing->mHealthTime, 1234u);
    EXPECT_TRUE(thing->IsDestroyed());
    EXPECT_EQ(journal.Lines(), (Strings{"L 16 #5 old=100", "L 13 #5"}));
    EXPECT_EQ(thing->destroyed, 1);
    EXPECT_EQ(CountLog("Object 5 was destroyed"), 1);

    journal.Clear();
    thing->SetHealth(0.0f);
    thing->SetHealth(-1.0f); // stored as 0 again, raising 16 but not a second death
    EXPECT_EQ(journal.Lines(), (Strings{"L 16 #5 old=0"}));

    journal.Clear();
    // Health above 0 ends the destroyed state, so the next fall to 0 is a new death. The second 30
    // equals the stored value and raises nothing, which leaves 0 to 30, 30 to 0 and the death in
    // the journal.
    thing->SetHealth(30.0f);
    EXPECT_FALSE(thing->IsDestroyed());
    thing->SetHealth(30.0f);
    thing->SetHealth(0.0f);
    EXPECT_EQ(journal.Lines(), (Strings{"L 16 #5 old=0", "L 16 #5 old=30", "L 13 #5"}));
    // The hook counter and the log are not reset by journal.Clear(), so both stand at two for the
    // whole test.
    EXPECT_EQ(thing->destroyed, 2);
    EXPECT_EQ(CountLog("Object 5 was destroyed"), 2);
}

TEST_F(GameObjectTest, EmpireTags)
{
    // A tag matches in upper, lower or mixed case but must match in full: "TRX" is refused
    // although it begins with "TR". Empty and null tags give -1 too.
    const struct {
        const char* tag;
        int32_t empire;
    } cases[] = {{"TR", 0}, {"nc", 1}, {"Vs", 2}, {"TRX", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GameObject::EmpireFromTag(c.tag), c.empire) << (c.tag ? c.tag : "null");
    EXPECT_STREQ(GameObject::EmpireTag(1), "NC");
    EXPECT_EQ(GameObject::EmpireTag(3), nullptr);
    EXPECT_EQ(GameObject::EmpireTag(-1), nullptr);

    HookedObject* thing = Make("thing", 5);
    // Both spellings mean empire 1, so the second call changes nothing. Had it counted as a
    // change, the previous empire would now be 1 instead of -1. Together with SetEmpire(2) this
    // leaves two events 15.
    thing->SetEmpireByTag("nc");
    thing->SetEmpireByTag("NC");
    EXPECT_EQ(thing->mEmpire, 1);
    EXPECT_EQ(thing->mPreviousEmpire, -1);
    EXPECT_STREQ(thing->GetEmpireTag(), "NC");
    thing->SetEmpire(2);
    EXPECT_EQ(thing->mPreviousEmpire, 1);
    EXPECT_EQ(journal.Ids(), (std::vector<int>{15, 15}));
}

TEST_F(GameObjectTest, TimedFlagSetsItselfAgainAfterItsCountdown)
{
    HookedObject* thing = Make("thing", 5);
    thing->SetTimedFlag(false);
    EXPECT_EQ(thing->timedCleared, 1);
    EXPECT_TRUE(thing->CanAnchor());
    // Clearing the flag starts the countdown. Two updates of 0.1 leave the flag clear, and the
    // third, below, sets it and calls the set hook.
    thing->UpdateTimedFlag(0.1f);
    thing->UpdateTimedFlag(0.1f);
    EXPECT_FALSE(thing->IsTimedFlagSet());
    thing->SetTimedFlagTime(5.0f); // ignored while the flag is clear
    EXPECT_EQ(thing->GetTimedFlagTime(), 0.0f);
    thing->UpdateTimedFlag(0.1f);
    EXPECT_TRUE(thing->IsTimedFlagSet());
    EXPECT_EQ(thing->timedSet, 1);

    // Once the flag is set, the time counts up from 0: 0.25 + 0.5 = 0.75. Nothing of the update
    // that set the flag is carried over.
    thing->UpdateTimedFlag(0.25f);
    thing->UpdateTimedFlag(0.5f);
    EXPECT_FLOAT_EQ(thing->GetTimedFlagTime(), 0.75f);
    thing->SetTimedFlag(true); // already set: no second call
    EXPECT_EQ(thing->timedSet, 1);

    // The flag has to be cleared first, since an object with the timed flag set can't anchor.
    thing->SetTimedFlag(false);
    thing->Anchor();
    // Anchoring sets the timed flag along with the anchored one, and that is why CanAnchor is
    // false right after it.
    EXPECT_EQ(thing->mFlags & (GameObject::kFlagAnchored | GameObject::kFlagTimed),
              GameObject::kFlagAnchored | GameObject::kFlagTimed);
    EXPECT_FALSE(thing->CanAnchor());
    // Unanchoring takes away the anchored bit alone. The timed flag stays set, so the object must
    // wait for it to clear before it anchors again.
    thing->Unanchor();
    EXPECT_EQ(thing->mFlags & GameObject::kFlagAnchored, 0u);
    EXPECT_TRUE(thing->IsTimedFlagSet());
    // Neither the timed flag nor anchoring raises an event; a subclass learns of the flag through
    // the hooks.
    EXPECT_TRUE(journal.Lines().empty());
}

TEST_F(GameObjectTest, PlacementTellsTheListenerDirectlyAndOnlyOnChange)
{
    HookedObject* thing = Make("thing", 5);
    thing->SetPosition({1.0f, 2.0f, 3.0f});
    thing->SetPosition({1.0f, 2.0f, 3.0f});
    // Position and orientation reach the listener by direct calls, which it counts. They leave no
    // journal line, so the journal further down holds only the velocity event.
    EXPECT_EQ(listener.positionChanges, 1);
    EXPECT_EQ(thing->mPreviousPosition.x, 1.0f); // copied also when nothing changed
    thing->SetOrientation({0, 0, 100});
    thing->SetOrientation({0, 0, 100});
    EXPECT_EQ(listener.orientationChanges, 1);

    // The second call raises no event 37 but still copies the current velocity to the previous
    // one, which is how the previous x becomes 1.
    thing->SetVelocity({1.0f, 0.0f, 0.0f});
    thing->SetVelocity({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(thing->mPreviousVelocity.x, 1.0f);
    EXPECT_EQ(journal.Lines(), (Strings{"L 37 #5"}));

    // Reads the placement back through the MessageObject base, so values stored by the GameObject
    // setters must be the ones its getters return.
    const MessageObject& asMessage = *thing;
    EXPECT_EQ(asMessage.GetGuid(), 5);
    EXPECT_EQ(asMessage.GetPosition(), (MessageVector{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(asMessage.GetAngles(), (MessageAngles{0, 0, 100}));
    EXPECT_EQ(asMessage.GetVelocity(), (MessageVector{1.0f, 0.0f, 0.0f}));
}

TEST_F(GameObjectTest, SettersRaiseTheirEventOnChangeOrEveryTime)
{
    HookedObject* crate = Make("crate", 7);
    // Most cases call a setter twice with the same value. One resulting line means the setter
    // raises only on change, two lines mean it raises on every call, as for scale, maximum health
    // and membership.
    const struct {
        std::function<void()> change;
        Strings lines;
    } cases[] = {
        {[&] { crate->SetStateReceived(true), crate->SetStateReceived(true); }, {"L 7 #7"}},
        {[&] { crate->SetJammed(true), crate->SetJammed(true), crate->SetJammed(false); },
         {"L 18 #7", "L 18 #7"}},
        {[&] { crate->SetInsideDome(true), crate->SetInsideDome(true); }, {"L 17 #7"}},
        {[&] { crate->SetClientActive(true), crate->SetClientActive(true); }, {"L 39 #7 value=1"}},
        {[&] { crate->SetAutoRepairInactive(true), crate->SetAutoRepairInactive(true); }, {"L 44 #7"}},
        {[&] { crate->SetAutoRepairDamageState(2), crate->SetAutoRepairDamageState(2); }, {"L 45 #7"}},
        // Kept within 0 and the definition's 50.
        {[&] {
             // 80 is cut to 50, raising with old=0; -3 becomes 0, raising with old=50; the last 0
             // equals the stored value and raises nothing.
             crate->SetShieldStrength(80.0f), crate->SetShieldStrength(-3.0f), crate->SetShieldStrength(0.0f);
         },
         {"L 24 #7 old=0", "L 24 #7 old=50"}},
        {[&] {
             crate->SetScale({2, 2, 2}), crate->SetScale({2, 2, 2});
         },
         {"L 23 #7", "L 23 #7"}},
        {[&] { crate->SetMaxHealth(300.0f), crate->SetMaxHealth(300.0f); }, {"L 19 #7", "L 19 #7"}},
        {[&] {
             // Key 4 is kept once although it is added twice. Taking out key 9, which was never a
             // member, still raises its event.
             crate->SetMembership(true, 4), crate->SetMembership(true, 4), crate->SetMembership(false, 9);
         },
         {"L 36 #7 member key=4", "L 36 #7 member key=4", "L 36 #7 not-member key=9"}},
        {[&] { crate->RaiseEvent38(12); }, {"L 38 #7 value=12"}},
    };
    // The journal is emptied for each case, but all cases share one crate, so what a case stores
    // stays in place for those after it and for the checks below the loop.
    for (size_t i = 0; i < std::size(cases); ++i) {
        journal.Clear();
        cases[i].change();
        EXPECT_EQ(journal.Lines(), cases[i].lines) << "case " << i;
    }
    EXPECT_EQ(crate->mShieldStrength, 0.0f);
    EXPECT_EQ(crate->mMembership, (std::set<int32_t>{4}));
    EXPECT_TRUE(crate->mFlags & GameObject::kFlagStateReceived);
    EXPECT_FALSE(crate->mFlags & GameObject::kFlagJammed);
}

TEST_F(GameObjectTest, VaporizedComparesWithTheDestroyedState)
{
    HookedObject* thing = Make("thing", 5);
    // Living, with 0x2 set: not vaporized, so clearing it changes nothing.
    thing->mFlags |= GameObject::kFlagVaporized;
    // The new value is compared with IsVaporized(), which needs both death and the 0x2 bit, and
    // not with the bit alone. A living object therefore already counts as false.
    thing->SetVaporized(false);
    EXPECT_TRUE(thing->mFlags & GameObject::kFlagVaporized);
    EXPECT_TRUE(journal.Lines().empty());
    // 0x2 set before death makes that death a vaporisation.
    thing->SetHealth(0.0f);
    EXPECT_TRUE(thing->IsVaporized());
    journal.Clear();
    // Now the object is dead with the bit set, so false is a real change: the bit is cleared and
    // 31 is raised. The journal was emptied first to drop the lines of the death.
    thing->SetVaporized(false);
    EXPECT_FALSE(thing->IsVaporized());
    EXPECT_EQ(journal.Lines(), (Strings{"L 31 #5"}));
}

TEST_F(GameObjectTest, SphereCentreTurnsTheOffsetUnlessTheFirstTwoAnglesAreZero)
{
    HookedObject* crate = Make("crate", 7);
    // The definition gives the crate a sphere offset of (0, 0, 2), so with only the third angle
    // set the centre lies at z = 30 + 2 = 32, straight above the position.
    crate->SetPosition({10.0f, 20.0f, 30.0f});
    crate->SetOrientation({0, 0, 4096});
    Vector3d centre = crate->GetSphereCenter();
    EXPECT_FLOAT_EQ(centre.x, 10.0f);
    EXPECT_FLOAT_EQ(centre.y, 20.0f);
    EXPECT_FLOAT_EQ(centre.z, 32.0f);

    // A quarter turn about x lays the (0, 0, 2) offset into the ground plane.
    crate->SetOrientation({4096, 0, 0});
    centre = crate->GetSphereCenter();
    EXPECT_NEAR(centre.z, 30.0f, 1e-4f);
    // The absolute value accepts a turn in either direction: the offset's length of 2 must appear
    // along y, on whichever side. The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(std::fabs(centre.y - 20.0f), 2.0f, 1e-4f);

    // LocalToWorld always turns: with only the third angle, (1, 0, 0) becomes a y offset.
    crate->SetOrientation({0, 0, 4096});
    Vector3d world;
    // The local point is taken from the sphere centre and not from the object's position, hence z
    // = 30 + 2 = 32 while the x offset of 1 moves into y.
    crate->LocalToWorld({1.0f, 0.0f, 0.0f}, world);
    EXPECT_NEAR(world.x, 10.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(world.y - 20.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(world.z, 32.0f, 1e-4f);
}

TEST_F(GameObjectTest, NearestEntryOfAList)
{
    HookedObject* self = Make("thing", 1);
    HookedObject* a = Make("thing", 2);
    HookedObject* b = Make("thing", 3);
    HookedObject* c = Make("thing", 4);
    a->SetPosition({3.0f, 0.0f, 0.0f});
    b->SetPosition({0.0f, 3.0f, 0.0f}); // as near as a, later in the list
    c->SetPosition({5.0f, 0.0f, 0.0f});

    // The searches return squared distances here. An empty list gives null and leaves the largest
    // float, the value every real distance beats.
    float d2 = 0.0f;
    EXPECT_EQ(self->FindNearestA({}, d2), nullptr);
    EXPECT_EQ(d2, 3.4028235e38f);
    // Null entries are skipped. a and b are both at 9, and the one met first wins: a here, b in
    // the reversed list below.
    EXPECT_EQ(self->FindNearestA({nullptr, c, nullptr, a, b}, d2), a);
    EXPECT_EQ(d2, 9.0f);
    EXPECT_EQ(self->FindNearestB({c, b, a}, d2), b);
    // The limit is a plain distance although d2 is squared: 3.0 admits 9, while 2.9 allows only
    // 8.41 and refuses a. The refused search still leaves 9 in d2.
    EXPECT_EQ(self->FindNearestWithinA({c, a}, d2, 3.0f), a); // exactly at the limit still counts
    EXPECT_EQ(self->FindNearestWithinB({c, a}, d2, 2.9f), nullptr);
    EXPECT_EQ(d2, 9.0f);
}

TEST_F(GameObjectTest, InteractionObjectAndCompanionsFollowDestructionAndDeletion)
{
    HookedObject* actor = Make("thing", 1);
    HookedObject* target = Make("thing", 2);
    HookedObject* companion = Make("thing", 3);

    // The first call sets the object and raises 35. The second changes nothing and is silent. The
    // third passes true, which raises 35 even for the same object, with old and new alike.
    actor->SetInteractionObject(target, false);
    actor->SetInteractionObject(target, false);
    actor->SetInteractionObject(target, true);
    EXPECT_EQ(journal.Lines(), (Strings{"L 35 #1 old=- new=#2", "L 35 #1 old=#2 new=#2"}));
    // Setting the same target again must not add further records, or the actor would react more
    // than once to one death.
    EXPECT_EQ(actor->mObservationRecords.size(), 2u); // 22 and 13 on the target

    journal.Clear();
    target->SetHealth(0.0f);
    EXPECT_EQ(actor->mInteractionObject, nullptr);
    // The listener hears of the death first; the actor, observing 13, then lets go and raises 35.
    EXPECT_EQ(journal.Lines(), (Strings{"L 16 #2 old=100", "L 13 #2", "L 35 #1 old=#2 new=-"}));

    // The second call names the same pair, so it only replaces the value 7 by 8 and adds no
    // records. The count of two also shows that the records for the interaction object went when
    // the actor let go of it.
    actor->SetLinkedObjects(companion, target, 7);
    actor->SetLinkedObjects(companion, target, 8);
    EXPECT_EQ(actor->mLinkValue, 8);
    EXPECT_EQ(actor->mObservationRecords.size(), 2u);
    // After the deletion and an update the actor has dropped the companion and its record but
    // keeps the target. The companion pointer must not be used from here on.
    manager->DestroyGameObject(companion, false);
    manager->Update();
    EXPECT_EQ(actor->mLinkedObjectA, nullptr);
    EXPECT_EQ(actor->mLinkedObjectB, target);
    EXPECT_EQ(actor->mObservationRecords.size(), 1u);
}

TEST_F(GameObjectTest, ObjectsWithoutAListenerStillRaiseToTheirObservers)
{
    // Cleared before the object is made, because a new object gets its listener from the manager.
    manager->listener = nullptr;
    HookedObject* thing = Make("thing", 5);
    testkit::RecordingObserver watcher(journal, "W");
    manager->StartObservingObject(&watcher, thing, kEventHealthChanged);
    // The observer is told without any listener present. It watches only the health event, so the
    // move below, which would go to the listener directly, must get by without one and adds no
    // line.
    thing->SetHealth(10.0f);
    thing->SetPosition({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(journal.Lines(), (Strings{"W 16 #5 old=100"}));
}

} // namespace
