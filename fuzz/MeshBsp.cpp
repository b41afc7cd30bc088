// Loads arbitrary bytes as a mesh file's "mesh_bsp" chunk and as the uber form of a mesh BSP over a fixed
// mesh system, then runs box, segment and vertical queries through whatever tree was read.
#include "../tests/game_engine/MemoryUberMesh.h"
#include "../tests/game_engine/SyntheticMeshSystem.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Gives the box queries somewhere to report triangles; the tally is never checked.
class CountingReceiver final : public GeometryCallback {
public:
    void OnTriangle(EngineHandle*, const Vector3d&, const Vector3d&, const Vector3d&) override
    {
        ++offeredCount;
    }
};

// No result is compared: the queries are run for the walk through the tree, whatever shape the
// input gave it.
void Query(MeshSystemAABB& tree)
{
    AABB box;
    box.minimum.Set(-10.0f, -10.0f, -10.0f);
    box.maximum.Set(60.0f, 60.0f, 60.0f);
    CountingReceiver receiver;
    tree.BoxQuery(box, receiver, nullptr, nullptr, 0);
    // The second box lies wholly inside the first, so a wide query is followed by a narrow one on
    // the same tree.
    box.minimum.Set(20.0f, 20.0f, 20.0f);
    box.maximum.Set(30.0f, 30.0f, 30.0f);
    tree.BoxQuery(box, receiver, nullptr, nullptr, 0);
    // The four segments all descend from z 55 to z -5 while their ends move in x: the first runs
    // from (-5, 0, 55) to (50, 50, -5), the last from (40, 0, 55) to (20, 50, -5). The vertical
    // queries go from (3, 40) to (33, 13).
    for (int i = 0; i < 4; ++i) {
        // A new task for each segment keeps one segment's result from affecting the next. Begin
        // and SegmentQuery must be given the same ends.
        RaytraceTask task;
        const Vector3d start{-5.0f + 15.0f * i, 0.0f, 55.0f};
        const Vector3d end{50.0f - 10.0f * i, 50.0f, -5.0f};
        task.Begin(start, end, 0);
        tree.SegmentQuery(task, start, end, nullptr, nullptr, nullptr);
        Vector3d corners[3];
        tree.VerticalQuery(10.0f * i + 3.0f, 40.0f - 9.0f * i, corners);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static MyMem memory(4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Built once and never freed, because every tree of every input is made over this mesh and
    // refers to its triangles.
    static testmesh::SyntheticMeshSystem* mesh = [] {
        auto* seedMesh = new testmesh::SyntheticMeshSystem("seed");
        testmesh::AddFuzzSeedTriangles(*seedMesh);
        return seedMesh;
    }();
    SetLogSink(&sink);
    // The reader takes a 32-bit length, so a larger input is turned away before the cast could cut
    // it short.
    if (size > 0xFFFFFFFFu)
        return 0;

    // The extra byte keeps the allocation from being empty; the reader is still told the true
    // size.
    auto bytes = std::make_unique<uint8_t[]>(size + 1);
    if (size > 0)
        std::memcpy(bytes.get(), data, size);
    ChunkReader reader(InternedName("seed.msh"), std::move(bytes), static_cast<uint32_t>(size), true);
    testmesh::MemoryUberMesh copy;
    MeshSystemAABB fromChunk(*mesh);
    // Load is also handed the uber mesh, which the second tree is then read from, so both forms of
    // one tree get the same queries.
    if (fromChunk.Load(reader, &copy, 0.0f, 0.0f)) {
        Query(fromChunk);
        MeshSystemAABB fromCopy(*mesh);
        if (!fromCopy.LoadFromUber(copy))
            __builtin_trap(); // the uber copy of a tree that was read must read back
        Query(fromCopy);
    }

    // The same bytes again, now taken directly as the uber form. This runs whether or not the
    // chunk was accepted, and a refusal here is an ordinary outcome.
    testmesh::MemoryUberMesh raw(std::vector<uint8_t>(data, data + size));
    MeshSystemAABB fromUber(*mesh);
    if (fromUber.LoadFromUber(raw))
        Query(fromUber);
    return 0;
}
