// Tests of texture stages: the "sc_" keywords through the compiled list, the states a record sends, and
// texture-coordinate animation with and without per-instance overrides.
#include "game_engine/render/TextureStage.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TextureStageFactory.h"

#include "KeywordListFiles.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each test defines a record as text, then checks its fields, the calls that Apply leaves on the
// recording device, or the matrix its TexGen computes.
class TextureStageTest : public ::testing::Test {
protected:
    void SetUp() override { core.SetDevice(&device); }

    // The record a section defines, read through the compiled list (copied out of a factory of its own).
    TextureStage* Stage(const std::string& lines)
    {
        files.Compile("stages", "sc_begin", "sc_begin stage\n" + lines + "\nsc_end\n");
        // The old factory is destroyed before the new one is made, so the two never exist
        // together. Treat a record pointer from an earlier call as stale once this runs.
        factory.reset();
        factory = std::make_unique<TextureStageFactory>();
        TextureStage* stage = factory->GetStage(InternedName("stage"));
        EXPECT_NE(stage, nullptr) << lines;
        return stage;
    }

    // Ends the frame: the next computation is a new one, frameTime seconds later.
    void NextFrame(float frameTime)
    {
        // The counter is shared by all tests in the process, so it is advanced rather than set. A
        // TexGen compares it with the frame it last computed.
        ++RenderCounters::frame;
        core.SetFrameTime(frameTime);
    }

    // Leaves out other calls such as SetTransform. The recorded arguments are stage index, state
    // number and value.
    std::vector<std::string> StageCalls() { return device.CallsStartingWith("SetTextureStageState"); }

    testkit::CapturingLogSink log;
    EngineLog engineLog{"engine3d.txt"};
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    platform::RecordingDevice device;
    RenderCore core;
    // Declared last so that it is destroyed first, while the memory manager, the parser and the
    // core still exist.
    std::unique_ptr<TextureStageFactory> factory;
};

TEST_F(TextureStageTest, KeywordsSetTheirFieldsByName)
{
    // An empty section shows the defaults. The failing cases below rely on them: a rejected
    // colorOp stays at 4, a rejected colorArg1 at 2 and a rejected maxAnisotropy at 1.
    const TextureStage* plain = Stage("");
    EXPECT_EQ(plain->colorOp, 4u);
    EXPECT_EQ(plain->colorArg1, 2u);
    EXPECT_EQ(plain->colorArg2, 1u);
    EXPECT_EQ(plain->alphaOp, 2u);
    EXPECT_EQ(plain->alphaArg1, 2u);
    EXPECT_EQ(plain->addressU, 1u);
    EXPECT_EQ(plain->addressW, 1u);
    EXPECT_EQ(plain->minFilter, 2u);
    EXPECT_EQ(plain->mipFilter, 2u);
    EXPECT_EQ(plain->texCoordIndex, 0u);
    EXPECT_EQ(plain->textureTransformFlags, 0u);
    EXPECT_EQ(plain->maxAnisotropy, 1u);
    // The animation block exists only once a keyword such as sc_texgen, sc_rotate or sc_transform
    // needs it.
    EXPECT_EQ(plain->texGen, nullptr);

    struct Case {
        const char* lines;
        // A pointer to member lets one table check a different field in each row.
        uint32_t TextureStage::*field;
        uint32_t value;
    };
    // A repeated keyword takes its last value, and value names ignore case. The uv names count
    // from one but are stored from zero, so uv8 gives 7. An extra word, an unknown name or two
    // names joined by a bar leaves the default. In the last row the diffuse after sc_end is
    // ignored, so tfactor's 3 stays.
    const Case cases[] = {
        {"sc_colorarg1 texture\nsc_colorarg1 complement", &TextureStage::colorArg1, 16},
        {"sc_colorarg2 ALPHAREPLICATE", &TextureStage::colorArg2, 32},
        {"sc_resultarg temp", &TextureStage::resultArg, 5},
        {"sc_colorop modulatealpha_addcolor", &TextureStage::colorOp, 18},
        {"sc_alphaop lerp", &TextureStage::alphaOp, 26},
        {"sc_texcoordindex uv1", &TextureStage::texCoordIndex, 0},
        {"sc_texcoordindex uv8", &TextureStage::texCoordIndex, 7},
        {"sc_texcoordindex cameraspacereflectionvector", &TextureStage::texCoordIndex, 0x30000},
        {"sc_addressv mirroronce", &TextureStage::addressV, 5},
        {"sc_magfilter gaussiancubic", &TextureStage::magFilter, 5},
        {"sc_texturetransformflags projected", &TextureStage::textureTransformFlags, 256},
        {"sc_texturetransformflags count2", &TextureStage::textureTransformFlags, 2},
        {"sc_bordercolor ff00FF00", &TextureStage::borderColor, 0xFF00FF00},
        {"sc_bordercolor 0x12", &TextureStage::borderColor, 0},
        {"sc_maxmiplevel 3", &TextureStage::maxMipLevel, 3},
        {"sc_maxanisotropy 8 9", &TextureStage::maxAnisotropy, 1},
        {"sc_colorop bogus", &TextureStage::colorOp, 4},
        {"sc_colorarg1 texture|complement", &TextureStage::colorArg1, 2},
        {"sc_version\nsc_alphaarg0 tfactor\nsc_end\nsc_alphaarg0 diffuse", &TextureStage::alphaArg0, 3},
    };
    // Each case compiles its own list into a new factory, so no field carries over from the row
    // before.
    for (const Case& c : cases)
        EXPECT_EQ(Stage(c.lines)->*c.field, c.value) << c.lines;
    EXPECT_TRUE(log.Contains("Unable to parse arg bogus for sc_colorop"));

    // Float values may be negative or have an exponent: 1e1 reads as 10.
    const TextureStage* values = Stage("sc_mipmaplodbias -0.5\nsc_bumpenvmat01 2.25\nsc_bumpenvloffset 1e1");
    EXPECT_EQ(values->mipMapLodBias, -0.5f);
    EXPECT_EQ(values->bumpEnvMat01, 2.25f);
    EXPECT_EQ(values->bumpEnvLOffset, 10.0f);

    // Rates are given in degrees and kept in radians, so 360 becomes 6.283134. The second
    // sc_texgen has too few numbers and leaves the first one's speeds alone. Scroll and rotation
    // share one TexGen, whose flags hold both.
    const TextureStage* animated = Stage("sc_rotate 360 0.5 0.25\nsc_texgen 0.1 0.2 9 9 9 9\nsc_texgen 1 2");
    ASSERT_NE(animated->texGen, nullptr);
    EXPECT_FLOAT_EQ(animated->texGen->rotateRate, 6.283134f);
    EXPECT_EQ(animated->texGen->centerV, 0.25f);
    EXPECT_EQ(animated->texGen->speedU, 0.1f);
    EXPECT_EQ(animated->texGen->speedV, 0.2f);
    EXPECT_EQ(animated->texGen->genFlags, uint32_t(TexGen::kScroll | TexGen::kRotate));
    EXPECT_EQ(animated->stageFlags, uint32_t(TextureStage::kHasScroll | TextureStage::kHasRotation));
}

TEST_F(TextureStageTest, ABeginOfAKnownNameResetsItInPlace)
{
    // The sixteen numbers fill the matrix row by row, so the thirteenth, 0.5, lands in m[3][0].
    TextureStage* stage = Stage("sc_colorop add\nsc_transform 1 0 0 0 0 1 0 0 0 0 1 0 0.5 0 0 1");
    ASSERT_NE(stage->texGen, nullptr);
    EXPECT_EQ(stage->texGen->fixedMatrix.m[3][0], 0.5f);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Texgen).liveBlocks, 1);
    // This text goes straight to the parser, not through the compiled list, and works on the
    // record the factory already holds.
    parser.ExecuteText("sc_begin stage");
    parser.ExecuteText("sc_colorarg1 diffuse");
    // The address stays the same, so whoever holds the record sees the new values. The reset must
    // also free the TexGen, which the live block count below confirms.
    EXPECT_EQ(factory->GetStage(InternedName("stage")), stage);
    EXPECT_EQ(stage->colorOp, 4u);
    EXPECT_EQ(stage->colorArg1, 0u);
    EXPECT_EQ(stage->texGen, nullptr);
    EXPECT_EQ(stage->stageFlags, 0u);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Texgen).liveBlocks, 0);

    // A begin with another word count leaves no current record.
    parser.ExecuteText("sc_begin stage extra");
    parser.ExecuteText("sc_colorarg1 texture");
    // Still diffuse's 0; had the keyword reached the record, this would be texture's 2.
    EXPECT_EQ(stage->colorArg1, 0u);
    EXPECT_EQ(factory->GetStage(InternedName("undefined")), nullptr);
}

TEST_F(TextureStageTest, ARecordSendsOnlyWhatDiffersFromThePreviousOne)
{
    TextureStage* stage = Stage("sc_colorop modulate2x\nsc_mipmaplodbias -1");
    device.ClearCalls();
    // A null previous record means nothing is known about the device's state, so all 27 states go
    // out.
    EXPECT_TRUE(stage->Apply(&device, 1, nullptr, nullptr, nullptr, 0));
    const std::vector<std::string> all = StageCalls();
    EXPECT_EQ(all.size(), 27u);
    EXPECT_EQ(all.front(), "SetTextureStageState(1, 1, 5)");
    EXPECT_EQ(all[6], "SetTextureStageState(1, 7, 0)") << "bump matrix after the alpha states";
    EXPECT_EQ(all.back(), "SetTextureStageState(1, 28, 1)");
    // 3212836864 is 0xBF800000, the bit pattern of -1.0f.
    EXPECT_NE(std::find(all.begin(), all.end(), "SetTextureStageState(1, 19, 3212836864)"), all.end())
        << "floats travel as their bits";

    device.ClearCalls();
    EXPECT_TRUE(stage->Apply(&device, 1, stage, nullptr, nullptr, 0));
    EXPECT_TRUE(device.Calls().empty());

    // colorOp matches the 5 that modulate2x gave the first record, so it is not sent. Only
    // addressV and the LOD bias, 0 here against -1, differ.
    TextureStage other(InternedName("other"));
    other.addressV = 3;
    other.colorOp = 5;
    EXPECT_TRUE(other.Apply(&device, 1, stage, nullptr, nullptr, 0));
    EXPECT_EQ(StageCalls(),
              (std::vector<std::string>{"SetTextureStageState(1, 14, 3)", "SetTextureStageState(1, 19, 0)"}));

    // The alpha modes send their alpha states whatever the previous record, and the record is not exact.
    device.ClearCalls();
    // The last argument picks the alpha mode. Mode 2 sends an operation and both arguments; mode 1
    // below sends an operation that needs only the first, so state 6 is absent.
    EXPECT_FALSE(stage->Apply(&device, 2, stage, nullptr, nullptr, 2));
    EXPECT_EQ(StageCalls(),
              (std::vector<std::string>{"SetTextureStageState(2, 4, 4)", "SetTextureStageState(2, 5, 3)",
                                        "SetTextureStageState(2, 6, 1)"}));
    device.ClearCalls();
    EXPECT_FALSE(stage->Apply(&device, 2, stage, nullptr, nullptr, 1));
    EXPECT_EQ(StageCalls(),
              (std::vector<std::string>{"SetTextureStageState(2, 4, 2)", "SetTextureStageState(2, 5, 3)"}));
}

TEST_F(TextureStageTest, ScrollingAdvancesOncePerFrameWhateverTheMaterialsThatShareIt)
{
    TextureStage* stage = Stage("sc_texgen 0.1 0 5 5 5 5\nsc_texturetransformflags count2");
    // Five frames of 0.5 seconds at 0.1 per second give 0.25. If each of the three materials
    // advanced the scroll, it would be 0.75.
    for (int frame = 0; frame < 5; ++frame) {
        NextFrame(0.5f);
        for (int material = 0; material < 3; ++material)
            stage->Apply(&device, 0, nullptr, nullptr, nullptr, 0);
    }
    const Matrix& m = stage->texGen->result;
    // The offset is written to both the third and the fourth row, and the two must agree.
    EXPECT_NEAR(m.m[2][0], 0.25f, 1e-6f);
    EXPECT_EQ(m.m[2][1], 0.0f);
    EXPECT_EQ(m.m[2][2], 1.0f);
    EXPECT_NEAR(m.m[3][0], 0.25f, 1e-6f);
    EXPECT_EQ(m.m[3][1], 0.0f);
    // Computed once per frame but sent on every Apply: 5 frames times 3 materials.
    EXPECT_EQ(device.CallsStartingWith("SetTransform(16").size(), 15u);

    // Stage index 4 gets its states but no texture matrix.
    device.ClearCalls();
    stage->Apply(&device, 4, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(StageCalls().size(), 27u);
    EXPECT_TRUE(device.CallsStartingWith("SetTransform").empty());
}

TEST_F(TextureStageTest, RotationTurnsCoordinatesAboutTheCentre)
{
    TextureStage* stage = Stage("sc_rotate 90 0.5 0.5\nsc_texgen 0.25 0 0 0 0 0");
    NextFrame(1.0f);
    const Matrix* m = stage->texGen->Compute(RenderCounters::frame);
    // Built from the same rounded constants as the code under test, because 6.283134 falls
    // slightly short of a full turn in radians.
    const float angle = 90.0f * 0.0027777778f * 6.283134f;
    EXPECT_FLOAT_EQ(stage->texGen->angle, angle);
    // (1, 0.5) turns about (0.5, 0.5) and then scrolls by 0.25 in u.
    const float u = 1.0f * m->m[0][0] + 0.5f * m->m[1][0] + m->m[3][0];
    const float v = 1.0f * m->m[0][1] + 0.5f * m->m[1][1] + m->m[3][1];
    EXPECT_NEAR(u, 0.5f + 0.5f * std::cos(angle) + 0.25f, 1e-5f);
    EXPECT_NEAR(v, 0.5f + 0.5f * std::sin(angle), 1e-5f);

    // A fixed matrix alone is returned as given, with no per-frame work.
    TextureStage* fixed = Stage("sc_transform 2 0 0 0 0 2 0 0 0 0 1 0 0 0 0 1");
    // Comparing addresses proves that no copy is made, and lastFrame still at -1 that no frame was
    // computed.
    EXPECT_EQ(fixed->texGen->Compute(RenderCounters::frame), &fixed->texGen->fixedMatrix);
    EXPECT_EQ(fixed->texGen->lastFrame, -1);
}

TEST_F(TextureStageTest, AnInstanceScrollOverridesTheRecordAndKeepsItsOwnOffset)
{
    TextureStage* stage = Stage("sc_texgen 0.1 0 0 0 0 0");
    Material tracks;
    Material hull;
    CustomMaterial custom;
    // The entry belongs to tracks alone; hull goes through the same CustomMaterial without one.
    custom.SetScroll(&tracks, 1.0f, 2.0f);

    NextFrame(0.5f);
    // The instance's speeds replace the record's 0.1: 0.5 seconds at 1 and 2 gives offsets 0.5 and
    // 1. False tells the caller that the device does not hold the record's plain state.
    EXPECT_FALSE(stage->Apply(&device, 0, nullptr, &tracks, &custom, 0));
    EXPECT_FLOAT_EQ(custom.uv->scrollOffsetU[0], 0.5f);
    EXPECT_FLOAT_EQ(custom.uv->scrollOffsetV[0], 1.0f);
    // Again in the same frame: the override forces a new computation from the instance's own offset.
    EXPECT_FALSE(stage->Apply(&device, 0, nullptr, &tracks, &custom, 0));
    EXPECT_FLOAT_EQ(custom.uv->scrollOffsetU[0], 1.0f);

    // A material without an entry still is not exact, and the loaded values stay in the shared record.
    EXPECT_FALSE(stage->Apply(&device, 0, nullptr, &hull, &custom, 0));
    // The record was defined with 0.1, but the override wrote its speed into the shared TexGen and
    // nothing put it back.
    EXPECT_EQ(stage->texGen->speedU, 1.0f);
    EXPECT_TRUE(stage->Apply(&device, 0, nullptr, &hull, nullptr, 0));

    // A rotation override leaves the record exact; it is computed without a device too.
    TextureStage* turning = Stage("sc_rotate 10 0.5 0.5");
    custom.SetRotation(&hull, 3.0f);
    // While the scroll option is set, even a material without an entry is not exact, as hull
    // showed above. Clearing it leaves the rotation alone to decide the result.
    custom.options &= ~CustomMaterial::kScroll;
    NextFrame(0.5f);
    EXPECT_TRUE(turning->Apply(nullptr, 0, nullptr, &hull, &custom, 0));
    // 3.0 * 0.5 seconds = 1.5: the override's rate is used as given, without the degree conversion
    // that sc_rotate applies.
    EXPECT_FLOAT_EQ(custom.uv->rotateAngle[0], 1.5f);
    EXPECT_EQ(turning->texGen->rotateRate, 3.0f);
}

} // namespace
