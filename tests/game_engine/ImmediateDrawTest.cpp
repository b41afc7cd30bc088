// Tests of the renderer's immediate draws on the recording device: the choice of passes, primitive counts,
// whole-buffer and caller-memory draws, and mesh sections placed on demand.
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/render/VertexBuffer.h"

#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Draws go through a RenderCore into a recording device, and the tests read back what was
// submitted. SetUp gives each test a new core bound to the device, an open scene, an empty draw
// list and a zeroed primitive counter; TearDown closes the scene. The counter lives outside the
// core, so it adds up over a whole test, even across ClearDraws. Expected totals therefore depend
// on the order of the draws.
class ImmediateDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
        device.BeginScene();
        device.ClearDraws();
        RenderCounters::primitives = 0;
    }
    void TearDown() override { device.EndScene(); }

    // Members are destroyed in reverse order, so the core goes first, while the device it points
    // to and this memory still exist.
    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
};

TEST_F(ImmediateDrawTest, PassesFollowTheOverrideAndTheMaterialsSecondPass)
{
    Material plain, withSecond, second, overlay, blending;
    withSecond.flags = Material::kSecondPass;
    withSecond.secondMaterial = &second;
    RenderState alpha;
    // Setting the alpha bit in the mask is enough for the last row to count this material as
    // blending.
    alpha.setMask = RS_ALPHA;
    blending.renderState = &alpha;
    blending.flags = Material::kSecondPass;
    // The material has a second pass of its own too, so the single pass expected in the last row
    // shows that a refused overlay is not replaced by this one.
    blending.secondMaterial = &second;
    CustomColor colour;
    colour.secondMaterial = &overlay;

    const struct {
        const char* name;
        Material* material;
        // 0xFFFF is a marker of this table, for which the loop passes a null override. 0 still
        // passes an override, whose colour record has an overlay that stays unused without
        // kColorSecondMaterial.
        uint32_t options;
        std::vector<Material*> passes;
    } cases[] = {
        {"plain, no override", &plain, 0xFFFF, {&plain}},
        {"own second pass", &withSecond, 0, {&withSecond, &second}},
        {"no second pass", &withSecond, CustomMaterial::kNoSecondPass, {&withSecond}},
        {"second pass only", &withSecond, CustomMaterial::kSecondPassOnly, {&second}},
        {"second pass only, none to draw", &plain, CustomMaterial::kSecondPassOnly, {}},
        {"override's overlay", &withSecond, CustomMaterial::kColorSecondMaterial, {&withSecond, &overlay}},
        {"overlay refused for a blending material",
         &blending,
         CustomMaterial::kColorSecondMaterial,
         {&blending}},
    };
    for (const auto& c : cases) {
        CustomMaterial override;
        override.color = &colour;
        override.options = c.options;
        Material* passes[2] = {};
        const int count =
            RenderCore::ChoosePasses(c.material, c.options == 0xFFFF ? nullptr : &override, passes);
        // Just the first count entries are compared, so a count of 0 matches the empty list of the
        // row with nothing to draw.
        EXPECT_EQ(std::vector<Material*>(passes, passes + count), c.passes) << c.name;
        override.color = nullptr; // the record belongs to the test
    }
    // Only the last row uses this material, so this checks what that one call left on it.
    EXPECT_TRUE(blending.overridePassLatched);
}

TEST_F(ImmediateDrawTest, WholeBufferDrawsRunOncePerPassAndCountPrimitives)
{
    Material withSecond, second;
    withSecond.flags = Material::kSecondPass;
    withSecond.secondMaterial = &second;
    // With 12 vertices and 12 indices a triangle list has 12 / 3 = 4 primitives and a strip 12 - 2
    // = 10.
    VertexBuffer* buffer = core->GetVertexBufferMap().Create(VertexFormat::kUnlit, nullptr, 12, 12);
    ASSERT_NE(buffer, nullptr);

    core->RenderVertexBuffer(&withSecond, nullptr, 0, *buffer);
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].primCount, 4u);
    // Each pass counts separately: 2 passes x 4 triangles.
    EXPECT_EQ(RenderCounters::primitives, 8);

    device.ClearDraws();
    CustomMaterial noSecond;
    noSecond.options = CustomMaterial::kNoSecondPass;
    // The third argument is the primitive kind: 0 gave the list above, 1 gives a strip.
    core->RenderVertexBuffer(&withSecond, &noSecond, 1, *buffer);
    ASSERT_EQ(device.Draws().size(), 1u) << "kNoSecondPass draws once";
    EXPECT_EQ(device.Draws()[0].type, platform::PrimitiveType::TriangleStrip);
    EXPECT_EQ(device.Draws()[0].primCount, 10u);

    device.ClearDraws();
    Material plain;
    CustomMaterial onlySecond;
    onlySecond.options = CustomMaterial::kSecondPassOnly;
    core->RenderVertexBuffer(&plain, &onlySecond, 0, *buffer);
    EXPECT_TRUE(device.Draws().empty()) << "kSecondPassOnly without a second pass draws nothing";
}

TEST_F(ImmediateDrawTest, CallerMemoryDrawsTakeTheirLayoutsFormat)
{
    Material material;
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const ScreenVertex screen[4] = {};
    const SpriteVertex sprites[4] = {};
    const UnlitVertex unlit[4] = {};
    const Vector3d positions[4] = {};
    // The type of the vertex pointer alone selects the format and stride; no format is passed.
    core->DrawIndexedUser(&material, nullptr, 0, 6, indices, 4, positions);
    core->DrawIndexedUser(&material, nullptr, 0, 6, indices, 4, sprites);
    core->DrawIndexedUser(&material, nullptr, 0, 6, indices, 4, screen);
    core->DrawIndexedUser(&material, nullptr, 1, 4, indices, 4, unlit);
    ASSERT_EQ(device.Draws().size(), 4u);
    // Both tables follow the order of the four calls (positions, sprites, screen, unlit), not the
    // order in which the arrays are declared.
    const uint32_t formats[4] = {0x002, 0x142, 0x144, 0x112};
    const uint32_t strides[4] = {12, 24, 28, 32};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(device.Draws()[i].fvf, formats[i]);
        EXPECT_EQ(device.Draws()[i].stride, strides[i]);
    }
    EXPECT_EQ(device.Draws()[3].primCount, 2u) << "a strip of 4 indices is two triangles";
    // Three lists of 6 indices and one strip of 4 give 2 triangles each.
    EXPECT_EQ(RenderCounters::primitives, 8);

    // A strip of two indices submits nothing; screen drawing can be suppressed.
    device.ClearDraws();
    core->DrawIndexedUser(&material, nullptr, 1, 2, indices, 4, unlit);
    // The flag stays set on the core, which is harmless to other tests because SetUp builds a new
    // one.
    core->screenDrawSuppressed = 1;
    core->DrawIndexedUser(&material, nullptr, 0, 6, indices, 4, screen);
    EXPECT_TRUE(device.Draws().empty());
    // ClearDraws leaves the counter alone, so an unchanged 8 shows that neither call was counted.
    EXPECT_EQ(RenderCounters::primitives, 8);
}

TEST_F(ImmediateDrawTest, ASectionIsPlacedWhenDrawnAndSkippedWhenItCannotBe)
{
    const uint16_t strip[4] = {0, 1, 2, 3};
    MeshSection section;
    section.vertexFormat = VertexFormat::kUnlit;
    section.vertexCount = 4;
    section.primitive = 1;
    section.indices = strip;
    section.indexCount = 4;
    Material material;
    // The section has no vertex buffer yet; this draw has to obtain one before it can submit the 4
    // - 2 = 2 triangles of the strip.
    core->DrawSection(nullptr, nullptr, &material, nullptr, section);
    ASSERT_NE(section.vertexBuffer, nullptr);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].type, platform::PrimitiveType::TriangleStrip);
    EXPECT_EQ(device.Draws()[0].primCount, 2u);
    // A successful draw stamps the section with the current frame number.
    EXPECT_EQ(section.lastDrawnFrame, RenderCounters::frame);

    // Raw vertices have no shared buffer: both placements fail and nothing is drawn.
    MeshSection raw;
    raw.vertexFormat = VertexFormat::kRaw;
    raw.vertexCount = 3;
    raw.indices = strip;
    raw.indexCount = 3;
    core->DrawSection(nullptr, nullptr, &material, nullptr, raw);
    // The list was not cleared, so the one entry is still the draw of the first section.
    EXPECT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(raw.vertexBuffer, nullptr);
}

} // namespace
