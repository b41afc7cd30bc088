// Tests of the render-state keyword list: the "rsc_" keywords, blocks created on demand from the compiled
// list, and a block from the list bound to the device through a material.
#include "game_engine/render/RenderStateFactory.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "KeywordListFiles.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Follows render-state text from the keyword list to the device. A list is compiled first, then a
// RenderStateFactory turns the section asked for into a block, and a RenderCore sends that block
// once a material carrying it is bound. Typed lines take a second way in, through the parser, and
// change a block that already exists. The last test skips the list and checks how a block is
// written to the log.
constexpr uint32_t kDefaultSet = RS_SOURCEBLEND | RS_DESTBLEND; // 0x18000

class RenderStateFactoryTest : public ::testing::Test {
protected:
    // The block a section defines, read through the compiled list.
    RenderState Block(const std::string& lines)
    {
        files.Compile("renderstate", "rsc_begin", "rsc_begin block\n" + lines + "\nrsc_end\n");
        // The factory lives only for this call, which is why the block is returned as a copy.
        RenderStateFactory factory;
        const RenderState* block = factory.GetRenderState(InternedName("block"));
        EXPECT_NE(block, nullptr) << lines;
        // EXPECT_NE does not leave the function, so a missing section must not be dereferenced
        // here; the caller then compares against a default block.
        return block ? *block : RenderState();
    }

    // Declared first, so it exists before the memory, the parser and the files and is destroyed
    // after them.
    testkit::CapturingLogSink log;
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
};

TEST_F(RenderStateFactoryTest, KeywordsSetTheirBitsAndValues)
{
    // Rows that stop early expect the defaults: texture factor 0 and blend factors 5 and 6.
    // Keywords with a missing, surplus or unknown argument are expected to change nothing, so
    // "rsc_alpharef 1 2" leaves its bit unset.
    struct Case {
        const char* lines;
        uint32_t setMask, clearMask;
        uint32_t tFactor = 0;
        int32_t srcBlend = 5, destBlend = 6;
    };
    // Colours are hex without a prefix: "0xff00ff00" ends at the x and gives 0, yet still sets
    // RS_TFACTOR. The distance form replaces an earlier plain factor, bit and colour alike. A cull
    // keyword clears the other two cull bits, and clear bits add up: rsc_cullnone followed by
    // rsc_cullccw leaves both set and the whole RS_CULL_MASK cleared. rsc_noz clears two bits,
    // depth test and depth write.
    const Case cases[] = {
        {"rsc_alpha\nrsc_sourceblend SRCALPHA\nrsc_destblend one", kDefaultSet | RS_ALPHA, RS_ZWRITE, 0, 5,
         2},
        {"rsc_tfactor 40ffffff\nrsc_tfactor_distance 10 50 80ffffff", kDefaultSet | RS_TFACTOR_DISTANCE, 0,
         0x80FFFFFF},
        {"rsc_tfactor 0xff00ff00", kDefaultSet | RS_TFACTOR, 0, 0},
        {"rsc_tfactor FfA0", kDefaultSet | RS_TFACTOR, 0, 0xFFA0},
        {"rsc_cullnone\nrsc_cullccw", kDefaultSet | RS_CULLNONE | RS_CULLCCW, RS_CULL_MASK},
        {"rsc_cullcw", kDefaultSet | RS_CULLCW, RS_CULLNONE | RS_CULLCCW},
        {"rsc_zbias", kDefaultSet, 0},
        {"rsc_yon\nrsc_alpharef 1 2\nrsc_tfactor", kDefaultSet, 0},
        {"rsc_sourceblend bogus\nrsc_destblend\nrsc_lfactor", kDefaultSet, 0},
        {"rsc_sourceblend BothInvSrcAlpha\nrsc_destblend zero", kDefaultSet, 0, 0, 13, 1},
        {"rsc_noz\nrsc_nofog\nrsc_noalphatest\nrsc_nolighting\nrsc_nocolorvertex\nrsc_nolocalviewer",
         kDefaultSet,
         RS_ZENABLE | RS_ZWRITE | RS_FOG | RS_ALPHATEST | RS_LIGHTING | RS_COLORVERTEX | RS_LOCALVIEWER},
        {"rsc_zenable\nrsc_zwrite\nrsc_fog\nrsc_wire\nrsc_lighting\nrsc_alphatest\nrsc_zfill\nrsc_"
         "colorvertex\n"
         "rsc_localviewer\nrsc_normalizenormals",
         kDefaultSet | RS_ZENABLE | RS_ZWRITE | RS_FOG | RS_WIRE | RS_LIGHTING | RS_ALPHATEST | RS_ZFILL |
             RS_COLORVERTEX | RS_LOCALVIEWER | RS_NORMALIZENORMALS,
         0},
    };
    for (const Case& c : cases) {
        const RenderState block = Block(c.lines);
        EXPECT_EQ(block.setMask, c.setMask) << c.lines;
        EXPECT_EQ(block.clearMask, c.clearMask) << c.lines;
        EXPECT_EQ(block.tFactor, c.tFactor) << c.lines;
        EXPECT_EQ(block.srcBlend, c.srcBlend) << c.lines;
        EXPECT_EQ(block.destBlend, c.destBlend) << c.lines;
        // Keywords fill the two masks; flags is a separate field that parsing leaves at 0.
        EXPECT_EQ(block.flags, 0u);
    }

    // Well-formed arguments, with two edge cases: the number in "300.5x" ends at the letter, and
    // the last argument of rsc_tfactor_distance is a hex colour, here 1.
    const RenderState values = Block(
        "rsc_zbias -3\nrsc_yon 300.5x\nrsc_alpharef 128\nrsc_ambient FF102030\nrsc_tfactor_distance 10 50 1");
    EXPECT_EQ(values.setMask,
              kDefaultSet | RS_ZBIAS | RS_YON | RS_ALPHAREF | RS_AMBIENT | RS_TFACTOR_DISTANCE);
    EXPECT_EQ(values.zBias, -3);
    EXPECT_FLOAT_EQ(values.yon, 300.5f);
    EXPECT_EQ(values.alphaRef, 128);
    EXPECT_EQ(values.ambient, 0xFF102030u);
    EXPECT_FLOAT_EQ(values.fadeNear, 10.0f);
    EXPECT_FLOAT_EQ(values.fadeFar, 50.0f);
    EXPECT_EQ(values.tFactor, 1u);
    EXPECT_EQ(values.name, InternedName("block"));
}

TEST_F(RenderStateFactoryTest, BlocksComeFromTheListOnceAndARepeatedBeginResetsTheValues)
{
    files.Compile("renderstate", "rsc_begin",
                  "rsc_alpha\n"
                  "rsc_begin glass\nrsc_alpha\nrsc_yon 100\nrsc_tfactor_distance 5 9 ff\nrsc_end\n"
                  "rsc_fog\n"
                  "rsc_begin Solid\nrsc_zenable\n");
    RenderStateFactory factory;
    EXPECT_EQ(RenderStateFactory::Get(), &factory);
    // Asked for in another case than the list uses; the lookup ignores case, and the next request
    // yields the same pointer.
    RenderState* glass = factory.GetRenderState(InternedName("GLASS"));
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->setMask, kDefaultSet | RS_ALPHA | RS_YON | RS_TFACTOR_DISTANCE) << "nothing outside";
    EXPECT_EQ(factory.GetRenderState(InternedName("glass")), glass);
    EXPECT_EQ(factory.GetRenderState(InternedName("missing")), nullptr);
    // Two hits on glass and one miss leave a single live block: Solid has not been asked for, so
    // it has not been created.
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Renderstate).liveBlocks, 1);

    // Typed lines reach the block too; a later begin of the same name resets the values in place.
    glass->flags = 0x44;
    // The repeated begin clears both masks and puts yon and the texture factor back to their
    // defaults. It leaves flags and the fade distances alone, so 0x44 and the 9 from the list
    // survive.
    parser.ExecuteText("rsc_begin glass");
    parser.ExecuteText("rsc_zbias 4");
    EXPECT_EQ(glass->setMask, kDefaultSet | RS_ZBIAS);
    EXPECT_EQ(glass->clearMask, 0u);
    EXPECT_EQ(glass->yon, 2048.0f);
    EXPECT_EQ(glass->tFactor, 0u);
    EXPECT_EQ(glass->flags, 0x44u);
    EXPECT_EQ(glass->fadeFar, 9.0f);
    parser.ExecuteText("rsc_end");
    // With the section closed there is no block to receive the keyword, so the mask stays as it
    // was.
    parser.ExecuteText("rsc_fog");
    EXPECT_EQ(glass->setMask, kDefaultSet | RS_ZBIAS);
}

TEST_F(RenderStateFactoryTest, ABlockFromTheListDrivesTheDeviceThroughItsMaterial)
{
    files.Compile("renderstate", "rsc_begin",
                  "rsc_begin glass\nrsc_alpha\nrsc_sourceblend srcalpha\nrsc_destblend one\nrsc_cullnone\n"
                  "rsc_tfactor 80FF0000\nrsc_end\n");
    RenderStateFactory factory;
    platform::RecordingDevice device;
    RenderCore core;
    // The device has to be set before the bind, since the checks below read the states back from
    // it.
    core.SetDevice(&device);
    Material material;
    material.renderState = factory.GetRenderState(InternedName("glass"));
    ASSERT_NE(material.renderState, nullptr);
    core.BindMaterial(&material, nullptr);

    const auto state = [&](platform::RenderStateId id) {
        uint32_t value = 0;
        device.GetRenderState(id, value);
        return value;
    };
    EXPECT_EQ(state(platform::RenderStateId::AlphaBlendEnable), 1u);
    // rsc_alpha does two things: it turns blending on and depth writes off.
    EXPECT_EQ(state(platform::RenderStateId::ZWriteEnable), 0u);
    EXPECT_EQ(state(platform::RenderStateId::SrcBlend), 5u);
    EXPECT_EQ(state(platform::RenderStateId::DestBlend), 2u);
    EXPECT_EQ(state(platform::RenderStateId::CullMode), uint32_t(platform::kCullNone));
    EXPECT_EQ(state(platform::RenderStateId::TextureFactor), 0x80FF0000u);
}

TEST_F(RenderStateFactoryTest, TheReportSkipsABlockEqualToTheLastOne)
{
    EngineLog engineLog("engine3d.txt");
    // Five bits are set but four lines are expected: 0x200000 has no line of its own. The yon is
    // rounded to two decimals and the factor padded to eight hex digits.
    RenderState block(InternedName("reported"), RS_ZENABLE | RS_YON | RS_TFACTOR | RS_FRAMENO | 0x200000);
    block.yon = 12.345f;
    block.tFactor = 0xAB;
    RenderState::Report(block);
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
        lines.push_back(line.text);
    const std::string rule(68, '=');
    EXPECT_EQ(lines,
              (std::vector<std::string>{rule, "RenderState::Report()", "ZENABLE:           TRUE",
                                        "RS_YON: 12.35", "RS_TFACTOR: 000000AB", "RS_FRAMENO: TRUE", rule}));
    log.Clear();
    // Report remembers the block of the previous call; for an equal one even the rules and the
    // title are left out.
    RenderState::Report(block);
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
