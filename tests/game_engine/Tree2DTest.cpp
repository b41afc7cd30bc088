// The two-dimensional tree over sphere packs: filing, the pruning margin, type masks, forgetting, and the
// dump, and its answers against a scan of every item.
#include "game_engine/spatial/Tree2D.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "testkit/CapturingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

namespace {

// Sphere packs with their listener records, standing alone: the tree reads only their position, radius and
// the type flags of their record.
class Items {
public:
    SpherePack* Add(int32_t guid, const Vector3d& position, float radius = 1.0f, uint32_t typeFlags = 1)
    {
        records.emplace_back();
        records.back().typeFlags = typeFlags;
        packs.emplace_back(nullptr, guid, "item", nullptr, radius);
        SpherePack& pack = packs.back();
        pack.position = position;
        pack.listener = &records.back();
        return &pack;
    }
    std::deque<SearchMessenger> records;
    std::deque<SpherePack> packs;
};

std::vector<int32_t> Guids(const SpherePackContext* out, int32_t count)
{
    std::vector<int32_t> guids;
    for (int32_t i = 0; i < count; ++i)
        guids.push_back(out[i].guid);
    return guids;
}

TEST(Tree2DTest, AnEmptyTreeFindsNothingAndLeavesTheOutputAlone)
{
    Tree2D tree(8);
    SpherePackContext out[2];
    out[0].guid = 77;
    EXPECT_EQ(tree.FindInRadius(~0u, {0, 0, 0}, 1000.0f, out, 2, 0), 0);
    EXPECT_EQ(out[0].guid, 77);
}

TEST(Tree2DTest, TiesGoLeftAndTheAxesAlternate)
{
    Items items;
    Tree2D tree(8);
    tree.Insert(items.Add(1, {10, 0, 0}));
    tree.Insert(items.Add(2, {10, 5, 0}));  // x = 10: left of the root
    tree.Insert(items.Add(3, {10, -5, 0})); // x = 10: left, then y -5 <= 5: left of item 2
    tree.Insert(items.Add(4, {5, 9, 0}));   // left, then y 9 > 5: right of item 2
    tree.Insert(items.Add(5, {11, 0, 0}));  // right of the root
    const Tree2DNode* root = tree.GetRoot();
    ASSERT_NE(root->left, nullptr);
    EXPECT_EQ(root->left->item->guid, 2);
    EXPECT_EQ(root->left->left->item->guid, 3);
    EXPECT_EQ(root->left->right->item->guid, 4);
    EXPECT_EQ(root->right->item->guid, 5);
    EXPECT_EQ(tree.GetCount(), 5);

    // A full tree takes nothing more.
    Tree2D small(2);
    small.Insert(&items.packs[0]);
    small.Insert(&items.packs[1]);
    small.Insert(&items.packs[4]);
    EXPECT_EQ(small.GetCount(), 2);
    EXPECT_EQ(small.GetRoot()->right, nullptr);
    SpherePackContext out[4];
    EXPECT_THAT(Guids(out, small.FindInRadius(~0u, {11, 0, 0}, 5.0f, out, 4, 0)), ElementsAre(1, 2));
}

TEST(Tree2DTest, TheMarginOfSixtyDecidesWhatLiesBehindASplit)
{
    Items items;
    Tree2D tree(4);
    tree.Insert(items.Add(1, {0, 0, 0}, 1.0f));
    tree.Insert(items.Add(2, {-10, 0, 0}, 100.0f)); // left of the split at x = 0
    SpherePackContext out[4];
    // 80 units away, well inside its radius, but the split is 70 away: beyond the margin.
    EXPECT_EQ(tree.FindInRadius(~0u, {70, 0, 0}, 0.0f, out, 4, 0), 0);
    ASSERT_EQ(tree.FindInRadius(~0u, {50, 0, 0}, 0.0f, out, 4, 0), 1);
    EXPECT_EQ(out[0].guid, 2);
    // A larger query radius widens the margin with it.
    EXPECT_EQ(tree.FindInRadius(~0u, {70, 0, 0}, 11.0f, out, 4, 0), 1);
}

TEST(Tree2DTest, MasksMaximaAndThePlanarFlag)
{
    Items items;
    Tree2D tree(8);
    tree.Insert(items.Add(1, {0, 0, 0}, 1.0f, 0x1));
    tree.Insert(items.Add(2, {1, 0, 0}, 1.0f, 0x2));
    tree.Insert(items.Add(3, {2, 0, 500}, 1.0f, 0x6)); // straight above the query point
    SpherePackContext out[4];

    EXPECT_THAT(Guids(out, tree.FindInRadius(0x2, {1, 0, 0}, 5.0f, out, 4, 0)), ElementsAre(2));
    EXPECT_THAT(Guids(out, tree.FindInRadius(~0u, {1, 0, 0}, 5.0f, out, 1, 0)), ElementsAre(1))
        << "the first hit of the walk, and no more";
    EXPECT_EQ(tree.FindInRadius(~0u, {2, 0, 0}, 5.0f, out, 0, 0), 0);

    EXPECT_THAT(Guids(out, tree.FindInRadius(0x4, {2, 0, 0}, 0.5f, out, 4, 0)), ElementsAre());
    EXPECT_THAT(Guids(out, tree.FindInRadius(0x4, {2, 0, -3000}, 0.5f, out, 4, Tree2D::kPlanar)),
                ElementsAre(3));
    EXPECT_EQ(tree.FindInRadius(0x4, {2, 0, 0}, -1.0f, out, 4, Tree2D::kPlanar), 0)
        << "the two radii sum to 0: nothing is nearer than that";

    // The context is the sphere pack's own, position included.
    tree.FindInRadius(0x2, {1, 0, 0}, 5.0f, out, 4, 0);
    EXPECT_EQ(out[0].handle, items.packs[1].GetHandle());
    EXPECT_EQ(out[0].listenerTypeFlags, 0x2u);
    EXPECT_EQ(out[0].x, 1.0f);
}

TEST(Tree2DTest, AForgottenItemIsNeverFoundAndTheShapeStays)
{
    Items items;
    Tree2D tree(8);
    SpherePack* a = items.Add(1, {0, 0, 0});
    tree.Insert(a);
    tree.Insert(items.Add(2, {-5, 0, 0}));
    tree.Insert(items.Add(3, {5, 0, 0}));
    tree.ForgetItem(a);
    const Tree2DNode* root = tree.GetRoot();
    EXPECT_EQ(root->item, nullptr);
    EXPECT_EQ(root->x, 0.0f);
    EXPECT_EQ(root->left->item->guid, 2);
    EXPECT_EQ(root->right->item->guid, 3);
    SpherePackContext out[4];
    EXPECT_THAT(Guids(out, tree.FindInRadius(~0u, {0, 0, 0}, 10.0f, out, 4, 0)), ElementsAre(2, 3));

    // Cleared, the tree is empty again and refills from its first node.
    tree.Clear();
    EXPECT_EQ(tree.FindInRadius(~0u, {0, 0, 0}, 10.0f, out, 4, 0), 0);
    tree.Insert(a);
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_EQ(tree.GetRoot()->item, a);
}

// Items that have not moved since they were filed and whose radii stay under the margin are all found,
// whatever the order they were filed in.
TEST(Tree2DTest, FindsWhatAScanOfEveryItemFinds)
{
    Items items;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(0.0f, 2000.0f);
    std::uniform_real_distribution<float> height(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.0f, 59.0f);
    std::uniform_int_distribution<int> kind(0, 3);
    for (int32_t i = 1; i <= 1500; ++i)
        items.Add(i, {across(random), across(random), height(random)}, size(random), 1u << kind(random));
    // Half of them in a sorted order: a deep, one-sided tree.
    std::vector<SpherePack*> order;
    for (SpherePack& pack : items.packs)
        order.push_back(&pack);
    std::sort(order.begin(), order.begin() + 750,
              [](const SpherePack* a, const SpherePack* b) { return a->position.x < b->position.x; });
    Tree2D tree(1500);
    for (SpherePack* pack : order)
        tree.Insert(pack);

    std::vector<SpherePackContext> out(1500);
    for (int query = 0; query < 200; ++query) {
        const Vector3d point{across(random), across(random), height(random)};
        const float radius = query % 2 ? 100.0f : 20.0f;
        const uint32_t mask = query % 3 ? 0x5u : ~0u;
        const uint32_t flags = query % 5 ? 0u : uint32_t{Tree2D::kPlanar};
        std::vector<int32_t> expected;
        for (const SpherePack& pack : items.packs) {
            const float dx = point.x - pack.position.x, dy = point.y - pack.position.y;
            const float dz = flags ? 0.0f : point.z - pack.position.z;
            const float reach = radius + pack.radius;
            if ((pack.listener->typeFlags & mask) && dx * dx + dy * dy + dz * dz < reach * reach)
                expected.push_back(pack.guid);
        }
        const int32_t found = tree.FindInRadius(mask, point, radius, out.data(), 1500, flags);
        EXPECT_THAT(Guids(out.data(), found), UnorderedElementsAreArray(expected)) << "query " << query;
    }
}

TEST(Tree2DTest, TheDumpWritesEachNodeWhereItWasFiled)
{
    testkit::CapturingLogSink sink;
    EngineLog log("engine3d.txt");
    Items items;
    Tree2D tree(4);
    SpherePack* root = items.Add(1, {10.4f, 20.6f, 0});
    tree.Insert(root);
    tree.Insert(items.Add(2, {-3, 7, 0}));
    tree.Insert(items.Add(3, {12, 1, 0}));
    tree.ForgetItem(root); // a cleared item is not read: the node keeps its own copy
    tree.Dump();
    std::vector<std::string> lines;
    for (const testkit::LoggedLine& line : sink.Lines())
        lines.push_back(line.text);
    EXPECT_THAT(lines, ElementsAre("Dumping Contents of 2d Tree Structure.",
                                   "Tree Node Depth: 1 = (10,21) Has Left Node Has Right Node ",
                                   "Tree Node Depth: 2 = (-3,7) ", "Tree Node Depth: 2 = (12,1) "));
}

} // namespace
