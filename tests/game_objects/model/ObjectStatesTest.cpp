// Object states on their owner: adding and replacing with events 29 and 27, the presence mask, the frame
// update that ends states, related objects followed through deletion, and the owner's state queries.
#include "game_objects/model/GameObjectStateSet.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectState.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::ObjectModelTest;
using Strings = std::vector<std::string>;

// A state that writes its life to a shared list and ends when told to.
class TracedState : public GameObjectState {
public:
    // A related object can be given at construction, when the state has no owner yet; the other
    // way is AddRelatedObject once the state has been added.
    TracedState(int32_t id, Strings& trace, GameObject* related = nullptr)
        : GameObjectState(id, "TracedState", related), m_trace(trace)
    {
    }
    // GetId still works here, because the base part of the state is destroyed after this body has
    // run.
    ~TracedState() override { m_trace.push_back("deleted " + std::to_string(GetId())); }
    bool Update(float seconds) override
    {
        // The time written is what had elapsed before this frame: the first update logs 0.000000
        // whatever its length, and an update after one of 0.5 logs 0.500000.
        m_trace.push_back("update " + std::to_string(GetId()) + " after " + std::to_string(GetElapsed()));
        (void)seconds;
        return keep;
    }
    void OnAdded() override { m_trace.push_back("added " + std::to_string(GetId())); }

    // Returned by Update. Once a test sets it to false, the next update of the set removes and
    // deletes the state, so the pointer must not be used after that.
    bool keep = true;

private:
    // A reference to the fixture's list, which must outlive the state because the destructor
    // writes to it.
    Strings& m_trace;
};

class ObjectStatesTest : public ObjectModelTest {
protected:
    // The guids matter to Events, which picks out the owner by the text " #5"; the other two must
    // not begin with a 5.
    ObjectStatesTest()
    {
        owner = manager->Create("thing", 5);
        target = manager->Create("thing", 6);
        bystander = manager->Create("thing", 7);
    }
    // The states still held write to the trace as they go.
    ~ObjectStatesTest() override { manager.reset(); }
    // The journal's lines of the owner's state events (27, 28, 29) merged with the trace.
    Strings Events() const
    {
        Strings lines;
        for (const std::string& line : journal.Lines()) {
            // Selects by text: an event id that starts with 2 and a mention of #5. Dropping the
            // first two characters turns "L 27 #5 state=9 added" into "27 #5 state=9 added".
            if (line.rfind("L 2", 0) == 0 && line.size() > 4 && line.find(" #5") != std::string::npos)
                lines.push_back(line.substr(2));
        }
        return lines;
    }

    GameObject* owner = nullptr;
    GameObject* target = nullptr;
    GameObject* bystander = nullptr;
    Strings trace;
};

TEST_F(ObjectStatesTest, AddingAPresentIdReplacesTheStateWithItsEvents)
{
    // The set takes ownership of the state and deletes it on removal or replacement, so the tests
    // free nothing themselves.
    owner->mStates.AddState(new TracedState(9, trace));
    journal.Clear();
    auto* second = new TracedState(9, trace);
    owner->mStates.AddState(second);
    // Event 29 comes first, while the old state is still in place. Then the old state's removal is
    // announced, then the new one's arrival.
    EXPECT_EQ(Events(), (Strings{"29 #5", "27 #5 state=9 removed", "27 #5 state=9 added"}));
    // The trace was not cleared, so it opens with the first state's arrival. The old state is
    // deleted before the new one's OnAdded runs.
    EXPECT_EQ(trace, (Strings{"added 9", "deleted 9", "added 9"}));
    EXPECT_EQ(owner->mStates.GetState(9), second);
    EXPECT_EQ(second->GetOwner(), owner);
    EXPECT_EQ(owner->mStates.GetMask(), 1u << 9);
    EXPECT_TRUE(owner->IsHacked()); // id 9 present
}

TEST_F(ObjectStatesTest, MarkerStatesAndRemoval)
{
    // SetState with true makes a plain marker state for an id that needs no class of its own. It
    // raises the same events as AddState.
    GameObjectState* marker = owner->mStates.SetState(kStateGuided, true);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->GetName(), "Dummy State");
    EXPECT_EQ(owner->mStates.GetState(kStateGuided), marker);
    owner->mStates.RemoveState(kStateHoming); // absent: nothing
    owner->mStates.RemoveState(kStateGuided);
    EXPECT_EQ(owner->mStates.GetState(kStateGuided), nullptr);
    EXPECT_TRUE(owner->mStates.IsEmpty());
    EXPECT_EQ(Events(), (Strings{"29 #5", "27 #5 state=3 added", "27 #5 state=3 removed"}));
}

TEST_F(ObjectStatesTest, GetStateAnswersByTheMask)
{
    // Ids 1 and 33 share mask bit 1: removing 1 clears the bit and hides 33, which stays in the set.
    owner->mStates.AddState(new TracedState(33, trace));
    EXPECT_NE(owner->mStates.GetState(33), nullptr);
    // The mask bit is the id modulo 32, and 33 modulo 32 is 1. No state has id 1 here, yet the bit
    // is cleared.
    owner->mStates.RemoveState(1);
    EXPECT_EQ(owner->mStates.GetState(33), nullptr);
    EXPECT_FALSE(owner->mStates.IsEmpty());
    // There is no "deleted 33": the hidden state is still owned by the set and goes when the
    // fixture resets the manager.
    EXPECT_EQ(trace, (Strings{"added 33"}));
}

TEST_F(ObjectStatesTest, UpdateRunsStatesInIdOrderAndEndsThoseThatAreDone)
{
    auto* late = new TracedState(12, trace);
    auto* early = new TracedState(4, trace);
    // Added in descending order, so that the trace can tell id order from order of arrival.
    owner->mStates.AddState(late);
    owner->mStates.AddState(early);
    trace.clear();
    journal.Clear();
    EXPECT_TRUE(owner->mStates.Update(0.5f));
    early->keep = false;
    EXPECT_TRUE(owner->mStates.Update(0.25f));
    // State 4 is deleted in the middle of the walk, right after its own update, and 12 still gets
    // its turn in the same frame.
    EXPECT_EQ(trace, (Strings{"update 4 after 0.000000", "update 12 after 0.000000",
                              "update 4 after 0.500000", "deleted 4", "update 12 after 0.500000"}));
    EXPECT_EQ(Events(), (Strings{"27 #5 state=4 removed"}));
    EXPECT_FLOAT_EQ(late->GetElapsed(), 0.75f);
    late->keep = false;
    // Update returns whether states are left, so ending the last one gives false.
    EXPECT_FALSE(owner->mStates.Update(0.1f));
    EXPECT_TRUE(owner->mStates.IsEmpty());
}

TEST_F(ObjectStatesTest, ADestroyedOwnerLosesItsStatesSilently)
{
    owner->mStates.AddState(new TracedState(4, trace));
    owner->mStates.AddState(new TracedState(8, trace));
    // Zero health does not remove the states at once. The trace is cleared after this line and
    // still records both deletions, so they happen in the next Update, without an update of either
    // state.
    owner->SetHealth(0.0f);
    journal.Clear();
    trace.clear();
    EXPECT_FALSE(owner->mStates.Update(0.1f));
    EXPECT_EQ(trace, (Strings{"deleted 4", "deleted 8"}));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(owner->mStates.GetMask(), 0u);
}

TEST_F(ObjectStatesTest, StatesGoWhenTheObjectTheyReferToIsDeleted)
{
    owner->mStates.AddState(new TracedState(4, trace, target));
    auto* alsoTarget = new TracedState(8, trace);
    owner->mStates.AddState(alsoTarget);
    // Needs the owner, so it comes after AddState. From here on the link counts like the one that
    // state 4 got from its constructor.
    alsoTarget->AddRelatedObject(target);
    owner->mStates.AddState(new TracedState(10, trace, bystander));
    EXPECT_EQ(owner->mStates.GetStatesRelatedTo(target), (std::vector<int32_t>{4, 8}));
    // State 10 is the auto-targeting state, and the guid is that of its related object, the
    // bystander.
    EXPECT_EQ(owner->GetAutoTargetGuid(), 7);
    trace.clear();
    journal.Clear();

    // Update completes the deletion. The owner observes the target and then drops each state that
    // refers to it, in id order.
    manager->DestroyGameObject(target, false);
    manager->Update();
    EXPECT_EQ(Events(), (Strings{"27 #5 state=4 removed", "27 #5 state=8 removed"}));
    EXPECT_EQ(trace, (Strings{"deleted 4", "deleted 8"}));
    EXPECT_NE(owner->mStates.GetState(10), nullptr);
    // What remains are the observations of the bystander for its state (13 and 22).
    EXPECT_EQ(owner->mObservationRecords.size(), 2u);

    owner->mStates.RemoveStatesRelatedTo(target); // nothing refers to it any more
    // Removing state 10 also releases its two observations of the bystander, which leaves the list
    // empty.
    owner->StopAutoTargeting();
    EXPECT_FALSE(owner->IsAutoTargeting());
    EXPECT_TRUE(owner->mObservationRecords.empty());
}

TEST_F(ObjectStatesTest, RelatedObjectsAreCountedObservations)
{
    auto* state = new TracedState(2, trace);
    EXPECT_EQ(state->AddRelatedObject(target), nullptr); // no owner yet
    owner->mStates.AddState(state);
    EXPECT_EQ(state->AddRelatedObject(nullptr), nullptr);
    EXPECT_EQ(state->AddRelatedObject(target), target);
    // The second call adds no new entry but raises the count of both observations to two.
    EXPECT_EQ(state->AddRelatedObject(target), target);
    EXPECT_TRUE(state->HasRelatedObject(target));
    state->RemoveRelatedObject(target); // one registration of each of the two counted ones
    EXPECT_FALSE(state->HasRelatedObject(target));
    // The state has let go of the target, but one count is left on each of the two observations,
    // so neither record is dropped.
    EXPECT_EQ(owner->mObservationRecords.size(), 2u);
    journal.Clear();
    // The target is destroyed but not deleted, and only deletion ends the states that refer to it.
    target->SetHealth(0.0f); // the owner still hears of it, and keeps the state
    EXPECT_NE(owner->mStates.GetState(2), nullptr);
}

TEST_F(ObjectStatesTest, ProgressAndTheOwnersQueries)
{
    GameObjectState* cloak = owner->mStates.SetState(kStateCloaking, true);
    EXPECT_TRUE(owner->IsCloaking());
    EXPECT_EQ(owner->GetCloakingProgress(), 0);
    journal.Clear();
    cloak->ReportProgress(40);
    EXPECT_EQ(owner->GetCloakingProgress(), 40);
    EXPECT_EQ(Events(), (Strings{"28 #5 state=7 value=40"}));
    // SetFlag returns the value the flag had before, so false and then true show that the first
    // call stored its argument.
    EXPECT_FALSE(cloak->SetFlag(true));
    EXPECT_TRUE(cloak->SetFlag(false));
    owner->StopCloaking();
    EXPECT_FALSE(owner->IsCloaking());
    EXPECT_EQ(owner->GetCloakingProgress(), 0);

    const struct {
        int32_t id;
        bool (GameObject::*query)() const;
    } queries[] = {
        {kStateCloaking, &GameObject::IsCloaking},           {kStateHacked, &GameObject::IsHacked},
        {kStateAutoTargeting, &GameObject::IsAutoTargeting}, {kStateDetected, &GameObject::IsDetected},
        {kStateInfoSearch, &GameObject::IsInfoSearching},    {kStateTraining, &GameObject::IsTraining}};
    // The states set in earlier rounds stay in place. Each query must still be false before its
    // own id is set, so none of them answers for another state.
    for (const auto& q : queries) {
        EXPECT_FALSE((owner->*q.query)()) << q.id;
        owner->mStates.SetState(q.id, true);
        EXPECT_TRUE((owner->*q.query)()) << q.id;
    }
}

} // namespace
