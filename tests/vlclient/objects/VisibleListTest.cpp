// The visible list: a fixed pool whose overflow waits for the next free node, in the order it came.
#include "vlclient/objects/VisibleList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills, overflows, drains and releases a VisibleList of plain members. The list hands each listed
// object its node through SetVisibleListNode, so a null node means not listed, whether the object
// waits or was never added. Listed follows next from First to give the ids in list order.
struct Member {
    VisibleListNode<Member>* GetVisibleListNode() const { return node; }
    void SetVisibleListNode(VisibleListNode<Member>* n) { node = n; }
    VisibleListNode<Member>* node = nullptr;
    int id = 0;
};

std::vector<int> Listed(const VisibleList<Member>& list)
{
    std::vector<int> ids;
    for (auto* node = list.First(); node != nullptr; node = node->next)
        ids.push_back(node->object->id);
    return ids;
}

TEST(VisibleListTest, TheObjectPastThePoolWaitsThenGetsTheNextFreeNode)
{
    // Two more members than nodes: ids 0 to 999 are listed, 1000 and 1001 wait.
    std::vector<Member> members(VisibleList<Member>::kDefaultCapacity + 2);
    VisibleList<Member> list;
    for (size_t i = 0; i < members.size(); ++i) {
        members[i].id = static_cast<int>(i);
        EXPECT_EQ(list.Add(members[i]), i < list.Capacity()) << i;
    }
    EXPECT_EQ(list.Count(), 1000u);
    EXPECT_EQ(list.WaitingCount(), 2u);
    EXPECT_EQ(members[1000].node, nullptr);

    // First come, first served; a freed node is never lost.
    EXPECT_EQ(list.Remove(members[5]), &members[1000]);
    EXPECT_NE(members[1000].node, nullptr);
    EXPECT_EQ(members[5].node, nullptr);
    EXPECT_EQ(list.Remove(members[6]), &members[1001]);
    EXPECT_EQ(list.Remove(members[7]), nullptr);
    // Removing 5 and 6 each let a waiting object in, while removing 7 found the queue empty: 1000
    // - 1 = 999.
    EXPECT_EQ(list.Count(), 999u);
    EXPECT_EQ(Listed(list).back(), 1001);
}

TEST(VisibleListTest, AnObjectThatTurnsInvisibleWhileWaitingLeavesTheQueue)
{
    std::vector<Member> members(3);
    VisibleList<Member> list(1);
    for (int i = 0; i < 3; ++i) {
        members[i].id = i;
        list.Add(members[i]);
    }
    list.Add(members[1]); // waits once
    EXPECT_EQ(list.WaitingCount(), 2u);
    // Member 1 holds no node, so nothing is freed and nobody moves up; it only leaves the queue,
    // and member 2 is next.
    EXPECT_EQ(list.Remove(members[1]), nullptr);
    EXPECT_EQ(list.Remove(members[0]), &members[2]);
    EXPECT_EQ(Listed(list), (std::vector<int>{2}));
}

TEST(VisibleListTest, UnlinksFromAnyPlaceAndReleasesEveryNode)
{
    std::vector<Member> members(4);
    VisibleList<Member> list(4);
    for (int i = 0; i < 4; ++i) {
        members[i].id = i;
        list.Add(members[i]);
    }
    EXPECT_FALSE(list.Add(members[2])); // already listed
    // The first and the last node go, so both ends of the list must be relinked before member 0 is
    // appended again.
    list.Remove(members[0]);
    list.Remove(members[3]);
    EXPECT_EQ(Listed(list), (std::vector<int>{1, 2}));
    list.Add(members[0]);
    EXPECT_EQ(Listed(list), (std::vector<int>{1, 2, 0}));

    list.Release();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.First(), nullptr);
    for (const Member& member : members)
        EXPECT_EQ(member.node, nullptr);
    // All four fit again only if Release gave back the whole pool of four.
    for (Member& member : members)
        EXPECT_TRUE(list.Add(member));
}

} // namespace
