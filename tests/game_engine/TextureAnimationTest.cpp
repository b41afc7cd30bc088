// Texture animations from the "anims" list: frame set-up, playback order, the stage transforms sent to the
// device and the handling of bad lines.
#include "game_engine/anim/Anim.h"
#include "game_engine/anim/AnimFactory.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderState.h"

#include "MaterialTestKit.h"
#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TextureAnimationTest : public ::testing::Test {
protected:
    // Compiles the list and builds the factory over it, which replays the whole list.
    AnimFactory& Load(const std::string& list)
    {
        // The old factory is destroyed before the list is replaced. Assigning the new one alone
        // would build it while the old one still existed.
        factory.reset();
        world.files.Compile("anims", "anc_begin", list);
        factory = std::make_unique<AnimFactory>();
        return *factory;
    }
    // Load must have run first, since the factory pointer is null until then.
    Anim* Get(const char* name) { return factory->GetAnim(InternedName(name)); }
    // One engine frame later, the clock moved on by the milliseconds.
    void NextFrame(int32_t ms)
    {
        // Both have to move: the counter marks a new engine frame, and the time is the length of
        // that frame in seconds, not a running total. Passing 101 on every call therefore steps
        // the playback every time.
        ++RenderCounters::frame;
        world.core.SetFrameTime(float(ms) / 1000.0f);
    }
    static std::string TextureName(const Anim& anim, int32_t frame)
    {
        return anim.GetFrameTexture(frame).textureName.Text();
    }

    // The device is declared after the world and so is destroyed before it. A test that attaches
    // the device has to detach it again before it ends.
    testkit::MaterialWorld world;
    platform::RecordingDevice device;
    std::unique_ptr<AnimFactory> factory;
};

TEST_F(TextureAnimationTest, FramesAreCellsOfNumberedTextures)
{
    Load("anc_begin fire\nanc_anim 8 2 2 10 false\n");
    Anim* fire = Get("fire");
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(fire->GetFrameCount(), 8);
    // Ten frames a second make 1000 / 10 = 100 ms per frame.
    EXPECT_EQ(fire->GetFrameInterval(), 100);
    // Each texture holds 2 x 2 = 4 frames and the names count from 001, so frame 3 gives 3 / 4 + 1
    // = 1 and frame 4 gives 4 / 4 + 1 = 2.
    EXPECT_EQ(TextureName(*fire, 0), "fire001");
    EXPECT_EQ(TextureName(*fire, 3), "fire001");
    EXPECT_EQ(TextureName(*fire, 4), "fire002");
    EXPECT_EQ(TextureName(*fire, 7), "fire002");

    // Frame 5 is cell 5 - 4 = 1 of the second texture: column 1 % 2 = 1, row 1 / 2 = 0. The scale
    // is one over the grid size on the diagonal, and the cell's offset sits in the third row of
    // the matrix.
    const AnimTexture& five = fire->GetFrameTexture(5);
    EXPECT_EQ(five.textureIndex, 1);
    EXPECT_NE(five.texture, nullptr);
    EXPECT_TRUE(five.usesTransform);
    EXPECT_FLOAT_EQ(five.transform.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(five.transform.m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(five.transform.m[2][0], 0.5f) << "column 1";
    EXPECT_FLOAT_EQ(five.transform.m[2][1], 0.0f) << "row 0";
    EXPECT_FLOAT_EQ(fire->GetFrameTexture(6).transform.m[2][1], 0.5f) << "frame 6 is in row 1";

    // Corners of the whole texture land on the corners of the cell.
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    Material* given = world.Get("fire");
    // The coordinates are passed by reference and rewritten in place: s runs from 0 * 0.5 + 0.5 =
    // 0.5 to 1 * 0.5 + 0.5 = 1, and t from 0 to 0.5.
    EXPECT_EQ(fire->TransformTexCoords(given, 5, s0, t0, s1, t1), given) << "no frame materials made yet";
    EXPECT_FLOAT_EQ(s0, 0.5f);
    EXPECT_FLOAT_EQ(t0, 0.0f);
    EXPECT_FLOAT_EQ(s1, 1.0f);
    EXPECT_FLOAT_EQ(t1, 0.5f);
}

TEST_F(TextureAnimationTest, PlaybackStepsOncePerIntervalInOrder)
{
    struct Case {
        const char* list;
        std::vector<int32_t> shown;
    };
    // With the last token false the frames wrap from 7 to 0. With true they run back and forth,
    // and the end frames 7 and 0 are shown once per turn, not twice. The token is accepted in
    // either case, and a single frame stays at 0 even when it is to run back and forth.
    const Case cases[] = {
        {"anc_begin fire\nanc_anim 8 2 2 10 false\n", {0, 1, 2, 3, 4, 5, 6, 7, 0, 1}},
        {"anc_begin fire\nanc_anim 8 2 2 10 TRUE\n", {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2}},
        {"anc_begin fire\nanc_anim 1 1 1 10 true\n", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new factory for each case starts its animation at frame 0 with no time gathered from
        // the case before.
        Load(c.list);
        Anim* fire = Get("fire");
        ASSERT_NE(fire, nullptr);
        std::vector<int32_t> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // The first request comes with no time passed and shows frame 0. After that 101 ms is
            // just over the interval of 100 ms, enough for one step and too little for two.
            NextFrame(i == 0 ? 0 : 101);
            Texture* first = fire->ApplyToStage(0, nullptr, 0);
            shown.push_back(fire->GetCurrentFrame());
            // A second request in the same engine frame agrees, however late it comes.
            world.core.SetFrameTime(0.5f);
            // The 500 ms just set is five intervals long, so only the unchanged engine frame
            // counter keeps the animation from stepping here.
            EXPECT_EQ(fire->ApplyToStage(1, nullptr, 0), first);
            EXPECT_EQ(fire->GetCurrentFrame(), shown.back());
        }
        EXPECT_EQ(shown, c.shown) << c.list;
    }

    // Exactly the interval is not enough to step.
    Load("anc_begin fire\nanc_anim 8 2 2 10 false\n");
    Anim* fire = Get("fire");
    NextFrame(100);
    fire->ApplyToStage(0, nullptr, 0);
    EXPECT_EQ(fire->GetCurrentFrame(), 0);
}

TEST_F(TextureAnimationTest, StagesGetTheFrameTransformUnlessTheFrameIsTheWholeTexture)
{
    world.core.SetDevice(&device);
    Load("anc_begin fire\nanc_anim 8 2 2 10 false\nanc_begin glow\nanc_anim 1 1 1 10 false\n");
    Anim* fire = Get("fire");
    Anim* glow = Get("glow");
    ASSERT_TRUE(fire && glow);

    // An offset of 3 on frame 6 of 8 shows frame 1.
    CustomMaterial override;
    override.setMask = RS_FRAMENO;
    override.spare = 6;
    // The offset is added to the overridden frame and the sum wraps: (6 + 3) % 8 = 1, the cell in
    // column 1, row 0 that the transform below shows.
    EXPECT_EQ(fire->ApplyToStage(2, &override, 3), fire->GetFrameTexture(1).texture);
    platform::Matrix4 transform;
    ASSERT_EQ(device.GetTransform(platform::TransformId::Texture2, transform), platform::kGfxOk);
    EXPECT_FLOAT_EQ(transform.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(transform.m[2][0], 0.5f);
    EXPECT_FLOAT_EQ(transform.m[2][1], 0.0f);

    // Texture select shows whole textures: 1 x 4 frames per texture is frame 4, drawn untransformed.
    override.setMask = RS_TEXTURE_INDEX;
    override.spare = 1;
    EXPECT_EQ(fire->ApplyToStage(3, &override, 0), fire->GetFrameTexture(4).texture);
    ASSERT_EQ(device.GetTransform(platform::TransformId::Texture3, transform), platform::kGfxOk);
    EXPECT_EQ(transform, platform::Matrix4{});

    // An explicit frame wraps and does not step; stages beyond 3 and whole-texture frames set nothing.
    device.ClearCalls();
    // 13 % 8 = 5. A negative frame wraps from the end, so the -1 further down gives frame 7.
    EXPECT_EQ(fire->ApplyFrameToStage(0, nullptr, 13), fire->GetFrameTexture(5).texture);
    EXPECT_EQ(device.CallsStartingWith("SetTransform(16").size(), 1u);
    EXPECT_EQ(fire->ApplyFrameToStage(0, nullptr, -1), fire->GetFrameTexture(7).texture);
    fire->ApplyFrameToStage(4, nullptr, 1);
    EXPECT_FALSE(glow->GetFrameTexture(0).usesTransform);
    // A 1 x 1 grid makes each frame a whole texture, so usesTransform is false and the stage gets
    // its texture without a matrix being sent.
    EXPECT_NE(glow->ApplyToStage(0, nullptr, 0), nullptr);
    float s0 = 0.25f, t0 = 0.75f, s1 = 1, t1 = 1;
    // Frame -1 asks for the current frame. As it is a whole texture, the coordinates come back as
    // they went in.
    glow->TransformTexCoords(nullptr, -1, s0, t0, s1, t1);
    EXPECT_FLOAT_EQ(s0, 0.25f);
    EXPECT_FLOAT_EQ(t0, 0.75f);
    // Counted since ClearCalls: frames 13 and -1 on stage 0 sent one matrix each, while stage 4
    // and the whole-texture animation sent none.
    EXPECT_EQ(device.CallsStartingWith("SetTransform").size(), 2u) << "only the two stage-0 frames above";
    world.core.SetDevice(nullptr);
}

TEST_F(TextureAnimationTest, BadLinesAreIgnored)
{
    // A good anc_begin line has two tokens and a good anc_anim line six. Each bad anc_anim line
    // after the first follows an anc_begin of its own, so a refusal can be told by the animation's
    // name.
    AnimFactory& anims = Load("anc_anim 4 2 2 10 false\n"        // no current animation
                              "anc_begin a\nanc_anim 4 2 2 10\n" // five tokens
                              "anc_begin b c\n"                  // three tokens
                              "anc_begin d\nanc_anim 0 2 2 10 false\n"
                              "anc_begin e\nanc_anim 4 2 2 0 false\n"
                              "anc_begin f\nanc_anim 4 2 2 -5 false\n"
                              "anc_begin g\nanc_anim 4 0 2 10 false\n"
                              "anc_begin h\nanc_anim 4 2 2000000 10 false\n"
                              "anc_begin i\nanc_anim -4 2 2 10 false\n"
                              "anc_begin j\nanc_anim 99999999 1 1 10 false\n"
                              "anc_begin k\nanc_anim 4x 2.9 two 1e3 false\n");
    // Their anc_begin lines were good, so these animations exist but have no frames. Every request
    // for a frame must cope with a count of zero, where wrapping the frame number has nothing to
    // divide by.
    for (const char* name : {"a", "d", "e", "f", "g", "h", "i", "j"}) {
        Anim* anim = Get(name);
        ASSERT_NE(anim, nullptr) << name;
        EXPECT_EQ(anim->GetFrameCount(), 0) << name;
        EXPECT_EQ(anim->ApplyToStage(0, nullptr, 1), nullptr) << name;
        float s = 0, t = 0;
        EXPECT_EQ(anim->GetFrame(3, nullptr), nullptr) << name;
        anim->TransformTexCoords(nullptr, 2, s, t, s, t);
    }
    EXPECT_EQ(Get("b"), nullptr);
    EXPECT_EQ(Get("unknown"), nullptr);
    EXPECT_TRUE(world.log.Contains("e has a frame rate of 0, line ignored"));
    EXPECT_TRUE(world.log.Contains("f has a frame rate of -5, line ignored"));
    EXPECT_TRUE(world.log.Contains("h has 4 frames on a 2 x 2000000 grid, line ignored"));
    // Numbers are read as far as they go: 4 frames, 2 columns, 0 rows is refused.
    EXPECT_TRUE(world.log.Contains("k has 4 frames on a 2 x 0 grid, line ignored"));
    // The nine are a and d to k. A refused anc_anim line leaves its animation in place, while the
    // refused anc_begin line for b made none.
    EXPECT_EQ(anims.GetAnimCount(), 9u);
}

TEST_F(TextureAnimationTest, FrameMaterialsCopyTheTemplateNamedLikeTheAnimation)
{
    world.SetMaterials("mat_begin fire\nmat_texture1 whatever\nmat_lighting shiny\nmat_end\n");
    // The template has to exist before CreateMaterials looks for it. The smoke animation has no
    // material of its name in this list, so the call must also cope with a missing template.
    world.Rebuild();
    Load("anc_begin fire\nanc_anim 3 1 1 10 false\nanc_begin smoke\nanc_anim 2 1 1 10 false\n");
    // Building the factory does not make frame materials; this separate call does.
    factory->CreateMaterials();
    Anim* fire = Get("fire");
    // On a 1 x 1 grid every frame has its own texture, so frame 2 uses the third name, fire003,
    // and the material is named after it.
    Material* frame = fire->GetFrameTexture(2).material;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(std::string(frame->name.Text()), "fire003");
    EXPECT_EQ(frame->lighting, world.Get("fire")->lighting);
    // The lighting comes from the template, but the source of stage 0 is replaced by the frame's
    // texture instead of the template's own.
    EXPECT_EQ(frame->stages[0].source, fire->GetFrameTexture(2).texture);
    factory->CreateMaterials();
    EXPECT_EQ(fire->GetFrameTexture(2).material, frame) << "made once";

    float s = 0, t = 0;
    Material* given = world.Get("fire");
    // With frame materials made, an explicit frame returns that frame's material in place of the
    // given one: 5 % 3 = 2. Frame -1 hands the given material back.
    EXPECT_EQ(fire->TransformTexCoords(given, 5, s, t, s, t), frame) << "frame 5 of 3 is frame 2";
    EXPECT_EQ(fire->TransformTexCoords(given, -1, s, t, s, t), given);
    Material* out = nullptr;
    fire->GetFrame(-1, &out);
    EXPECT_EQ(out, nullptr) << "the current frame writes no material";
    factory.reset(); // the frame materials go back to the pool
}

} // namespace
