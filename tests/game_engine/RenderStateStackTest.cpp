// Tests of the renderer's render-state stack: what pushes, pops and block applications send to the device.
#include "game_engine/render/RenderCore.h"

#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

using platform::FloatBits;
using platform::RenderStateId;
using State = std::pair<uint32_t, uint32_t>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the pair that Sent() returns, with the id as a plain number, so that expectations can be
// written with the enum names.
State S(RenderStateId id, uint32_t value)
{
    return {static_cast<uint32_t>(id), value};
}

// Looks at the core from two sides: Sent() gives the traffic since the last look, which shows
// redundant calls, and DeviceState() gives the value now in force, however long ago it was sent.
class RenderStateStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
        // Setting the device already sends states; they are dropped here so that a test sees just
        // its own.
        device.ClearCalls();
    }

    // The render states sent since the last call, in order.
    std::vector<State> Sent()
    {
        std::vector<State> states;
        for (const std::string& call : device.CallsStartingWith("SetRenderState(")) {
            unsigned id = 0, value = 0;
            // The recording is text, so the numbers are read back from it; a call that does not
            // yield both is passed over.
            if (std::sscanf(call.c_str(), "SetRenderState(%u, %u)", &id, &value) == 2)
                states.emplace_back(id, value);
        }
        // Clears every recorded call, not only the render states. Tests also call Sent() and
        // ignore the result to start from an empty record.
        device.ClearCalls();
        return states;
    }

    uint32_t DeviceState(RenderStateId id) const
    {
        uint32_t value = 0;
        device.GetRenderState(id, value);
        return value;
    }

    // The engine interface's plain push: fixed values besides the masks.
    void Push(uint32_t setMask, uint32_t clearMask = 0)
    {
        // After the masks come the texture factor, yon, z bias, fog start and end fractions, and
        // fog colour; the last two are the blend factors. A value whose bit is missing from the
        // set mask does not take effect.
        core->PushRenderState(setMask, clearMask, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    }

    // Declared before the core, so it is still there while the core is destroyed.
    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
};

TEST_F(RenderStateStackTest, AnEqualSecondPushSendsNothing)
{
    Push(RS_ALPHA | RS_CULLNONE);
    // The push names neither depth nor lighting; those ones come from the default state that the
    // first push builds on.
    EXPECT_THAT(Sent(), ElementsAre(S(RenderStateId::ZEnable, 1), S(RenderStateId::ZWriteEnable, 1),
                                    S(RenderStateId::AlphaBlendEnable, 1), S(RenderStateId::ZBias, 0),
                                    S(RenderStateId::AlphaRef, 0), S(RenderStateId::CullMode, 1),
                                    S(RenderStateId::Lighting, 1)))
        << "blend factors and texture factor equal the values already sent";
    EXPECT_EQ(core->renderFlags & (RenderCore::kDepthTestOn | RenderCore::kDepthWriteOn),
              RenderCore::kDepthTestOn | RenderCore::kDepthWriteOn);
    Push(RS_ALPHA | RS_CULLNONE);
    EXPECT_THAT(Sent(), IsEmpty());
    // A push that sends nothing still takes a stack entry and needs its own pop.
    EXPECT_EQ(core->GetStackDepth(), 2);
}

TEST_F(RenderStateStackTest, FogDistancesTravelOnlyWithTheYonAndAreInherited)
{
    // Without RS_YON, fog is switched on but its distances and colour are held back.
    core->PushRenderState(RS_FOG, 0, 0xFFFFFFFF, 1024.0f, 0, 0.25f, 0.75f, 0xFF102030, 0, 5, 6);
    for (const State& state : Sent()) {
        EXPECT_NE(state.first, uint32_t(RenderStateId::FogStart));
        EXPECT_NE(state.first, uint32_t(RenderStateId::FogColor));
    }
    EXPECT_EQ(DeviceState(RenderStateId::FogEnable), 1u);

    // The second push names only the yon; fog, its fractions and its colour come from the stack top.
    core->PushRenderState(RS_YON, 0, 0xFFFFFFFF, 400.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    // The distances are fractions of the yon: 0.25 * 400 = 100 and 0.75 * 400 = 300. The 0.1 and
    // 0.9 of this push are ignored because RS_FOG is not in its set mask.
    EXPECT_THAT(Sent(), ElementsAre(S(RenderStateId::FogColor, 0xFF102030), S(RenderStateId::FogTableMode, 3),
                                    S(RenderStateId::FogVertexMode, 0), S(RenderStateId::RangeFogEnable, 0),
                                    S(RenderStateId::FogStart, FloatBits(100.0f)),
                                    S(RenderStateId::FogEnd, FloatBits(300.0f))));
    EXPECT_TRUE(core->GetCurrentState().flags & RS_FOG);
    float fov, xScale, nearValue, farValue;
    core->GetProjection(fov, xScale, nearValue, farValue);
    EXPECT_EQ(farValue, 400.0f) << "the yon rebuilt the projection";

    // The same distances again send nothing; a colour change alone sends nothing either.
    core->PushRenderState(RS_YON | RS_FOG, 0, 0xFFFFFFFF, 400.0f, 0, 0.25f, 0.75f, 0xFF00FF00, 0, 5, 6);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(RenderStateStackTest, OnlyExactlyOneCullBitDrivesTheCullMode)
{
    Push(RS_CULLNONE);
    EXPECT_EQ(DeviceState(RenderStateId::CullMode), 1u);
    Sent();
    // Set and cleared in one push: no cull bit is left and no cull mode is sent.
    Push(RS_CULLCW, RS_CULLCW);
    EXPECT_EQ(core->GetCurrentState().flags & RS_CULL_MASK, 0u);
    for (const State& state : Sent())
        EXPECT_NE(state.first, uint32_t(RenderStateId::CullMode));
    // Of several cull bits in one set mask the last in order wins.
    Push(RS_CULLNONE | RS_CULLCCW);
    EXPECT_EQ(core->GetCurrentState().flags & RS_CULL_MASK, uint32_t(RS_CULLCCW));
    EXPECT_EQ(DeviceState(RenderStateId::CullMode), 3u);
}

TEST_F(RenderStateStackTest, DistanceFadeScalesTheFactorAlphaByTheWorldOriginsDistance)
{
    core->SetCamera(0, 0, 0, 0, 1, 0, 0, 0, 1);
    RenderState block;
    block.flags = RS_TFACTOR_DISTANCE;
    block.tFactor = 0xFF123456;
    block.fadeNear = 10.0f;
    block.fadeFar = 20.0f;
    // At 14 the remaining share is (20 - 14) / (20 - 10) = 0.6, which ends up as 152 of 255 after
    // conversion to an integer. Up to the near distance the alpha is whole, and from the far
    // distance on it is 0.
    const struct {
        float distance;
        uint32_t alpha;
    } cases[] = {{14.0f, 152}, {25.0f, 0}, {10.0f, 0xFF}, {20.0f, 0}};
    for (const auto& c : cases) {
        Matrix world;
        world.SetIdentity();
        // The offset lies along x while the camera looks along y, so the fade has to use the
        // distance to the origin and not the depth in view.
        world.m[3][0] = c.distance;
        core->SetWorldTransform(&world);
        Sent();
        core->SetRenderState(block);
        EXPECT_THAT(Sent(), ElementsAre(S(RenderStateId::TextureFactor, c.alpha << 24 | 0x123456)))
            << c.distance;
        // The core keeps the pointer, and world ends with this pass of the loop.
        core->SetWorldTransform(nullptr);
    }
}

TEST_F(RenderStateStackTest, WireframeOverrideForcesItsStatesAndPoppingRestoresSolidFill)
{
    // Gives the pop at the end an entry to return to.
    Push(0);
    core->SetRenderFlags(RenderCore::kWireframeOverride);
    Sent();
    Push(RS_ALPHA | RS_FOG | RS_ALPHATEST);
    const std::vector<State> sent = Sent();
    // Guards the end() - 5 below. The forced states are expected last, because a later value
    // overrides those sent for the push itself.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_THAT(std::vector<State>(sent.end() - 5, sent.end()),
                ElementsAre(S(RenderStateId::FogEnable, 0), S(RenderStateId::FillMode, 2),
                            S(RenderStateId::Lighting, 0), S(RenderStateId::AlphaTestEnable, 0),
                            S(RenderStateId::AlphaBlendEnable, 0)));
    EXPECT_EQ(DeviceState(RenderStateId::AlphaBlendEnable), 0u);
    EXPECT_EQ(DeviceState(RenderStateId::FillMode), 2u);
    // The override also rewrites the stored flags, so later comparisons start from what the device
    // really holds.
    EXPECT_EQ(core->GetCurrentState().flags & (RS_ALPHA | RS_WIRE), uint32_t(RS_WIRE));

    core->ClearRenderFlags(RenderCore::kWireframeOverride);
    // Dropping the override restores the fill mode alone; lighting comes back with the pop, which
    // applies the entry below.
    EXPECT_THAT(Sent(), ElementsAre(S(RenderStateId::FillMode, 3)));
    core->PopRenderState();
    EXPECT_EQ(DeviceState(RenderStateId::FillMode), 3u);
    EXPECT_EQ(DeviceState(RenderStateId::Lighting), 1u) << "the entry below is lit";
    EXPECT_EQ(core->GetCurrentState().flags & RS_WIRE, 0u);
}

TEST_F(RenderStateStackTest, PushesPastTheStackStayPairedWithTheirPops)
{
    testkit::CapturingLogSink log;
    // The z bias carries the number of the push, so the device value tells which entry is in
    // force.
    for (int i = 1; i <= 33; ++i)
        core->PushRenderState(RS_ZBIAS, 0, 0xFFFFFFFF, 1024.0f, i, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    EXPECT_EQ(core->GetStackDepth(), 33);
    EXPECT_EQ(DeviceState(RenderStateId::ZBias), 33u);
    core->PushRenderState(RS_ZBIAS, 0, 0xFFFFFFFF, 1024.0f, 34, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    // The 34th push found the stack full and was only counted. This pop settles that count and
    // leaves the 33 entries in place.
    EXPECT_EQ(core->PopRenderState(), 1);
    EXPECT_EQ(log.Lines().size(), 1u) << "one line per overflow";

    // Each pop re-applies the push below it; the one that empties the stack leaves its state in force.
    for (int pop = 1; pop <= 32; ++pop) {
        EXPECT_EQ(core->PopRenderState(), 1) << pop;
        // The first pop brings back push 32, the last one of the loop push 1.
        EXPECT_EQ(DeviceState(RenderStateId::ZBias), uint32_t(33 - pop)) << pop;
    }
    Sent();
    EXPECT_EQ(core->PopRenderState(), 0);
    EXPECT_EQ(core->GetStackDepth(), 0);
    EXPECT_EQ(DeviceState(RenderStateId::ZBias), 1u);
    // Popping an empty stack is allowed: it returns 0 and sends nothing.
    EXPECT_EQ(core->PopRenderState(), 0);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(RenderStateStackTest, FullApplicationSendsEveryStateAndCachesTheValues)
{
    RenderState block;
    block.flags = RS_ZENABLE | RS_ALPHAREF | RS_TFACTOR | RS_CULLCCW | RS_COLORVERTEX;
    block.alphaRef = 40;
    block.tFactor = 0x80FFFFFF;
    // Applies from flags directly and compares with nothing: all 18 states go out, and a bit that
    // is not set, such as fog or lighting, is sent as 0.
    core->ApplyRenderState(block);
    EXPECT_THAT(Sent(),
                ElementsAre(S(RenderStateId::SrcBlend, 5), S(RenderStateId::DestBlend, 6),
                            S(RenderStateId::ZEnable, 1), S(RenderStateId::ColorVertex, 1),
                            S(RenderStateId::DiffuseMaterialSource, 1), S(RenderStateId::LocalViewer, 0),
                            S(RenderStateId::ZWriteEnable, 0), S(RenderStateId::ZFunc, 4),
                            S(RenderStateId::AlphaTestEnable, 0), S(RenderStateId::AlphaBlendEnable, 0),
                            S(RenderStateId::ZBias, 0), S(RenderStateId::FillMode, 3),
                            S(RenderStateId::AlphaRef, 40), S(RenderStateId::CullMode, 3),
                            S(RenderStateId::FogEnable, 0), S(RenderStateId::TextureFactor, 0x80FFFFFF),
                            S(RenderStateId::Lighting, 0), S(RenderStateId::NormalizeNormals, 0)));
    // The same block with differences: every value is cached and every bit matches.
    core->SetRenderState(block);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST(RenderStateStackNoDeviceTest, BlocksAndCachesAreKeptWithoutADevice)
{
    RenderCore core;
    // Both blend arguments are 2, but no blend bit is set, so they must not reach the block.
    core.PushRenderState(RS_ALPHA | RS_TFACTOR, RS_ZWRITE, 0x40FFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0, 0, 2, 2);
    EXPECT_EQ(core.GetCurrentState().flags & (RS_ALPHA | RS_ZWRITE | RS_TFACTOR),
              uint32_t(RS_ALPHA | RS_TFACTOR));
    EXPECT_EQ(core.GetCurrentState().srcBlend, 5) << "no blend bit in the set mask: the default stays";
    EXPECT_EQ(core.renderFlags & RenderCore::kDepthTestOn, uint32_t(RenderCore::kDepthTestOn));
    EXPECT_EQ(core.GetStackDepth(), 1);

    // Given a device, the block in force goes over whole.
    platform::RecordingDevice device;
    core.SetDevice(&device);
    uint32_t value = 0;
    device.GetRenderState(RenderStateId::AlphaBlendEnable, value);
    EXPECT_EQ(value, 1u);
    device.GetRenderState(RenderStateId::TextureFactor, value);
    EXPECT_EQ(value, 0x40FFFFFFu);
    // The alpha function is not part of the push; it arrives with the hand-over to the device.
    device.GetRenderState(RenderStateId::AlphaFunc, value);
    EXPECT_EQ(value, uint32_t(platform::kCmpGreater));
}

} // namespace
