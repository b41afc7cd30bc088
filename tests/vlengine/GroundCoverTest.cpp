// The ground cover on compiled resources from our own writer and a "distribution.lst" read through the file
// database: the flora names that grow nothing, the defaults, the property rules, the distributions and the
// picks.
#include "vlengine/GroundCover.h"
#include "FloraTestKit.h"
#include "WorldLoadFakes.h"
#include "testkit/AdbWriter.h"
#include "utils/FileBuffer.h"
#include "utils/ResourceDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

using worldtest::FakeWorldEngine;
using worldtest::WorldLog;

namespace {

std::unique_ptr<ResourceDatabase> Compiled(const testkit::AdbWriter& writer)
{
    const std::vector<uint8_t> body = writer.Body();
    testkit::TempDir dir;
    const std::string path = dir.File("groundcover.adb");
    EXPECT_TRUE(writer.Write(path));
    const std::string bytes = dir.Read("groundcover.adb");
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    FileBuffer file(InternedName("groundcover.adb"), std::move(data), uint32_t(bytes.size()), true);
    return std::make_unique<ResourceDatabase>(InternedName("groundcover"), file);
}

class GroundCoverTest : public ::testing::Test {
protected:
    GroundCover& Make(const std::string& distribution = "")
    {
        files.Add("distribution.lst", distribution);
        database = Compiled(writer);
        cover = std::make_unique<GroundCover>(&engine, database.get());
        return *cover;
    }

    testkit::DiskFileDatabase files;
    WorldLog log;
    FakeWorldEngine engine{log};
    testkit::AdbWriter writer;
    std::unique_ptr<ResourceDatabase> database;
    std::unique_ptr<GroundCover> cover;
};

TEST_F(GroundCoverTest, GroundWithoutFloraGivesNoneAndUnknownNamesGetTheDefaults)
{
    GroundCover& ground = Make();
    for (const char* none : {"null", "base", "ROAD", "LakeBed"})
        EXPECT_EQ(ground.GetFlora(InternedName(none)), nullptr) << none;
    FloraDefinition* flora = ground.GetFlora(InternedName("unheard"));
    ASSERT_NE(flora, nullptr);
    EXPECT_EQ(ground.GetFlora(InternedName("unheard")), flora);
    EXPECT_STREQ(flora->materialName.Text(), "jgrass18");
    EXPECT_STREQ(flora->detailMaterialName.Text(), "desertcover");
    EXPECT_EQ(flora->cellCount, 4);
    EXPECT_EQ(flora->cellTable[17], 1);
    EXPECT_EQ(flora->cellTable[255], 15);
    EXPECT_FLOAT_EQ(flora->cellU[1], 0.505f);
    EXPECT_FLOAT_EQ(flora->cellV[2], 0.505f);
    EXPECT_FLOAT_EQ(flora->density.Base(), 200.0f);
    EXPECT_FLOAT_EQ(flora->density.Maximum(), 200.0f);
    EXPECT_FLOAT_EQ(flora->width[3].Base(), 0.8f);
    EXPECT_EQ(flora->meshCount, 0);
}

TEST_F(GroundCoverTest, PropertiesSetTheCellsAndListsOfTheWrongLengthAreIgnored)
{
    writer
        .Section("tall")

        .Line("add_property tall cellcount 2")
        .Line("add_property tall texture tallgrass")
        .Line("add_property tall density 50")
        .Line("add_property tall distribution 50 25")
        .Line("add_property tall width 1.5 2.5")
        .Line("add_property tall height 1 2 3")
        .Line("add_property tall cross 0 1");
    writer.Section("single").Line("add_property single cellcount 1");
    writer.Section("huge").Line("add_property huge cellcount 40");
    writer.Section("bare").Line("add_property bare cellcount 0");
    GroundCover& ground = Make();

    FloraDefinition* tall = ground.GetFlora(InternedName("tall"));
    EXPECT_STREQ(tall->materialName.Text(), "tallgrass");
    EXPECT_FLOAT_EQ(tall->density.Base(), 50.0f);
    // 50 % and 25 % of 256 entries: 128 of cell 0, 64 of cell 1, the rest cell 0.
    EXPECT_EQ(std::count(tall->cellTable, tall->cellTable + 128, 0), 128);
    EXPECT_EQ(std::count(tall->cellTable + 128, tall->cellTable + 192, 1), 64);
    EXPECT_EQ(std::count(tall->cellTable + 192, tall->cellTable + 256, 0), 64);
    EXPECT_FLOAT_EQ(tall->width[1].Base(), 2.5f);
    EXPECT_FLOAT_EQ(tall->height[0].Base(), 0.8f); // three heights for two cells
    EXPECT_EQ(tall->cross[0], 0);
    EXPECT_EQ(tall->cross[1], 1);

    FloraDefinition* single = ground.GetFlora(InternedName("single"));
    EXPECT_STREQ(single->materialName.Text(), "single"); // no texture: the flora's own name
    EXPECT_FLOAT_EQ(single->cellWidth, 1.0f);
    EXPECT_FLOAT_EQ(single->cellU[1], 0.0f);

    EXPECT_EQ(ground.GetFlora(InternedName("huge"))->cellCount, 16);
    // No cells and no "distribution": the whole table is cell 0.
    FloraDefinition* bare = ground.GetFlora(InternedName("bare"));
    EXPECT_EQ(std::count(bare->cellTable, bare->cellTable + 256, 0), 256);
}

TEST_F(GroundCoverTest, DetailMeshesNeedExactlyTwoValuesAndPickWithTheSeed)
{
    engine.AddMesh("rock_a");
    writer
        .Section("stony")

        .Line("add_property stony detail_mesh stonemat 4")
        .Line("add_property stony mesh1 rock_a 2 3")
        .Line("add_property stony mesh2 rock_b 1 1 2")
        .Line("add_property stony mesh3 rock_c")
        .Line("add_property stony mesh5 rock_e 1 1");
    writer
        .Section("odd")

        .Line("add_property odd detail_mesh stonemat 4 9")
        .Line("add_property odd mesh1 rock_a 2 3");
    GroundCover& ground = Make();

    FloraDefinition* stony = ground.GetFlora(InternedName("stony"));
    EXPECT_STREQ(stony->detailMaterialName.Text(), "stonemat");
    EXPECT_FLOAT_EQ(stony->meshDensity.Base(), 4.0f);
    EXPECT_EQ(stony->meshCount, 3); // mesh4 is missing: mesh5 is not read
    EXPECT_EQ(stony->meshLighting[1], 2);
    EXPECT_EQ(stony->meshes[2], nullptr);
    EXPECT_EQ(stony->meshes[0], ground.MeshCache().Get(InternedName("rock_a")));

    // One step from seed 0 gives 38: mesh 38 % 3 = 2; the next gives mesh 0 at scale 2, height 3 * 2.
    uint32_t seed = 0;
    FloraMeshPick pick;
    ASSERT_TRUE(stony->PickMesh(seed, pick));
    EXPECT_EQ(seed, 2531011u);
    EXPECT_EQ(pick.mesh, nullptr);
    seed = 3;
    ASSERT_TRUE(stony->PickMesh(seed, pick));
    EXPECT_EQ((seed >> 16 & 0x7fff) % 3, 0u);
    EXPECT_EQ(pick.mesh, stony->meshes[0]);
    EXPECT_FLOAT_EQ(pick.scale, 2.0f);
    EXPECT_FLOAT_EQ(pick.height, 6.0f);

    FloraDefinition* odd = ground.GetFlora(InternedName("odd"));
    EXPECT_EQ(odd->meshCount, 0);
    EXPECT_STREQ(odd->detailMaterialName.Text(), "desertcover");
    EXPECT_FALSE(odd->PickMesh(seed, pick));
}

TEST_F(GroundCoverTest, DistributionScriptNormalisesTheWeightsAndIgnoresMalformedLines)
{
    GroundCover& ground = Make("df_flora early 5\n"
                               "df_begin grass\n"
                               "df_flora a 1\n"
                               "df_flora b 1\n"
                               "df_flora c 2\n"
                               "df_flora d\n"
                               "df_mesh m 3\n"
                               "df_end\n"
                               "df_mesh late 1\n"
                               "df_begin sand\n"
                               "df_end\n");
    const FloraDistribution* grass = ground.FindDistribution(InternedName("grass"));
    ASSERT_NE(grass, nullptr);
    ASSERT_EQ(grass->flora.size(), 3u);
    const int32_t ranges[3][2] = {{0, 64}, {64, 128}, {128, 256}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(grass->flora[i].low, ranges[i][0]) << i;
        EXPECT_EQ(grass->flora[i].high, ranges[i][1]) << i;
    }
    ASSERT_EQ(grass->meshes.size(), 1u);
    EXPECT_EQ(grass->meshes[0].high, 256);
    EXPECT_TRUE(ground.FindDistribution(InternedName("sand"))->flora.empty());

    // c = 256 (noise 0.5) and c = -1 lie outside every range.
    EXPECT_STREQ(FloraDistribution::Pick(grass->flora, 255).Text(), "c");
    EXPECT_STREQ(FloraDistribution::Pick(grass->flora, 256).Text(), "null");
    EXPECT_STREQ(FloraDistribution::Pick(grass->flora, -1).Text(), "null");
}

TEST_F(GroundCoverTest, PicksFollowTheNoiseOverCellsAndNeedADistribution)
{
    GroundCover& ground = Make("df_begin grass\ndf_flora a 1\ndf_flora b 1\ndf_end\n"
                               "df_begin sand\ndf_mesh stones 1\ndf_end\n");
    EXPECT_STREQ(ground.PickFlora(InternedName("rock"), 1, 1).Text(), "null");
    EXPECT_STREQ(ground.PickFlora(InternedName("sand"), 1, 1).Text(), "null");
    EXPECT_STREQ(ground.PickMeshFlora(InternedName("sand"), 1, 1).Text(), "stones");
    // Neighbouring cells mostly agree (patches); far cells reach both flora.
    int agree = 0;
    std::set<std::string> seen;
    for (int32_t x = 0; x < 400; ++x) {
        const std::string here = ground.PickFlora(InternedName("grass"), x * 10, 7).Text();
        EXPECT_EQ(here, ground.PickFlora(InternedName("grass"), x * 10, 7).Text());
        agree += here == ground.PickFlora(InternedName("grass"), x * 10 + 1, 7).Text();
        seen.insert(here);
    }
    EXPECT_GT(agree, 280);
    EXPECT_TRUE(seen.count("a") && seen.count("b"));
}

} // namespace
