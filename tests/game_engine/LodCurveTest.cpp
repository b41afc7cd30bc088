// Tests of level-of-detail curves: tables built from distances, level choice at the edges, the forced level,
// and curves from the compiled list.
#include "game_engine/mesh/LodCurve.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/render/RenderCore.h"

#include "KeywordListFiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Builds a curve the way the list command does: word 0 is the command name, so the distances start
// at word 1. An empty list leaves just that name, which is how the case without distances is made.
LodCurve Curve(std::vector<const char*> distances)
{
    std::vector<const char*> words{"lod_curve"};
    words.insert(words.end(), distances.begin(), distances.end());
    LodCurve curve(InternedName("curve"));
    curve.Build(int(words.size()), words.data());
    return curve;
}

TEST(LodCurveTest, DistancesBecomeLevels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<const char*> distances;
        float at;
        int32_t level;
    };
    // The level is the index of the first distance that lies beyond the queried one, looked up in
    // a table that ends at the largest distance. In 10 20 30 40, 15 is past 10 but not 20, so
    // level 1. Farther queries, infinity included, use the last entry; negative ones and NaN use
    // the first. In 30 10 20 the leading 30 hides the others. A word that is no number counts as
    // 0, and distances of 0 or less are passed from the start, so the level equals their count.
    const Case cases[] = {
        {{"10", "20", "30", "40"}, 5.0f, 0},
        {{"10", "20", "30", "40"}, 15.0f, 1},
        {{"10", "20", "30", "40"}, 35.0f, 3},
        {{"10", "20", "30", "40"}, 1000.0f, 3},
        {{"10", "20", "30", "40"}, inf, 3},
        {{"10", "20", "30", "40"}, -5.0f, 0},
        {{"10", "20", "30", "40"}, nan, 0},
        {{"30", "10", "20"}, 29.0f, 0},
        {{"30", "10", "20"}, 1e6f, 0},
        {{"2048"}, 0.0f, 0},
        {{"2048"}, 1e9f, 0},
        {{"abc", "20"}, 5.0f, 1},
        {{"0"}, 0.0f, 1},
        {{"0"}, 50.0f, 1},
        {{"-5", "0"}, nan, 2},
        {{"-5", "0"}, -1.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Curve(c.distances).GetLevel(c.at), c.level) << c.distances.front() << " at " << c.at;

    const LodCurve defaults = Curve({"10", "20", "30", "40"});
    // 256 entries over a range of 40 make 6.4 entries per unit. The distance 10 falls at entry 64,
    // the first of level 1, and 30 at entry 192, the first of level 3.
    EXPECT_EQ(defaults.scale, 6.4f);
    EXPECT_EQ(defaults.levels[63], 0);
    EXPECT_EQ(defaults.levels[64], 1);
    EXPECT_EQ(defaults.levels[191], 2);
    EXPECT_EQ(defaults.levels[192], 3);
    // The range is the largest distance, wherever it stands in the list.
    EXPECT_EQ(Curve({"30", "10", "20"}).range, 30.0f);

    // With no distances to build from, the curve keeps its initial range and table.
    const LodCurve unbuilt = Curve({});
    EXPECT_EQ(unbuilt.range, 500.0f);
    EXPECT_EQ(unbuilt.levels[255], 3);
}

TEST(LodCurveTest, TheForcedLevelWinsWhileTheRendererForcesIt)
{
    RenderCore core;
    const LodCurve curve = Curve({"10", "20"});
    // The forced level lies past the two levels of this curve and is returned as it is, without a
    // clamp. Setting the number alone has no effect until the flag is set on the renderer, which
    // the curve finds without being handed it.
    core.forcedLevel = 7;
    EXPECT_EQ(curve.GetLevel(100.0f), 1);
    core.SetRenderFlags(RenderCore::kForcedLod);
    EXPECT_EQ(curve.GetLevel(100.0f), 7);
    EXPECT_EQ(curve.GetLevel(0.0f), 7);
}

TEST(LodCurveTest, CurvesComeFromTheListOrFallBack)
{
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    // Four sections: one with distances, one without, one with no name and one with a word too
    // many.
    files.Compile("lodcurve", "lod_begin",
                  "lod_begin tank\nlod_curve 5 50\n"
                  "lod_begin plain\n"
                  "lod_begin\nlod_curve 1\n"
                  "lod_begin broken extra\nlod_curve 2\n");
    LodCurveFactory factory;

    // Names are matched without regard to case. The second argument says whether a missing curve
    // may be made; for a known one it makes no difference.
    LodCurve* tank = factory.GetLodCurve(InternedName("TANK"), false);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->range, 50.0f);
    EXPECT_EQ(tank->GetLevel(4.0f), 0);
    // 50 units over 256 entries give 5.12 per unit: 4 falls at entry 20 and 6 at entry 30, on
    // either side of the change at 5.
    EXPECT_EQ(tank->GetLevel(6.0f), 1);
    EXPECT_EQ(factory.GetLodCurve(InternedName("tank"), true), tank);

    // A section without "lod_curve" gives the default distances; a malformed header adds nothing.
    LodCurve* plain = factory.GetLodCurve(InternedName("plain"), false);
    ASSERT_NE(plain, nullptr);
    // This also shows that the "lod_curve 1" after the nameless header did not land on the section
    // before it.
    EXPECT_EQ(plain->range, 40.0f);
    EXPECT_EQ(plain->GetLevel(35.0f), 3);

    // Without permission to make one, an unknown name gives null. With it, the new curve has a
    // single distance of 2048, so it stays at level 0.
    EXPECT_EQ(factory.GetLodCurve(InternedName("building"), false), nullptr);
    LodCurve* building = factory.GetLodCurve(InternedName("building"), true);
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->range, 2048.0f);
    EXPECT_EQ(building->GetLevel(2000.0f), 0);

    // "lod_begin" of a known curve selects it without resetting it; the next "lod_curve" replaces the table.
    parser.ExecuteText("lod_begin tank");
    EXPECT_EQ(tank->range, 50.0f);
    // The selection outlives the call that made it, so this command, run on its own, still reaches
    // tank.
    parser.ExecuteText("lod_curve 8");
    EXPECT_EQ(tank->range, 8.0f);
    parser.ExecuteText("lod_curve");
    EXPECT_EQ(tank->range, 8.0f) << "without distances";
}

} // namespace
