// Mesh-item bounding-volume trees: how they split, what their records hold, how they read back, and which
// items the queries reach.
#include "game_engine/spatial/MeshSystemAABV.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/PortalRecordReader.h"
#include "game_engine/spatial/PortalRecordWriter.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

#include "MemoryUberMesh.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Checks trees of mesh items by building them from plain boxes and then looking at their nodes,
// their written bytes and the visit stamps that queries take. The fixture owns the items and gives
// each its position as index, which is how a record finds its items again. Data runs from items
// through a built tree into chunk bytes, then through the chunk reader into a second tree and an
// uber copy, from which further trees are read. Handmade records cover wrong node counts and
// excessive depth. The world box is compared with the result of transforming all eight corners.
struct Box {
    Vector3d lo, hi;
};

class MeshSystemAABVTest : public ::testing::Test {
protected:
    // Items 0, 1, ... with the boxes given.
    std::vector<MeshItem*> Items(std::initializer_list<Box> boxes)
    {
        std::vector<MeshItem*> made;
        for (const Box& box : boxes) {
            owned.push_back(std::make_unique<MeshItem>());
            MeshItem& item = *owned.back();
            // The index is the position in owned, counted over all calls since the last clear.
            // Read passes its array in the same order, so a recorded index leads back to the same
            // item.
            item.index = int32_t(owned.size() - 1);
            item.boxMin = box.lo;
            item.boxMax = box.hi;
            made.push_back(&item);
        }
        return made;
    }
    // The record a built tree writes, as chunk bytes.
    std::string Record(const std::vector<MeshItem*>& items)
    {
        const std::string path = dir.File("tree.chk");
        ChunkWriter writer;
        EXPECT_TRUE(writer.Open(path, true));
        writer.BeginChunk("portal_system", 6, 0);
        PortalRecordWriter out(writer);
        // Passing the writer makes the constructor write the record, so the tree must be built
        // between BeginChunk and EndChunk.
        MeshSystemAABV tree(InternedName("hall"), items, &out);
        writer.EndChunk();
        // The file is read back through a separate stream, so the writer has to be closed first
        // for all its bytes to be there.
        writer.Close();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Reads the record back over all items made, copying it to the uber stream.
    std::unique_ptr<MeshSystemAABV> Read(const std::string& bytes, testmesh::MemoryUberMesh* uber)
    {
        auto data = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(data.get(), bytes.data(), bytes.size());
        ChunkReader reader(InternedName("tree.chk"), std::move(data), uint32_t(bytes.size()), true);
        uint8_t major = 0, minor = 0;
        EXPECT_TRUE(reader.FindChunk("portal_system", major, minor));
        ChunkRecordReader records(reader);
        PortalRecordReader in(records, uber);
        std::vector<MeshItem*> array;
        for (const auto& item : owned)
            array.push_back(item.get());
        // The last argument says that the record begins with a name. Chunk records do, while the
        // uber form is read with false.
        return std::make_unique<MeshSystemAABV>(InternedName("hall"), int32_t(array.size()), array.data(), in,
                                                true);
    }

    testkit::TempDir dir;
    EngineLog engineLog{"engine3d.txt"};
    // Trees refer to items by raw pointer, so the items must outlive every tree over them. Holding
    // each through its own pointer keeps its address fixed while the vector grows.
    std::vector<std::unique_ptr<MeshItem>> owned;
};

TEST_F(MeshSystemAABVTest, SplittingFollowsTheLongestAxisDownToSmallBoxes)
{
    struct Case {
        const char* what;
        std::initializer_list<Box> boxes;
        uint8_t rootFlags;
        int32_t nodes;
    };
    // A lone item stays a leaf even at extent 10, while two items split once the longest side
    // reaches 4.0. Equal sides go to the earlier axis: "x longest" spans 10, 10, 5 and splits on
    // x, "y longest" spans 5, 10, 10 and splits on y.
    const Case cases[] = {
        {"one item", {{{0, 0, 0}, {10, 10, 10}}}, AABVNode::kLeaf, 1},
        {"extent 3.9", {{{0, 0, 0}, {1, 1, 1}}, {{2.9f, 0, 0}, {3.9f, 1, 1}}}, AABVNode::kLeaf, 1},
        {"extent 4.0", {{{0, 0, 0}, {1, 1, 1}}, {{3, 0, 0}, {4, 1, 1}}}, AABVNode::kSplitX, 3},
        {"x longest", {{{0, 0, 0}, {1, 1, 1}}, {{9, 9, 4}, {10, 10, 5}}}, AABVNode::kSplitX, 3},
        {"y longest", {{{0, 0, 0}, {1, 1, 1}}, {{4, 9, 9}, {5, 10, 10}}}, AABVNode::kSplitY, 3},
        {"z longest", {{{0, 0, 0}, {1, 1, 1}}, {{4, 4, 9}, {5, 5, 10}}}, AABVNode::kSplitZ, 3},
    };
    for (const Case& c : cases) {
        // Clearing restarts the indices at 0 for each case. The tree of the previous round has
        // already been destroyed, so it holds no pointer to the items freed here.
        owned.clear();
        MeshSystemAABV tree(InternedName("hall"), Items(c.boxes), nullptr);
        ASSERT_NE(tree.root, nullptr) << c.what;
        EXPECT_EQ(tree.root->flags, c.rootFlags) << c.what;
        EXPECT_EQ(tree.nodeCount, c.nodes) << c.what;
    }
}

TEST_F(MeshSystemAABVTest, AStraddlingItemIsWrittenInBothLeavesAndListedOnceWhenRead)
{
    // Together the items span x from 0 to 7, so the split falls at 3.5. Item 2 runs from 3 to 4
    // and lies on both sides of it.
    const std::vector<MeshItem*> items =
        Items({{{0, 0, 0}, {1, 1, 1}}, {{6, 0, 0}, {7, 1, 1}}, {{3, 0, 0}, {4, 1, 1}}});
    const std::string bytes = Record(items);
    testmesh::MemoryUberMesh uber;
    std::unique_ptr<MeshSystemAABV> read = Read(bytes, &uber);
    ASSERT_NE(read->root, nullptr);
    EXPECT_EQ(read->nodeCount, 3);
    // The child bits accompany the split axis in a tree that was read. A freshly built root
    // carries the axis bit alone, as the splitting test expects.
    EXPECT_EQ(read->root->flags, AABVNode::kSplitX | AABVNode::kHasChildA | AABVNode::kHasChildB);
    ASSERT_TRUE(read->root->childA && read->root->childB);
    EXPECT_EQ(read->root->childA->items, (std::vector<MeshItem*>{items[0], items[2]}));
    EXPECT_EQ(read->root->childB->items, (std::vector<MeshItem*>{items[1], items[2]}));
    // The list follows the leaves, A before B: A gives 0 and 2, then B adds 1, and its second
    // mention of 2 is dropped.
    EXPECT_EQ(read->items, (std::vector<MeshItem*>{items[0], items[2], items[1]}));
    EXPECT_FLOAT_EQ(read->root->childA->boundsMax.x, 3.5f) << "clipped to the half";

    // The uber form is the record without its name, and reads back the same.
    testmesh::MemoryUberMesh record(uber.bytes);
    UberRecordReader records(record);
    PortalRecordReader in(records, nullptr);
    std::vector<MeshItem*> array;
    for (const auto& item : owned)
        array.push_back(item.get());
    MeshSystemAABV fromUber(InternedName("hall"), 3, array.data(), in, false);
    EXPECT_EQ(fromUber.items, read->items);
    // Ending exactly at the last byte shows that the reader takes as much as was written, so
    // whatever follows in a shared stream would stay aligned.
    EXPECT_EQ(record.position, record.bytes.size());

    // An index beyond the item array is skipped.
    std::vector<MeshItem*> shorter(array.begin(), array.begin() + 2);
    // The first copy has been read to its end, so this pass needs a new stream over the same
    // bytes.
    testmesh::MemoryUberMesh again(uber.bytes);
    UberRecordReader againRecords(again);
    PortalRecordReader againIn(againRecords, nullptr);
    MeshSystemAABV partial(InternedName("hall"), 2, shorter.data(), againIn, false);
    EXPECT_EQ(partial.items, (std::vector<MeshItem*>{items[0], items[1]}));
}

TEST_F(MeshSystemAABVTest, ReadTreesTakeChildrenOnlyFromTheirPoolAndStopWhenTooDeep)
{
    // Node records: a split node asking for both children, under a count of 2, then a chain of nodes that
    // each ask for child A, deeper than any tree may be.
    auto node = [](uint8_t flags) {
        std::string bytes(1, char(flags));
        bytes.append(24, '\0');
        return bytes;
    };
    auto tree = [](int32_t count, const std::string& nodes) {
        std::string bytes(4, '\0');
        std::memcpy(&bytes[0], &count, 4);
        return bytes + nodes;
    };
    // The explicit length is needed because the bytes contain zeros; built from the literal alone,
    // the string would stop after the first byte.
    const std::string leaf = node(AABVNode::kLeaf) + std::string("\1\0\0\0", 4);
    const std::string both = node(AABVNode::kHasChildA | AABVNode::kHasChildB);
    std::string chain;
    for (int i = 0; i < 100; ++i)
        chain += node(AABVNode::kHasChildA);
    struct Case {
        const char* what;
        std::string record;
        int32_t taken;
        bool stopped;
    };
    // The taken column counts children without the root, so three nodes that fit give 2. The chain
    // of 100 nodes and a leaf matches its count of 101, which leaves depth alone to stop it. A
    // count of 1000 needs at least 25 bytes a node, 25000 in all, but the record has about 2500,
    // so it is refused before any child is taken.
    const Case cases[] = {
        {"fits", tree(3, both + leaf + leaf), 2, false},
        {"overrun", tree(2, both + both + leaf + leaf + leaf), 2, true},
        {"too deep", tree(101, chain + leaf), MeshSystemAABV::kMaxReadDepth, true},
        {"more nodes than the record holds", tree(1000, chain + leaf), 0, true},
    };
    Items({{{0, 0, 0}, {1, 1, 1}}});
    MeshItem* array[1] = {owned[0].get()};
    for (const Case& c : cases) {
        testmesh::MemoryUberMesh record(std::vector<uint8_t>(c.record.begin(), c.record.end()));
        UberRecordReader records(record);
        PortalRecordReader in(records, nullptr);
        MeshSystemAABV read(InternedName("x"), 1, array, in, false);
        EXPECT_LE(read.nextFree, read.nodeCount) << c.what;
        EXPECT_EQ(read.nextFree, c.taken) << c.what;
        // Stopping early has to show in the reader's state as well, since the caller otherwise
        // gets a partial tree that looks complete.
        EXPECT_EQ(!in.Ok(), c.stopped) << c.what;
    }
}

TEST_F(MeshSystemAABVTest, ASegmentReachesTheItemsOfTheChildrenItStartsInOrCrosses)
{
    const std::vector<MeshItem*> items = Items({{{0, 0, 0}, {1, 1, 1}}, {{9, 0, 0}, {10, 1, 1}}});
    MeshSystem placed; // items without a mesh system are not tested, nor marked
    for (MeshItem* item : items)
        item->meshSystem = &placed;
    MeshSystemAABV tree(InternedName("hall"), items, nullptr);
    ASSERT_TRUE(tree.root && tree.root->childA && tree.root->childB);
    struct Case {
        const char* what;
        Vector3d start, end;
        bool a, b;
    };
    // The items cover x from 0 to 1 and from 9 to 10. The last segment stays at x = 5, in the gap
    // between them, though it starts inside the box of the whole tree.
    const Case cases[] = {
        {"a point inside A", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true, false},
        {"from inside A out of the tree", {0.5f, 0.5f, 0.5f}, {-50, 0.5f, 0.5f}, true, false},
        {"across both", {-5, 0.5f, 0.5f}, {15, 0.5f, 0.5f}, true, true},
        {"between them, missing both", {5, 0.5f, 0.5f}, {5, 0.5f, 9}, false, false},
    };
    for (const Case& c : cases) {
        RaytraceTask task;
        tree.QuerySegment(task, c.start, c.end, nullptr);
        // Asking for a stamp also uses one up, so the query's own stamp is one less than the
        // answer: a query that took 7 leaves 8 to be returned here. Items not reached keep an
        // older stamp and compare unequal.
        const int32_t pass = MeshItem::NextVisitStamp() - 1;
        EXPECT_EQ(items[0]->visitStamp == pass, c.a) << c.what;
        EXPECT_EQ(items[1]->visitStamp == pass, c.b) << c.what;
    }
}

// Counts the primitives it is offered; full from the start when its limit is 0.
class Collector final : public GeometryCallback {
public:
    explicit Collector(int32_t limit) { primitiveLimit = limit; }
};

TEST_F(MeshSystemAABVTest, AFullCollectorVisitsNothing)
{
    const std::vector<MeshItem*> items = Items({{{0, 0, 0}, {1, 1, 1}}, {{9, 0, 0}, {10, 1, 1}}});
    MeshSystemAABV tree(InternedName("hall"), items, nullptr);
    Collector full(0);
    MeshBoxQuery query;
    // The box encloses both items with plenty of room, so only the limit of 0 can keep the query
    // from visiting them.
    query.box.minimum = {-100, -100, -100};
    query.box.maximum = {100, 100, 100};
    // These items have no mesh system and would not be marked in any case, so the counter is
    // watched instead. A query that started a pass would move the second reading to before + 2.
    const int32_t before = MeshItem::NextVisitStamp();
    tree.QueryBox(query, full, nullptr);
    EXPECT_EQ(MeshItem::NextVisitStamp(), before + 1) << "no pass was started";
}

TEST(MeshSystemAABVWorldBox, MatchesTheTransformedCornersExactly)
{
    // Reference result: the extremes over all eight corners, as three low bounds followed by three
    // high ones. Each bit of the corner number picks hi over lo on one axis, so corner 5 takes
    // hi.x, lo.y and hi.z.
    const auto corners = [](const Matrix& transform, const Vector3d& lo, const Vector3d& hi, float box[6]) {
        Vector3d low{1.0e9f, 1.0e9f, 1.0e9f}, high{-1.0e9f, -1.0e9f, -1.0e9f};
        for (int corner = 0; corner < 8; ++corner) {
            Vector3d world;
            transform.TransformPoint({(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                                      (corner & 4) ? hi.z : lo.z},
                                     world);
            // The running bound comes first on purpose of comparison: std::min and std::max return
            // their first argument when the other is NaN, so such a corner leaves the bound
            // unchanged. Swapping the arguments would let NaN in.
            low = {std::min(low.x, world.x), std::min(low.y, world.y), std::min(low.z, world.z)};
            high = {std::max(high.x, world.x), std::max(high.y, world.y), std::max(high.z, world.z)};
        }
        const float out[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
        std::copy(out, out + 6, box);
    };
    // The fixed seed repeats the same sequence on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> element(-3.0f, 3.0f), place(-5000.0f, 5000.0f), size(0.0f, 300.0f);
    for (int round = 0; round < 2000; ++round) {
        Matrix transform;
        transform.SetIdentity();
        if (round % 4 != 0) // every fourth an identity, as the world's own trees are drawn
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    transform.m[row][column] = element(random);
        for (int column = 0; column < 3; ++column)
            transform.m[3][column] = place(random);
        const Vector3d lo{place(random), place(random), place(random)};
        // Sizes start at 0, so hi is never below lo, and flat boxes are allowed.
        const Vector3d hi{lo.x + size(random), lo.y + size(random), lo.z + size(random)};
        float expected[6], box[6];
        corners(transform, lo, hi, expected);
        MeshSystemAABV::WorldBox(transform, lo, hi, box);
        // The comparison is exact, without tolerance, so a faster way of computing the box must
        // also round as the corner sums do. Coordinates here stay below about 53000, far inside
        // the starting bounds of 1.0e9, which is why those need a case of their own.
        for (int k = 0; k < 6; ++k)
            ASSERT_EQ(box[k], expected[k]) << "round " << round << " bound " << k;
    }

    // Beyond the starting box, and with an element that is not finite, the corners decide as before.
    Matrix huge;
    huge.SetIdentity();
    huge.m[3][0] = 2.0e9f;
    float box[6];
    MeshSystemAABV::WorldBox(huge, {0, 0, 0}, {1, 1, 1}, box);
    // Both x corners lie near 2.0e9, above the starting low bound of 1.0e9, so that bound is never
    // lowered and remains in the result.
    EXPECT_EQ(box[0], 1.0e9f);
    EXPECT_EQ(box[3], 2.0e9f + 1.0f);
    Matrix broken;
    broken.SetIdentity();
    // Row 0, column 1 carries x into y. With x at -1 and 4 the y bounds become minus and plus
    // infinity, which still compare equal to themselves.
    broken.m[0][1] = std::numeric_limits<float>::infinity();
    float expected[6];
    MeshSystemAABV::WorldBox(broken, {-1, 2, 3}, {4, 5, 6}, box);
    corners(broken, {-1, 2, 3}, {4, 5, 6}, expected);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(box[k], expected[k]) << k;
}

} // namespace
