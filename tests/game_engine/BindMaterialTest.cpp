// Tests of material binding: the block built from the base, the material's block and the override, swaps,
// the light chosen, and the caches that make a repeated binding free.
#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"

#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>

namespace {

// Binds materials through a RenderCore attached to a recording device, then checks the core's
// current state, the values the device holds and the calls it received. The tests of render state
// push a base first, because a binding combines the top of the state stack with the material's
// block and then the override. Bindings are cached by material and override, and the applied light
// is cached too. A test that wants a real binding therefore changes the pair, pushes again or ends
// the frame first.
class BindMaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replaces any earlier core, so a test can call SetUp again to begin a case without old
        // pushes or cached bindings. The device stays the same.
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
    }

    // The base every case binds over: a push that sets its own texture factor, alpha reference, fog and yon.
    void PushBase()
    {
        // The last three numbers are the alpha reference 7, the source blend 5 and the destination
        // blend 6, which show through wherever neither block nor override replaces them.
        core->PushRenderState(RS_TFACTOR | RS_ALPHAREF | RS_FOG | RS_YON, 0, 0x11223344, 500.0f, 0, 0.2f,
                              0.7f, 0xFF0000FF, 7, 5, 6);
    }

    // The colour comes from the fixture's memory, and the caller has to give it back there. The
    // destination blend comes before the source blend, the reverse of the order in PushBase.
    CustomColor* NewColour(uint32_t tFactor, int32_t destBlend, int32_t srcBlend, float yon)
    {
        CustomColor* colour = memory.New<CustomColor>();
        colour->tFactor = tFactor;
        colour->destBlend = destBlend;
        colour->srcBlend = srcBlend;
        colour->yon = yon;
        return colour;
    }

    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
};

TEST_F(BindMaterialTest, TheBlockCombinesBaseMaterialAndOverride)
{
    // What a binding with neither block nor override leaves; the other rows are written as changes
    // to it.
    constexpr uint32_t kBaseFlags = 0x9C14B | RS_FOG | RS_YON;

    RenderState blending; // a glass-like block: alpha on, depth write off, its own blends and reference
    blending.setMask = RS_ALPHA | RS_SOURCEBLEND | RS_DESTBLEND;
    blending.clearMask = RS_ZWRITE;
    blending.srcBlend = 2;
    blending.destBlend = 2;
    // Expected to be taken although the mask has no RS_ALPHAREF, while the texture factor below is
    // ignored for lack of RS_TFACTOR.
    blending.alphaRef = 99;
    blending.tFactor = 0xAAAAAAAA;

    RenderState factor; // only a texture factor; its alpha reference is not taken
    // Both blend bits are set but RS_ALPHA is not, and the base's blends 5 and 6 are expected to
    // stay.
    factor.setMask = RS_TFACTOR | RS_SOURCEBLEND | RS_DESTBLEND;
    factor.tFactor = 0xAABBCCDD;
    factor.alphaRef = 55;

    CustomMaterial bare;
    // Asks for a texture factor and a source blend but has no colour to take them from, so white
    // and 0 are expected.
    bare.setMask = RS_TFACTOR | RS_SOURCEBLEND;
    bare.clearMask = RS_FOG;
    CustomMaterial coloured;
    // There is no RS_SOURCEBLEND here, so the colour's source blend 3 is left out and the base's 5
    // stays, while 9 and 300 are taken.
    coloured.setMask = RS_TFACTOR | RS_DESTBLEND | RS_YON;
    coloured.color = NewColour(0x80FFFFFF, 9, 3, 300.0f);

    const struct Case {
        const char* name;
        const RenderState* block;
        CustomMaterial* override;
        uint32_t flags;
        uint32_t tFactor;
        int32_t srcBlend, destBlend, alphaRef;
        float yon;
    } cases[] = {
        {"base only", nullptr, nullptr, kBaseFlags, 0x11223344, 5, 6, 7, 500.0f},
        {"blending block", &blending, nullptr, (kBaseFlags & ~RS_ZWRITE) | RS_ALPHA, 0x11223344, 2, 2, 99,
         500.0f},
        {"factor block", &factor, nullptr, kBaseFlags, 0xAABBCCDD, 5, 6, 7, 500.0f},
        {"override without colour", &factor, &bare, kBaseFlags & ~RS_FOG, 0xFFFFFFFF, 0, 6, 7, 500.0f},
        {"override with colour", &factor, &coloured, kBaseFlags, 0x80FFFFFF, 5, 9, 7, 300.0f},
        {"override over the base", nullptr, &coloured, kBaseFlags, 0x80FFFFFF, 5, 9, 7, 300.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        PushBase();
        Material material;
        material.renderState = const_cast<RenderState*>(c.block);
        core->BindMaterial(&material, c.override);
        const RenderState& current = core->GetCurrentState();
        EXPECT_EQ(current.flags, c.flags) << c.name;
        EXPECT_EQ(current.tFactor, c.tFactor) << c.name;
        EXPECT_EQ(current.srcBlend, c.srcBlend) << c.name;
        EXPECT_EQ(current.destBlend, c.destBlend) << c.name;
        EXPECT_EQ(current.alphaRef, c.alphaRef) << c.name;
        EXPECT_EQ(current.yon, c.yon) << c.name;
        // No case expects 0, so a factor the device cannot report fails the check instead of
        // passing by accident.
        uint32_t sent = 0;
        device.GetRenderState(platform::RenderStateId::TextureFactor, sent);
        EXPECT_EQ(sent, c.tFactor) << c.name;
    }
    memory.Delete(coloured.color);
    // The colour has just been given back, so the material must not keep pointing to it.
    coloured.color = nullptr;
}

TEST_F(BindMaterialTest, SwapsReplaceTheMaterialAndARepeatedBindingSendsNothing)
{
    RenderState opaque, blended;
    blended.setMask = RS_ALPHA | RS_SOURCEBLEND | RS_DESTBLEND;
    Material rock, glass, other;
    rock.renderState = &opaque;
    glass.renderState = &blended;
    other.renderState = &blended;

    // Materials bind over the stack top; without a push they would bind over what the last binding left.
    core->PushRenderState(0, 0, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    // Rock is the source of the second entry only, so the search has to go past the first one to
    // find glass.
    CustomMaterial swap;
    swap.setMask = RS_SWAP;
    swap.swapCount = 2;
    swap.swapFrom[0] = &other;
    swap.swapTo[0] = &rock;
    swap.swapFrom[1] = &rock;
    swap.swapTo[1] = &glass;
    core->BindMaterial(&rock, &swap);
    EXPECT_TRUE(core->GetCurrentState().flags & RS_ALPHA) << "rock drew as glass";

    // Forgets the calls of the first binding, so whatever is found below was sent by the repeated
    // ones.
    device.ClearCalls();
    core->BindMaterial(&rock, &swap);
    // Another material with the same block and override binds nothing new either.
    core->BindMaterial(&glass, &swap);
    EXPECT_TRUE(device.CallsStartingWith("SetRenderState(").empty());

    // Swapping is off without RS_SWAP, and entries past the count are not looked at.
    swap.setMask = 0;
    // The last material bound was glass, so this is a new pair and the changed mask is read.
    core->BindMaterial(&rock, &swap);
    EXPECT_FALSE(core->GetCurrentState().flags & RS_ALPHA);
    swap.setMask = RS_SWAP;
    // Only the entry from other to rock is left, and rock itself is not replaced.
    swap.swapCount = 1;
    // Changes the bound pair, so the next call is not taken for a repeat and looks at the swap
    // again.
    core->BindMaterial(&rock, nullptr);
    core->BindMaterial(&rock, &swap);
    EXPECT_FALSE(core->GetCurrentState().flags & RS_ALPHA);

    EXPECT_TRUE(core->GetCurrentState().flags & RS_SWAP) << "the override's set mask";

    // A push forgets the cached material, so the same pair binds again over the new base.
    core->PushRenderState(0, 0, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    // The flags now come from the pushed state alone, without the override's bits.
    EXPECT_FALSE(core->GetCurrentState().flags & RS_SWAP);
    core->BindMaterial(&rock, &swap);
    EXPECT_TRUE(core->GetCurrentState().flags & RS_SWAP);
}

TEST_F(BindMaterialTest, TheLightFollowsTheVariantTheOverrideOrTheMaterialsOwnLight)
{
    Light global, interior, own;
    // Each light has one colour channel of its own, so the channels the device reports tell which
    // light was chosen.
    global.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
    interior.diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
    own.diffuse = {0.0f, 1.0f, 0.0f, 1.0f};
    core->SetGlobalLightRecord(&global);
    core->SetDrawLight(&interior);

    CustomMaterial inside;
    inside.setMask = RS_INTERIOR;
    const struct Case {
        const char* name;
        uint32_t flags;
        // Empty means that the material has no variant, which differs from a variant whose flags
        // are 0: the latter turns a global material into an interior one.
        std::optional<uint32_t> variantFlags;
        CustomMaterial* override;
        bool ownLight;
        const Light* expected;
    } cases[] = {
        {"interior material", 0, std::nullopt, nullptr, false, &interior},
        {"global material", Material::kGlobalLight, std::nullopt, nullptr, false, &global},
        {"interior override", Material::kGlobalLight, std::nullopt, &inside, false, &interior},
        {"variant without the global bit", Material::kGlobalLight, 0u, nullptr, false, &interior},
        {"variant with the global bit", 0, Material::kGlobalLight, nullptr, false, &global},
        {"own light", Material::kExplicitLight | Material::kGlobalLight, std::nullopt, nullptr, true, &own},
    };
    // Arrays outside the loop give each case a material at its own address, so the cached binding
    // of one case cannot be mistaken for that of the next.
    Material materials[std::size(cases)], variants[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Material& material = materials[i];
        Material& variant = variants[i];
        material.flags = c.flags;
        if (c.variantFlags) {
            variant.flags = *c.variantFlags;
            material.variant = &variant;
        }
        if (c.ownLight)
            material.explicitLight = &own;
        // Overwrites the light the previous case left, which could otherwise pass for the one
        // expected now.
        device.SetLight(0, platform::Light{});
        core->EndFrame(); // forgets the light last applied
        core->BindMaterial(&material, c.override);
        platform::Light sent;
        device.GetLight(0, sent);
        EXPECT_EQ(sent.diffuse.r, c.expected->diffuse.r) << c.name;
        EXPECT_EQ(sent.diffuse.g, c.expected->diffuse.g) << c.name;
        EXPECT_EQ(sent.diffuse.b, c.expected->diffuse.b) << c.name;
    }

    // A material announcing its own light without one changes nothing.
    Material lost;
    lost.flags = Material::kExplicitLight;
    // With the applied light forgotten, the absence of a SetLight call cannot come from the light
    // being unchanged.
    core->EndFrame();
    device.ClearCalls();
    core->BindMaterial(&lost, nullptr);
    EXPECT_TRUE(device.CallsStartingWith("SetLight(").empty());
}

} // namespace
