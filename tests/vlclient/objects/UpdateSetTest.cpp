// The update set: insertion order, removals inside the walk, re-adds that cancel a removal, and a large set
// that compacts without losing its order.
#include "vlclient/objects/UpdateSet.h"

#include "utils/Timer.h"
#include "vlclient/objects/Updatable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Logs its id when updated and runs the action it was given.
struct Recorder : Updatable {
    Recorder(int id, std::vector<int>& log) : id(id), log(log) {}
    void Update(const Timer&) override
    {
        log.push_back(id);
        if (action)
            action();
    }
    int id;
    std::vector<int>& log;
    std::function<void()> action;
};

class UpdateSetTest : public ::testing::Test {
protected:
    Recorder& Make(int id)
    {
        objects.push_back(std::make_unique<Recorder>(id, log));
        return *objects.back();
    }
    std::vector<int> Walk()
    {
        log.clear();
        set.UpdateAll(*Timer::Instance());
        return log;
    }

    UpdateSet set;
    std::vector<int> log;
    std::vector<std::unique_ptr<Recorder>> objects;
};

TEST_F(UpdateSetTest, WalksInInsertionOrderOnce)
{
    for (int id : {3, 1, 2})
        set.Add(&Make(id));
    set.Add(objects[0].get()); // a second add changes nothing
    EXPECT_EQ(Walk(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(set.Size(), 3u);
}

TEST_F(UpdateSetTest, RemovalInsideTheWalkSkipsTheObjectAndDropsItAtTheEnd)
{
    Recorder& a = Make(1);
    Recorder& b = Make(2);
    Recorder& c = Make(3);
    for (Recorder* r : {&a, &b, &c})
        set.Add(r);
    a.action = [&] { set.Remove(&c); }; // a later object
    b.action = [&] { set.Remove(&b); }; // itself
    EXPECT_EQ(Walk(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(set.HasPendingRemovals());
    EXPECT_EQ(set.Size(), 1u);
    a.action = nullptr;
    EXPECT_EQ(Walk(), (std::vector<int>{1}));
}

TEST_F(UpdateSetTest, ReAddingCancelsAPendingRemoval)
{
    Recorder& a = Make(1);
    Recorder& b = Make(2);
    set.Add(&a);
    set.Add(&b);
    set.Remove(&a);
    set.Add(&a); // before the walk
    a.action = [&] {
        set.Remove(&b);
        set.Add(&b); // inside the walk
    };
    EXPECT_EQ(Walk(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(set.Contains(&a));
    EXPECT_TRUE(set.Contains(&b));
    EXPECT_EQ(set.Size(), 2u);
}

TEST_F(UpdateSetTest, ObjectsAddedDuringTheWalkStartNextFrame)
{
    Recorder& a = Make(1);
    Recorder& late = Make(2);
    set.Add(&a);
    a.action = [&] { set.Add(&late); };
    EXPECT_EQ(Walk(), (std::vector<int>{1}));
    EXPECT_EQ(Walk(), (std::vector<int>{1, 2}));
}

TEST_F(UpdateSetTest, ManyRemovalsKeepTheOrderOfTheRest)
{
    // Enough members to grow the index and to compact the entries several times.
    constexpr int kCount = 5000;
    for (int id = 0; id < kCount; ++id)
        set.Add(&Make(id));
    std::vector<int> expected;
    for (int id = 0; id < kCount; ++id) {
        if (id % 3 == 0)
            set.Remove(objects[id].get());
        else
            expected.push_back(id);
    }
    EXPECT_EQ(Walk(), expected);
    // Every removed object comes back at the end; the others are still found.
    for (int id = 0; id < kCount; id += 3) {
        set.Add(objects[id].get());
        expected.push_back(id);
    }
    EXPECT_EQ(Walk(), expected);
    EXPECT_EQ(set.Size(), static_cast<size_t>(kCount));
    for (const auto& object : objects)
        EXPECT_TRUE(set.Contains(object.get())) << object->id;
}

TEST_F(UpdateSetTest, ClearEmptiesTheSetAndItsRemovals)
{
    Recorder& a = Make(1);
    set.Add(&a);
    set.Add(&Make(2));
    set.Remove(&a);
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.HasPendingRemovals());
    EXPECT_TRUE(Walk().empty());
    set.Add(&a);
    EXPECT_EQ(Walk(), (std::vector<int>{1}));
}

} // namespace
