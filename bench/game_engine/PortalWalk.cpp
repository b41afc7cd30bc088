// The portal walk through a generated building of 50 rooms (a 10 x 5 grid), 200 portals and 1,000 items in
// per-room trees: one render from a room per iteration, with the regions drawn and the heap allocations per
// walk; beside the reference of a frustum test of every region's and every item's box.
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/VisiblePortalCodes.h"
#include "utils/LogSink.h"

#include "HeapAllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds one fixed building in memory and times two ways of deciding what its camera sees.
// Building's constructor adds the rooms and doorways, links them, then gives each region its items
// and a tree, and later steps rely on the earlier ones. Run is shared by both benchmarks: it
// builds the scene, makes one unmeasured call, counts allocations over a fixed number of calls,
// and only then enters the timed loop. The camera and contents stay the same between calls, so the
// calls repeat the same work.
constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr int kItemsPerRoom = 20;
constexpr float kRoom = 10.0f;

// Rooms are numbered row by row from 100: column 3 of row 2 is 100 + 20 + 3 = 123, and the last
// room is 149. Starting at 100 keeps them apart from code 14, which the outer doorways use.
int32_t Code(int column, int row)
{
    return 100 + row * kColumns + column;
}

// Two triangles of a doorway in the plane x = at (or y = at), facing along that axis by the sign.
void Doorway(PortalSystem& system, int32_t id, int32_t from, int32_t to, bool alongX, float at, float across,
             float sign)
{
    // u runs along the wall and z up it, so the opening spans 4 to 6 of a 10-unit wall and is 3
    // high.
    auto point = [&](float u, float z) {
        return alongX ? Vector3d{at, across + u, z} : Vector3d{across + u, at, z};
    };
    Vector3d a = point(4, 0), b = point(6, 0), c = point(6, 3), d = point(4, 3);
    // Swapping b and d reverses the winding of both triangles together, so they keep facing the
    // same way. The callers pass the sign that points from the source region towards the
    // destination.
    if (Dot(Plane::FromTriangle(a, b, c).Normal(), alongX ? Vector3d{sign, 0, 0} : Vector3d{0, sign, 0}) < 0)
        std::swap(b, d);
    system.AddPortalTriangle(id, from, to, a, b, c);
    system.AddPortalTriangle(id, from, to, a, c, d);
}

struct Building {
    Building()
    {
        // The destructor puts the earlier sink back before the members go, so the global sink is
        // not left pointing at a destroyed object.
        previousLog = SetLogSink(&quiet);
        core.SetScreenWidth(640.0f);
        core.SetScreenHeight(480.0f);
        core.SetViewport(0, 0, 639, 479);
        core.SetProjection(1.2f, 0.75f, 0.5f, 1000.0f);
        // The eye is the middle of room 100 and the target the middle of the 100 by 50 building.
        // Walk passes the same eye position, so the two must change together.
        core.SetCamera(5, 5, 2, 50, 25, 2, 0, 0, 1);
        system.name = InternedName("block");
        int portals = 0;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const float x0 = column * kRoom, y0 = row * kRoom;
                const int32_t code = Code(column, row);
                const Vector3d lo{x0, y0, 0}, hi{x0 + kRoom, y0 + kRoom, 5};
                // Floor and ceiling are enough for location; the walk needs the bounds.
                system.AddHullTriangleToSpace(code, 26, lo, {hi.x, lo.y, 0}, {hi.x, hi.y, 0});
                system.AddHullTriangleToSpace(code, 26, {lo.x, lo.y, 5}, {hi.x, hi.y, 5}, {hi.x, lo.y, 5});
                if (column + 1 < kColumns) {
                    Doorway(system, 1, code, Code(column + 1, row), true, x0 + kRoom, y0, 1.0f);
                    Doorway(system, 1, Code(column + 1, row), code, true, x0 + kRoom, y0, -1.0f);
                    portals += 2;
                }
                if (row + 1 < kRows) {
                    Doorway(system, 2, code, Code(column, row + 1), false, y0 + kRoom, x0, 1.0f);
                    Doorway(system, 2, Code(column, row + 1), code, false, y0 + kRoom, x0, -1.0f);
                    portals += 2;
                }
            }
        // The inner walls give 45 pairs across columns and 40 across rows, 170 portals in all. Ten
        // doorway pairs along y = 0 bring that to 190, and five along x = 0 to 200.
        for (int column = 0; column < kColumns && portals < 200; ++column, portals += 2) {
            Doorway(system, 3, 14, Code(column, 0), false, 0.0f, column * kRoom, 1.0f);
            Doorway(system, 3, Code(column, 0), 14, false, 0.0f, column * kRoom, -1.0f);
        }
        for (int row = 0; row < kRows && portals < 200; ++row, portals += 2) {
            // Room 100 has two doorways to region 14, one in each outer wall; ids 3 and 4 tell
            // them apart.
            Doorway(system, 4, 14, Code(0, row), true, 0.0f, row * kRoom, 1.0f);
            Doorway(system, 4, Code(0, row), 14, true, 0.0f, row * kRoom, -1.0f);
        }
        portalCount = portals;
        system.LinkPortals();
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1, and a
            // float holds 24 bits exactly. The fixed seed repeats the same layout in each run.
            return float(seed >> 8) / float(1 << 24);
        };
        for (auto& [code, region] : system.regions) {
            std::vector<MeshItem*> roomItems;
            for (int i = 0; i < kItemsPerRoom; ++i) {
                system.items.push_back(std::make_unique<MeshItem>());
                // The reference stays valid as the list grows, because the list moves only the
                // owning pointers and not the items.
                MeshItem& item = *system.items.back();
                item.index = int32_t(system.items.size() - 1);
                // The offset is at least 1 and below 9, so a box 1 wide stays within a 10-unit
                // room.
                const Vector3d at{region->boundsMin.x + 1 + next() * 8, region->boundsMin.y + 1 + next() * 8,
                                  0};
                item.boxMin = at;
                item.boxMax = at + Vector3d{1, 1, 1};
                roomItems.push_back(&item);
            }
            region->tree = std::make_unique<MeshSystemAABV>(region->name, roomItems, nullptr);
        }
        placed.SetIdentity();
    }
    ~Building() { SetLogSink(previousLog); }

    void Walk()
    {
        // Each walk counts as a new frame.
        ++RenderCounters::frame;
        system.RenderFromRegion(*system.FindRegion(Code(0, 0)), {5, 5, 2}, placed, 1, nullptr);
    }
    void FrustumOfEverything()
    {
        int32_t visible = 0;
        for (const auto& [code, region] : system.regions) {
            const float box[6] = {region->boundsMin.x, region->boundsMin.y, region->boundsMin.z,
                                  region->boundsMax.x, region->boundsMax.y, region->boundsMax.z};
            // A result of 3 is taken as out of view; the other results count as visible.
            visible += core.FrustumTestBox(box) != 3;
        }
        for (const auto& item : system.items) {
            const float box[6] = {item->boxMin.x, item->boxMin.y, item->boxMin.z,
                                  item->boxMax.x, item->boxMax.y, item->boxMax.z};
            visible += core.FrustumTestBox(box) != 3;
        }
        benchmark::DoNotOptimize(visible);
    }

    DiscardingLogSink quiet;
    LogSink* previousLog = nullptr;
    // Declared before the renderer and the portal system, so it is destroyed after them.
    MyMem memory{1 << 26, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    RenderCore core;
    PortalSystem system;
    Matrix placed;
    int portalCount = 0;
};

template <void (Building::*Frame)()> void Run(benchmark::State& state)
{
    // The first call keeps one-time allocations out of the count below.
    Building building;
    (building.*Frame)();
    constexpr int kCounted = 100;
    const long before = g_heapAllocations.load();
    for (int i = 0; i < kCounted; ++i)
        (building.*Frame)();
    const long allocations = g_heapAllocations.load() - before;
    for (auto _ : state)
        (building.*Frame)();
    state.counters["regions"] = double(building.system.regions.size());
    state.counters["portals"] = double(building.portalCount);
    state.counters["items"] = double(building.system.items.size());
    state.counters["codes"] = double(VisiblePortalCodes::Get().count);
    // An average over the 100 counted calls, which ran before the timed loop: 250 allocations
    // would show as 2.5.
    state.counters["allocs/walk"] = double(allocations) / kCounted;
}

} // namespace

static void BM_PortalWalkFromARoom(benchmark::State& state)
{
    Run<&Building::Walk>(state);
}
BENCHMARK(BM_PortalWalkFromARoom)->Unit(benchmark::kMicrosecond);

static void BM_FrustumTestOfEveryRegionAndItem(benchmark::State& state)
{
    Run<&Building::FrustumOfEverything>(state);
}
BENCHMARK(BM_FrustumTestOfEveryRegionAndItem)->Unit(benchmark::kMicrosecond);
