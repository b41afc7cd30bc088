// Tests of material binding through the shared device cache, on the recording device, and of the frame
// selection of texture animations.
#include "game_engine/anim/Anim.h"
#include "game_engine/anim/AnimFactory.h"
#include "game_engine/anim/AnimFrameState.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureStage.h"

#include "MaterialTestKit.h"
#include "platform/gfx/RecordingDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture around a MaterialWorld whose core draws to a recording device. Apply compares a material
// with the shared device cache and sends the differences, so the tests check both sides: the calls
// the device recorded and what GetMaterialDeviceCache holds afterwards.
class MaterialBindingTest : public ::testing::Test {
protected:
    // The materials cover the paths under test: duo fills four stages and has lighting, grass adds
    // a detail texture to two stages, bare sets nothing, and fast_gf3 is a variant for certain
    // hardware.
    MaterialBindingTest()
        : world("mat_begin duo\nmat_texture1 one\nmat_texture2 two\nmat_texture3 three\nmat_texture4 four\n"
                "mat_lighting shiny\nmat_end\n"
                "mat_begin grass\nmat_texture1 blades\nmat_texture2 soil\nmat_tilerate 4\nmat_detail grain\n"
                "mat_end\n"
                "mat_begin bare\nmat_end\n"
                "mat_begin fast_gf3\nmat_texture1 quick\nmat_lighting shiny\nmat_end\n")
    {
        world.core.SetDevice(&device);
        // The cache is shared beyond this fixture and could describe an earlier device, so it is
        // marked unknown before the first binding on this one.
        world.factory->InvalidateDeviceCache();
        Bind(world.Get("bare"), nullptr); // a known state before each case
        // Drops the calls of the setup, so that a test sees those of its own bindings.
        device.ClearCalls();
    }

    RenderState* Bind(Material* material, CustomMaterial* override)
    {
        return material->Apply(&device, override);
    }
    std::vector<std::string> Calls(const char* prefix) { return device.CallsStartingWith(prefix); }
    // The device stages that got a texture or a texture-stage state.
    std::vector<int> TouchedStages()
    {
        std::vector<int> stages;
        for (const std::string& call : device.Calls()) {
            // The opening parenthesis in the patterns keeps SetTexture apart from
            // SetTextureStageState. Texture transforms are numbered from 16, so 16 becomes stage
            // 0, and lower numbers such as the world or view transform turn negative and are
            // dropped.
            int stage = -1;
            if (std::sscanf(call.c_str(), "SetTexture(%d", &stage) == 1 ||
                std::sscanf(call.c_str(), "SetTextureStageState(%d", &stage) == 1 ||
                (std::sscanf(call.c_str(), "SetTransform(%d", &stage) == 1 && (stage -= 16) >= 0))
                if (std::find(stages.begin(), stages.end(), stage) == stages.end())
                    stages.push_back(stage);
        }
        // Sorted and without duplicates, so the result does not depend on the order in which a
        // binding visits the stages.
        std::sort(stages.begin(), stages.end());
        return stages;
    }

    platform::RecordingDevice device;
    testkit::MaterialWorld world;
};

// The first binding has to send something, or the silence of the second would prove nothing. The
// flag check shows that binding a material also marks it as drawn.
TEST_F(MaterialBindingTest, ASecondBindingSendsNothing)
{
    Material* duo = world.Get("duo");
    Bind(duo, nullptr);
    EXPECT_FALSE(device.Calls().empty());
    EXPECT_FALSE(Calls("SetMaterial").empty()) << "the lighting properties";
    EXPECT_FALSE(duo->flags & Material::kNotDrawn);
    device.ClearCalls();
    Bind(duo, nullptr);
    EXPECT_THAT(device.Calls(), IsEmpty());
}

TEST_F(MaterialBindingTest, AnOverrideAppliesEveryStageAgainButTexturesOnlyWhenChanged)
{
    Material* duo = world.Get("duo");
    Bind(duo, nullptr);
    device.ClearCalls();
    CustomMaterial override;
    Bind(duo, &override);
    // An override makes the stage records go out again even when it is empty, as here, while
    // textures and lighting are still compared with the cache.
    EXPECT_THAT(TouchedStages(), ElementsAre(0, 1, 2, 3)) << "stage records again";
    EXPECT_THAT(Calls("SetTexture("), IsEmpty());
    EXPECT_THAT(Calls("SetMaterial"), IsEmpty());

    // Light modulation applies the lighting with the override and leaves the cache at none, so the next
    // plain binding sends the lighting again.
    override.setMask = RS_LIGHT_MODULATION;
    device.ClearCalls();
    Bind(duo, &override);
    // The modulated lighting is sent although duo's lighting was already on the device.
    EXPECT_EQ(Calls("SetMaterial").size(), 1u);
    device.ClearCalls();
    Bind(duo, nullptr);
    EXPECT_EQ(Calls("SetMaterial").size(), 1u);
}

TEST_F(MaterialBindingTest, BasicHardwareClassesTouchOnlyTheFirstTwoStages)
{
    for (int32_t hardwareClass : {0, 3, 6}) {
        world.queue.hardwareClass = hardwareClass;
        // A material's variant depends on the hardware class, so it is chosen again after each
        // change. The cache is then invalidated, because a binding that matched it would send
        // nothing and leave no stages to list.
        world.factory->ReselectVariants();
        world.factory->InvalidateDeviceCache();
        device.ClearCalls();
        Bind(world.Get("duo"), nullptr);
        EXPECT_THAT(TouchedStages(), ElementsAre(0, 1)) << hardwareClass;
    }
    // The counterpart: on this class the same material uses its four stages.
    world.queue.hardwareClass = 5;
    world.factory->ReselectVariants();
    world.factory->InvalidateDeviceCache();
    device.ClearCalls();
    Bind(world.Get("duo"), nullptr);
    EXPECT_THAT(TouchedStages(), ElementsAre(0, 1, 2, 3));
}

TEST_F(MaterialBindingTest, DetailAndFadeStagesFollowTheDetailSwitch)
{
    Material* grass = world.Get("grass");
    // With the switch off, stage 1 shows the second texture, soil. With it on, the detail texture
    // grain takes that place and a fade stage follows on stage 2. Class 6 is limited to two
    // stages, so there the detail stays but the fade gives way to the disable record.
    const struct Case {
        uint8_t detailSwitch;
        int32_t hardwareClass;
        const char* stage1Record;
        const char* stage1Texture;
        const char* stage2Record;
    } cases[] = {
        {0, 1, "disable2", "soil", "disable3"},
        {1, 1, "map_detail4", "grain", "detail_fade"},
        {1, 6, "map_detail4", "grain", "disable3"},
    };
    for (const Case& c : cases) {
        world.queue.overlayActive = c.detailSwitch;
        world.queue.hardwareClass = c.hardwareClass;
        // Makes each case start from an unknown device, so that the previous case cannot supply
        // any of the expected entries.
        world.factory->InvalidateDeviceCache();
        Bind(grass, nullptr);
        const MaterialDeviceCache& cache = GetMaterialDeviceCache();
        ASSERT_NE(cache.textureStages[1], nullptr);
        EXPECT_STREQ(cache.textureStages[1]->name.Text(), c.stage1Record);
        ASSERT_NE(cache.textures[1], nullptr);
        EXPECT_STREQ(cache.textures[1]->name.Text(), c.stage1Texture);
        ASSERT_NE(cache.textureStages[2], nullptr);
        EXPECT_STREQ(cache.textureStages[2]->name.Text(), c.stage2Record);
        EXPECT_EQ(cache.textures[2], nullptr) << "no warp_gradient file: the fade stage binds no texture";
    }
    world.queue.overlayActive = 0;
}

TEST_F(MaterialBindingTest, AVariantIsBoundInPlaceOfItsMaterial)
{
    // Set before the material is requested, so that the choice of variant can take the class into
    // account. The list has an entry for fast_gf3 but none for plain fast.
    world.queue.hardwareClass = 1;
    Material* fast = world.Get("fast");
    ASSERT_NE(fast->variant, nullptr);
    Material* variant = fast->variant;
    // Both must start as not drawn, or the flags checked after the binding would say nothing about
    // which of the two was bound.
    ASSERT_TRUE(fast->flags & Material::kNotDrawn);
    ASSERT_TRUE(variant->flags & Material::kNotDrawn);
    Bind(fast, nullptr);
    EXPECT_TRUE(fast->flags & Material::kNotDrawn) << "the material itself was not drawn";
    EXPECT_FALSE(variant->flags & Material::kNotDrawn);
    ASSERT_NE(GetMaterialDeviceCache().textures[0], nullptr);
    EXPECT_STREQ(GetMaterialDeviceCache().textures[0]->name.Text(), "quick");
    // The lighting too comes from the variant and not from the material that was asked for.
    EXPECT_EQ(GetMaterialDeviceCache().lighting, variant->lighting);
}

TEST_F(MaterialBindingTest, InvalidatedAndResetCaches)
{
    Material* bare = world.Get("bare");
    // Removing the lighting leaves the binding nothing to send as a material, even though the
    // cache is unknown.
    bare->lighting = nullptr;
    world.factory->InvalidateDeviceCache();
    Bind(bare, nullptr);
    EXPECT_EQ(GetMaterialDeviceCache().lighting, nullptr);
    EXPECT_THAT(Calls("SetMaterial"), IsEmpty());
    EXPECT_EQ(Calls("SetTexture(1").size(), 1u) << "an unknown stage texture is cleared";

    // Invalidating means that the device state is unknown, so even an empty texture is sent.
    // Resetting means that the device is known to hold none, so the same binding has no texture to
    // clear.
    world.factory->ResetDeviceCache();
    device.ClearCalls();
    Bind(bare, nullptr);
    EXPECT_THAT(Calls("SetTexture(1"), IsEmpty()) << "the cache already holds none";
}

TEST_F(MaterialBindingTest, AnimatedStagesBindTheFrameTheOverrideChooses)
{
    // Three frames on a grid of two cells: frames 0 and 1 on water001, frame 2 on water002.
    world.files.Compile("anims", "anc_begin", "anc_begin water\nanc_anim 3 2 1 30 false\n");
    // The animation sits on the second stage, index 1, with a frame offset of 1. The material dry
    // names an animation that the list lacks.
    world.SetMaterials("mat_begin pool\nmat_anim2 water\nmat_stage2 stage1\nmat_anim_offset 1\nmat_end\n"
                       "mat_begin dry\nmat_anim1 nowater\nmat_end\n");
    world.Rebuild();
    AnimFactory animations; // after the materials, whose texture factory makes the frame textures
    // Makes the materials of the animation's frames, which the loop below requires.
    world.factory->PrepareResources();
    Anim* water = animations.GetAnim(InternedName("water"));
    ASSERT_NE(water, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(water->GetFrameTexture(i).material, nullptr) << "frame materials are made at start-up";
        EXPECT_EQ(water->GetFrameTexture(i).material->name, water->GetFrameTexture(i).textureName);
    }

    Material* pool = world.Get("pool");
    // The flag of the first stage, shifted by the stage index, marks an animation on that stage.
    EXPECT_TRUE(pool->flags & (Material::kAnimStage1 << 1));
    EXPECT_EQ(pool->stages[1].GetFrameCount(), 3);
    CustomMaterial override;
    override.setMask = RS_FRAMENO;
    override.spare = 1; // frame 1, shown one further by the material's offset
    device.ClearCalls();
    Bind(pool, &override);
    // Frame 1 from the override plus the offset of 1 gives frame 2. At two cells per texture, that
    // is the left-hand cell of the second texture, water002.
    EXPECT_EQ(GetMaterialDeviceCache().textures[1], water->GetFrameTexture(2).texture);
    EXPECT_EQ(std::string(water->GetFrameTexture(2).textureName.Text()), "water002");
    platform::Matrix4 transform;
    ASSERT_EQ(device.GetTransform(platform::TransformId::Texture1, transform), platform::kGfxOk);
    // The scale is one cell of two, 0.5, and the shift is 0 for the left-hand cell.
    EXPECT_FLOAT_EQ(transform.m[0][0], 0.5f) << "stage 1 shows one cell of two";
    EXPECT_FLOAT_EQ(transform.m[2][0], 0.0f);

    // The current frame is 1, the right-hand cell; its own material comes back for an explicit frame.
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    // Frame -1 asks for the current one: frame 0 plus the offset of 1. The span from 0 to 1 is
    // narrowed in place to 0.5 to 1, and the material itself is returned.
    EXPECT_EQ(pool->GetStageAnimTransform(1, -1, s0, t0, s1, t1), pool);
    EXPECT_FLOAT_EQ(s0, 0.5f);
    EXPECT_FLOAT_EQ(s1, 1.0f);
    EXPECT_FLOAT_EQ(t1, 1.0f);
    // Set back first, because the call above has changed it. For an explicit frame the offset is
    // not added: 5 modulo 3 is frame 2, and that frame's own material is returned.
    s0 = 0;
    EXPECT_EQ(pool->GetStageAnimTransform(1, 5, s0, t0, s1, t1), water->GetFrameTexture(2).material)
        << "an explicit frame is taken modulo the frame count";
    EXPECT_EQ(pool->GetStageAnimTransform(0, -1, s0, t0, s1, t1), pool);
    EXPECT_FLOAT_EQ(s0, 0.0f) << "a plain stage leaves the coordinates alone";
    std::string text;
    // The text is written in the list's own keywords, with the animation ahead of the stage
    // record.
    pool->Dissassemble(text);
    EXPECT_NE(text.find("mat_anim2 water\nmat_stage2 stage1\n"), std::string::npos) << text;

    // An animation the list does not define leaves the stage without a source: it binds no texture.
    Material* dry = world.Get("dry");
    // The stage keeps its kind even though nothing was found, and it reports one frame instead of
    // zero.
    EXPECT_EQ(dry->stages[0].kind, MaterialStage::kAnimation);
    EXPECT_EQ(dry->stages[0].GetFrameCount(), 1);
    Bind(dry, nullptr);
    EXPECT_EQ(GetMaterialDeviceCache().textures[0], nullptr);
}

TEST(AnimFrameStateTest, StepsOncePerIntervalForwardOrBackAndForth)
{
    struct Case {
        int32_t frames;
        bool backAndForth;
        std::vector<int32_t> shown;
    };
    // Back and forth turns at the ends without showing them twice: four frames run 0 1 2 3 2 1 and
    // start over at 0, a period of six. A single frame stays at 0 in both modes.
    const Case cases[] = {
        {4, true, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        {4, false, {0, 1, 2, 3, 0, 1}},
        {1, true, {0, 0, 0}},
        {1, false, {0, 0, 0}},
        {2, true, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        AnimFrameState state;
        state.frameCount = c.frames;
        state.backAndForth = c.backAndForth;
        state.frameInterval = 33;
        std::vector<int32_t> shown;
        int32_t time = 0;
        for (size_t frame = 0; frame < c.shown.size(); ++frame) {
            shown.push_back(state.SelectFrame(nullptr, 0, int32_t(frame), time));
            // A second query in the same renderer frame does not step, however late it is.
            EXPECT_EQ(state.SelectFrame(nullptr, 0, int32_t(frame), time + 1000), shown.back());
            // One more than the interval of 33, so each new renderer frame is due for exactly one
            // step.
            time += 34;
        }
        EXPECT_EQ(shown, c.shown) << c.frames << (c.backAndForth ? " back and forth" : "");
    }
}

TEST(AnimFrameStateTest, OffsetsAndOverridesStayInRange)
{
    AnimFrameState state;
    state.frameCount = 4;
    state.currentFrame = 2;
    // Equal to the stamp passed in the queries below, so the state counts as already stepped and
    // currentFrame stays at 2.
    state.frameStamp = 7;
    // The offset is added and the sum wrapped: 2 + 3 = 5 gives 1 in four frames, and 2 - 1 gives
    // 1. The large offset is 400000001; with the 2 added, it leaves 3.
    EXPECT_EQ(state.SelectFrame(nullptr, 3, 7, 0), 1);
    EXPECT_EQ(state.SelectFrame(nullptr, -1, 7, 0), 1);
    EXPECT_EQ(state.SelectFrame(nullptr, 4'000'000'01, 7, 0), 3);

    AnimFrameState eight;
    eight.frameCount = 8;
    // The multiplier applies to a texture index but not to a frame number. Index 5 becomes 15,
    // which is 7 modulo 8, while frame number 5 stays 5.
    eight.frameMultiplier = 3;
    CustomMaterial override;
    override.spare = 5;
    override.setMask = RS_TEXTURE_INDEX;
    EXPECT_EQ(eight.SelectFrame(&override, 0, 0, 0), 7);
    override.setMask = RS_FRAMENO;
    EXPECT_EQ(eight.SelectFrame(&override, 0, 0, 0), 5);
    // The unsigned field is read as a signed number: -3 in eight frames is frame 5.
    override.spare = uint32_t(-3);
    EXPECT_EQ(eight.SelectFrame(&override, 0, 0, 0), 5) << "negative frame numbers count from the end";
    // Three times this value does not fit in 32 bits, so the test asks for a frame in range and
    // does not pin down which one.
    override.spare = 0x7FFFFFFF;
    override.setMask = RS_TEXTURE_INDEX;
    const int32_t frame = eight.SelectFrame(&override, -9, 0, 0);
    EXPECT_GE(frame, 0);
    EXPECT_LT(frame, 8);

    AnimFrameState empty; // no frames: always frame 0, never a division by zero
    EXPECT_EQ(empty.SelectFrame(&override, 3, 0, 0), 0);
}

} // namespace
