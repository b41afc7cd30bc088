// Containment and control: adding, moving and removing children with their whole event sequences, occupied
// slots, what is not a child, controller loops, the grid test of CanAddChildAt, and destruction and deletion
// of objects that contain and control others.
#include "game_objects/model/GameObject.h"

#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::EventJournal;
using testkit::ObjectModelTest;
using testkit::RecordingObserver;
using Strings = std::vector<std::string>;

// The opening words of the log line about a slot that is still occupied. AddChild and
// ChangeChildSlotIndex both write it.
const std::string kOccupied = "Trying to add object";

class ObjectHierarchyTest : public ObjectModelTest {
protected:
    // The guid comes back as the #n of the journal lines, which is how the expected sequences name
    // their objects.
    GameObject* Make(uint16_t guid, const char* className = "thing")
    {
        return manager->Create(className, guid);
    }

    // The log lines of a category, as "source: text".
    Strings Logged(const std::string& category) const
    {
        Strings lines;
        for (const auto& line : log.Lines()) {
            if (line.category == category)
                lines.push_back(line.source + ": " + line.text);
        }
        return lines;
    }

    // "source: text" with the object addresses of controller lines replaced by "@".
    static std::string WithoutAddress(std::string line)
    {
        // Replaces from "0x" up to the next space, so "Object is 0x5a10 1 (thing)" becomes "Object
        // is @ 1 (thing)". Addresses differ from run to run and could not be compared. Only the
        // first one in a line is replaced, and a line without one is returned as it is.
        const size_t at = line.find("0x");
        if (at != std::string::npos)
            line.replace(at, line.find(' ', at) - at, "@");
        return line;
    }
};

TEST_F(ObjectHierarchyTest, AddChildGrowsTheSlotsAndRaisesParentChangeThenChildAdded)
{
    GameObject* parent = Make(1);
    GameObject* child = Make(2);
    journal.Clear();

    EXPECT_TRUE(parent->AddChild(child, 7));

    EXPECT_EQ(journal.Lines(), (Strings{"L 21 #2 from=-/0 to=#1/7", "L 8 #1 child=#2 slot=7"}));
    // The slot vector grows just far enough to hold index 7. Asking for slot 8, beyond its end,
    // gives null and does not grow it.
    EXPECT_EQ(parent->mChildren.size(), 8u);
    EXPECT_EQ(parent->GetChildAt(7), child);
    EXPECT_EQ(parent->GetChildAt(8), nullptr);
    EXPECT_EQ(parent->mChildCount, 1);
    // Containment brings control with it: the new parent also becomes the controller and lists the
    // child among its controlled objects.
    EXPECT_EQ(child->mController, parent);
    EXPECT_EQ(parent->mControlledObjects, (std::vector<GameObject*>{child}));
    EXPECT_EQ(child->GetRootParent(), parent);
    // The question is whether the argument lies above the object, so it holds for the child and
    // not the other way round.
    EXPECT_TRUE(child->IsInParentChain(parent));
    EXPECT_FALSE(parent->IsInParentChain(child));
}

// The slot is reported as occupied even though the occupant is the child itself. Unlike a
// different occupant it is not removed, so there is no 11 or 21 and the count stays at one.
TEST_F(ObjectHierarchyTest, TheSameChildAgainRaisesSlotOccupiedAndChangesNothing)
{
    GameObject* parent = Make(1);
    GameObject* child = Make(2);
    parent->AddChild(child, 3);
    journal.Clear();

    EXPECT_FALSE(parent->AddChild(child, 3));

    EXPECT_EQ(journal.Lines(), (Strings{"L 30 #1 child=#2 slot=3"}));
    EXPECT_EQ(
        Logged("GameObject"),
        (Strings{"AddChild: Trying to add object 2 of class 'thing' in slot index 3, existing object 2 of "
                 "class 'thing'"}));
    EXPECT_EQ(parent->mChildCount, 1);
}

TEST_F(ObjectHierarchyTest, AnOccupantLeftInTheSlotIsLoggedAndRemovedFirst)
{
    GameObject* parent = Make(1);
    GameObject* old = Make(2);
    GameObject* fresh = Make(3);
    parent->AddChild(old, 4);
    journal.Clear();

    EXPECT_TRUE(parent->AddChild(fresh, 4));

    // First 30 announces the occupied slot, then the old child leaves completely with 11 and 21,
    // and only then does the new one enter with 21 and 8. The count goes from one to zero and back
    // to one.
    EXPECT_EQ(journal.Lines(),
              (Strings{"L 30 #1 child=#2 slot=4", "L 11 #1 child=#2 slot=4", "L 21 #2 from=#1/4 to=-/0",
                       "L 21 #3 from=-/0 to=#1/4", "L 8 #1 child=#3 slot=4"}));
    EXPECT_EQ(CountLog(kOccupied), 1);
    EXPECT_EQ(old->mParent, nullptr);
    EXPECT_EQ(old->mController, nullptr);
    EXPECT_EQ(parent->GetChildAt(4), fresh);
    EXPECT_EQ(parent->mChildCount, 1);
}

TEST_F(ObjectHierarchyTest, AnObserverOfSlotOccupiedMayFreeTheSlotItself)
{
    GameObject* parent = Make(1);
    GameObject* old = Make(2);
    GameObject* fresh = Make(3);
    parent->AddChild(old, 4);
    // The reaction runs in the middle of AddChild, between the notice and the insertion. AddChild
    // must therefore look at the slot again and grow the vector again after the event. It finds
    // the slot free, logs nothing, and ends with five slots for index 4.
    listener.react = [&](const GameObjectEvent& event) {
        if (event.id == kEventSlotOccupied)
            parent->RemoveAllChildren(); // also empties the slot vector under the running AddChild
    };

    EXPECT_TRUE(parent->AddChild(fresh, 4));

    EXPECT_EQ(CountLog(kOccupied), 0);
    EXPECT_EQ(parent->GetChildAt(4), fresh);
    EXPECT_EQ(parent->mChildren.size(), 5u);
    EXPECT_EQ(parent->mChildCount, 1);
}

TEST_F(ObjectHierarchyTest, ChangeChildSlotIndexRaisesParentChangeThenSlotChangedToTheParentsListener)
{
    GameObject* parent = Make(1);
    GameObject* child = Make(2);
    parent->AddChild(child, 1);
    // A journal of its own for the child's listener shows who receives what. Event 21 goes to the
    // child's own listener, while 9, though raised on the child, goes to the parent's listener, as
    // does the parent's own 10.
    EventJournal childJournal;
    RecordingObserver childListener(childJournal, "C");
    child->mClientListener = &childListener;
    journal.Clear();

    parent->ChangeChildSlotIndex(child, 3);

    EXPECT_EQ(childJournal.Lines(), (Strings{"C 21 #2 from=#1/1 to=#1/3"}));
    EXPECT_EQ(journal.Lines(), (Strings{"L 9 #2 from=1 to=3", "L 10 #1 child=#2 from=1 to=3"}));
    EXPECT_EQ(parent->GetChildAt(1), nullptr);
    EXPECT_EQ(parent->GetChildAt(3), child);
    EXPECT_EQ(child->mSlotIndex, 3u);
    EXPECT_EQ(parent->mChildCount, 1);
    child->mClientListener = &listener; // the local listener goes before the object
}

TEST_F(ObjectHierarchyTest, ChangeChildSlotIndexOntoAnOccupantRemovesIt)
{
    GameObject* parent = Make(1);
    GameObject* mover = Make(2);
    GameObject* occupant = Make(3);
    parent->AddChild(mover, 0);
    parent->AddChild(occupant, 2);
    journal.Clear();

    parent->ChangeChildSlotIndex(mover, 2);

    // The occupant is taken out completely before the mover's first event, so no observer sees two
    // objects claiming slot 2. Two children were counted before, and one remains.
    EXPECT_EQ(journal.Lines(),
              (Strings{"L 30 #1 child=#3 slot=2", "L 11 #1 child=#3 slot=2", "L 21 #3 from=#1/2 to=-/0",
                       "L 21 #2 from=#1/0 to=#1/2", "L 9 #2 from=0 to=2", "L 10 #1 child=#2 from=0 to=2"}));
    EXPECT_EQ(
        Logged("GameObject"),
        (Strings{"ChangeChildSlotIndex: Trying to add object 2 of class 'thing' in slot index 2, existing "
                 "object 3 of class 'thing'"}));
    EXPECT_EQ(parent->mChildCount, 1);
    EXPECT_EQ(occupant->mParent, nullptr);
}

TEST_F(ObjectHierarchyTest, RemoveChildRaisesChildRemovedThenParentChangeUnlessDeleted)
{
    GameObject* parent = Make(1);
    GameObject* child = Make(2);
    GameObject* deleted = Make(3);
    parent->AddChild(child, 0);
    parent->AddChild(deleted, 5);
    // Set by hand after AddChild to stand for an object whose deletion is under way. Its slot is
    // still emptied and 11 is raised, but it gets no parent change.
    deleted->mFlags |= GameObject::kFlagDeleted;
    // Moves the clock off zero, so that the time stamped on the removed child, 1500, can be told
    // from the untouched 0 of the deleted one.
    AdvanceMilliseconds(1500);
    journal.Clear();

    parent->RemoveChild(child);
    parent->RemoveChild(deleted);

    EXPECT_EQ(journal.Lines(),
              (Strings{"L 11 #1 child=#2 slot=0", "L 21 #2 from=#1/0 to=-/0", "L 11 #1 child=#3 slot=5"}));
    EXPECT_EQ(child->mHealthTime, 1500u);
    EXPECT_EQ(deleted->mHealthTime, 0u);
    EXPECT_EQ(parent->mChildCount, 0);
    EXPECT_TRUE(parent->mControlledObjects.empty());
    EXPECT_EQ(child->mFlags & GameObject::kFlagBeingRemoved, 0u);
}

TEST_F(ObjectHierarchyTest, WhatIsNotAChildIsLoggedAndLeftAlone)
{
    GameObject* parent = Make(1);
    GameObject* other = Make(2);
    GameObject* child = Make(3);
    GameObject* stranger = Make(4);
    parent->AddChild(child, 1);
    other->AddChild(stranger, 1);
    journal.Clear();

    // The stranger's slot index is 1, and slot 1 exists here but holds another object. Checking
    // the index alone would throw out the wrong child, so the occupant has to be compared too.
    parent->RemoveChild(stranger);             // another's child in a slot this one has
    parent->ChangeChildSlotIndex(stranger, 0); //
    // The vector has only two slots, so index 40 must be tested against its size before the slot
    // is read. With the two calls for the stranger this makes four log lines.
    child->mSlotIndex = 40;                    // a slot index beyond the vector
    parent->RemoveChild(child);                //
    parent->ChangeChildSlotIndex(child, 2);    //

    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_EQ(CountLog("is not a child of object 1"), 4);
    EXPECT_EQ(parent->GetChildAt(1), child);
    EXPECT_EQ(other->GetChildAt(1), stranger);
    EXPECT_EQ(parent->mChildCount, 1);
}

TEST_F(ObjectHierarchyTest, NoObjectContainsItselfOrItsContainers)
{
    GameObject* outer = Make(1);
    GameObject* inner = Make(2);
    outer->AddChild(inner, 0);

    EXPECT_FALSE(inner->AddChild(outer, 1));
    EXPECT_FALSE(outer->AddChild(outer, 1));
    EXPECT_FALSE(outer->AddChild(nullptr, 1));

    // Three calls are refused but only two are logged, because a null child is turned away without
    // this line.
    EXPECT_EQ(CountLog("which it contains"), 2);
    EXPECT_EQ(outer->mParent, nullptr);
    EXPECT_EQ(inner->mChildCount, 0);
}

TEST_F(ObjectHierarchyTest, ControllerLoopsAreLoggedWithTheirMembers)
{
    GameObject* a = Make(1);
    GameObject* b = Make(2);

    // Controlling itself is reported twice: once as the special case and once as a loop with no
    // further members.
    GameObject::SetController(a, a);
    const Strings self{"SetController: Controller set to self.  Object is @ 1 (thing)",
                       "SetController: Loop formed in controller relationship.  Object is @ 1 (thing)"};
    Strings lines;
    for (const std::string& line : Logged("GameObject"))
        lines.push_back(WithoutAddress(line));
    EXPECT_EQ(lines, self);

    log.Clear();
    // Undoes the self control first, so the loop that follows has exactly two members. The first
    // line names the object whose controller was set, and the numbered line names the other one.
    GameObject::SetController(a, nullptr);
    GameObject::SetController(b, a);
    GameObject::SetController(a, b);
    lines.clear();
    for (const std::string& line : Logged("GameObject"))
        lines.push_back(WithoutAddress(line));
    EXPECT_EQ(lines, (Strings{"SetController: Loop formed in controller relationship.  Object is @ 1 (thing)",
                              "SetController: \t1. Object is @ 2 (thing)"}));
    // The loop is only reported, not refused, so code that walks up the controllers must be able
    // to end in one.
    EXPECT_EQ(a->mController, b); // kept as set
    EXPECT_EQ(b->mControlledObjects, (std::vector<GameObject*>{a}));
}

TEST_F(ObjectHierarchyTest, TheLoopCheckEndsInALoopThatDoesNotLeadBack)
{
    GameObject* a = Make(1);
    GameObject* b = Make(2);
    GameObject* c = Make(3);
    GameObject::SetController(a, b);
    GameObject::SetController(b, a);
    log.Clear();

    // From c the walk goes to a, b, a and so on, and never comes back to c. A check that waited
    // only for its starting object would not end. Nothing is logged, as c is not a member of the
    // loop.
    GameObject::SetController(c, a);

    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(c->mController, a);
}

TEST_F(ObjectHierarchyTest, ReleasingControlledObjectsLeavesThemWithoutController)
{
    GameObject* boss = Make(1);
    GameObject* first = Make(2);
    GameObject* second = Make(3);
    GameObject::SetController(first, boss);
    GameObject::SetController(second, boss);
    // Setting the same controller again takes the object off the list and appends it, so the order
    // becomes second, first, without a duplicate.
    GameObject::SetController(first, boss); // listed once, moved to the end

    EXPECT_EQ(boss->mControlledObjects, (std::vector<GameObject*>{second, first}));
    boss->ReleaseControlledObjects();

    EXPECT_TRUE(boss->mControlledObjects.empty());
    EXPECT_EQ(first->mController, nullptr);
    EXPECT_EQ(second->mController, nullptr);
}

// A container whose slots 6 to 9 are a 2 x 2 grid.
class GridHolder : public GameObject {
public:
    GridHolder(GameObjectProperties* properties, uint16_t guid) : GameObject(properties, guid)
    {
        grid.Init(6, 2, 2);
    }
    InventoryGrid* GetInventoryGrid() const override { return &grid; }
    // Mutable because the const getter hands out a pointer through which the grid can be changed.
    mutable InventoryGrid grid;
};

TEST_F(ObjectHierarchyTest, CanAddChildAtTestsTheGridsRectangles)
{
    GridHolder holder(manager->GetGameObjectProperties(InternedName("thing")), 0);
    auto* medkit = static_cast<InventoryObject*>(Make(2, "medkit"));
    auto* brick = static_cast<InventoryObject*>(Make(3, "brick"));
    GameObject* thing = Make(4);

    EXPECT_TRUE(holder.CanAddChildAt(thing, 10)); // outside the grid: any object while free
    // Slot 9 is the fourth cell of the grid: 9 - 6 = 3, which is column 1 and row 1 at a width of
    // two.
    EXPECT_TRUE(holder.CanAddChildAt(medkit, 9)); // inside: cell (1, 1)
    EXPECT_FALSE(holder.CanAddChildAt(thing, 9)); // not an inventory object
    // The brick would reach past the edge from there. From slot 6 it covers exactly the slots 6 to
    // 9.
    EXPECT_FALSE(holder.CanAddChildAt(brick, 9)); // 2 x 2 from cell (1, 1)
    EXPECT_TRUE(holder.CanAddChildAt(brick, 6));

    // Marks the cell in the grid alone and adds no child, so the refusal that follows comes from
    // the grid and not from an occupied slot.
    holder.grid.Place(medkit, 9);
    EXPECT_FALSE(holder.CanAddChildAt(brick, 6)); // a cell of the rectangle is taken

    holder.AddChild(thing, 10);
    EXPECT_FALSE(holder.CanAddChildAt(medkit, 10)); // an occupied slot below the slot count
    holder.grid.Clear();
    // The holder is a local that ends before the manager's objects do, so the child must be
    // released first or its parent pointer would dangle.
    holder.RemoveAllChildren();
}

TEST_F(ObjectHierarchyTest, DestructionTakesTheObjectOutOfItsParentAndItsChildrenWithItWhenRecursive)
{
    GameObject* root = Make(1);
    GameObject* middle = Make(2);
    GameObject* leaf = Make(3);
    GameObject* kept = Make(4);
    root->AddChild(middle, 0);
    middle->AddChild(leaf, 2);
    root->AddChild(kept, 1);
    journal.Clear();

    manager->DestroyGameObject(middle, true);

    // Neither object raises a parent change, since both are being destroyed. Their guids can no
    // longer be found right after the call, while event 22 waits for Update.
    EXPECT_EQ(journal.Lines(), (Strings{"L 11 #1 child=#2 slot=0", "L 11 #2 child=#3 slot=2"}));
    EXPECT_EQ(manager->GetObject(2), nullptr);
    EXPECT_EQ(manager->GetObject(3), nullptr);
    EXPECT_EQ(root->mChildCount, 1);

    // Without recursion the child loses its parent and controller but stays registered under its
    // guid.
    manager->DestroyGameObject(root, false); // the kept child only leaves
    EXPECT_EQ(kept->mParent, nullptr);
    EXPECT_EQ(kept->mController, nullptr);
    EXPECT_EQ(manager->GetObject(4), kept);

    journal.Clear();
    manager->Update();
    // Children join the destroyed list before their container.
    EXPECT_EQ(journal.Lines(), (Strings{"L 22 #3", "L 22 #2", "L 22 #1"}));
    EXPECT_EQ(kept->mParent, nullptr);
}

// The boss stands between the two, controlled by one and controlling the other, so a pointer to it
// is left on either side. The recursive flag covers contained children and not controlled objects,
// which is why the pawn can still be read after Update.
TEST_F(ObjectHierarchyTest, DeletionReleasesTheControllerOnBothSides)
{
    GameObject* boss = Make(1);
    GameObject* pawn = Make(2);
    GameObject* overseer = Make(3);
    GameObject::SetController(pawn, boss);
    GameObject::SetController(boss, overseer);

    manager->DestroyGameObject(boss, true);
    manager->Update();

    EXPECT_EQ(pawn->mController, nullptr);
    EXPECT_TRUE(overseer->mControlledObjects.empty());
}

} // namespace
