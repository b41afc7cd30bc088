// Tests of the welded triangle collector: welding, lists per material, bounds, the vertex limit, and the
// mesh geometry receiver's names, vertex formats and offsets.
#include "game_engine/mesh/WeldedTriangleCollector.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/mesh/MeshGeometryCollector.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/Material.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

namespace {

// Feeds hand-made triangles to the collector and compares the vertex and index lists that result.
// The first four tests use AddTriangle or a lone list's AddVertex directly; the last two cover the
// receiver that turns a material handle into a name and raw mesh vertices into welded ones.
// Expected indices number vertices in the order they first appear, so the order of calls within a
// test is part of what it checks. The helper fixes the first texture pair at 0.5 and 0.25, which
// leaves position and s1 as the only things that can tell its vertices apart.
WeldedVertex At(float x, float y, float z = 0.0f, float s1 = 0.0f)
{
    return {x, y, z, 0.5f, 0.25f, s1, 0.0f};
}

TEST(WeldedTriangleCollector, SharedCornersAreWelded)
{
    WeldedTriangleCollector collector;
    const InternedName stone("stone");
    const WeldedVertex a = At(0, 0), b = At(1, 0), c = At(0, 1), d = At(1, 1);
    collector.AddTriangle(stone, a, b, c);
    collector.AddTriangle(stone, b, d, c);
    // This pointer is read again after more triangles are added, so a material's list must stay
    // where it is while it grows.
    const MaterialTriangleList* list = collector.FindList(stone);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetVertices().size(), 4u);
    // The first triangle numbers a, b, c as 0, 1, 2. The second reuses b and c and adds only d, as
    // 3, which gives 1, 3, 2 with the corner order kept.
    EXPECT_EQ(list->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));

    // Differing only in the second texture pair makes a new vertex; -0 and 0 are one value.
    collector.AddTriangle(stone, At(0, 0, 0, 1.0f), At(-0.0f, 0), At(1, 1));
    // Only the corner with s1 = 1 is new and becomes 4; the -0 corner finds vertex 0 and (1, 1)
    // finds d at 3.
    EXPECT_EQ(list->GetVertices().size(), 5u);
    EXPECT_EQ(std::vector<uint16_t>(list->GetIndices().begin() + 6, list->GetIndices().end()),
              (std::vector<uint16_t>{4, 0, 3}));

    // Two equal new corners of one triangle become one vertex.
    collector.AddTriangle(stone, At(5, 5), At(5, 5), At(6, 6));
    // Five vertices plus (5, 5) and (6, 6) make seven. The second (5, 5) must find the first
    // although both arrive in the same call; the triangle is kept even though two of its corners
    // coincide.
    EXPECT_EQ(list->GetVertices().size(), 7u);
    EXPECT_EQ(std::vector<uint16_t>(list->GetIndices().begin() + 9, list->GetIndices().end()),
              (std::vector<uint16_t>{5, 5, 6}));

    // Single vertices weld the same way.
    MaterialTriangleList single(stone);
    for (const WeldedVertex& v : {a, b, a, At(-0.0f, 0)})
        ASSERT_TRUE(single.AddVertex(v));
    // Each call appends an index, also when the vertex is already known, so four calls give four
    // indices but only two distinct numbers.
    EXPECT_EQ(single.GetIndices(), (std::vector<uint16_t>{0, 1, 0, 0}));
}

TEST(WeldedTriangleCollector, EveryNaNIsOneValueAndVerticesKeepTheirFirstNumbers)
{
    MaterialTriangleList list(InternedName("odd"));
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    // A set of all-ones exponent bits with a nonzero fraction is a NaN. These two differ from the
    // quiet one in fraction or sign bits, so comparing raw bits would keep them apart.
    const float payload = std::bit_cast<float>(0x7F800123u);
    const float negative = std::bit_cast<float>(0xFFC00000u);
    for (const WeldedVertex& v : {At(quiet, 1), At(payload, 1), At(negative, 1), At(quiet, 2)})
        ASSERT_TRUE(list.AddVertex(v));
    // NaN never equals itself under ==, so a weld by plain float comparison would give four
    // vertices here. The last one is separate because its y is 2, not 1.
    EXPECT_EQ(list.GetIndices(), (std::vector<uint16_t>{0, 0, 0, 1}));

    // Thousands of vertices later (the table grows many times) the first ones are still found.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(list.AddVertex(At(float(i), -1)));
    ASSERT_TRUE(list.AddVertex(At(negative, 1)));
    ASSERT_TRUE(list.AddVertex(At(4999, -1)));
    ASSERT_TRUE(list.AddVertex(At(-0.0f, -1)));
    // Two vertices from the NaN part plus 5000 new ones; the three added afterwards are all found
    // again. The loop's vertex i sits at index 2 + i, so 4999 is at 5001 and -0 matches i = 0 at
    // index 2.
    EXPECT_EQ(list.GetVertices().size(), 5002u);
    EXPECT_EQ(std::vector<uint16_t>(list.GetIndices().end() - 3, list.GetIndices().end()),
              (std::vector<uint16_t>{0, 5001, 2}));
}

TEST(WeldedTriangleCollector, EachMaterialHasItsListAndTheBoundsCoverAll)
{
    WeldedTriangleCollector collector;
    // Empty bounds are inside out, with a large minimum and a large negative maximum, so the first
    // corner added replaces both.
    EXPECT_EQ(collector.GetBounds().minimum.x, 1e9f);
    EXPECT_EQ(collector.GetBounds().maximum.z, -1e9f);
    const InternedName grass("grass"), rock("rock");
    collector.AddTriangle(grass, At(0, 0, 1), At(2, 0, 1), At(0, 3, 1));
    collector.AddTriangle(rock, At(-5, 1, -2), At(1, 1, 4), At(1, 8, 0));
    // Returning to grass after rock must extend the first grass list: two triangles give six
    // indices, and the list count stays at two.
    collector.AddTriangle(grass, At(0, 0, 1), At(0, 3, 1), At(-1, 2, 1));
    ASSERT_EQ(collector.Lists().size(), 2u);
    const MaterialTriangleList* grassList = collector.FindList(grass);
    ASSERT_NE(grassList, nullptr);
    EXPECT_EQ(grassList->GetIndices().size(), 6u);
    EXPECT_EQ(grassList->GetBounds().minimum.x, -1.0f);
    EXPECT_EQ(grassList->GetBounds().maximum.y, 3.0f);
    EXPECT_EQ(collector.FindList(rock)->GetBounds().minimum.z, -2.0f);
    const AABB& all = collector.GetBounds();
    // The overall box mixes both materials: -5 comes from rock while the largest x, 2, comes from
    // grass.
    EXPECT_EQ(all.minimum.x, -5.0f);
    EXPECT_EQ(all.minimum.y, 0.0f);
    EXPECT_EQ(all.minimum.z, -2.0f);
    EXPECT_EQ(all.maximum.x, 2.0f);
    EXPECT_EQ(all.maximum.y, 8.0f);
    EXPECT_EQ(all.maximum.z, 4.0f);
    // Looking up an unknown material returns null, so callers have to check before using the
    // result.
    EXPECT_EQ(collector.FindList(InternedName("sand")), nullptr);
}

TEST(WeldedTriangleCollector, AFullListDropsTrianglesThatNeedNewVertices)
{
    // The sink is created before the collector is used, so that the message about the full list is
    // captured.
    testkit::CapturingLogSink log;
    WeldedTriangleCollector collector;
    const InternedName name("crowded");
    // 21,844 triangles of three new vertices each and one of two (65,534), then one whose two new corners
    // are equal and count once: 65,535 vertices, the most a list holds.
    for (uint32_t t = 0; t + 1 < MaterialTriangleList::kMaxVertices / 3; ++t)
        collector.AddTriangle(name, At(float(t), 0), At(float(t), 1), At(float(t), 2));
    collector.AddTriangle(name, At(21844, 0), At(21844, 1), At(21844, 1));
    collector.AddTriangle(name, At(21844, 2), At(21844, 2), At(0, 0));
    const MaterialTriangleList* list = collector.FindList(name);
    ASSERT_EQ(list->GetVertices().size(), 65535u);
    // Taken when the list is full, this count is the baseline for telling dropped triangles from
    // accepted ones.
    const size_t indices = list->GetIndices().size();

    collector.AddTriangle(name, At(0, 0), At(0, 1), At(-100, -100)); // one new vertex: dropped whole
    collector.AddTriangle(name, At(1, 0), At(-200, 5), At(1, 2));    // dropped, not logged again
    EXPECT_EQ(list->GetIndices().size(), indices);
    // A dropped triangle must leave the bounds alone too: growing them before the room check would
    // give -200 here and -100 for the list's y below.
    EXPECT_EQ(collector.GetBounds().minimum.x, 0.0f);
    EXPECT_EQ(list->GetBounds().minimum.y, 0.0f);

    collector.AddTriangle(name, At(2, 0), At(3, 1), At(4, 2)); // only kept vertices: accepted
    EXPECT_EQ(list->GetIndices().size(), indices + 3);
    // Triangle t of the filling loop put its row r at index 3t + r, so corner (4, 2) is vertex 14.
    EXPECT_EQ(list->GetIndices().back(), 4 * 3 + 2);
    // Two triangles were dropped for this material, yet only one line is logged, and it names the
    // material.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("crowded"));

    // Another material's list has room of its own.
    collector.AddTriangle(InternedName("roomy"), At(0, 0), At(0, 1), At(-100, -100));
    EXPECT_EQ(collector.FindList(InternedName("roomy"))->GetIndices().size(), 3u);
}

TEST(MeshGeometryCollector, ExportNamesDropWhatComesBeforeThePlus)
{
    struct Case {
        const char* material;
        const char* expected;
    };
    // The text up to the first plus goes and later pluses are removed as well, so "a+b+c" gives
    // "bc". A name without a plus is unchanged.
    const Case cases[] = {
        {"a+b", "b"}, {"b", "b"}, {"a+b+c", "bc"}, {"+b", "b"}, {"a+", ""}, {"wall_01", "wall_01"},
    };
    for (const Case& c : cases) {
        Material material;
        material.name = InternedName(c.material);
        EXPECT_EQ(MeshGeometryCollector::ExportName(material.GetHandle()).Text(),
                  InternedName(c.expected).Text())
            << c.material;
    }
    EXPECT_STREQ(MeshGeometryCollector::ExportName(nullptr).Text(), "default");
    // A handle that exists but points at no object must fall back just as a null handle does.
    EngineHandle empty{nullptr, EHT_MATERIAL};
    EXPECT_STREQ(MeshGeometryCollector::ExportName(&empty).Text(), "default");
}

TEST(MeshGeometryCollector, ReadsUnlitAndFatVerticesWithTheOffsets)
{
    WeldedTriangleCollector collector;
    MeshGeometryCollector receiver(collector);
    GeometryCallback& callback = receiver;
    // The offsets shift x and y only: the first corner (1, 2, 3) is expected at (101, -48, 3).
    receiver.SetOffsets(100.0f, -50.0f);
    const char* meshName = "hut";

    Material plain, prefixed;
    plain.name = InternedName("b");
    prefixed.name = InternedName("a+b");
    const UnlitVertex unlit[3] = {
        {1, 2, 3, 0, 0, 1, 0.5f, 0.75f}, {4, 5, 6, 0, 0, 1, 0, 0}, {7, 8, 9, 0, 0, 1, 1, 1}};
    callback.OnMeshTriangle(VertexFormat::kUnlit, &meshName, plain.GetHandle(), &unlit[0], &unlit[1],
                            &unlit[2]);
    const FatVertex fat[3] = {{1, 2, 3, 0, 0, 1, 0.5f, 0.75f, 0.125f, 0.375f},
                              {4, 5, 6, 0, 0, 1, 0, 0, 0, 0},
                              {7, 8, 10, 0, 0, 1, 1, 1, 1, 1}};
    // "a+b" is exported as "b", so this triangle lands in the same list as the plain material's.
    callback.OnMeshTriangle(VertexFormat::kFat, &meshName, prefixed.GetHandle(), &fat[0], &fat[1], &fat[2]);
    const LitVertex lit[3] = {};
    // Lit vertices are not collected. The default list checked below holds three indices, which
    // come from the unlit triangle after this one.
    callback.OnMeshTriangle(VertexFormat::kLit, &meshName, nullptr, &lit[0], &lit[1], &lit[2]);
    callback.OnMeshTriangle(VertexFormat::kUnlit, &meshName, nullptr, &unlit[0], &unlit[1], &unlit[2]);

    ASSERT_EQ(collector.Lists().size(), 2u);
    const MaterialTriangleList* b = collector.FindList(InternedName("b"));
    ASSERT_NE(b, nullptr);
    // Three unlit and three fat vertices with one shared make five. The first fat corner has the
    // same position as the first unlit one but another second texture pair, and the third differs
    // in z.
    ASSERT_EQ(b->GetVertices().size(), 5u);
    const WeldedVertex& first = b->GetVertices()[0];
    EXPECT_EQ(first.x, 101.0f);
    EXPECT_EQ(first.y, -48.0f);
    EXPECT_EQ(first.z, 3.0f);
    EXPECT_EQ(first.s0, 0.5f);
    EXPECT_EQ(first.t0, 0.75f);
    // An unlit vertex has a single texture pair, which is copied into the second pair as well.
    EXPECT_EQ(first.s1, 0.5f);
    EXPECT_EQ(first.t1, 0.75f);
    const WeldedVertex& fatFirst = b->GetVertices()[3];
    EXPECT_EQ(fatFirst.x, 101.0f);
    EXPECT_EQ(fatFirst.s1, 0.125f);
    EXPECT_EQ(fatFirst.t1, 0.375f);
    // The second fat vertex equals the second unlit one: welded.
    EXPECT_EQ(b->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 3, 1, 4}));
    EXPECT_EQ(b->GetVertices()[4].z, 10.0f);

    const MaterialTriangleList* fallback = collector.FindList(InternedName("default"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetIndices().size(), 3u);
    EXPECT_EQ(collector.GetBounds().maximum.x, 107.0f);
    // The lowest y is 2 - 50 = -48. Had the zeroed lit triangle been taken in, this would be -50.
    EXPECT_EQ(collector.GetBounds().minimum.y, -48.0f);
}

} // namespace
