// The mesh report: a saved system's report text and statistics through the factory, the texture report,
// thousands separators and the bounded text.
#include "game_engine/render/MeshReport.h"
#include "game_engine/mesh/MeshSystem.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace meshtest;

// Adds triangles of fresh corners until the section has the vertex count (the last reuses two corners).
void AddVertices(MeshSystem& system, const char* mesh, const char* material, int count)
{
    // The two loops trade off: whole triangles of three new corners first, then one new corner at
    // a time. For 40 the first loop stops at 39 after 13 triangles and the second adds a single
    // triangle; for 100 it is 33 triangles and one more.
    int made = 0;
    float x = 0;
    for (; made + 3 <= count; made += 3, x += 1.0f) {
        const UnlitVertex a = Unlit(x, 0, 0), b = Unlit(x, 1, 0), c = Unlit(x, 0, 1);
        ASSERT_TRUE(system.AddTri(mesh, material, VertexFormat::kUnlit, &a, &b, &c));
    }
    // Corners a and b repeat those of the very first triangle, so only c is a new vertex. This
    // relies on the loop above having run at least once: a count of 1 or 2 would bring in a and b
    // as well. An ASSERT that fails here leaves only this helper, not the test that called it.
    for (; made < count; ++made, x += 1.0f) {
        const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(0, 1, 0), c = Unlit(x, 5, 5);
        ASSERT_TRUE(system.AddTri(mesh, material, VertexFormat::kUnlit, &a, &b, &c));
    }
}

TEST(MeshReportTest, ASavedSystemReportsItsLargestSectionFirstWithItsTotals)
{
    MeshWorld world;
    MeshSystem* built = world.Create("barge");
    // The smaller section goes in first, so finding "oak" ahead of "tar" below can only come from
    // sorting by size, not from the order of adding.
    AddVertices(*built, "Hull", "Tar", 40);
    AddVertices(*built, "Hull", "Oak", 100);
    ASSERT_TRUE(built->Save(false));

    MeshReport report;
    int32_t statistics[MeshReport::kWordCount] = {};
    const std::string& text = report.Build(InternedName("barge"), statistics);
    // Searching backwards from position 0 can match only at the very start, so this is a test that
    // the text begins with the line.
    EXPECT_EQ(text.rfind("MeshSystem Report For : barge\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("  MeshSystem: barge contains 1 sub-meshes.\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("    Mesh:                 hull (  1) contains   2 MeshSections PortalSpace:  14.\r\n"),
        std::string::npos)
        << text;
    const size_t oak = text.find(" oak(");
    const size_t tar = text.find(" tar(");
    ASSERT_NE(oak, std::string::npos) << text;
    ASSERT_NE(tar, std::string::npos);
    EXPECT_LT(oak, tar) << "the 100-vertex section first";
    EXPECT_NE(text.find("Vertices:  100 Type: "), std::string::npos);
    EXPECT_NE(text.find("Grand Total                        :        140 vertices.\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("Texture report"), std::string::npos) << "no texture report without textures";

    MeshSystem* system = world.Get("barge");
    // The expected memory is summed from the sections themselves, so the check holds whatever the
    // vertex size and whether a section ended up as a list or a strip. An index takes 2 bytes,
    // hence the doubled index count.
    int64_t bytes = 0, indices = 0;
    for (int32_t i = 0; i < 2; ++i) {
        const MeshSection* section = system->FindMesh(InternedName("hull"))->GetSection(i);
        bytes += section->vertexBytes + 2 * section->indexCount;
        indices += section->indexCount;
    }
    EXPECT_EQ(statistics[MeshReport::kVertices], 140);
    EXPECT_EQ(statistics[MeshReport::kIndices], indices);
    EXPECT_EQ(statistics[MeshReport::kMeshes], 1);
    // The sum holds the index bytes too, so this statistic covers vertices and indices together.
    // The total below is the same number because no texture is in this report.
    EXPECT_EQ(statistics[MeshReport::kVertexMemory], bytes);
    EXPECT_EQ(statistics[MeshReport::kTotalMemory], bytes);
    // The number stands right-aligned in ten columns: a five-character "1,234" gets five spaces
    // before it. The subtraction is unsigned, so a number longer than ten characters would wrap
    // it.
    EXPECT_NE(text.find("Grand Total Memory Vertices+Indices: " +
                        std::string(10 - MeshReport::FormatThousands(bytes).size(), ' ') +
                        MeshReport::FormatThousands(bytes)),
              std::string::npos);

    // Measuring gives the same statistics; an unknown system nothing but its name.
    EXPECT_EQ(report.Measure(InternedName("barge")).statistics[MeshReport::kVertices], 140);
    // The array still holds the barge's figures from the first Build, so the zeros checked below
    // show that a failed lookup clears the caller's statistics and does not just leave them alone.
    report.Build(InternedName("no_such_barge"), statistics);
    EXPECT_TRUE(report.GetText().empty());
    EXPECT_EQ(report.name, InternedName("no_such_barge"));
    for (int32_t word : statistics)
        EXPECT_EQ(word, 0);
}

TEST(MeshReportTest, TexturesAreCountedOncePerNameAndSummedByStage)
{
    MeshReport report;
    report.AddTextureUse({InternedName("hull_diffuse"), 0, 1, 1048576, nullptr});
    report.AddTextureUse({InternedName("hull_light"), 1, 1, 262144, nullptr});
    // The repeated name raises the use count to 2 but adds no memory: the total stays 1,048,576 +
    // 262,144 = 1,310,720. Counting it twice would give 2,359,296.
    report.AddTextureUse({InternedName("hull_diffuse"), 0, 1, 1048576, nullptr});
    ASSERT_EQ(report.GetTextureUses().size(), 2u);
    EXPECT_EQ(report.GetTextureUses()[0].uses, 2);
    report.AppendTextureReport();
    const std::string& text = report.GetText();
    EXPECT_NE(text.find("Texture report contains 2 unique textures.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Texture:       1,048,576                   hull_diffuse (   1) : Width:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Stage: 1 Used:  1 times\r\n"), std::string::npos);
    EXPECT_NE(text.find("Texture Memory Used: 1,310,720\r\n"), std::string::npos);
    EXPECT_NE(text.find("Base Textures:       1,048,576\r\n"), std::string::npos);
    EXPECT_NE(text.find("LightMaps:           262,144\r\n"), std::string::npos);
}

TEST(MeshReportTest, ThousandsAreSeparatedByCommas)
{
    // 999 and 1000 lie on either side of the first comma, 1234567 needs two of them, and -45000
    // must keep its sign in front of the digits.
    const struct {
        int64_t number;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-45000, "-45,000"}};
    for (const auto& c : cases)
        EXPECT_EQ(MeshReport::FormatThousands(c.number), c.text);
}

TEST(MeshReportTest, TheTextStopsAtItsBoundWithAMarker)
{
    MeshReport report;
    const std::string line(MeshReport::kLineCapacity + 100, 'x');
    // The round limit ends the loop even if the cut never comes, in which case the assertion after
    // it fails instead of the test hanging. It is high enough as long as each stored line keeps
    // about 2000 characters.
    for (size_t i = 0; i < MeshReport::kTextCapacity / 2000 + 10 && !report.IsCut(); ++i)
        report.Append("%s", line.c_str());
    ASSERT_TRUE(report.IsCut());
    const std::string& text = report.GetText();
    EXPECT_LE(text.size(), MeshReport::kTextCapacity);
    EXPECT_EQ(text.substr(text.size() - std::string(MeshReport::kCutMarker).size()), MeshReport::kCutMarker);
    const size_t size = text.size();
    report.Append("more\r\n");
    EXPECT_EQ(report.GetText().size(), size);
    // Without the marker, the text must be a whole number of lines of kLineCapacity - 1
    // characters, the last place of the buffer going to the terminating zero. So a line that no
    // longer fits is left out whole, never split.
    EXPECT_EQ((size - std::string(MeshReport::kCutMarker).size()) % (MeshReport::kLineCapacity - 1), 0u)
        << "each line is cut at the line buffer";
}

} // namespace
