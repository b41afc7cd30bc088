// Building paths from the parts of building meshes (through a recording world engine): point counts, the
// tech plant's last point, numbering across buildings, the listing, and both walks of the cursor with its
// turn limits.
#include "vlclient/game/BuildingPathManager.h"

#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/model/Building.h"
#include "testkit/RecordingWorldEngine.h"
#include "testkit/TempDir.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "utils/SinCosTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct PathFixture : ::testing::Test {
    PathFixture() { BuildSinCosTables(); }

    // A definition with two paths of points "<prefix>_0i_00h".
    std::unique_ptr<BuildingProperties> Definition(const char* name)
    {
        auto definition = std::make_unique<BuildingProperties>();
        definition->SetIdentity(nullptr, InternedName(name), 0);
        definition->numpaths = 2;
        definition->substringforpath = InternedName("pt");
        return definition;
    }
    // Path 1 has points 1 to 4 along x, path 2 points 1 to 3 along y, in the mesh's own space.
    void AddParts(EngineHandle* mesh)
    {
        for (int h = 1; h <= 4; ++h)
            engine.AddPart(mesh, "pt_01_00" + std::to_string(h), {float(h), 0.0f, 0.0f});
        for (int h = 1; h <= 3; ++h)
            engine.AddPart(mesh, "pt_02_00" + std::to_string(h), {0.0f, float(h), 1.0f});
    }

    testkit::RecordingWorldEngine engine;
    BuildingPathManager paths;
    EngineHandle* meshA = reinterpret_cast<EngineHandle*>(0x1000);
    EngineHandle* meshB = reinterpret_cast<EngineHandle*>(0x2000);
};

TEST_F(PathFixture, PathsAreNumberedAcrossBuildingsAndLoseTheirLastPointUnlessATechPlant)
{
    auto plain = Definition("bunker_lg");
    auto plant = Definition("tech_plant");
    AddParts(meshA);
    AddParts(meshB);
    Building first(plain.get(), 11);
    first.mPosition = {100.0f, 200.0f, 10.0f};
    first.mOrientation = {0, 0, 4096}; // a quarter turn about z
    Building second(plant.get(), 12);
    Building noMesh(plain.get(), 13);
    testkit::TempDir dir;
    paths.ExtractPaths(
        {{&first, plain.get(), meshA}, {&noMesh, plain.get(), nullptr}, {&second, plant.get(), meshB}},
        engine, dir.File("path.txt"));

    ASSERT_EQ(paths.GetPathCount(), 4);
    EXPECT_EQ(paths.GetPointCount(0), 3);
    EXPECT_EQ(paths.GetPointCount(1), 2);
    EXPECT_EQ(paths.GetPointCount(2), 4);
    EXPECT_EQ(paths.GetPointCount(3), 3);
    EXPECT_EQ(first.GetPathIndices(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(second.GetPathIndices(), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(noMesh.GetPathIndices().empty());
    EXPECT_EQ(dir.Read("path.txt"), "Path #  0, bldg #   11\nPath #  1, bldg #   11\n"
                                    "Path #  2, bldg #   12\nPath #  3, bldg #   12\n");

    // The first building's points are turned a quarter about z and moved to its position.
    Vector3d point;
    ASSERT_TRUE(paths.GetPoint(0, 1, point));
    EXPECT_NEAR(point.x, 100.0f, 1e-3f);
    EXPECT_NEAR(std::abs(point.y - 200.0f), 2.0f, 1e-3f);
    EXPECT_NEAR(point.z, 10.0f, 1e-3f);

    // A second extraction starts the numbering again.
    paths.ExtractPaths({{&second, plant.get(), meshB}}, engine, "");
    EXPECT_EQ(paths.GetPathCount(), 2);
}

TEST_F(PathFixture, NearestPathByEitherEndSkipsTheExcludedOne)
{
    auto plant = Definition("tech_plant");
    AddParts(meshA);
    Building building(plant.get(), 1);
    paths.ExtractPaths({{&building, plant.get(), meshA}}, engine, "");
    float distance = 0.0f;
    EXPECT_EQ(paths.FindNearestPath(true, {1.0f, 0.0f, 0.0f}, distance, -1), 0);
    EXPECT_EQ(distance, 0.0f);
    EXPECT_EQ(paths.FindNearestPath(false, {0.0f, 3.0f, 1.0f}, distance, -1), 1);
    EXPECT_EQ(paths.FindNearestPath(true, {1.0f, 0.0f, 0.0f}, distance, 0), 1);
    EXPECT_EQ(paths.FindNearestPath(true, {1.0f, 0.0f, 0.0f}, distance, 0), 1);
    EXPECT_EQ(paths.GetPointCount(7), 0);
    Vector3d out{9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(paths.GetFirstPoint(2, out));
    EXPECT_FALSE(paths.GetPoint(0, 4, out));
    EXPECT_FALSE(paths.BeginPath(2, true));
}

// Steps from each point the cursor steers to until the walk ends; returns the points visited in order.
std::vector<int> Walk(BuildingPathManager& paths, int32_t index, bool forward)
{
    std::vector<int> visited;
    EXPECT_TRUE(paths.BeginPath(index, forward));
    Vector3d position{50.0f, 50.0f, 0.0f};
    const int32_t angles[3] = {0, 0, 0};
    for (int step = 0; step < 20; ++step) {
        int32_t out[3];
        if (paths.Step(position, angles, 16384, 0.01f, out, 0.0f))
            return visited;
        int32_t path = 0;
        bool isForward = false;
        int32_t current = 0;
        int32_t next = 0;
        paths.GetCursor(path, isForward, current, next);
        // Move onto the point being approached.
        const int32_t target = visited.empty() && forward ? current : next;
        Vector3d point;
        paths.GetPoint(index, target, point);
        if (visited.empty() || visited.back() != target)
            visited.push_back(target);
        position = point;
    }
    ADD_FAILURE() << "the walk did not end";
    return visited;
}

TEST_F(PathFixture, ForwardAndBackwardWalksEndAtTheirLastPoint)
{
    auto plant = Definition("bunker_sm");
    AddParts(meshA); // path 0: points 1, 2 and 3 along x after the last is dropped
    Building building(plant.get(), 1);
    paths.ExtractPaths({{&building, plant.get(), meshA}}, engine, "");
    EXPECT_EQ(Walk(paths, 0, true), (std::vector<int>{0, 1, 2}));
    int32_t path = 0;
    bool forward = false;
    int32_t current = 0;
    int32_t next = 0;
    paths.GetCursor(path, forward, current, next);
    EXPECT_EQ(path, -1);
    EXPECT_EQ(Walk(paths, 0, false), (std::vector<int>{1, 0}));
}

TEST_F(PathFixture, TurnsWrapAroundAndAreLimited)
{
    auto plant = Definition("tech_plant");
    AddParts(meshA);
    Building building(plant.get(), 1);
    paths.ExtractPaths({{&building, plant.get(), meshA}}, engine, "");
    ASSERT_TRUE(paths.BeginPath(0, true));
    // Point 0 is at (1, 0, 0): seen from (0, 0.1483, 0) its heading is 16000, just short of a full turn.
    const Vector3d position{0.0f, 0.148336f, 0.0f};
    struct Case {
        int32_t current;
        int32_t limit;
        int32_t turn;
    } cases[] = {{100, 16384, -484}, {100, 300, -300}, {16300, 16384, -300}, {15900, 16384, 100}};
    for (const Case& c : cases) {
        const int32_t angles[3] = {0, 0, c.current};
        int32_t out[3] = {7, 7, 7};
        EXPECT_FALSE(paths.Step(position, angles, c.limit, 0.0f, out, 0.0f));
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[1], 0);
        EXPECT_NEAR(out[2], c.turn, 1) << c.current;
    }
    EXPECT_FLOAT_EQ(paths.GetProgress(), 0.0f);
}

// The program's object host answers a vehicle's exit path from the zone's paths: the nearest by its first
// point, its start, steps with their turn toward the next point (left positive), the last segment and the end.
TEST_F(PathFixture, TheProgramsHostLeadsAVehicleAlongTheZonesPath)
{
    auto plain = Definition("bunker_lg");
    AddParts(meshA);
    Building building(plain.get(), 11);
    BuildingPathManager& zone = BuildingPathManager::Instance();
    zone.ExtractPaths({{&building, plain.get(), meshA}}, engine, "");
    ClientObjectHost& host = ClientObjectHost::Get();
    float distanceSquared = 0.0f;
    // Path 0 runs 1, 2, 3 along x; path 1 (1, 2 along y) starts nearer to (0, 1.2).
    EXPECT_EQ(host.FindNearestBuildingPath({0.0f, 1.2f, 1.0f}, distanceSquared), 1);
    EXPECT_NEAR(distanceSquared, 0.04f, 1e-5f);
    EXPECT_TRUE(host.StepBuildingPath(0, {}, {}, 4096).ended) << "not started";
    ASSERT_TRUE(host.BeginBuildingPath(0));
    EXPECT_FALSE(host.BeginBuildingPath(7));
    ASSERT_TRUE(host.BeginBuildingPath(0));
    // Standing at each point in turn walks the path: the turn stays within the look-ahead, the last segment
    // is told, and the last point ends it.
    Vector3d end;
    ASSERT_TRUE(zone.GetLastPoint(0, end));
    std::vector<bool> last;
    bool ended = false;
    for (int32_t i = 0; i < zone.GetPointCount(0) && !ended; ++i) {
        Vector3d at;
        ASSERT_TRUE(zone.GetPoint(0, i, at));
        const ClientObjectHost::BuildingPathStep step = host.StepBuildingPath(0, at, {0, 0, 0}, 1000);
        EXPECT_LE(std::abs(step.turn), 1000);
        EXPECT_EQ(step.end.x, end.x);
        last.push_back(step.lastSegment);
        ended = step.ended;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(last, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(host.StepBuildingPath(0, end, {0, 0, 0}, 1000).ended);

    // The turn is the vehicle's nose (its model's +y) to the next point: from the path's start toward the
    // second point along +x, a nose along +x (yaw a quarter turn right) has no turn, one along +y turns right
    // and one along -y turns left.
    struct Case {
        int32_t yaw;
        int32_t turn;
    };
    Vector3d start;
    ASSERT_TRUE(zone.GetPoint(0, 0, start));
    for (const Case c : {Case{-4096, 0}, Case{0, -1000}, Case{8192, 1000}, Case{-4096 - 300, 300}}) {
        ASSERT_TRUE(host.BeginBuildingPath(0));
        ASSERT_FALSE(host.StepBuildingPath(0, start, {0, 0, c.yaw & 0x3FFF}, 1000).ended);
        EXPECT_NEAR(host.StepBuildingPath(0, start, {0, 0, c.yaw & 0x3FFF}, 1000).turn, c.turn, 1) << c.yaw;
    }
    zone.ExtractPaths({}, engine, "");
}

TEST_F(PathFixture, DebugSpheresMarkTheApproachedPoint)
{
    auto plant = Definition("tech_plant");
    AddParts(meshA);
    Building building(plant.get(), 1);
    paths.ExtractPaths({{&building, plant.get(), meshA}}, engine, "");
    paths.BeginPath(0, true);
    paths.DrawAllPaths(engine);
    ASSERT_EQ(engine.spheres.size(), 7u);
    EXPECT_EQ(engine.spheres[0].colour, 0xFFFF0000u); // point 0, approached first
    EXPECT_EQ(engine.spheres[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(engine.spheres[4].colour, 0xFFFF0000u); // the same index in every path
    EXPECT_EQ(engine.spheres[0].radius, 0.25f);
    engine.spheres.clear();
    paths.DrawCurrentPath(engine);
    EXPECT_EQ(engine.spheres.size(), 4u);
}

} // namespace
