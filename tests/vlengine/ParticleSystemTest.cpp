// The particle systems with a fixed seed: the kinds' ranges, respawns against the terrain, camera-relative
// dust, the packed update against the scalar one, and the draws and state blocks on the recording device.
#include "vlengine/ParticleSource.h"

#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/Rand.h"
#include "vlengine/CpuHasSse.h"
#include "vlengine/MapScript.h"
#include "vlengine/ParticleRandom.h"
#include "vlengine/RainParticleSystem.h"
#include "vlengine/WorldHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using platform::RenderStateId;
using platform::StageStateId;

// Terrain heights from a function, with every query kept.
struct TerrainHost final : WorldHost {
    void SetDetailFloraLevel(int32_t) override {}
    bool ToggleWorkingSetAnalysis() override { return false; }
    bool TakeTriangleWebRebuild() override { return false; }
    void SetNearestBuildingLighting(const Vector3d&, int32_t) override {}
    std::unique_ptr<MapScript> CreateMapScript(InternedName) override { return nullptr; }
    float GetTerrainHeightAt(float x, float y) override
    {
        queries.push_back({x, y, 0});
        return height(x, y);
    }
    // Ground at -1000 lies far below the spawn boxes used here, so respawns succeed unless a test
    // puts another function in place. It may be replaced between updates, since the next query
    // uses the new one.
    std::function<float(float, float)> height = [](float, float) { return -1000.0f; };
    std::vector<Vector3d> queries;
};

// The platform generator is seeded first and ParticleRandom reseeded after it. Calling this before
// a system is created and updated makes its draws repeatable, which the comparison of two runs
// relies on.
void FixedSeed(uint32_t seed = 1234)
{
    platform::SRand(seed);
    ParticleRandom::Reseed();
}

// The camera 100 units south of the source looking north: every particle of a rain or snow box is in front.
const Vector3d kForward{0, 1, 0}, kUp{0, 0, 1}, kRight{1, 0, 0};

struct KindCase {
    int kind;
    float minFall, maxFall; // -velocity z
    float minLife, maxLife;
};

TEST(ParticleSystemTest, FirstProcessRespawnsEveryParticleInsideTheKindsRanges)
{
    const KindCase cases[] = {{0, 7.5f, 9.5f, 0.5f, 1.0f}, {1, 0.95f, 0.95f, 5.0f, 8.0f}};
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        FixedSeed();
        TerrainHost host;
        ParticleSource source(&host);
        source.SetPosition({100, 200, 50});
        // The particles start with no life left, so the first Update has to respawn the whole set.
        // The third argument asks for the packed update and the fourth for camera-relative
        // particles.
        ASSERT_TRUE(source.Create(2000, c.kind, false, false));
        const ParticleSystem& s = *source.GetSystem();
        EXPECT_EQ(s.GetActiveCount(), 2000);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(s.Life()[i], 0.0f);
        // A step of no length leaves the particles as they were drawn, so the checks below see the
        // spawn ranges without movement or ageing in them.
        source.Update(0.0f);
        float fastest = 0, slowest = 100;
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(s.Alive()[i]);
            ASSERT_GE(s.Life()[i], c.minLife);
            ASSERT_LE(s.Life()[i], c.maxLife);
            // The box reaches 20 units either side of the source in x and from 0.5 below it to 15
            // above it in z. With the source at x = 100, z = 50 that gives 80 to 120 and 49.5 to
            // 65.
            ASSERT_GE(s.PositionX()[i], 80.0f);
            ASSERT_LT(s.PositionX()[i], 120.0f);
            ASSERT_GE(s.PositionZ()[i], 49.5f);
            ASSERT_LT(s.PositionZ()[i], 65.0f);
            fastest = std::max(fastest, -s.VelocityZ()[i]);
            slowest = std::min(slowest, -s.VelocityZ()[i]);
        }
        EXPECT_GE(slowest, c.minFall);
        EXPECT_LE(fastest, c.maxFall);
        if (c.minFall != c.maxFall) { // the draws fill the range
            // Evenly spread, 2000 draws over a range of 2 put about 10 in the lowest 0.01 and 10
            // in the highest, so draws that miss an end of the range show up here.
            EXPECT_LT(slowest, c.minFall + 0.01f);
            EXPECT_GT(fastest, c.maxFall - 0.01f);
        }
        // Particles move by their velocity.
        const float z = s.PositionZ()[7], vz = s.VelocityZ()[7];
        // At a fall speed of 0.95 a quarter of a second lowers z by 0.2375. Particle 7 is compared
        // only while it has life left, since a respawn would have put it somewhere else.
        source.Update(0.25f);
        if (s.Life()[7] > 0.0f) {
            EXPECT_FLOAT_EQ(s.PositionZ()[7], z + vz * 0.25f);
        }
    }
}

TEST(ParticleSystemTest, RespawnAtOrUnderTheTerrainStaysDeadUntilALaterFrame)
{
    FixedSeed();
    TerrainHost host;
    host.height = [](float, float) { return 15.0f; }; // above every candidate (z below 15)
    // Declared first: the source gives its buffers and state blocks back to the device as it ends.
    platform::RecordingDevice device;
    ParticleSource source(&host);
    source.SetPosition({0, 0, 0});
    ASSERT_TRUE(source.Create(64, ParticleSystem::kSnow, false, false));
    const ParticleSystem& s = *source.GetSystem();
    // The 64 particles try one candidate each, find the ground at 15 above it and stay dead. There
    // is no second try in the same frame, which the 64 queries below confirm.
    source.Update(0.1f);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(s.Alive()[i], 0);
        ASSERT_EQ(s.Life()[i], 0.0f);
    }
    EXPECT_EQ(host.queries.size(), 64u);
    // Dead particles are not drawn.
    ASSERT_EQ(source.RestoreDevice(&device), 0);
    device.BeginScene();
    EXPECT_EQ(source.Render(&device, {0, -100, 5}, kForward, kUp, kRight, false), 0);
    EXPECT_TRUE(device.Draws().empty());

    host.height = [](float, float) { return -1.0f; };
    source.Update(0.1f);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(s.Alive()[i], 1);
    EXPECT_EQ(source.Render(&device, {0, -100, 5}, kForward, kUp, kRight, false), 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].primCount, 128u);
}

TEST(ParticleSystemTest, CameraRelativeDustAsksTheTerrainAtItsOwnXAndY)
{
    FixedSeed();
    TerrainHost host;
    platform::RecordingDevice device;
    ParticleSource source(&host);
    // The source stands far from the origin, so if its position were added to camera-relative
    // particles the queries would come out near 4000 and 3000 instead of within 2.5 of zero.
    source.SetPosition({4000, 3000, 120});
    ASSERT_TRUE(source.Create(16, ParticleSystem::kDust, true, true));
    const ParticleSystem& s = *source.GetSystem();
    EXPECT_TRUE(s.IsCameraRelative());
    source.Update(0.0f);
    ASSERT_EQ(host.queries.size(), 16u);
    for (const Vector3d& q : host.queries) {
        EXPECT_LE(std::abs(q.x), 2.5f);
        EXPECT_LE(std::abs(q.y), 2.5f);
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_LE(std::abs(s.PositionX()[i]), 2.5f);
    // Drawn around the camera.
    source.RestoreDevice(&device);
    device.BeginScene();
    const Vector3d camera{500, 600, 700};
    ASSERT_EQ(source.Render(&device, camera, kForward, kUp, kRight, false), 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    const auto* v = reinterpret_cast<const ParticleVertex*>(device.Draws()[0].vertices.data());
    const float h = s.Size()[0] * 0.707f;
    // The camera's position is added when the vertices are written, while the stored positions
    // stay offsets. Corner 0 lies to the left along kRight, so x loses h and y has no corner
    // offset.
    EXPECT_FLOAT_EQ(v[0].x, s.PositionX()[0] + camera.x - h);
    EXPECT_FLOAT_EQ(v[0].y, s.PositionY()[0] + camera.y);
}

TEST(ParticleSystemTest, PackedAndScalarUpdatesGiveTheSameParticles)
{
    if (!CpuHasSse())
        GTEST_SKIP() << "the packed path needs SSE";
    TerrainHost host;
    host.height = [](float x, float) { return x > 10.0f ? 100.0f : -1.0f; };     // some respawns fail
    ParticleSource withHost[2] = {ParticleSource(&host), ParticleSource(&host)}; // packed, scalar
    for (int run = 0; run < 2; ++run) {
        // The runs go one after the other, with the generators reset before each. Updating the two
        // sources in turn would share one random sequence between them, and they would differ.
        FixedSeed(99);
        withHost[run].SetPosition({0, 0, 0});
        // 1002 is two more than a multiple of four, the number of floats in an SSE register, so
        // the packed run also has an incomplete last group to update.
        ASSERT_TRUE(withHost[run].Create(1002, ParticleSystem::kRain, run == 0, false));
        EXPECT_EQ(withHost[run].GetSystem()->GetUseSse(), run == 0);
        for (int frame = 0; frame < 60; ++frame)
            withHost[run].Update(1.0f / 30.0f + float(frame) * 0.001f);
    }
    const auto* a = static_cast<const RainParticleSystem*>(withHost[0].GetSystem());
    const auto* b = static_cast<const RainParticleSystem*>(withHost[1].GetSystem());
    // The arrays are compared byte for byte, which is stricter than a float comparison: 0.0 and
    // -0.0 would differ here. Both paths therefore need the same rounding and the same use of the
    // random draws.
    const auto same = [](const float* x, const float* y) {
        return std::memcmp(x, y, 1002 * sizeof(float)) == 0;
    };
    EXPECT_TRUE(same(a->PositionX(), b->PositionX()));
    EXPECT_TRUE(same(a->PositionY(), b->PositionY()));
    EXPECT_TRUE(same(a->PositionZ(), b->PositionZ()));
    EXPECT_TRUE(same(a->Life(), b->Life()));
    EXPECT_TRUE(same(a->VelocityZ(), b->VelocityZ()));
    EXPECT_TRUE(same(a->AnchorZ(), b->AnchorZ()));
    EXPECT_EQ(std::memcmp(a->Alive(), b->Alive(), 1002), 0);
}

TEST(ParticleSystemTest, UnknownKindMakesNoSystem)
{
    ParticleSource source;
    for (int kind : {2, 3, 5, -1})
        EXPECT_FALSE(source.Create(16, kind, false, false));
    EXPECT_EQ(source.GetSystem(), nullptr);
    source.Update(1.0f); // harmless without a system
    EXPECT_EQ(source.RestoreDevice(nullptr), 0);
}

TEST(ParticleSystemTest, ActiveFractionChoosesHowManyAreDrawnNotHowManyMove)
{
    FixedSeed();
    platform::RecordingDevice device;
    ParticleSource source;
    source.SetPosition({0, 0, 10}); // the box above the ground at 0
    ASSERT_TRUE(source.Create(100, ParticleSystem::kSnow, false, false));
    ParticleSystem& s = *source.GetSystem();
    ASSERT_EQ(source.RestoreDevice(&device), 0);
    device.BeginScene();
    source.Update(0.0f);

    // The fraction limits drawing alone. Particle 50 lies outside an active count of 0 and must
    // still move, so that the set is already spread out when the fraction goes up again.
    s.SetActiveFraction(0.0f);
    const float z = s.PositionZ()[50];
    source.Update(0.5f);
    EXPECT_NE(s.PositionZ()[50], z); // still moving
    EXPECT_EQ(source.Render(&device, {0, -100, 5}, kForward, kUp, kRight, false), 0);
    EXPECT_TRUE(device.Draws().empty());

    s.SetActiveFraction(1.5f); // ignored
    // A value outside 0 to 1 is dropped, not clamped: clamping 1.5 would have made the count 100,
    // but it stays at the earlier 0.
    EXPECT_EQ(s.GetActiveCount(), 0);
    // 0.255 of 100 particles is 25.5, and the count becomes 26 rather than being cut down to 25.
    s.SetActiveFraction(0.255f);
    EXPECT_EQ(s.GetActiveCount(), 26);
    s.SetActiveFraction(1.0f);
    EXPECT_EQ(source.Render(&device, {0, -100, 5}, kForward, kUp, kRight, false), 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    const platform::DrawRecord& draw = device.Draws()[0];
    EXPECT_EQ(draw.primCount, 200u);
    // Three position floats and two texture coordinates of 4 bytes each make 20 bytes. A change to
    // ParticleVertex must keep stride and vertex format in step.
    EXPECT_EQ(draw.stride, 20u);
    EXPECT_EQ(draw.fvf, ParticleSystem::kVertexFormat);
    ASSERT_EQ(draw.indices.size(), 600u);
    // The first, second and last quads are checked. Quad 99 starts at vertex 396, so its indices
    // are 396, 398, 397, 398, 396, 399: two triangles that share the edge from corner 0 to corner
    // 2 and wind the same way.
    for (uint32_t q : {0u, 1u, 99u}) {
        const uint32_t a = 4 * q;
        const std::vector<uint32_t> pattern(draw.indices.begin() + 6 * q, draw.indices.begin() + 6 * q + 6);
        EXPECT_EQ(pattern, (std::vector<uint32_t>{a, a + 2, a + 1, a + 2, a, a + 3}));
    }
    // The diamond of particle 0 with its texture coordinates.
    const auto* v = reinterpret_cast<const ParticleVertex*>(draw.vertices.data());
    const float h = s.Size()[0] * 0.707f, x = s.PositionX()[0], zz = s.PositionZ()[0];
    EXPECT_FLOAT_EQ(v[0].x, x - h);
    EXPECT_FLOAT_EQ(v[1].z, zz + h);
    EXPECT_FLOAT_EQ(v[2].x, x + h);
    EXPECT_FLOAT_EQ(v[3].z, zz - h);
    const float uv[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].u, uv[k][0]);
        EXPECT_EQ(v[k].v, uv[k][1]);
    }
}

TEST(ParticleSystemTest, ParticleInTheCamerasSidePlaneIsNotDrawn)
{
    FixedSeed();
    platform::RecordingDevice device;
    ParticleSource source;
    ASSERT_TRUE(source.Create(4, ParticleSystem::kSnow, false, false));
    ParticleSystem& s = *source.GetSystem();
    source.Update(0.0f);
    s.SetActiveFraction(0.25f); // particle 0 only
    source.RestoreDevice(&device);
    device.BeginScene();
    const Vector3d p{s.PositionX()[0], s.PositionY()[0], s.PositionZ()[0]};
    source.Render(&device, p - Vector3d{3, 0, 0}, kForward, kUp, kRight, false); // (P - O) . F = 0
    EXPECT_TRUE(device.Draws().empty());
    // Moving the camera 0.01 back makes the product 0.01, and the particle is drawn although it
    // lies almost at a right angle to the view. The test is against this plane, not against the
    // view's cone.
    source.Render(&device, p - Vector3d{3, 0.01f, 0}, kForward, kUp, kRight, false);
    EXPECT_EQ(device.Draws().size(), 1u);
}

TEST(ParticleSystemTest, RainStreaksRunHalfAUnitFromTheDropAwayFromItsAnchor)
{
    FixedSeed();
    platform::RecordingDevice device;
    ParticleSource source;
    ASSERT_TRUE(source.Create(4, ParticleSystem::kRain, false, false));
    const auto& s = static_cast<const RainParticleSystem&>(*source.GetSystem());
    source.Update(0.0f);
    EXPECT_FLOAT_EQ(s.AnchorZ()[0], s.PositionZ()[0] + 1.0f);
    source.Update(0.1f); // the drop falls away from its anchor
    source.RestoreDevice(&device);
    device.BeginScene();
    ASSERT_EQ(source.Render(&device, {0, -100, 5}, kForward, kUp, kRight, false), 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    const auto* v = reinterpret_cast<const ParticleVertex*>(device.Draws()[0].vertices.data());
    const Vector3d p{s.PositionX()[0], s.PositionY()[0], s.PositionZ()[0]};
    // Averaging the two corners at an end cancels the streak's width and leaves the point on its
    // centre line. Corners 2 and 3 belong to the end at the drop, 0 and 1 to the other end.
    const Vector3d near = Vector3d{v[2].x + v[3].x, v[2].y + v[3].y, v[2].z + v[3].z}.Scaled(0.5f);
    const Vector3d far = Vector3d{v[0].x + v[1].x, v[0].y + v[1].y, v[0].z + v[1].z}.Scaled(0.5f);
    EXPECT_NEAR((near - p).Length(), 0.0f, 1e-4f);
    // The streak keeps its length of 0.5 although the anchor is more than a unit away by now.
    EXPECT_NEAR((far - p).Length(), 0.5f, 1e-4f);
    EXPECT_LT(far.z, p.z);
    EXPECT_NEAR((Vector3d{v[2].x, v[2].y, v[2].z} - p).Length(), 0.0125f * 0.5f, 1e-5f);
}

// Each kind's state blocks set the listed states while particles draw and give the device back as it was.
TEST(ParticleSystemTest, StateBlocksHoldTheKindsStatesAndRestoreTheDevice)
{
    // Expected differences between the kinds. Kinds 0 and 4 blend by source alpha, while kind 1
    // adds its colour to what is there; kind 4 is the one drawn with lighting on.
    struct Case {
        int kind;
        uint32_t src, dest, lighting, address;
    } cases[] = {
        {0, platform::kBlendSrcAlpha, platform::kBlendInvSrcAlpha, 0, platform::kAddressWrap},
        {1, platform::kBlendOne, platform::kBlendOne, 0, platform::kAddressClamp},
        {4, platform::kBlendSrcAlpha, platform::kBlendInvSrcAlpha, 1, platform::kAddressWrap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        platform::RecordingDevice device;
        ParticleSource source;
        ASSERT_TRUE(source.Create(8, c.kind, false, false));
        ParticleSystem& s = *source.GetSystem();
        platform::Texture* texture = nullptr;
        ASSERT_EQ(
            device.CreateTexture(4, 4, 1, 0, platform::Format::A8R8G8B8, platform::Pool::Managed, &texture),
            0);
        s.SetTexture(texture);
        ASSERT_EQ(source.RestoreDevice(&device), 0);
        EXPECT_EQ(device.CallsStartingWith("EndStateBlock").size(), 2u);
        // These three states get values other than the ones the kind sets. Otherwise the checks
        // after BeginRenderState could pass on leftovers, and those after EndRenderState could not
        // tell a restored value from an untouched one.
        device.SetRenderState(RenderStateId::ZWriteEnable, 1);
        device.SetRenderState(RenderStateId::Lighting, 1 - c.lighting);
        device.SetTextureStageState(1, StageStateId::ColorOp, platform::kOpModulate);

        s.BeginRenderState(device);
        const auto rs = [&](RenderStateId id) {
            uint32_t value = 0;
            device.GetRenderState(id, value);
            return value;
        };
        const auto ss = [&](uint32_t stage, StageStateId id) {
            uint32_t value = 0;
            device.GetTextureStageState(stage, id, value);
            return value;
        };
        EXPECT_EQ(device.GetTexture(0), texture);
        EXPECT_EQ(rs(RenderStateId::ZWriteEnable), 0u);
        EXPECT_EQ(rs(RenderStateId::AlphaBlendEnable), 1u);
        EXPECT_EQ(rs(RenderStateId::SrcBlend), c.src);
        EXPECT_EQ(rs(RenderStateId::DestBlend), c.dest);
        EXPECT_EQ(rs(RenderStateId::Ambient), 0xFFFFFFFFu);
        EXPECT_EQ(rs(RenderStateId::CullMode), uint32_t(platform::kCullNone));
        EXPECT_EQ(rs(RenderStateId::Lighting), c.lighting);
        EXPECT_EQ(device.GetVertexFormat(), ParticleSystem::kVertexFormat);
        // Stage 0 multiplies the texture by the current colour, which at the first stage is the
        // diffuse colour, and takes alpha from the texture alone.
        EXPECT_EQ(ss(0, StageStateId::ColorOp), uint32_t(platform::kOpModulate));
        EXPECT_EQ(ss(0, StageStateId::ColorArg1), uint32_t(platform::kArgTexture));
        EXPECT_EQ(ss(0, StageStateId::ColorArg2), uint32_t(platform::kArgCurrent));
        EXPECT_EQ(ss(0, StageStateId::AlphaOp), uint32_t(platform::kOpSelectArg1));
        EXPECT_EQ(ss(0, StageStateId::AlphaArg1), uint32_t(platform::kArgTexture));
        EXPECT_EQ(ss(0, StageStateId::TexCoordIndex), 0u);
        EXPECT_EQ(ss(0, StageStateId::AddressU), c.address);
        EXPECT_EQ(ss(0, StageStateId::AddressV), c.address);
        for (uint32_t stage = 0; stage < 4; ++stage)
            EXPECT_EQ(ss(stage, StageStateId::TextureTransformFlags), 0u);
        for (uint32_t stage = 1; stage < 4; ++stage) {
            EXPECT_EQ(ss(stage, StageStateId::ColorOp), uint32_t(platform::kOpDisable));
            EXPECT_EQ(ss(stage, StageStateId::AlphaOp), uint32_t(platform::kOpDisable));
        }
        s.EndRenderState(device);
        EXPECT_EQ(rs(RenderStateId::ZWriteEnable), 1u);
        EXPECT_EQ(rs(RenderStateId::Lighting), 1 - c.lighting);
        EXPECT_EQ(ss(1, StageStateId::ColorOp), uint32_t(platform::kOpModulate));
        EXPECT_EQ(device.GetTexture(0), nullptr);

        // An invalidate and restore cycle gives every device object back and makes them again.
        const size_t live = device.LiveResourceCount();
        EXPECT_EQ(source.InvalidateDevice(), 0);
        // The count drops by the two particle buffers. The texture stays, since the test holds a
        // reference to it, and the state blocks are checked by their own delete calls.
        EXPECT_EQ(device.LiveResourceCount(), live - 2);
        EXPECT_EQ(device.CallsStartingWith("DeleteStateBlock").size(), 2u);
        EXPECT_FALSE(s.HasDeviceObjects());
        EXPECT_EQ(source.RestoreDevice(&device), 0);
        EXPECT_EQ(device.LiveResourceCount(), live);
        texture->Release();
    }
}

TEST(ParticleSystemTest, DustDrawsInItsMaterialAndPutsTheDevicesBack)
{
    FixedSeed();
    platform::RecordingDevice device;
    ParticleSource source;
    ASSERT_TRUE(source.Create(16, ParticleSystem::kDust, false, true));
    source.RestoreDevice(&device);
    platform::Material before;
    before.diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    device.SetMaterial(before);
    device.BeginScene();
    source.Update(0.0f);
    // The calls so far are dropped, the SetMaterial above among them. What remains is the pair
    // made by Render, one to set the dust's material and one to put the old one back.
    device.ClearCalls();
    ASSERT_EQ(source.Render(&device, {0, 0, 0}, kForward, kUp, kRight, false), 0);
    const auto materials = device.CallsStartingWith("SetMaterial");
    ASSERT_EQ(materials.size(), 2u);
    platform::Material after;
    device.GetMaterial(after);
    EXPECT_EQ(after, before);
    EXPECT_NE(materials[0].find("0.549"), std::string::npos) << materials[0];
}

TEST(ParticleSystemTest, RestoreRefusesWhatSixteenBitIndicesCannotReach)
{
    platform::RecordingDevice device;
    ParticleSource source;
    // Four vertices per particle and 16-bit indices reach 65,536 vertices at most, enough for
    // 16,384 particles. Create still accepts a set beyond the limit; it applies when the buffers
    // are made.
    ASSERT_TRUE(source.Create(ParticleSystem::kMaxDrawnCapacity + 4, ParticleSystem::kSnow, false, false));
    const size_t live = device.LiveResourceCount();
    EXPECT_EQ(source.RestoreDevice(&device), 0); // the source reports 0 whatever happened
    // As the return value does not tell, the refusal is seen from the missing device objects and
    // the unchanged resource count: nothing half made stays behind.
    EXPECT_FALSE(source.GetSystem()->HasDeviceObjects());
    EXPECT_EQ(device.LiveResourceCount(), live);
    device.BeginScene();
    EXPECT_EQ(source.Render(&device, {}, kForward, kUp, kRight, false), 0);
    EXPECT_TRUE(device.Draws().empty());
}

} // namespace
