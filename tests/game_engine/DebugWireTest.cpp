// Tests of the renderer's debug wires on the recording device: batches of 597 lines, lifetimes, the pool's
// limit and the shapes reaching the renderer through the installed queue.
#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/SpriteVertex.h"

#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The core is declared last and so destroyed first, while the device it points to and the memory
// manager still exist. TearDown closes the scene before that.
class DebugWireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
        device.BeginScene();
    }
    void TearDown() override { device.EndScene(); }

    // Gives the primitive count of each recorded draw in drawing order; for a line list that is
    // its number of lines.
    std::vector<uint32_t> LineCounts() const
    {
        std::vector<uint32_t> counts;
        for (const platform::DrawRecord& draw : device.Draws())
            counts.push_back(draw.primCount);
        return counts;
    }

    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
};

TEST_F(DebugWireTest, TwoHundredTrianglesDrawFiveHundredNinetySevenLinesThenThree)
{
    for (int i = 0; i < 200; ++i)
        core->AddWireTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0x00112233, 0.0f);
    // Drops whatever was recorded before, so that only the wire drawing is counted.
    device.ClearDraws();
    core->RenderDebugWire(0.016f);
    // 200 triangles make 600 lines. A full batch holds 199 triangles, 199 * 3 = 597 lines, so no
    // triangle is split between two draws.
    EXPECT_EQ(LineCounts(), (std::vector<uint32_t>{597, 3}));
    for (const platform::DrawRecord& draw : device.Draws()) {
        EXPECT_EQ(draw.type, platform::PrimitiveType::LineList);
        EXPECT_EQ(draw.fvf, 0x142u);
        EXPECT_EQ(draw.stride, 24u);
    }

    // The three edges of the last triangle, with the alpha forced on.
    const platform::DrawRecord& last = device.Draws().back();
    ASSERT_EQ(last.vertices.size(), 6 * sizeof(SpriteVertex));
    SpriteVertex lines[6];
    // The record keeps raw bytes, which are copied into real vertices before their fields are
    // read.
    std::memcpy(lines, last.vertices.data(), sizeof(lines));
    const float expected[6][2] = {{0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].x, expected[i][0]) << i;
        EXPECT_EQ(lines[i].y, expected[i][1]) << i;
        EXPECT_EQ(lines[i].colour, 0xFF112233u);
    }
}

TEST_F(DebugWireTest, ATriangleIsDrawnUntilItsLifetimeTurnsNegativeAndOnceMore)
{
    core->AddWireTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, 0.0f);
    core->AddWireTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, 0.05f);
    std::vector<uint32_t> perFrame;
    for (int frame = 0; frame < 5; ++frame) {
        device.ClearDraws();
        core->RenderDebugWire(0.02f);
        uint32_t lines = 0;
        // Adds up all draws of a frame, so the result does not depend on how the lines are
        // batched.
        for (uint32_t count : LineCounts())
            lines += count;
        perFrame.push_back(lines);
    }
    // Lifetime 0 draws once; 0.05 is left at 0.03, 0.01, then -0.01 and drawn that last time.
    EXPECT_EQ(perFrame, (std::vector<uint32_t>{6, 3, 3, 0, 0}));
    // Triangles that have run out leave the pool and make room for new ones.
    EXPECT_EQ(core->GetWireCount(), 0);
}

TEST_F(DebugWireTest, ShapesPastThePoolAreDroppedAndShapesArriveThroughTheQueue)
{
    ASSERT_EQ(DebugWireQueue::Get(), core.get());
    DebugWireQueue::Get()->DebugCross({5, 5, 5}, 0xFF0000FF, 1.0f);
    EXPECT_EQ(core->GetWireCount(), 3);

    // Starts at 3 because the cross has already taken three places, which fills the pool exactly.
    for (int i = 3; i < RenderCore::kWireCapacity; ++i)
        core->AddWireTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0xFFFFFFFF, 1.0f);
    EXPECT_EQ(core->GetWireCount(), RenderCore::kWireCapacity);
    DebugWireQueue::Get()->DebugSphere({0, 0, 0}, 1.0f, 0xFFFFFFFF, 1.0f);
    // With no place left the sphere's triangles are dropped, and none of the waiting ones is
    // overwritten.
    EXPECT_EQ(core->GetWireCount(), RenderCore::kWireCapacity);
    EXPECT_EQ(core->GetWireHighWater(), RenderCore::kWireCapacity);

    device.ClearDraws();
    core->RenderDebugWire(2.0f);
    // The division rounds up to batches of 199 triangles: a pool of 200, for example, would give
    // 398 / 199 = 2 draws.
    EXPECT_EQ(device.Draws().size(), (RenderCore::kWireCapacity + 198u) / 199u);
    EXPECT_EQ(core->GetWireCount(), 0) << "every lifetime ran out";
}

TEST(DebugWireQueueTest, TheRendererInstallsItselfAndPutsThePreviousQueueBack)
{
    DebugWireQueue* before = DebugWireQueue::Get();
    {
        RenderCore core;
        EXPECT_EQ(DebugWireQueue::Get(), &core);
        // The queue is installed even without a memory manager, so a caller can reach it in that
        // state and the call must simply do nothing.
        core.AddWireTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 1.0f); // no memory manager: dropped
        EXPECT_EQ(core.GetWireCount(), 0);
    }
    // The inner scope has ended, so it is the destructor of the core that puts the earlier queue
    // back.
    EXPECT_EQ(DebugWireQueue::Get(), before);
}

} // namespace
