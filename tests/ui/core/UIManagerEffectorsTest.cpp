// The manager's running effectors: start, step, finish, cancel, and objects that go while running.
#include "testkit/ui/FakeEffector.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

#include <utility>

using testkit::FakeEffector;

namespace {

// A counted object that reports its destruction.
class Target : public UINamespace {
public:
    // Takes the test's own reference at once, so the count starts at 1 and the manager's later
    // release brings it back to 1 instead of 0. That is what lets a Target live on the stack.
    explicit Target(int* destroyed = nullptr) : m_destroyed(destroyed) { Attach(nullptr); }
    // Adds to a count instead of setting a flag, so two targets can share one counter, as the last
    // test here does.
    ~Target() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }
    UIBaseObject* NewInstance() const override { return new Target; }

private:
    // Borrowed and may be null; the counter has to outlive the target.
    int* m_destroyed;
};

} // namespace

TEST(UIManager, EffectorFinishedOnItsFirstTickIsRemovedAndReleased)
{
    testkit::FreshUIManager fresh;
    UIManager& manager = UIManager::Instance();
    // The effector starts without a reference, so the 1 checked after ExecuteEffector is the
    // manager's own.
    auto* effector = new FakeEffector(1);
    int destroyed = 0;
    auto* target = new Target(&destroyed);

    manager.ExecuteEffector(effector, target);
    EXPECT_EQ(effector->GetReferenceCount(), 1);
    EXPECT_EQ(target->GetReferenceCount(), 2);
    EXPECT_TRUE(effector->steppedTargets.empty()); // nothing happens before the next tick

    // Without this reference the manager's release after the finishing tick would be the last one,
    // and steppedTargets could not be read afterwards.
    effector->Attach(nullptr);
    manager.StepEffectors();
    EXPECT_EQ(effector->steppedTargets, (std::vector<UIBaseObject*>{target}));
    EXPECT_EQ(manager.GetRunningEffectorCount(), 0);
    EXPECT_EQ(target->GetReferenceCount(), 1);
    EXPECT_EQ(effector->GetReferenceCount(), 1);
    target->Detach(nullptr);
    EXPECT_EQ(destroyed, 1);
    effector->Detach(nullptr);
}

TEST(UIManager, CancellingEffectors)
{
    testkit::FreshUIManager fresh;
    UIManager& manager = UIManager::Instance();
    FakeEffector effector;
    effector.Attach(nullptr);
    Target first;
    Target second;

    // Three pairs result: the same effector and target may be started twice, and the repeat is
    // stepped separately instead of being merged.
    manager.ExecuteEffector(&effector, &first);
    manager.ExecuteEffector(&effector, &second);
    manager.ExecuteEffector(&effector, &second);
    manager.StepEffectors();
    EXPECT_EQ(effector.steppedTargets, (std::vector<UIBaseObject*>{&first, &second, &second}));

    // A null target matches whichever pair of this effector comes first in the list.
    manager.CancelEffector(&effector, nullptr); // only the first pair started
    EXPECT_EQ(manager.GetRunningEffectorCount(), 2);
    EXPECT_EQ(first.GetReferenceCount(), 1);
    // Goes by target and removes every pair that has it, so both repeats leave and the count drops
    // from 2 to 0.
    manager.CancelEffectors(&second);
    EXPECT_EQ(manager.GetRunningEffectorCount(), 0);
    EXPECT_EQ(second.GetReferenceCount(), 1);
    EXPECT_EQ(effector.GetReferenceCount(), 1);
}

TEST(UIManager, StepsChangingTheRunningList)
{
    testkit::FreshUIManager fresh;
    UIManager& manager = UIManager::Instance();
    FakeEffector canceller;
    FakeEffector starter;
    FakeEffector later;
    for (FakeEffector* effector : {&canceller, &starter, &later})
        effector->Attach(nullptr);
    Target a;
    Target b;

    manager.ExecuteEffector(&canceller, &a);
    manager.ExecuteEffector(&starter, &a);
    manager.ExecuteEffector(&later, &b);
    // The first step cancels the pair after it; the second (the later one) starts a new pair.
    canceller.onStep = [&](UIBaseObject*) { manager.CancelEffector(&starter, &a); };
    // Limits the callback to one new pair; without it the second StepEffectors below would add
    // another.
    bool started = false;
    later.onStep = [&](UIBaseObject*) {
        if (!std::exchange(started, true))
            manager.ExecuteEffector(&starter, &b);
    };
    // The running list is edited twice during this pass. The cancelled pair never gets its turn,
    // the pair after it is still stepped exactly once, and the pair added meanwhile waits for the
    // next pass: 3 - 1 + 1 = 3.
    manager.StepEffectors();
    EXPECT_TRUE(starter.steppedTargets.empty());
    EXPECT_EQ(later.steppedTargets.size(), 1u);
    EXPECT_EQ(manager.GetRunningEffectorCount(), 3);

    canceller.onStep = nullptr;
    manager.StepEffectors();
    EXPECT_EQ(starter.steppedTargets, (std::vector<UIBaseObject*>{&b}));
    // Effectors and targets are locals declared after `fresh`, so they are destroyed before it.
    // Emptying the list here makes the manager let go of them while they still exist.
    manager.CancelEffectors(&a);
    manager.CancelEffectors(&b);
}

TEST(UIManager, ObjectsDestroyedWhileRunningLeaveTheList)
{
    testkit::FreshUIManager fresh;
    UIManager& manager = UIManager::Instance();
    auto* effector = new FakeEffector;
    effector->Attach(nullptr);
    int destroyed = 0;
    auto* target = new Target(&destroyed);
    auto* other = new Target(&destroyed);

    manager.ExecuteEffector(effector, target);
    manager.ExecuteEffector(effector, other);
    target->Destroy(); // bypassing the counts: the pair goes, and only the effector is released
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.GetRunningEffectorCount(), 1);
    // One reference is the test's and one belongs to the pair with `other`.
    EXPECT_EQ(effector->GetReferenceCount(), 2);

    // The manager's own end releases what still runs.
    UIManager::Release();
    EXPECT_EQ(effector->GetReferenceCount(), 1);
    EXPECT_EQ(other->GetReferenceCount(), 1);
    other->Detach(nullptr);
    effector->Detach(nullptr);
    EXPECT_EQ(destroyed, 2);
}
