// Lightning: strikes take the free bolt with the flash, the passes, re-initialisation after a device reset,
// bolt geometry and the flash's fade, on the recording device.
#include "vlengine/Lightning.h"

#include "WeatherTestKit.h"
#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace {

using platform::RenderStateId;
using platform::StageStateId;

// Backs the lightning tests with two solid-colour textures held in memory and a recording device
// whose scene is already open. Each test makes its own Lightning or its parts, so no strike
// carries over between tests. Objects local to a test body are destroyed before the fixture's
// members, so the device outlives all that draws on it.
struct LightningFixture : ::testing::Test {
    LightningFixture()
    {
        files.files["lightning01.dds"] = weathertest::SolidDds(0xFFFFFFFF);
        files.files["lightning02.dds"] = weathertest::SolidDds(0xFF8080FF);
        device.BeginScene();
    }
    // Renders one pass from a camera at the origin with three fixed unit axes and passes Render's
    // result through. In these tests 0 comes back from the drawing passes 0 and 2, and 1 from
    // passes 1 and 3.
    int Draw(Lightning& lightning, int pass)
    {
        return lightning.Render(pass, &device, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0xFFFFFFFF);
    }

    weathertest::TextureFiles files;
    platform::RecordingDevice device;
};

// A strike takes bolt A if it is idle, else bolt B, and with both busy changes nothing at all. The
// durations are picked so that A, B and the flash end at different times.
TEST_F(LightningFixture, StrikesTakeBoltAThenBAndAThirdDoesNothing)
{
    Lightning lightning;
    ASSERT_EQ(lightning.Initialize(&device), 0);
    LightningBolt& a = *lightning.GetBoltA();
    LightningBolt& b = *lightning.GetBoltB();
    // Until the first strike the bolts stand at preset places with a preset size; a strike
    // overwrites both.
    EXPECT_EQ(a.GetPosition().x, -500.0f);
    EXPECT_EQ(b.GetPosition().y, 300.0f);
    EXPECT_EQ(a.GetHalfSize(), 250.0f);

    lightning.Strike(1.0f, {1, 2, 3}, 1.0f); // A for 0.75 s, the flash for 1 s
    EXPECT_TRUE(a.IsRunning());
    EXPECT_FLOAT_EQ(a.GetDuration(), 0.75f);
    EXPECT_TRUE(lightning.GetFlash()->IsRunning());
    lightning.Update(0.8f); // A is over, the flash is not
    // The flash has 0.2 s left here and must not restart. Had it taken this strike's 100 s, the
    // check after 1.1 s that it is over would fail.
    lightning.Strike(100.0f, {4, 5, 6}, 2.0f);
    EXPECT_TRUE(a.IsRunning());
    EXPECT_EQ(a.GetPosition().x, 4.0f);
    lightning.Update(0.1f);
    lightning.Strike(100.0f, {7, 8, 9}, 2.0f);
    EXPECT_TRUE(b.IsRunning());
    EXPECT_EQ(b.GetPosition().x, 7.0f);
    lightning.Update(0.2f); // the flash of the first strike is over; both bolts run
    // The flash has to be idle before the last strike, since a running flash ignores triggers and
    // the check after that strike would then prove nothing.
    ASSERT_FALSE(lightning.GetFlash()->IsRunning());

    // No bolt is free, so the idle flash stays dark too: the flash depends on a bolt having been
    // taken.
    lightning.Strike(1.0f, {10, 11, 12}, 3.0f);
    EXPECT_FALSE(lightning.GetFlash()->IsRunning());
    EXPECT_EQ(a.GetPosition().x, 4.0f);
    EXPECT_EQ(b.GetPosition().x, 7.0f);
    // A restarted with the second strike at 0.8 s and has since run 0.1 + 0.2 s. The sum of floats
    // is inexact, hence the tolerance.
    EXPECT_NEAR(a.GetElapsed(), 0.3f, 1e-6f);
}

TEST_F(LightningFixture, PassesDrawBoltsOrFlashAndOthersNothing)
{
    Lightning lightning;
    ASSERT_EQ(lightning.Initialize(&device), 0);
    // One strike starts bolt A and the flash together, which gives both drawing passes something
    // to show.
    lightning.Strike(1.0f, {0, 100, 0}, 1.0f);
    EXPECT_EQ(Draw(lightning, 1), 1);
    EXPECT_EQ(Draw(lightning, 3), 1);
    EXPECT_TRUE(device.Draws().empty());
    // Pass 0 would draw, so the 1 here comes from the null device and not from the pass number.
    EXPECT_EQ(lightning.Render(0, nullptr, {}, {}, {}, {}, 0), 1);

    EXPECT_EQ(Draw(lightning, 0), 0); // bolt A only: B is idle
    ASSERT_EQ(device.Draws().size(), 1u);
    const platform::DrawRecord& bolt = device.Draws()[0];
    EXPECT_EQ(bolt.primCount, 2u);
    EXPECT_EQ(bolt.fvf, BillboardSprite::kVertexFormat);
    // Two triangles share the diagonal from corner 0 to corner 2 and together make the quad from
    // four vertices.
    EXPECT_EQ(bolt.indices, (std::vector<uint32_t>{0, 2, 1, 2, 0, 3}));
    EXPECT_EQ(Draw(lightning, 2), 0);
    // The records add up over the passes: the bolt stays at index 0 and the flash follows at index
    // 1.
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[1].fvf, LightningFlash::kVertexFormat);
    EXPECT_EQ(device.Draws()[1].type, platform::PrimitiveType::TriangleList);
    EXPECT_EQ(device.Draws()[1].primCount, 2u);
}

TEST_F(LightningFixture, BoltOfSizeOneHasCornersAHalfSizeTimesPointSevenOhSevenOut)
{
    LightningBolt bolt;
    bolt.SetSize(10.0f); // lasts only until the first trigger
    EXPECT_EQ(bolt.GetHalfSize(), 5.0f);
    platform::Texture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(4, 4, 1, 0, platform::Format::A8R8G8B8, platform::Pool::Managed, &texture),
              0);
    bolt.SetTexture(texture);
    // The test gives up its own reference before drawing and relies on the bolt holding one for as
    // long as it needs the texture.
    texture->Release();
    // The bolt's buffers are made here, so this has to come before the first Render.
    ASSERT_EQ(bolt.RestoreDevice(&device), 0);
    const Vector3d p{10, 20, 30};
    bolt.Trigger(0.75f, p, 1.0f);
    // Trigger takes the full size, 1, and the bolt keeps half of it. The 5 from SetSize is gone.
    EXPECT_EQ(bolt.GetHalfSize(), 0.5f);
    // A trigger while running changes neither place nor time.
    bolt.Update(0.25f);
    bolt.Trigger(5.0f, {0, 0, 0}, 9.0f);
    EXPECT_EQ(bolt.GetPosition().x, 10.0f);
    EXPECT_EQ(bolt.GetDuration(), 0.75f);
    EXPECT_EQ(bolt.GetElapsed(), 0.25f);

    platform::Matrix4 world;
    // The bolt's vertices already hold world positions, so a translation left over from an earlier
    // draw would shift it on screen. The 99 stands for such a leftover.
    world.m[3][0] = 99.0f;
    device.SetTransform(platform::TransformId::World, world);
    device.SetRenderState(RenderStateId::ZWriteEnable, 1);
    ASSERT_EQ(bolt.Render(&device, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0), 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    // Each vertex is five floats: x, y, z, then the two texture coordinates. Vertex k therefore
    // starts at float 5 * k.
    const auto* v = reinterpret_cast<const float*>(device.Draws()[0].vertices.data());
    // The half size is 0.5 and 0.5 * 0.707 = 0.3535. With these axes the quad lies in the x-z
    // plane at the bolt's height of 20, and corners 0 and 2, like 1 and 3, face each other across
    // the centre.
    const float expected[4][5] = {{10 - 0.3535f, 20, 30, 1, 1},
                                  {10, 20, 30 + 0.3535f, 1, 0},
                                  {10 + 0.3535f, 20, 30, 0, 0},
                                  {10, 20, 30 - 0.3535f, 0, 1}};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 5; ++c)
            EXPECT_NEAR(v[5 * k + c], expected[k][c], 1e-5f) << k << "," << c;
    // Unlike the render states, the world transform is not put back: the caller finds the
    // identity, not its 99, and must set its own again.
    platform::Matrix4 after;
    device.GetTransform(platform::TransformId::World, after);
    EXPECT_EQ(after, platform::Matrix4{}); // drawn with the identity world transform
    uint32_t zwrite = 0;
    device.GetRenderState(RenderStateId::ZWriteEnable, zwrite);
    EXPECT_EQ(zwrite, 1u); // the device's states come back

    // 0.25 + 0.5 reaches the duration exactly, and reaching it is enough to end the bolt.
    bolt.Update(0.5f); // 0.75 s are over
    EXPECT_FALSE(bolt.IsRunning());
    device.ClearDraws();
    bolt.Render(&device, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(LightningFixture, SecondInitializeAfterInvalidateLoadsNothingAndRestoresEverything)
{
    Lightning lightning;
    ASSERT_EQ(lightning.Initialize(&device), 0);
    LightningBolt* a = lightning.GetBoltA();
    platform::Texture* texture = a->GetTexture();
    ASSERT_NE(texture, nullptr);
    // Textures count as live too, so the difference after the invalidation shows that only the
    // buffers went and the textures stayed.
    const size_t live = device.LiveResourceCount();
    EXPECT_EQ(lightning.InvalidateDevice(), 0);
    EXPECT_EQ(device.LiveResourceCount(), live - 5); // two bolts' two buffers and the flash's one
    EXPECT_FALSE(a->HasDeviceObjects());
    EXPECT_FALSE(lightning.GetFlash()->HasDeviceObjects());
    // Six state blocks are deleted while the live count falls by five buffers only, so state
    // blocks are not part of that count.
    EXPECT_EQ(device.CallsStartingWith("DeleteStateBlock").size(), 6u);

    ASSERT_EQ(lightning.Initialize(&device), 0);
    // The same bolt at the same address: pointers from GetBoltA stay good across an invalidation
    // and a second Initialize.
    EXPECT_EQ(lightning.GetBoltA(), a);
    EXPECT_EQ(a->GetTexture(), texture);
    // One read in total over both calls; a reload would make it two.
    EXPECT_EQ(files.reads["lightning01.dds"], 1);
    EXPECT_EQ(files.reads["lightning02.dds"], 1);
    EXPECT_EQ(device.LiveResourceCount(), live);
    EXPECT_TRUE(lightning.GetFlash()->HasDeviceObjects());
}

TEST_F(LightningFixture, MissingTextureFailsButTheBoltStays)
{
    files.files.erase("lightning02.dds");
    Lightning lightning;
    EXPECT_EQ(lightning.Initialize(&device), 1);
    EXPECT_NE(lightning.GetBoltB(), nullptr);
    EXPECT_EQ(lightning.GetBoltB()->GetTexture(), nullptr);
    // The failed load ends Initialize before a flash exists, so GetFlash can return null after a
    // failure and callers have to check it.
    EXPECT_EQ(lightning.GetFlash(), nullptr);
    EXPECT_EQ(lightning.Initialize(nullptr), 1);
    // The bolt without texture still strikes.
    lightning.Strike(1.0f, {}, 1.0f);
    // The first strike takes bolt A, so it needs a second one to reach the bolt without a texture.
    lightning.Strike(1.0f, {}, 1.0f);
    EXPECT_TRUE(lightning.GetBoltB()->IsRunning());
}

TEST_F(LightningFixture, FlashFadesFromOpaqueToNothing)
{
    LightningFlash flash;
    ASSERT_EQ(flash.RestoreDevice(&device), 0);
    platform::Viewport viewport;
    viewport.width = 64;
    viewport.height = 48;
    device.SetViewport(viewport);
    // Draws the flash afresh and returns the alpha of its first vertex, or -1 if nothing was
    // drawn. The colour follows four floats, at byte 16, and alpha is its top byte.
    const auto alpha = [&] {
        device.ClearDraws();
        EXPECT_EQ(flash.Render(&device), 0);
        if (device.Draws().empty())
            return -1;
        const platform::DrawRecord& d = device.Draws()[0];
        uint32_t colour;
        std::memcpy(&colour, d.vertices.data() + 16, 4);
        return int(colour >> 24);
    };
    EXPECT_EQ(alpha(), -1); // idle
    flash.Trigger(0.5f);
    EXPECT_EQ(alpha(), 255);
    flash.Update(0.0f);
    EXPECT_EQ(alpha(), 255);
    flash.Update(0.25f);
    // Alpha follows the share of time left: 0.25 of 0.5 s gives 127.5, rounded to 128. After 0.375
    // s a quarter is left, 63.75, rounded to 64.
    EXPECT_EQ(alpha(), 128);
    flash.Trigger(5.0f); // ignored while running
    flash.Update(0.125f);
    EXPECT_EQ(alpha(), 64);
    flash.Update(0.125f);
    EXPECT_FALSE(flash.IsRunning());
    EXPECT_EQ(alpha(), -1);

    // Two triangles over the whole viewport in pre-transformed pixels.
    flash.Trigger(1.0f);
    // Called only to leave a fresh draw at index 0; the returned alpha is not needed.
    alpha();
    const platform::DrawRecord& d = device.Draws()[0];
    ASSERT_EQ(d.vertices.size(), 6u * 20u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int k = 0; k < 6; ++k) {
        float xyzw[4];
        // The recorded vertices are plain bytes, so the floats are copied out and not read through
        // a cast pointer.
        std::memcpy(xyzw, d.vertices.data() + 20 * k, 16);
        minX = std::min(minX, xyzw[0]);
        maxX = std::max(maxX, xyzw[0]);
        minY = std::min(minY, xyzw[1]);
        maxY = std::max(maxY, xyzw[1]);
        EXPECT_EQ(xyzw[2], 0.9f);
        EXPECT_EQ(xyzw[3], 1.0f);
    }
    // The rectangle is moved by half a pixel to the left and up: a 64 by 48 viewport gives -0.5 to
    // 63.5 and -0.5 to 47.5.
    EXPECT_EQ(minX, -0.5f);
    EXPECT_EQ(minY, -0.5f);
    EXPECT_EQ(maxX, 63.5f);
    EXPECT_EQ(maxY, 47.5f);
    EXPECT_EQ(flash.Render(nullptr), 1);
}

// Keeps the device's states as they stand at each draw.
class SnoopingDevice final : public platform::RecordingDevice {
public:
    // Bolt and flash restore the device after drawing, so their own states can be seen only during
    // the draw call. The texture pointer is kept for comparison and holds no reference.
    struct Snapshot {
        std::map<uint32_t, uint32_t> renderStates;
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> stageStates;
        platform::BaseTexture* texture = nullptr;
        uint32_t fvf = 0;
    };
    platform::GfxResult DrawIndexedPrimitive(platform::PrimitiveType type, uint32_t minIndex, uint32_t count,
                                             uint32_t start, uint32_t primCount) override
    {
        // Taken before the base class draws, while the states set for this draw are in force.
        Snap();
        return RecordingDevice::DrawIndexedPrimitive(type, minIndex, count, start, primCount);
    }
    platform::GfxResult DrawPrimitive(platform::PrimitiveType type, uint32_t start,
                                      uint32_t primCount) override
    {
        Snap();
        return RecordingDevice::DrawPrimitive(type, start, primCount);
    }
    std::vector<Snapshot> snapshots;

private:
    void Snap()
    {
        Snapshot s;
        // The map's operator[] makes the entry first, and GetRenderState then writes into it by
        // reference.
        for (uint32_t id = 0; id < platform::kRenderStateCount; ++id)
            GetRenderState(RenderStateId(id), s.renderStates[id]);
        for (uint32_t stage = 0; stage < 4; ++stage)
            for (uint32_t id = 0; id < platform::kStageStateCount; ++id)
                GetTextureStageState(stage, StageStateId(id), s.stageStates[{stage, id}]);
        s.texture = GetTexture(0);
        s.fvf = GetVertexFormat();
        snapshots.push_back(s);
    }
};

TEST_F(LightningFixture, BoltAndFlashDrawWithTheirStatesAndGiveTheDeviceBack)
{
    SnoopingDevice snoop;
    // The fixture opened a scene on its own device only, so this one needs its own.
    snoop.BeginScene();
    Lightning lightning;
    ASSERT_EQ(lightning.Initialize(&snoop), 0);
    lightning.Strike(1.0f, {0, 100, 0}, 1.0f);
    // These values are the opposite of what the bolt and flash draw with, so the test sees both
    // the change during the draw and the return afterwards.
    snoop.SetRenderState(RenderStateId::Lighting, 1);
    snoop.SetRenderState(RenderStateId::FogEnable, 1);
    snoop.SetTextureStageState(0, StageStateId::AddressU, platform::kAddressWrap);
    ASSERT_EQ(lightning.Render(0, &snoop, {}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0), 0);
    ASSERT_EQ(lightning.Render(2, &snoop, {}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0), 0);
    // The code below indexes both snapshots, bolt first and flash second, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(snoop.snapshots.size(), 2u);
    const auto rs = [](const SnoopingDevice::Snapshot& s, RenderStateId id) {
        return s.renderStates.at(uint32_t(id));
    };
    const auto ss = [](const SnoopingDevice::Snapshot& s, uint32_t stage, StageStateId id) {
        return s.stageStates.at({stage, uint32_t(id)});
    };
    for (const SnoopingDevice::Snapshot& s : snoop.snapshots) {
        EXPECT_EQ(rs(s, RenderStateId::CullMode), uint32_t(platform::kCullNone));
        EXPECT_EQ(rs(s, RenderStateId::AlphaBlendEnable), 1u);
        EXPECT_EQ(rs(s, RenderStateId::SrcBlend), uint32_t(platform::kBlendSrcAlpha));
        EXPECT_EQ(rs(s, RenderStateId::DestBlend), uint32_t(platform::kBlendInvSrcAlpha));
        EXPECT_EQ(rs(s, RenderStateId::Ambient), 0xFFFFFFFFu);
        // With lighting on, the device would compute colours from lights and not take those in the
        // vertices.
        EXPECT_EQ(rs(s, RenderStateId::Lighting), 0u);
        EXPECT_EQ(rs(s, RenderStateId::FogEnable), 0u);
        for (uint32_t stage = 0; stage < 4; ++stage)
            EXPECT_EQ(ss(s, stage, StageStateId::TextureTransformFlags), 0u);
        EXPECT_EQ(ss(s, 0, StageStateId::ColorOp), uint32_t(platform::kOpModulate));
        // A texture stage left enabled by an earlier draw would otherwise mix into the result.
        for (uint32_t stage = 1; stage < 4; ++stage)
            EXPECT_EQ(ss(s, stage, StageStateId::ColorOp), uint32_t(platform::kOpDisable));
    }
    const SnoopingDevice::Snapshot& bolt = snoop.snapshots[0];
    EXPECT_EQ(bolt.texture, lightning.GetBoltA()->GetTexture());
    EXPECT_EQ(bolt.fvf, BillboardSprite::kVertexFormat);
    EXPECT_EQ(rs(bolt, RenderStateId::ZWriteEnable), 0u);
    EXPECT_EQ(ss(bolt, 0, StageStateId::AddressU), uint32_t(platform::kAddressClamp));
    EXPECT_EQ(ss(bolt, 0, StageStateId::MagFilter), uint32_t(platform::kFilterLinear));
    EXPECT_EQ(ss(bolt, 0, StageStateId::AlphaOp), uint32_t(platform::kOpSelectArg1));
    const SnoopingDevice::Snapshot& flash = snoop.snapshots[1];
    EXPECT_EQ(flash.texture, nullptr);
    EXPECT_EQ(flash.fvf, LightningFlash::kVertexFormat);

    // Read after both draws: these are the caller's values from before the first Render.
    uint32_t value = 0;
    snoop.GetRenderState(RenderStateId::Lighting, value);
    EXPECT_EQ(value, 1u);
    snoop.GetRenderState(RenderStateId::FogEnable, value);
    EXPECT_EQ(value, 1u);
    snoop.GetTextureStageState(0, StageStateId::AddressU, value);
    EXPECT_EQ(value, uint32_t(platform::kAddressWrap));
    EXPECT_EQ(snoop.GetTexture(0), nullptr);
}

} // namespace
