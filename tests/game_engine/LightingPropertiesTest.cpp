// Tests of lighting properties: records read from the compiled list and applied to the recording device as
// its material, with and without light modulation.
#include "game_engine/render/LightingProperties.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/LightingPropertiesFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "KeywordListFiles.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

namespace {

// Fixture with one compiled list and a core on a recording device. Tests look a record up in the
// factory, apply it, and read back through Sent and SpecularEnable what the device was given.
class LightingPropertiesTest : public ::testing::Test {
protected:
    LightingPropertiesTest()
    {
        // The words after lpc_set are diffuse, ambient, specular and emissive as packed alpha,
        // red, green, blue, then the power. The four records are a full one, one with no values,
        // one lacking the power, and one with power 0. The factory member already exists when this
        // runs, so it cannot have read the records while it was being made.
        files.Compile("lprops", "lpc_begin",
                      "lpc_begin shiny\nlpc_set ff336699 80102030 ffffffff ff000000 12.5\n"
                      "lpc_begin plain\n"
                      "lpc_begin short\nlpc_set ff336699 80102030 ffffffff ff000000\n"
                      "lpc_begin dull\nlpc_set ff336699 80102030 ffffffff 40ffffff 0\n");
        core.SetDevice(&device);
    }

    platform::Material Sent()
    {
        platform::Material material;
        device.GetMaterial(material);
        return material;
    }

    uint32_t SpecularEnable()
    {
        // Neither 0 nor 1, so a query that left the value untouched would fail the checks.
        uint32_t value = 7;
        device.GetRenderState(platform::RenderStateId::SpecularEnable, value);
        return value;
    }

    testkit::CapturingLogSink log;
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    platform::RecordingDevice device;
    RenderCore core;
    LightingPropertiesFactory factory;
};

TEST_F(LightingPropertiesTest, RecordsKeepTheirColoursPackedAndAsFloats)
{
    // Making the factory registers it as the one Get() returns.
    EXPECT_EQ(LightingPropertiesFactory::Get(), &factory);
    const LightingProperties* shiny = factory.GetLightingProperties(InternedName("shiny"));
    ASSERT_NE(shiny, nullptr);
    EXPECT_EQ(shiny->packed[LightingProperties::kAmbient], 0x80102030u);
    // The floats run alpha, red, green, blue like the packed word: for 0x80102030, index 0 is 0x80
    // / 255 and index 3 is 0x30 / 255.
    EXPECT_FLOAT_EQ(shiny->colours[LightingProperties::kAmbient][0], 128 / 255.0f);
    EXPECT_FLOAT_EQ(shiny->colours[LightingProperties::kAmbient][3], 0x30 / 255.0f);
    EXPECT_EQ(shiny->power, 12.5f);
    // A second lookup gives the same record, not a copy, while an unknown name gives null and no
    // default record.
    EXPECT_EQ(factory.GetLightingProperties(InternedName("shiny")), shiny);
    EXPECT_EQ(factory.GetLightingProperties(InternedName("nowhere")), nullptr);

    // A begin alone, or a set with a word missing, leaves white colours and no power.
    for (const char* name : {"plain", "short"}) {
        const LightingProperties* record = factory.GetLightingProperties(InternedName(name));
        ASSERT_NE(record, nullptr) << name;
        for (int i = 0; i < LightingProperties::kColourCount; ++i) {
            EXPECT_EQ(record->packed[i], 0xFFFFFFFFu) << name;
            // Both forms of a colour are checked, since the packed word and the floats have to
            // agree.
            EXPECT_EQ(record->colours[i][2], 1.0f) << name;
        }
        EXPECT_EQ(record->power, 0.0f) << name;
    }
}

TEST_F(LightingPropertiesTest, ApplyingSetsTheMaterialScaledByTheOverride)
{
    const LightingProperties& shiny = *factory.GetLightingProperties(InternedName("shiny"));
    shiny.Apply(nullptr);
    platform::Material sent = Sent();
    // The list's diffuse ff336699 arrives as red 0x33 and blue 0x99, and its emissive ff000000 as
    // black with alpha 1.
    EXPECT_FLOAT_EQ(sent.diffuse.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(sent.diffuse.b, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(sent.ambient.a, 128 / 255.0f);
    EXPECT_EQ(sent.emissive.r, 0.0f);
    EXPECT_EQ(sent.emissive.a, 1.0f);
    EXPECT_EQ(sent.power, 12.5f);
    // A power above 0 switches specular lighting on.
    EXPECT_EQ(SpecularEnable(), 1u);

    // Light modulation scales diffuse, ambient and specular channel by channel; the emissive colour stays.
    CustomMaterial override;
    override.setMask = RS_LIGHT_MODULATION;
    // The ambient scale is left as EnsureColor made it, and the ambient check below shows that
    // this changes nothing.
    CustomColor* scales = override.EnsureColor();
    ASSERT_NE(scales, nullptr);
    const float half[4] = {1.0f, 0.5f, 0.5f, 0.5f}; // a, r, g, b
    const float red[4] = {0.5f, 1.0f, 0.0f, 0.0f};
    std::copy(half, half + 4, scales->diffuseScale);
    std::copy(red, red + 4, scales->specularScale);
    shiny.Apply(&override);
    sent = Sent();
    // 0x33 / 255 is 0.2, halved to 0.1. The alpha scale of 1 leaves the diffuse alpha at 1.
    EXPECT_FLOAT_EQ(sent.diffuse.r, 0x33 / 255.0f * 0.5f);
    EXPECT_FLOAT_EQ(sent.diffuse.a, 1.0f);
    // White specular shows the scales themselves: 1 for red, 0 for green, 0.5 for alpha.
    EXPECT_FLOAT_EQ(sent.specular.r, 1.0f);
    EXPECT_FLOAT_EQ(sent.specular.g, 0.0f);
    EXPECT_FLOAT_EQ(sent.specular.a, 0.5f);
    EXPECT_FLOAT_EQ(sent.ambient.r, 0x10 / 255.0f);
    EXPECT_EQ(sent.emissive.r, 0.0f);

    // Without the modulation bit the scales are not used; without a colour record one is made.
    override.setMask = 0;
    shiny.Apply(&override);
    EXPECT_FLOAT_EQ(Sent().diffuse.r, 0x33 / 255.0f);
    CustomMaterial bare;
    bare.setMask = RS_LIGHT_MODULATION;
    shiny.Apply(&bare);
    // Apply writes to the override it is given: the new colour record stays with it, and its
    // initial scales leave the diffuse colour unchanged.
    EXPECT_NE(bare.color, nullptr);
    EXPECT_FLOAT_EQ(Sent().diffuse.r, 0x33 / 255.0f);

    // A power of 0 turns specular lighting off.
    factory.GetLightingProperties(InternedName("dull"))->Apply(nullptr);
    EXPECT_EQ(SpecularEnable(), 0u);
    EXPECT_FLOAT_EQ(Sent().emissive.a, 0x40 / 255.0f);
}

} // namespace
