// Tests of the triangle stripifier: the worked strips, meshes that give no strip, and a property test over
// seeded meshes that every option set keeps the input's triangles (and, one-sided, their windings).
#include "game_engine/mesh/TriangleStripifier.h"
#include "game_engine/mesh/FaceAdjacency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Indices = std::vector<uint32_t>;
using Triangle = std::array<uint32_t, 3>;

// The triangle turned so that its smallest index comes first, its winding kept; with unordered, sorted.
Triangle Canonical(Triangle t, bool unordered)
{
    if (unordered) {
        std::sort(t.begin(), t.end());
        return t;
    }
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

bool Degenerate(const Triangle& t)
{
    return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
}

std::vector<Triangle> ListTriangles(const Indices& list, bool unordered)
{
    std::vector<Triangle> triangles;
    for (size_t k = 0; k + 2 < list.size(); k += 3) {
        const Triangle t{list[k], list[k + 1], list[k + 2]};
        if (!Degenerate(t))
            triangles.push_back(Canonical(t, unordered));
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// A strip read with alternating winding, its degenerate triangles skipped.
void AppendStripTriangles(const uint32_t* strip, uint32_t length, bool unordered, std::vector<Triangle>& out)
{
    for (uint32_t k = 0; k + 2 < length; ++k) {
        const Triangle t = k % 2 == 0 ? Triangle{strip[k], strip[k + 1], strip[k + 2]}
                                      : Triangle{strip[k + 1], strip[k], strip[k + 2]};
        if (!Degenerate(t))
            out.push_back(Canonical(t, unordered));
    }
}

std::vector<Triangle> StripTriangles(const Indices& strip)
{
    std::vector<Triangle> triangles;
    AppendStripTriangles(strip.data(), static_cast<uint32_t>(strip.size()), false, triangles);
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Runs a stripifier over the list and returns its strips; false when it made none.
bool RunStripifier(const Indices& list, StripifierOptions options, std::vector<Indices>& strips)
{
    options.faceCount = static_cast<uint32_t>(list.size() / 3);
    options.indices32 = list.data();
    TriangleStripifier stripifier;
    stripifier.Init(options);
    StripifierResult result;
    if (!stripifier.Compute(result))
        return false;
    strips.clear();
    size_t at = 0;
    for (uint32_t s = 0; s < result.stripCount; ++s) {
        Indices strip;
        for (uint32_t k = 0; k < result.stripLengths[s]; ++k, ++at)
            strip.push_back(options.wordOutput ? static_cast<const uint16_t*>(result.stripIndices)[at]
                                               : static_cast<const uint32_t*>(result.stripIndices)[at]);
        strips.push_back(strip);
    }
    return true;
}

Indices BuildStrip16(const Indices& list, std::vector<uint16_t> output = {})
{
    const std::vector<uint16_t> narrow(list.begin(), list.end());
    BuildTriangleStrip(narrow, output);
    return Indices(output.begin(), output.end());
}

TEST(TriangleStripifier, WorkedStrips)
{
    StripifierOptions oneSided;
    oneSided.oneSided = true;
    std::vector<Indices> strips;

    // A single triangle: candidate 0 walked, turned round and walked again is 9, 7, 4; one-sided, its odd
    // first part swaps the second and third index.
    ASSERT_TRUE(RunStripifier({4, 7, 9}, oneSided, strips));
    EXPECT_EQ(strips, (std::vector<Indices>{{9, 4, 7}}));
    ASSERT_TRUE(RunStripifier({4, 7, 9}, StripifierOptions{}, strips));
    EXPECT_EQ(strips, (std::vector<Indices>{{9, 7, 4}}));
    EXPECT_EQ(BuildStrip16({0, 1, 2}), (Indices{2, 0, 1}));

    // Two triangles sharing an edge make one strip; its first part of four keeps it as it is.
    for (bool sided : {false, true}) {
        StripifierOptions options;
        options.oneSided = sided;
        ASSERT_TRUE(RunStripifier({0, 1, 2, 2, 1, 3}, options, strips));
        EXPECT_EQ(strips, (std::vector<Indices>{{3, 2, 1, 0}})) << sided;
    }

    // Two separate triangles joined: 5 after the repeated indices is odd and differs from 3, so it repeats.
    EXPECT_EQ(BuildStrip16({0, 1, 2, 3, 4, 5}), (Indices{2, 0, 1, 1, 5, 5, 5, 3, 4}));
    StripifierOptions separate;
    separate.wordOutput = true;
    separate.oneSided = true;
    ASSERT_TRUE(RunStripifier({0, 1, 2, 3, 4, 5}, separate, strips));
    EXPECT_EQ(strips, (std::vector<Indices>{{2, 0, 1}, {5, 3, 4}}));

    // One or two trailing indices are ignored.
    EXPECT_EQ(BuildStrip16({0, 1, 2, 3}), (Indices{2, 0, 1}));
    EXPECT_EQ(BuildStrip16({0, 1, 2, 3, 4}), (Indices{2, 0, 1}));
}

TEST(TriangleStripifier, NoStripLeavesTheOutputAlone)
{
    const std::vector<Indices> lists = {
        {}, {0, 1}, {0, 1, 2, 1, 0, 3, 0, 1, 4}, // the edge (0, 1) has three triangles
    };
    for (const Indices& list : lists) {
        EXPECT_EQ(BuildStrip16(list, {42, 43}), (Indices{42, 43})) << list.size();
        TriangleStripifier stripifier;
        StripifierOptions options;
        options.faceCount = static_cast<uint32_t>(list.size() / 3);
        options.indices32 = list.data();
        EXPECT_FALSE(stripifier.Init(options));
        StripifierResult result;
        EXPECT_FALSE(stripifier.Compute(result));
    }
}

TEST(TriangleStripifier, OneSidedStripsDoNotCrossAgainstTheWinding)
{
    // The second triangle is wound against the first along their shared edge (1, 2): a one-sided strip
    // through both would turn one of them round, so they stay apart. Two-sided, they make one strip.
    const Indices list = {0, 1, 2, 1, 2, 3};
    const Indices strip = BuildStrip16(list);
    EXPECT_EQ(StripTriangles(strip), ListTriangles(list, false));

    std::vector<Indices> strips;
    StripifierOptions oneSided;
    oneSided.oneSided = true;
    ASSERT_TRUE(RunStripifier(list, oneSided, strips));
    EXPECT_EQ(strips.size(), 2u);
    ASSERT_TRUE(RunStripifier(list, StripifierOptions{}, strips));
    EXPECT_EQ(strips.size(), 1u);
}

TEST(FaceAdjacency, LinksHoldTheNeighbourAndItsEdge)
{
    // (0, 1, 2) and (2, 1, 3) share the edge (1, 2): edge 2 of the first, edge 0 of the second.
    const uint16_t list[] = {0, 1, 2, 2, 1, 3};
    FaceAdjacency adjacency;
    ASSERT_TRUE(adjacency.Init(2, nullptr, list));
    ASSERT_TRUE(adjacency.BuildLinks(true));
    const AdjacentFace& first = adjacency.Face(0);
    const AdjacentFace& second = adjacency.Face(1);
    EXPECT_EQ(first.links[0], AdjacentFace::kNoLink);
    EXPECT_EQ(first.links[1], AdjacentFace::kNoLink);
    EXPECT_EQ(first.links[2], 1u | (0u << 30));
    EXPECT_EQ(second.links[0], 0u | (2u << 30));
    EXPECT_EQ(second.FindEdge(1, 2), 0);
    EXPECT_EQ(second.FindEdge(3, 2), 1);
    EXPECT_EQ(second.FindEdge(0, 2), AdjacentFace::kNoEdge);
    EXPECT_EQ(second.OppositeVertex(3, 1), 2u);
    EXPECT_EQ(second.OppositeVertex(0, 1), AdjacentFace::kNoLink);

    // Without index lists every triangle is (0, 1, 2): all three share every edge.
    FaceAdjacency same;
    ASSERT_TRUE(same.Init(3, nullptr, nullptr));
    EXPECT_FALSE(same.BuildLinks(false));
}

// Seeded meshes. Triangles are wound counter-clockwise seen from outside, so neighbours run along their
// shared edges in opposite directions.
struct Mesh {
    std::string name;
    Indices list;
};

// A grid of w x h cells, each cut along a random diagonal; with wrap, a closed torus.
Indices Grid(uint32_t w, uint32_t h, bool wrap, std::mt19937& random)
{
    const uint32_t columns = wrap ? w : w + 1;
    const uint32_t rows = wrap ? h : h + 1;
    const auto vertex = [&](uint32_t x, uint32_t y) { return (y % rows) * columns + (x % columns); };
    Indices list;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t a = vertex(x, y), b = vertex(x + 1, y), c = vertex(x + 1, y + 1),
                           d = vertex(x, y + 1);
            if (random() & 1)
                list.insert(list.end(), {a, b, c, a, c, d});
            else
                list.insert(list.end(), {a, b, d, b, c, d});
        }
    return list;
}

Indices Fan(uint32_t n, bool closed)
{
    Indices list;
    for (uint32_t k = 0; k < n; ++k)
        list.insert(list.end(), {0, 1 + k, closed ? 1 + (k + 1) % n : 2 + k});
    return list;
}

// The triangles of the strip 0, 1, 2, ..., n + 1 as a list.
Indices StripList(uint32_t n)
{
    Indices list;
    for (uint32_t k = 0; k < n; ++k)
        if (k % 2 == 0)
            list.insert(list.end(), {k, k + 1, k + 2});
        else
            list.insert(list.end(), {k + 1, k, k + 2});
    return list;
}

// Drops a share of the triangles, shuffles the rest, turns each to a random first vertex and renames the
// vertices; with flips, also reverses the winding of some triangles.
Indices Scramble(Indices list, std::mt19937& random, uint32_t dropPercent, uint32_t flipPercent)
{
    std::vector<Triangle> triangles;
    for (size_t k = 0; k < list.size(); k += 3)
        if (random() % 100 >= dropPercent)
            triangles.push_back({list[k], list[k + 1], list[k + 2]});
    std::shuffle(triangles.begin(), triangles.end(), random);
    const uint32_t vertexCount = *std::max_element(list.begin(), list.end()) + 1;
    Indices names(vertexCount);
    std::iota(names.begin(), names.end(), 0u);
    std::shuffle(names.begin(), names.end(), random);
    Indices out;
    for (Triangle t : triangles) {
        std::rotate(t.begin(), t.begin() + random() % 3, t.end());
        if (random() % 100 < flipPercent)
            std::swap(t[1], t[2]);
        for (uint32_t v : t)
            out.push_back(names[v]);
    }
    return out;
}

std::vector<Mesh> SeededMeshes()
{
    std::mt19937 random(20240611);
    std::vector<Mesh> meshes = {
        {"grid 8x8", Grid(8, 8, false, random)},     {"fan of 9", Fan(9, false)},
        {"closed fan of 12", Fan(12, true)},         {"strip of 40", StripList(40)},
        {"torus 50x50", Grid(50, 50, true, random)}, {"grid 40x60", Grid(40, 60, false, random)},
    };
    for (int k = 0; k < 6; ++k) {
        const uint32_t w = 3 + random() % 48, h = 3 + random() % 48;
        const bool wrap = k % 2 == 0;
        meshes.push_back(
            {"random " + std::to_string(k), Scramble(Grid(w, h, wrap, random), random, k * 5, 0)});
    }
    meshes.push_back({"flipped", Scramble(Grid(30, 30, true, random), random, 10, 15)});
    return meshes;
}

TEST(TriangleStripifier, StripsKeepEveryTriangleAndItsWinding)
{
    for (const Mesh& mesh : SeededMeshes()) {
        SCOPED_TRACE(mesh.name);
        ASSERT_LE(mesh.list.size() / 3, 5000u);
        const std::vector<Triangle> oriented = ListTriangles(mesh.list, false);
        const std::vector<Triangle> unordered = ListTriangles(mesh.list, true);

        const Indices joined = BuildStrip16(mesh.list);
        ASSERT_FALSE(joined.empty());
        EXPECT_EQ(StripTriangles(joined), oriented);

        for (int flags = 0; flags < 16; ++flags) {
            StripifierOptions options;
            options.wordOutput = flags & 1;
            options.oneSided = flags & 2;
            options.leastConnectedFirst = flags & 4;
            options.joinStrips = flags & 8;
            std::vector<Indices> strips;
            ASSERT_TRUE(RunStripifier(mesh.list, options, strips)) << flags;
            std::vector<Triangle> read;
            for (const Indices& strip : strips) {
                EXPECT_GE(strip.size(), 3u);
                AppendStripTriangles(strip.data(), static_cast<uint32_t>(strip.size()), !options.oneSided,
                                     read);
            }
            std::sort(read.begin(), read.end());
            EXPECT_EQ(read, options.oneSided ? oriented : unordered) << flags;
        }
    }
}

TEST(TriangleStripifier, ConnectedMeshesMakeLongStrips)
{
    // Strips run on across shared edges: a closed torus of 2,000 triangles needs far fewer strips than
    // triangles.
    std::mt19937 random(7);
    const Indices torus = Grid(40, 25, true, random);
    std::vector<Indices> strips;
    StripifierOptions options;
    options.oneSided = true;
    options.leastConnectedFirst = true;
    ASSERT_TRUE(RunStripifier(torus, options, strips));
    EXPECT_LT(strips.size(), torus.size() / 3 / 4);
    const Indices joined = BuildStrip16(torus);
    EXPECT_LT(joined.size(), torus.size() * 2 / 3);
}

} // namespace
