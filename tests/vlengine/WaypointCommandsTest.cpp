// Waypoints through the console commands and the squad code's calls, on a recording engine: flags, colours
// and effects by the command words, the number icons' cycle, releasing, and the fade with distance.
#include "vlengine/WaypointCommands.h"

#include "WorldLoadFakes.h"
#include "utils/CommandParser.h"

#include <gtest/gtest.h>

using worldtest::FakeWorldEngine;
using worldtest::WorldLog;

namespace {

// Members are built from top to bottom and destroyed in reverse. The engine is built on the log
// and the waypoints on the engine, so each has to be declared before its user.
class WaypointTest : public ::testing::Test {
protected:
    // The line is passed as the argument of a "%s" format, so a percent sign in it would be taken
    // as plain text.
    void Run(const char* line) { CommandParser::Global()->Execute("%s", line); }
    // Moves the number's bits, 6 to 10 (mask 0x7C0), down to 0 to 4, so flags of 0x80 give 2. A
    // missing waypoint gives -1, which no masked value can equal.
    int NumberBit(const char* name)
    {
        const Waypoint* w = waypoints.Find(InternedName(name));
        return w == nullptr ? -1 : (w->flags >> 6) & 0x1F;
    }

    CommandParser parser;
    WorldLog log;
    FakeWorldEngine engine{log};
    WaypointCommands waypoints{&engine};
};

TEST_F(WaypointTest, CommandWordsChooseEmpireModelColourAndHeight)
{
    // Camera and ground have different heights, so a waypoint's z tells which one was used: 12
    // from the ground, or 55 from the camera for the case with the word inside.
    engine.camera = {100.0f, 200.0f, 55.0f};
    engine.hasGround = true;
    engine.groundHeight = 12.0f;
    struct Case {
        const char* line;
        const char* name;
        int32_t flagsWithoutNumber;
        uint32_t colour;
        const char* farEffect; // null: none
        const char* model;
        const char* swap;
        float z;
    };
    // Without an empire word the result is nc, and VS in capitals gives the same, since case
    // matters. The word squad adds 0x8 and changes the model; help adds 0x10 but keeps the
    // personal model; inside adds 0x20 and leaves out the far effect.
    const Case cases[] = {
        {"wc_create a1", "a1", 0x1, 0x0000A0, "waypoint_personal_far_nc", "ef_waypoint_personal", "nc",
         12.0f},
        {"wc_create a2 vs squad", "a2", 0x2 | 0x8, 0x1B0035, "waypoint_personal_far_vs", "ef_waypoint_squad",
         "vs", 12.0f},
        {"wc_create a3 VS", "a3", 0x1, 0x0000A0, "waypoint_personal_far_nc", "ef_waypoint_personal", "nc",
         12.0f},
        {"wc_create a4 tr help", "a4", 0x4 | 0x10, 0x00FECA, "waypoint_personal_far_tr",
         "ef_waypoint_personal", "tr", 12.0f},
        {"wc_create a5 nc inside", "a5", 0x1 | 0x20, 0x0000A0, nullptr, "ef_waypoint_personal", "nc", 55.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Waypoints of earlier cases stay in place, so each case needs its own name, and the log
        // is emptied to count only this command's calls.
        log.lines.clear();
        Run(c.line);
        const Waypoint* w = waypoints.Find(InternedName(c.name));
        ASSERT_NE(w, nullptr);
        // The number bits depend on how far the cycle has come, so they are masked out here.
        EXPECT_EQ(w->flags & ~0x7C0, c.flagsWithoutNumber);
        EXPECT_EQ(w->colour, c.colour);
        EXPECT_FLOAT_EQ(w->position.z, c.z);
        EXPECT_EQ(log.Count("CreateEffect"), c.farEffect ? 1u : 0u);
        if (c.farEffect) {
            EXPECT_TRUE(log.Has(std::string("CreateEffect ") + c.farEffect + " 2"));
        }
        EXPECT_TRUE(log.Has(std::string("CreateMeshSequence ") + c.model));
        EXPECT_TRUE(log.Has(std::string("SetSwapPackage ") + c.swap));
        EXPECT_TRUE(log.Has("TriggerAnimation idle 1"));
    }
}

TEST_F(WaypointTest, NumbersCycleOneToFiveAndBareCommandDoesNotAdvance)
{
    Run("wc_create n0");
    // The start of the cycle is read from n0 rather than assumed, and the later numbers are
    // checked relative to it.
    const int first = NumberBit("n0");
    Run("wc_create");
    Run("wc_create n0"); // a duplicate still advances the counter
    EXPECT_EQ(waypoints.Count(), 1u);
    for (const char* name : {"n2", "n3", "n4", "n5"})
        Run((std::string("wc_create ") + name).c_str());
    // n0 took number k, the refused duplicate k+1, then n2..n5 k+2..k+5: n5 is back at n0's number.
    int k = 0;
    // Turns n0's bit into its index k, which needs exactly one bit set in first. If first is 4, k
    // is 2: n2 gets 1 << (4 % 5) = 16, n3 and n4 get 1 and 2, and n5 gets 4 again.
    while ((1 << k) != first)
        ++k;
    EXPECT_EQ(NumberBit("n2"), 1 << ((k + 2) % 5));
    EXPECT_EQ(NumberBit("n5"), 1 << ((k + 5) % 5));
    EXPECT_EQ(NumberBit("n5"), first);
}

TEST_F(WaypointTest, RemoveNeedsExactlyTwoWordsAndReleasesEverything)
{
    Run("wc_create r1");
    log.lines.clear();
    // The command's own name counts as a word, so this line has three and must leave r1 alone.
    Run("wc_remove r1 extra");
    EXPECT_TRUE(waypoints.HasWaypoint(InternedName("r1")));
    Run("wc_remove r1");
    EXPECT_FALSE(waypoints.HasWaypoint(InternedName("r1")));
    // The whole log is compared, so the order is fixed as well: the animation system goes before
    // the mesh sequence it belongs to.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ReleaseEffect waypoint_personal_far_nc",
                                                   "ReleaseAnimationSystem anim_ef_waypoint_personal",
                                                   "ReleaseMeshSequence seq_ef_waypoint_personal"}));
    EXPECT_FALSE(waypoints.RemoveWaypoint(InternedName("r1")));
}

TEST_F(WaypointTest, DecalBitEndsDecalsOnlyWithADecalName)
{
    // Of the three waypoints, d1 has the bit but no decal name, d2 has both and d3 has the name
    // without the bit. Only d2 ends decals, and at the decal's position (7, 8, 9), not at its own
    // (1, 2, 3).
    const InternedName decal("decal_marker");
    waypoints.AddWaypoint(InternedName("d1"), {1, 2, 3}, Waypoint::kInside | Waypoint::kEndsDecals, 0);
    waypoints.AddWaypoint(InternedName("d2"), {1, 2, 3}, Waypoint::kInside | Waypoint::kEndsDecals, 0, decal,
                          {7, 8, 9});
    waypoints.AddWaypoint(InternedName("d3"), {1, 2, 3}, Waypoint::kInside, 0, decal, {7, 8, 9});
    log.lines.clear();
    waypoints.RemoveAll();
    EXPECT_EQ(log.Starting("EndDecalsAt"), (std::vector<std::string>{"EndDecalsAt decal_marker 7 8 9"}));
    EXPECT_EQ(waypoints.Count(), 0u);
}

TEST_F(WaypointTest, FadeByHorizontalDistance)
{
    waypoints.AddWaypoint(InternedName("f"), {0, 0, 0}, Waypoint::kCreatorColour, 0x123456);
    struct Case {
        Vector3d eye;
        std::vector<std::string> expected;
    };
    // The far effect's alpha grows as 255 * distance / 150 while the marker's shrinks from 255,
    // and each lands in the top byte of the colour. At 0 the far effect is still set, with alpha
    // 0; at 150 the marker is not drawn at all.
    const Case cases[] = {
        // 75 units: round(127.5) = 128 for the far effect, 127 for the marker; height does not count.
        {{75, 0, 900},
         {"SetModulateColor waypoint_personal_far_nc 80123456", "SetGlobalAlpha waypoint_personal_far_nc 128",
          "SetTfactor seq_ef_waypoint_personal 7f123456", "RenderMeshSequence seq_ef_waypoint_personal"}},
        {{0, 0, 0},
         {"SetModulateColor waypoint_personal_far_nc 00123456", "SetGlobalAlpha waypoint_personal_far_nc 0",
          "SetTfactor seq_ef_waypoint_personal ff123456", "RenderMeshSequence seq_ef_waypoint_personal"}},
        {{0, 150, 0},
         {"SetModulateColor waypoint_personal_far_nc ff123456",
          "SetGlobalAlpha waypoint_personal_far_nc 255"}},
    };
    for (const Case& c : cases) {
        engine.camera = c.eye;
        log.lines.clear();
        waypoints.UpdateAll(0.016f);
        std::vector<std::string> drawn;
        // Calls for the number icon are left out by their prefix, as rfind with position 0 matches
        // only at the start of a line.
        for (const std::string& line : log.lines)
            if (line.rfind("ProjectToScreen", 0) != 0 && line.rfind("DrawScreenQuad", 0) != 0)
                drawn.push_back(line);
        EXPECT_EQ(drawn, c.expected) << c.eye.x << " " << c.eye.y;
    }
}

TEST_F(WaypointTest, NumberIconDrawsA32PixelQuadAboveTheWaypoint)
{
    // The number bits of 0x80 are 2, the second in the cycle, hence the texture two in the quad
    // below.
    waypoints.AddWaypoint(InternedName("i"), {10, 20, 30}, Waypoint::kInside | 0x80, 0);
    engine.camera = {1000, 0, 0};
    log.lines.clear();
    waypoints.UpdateAll(0.016f);
    // The projected point lies 400 above the waypoint's z of 30, here with the camera about 990
    // units away.
    EXPECT_EQ(log.Starting("ProjectToScreen"), (std::vector<std::string>{"ProjectToScreen 10 20 430"}));
    // The corners span 84 to 116 and 34 to 66, a square of 32 centred on (100, 50).
    EXPECT_EQ(log.Starting("DrawScreenQuad"),
              (std::vector<std::string>{"DrawScreenQuad two 84 34 116 34 116 66 84 66"}));
    // A point that does not project onto the screen must leave no quad behind.
    engine.onScreen = false;
    log.lines.clear();
    waypoints.UpdateAll(0.016f);
    EXPECT_EQ(log.Count("DrawScreenQuad"), 0u);
}

TEST_F(WaypointTest, WithoutAMarkerModelOnlyTheFarEffectIsKept)
{
    engine.sequencesExist = false;
    // A missing model does not make the call fail. The flags lack kInside, so the far effect is
    // still created.
    EXPECT_TRUE(waypoints.AddWaypoint(InternedName("m"), {0, 0, 0}, 0, 0));
    const Waypoint* w = waypoints.Find(InternedName("m"));
    EXPECT_NE(w->farEffect, nullptr);
    EXPECT_EQ(w->marker, nullptr);
    EXPECT_EQ(log.Count("CreateAnimationSystem"), 0u);
    // The waypoint without a marker still occupies its name, so a second one is refused.
    EXPECT_FALSE(waypoints.AddWaypoint(InternedName("m"), {0, 0, 0}, 0, 0));
}

} // namespace
