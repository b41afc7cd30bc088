// Arbitrary bytes as stored bounding spheres: read one after another from a chunk body while it has data,
// each copied to an uber stream as it is read, then read back from that stream, which must give the same
// bits. Every sphere then meets lines, rays and segments from the input's own values, and a sphere is fitted
// around the centres read.
#include "../tests/game_engine/MemoryUberMesh.h"
#include "game_engine/mesh/Sphere.h"
#include "utils/ChunkReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Spheres per input: each is tried against every line.
constexpr size_t kMaxSpheres = 64;

class Centres final : public PointSource {
public:
    explicit Centres(const std::vector<Sphere>& read) : spheres(read) {}
    int32_t GetCount() override { return static_cast<int32_t>(spheres.size()); }
    void GetPoint(int32_t index, Vector3d& out) override { out = spheres[size_t(index)].centre; }
    const std::vector<Sphere>& spheres;
};

bool SameBits(const Sphere& a, const Sphere& b)
{
    const float x[5] = {a.centre.x, a.centre.y, a.centre.z, a.radius, a.radiusSquared};
    const float y[5] = {b.centre.x, b.centre.y, b.centre.z, b.radius, b.radiusSquared};
    return std::memcmp(x, y, sizeof x) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    // Exactly sized, so that an over-read shows under the sanitizers.
    auto copy = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    ChunkReader reader(InternedName("spheres"), std::move(copy), static_cast<uint32_t>(size), false);

    testmesh::MemoryUberMesh stream;
    std::vector<Sphere> read;
    while (read.size() < kMaxSpheres && !reader.Cursor().AtEnd() && reader.Cursor().Remaining() > 0) {
        Sphere sphere;
        const bool complete = sphere.Read(reader, &stream);
        read.push_back(sphere);
        if (!complete)
            break;
    }
    for (const Sphere& written : read) {
        Sphere back;
        if (!back.ReadUber(stream) || !SameBits(back, written))
            __builtin_trap();
    }
    Sphere past;
    if (past.ReadUber(stream))
        __builtin_trap(); // nothing was written past the spheres read

    // Lines from consecutive pairs of centres; the direction is made unit length where it can be.
    for (size_t i = 0; i + 1 < read.size(); ++i) {
        const Vector3d start = read[i].centre;
        const Vector3d direction = (read[i + 1].centre - start).Normalized();
        for (const Sphere& sphere : read) {
            Vector3d hit;
            sphere.IntersectLine(start, direction, &hit);
            sphere.IntersectRay(start, direction, &hit);
            sphere.IntersectSegment(start, direction, read[i + 1].radius, &hit);
        }
    }
    Centres centres(read);
    Sphere fitted;
    fitted.FitPoints(centres);
    return 0;
}
