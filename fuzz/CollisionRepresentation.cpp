// Loads arbitrary bytes as the ".crp" file of a collision representation and as its uber form, then hands
// out, draws and reports whatever was read.
#include "game_engine/spatial/CollisionRepresentation.h"
#include "../tests/game_engine/MemoryUberMesh.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/GeometryConstants.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every file a chunk reader opens is the input.
class InputFile final : public ChunkFileSource {
public:
    std::unique_ptr<uint8_t[]> ReadFile(InternedName, uint32_t& length) override
    {
        // The extra byte keeps the allocation at one byte or more even for an empty input.
        // make_unique zeroes the array, so a zero follows the data, and length leaves it out.
        auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.empty())
            std::memcpy(data.get(), bytes.data(), bytes.size());
        // The cast loses nothing, because the entry point turns away inputs over 0xFFFFFFFF bytes
        // before filling bytes.
        length = static_cast<uint32_t>(bytes.size());
        return data;
    }
    std::vector<uint8_t> bytes;
};

class CountingReceiver final : public GeometryCallback {
public:
    void OnCylinder(const Vector3d&, float, float, uintptr_t, uintptr_t) override { ++count; }
    void OnBox(const Matrix&, const Vector3d&, const Vector3d&, uintptr_t, uintptr_t) override { ++count; }
    void OnSphere(const Vector3d&, float, uintptr_t, uintptr_t) override { ++count; }
    void OnTriangle(EngineHandle*, const Vector3d&, const Vector3d&, const Vector3d&) override { ++count; }
    size_t count = 0;
};

class CountingQueue final : public DebugWireQueue {
public:
    void AddWireTri(const Vector3d&, const Vector3d&, const Vector3d&, uint32_t, float) override { ++count; }
    void RenderDebugWire(float) override {}
    size_t count = 0;
};

// Shared by both load paths, and called only after a load has reported success.
void Exercise(CollisionRepresentation& rep)
{
    CountingReceiver receiver;
    rep.EmitPrimitives(IdentityMatrix, {1.0f, 2.0f, 3.0f}, receiver, 1, 2);
    rep.EmitPrimitivesTransformed(IdentityMatrix, IdentityMatrix, receiver, 1, 2);
    rep.Render(IdentityMatrix, 0);
    std::string report;
    rep.Report(report);
    // The array's size and the limit passed to GetPrimitiveNames must stay equal.
    const char* names[255];
    const int32_t count = rep.GetPrimitiveNames(names, 255);
    for (int32_t i = 0; i < count; ++i) {
        Vector3d minimum, maximum, centre;
        int32_t angles[3];
        float radius;
        // Both lookups run for each name without first asking which kind of shape it belongs to,
        // so names also reach the lookup for the other kind.
        rep.GetBoxInfo(InternedName(names[i]), minimum, maximum, angles, centre);
        rep.GetSphereInfo(InternedName(names[i]), centre, radius);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the pointers installed below stay valid from one input to the next.
    static DiscardingLogSink sink;
    static MyMem memory(4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    static InputFile file;
    static CountingQueue queue;
    SetLogSink(&sink);
    ChunkReader::SetFileSource(&file);
    DebugWireQueue::Install(&queue);
    // Lengths are handed on as 32 bits: 0x100000000 bytes would be reported as 0.
    if (size > 0xFFFFFFFFu)
        return 0;

    file.bytes.assign(data, data + size);
    testmesh::MemoryUberMesh copy;
    CollisionRepresentation fromFile(InternedName("seed"));
    if (fromFile.Load(&copy)) {
        Exercise(fromFile);
        CollisionRepresentation fromCopy(InternedName("seed"));
        // The counts are compared only if the copy loads. Three primitives from the file and two
        // from the copy make this false, which traps unless the copy is marked failed.
        const bool readBack =
            fromCopy.LoadFromUber(copy) && fromCopy.PrimitiveCount() == fromFile.PrimitiveCount();
        if (!copy.failed && !readBack)
            __builtin_trap(); // the uber copy of what was read must read back
    }

    // Runs even when the file form was rejected, so bytes that are no valid file still reach the
    // uber reader.
    testmesh::MemoryUberMesh raw(std::vector<uint8_t>(data, data + size));
    CollisionRepresentation fromUber(InternedName("seed"));
    if (fromUber.LoadFromUber(raw))
        Exercise(fromUber);
    return 0;
}
