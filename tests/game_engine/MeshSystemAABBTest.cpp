// The mesh BSP: trees built over synthetic mesh systems, written to and read back from their chunk and the
// uber form, queried against brute-force loops, and damaged stored forms refused.
#include "game_engine/spatial/MeshSystemAABB.h"

#include "CollisionTestKit.h"
#include "MemoryUberMesh.h"
#include "SyntheticMeshSystem.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/GeometryConstants.h"
#include "game_engine/spatial/MeshFace.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LittleEndian.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

using testmesh::SyntheticMeshSystem;

namespace {

// Every triangle handed over, as the corners it came with.
class TriangleCollector : public GeometryCallback {
public:
    // Keeps offeredCount in step with the stored triangles. A query measures that count against
    // primitiveLimit, so without the increment a limit of 5 would not stop it at five.
    void OnTriangle(EngineHandle*, const Vector3d& a, const Vector3d& b, const Vector3d& c) override
    {
        triangles.push_back({a, b, c});
        ++offeredCount;
    }
    std::vector<std::array<Vector3d, 3>> triangles;
};

using Triangle = std::array<Vector3d, 3>;

// Compares floats exactly and corner by corner in order. That works because queries are expected
// to hand back the mesh's own corners unchanged; the same triangle starting at another corner
// would not match.
bool SameTriangle(const Triangle& a, const Triangle& b)
{
    for (int i = 0; i < 3; ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

// The index of a triangle among the mesh's triangles.
size_t IndexOf(const std::vector<Triangle>& all, const Triangle& t)
{
    // Returns the first match, or all.size() when there is none. That value is not a valid index,
    // so an invented triangle fails the subset check against the overlapping faces.
    for (size_t i = 0; i < all.size(); ++i)
        if (SameTriangle(all[i], t))
            return i;
    return all.size();
}

AABB BoundsOf(const Triangle& t)
{
    AABB b;
    // Emptying first makes the first corner define the box; otherwise the result would depend on
    // what the box held before.
    b.SetEmpty();
    for (const Vector3d& p : t)
        b.Grow(p);
    return b;
}

// Brute force, written apart from the face tests: where the segment crosses the triangle's plane strictly
// inside the triangle (barycentric), or nothing.
bool SegmentHitsTriangle(const Vector3d& s, const Vector3d& e, const Triangle& t, Vector3d& hit)
{
    // The normal is left unnormalised, so its length is twice the triangle's area. d0 and d1 are
    // plane distances scaled by that same length, which cancels in the ratio used for the hit
    // point.
    const Vector3d n = Cross(t[1] - t[0], t[2] - t[1]);
    const float d0 = Dot(n, s - t[0]);
    const float d1 = Dot(n, e - t[0]);
    // Both ends on one side means no crossing; an end lying exactly on the plane is counted with
    // the negative side. Equal distances are excluded too, since their difference is the divisor
    // below.
    if ((d0 > 0) == (d1 > 0) || d0 == d1)
        return false;
    // With d0 = 3 and d1 = -1 the fraction is 3 / 4, so the hit lies three quarters of the way
    // from s to e.
    hit = s + (e - s).Scaled(d0 / (d0 - d1));
    const float area = Dot(n, n);
    // u and v are the weights of corners 0 and 1: each is the area between the hit and the
    // opposite edge, divided by the whole. The third weight is 1 - u - v, hence the last
    // condition. Strict comparisons leave out hits exactly on an edge.
    const float u = Dot(Cross(t[2] - t[1], hit - t[1]), n) / area;
    const float v = Dot(Cross(t[0] - t[2], hit - t[2]), n) / area;
    return u > 0 && v > 0 && u + v < 1;
}

bool PointOverTriangle(float x, float y, const Triangle& t)
{
    // Twice the signed area of a, b and the point, seen along z. For the triangle (0,0), (10,0),
    // (0,10) and the point (1,1) the three values are 10, 80 and 10: all positive, so the point is
    // over it.
    const auto side = [&](const Vector3d& a, const Vector3d& b) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const float s0 = side(t[0], t[1]);
    const float s1 = side(t[1], t[2]);
    const float s2 = side(t[2], t[0]);
    // Either winding is accepted, as the triangle may face up or down. A point on an edge gives a
    // zero and counts as outside, and so does a vertical triangle, whose projection has no area.
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

// A chunk file with a root and one chunk "mesh_bsp" of the given version.
std::string BspChunkFile(const std::string& body, uint8_t major = 1, uint8_t minor = 0)
{
    std::string file;
    // A header is 22 bytes: 16 for the name, two for the version and four for the length. Two of
    // them put the body at byte 44 and the length field of "mesh_bsp" at byte 22 + 18 = 40,
    // offsets that tests below use directly.
    const auto header = [&file](const char* name, uint8_t hi, uint8_t lo, uint32_t length) {
        char bytes[22] = {};
        // At most 15 characters and a terminator are written; the rest of the name field keeps the
        // zeros from the initialiser.
        std::snprintf(bytes, 16, "%s", name);
        bytes[16] = static_cast<char>(hi);
        bytes[17] = static_cast<char>(lo);
        PutU32LE(reinterpret_cast<uint8_t*>(bytes + 18), length);
        file.append(bytes, 22);
    };
    header("chunky", 1, 0, 1);
    header("mesh_bsp", major, minor, static_cast<uint32_t>(body.size()));
    return file + body;
}

// Builds stored forms by hand. Each method appends and returns the object, so a record reads as
// one chain in the order of its bytes.
struct Bytes {
    std::string data;
    Bytes& Byte(uint8_t value)
    {
        data += static_cast<char>(value);
        return *this;
    }
    // Goes through the unsigned value, so negative counts can be written too: -1 becomes four
    // bytes of 0xFF.
    Bytes& Int(int32_t value)
    {
        uint8_t b[4];
        PutU32LE(b, static_cast<uint32_t>(value));
        data.append(reinterpret_cast<char*>(b), 4);
        return *this;
    }
    // Writes 24 bytes, the minimum corner and then the maximum, with the same value on all three
    // axes. The floats are stored by their bit pattern.
    Bytes& Box(float lo, float hi)
    {
        for (float v : {lo, lo, lo, hi, hi, hi})
            Int(std::bit_cast<int32_t>(v));
        return *this;
    }
    Bytes& Text(const std::string& text)
    {
        data += text;
        data += '\0';
        return *this;
    }
    // Ten bytes per face: five 16-bit numbers, low byte first. The face sizes in the tests, such
    // as 10 * 100 or 600 for sixty faces, come from this.
    Bytes& Face(uint16_t mesh, uint16_t section, uint16_t a, uint16_t b, uint16_t c)
    {
        for (uint16_t v : {mesh, section, a, b, c}) {
            data += static_cast<char>(v & 0xFF);
            data += static_cast<char>(v >> 8);
        }
        return *this;
    }
};

class MeshSystemAABBTest : public testing::Test {
protected:
    // The build limits and the face cache are static and would carry over into the next test.
    // TearDown runs before the fixture's members are destroyed, so the cache is released while
    // memory still exists.
    void TearDown() override
    {
        MeshSystemAABB::SetBuildLimits(30, 20, 2.0f);
        MeshFaceCache::Release();
    }

    // The chunk file that building writes.
    std::string BuildFile(MeshSystemAABB& tree)
    {
        // Every build in a test writes to the same path, so the bytes are returned as a string and
        // a later build cannot change them.
        const std::string path = dir.File("built.msh");
        ChunkWriter writer;
        EXPECT_TRUE(writer.Open(path, true));
        tree.Build(writer);
        // Closed before the file is read back, so that everything written has reached it.
        writer.Close();
        return collisiontest::ReadWholeFile(path);
    }

    static bool LoadFile(MeshSystemAABB& tree, const std::string& file, UberMeshWriter* uber = nullptr,
                         float xOffset = 0.0f, float yOffset = 0.0f)
    {
        // make_unique clears the array, so a zero byte follows the data, and an empty file still
        // gives a valid pointer.
        auto data = std::make_unique<uint8_t[]>(file.size() + 1);
        std::copy(file.begin(), file.end(), data.get());
        // The reader takes over the bytes and is gone when this function returns. Whatever a test
        // asks the tree afterwards has to come from what the tree kept for itself.
        ChunkReader reader(InternedName("test.msh"), std::move(data), static_cast<uint32_t>(file.size()),
                           true);
        return tree.Load(reader, uber, xOffset, yOffset);
    }

    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    testkit::TempDir dir;
    testkit::CapturingLogSink log;
};

// The first two cases sit on either side of the minimum face count: 29 stay together and 30 are
// split. The last two have plenty of faces and sit on either side of the minimum extent of 2.0.
TEST_F(MeshSystemAABBTest, FewFacesOrASmallExtentMakeOneLeaf)
{
    const struct {
        int32_t triangles;
        float side;
        bool leaf;
    } cases[] = {{29, 100.0f, true}, {30, 100.0f, false}, {500, 1.8f, true}, {500, 2.5f, false}};
    for (const auto& c : cases) {
        SyntheticMeshSystem mesh("rocks");
        testmesh::AddRandomTriangles(mesh, 7, c.triangles, c.side, 0.05f);
        MeshSystemAABB tree(mesh);
        BuildFile(tree);
        ASSERT_TRUE(tree.GetRoot());
        EXPECT_EQ((tree.GetRoot()->flags & MeshAABBNode::kLeaf) != 0, c.leaf) << c.triangles << " " << c.side;
        // The node count leaves out the root, so a tree that is a single leaf reports zero.
        EXPECT_EQ(tree.GetNodeCount() == 0, c.leaf);
        if (c.leaf) {
            EXPECT_EQ(tree.GetRoot()->faces.size(), static_cast<size_t>(c.triangles));
        }
    }
}

TEST_F(MeshSystemAABBTest, StraddlingFaceSitsInBothHalvesAndIsHandedOverOnce)
{
    // Forty triangles at each end of a 100-unit box and one across the middle; leaves right below the root.
    MeshSystemAABB::SetBuildLimits(30, 1, 2.0f);
    SyntheticMeshSystem mesh("bridge");
    testmesh::AddRandomTriangles(mesh, 3, 40, 10.0f, 0.5f);
    // These forty lie between x = 91.1 and 96 and the random ones near 0, so neither group comes
    // close to the middle of the box.
    for (int i = 0; i < 40; ++i)
        mesh.AddTriangle(1, 0, {95.0f - i * 0.1f, 5, 5}, {96, 5, 5}, {95, 6, 5});
    mesh.AddTriangle(2, 0, {20, 1, 1}, {80, 1, 1}, {50, 9, 9});
    MeshSystemAABB tree(mesh);
    BuildFile(tree);
    const MeshAABBNode* root = tree.GetRoot();
    ASSERT_TRUE(root && root->first && root->second);
    EXPECT_EQ(root->flags & MeshAABBNode::kSplitX, MeshAABBNode::kSplitX);
    // Faces are numbered in the order they were added: 0 to 39 are the random ones, 40 to 79 the
    // far group, and the bridge comes next.
    const int32_t straddler = 80;
    const auto holds = [&](const MeshAABBNode* node) {
        return std::count(node->faces.begin(), node->faces.end(), straddler) == 1;
    };
    EXPECT_TRUE(holds(root->first));
    EXPECT_TRUE(holds(root->second));

    TriangleCollector all;
    AABB everything;
    everything.minimum.Set(-10, -10, -10);
    everything.maximum.Set(110, 110, 110);
    tree.BoxQuery(everything, all, nullptr, nullptr, 0);
    // The two leaves hold 41 entries each, 82 together, because the bridge is in both. The query
    // has to recognise it the second time.
    EXPECT_EQ(all.triangles.size(), 81u) << "every face once";
}

TEST_F(MeshSystemAABBTest, BoxQueryStopsAtAFullReceiver)
{
    SyntheticMeshSystem mesh("crates");
    testmesh::AddRandomTriangles(mesh, 5, 300, 50.0f, 1.0f);
    MeshSystemAABB tree(mesh);
    BuildFile(tree);
    AABB everything;
    everything.minimum.Set(-10, -10, -10);
    everything.maximum.Set(60, 60, 60);

    TriangleCollector full;
    // Full before the query begins, so even the first face must not be offered.
    full.offeredCount = full.primitiveLimit;
    const int64_t lookups = mesh.sectionLookups;
    tree.BoxQuery(everything, full, nullptr, nullptr, 0);
    EXPECT_TRUE(full.triangles.empty());
    // Resolving a face looks its section up in the mesh, so an unchanged counter shows that no
    // face was touched.
    EXPECT_EQ(mesh.sectionLookups, lookups) << "the tree is not walked";

    TriangleCollector five;
    five.primitiveLimit = 5;
    tree.BoxQuery(everything, five, nullptr, nullptr, 0);
    EXPECT_EQ(five.triangles.size(), 5u);
}

TEST_F(MeshSystemAABBTest, AnEmptyHalfGetsNoChild)
{
    // Faces only in the low tenth of a box that spans 100 on x: the high half of the first split is empty.
    SyntheticMeshSystem mesh("shed");
    testmesh::AddRandomTriangles(mesh, 11, 100, 10.0f, 0.5f);
    AABB wide;
    wide.minimum.Set(0, 0, 0);
    wide.maximum.Set(100, 10, 10);
    // Overrides the bounds the triangles would give, so the root is split across a mostly empty
    // box.
    mesh.SetBounds(wide);
    MeshSystemAABB tree(mesh);
    const std::string file = BuildFile(tree);
    ASSERT_TRUE(tree.GetRoot()->first);
    EXPECT_EQ(tree.GetRoot()->second, nullptr);
    // The root's record follows the name, the faces and the node count.
    const size_t root = 44 + std::string("shed").size() + 1 + 4 + 10 * 100 + 4;
    // For "shed" the offset is 44 + 5 + 4 + 1000 + 4 = 1057. kHasFirst without kHasSecond
    // announces a single child record; a reader has nothing else to tell it that the other half is
    // missing.
    EXPECT_EQ(static_cast<uint8_t>(file[root]),
              MeshAABBNode::kSplitX | MeshAABBNode::kOwnsChildren | MeshAABBNode::kHasFirst);
    // The box follows the flag byte, minimum corner first. Int(0) can stand for 0.0f because its
    // bit pattern is all zeros.
    EXPECT_EQ(file.substr(root + 1, 24), Bytes()
                                             .Int(0)
                                             .Int(0)
                                             .Int(0)
                                             .Int(std::bit_cast<int32_t>(100.0f))
                                             .Int(std::bit_cast<int32_t>(10.0f))
                                             .Int(std::bit_cast<int32_t>(10.0f))
                                             .data);
}

TEST_F(MeshSystemAABBTest, ReadingShiftsEveryBoxByTheOffsets)
{
    SyntheticMeshSystem mesh("dock");
    testmesh::AddRandomTriangles(mesh, 13, 400, 40.0f, 2.0f);
    MeshSystemAABB built(mesh);
    const std::string file = BuildFile(built);
    MeshSystemAABB read(mesh);
    ASSERT_TRUE(LoadFile(read, file, nullptr, 100.0f, 50.0f));
    EXPECT_EQ(read.GetNodeCount(), built.GetNodeCount());

    int compared = 0;
    // A std::function, because the lambda has to call itself for the children.
    const std::function<void(const MeshAABBNode*, const MeshAABBNode*)> compare = [&](const MeshAABBNode* a,
                                                                                      const MeshAABBNode* b) {
        // ASSERT returns from the lambda only, which is enough to avoid following a null node on
        // one side.
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (!a)
            return;
        ++compared;
        // The offsets are subtracted: loaded with 100, a box starting at x = 30 starts at -70.
        // Only x and y have an offset, so z must match as it is.
        EXPECT_EQ(b->bounds.minimum.x, a->bounds.minimum.x - 100.0f);
        EXPECT_EQ(b->bounds.maximum.x, a->bounds.maximum.x - 100.0f);
        EXPECT_EQ(b->bounds.minimum.y, a->bounds.minimum.y - 50.0f);
        EXPECT_EQ(b->bounds.maximum.y, a->bounds.maximum.y - 50.0f);
        EXPECT_EQ(b->bounds.minimum.z, a->bounds.minimum.z);
        EXPECT_EQ(b->bounds.maximum.z, a->bounds.maximum.z);
        EXPECT_EQ(b->faces, a->faces);
        compare(a->first, b->first);
        compare(a->second, b->second);
    };
    compare(built.GetRoot(), read.GetRoot());
    // Plus one for the root, which compare visits but the node count omits. This also shows that
    // no subtree was passed over.
    EXPECT_EQ(compared, built.GetNodeCount() + 1);

    // Written again, the read tree gives the chunk it was read from (without offsets).
    MeshSystemAABB same(mesh);
    // A second tree is loaded without offsets, since the shifted boxes of the first would be
    // written as different bytes.
    ASSERT_TRUE(LoadFile(same, file));
    const std::string path = dir.File("again.msh");
    ChunkWriter writer;
    ASSERT_TRUE(writer.Open(path, true));
    EXPECT_TRUE(same.WriteChunk(writer));
    writer.Close();
    const std::string again = collisiontest::ReadWholeFile(path);
    ASSERT_EQ(again.size(), file.size());
    // Only the flags differ: nodes read into the node array are marked so, and owning flags are dropped.
    for (size_t i = 0; i < file.size(); ++i) {
        // The exclusive or leaves just the differing bits. Taking out the two flags must leave
        // nothing, and a failure names the byte offset.
        const uint8_t difference = static_cast<uint8_t>(again[i] ^ file[i]);
        EXPECT_EQ(difference & ~(MeshAABBNode::kInNodeArray | MeshAABBNode::kOwnsChildren), 0) << i;
    }
}

TEST_F(MeshSystemAABBTest, DestroyingOneTreeMakesTheOthersResolveAgain)
{
    SyntheticMeshSystem mesh("hall");
    testmesh::AddRandomTriangles(mesh, 17, 100, 20.0f, 1.0f);
    MeshSystemAABB kept(mesh);
    BuildFile(kept);
    AABB everything;
    everything.minimum.Set(-5, -5, -5);
    everything.maximum.Set(25, 25, 25);
    TriangleCollector first;
    kept.BoxQuery(everything, first, nullptr, nullptr, 0);
    const int64_t afterFirst = mesh.sectionLookups;
    TriangleCollector second;
    kept.BoxQuery(everything, second, nullptr, nullptr, 0);
    EXPECT_EQ(mesh.sectionLookups, afterFirst) << "faces stay resolved";

    {
        // The scope ends the other tree's life before the checks below. Its destruction gives up
        // the cache shared by all trees, including the entries of kept.
        SyntheticMeshSystem otherMesh("annex");
        testmesh::AddRandomTriangles(otherMesh, 18, 50, 20.0f, 1.0f);
        MeshSystemAABB other(otherMesh);
        BuildFile(other);
    }
    EXPECT_FALSE(MeshFaceCache::IsAllocated());
    TriangleCollector third;
    kept.BoxQuery(everything, third, nullptr, nullptr, 0);
    // The box covers the whole mesh, so each of the 100 faces costs one lookup again. The same
    // number of triangles as before shows that kept recovers by itself.
    EXPECT_EQ(mesh.sectionLookups, afterFirst + 100) << "every face is resolved again";
    EXPECT_EQ(third.triangles.size(), first.triangles.size());
}

// Box, segment and vertical queries of the built tree, the tree read from its chunk and the compact tree
// read from the uber form, against loops over every triangle.
TEST_F(MeshSystemAABBTest, QueriesMatchBruteForceOnRandomMeshes)
{
    // A sparse mesh, a dense one of small triangles, and a dense one of large triangles, where
    // many faces cross split planes and land in several leaves.
    const struct {
        uint32_t seed;
        int32_t triangles;
        float spread;
    } meshes[] = {{21, 200, 8.0f}, {22, 3000, 3.0f}, {23, 3000, 40.0f}};
    for (const auto& m : meshes) {
        SyntheticMeshSystem mesh("field");
        testmesh::AddRandomTriangles(mesh, m.seed, m.triangles, 100.0f, m.spread);
        const std::vector<Triangle> all = mesh.Triangles();
        MeshSystemAABB built(mesh);
        const std::string file = BuildFile(built);
        MeshSystemAABB read(mesh);
        testmesh::MemoryUberMesh uber;
        // Loading with an uber writer also fills the uber form, which the compact tree is then
        // read from. All three trees therefore go back to the same build.
        ASSERT_TRUE(LoadFile(read, file, &uber));
        MeshSystemAABB compact(mesh);
        ASSERT_TRUE(compact.LoadFromUber(uber));
        ASSERT_TRUE(compact.IsCompact());
        // Reading must consume exactly what was written, so data following the tree in the same
        // stream would start at the right place.
        EXPECT_EQ(uber.position, uber.bytes.size());
        MeshSystemAABB* trees[] = {&built, &read, &compact};

        int hits = 0;
        int grounded = 0;
        // The seed is derived from the mesh's, so a failing query number can be run again with the
        // same values.
        std::mt19937 random(m.seed * 31);
        // Reaches 10 units past the 100-unit field on each side, so some queries lie partly or
        // wholly outside the mesh.
        std::uniform_real_distribution<float> coordinate(-10.0f, 110.0f);
        std::uniform_real_distribution<float> size(0.0f, 15.0f);
        for (int q = 0; q < 60; ++q) {
            AABB box;
            box.minimum.Set(coordinate(random), coordinate(random), coordinate(random));
            box.maximum = box.minimum + Vector3d{size(random), size(random), size(random)};
            // Two bounds for the box query. Triangles that really meet the box must be handed
            // over; those whose own bounds overlap it may be. A result between the two sets is
            // right, as the query need not test triangles exactly.
            std::set<size_t> touching;
            std::set<size_t> overlapping;
            for (size_t i = 0; i < all.size(); ++i) {
                if (box.IntersectsTriangle(all[i][0], all[i][1], all[i][2]))
                    touching.insert(i);
                if (BoundsOf(all[i]).Overlaps(box))
                    overlapping.insert(i);
            }
            const Vector3d start{coordinate(random), coordinate(random), coordinate(random)};
            const Vector3d end{coordinate(random), coordinate(random), coordinate(random)};
            // 1e30 stands for no hit. It is far above any squared distance possible here, so the
            // first crossing replaces it.
            float nearest = 1e30f;
            Vector3d nearestHit;
            for (const Triangle& t : all) {
                Vector3d hit;
                if (SegmentHitsTriangle(start, end, t, hit) && start.DistanceSquared(hit) < nearest) {
                    nearest = start.DistanceSquared(hit);
                    nearestHit = hit;
                }
            }
            const float x = coordinate(random);
            const float y = coordinate(random);
            bool below = false;
            for (const Triangle& t : all)
                below = below || PointOverTriangle(x, y, t);
            hits += nearest < 1e30f;
            grounded += below;

            for (MeshSystemAABB* tree : trees) {
                TriangleCollector found;
                tree->BoxQuery(box, found, nullptr, nullptr, 0);
                std::set<size_t> handed;
                // Inserting into a set fails for an index already present, which catches a face
                // handed over from two leaves.
                for (const Triangle& t : found.triangles)
                    EXPECT_TRUE(handed.insert(IndexOf(all, t)).second) << "a face handed over twice";
                EXPECT_TRUE(std::includes(handed.begin(), handed.end(), touching.begin(), touching.end()));
                EXPECT_TRUE(
                    std::includes(overlapping.begin(), overlapping.end(), handed.begin(), handed.end()));

                RaytraceTask task;
                task.Begin(start, end, 0);
                tree->SegmentQuery(task, start, end, nullptr, nullptr, nullptr);
                ASSERT_EQ(task.hitFlag, nearest < 1e30f) << "query " << q;
                if (task.hitFlag) {
                    // The tolerance grows with the distance, as rounding does: for a squared
                    // distance of 10000 it is 0.01 + 1 = 1.01.
                    EXPECT_NEAR(task.bestDistanceSquared, nearest, 1e-2f + nearest * 1e-4f);
                    EXPECT_NEAR(task.hitPoint.x, nearestHit.x, 1e-2f);
                    EXPECT_NEAR(task.hitPoint.z, nearestHit.z, 1e-2f);
                }

                Vector3d corners[3];
                // Several triangles may lie over the same point and the query is free to choose.
                // So the answer is compared as yes or no, and the corners are only checked to
                // cover the point.
                ASSERT_EQ(tree->VerticalQuery(x, y, corners), below) << "query " << q;
                if (below) {
                    EXPECT_TRUE(PointOverTriangle(x, y, {corners[0], corners[1], corners[2]}));
                }
            }
        }
        // Without enough real hits the comparisons above would pass by agreeing on nothing. Of the
        // 60 queries for each mesh, more than five must hit in both kinds.
        EXPECT_GT(hits, 5) << "the segments meet the mesh often enough to tell";
        EXPECT_GT(grounded, 5);
    }
}

TEST_F(MeshSystemAABBTest, UberCopyHoldsTheCompactTree)
{
    // A root split once into two leaves.
    MeshSystemAABB::SetBuildLimits(30, 1, 2.0f);
    SyntheticMeshSystem mesh("gate");
    testmesh::AddRandomTriangles(mesh, 5, 60, 10.0f, 0.2f);
    MeshSystemAABB built(mesh);
    const std::string file = BuildFile(built);
    testmesh::MemoryUberMesh uber;
    MeshSystemAABB read(mesh);
    ASSERT_TRUE(LoadFile(read, file, &uber));
    const MeshAABBNode* root = read.GetRoot();
    ASSERT_TRUE(root->first && root->second);

    const uint8_t* p = uber.bytes.data();
    // The form starts with the face count, then ten bytes per face, so 4 + 600 bytes lead to the
    // node count. That is 2 for three stored nodes because the root is not counted.
    ASSERT_EQ(GetU32LE(p), 60u);
    p += 4 + 600;
    ASSERT_EQ(GetU32LE(p), 2u);
    p += 4;
    // Nodes are 40 bytes each with the root first. Children are named by position in this array,
    // so 1 and 2 are found at p + 40 and p + 80.
    const MeshUberAABBNode compactRoot = MeshUberAABBNode::Decode(p);
    EXPECT_EQ(compactRoot.firstChild, 1);
    EXPECT_EQ(compactRoot.secondChild, 2);
    const MeshUberAABBNode low = MeshUberAABBNode::Decode(p + 40);
    const MeshUberAABBNode high = MeshUberAABBNode::Decode(p + 80);
    // Leaves own a range in one shared list of face numbers: the low leaf starts at 0 and the high
    // one where the low one stops.
    EXPECT_EQ(low.firstEntry, 0);
    EXPECT_EQ(low.leafFaceCount, root->first->faces.size());
    EXPECT_EQ(high.firstEntry, low.leafFaceCount);
    EXPECT_EQ(high.leafFaceCount, root->second->faces.size());
    EXPECT_EQ(low.bounds.maximum.x, root->first->bounds.maximum.x);
    // Three nodes of 40 bytes end at p + 120, where the list's length stands. It may exceed 60,
    // since a face across the split is listed in both leaves.
    const size_t leafLength = GetU32LE(p + 120);
    EXPECT_EQ(leafLength, static_cast<size_t>(low.leafFaceCount + high.leafFaceCount));
    // The parts must add up to the whole size, so nothing else is written between or after them.
    EXPECT_EQ(uber.bytes.size(), 4 + 600 + 4 + 120 + 4 + 4 * leafLength);
}

TEST_F(MeshSystemAABBTest, ForeignOrOldChunksReadNoTree)
{
    SyntheticMeshSystem mesh("Tower");
    testmesh::AddRandomTriangles(mesh, 5, 10, 10.0f, 1.0f);
    // The smallest complete tree: no faces, no nodes below the root, and a root that is an empty
    // leaf.
    const std::string tree = Bytes().Int(0).Int(0).Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(0).data;
    // "TOWER" is read for a mesh called "Tower", so the name is compared without regard to case.
    // The one character more in "towers" makes it foreign.
    const struct {
        const char* what;
        std::string file;
        bool reads;
    } cases[] = {{"TOWER", BspChunkFile(Bytes().Text("TOWER").data + tree), true},
                 {"another name", BspChunkFile(Bytes().Text("towers").data + tree), false},
                 {"version 1.1", BspChunkFile(Bytes().Text("Tower").data + tree, 1, 1), false},
                 {"no chunk", std::string(), false}};
    for (const auto& c : cases) {
        MeshSystemAABB read(mesh);
        EXPECT_EQ(LoadFile(read, c.file), c.reads) << c.what;
        EXPECT_EQ(read.HasTree(), c.reads) << c.what;
    }
    EXPECT_TRUE(log.Lines().empty()) << "a missing or foreign tree is the mesh system's to report";
}

TEST_F(MeshSystemAABBTest, DamagedChunksAreRefused)
{
    SyntheticMeshSystem mesh("keep");
    testmesh::AddRandomTriangles(mesh, 5, 10, 10.0f, 1.0f);
    // Writes a body up to and including the node count; the caller appends the root record and
    // what hangs below it.
    const auto head = [](int32_t faces, int32_t nodes) {
        Bytes b;
        b.Text("keep").Int(faces);
        for (int32_t i = 0; i < faces; ++i)
            b.Face(0, 0, 0, 1, 2);
        return b.Int(nodes);
    };
    const uint8_t inner = MeshAABBNode::kSplitX | MeshAABBNode::kHasFirst;
    // A chain of 70 nodes, each the first child of the one before.
    Bytes chain = head(1, 70);
    // Writes the root and 69 inner nodes; the leaf after them is the seventieth below the root.
    // The declared count of 70 is therefore right, and the refusal is due to the depth.
    for (int i = 0; i < 70; ++i)
        chain.Byte(inner).Box(0, 10);
    chain.Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(1).Int(0);
    // The leaf count 1 << 29 is chosen for its size: at four bytes an entry it comes to 2^31
    // bytes, which no longer fits a signed 32-bit number, so a length check multiplying in that
    // type would go astray.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"negative face count", head(0, 0).data.substr(0, 5) + Bytes().Int(-1).data},
        {"face count beyond the chunk", Bytes().Text("keep").Int(100000).Face(0, 0, 0, 1, 2).data},
        {"negative node count", head(1, -1).Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(0).data},
        {"node count beyond the chunk", head(1, 1000).Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(0).data},
        {"child beyond the node count", head(1, 1)
                                                .Byte(inner | MeshAABBNode::kHasSecond)
                                                .Box(0, 10)
                                                .Byte(MeshAABBNode::kLeaf)
                                                .Box(0, 10)
                                                .Int(0)
                                                .data +
                                            Bytes().Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(0).data},
        {"face number beyond the faces", head(1, 0).Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(1).Int(1).data},
        {"negative face number", head(1, 0).Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(1).Int(-1).data},
        {"negative leaf count", head(1, 0).Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(-1).data},
        {"leaf count beyond the chunk",
         head(1, 0).Byte(MeshAABBNode::kLeaf).Box(0, 10).Int(1 << 29).Int(0).data},
        {"tree deeper than 64", chain.data},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the single line expected below belongs to this one.
        log.Clear();
        MeshSystemAABB read(mesh);
        testmesh::MemoryUberMesh uber;
        EXPECT_FALSE(LoadFile(read, BspChunkFile(c.body), &uber)) << c.what;
        EXPECT_FALSE(read.HasTree()) << c.what;
        // The uber writer must receive nothing from a refused chunk, not even the part that was
        // read before the damage showed.
        EXPECT_TRUE(uber.bytes.empty()) << c.what;
        EXPECT_EQ(log.Lines().size(), 1u) << c.what;
    }

    // Every cut of a built chunk: refused, or (cut inside the name) not recognised.
    testmesh::AddRandomTriangles(mesh, 6, 200, 10.0f, 1.0f);
    // The mesh now holds 210 faces, enough for a tree with inner nodes, so the cuts also fall
    // between and inside child records.
    MeshSystemAABB built(mesh);
    const std::string good = BuildFile(built);
    for (size_t length = 0; length < good.size(); ++length) {
        std::string cut = good.substr(0, length);
        // From byte 44 on, the stored length is set to what is left: a cut at 50 stores 6. The
        // header then agrees with the file, and the refusal has to come from reading the tree.
        if (length >= 44)
            PutU32LE(reinterpret_cast<uint8_t*>(&cut[40]), static_cast<uint32_t>(length - 44));
        log.Clear();
        MeshSystemAABB read(mesh);
        EXPECT_FALSE(LoadFile(read, cut)) << length;
        EXPECT_FALSE(read.HasTree());
        // At most one line, because a cut in the headers or the name is no recognised tree and is
        // passed over quietly.
        EXPECT_LE(log.Lines().size(), 1u);
    }
}

TEST_F(MeshSystemAABBTest, DamagedUberFormsAreRefused)
{
    SyntheticMeshSystem mesh("wall");
    testmesh::AddRandomTriangles(mesh, 5, 4, 10.0f, 1.0f);
    // Uber forms of two faces: count, faces, node count, root, nodes, leaf list.
    const auto node = [](uint8_t flags, uint16_t count, int32_t first, int32_t a, int32_t b) {
        // Encodes one 40-byte node; every node gets the same maximum corner, as the boxes play no
        // part in these cases.
        MeshUberAABBNode n;
        n.flags = flags;
        n.leafFaceCount = count;
        n.bounds.maximum.Set(10, 10, 10);
        n.firstEntry = first;
        n.firstChild = a;
        n.secondChild = b;
        std::string bytes(40, '\0');
        n.Encode(reinterpret_cast<uint8_t*>(bytes.data()));
        return bytes;
    };
    // The default of -100 means that the count is taken from the nodes given, less one for the
    // root. It has to differ from the counts under test, and -1 is one of them.
    const auto uber = [](std::vector<std::string> nodes, std::vector<int32_t> leaves,
                         int32_t nodeCount = -100) {
        Bytes b;
        b.Int(2).Face(0, 0, 0, 1, 2).Face(0, 0, 3, 4, 5);
        b.Int(nodeCount != -100 ? nodeCount : static_cast<int32_t>(nodes.size()) - 1);
        for (const std::string& n : nodes)
            b.data += n;
        b.Int(static_cast<int32_t>(leaves.size()));
        for (int32_t leaf : leaves)
            b.Int(leaf);
        return b.data;
    };
    const uint8_t leaf = MeshAABBNode::kLeaf;
    const uint8_t inner = MeshAABBNode::kSplitX;
    std::string deep;
    {
        // Sixty-six inner nodes, each naming the next as its first child, and a leaf at the end.
        // The indices are all valid and no node is shared, so what is left to refuse is the depth.
        std::vector<std::string> nodes;
        for (int i = 0; i < 66; ++i)
            nodes.push_back(node(inner, 0, 0, i + 1, 0));
        nodes.push_back(node(leaf, 1, 0, 0, 0));
        deep = uber(nodes, {0});
    }
    // In the cycle, node 1 names itself as its child, and in the shared case both children of the
    // root are node 1. Following either would visit a node twice, although each index is within
    // the array. The leaf face 2 is one past the two faces, numbered 0 and 1.
    const struct {
        const char* what;
        std::string bytes;
        bool reads;
    } cases[] = {
        {"good", uber({node(inner, 0, 0, 1, 2), node(leaf, 1, 0, 0, 0), node(leaf, 1, 1, 0, 0)}, {0, 1}),
         true},
        {"child beyond the nodes",
         uber({node(inner, 0, 0, 1, 3), node(leaf, 1, 0, 0, 0), node(leaf, 1, 1, 0, 0)}, {0, 1}), false},
        {"negative child", uber({node(inner, 0, 0, -1, 0), node(leaf, 1, 0, 0, 0)}, {0}), false},
        {"shared child", uber({node(inner, 0, 0, 1, 1), node(leaf, 1, 0, 0, 0)}, {0}), false},
        {"cycle", uber({node(inner, 0, 0, 1, 0), node(inner, 0, 0, 1, 0)}, {}), false},
        {"leaf range beyond the list", uber({node(leaf, 3, 0, 0, 0)}, {0, 1}), false},
        {"negative leaf entry", uber({node(leaf, 1, -1, 0, 0)}, {0}), false},
        {"leaf face beyond the faces", uber({node(leaf, 1, 0, 0, 0)}, {2}), false},
        {"node count beyond the data", uber({node(leaf, 1, 0, 0, 0)}, {0}, 1000000), false},
        {"negative node count", uber({node(leaf, 1, 0, 0, 0)}, {0}, -1), false},
        {"deeper than 64", deep, false},
    };
    for (const auto& c : cases) {
        log.Clear();
        testmesh::MemoryUberMesh in(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        MeshSystemAABB read(mesh);
        EXPECT_EQ(read.LoadFromUber(in), c.reads) << c.what;
        EXPECT_EQ(read.HasTree(), c.reads) << c.what;
        EXPECT_EQ(log.Lines().size(), c.reads ? 0u : 1u) << c.what;
    }
    // Every cut of a good form.
    const std::string good = cases[0].bytes;
    // This form carries no overall length to adjust, so the reader has to notice the end of the
    // data itself. The leaf list comes last, so even a form one byte short is incomplete.
    for (size_t length = 0; length < good.size(); ++length) {
        testmesh::MemoryUberMesh in(std::vector<uint8_t>(good.begin(), good.begin() + length));
        MeshSystemAABB read(mesh);
        EXPECT_FALSE(read.LoadFromUber(in)) << length;
    }
}

TEST_F(MeshSystemAABBTest, FaceNamingAMissingSectionOrVertexIsSkipped)
{
    SyntheticMeshSystem mesh("pier");
    // Gives the pool three vertices, so 0, 1 and 2 exist and the 9 used below does not.
    mesh.AddTriangle(0, 0, {0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    // Four faces: a good one, an unknown mesh, an unknown section and a vertex past the pool.
    const std::string body = Bytes()
                                 .Text("pier")
                                 .Int(4)
                                 .Face(0, 0, 0, 1, 2)
                                 .Face(7, 0, 0, 1, 2)
                                 .Face(0, 3, 0, 1, 2)
                                 .Face(0, 0, 0, 1, 9)
                                 .Int(0)
                                 .Byte(MeshAABBNode::kLeaf)
                                 .Box(-1, 11)
                                 .Int(4)
                                 .Int(0)
                                 .Int(1)
                                 .Int(2)
                                 .Int(3)
                                 .data;
    MeshSystemAABB read(mesh);
    ASSERT_TRUE(LoadFile(read, BspChunkFile(body)));
    AABB box;
    box.minimum.Set(-1, -1, -1);
    box.maximum.Set(11, 11, 11);
    // The second pass shows that the faces skipped in the first stay skipped and are not reported
    // again: three bad faces in two passes still make one line.
    for (int pass = 0; pass < 2; ++pass) {
        TriangleCollector found;
        read.BoxQuery(box, found, nullptr, nullptr, 0);
        EXPECT_EQ(found.triangles.size(), 1u);
    }
    EXPECT_EQ(log.Lines().size(), 1u) << "one line per tree";
}

TEST_F(MeshSystemAABBTest, RenderDrawsEveryFaceAndTheReportCountsTheTree)
{
    SyntheticMeshSystem mesh("arch");
    testmesh::AddRandomTriangles(mesh, 9, 120, 30.0f, 1.0f);
    MeshSystemAABB tree(mesh);
    BuildFile(tree);
    // Must exist before Render is called, since it records the triangles that Render draws.
    collisiontest::RecordingWireQueue queue;
    const Matrix lifted = [] {
        Matrix m = IdentityMatrix;
        m.m[3][2] = 1000.0f;
        return m;
    }();
    tree.Render(&lifted, 0xFF00FF00, 0.00001f);
    ASSERT_EQ(queue.triangles.size(), 120u);
    // The mesh starts at z = 0, so a height of 1000 or more shows that the matrix was applied to
    // the corners.
    EXPECT_GE(queue.triangles[0].p0.z, 1000.0f);
    EXPECT_EQ(queue.triangles[0].colour, 0xFF00FF00u);

    const MeshBspSizes sizes = tree.ReportSizes();
    EXPECT_EQ(sizes.faceCount, 120);
    EXPECT_EQ(sizes.faceBytes, 1200);
    EXPECT_GT(sizes.nodeCount, 0);
    // Faces count ten bytes each and nodes 48, eight more than a node takes in the uber form. With
    // 6 nodes the total would be 1200 + 288 = 1488.
    EXPECT_EQ(sizes.totalBytes, 1200 + 48 * sizes.nodeCount);
}

TEST_F(MeshSystemAABBTest, BuildLimitsApplyToEveryBuild)
{
    // The depth of 100 is above what a tree may have and is cut to kMaxDepth, which the next line
    // checks. Without that, a build could write a tree too deep to be read back.
    MeshSystemAABB::SetBuildLimits(5, 100, 0.5f);
    EXPECT_EQ(MeshSystemAABB::GetBuildLimits().maxDepth, MeshSystemAABB::kMaxDepth);
    SyntheticMeshSystem mesh("stairs");
    // 29 faces is the number that stays one leaf under the usual minimum of 30, so a split here
    // can only come from the new limit.
    testmesh::AddRandomTriangles(mesh, 5, 29, 100.0f, 0.1f);
    MeshSystemAABB tree(mesh);
    BuildFile(tree);
    EXPECT_FALSE(tree.GetRoot()->flags & MeshAABBNode::kLeaf) << "29 faces split when the minimum is 5";
}

} // namespace
