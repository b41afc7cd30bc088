// A game vertex buffer made, filled and drawn with a material through the engine's members, read back from
// the GL device.
#include "game_engine/core/Engine3d.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/RenderCore.h"

#include "KeywordListFiles.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testkit::kSize;

constexpr uint32_t kGreen = 0xFF00FF00;

TEST(Engine3dVertexBufferGlTest, ATriangleLockedFilledAndUnlockedWithCountOneCoversItsPixels)
{
    // Held outside the inner block so that the device is still alive when the engine is destroyed
    // at the end of that block.
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::KeywordListFiles files;
    files.Compile("materials", "mat_begin", "mat_begin flat\nmat_none1\nmat_end\n");
    // Also declared outside the block, so the pixels can be checked after the engine has gone.
    testkit::Run run;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        engine->SetDevice(device.get());
        engine->SetViewport(0, 0, kSize - 1, kSize - 1);
        // A quarter-turn field of view sees 10 units to either side at distance 10, where the
        // vertices lie. The first triangle, within 8 units, fits; the second starts at 20 and
        // would be out of view.
        engine->SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
        engine->SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
        EngineHandle* material = engine->LocateMaterial(InternedName("flat"));
        ASSERT_NE(material, nullptr);

        // Room for two triangles; the second is filled but not drawn.
        EngineHandle* buffer = engine->CreateVertexBuffer(VertexFormat::kLit, nullptr, 6, 0);
        ASSERT_NE(buffer, nullptr);
        auto* vertices = static_cast<LitVertex*>(engine->LockVertexBuffer(buffer));
        ASSERT_NE(vertices, nullptr);
        const float corners[6][2] = {{-8, -8}, {8, -8}, {-8, 8}, {20, 20}, {21, 20}, {20, 21}};
        for (int i = 0; i < 6; ++i)
            vertices[i] = LitVertex{corners[i][0], 10.0f, corners[i][1], kGreen, 0.0f, 0.0f};
        // The count is in triangles, not vertices: 1 of the 2 that the six vertices make.
        EXPECT_TRUE(engine->UnlockVertexBuffer(buffer, 1));

        EXPECT_TRUE(engine->BeginScene());
        // Without culling the winding does not matter, and with lighting and the depth test off
        // the vertex colour should arrive unchanged.
        engine->PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE);
        engine->SetWorldTransform(nullptr);
        EXPECT_FALSE(engine->RenderVertexBuffer(buffer, nullptr)) << "a null material draws nothing";
        EXPECT_TRUE(engine->RenderVertexBuffer(buffer, material));
        engine->PopRenderState();
        EXPECT_TRUE(engine->EndScene());
        testkit::ReadFront(*device, run);
        // The buffer is released and the device detached while the engine still exists to do it.
        EXPECT_TRUE(engine->ReleaseVertexBuffer(buffer));
        engine->SetDevice(nullptr);
    }
    // An ASSERT, because the lookups below index into these pixels.
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // The triangle covers the lower left half of the view's middle; its corner at the top right is clear.
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2 - 8, kSize / 2 + 8), kGreen))
        << std::hex << run.At(kSize / 2 - 8, kSize / 2 + 8);
    // The long edge joins the lower right and upper left corners through the middle of the view.
    // This pixel lies above and to the right of it, so it still shows the clear colour.
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2 + 12, kSize / 2 - 12), RenderCore::kDefaultClearColor))
        << std::hex << run.At(kSize / 2 + 12, kSize / 2 - 12);
}

} // namespace
