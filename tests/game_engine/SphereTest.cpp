// Tests of sphere and cylinder intersections, the sphere fit and the sphere's stored form.
#include "game_engine/mesh/Sphere.h"
#include "game_engine/mesh/Cylinder.h"
#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "testkit/TempDir.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Checks each axis on its own with a non-fatal expectation, so a wrong point reports every
// component that is off by more than 1e-5.
void ExpectPoint(const Vector3d& actual, const Vector3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

Sphere UnitSphere()
{
    Sphere s;
    s.Set({0, 0, 0}, 1.0f);
    return s;
}

TEST(SphereTest, LineRayAndSegmentHits)
{
    const Sphere s = UnitSphere();
    const Vector3d x{1, 0, 0};
    Vector3d hit;
    EXPECT_TRUE(s.IntersectLine({-5, 0, 0}, x, &hit));
    // The line meets the sphere 4 and 6 units from x = -5; from outside, the nearer crossing is
    // the one expected.
    ExpectPoint(hit, {-1, 0, 0});
    EXPECT_TRUE(s.IntersectLine({0, 0, 0}, x, &hit)) << "from inside: where the line leaves along x";
    ExpectPoint(hit, {1, 0, 0});
    EXPECT_FALSE(s.IntersectLine({-5, 1, 0}, x, nullptr)) << "a tangent misses";

    // Behind the start: the line hits, the ray does not.
    EXPECT_TRUE(s.IntersectLine({5, 0, 0}, x, &hit));
    // From x = 5 the crossings lie at -6 and -4 along the direction. The lower value gives (-1, 0,
    // 0), so the expected hit is the first one in line order, not the one closest to the start.
    ExpectPoint(hit, {-1, 0, 0});
    EXPECT_FALSE(s.IntersectRay({5, 0, 0}, x, &hit));
    EXPECT_TRUE(s.IntersectRay({-5, 0, 0}, x, nullptr));

    EXPECT_FALSE(s.IntersectSegment({-5, 0, 0}, x, 3.0f, &hit)) << "the hit is 4 away";
    // The limit is inclusive: a length of exactly 4 still reaches the surface.
    EXPECT_TRUE(s.IntersectSegment({-5, 0, 0}, x, 4.0f, &hit));
    ExpectPoint(hit, {-1, 0, 0});
    // The surface is 0.5 away and the segment only 0.01 long, so this passes only if a start
    // inside counts without any crossing.
    EXPECT_TRUE(s.IntersectSegment({0.5f, 0, 0}, x, 0.01f, &hit)) << "a start inside is the hit";
    ExpectPoint(hit, {0.5f, 0, 0});
}

TEST(SphereTest, CylinderRays)
{
    float entry, exit;
    // Parallel to the axis, inside and outside the radius.
    EXPECT_TRUE(IntersectRayCylinder({0.5f, 0, 5}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, 1.0f, entry, exit));
    // A ray parallel to the axis never crosses the side wall, so an unbounded interval is
    // expected, and these exact values stand for it.
    EXPECT_EQ(entry, -1e21f);
    EXPECT_EQ(exit, 1e21f);
    EXPECT_FALSE(IntersectRayCylinder({2, 0, 5}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, 1.0f, entry, exit));

    // Straight through the axis, and past it beyond the radius.
    EXPECT_TRUE(IntersectRayCylinder({-5, 0, 3}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1.0f, entry, exit));
    // The walls lie at x = -1 and x = 1, which are 4 and 6 units from the start at x = -5.
    EXPECT_NEAR(entry, 4.0f, 1e-5f);
    EXPECT_NEAR(exit, 6.0f, 1e-5f);
    EXPECT_FALSE(IntersectRayCylinder({-5, 1.5f, 3}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1.0f, entry, exit));

    // No axis is set, so the expected points rely on the default one running along z. The ray then
    // enters at y = 10 - 2 and leaves at y = 10 + 2.
    Cylinder cylinder;
    cylinder.base = {10, 10, 0};
    cylinder.radius = 2.0f;
    Vector3d in, out;
    ASSERT_TRUE(cylinder.IntersectRay({10, 0, 7}, {0, 1, 0}, in, out));
    ExpectPoint(in, {10, 8, 7});
    ExpectPoint(out, {10, 12, 7});
}

class Points : public PointSource {
public:
    explicit Points(std::vector<Vector3d> points) : m_points(std::move(points)) {}
    int32_t GetCount() override { return static_cast<int32_t>(m_points.size()); }
    // The index is not checked, so callers must stay below GetCount().
    void GetPoint(int32_t index, Vector3d& out) override { out = m_points[index]; }

private:
    std::vector<Vector3d> m_points;
};

TEST(SphereTest, RitterFitHoldsEveryPoint)
{
    // The x pair spans 4, the y pair 6: y wins; the far z point then grows the sphere.
    Points points({{-2, 0, 0}, {2, 0, 0}, {0, -3, 0}, {0, 3, 0}, {0, 0, 5}});
    Sphere s;
    s.FitPoints(points);
    for (int i = 0; i < points.GetCount(); ++i) {
        Vector3d p;
        points.GetPoint(i, p);
        // The slack absorbs rounding for points that lie exactly on the surface, such as (0, 0,
        // 5).
        EXPECT_LE(s.centre.DistanceSquared(p), s.radiusSquared * 1.0001f) << i;
    }
    EXPECT_NEAR(s.radiusSquared, s.radius * s.radius, 1e-4f);
    // The y pair gives radius 3 around the origin. The point at z = 5 stretches that to (3 + 5) /
    // 2 = 4 and moves the centre by 5 - 4 = 1 along z.
    EXPECT_NEAR(s.radius, 4.0f, 1e-5f);
    ExpectPoint(s.centre, {0, 0, 1});

    Points single({{1, 2, 3}});
    // The same sphere is fitted again, so nothing of the earlier result may remain.
    s.FitPoints(single);
    ExpectPoint(s.centre, {1, 2, 3});
    EXPECT_EQ(s.radius, 0.0f);
}

// One buffer serves both directions: writes append to data and reads advance position, so bytes
// come back in the order they were written. Strings are dropped and ReadInt() returns 0 without
// advancing, so only content read through ReadBytes() can round-trip.
class RecordingUber : public UberMeshWriter, public UberMeshReader {
public:
    void WriteInt(int32_t value) override { WriteBytes(&value, 4); }
    int32_t WriteBytes(const void* bytes, int32_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        data.insert(data.end(), p, p + count);
        return count;
    }
    void WriteString(const char*) override {}
    int32_t ReadInt() override { return 0; }
    bool ReadBytes(void* destination, int32_t count) override
    {
        // Checked before copying, so a short read leaves both the destination and position
        // untouched.
        if (position + static_cast<size_t>(count) > data.size())
            return false;
        std::memcpy(destination, data.data() + position, count);
        position += count;
        return true;
    }
    const char* ReadString() override { return nullptr; }

    std::vector<uint8_t> data;
    size_t position = 0;
};

// A file that cannot be opened yields size 0 and no other error, so callers have to check the
// size.
std::unique_ptr<uint8_t[]> ReadFile(const std::string& path, uint32_t& size)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size = static_cast<uint32_t>(bytes.size());
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return data;
}

TEST(SphereTest, StoredFormRoundTripsThroughChunksAndTheUberStream)
{
    testkit::TempDir dir;
    const std::string path = dir.Path() + "/sphere.bin";
    Sphere written;
    written.Set({1.5f, -2.0f, 3.25f}, 4.0f);
    {
        ChunkWriter writer;
        ASSERT_TRUE(writer.Open(path, true));
        writer.BeginChunk("sphere", 1, 0);
        written.Write(writer);
        writer.EndChunk();
        // The file is read back right after this block, so the writer has to be finished with it
        // first.
        writer.Close();
    }
    uint32_t size = 0;
    auto data = ReadFile(path, size);
    ASSERT_EQ(size, 2 * 22u + Sphere::kStoredSize) << "the root and one chunk";
    // The payload starts after 44 header bytes, and the radius follows the three 4-byte floats of
    // the centre.
    EXPECT_EQ(data[44 + 12], 0x00); // radius 4.0f = 0x40800000, little-endian
    EXPECT_EQ(data[44 + 15], 0x40);

    // The buffer is handed over here, so the byte checks on data have to come before this line.
    ChunkReader reader(InternedName("sphere.bin"), std::move(data), size, true);
    uint8_t major, minor;
    ASSERT_TRUE(reader.FindChunk("sphere", major, minor));
    RecordingUber uber;
    Sphere read;
    // Besides filling the sphere, this call copies it into uber, which supplies the input for
    // ReadUber() below.
    EXPECT_TRUE(read.Read(reader, &uber));
    ExpectPoint(read.centre, written.centre);
    EXPECT_EQ(read.radiusSquared, 16.0f);
    ASSERT_EQ(uber.data.size(), 20u);

    Sphere fromUber;
    EXPECT_TRUE(fromUber.ReadUber(uber));
    ExpectPoint(fromUber.centre, written.centre);
    EXPECT_EQ(fromUber.radius, 4.0f);
    EXPECT_FALSE(fromUber.ReadUber(uber)) << "nothing left: the read fails and keeps the values";
    EXPECT_EQ(fromUber.radius, 4.0f);
}

} // namespace
