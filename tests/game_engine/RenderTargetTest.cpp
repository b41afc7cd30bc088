// Tests of drawing into a texture, on the recording device.
#include "game_engine/core/Matrix.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Checks that drawing into a texture leaves no trace in the core's view state. SetUp builds a
// screen view and a 32 by 32 target; the test begins drawing into the target, replaces projection,
// camera and world matrix, and compares everything again after the end.
// RenderCounters::viewChanges is shared by the whole program, so it is compared with its value at
// the start.
class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
        core->SetScreenWidth(64.0f);
        core->SetScreenHeight(64.0f);
        core->SetViewport(4, 4, 59, 59);
        core->SetProjection(1.0f, 1.0f, 1.0f, 500.0f);
        // Position, direction and world offset differ from plain defaults, so an End that merely
        // reset them would be noticed.
        core->SetCamera(1000, 20, 3000, 1000, 20, 3001, 0, 1, 0);
        world.SetIdentity();
        world.m[3][0] = 1005.0f;
        core->SetWorldTransform(&world);
        ASSERT_EQ(device.CreateTexture(32, 32, 1, platform::kUsageRenderTarget, platform::Format::A8R8G8B8,
                                       platform::Pool::Default, &target),
                  platform::kGfxOk);
        // Both pointers share the one reference from CreateTexture. TearDown therefore detaches
        // the texture before releasing the target.
        texture.high = target;
        texture.width = 32;
        texture.height = 32;
        texture.flags = Texture::kLoadAttempted;
    }
    void TearDown() override
    {
        texture.high = nullptr;
        target->Release();
    }

    // Compares bytes, without tolerance: the matrices have to come back exactly, and even 0 and -0
    // count as different.
    static bool Same(const Matrix& a, const Matrix& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
    Matrix world;
    platform::Texture* target = nullptr;
    Texture texture;
};

TEST_F(RenderTargetTest, EndPutsBackEverythingBeginSaved)
{
    // Copies, because the core's own matrices change below.
    const Matrix view = core->GetView();
    const Matrix projection = core->GetProjectionMatrix();
    const Matrix viewProjection = core->GetViewProjection();
    const float leftPlane = core->GetFrustum().planes[0].d;
    platform::Surface* screenTarget = nullptr;
    // Each surface obtained from GetRenderTarget is released once the test is done with it.
    device.GetRenderTarget(&screenTarget);
    const int32_t changes = RenderCounters::viewChanges;

    EXPECT_EQ(core->BeginRenderToTexture(&texture, 0xFF102030), platform::kGfxOk);
    EXPECT_TRUE(core->InScene());
    int32_t viewport[4];
    core->GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Viewport corners are inclusive, so a width of 32 ends at 31.
    EXPECT_EQ(viewport[2], 31);
    EXPECT_EQ(viewport[3], 31);
    platform::Surface* drawingInto = nullptr;
    device.GetRenderTarget(&drawingInto);
    EXPECT_NE(drawingInto, screenTarget);
    drawingInto->Release();

    // The shadow view: another camera, field of view and world matrix.
    core->SetProjection(0.5f, 1.0f, 1.0f, 100.0f);
    core->SetCamera(0, 0, 0, 0, -1, 0, 0, 0, 1);
    core->SetWorldTransform(nullptr);
    // Projection and camera count one change each; the world matrix counts none.
    EXPECT_EQ(RenderCounters::viewChanges, changes + 2);

    core->EndRenderToTexture();
    EXPECT_FALSE(core->InScene());
    EXPECT_TRUE(Same(core->GetView(), view));
    EXPECT_TRUE(Same(core->GetProjectionMatrix(), projection));
    EXPECT_TRUE(Same(core->GetViewProjection(), viewProjection));
    EXPECT_EQ(core->GetFrustum().planes[0].d, leftPlane);
    EXPECT_EQ(core->GetWorldTransform(), &world);
    core->GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    EXPECT_EQ(viewport[0], 4);
    EXPECT_EQ(viewport[2], 59);
    EXPECT_EQ(RenderCounters::viewChanges, changes + 4) << "the field of view and the camera came back";
    platform::Surface* after = nullptr;
    device.GetRenderTarget(&after);
    EXPECT_EQ(after, screenTarget);
    after->Release();
    screenTarget->Release();

    // Nothing changed in between: End counts nothing.
    core->BeginRenderToTexture(&texture, 0);
    core->EndRenderToTexture();
    EXPECT_EQ(RenderCounters::viewChanges, changes + 4);
}

} // namespace
