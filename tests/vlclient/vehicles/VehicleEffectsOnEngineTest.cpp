// The hardpoints and damage effects on a whole engine through the client objects' live engine members: a
// package compiled from our own effect lists, whose looping and one-shot effects decide what the vehicle can
// switch, and whose effects really switch on and off.
#include "../objects/support/FakeClientObjectHost.h"

#include "game_engine/KeywordListFiles.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageEffect.h"
#include "platform/sys/Rand.h"
#include "testkit/TestEngine.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/vehicles/DamageEffectSet.h"
#include "vlclient/vehicles/EffectHardpointSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts its own engine with the "tank" package on it. Effects are switched through
// EffectHardpointSet or DamageEffectSet, and On() reads the result from the package's own slot
// flags, not from what the sets report. Both tests assert the package first, because a constructor
// cannot use gtest's ASSERT macros and On() follows the pointer unchecked.
class VehicleEffectsOnEngine : public ::testing::Test {
protected:
    VehicleEffectsOnEngine()
    {
        files.Compile("light3d", "lc_begin", "lc_begin lamp\nlc_end\n");
        // "loop" and "glow" run until stopped; "spark" is a one-shot of a second.
        files.Compile("effects", "ef_begin",
                      "ef_begin loop\nef_size 1\nef_end\nef_begin glow\nef_end\n"
                      "ef_begin spark\nef_lifespan 1\nef_end\n");
        // The keys separate the cases: both headlights loop, while the smoke and damage1 pairs
        // each mix a looping effect with the one-shot "spark". No key begins with damage2, so
        // group 2 is expected to be unavailable.
        files.Compile("epackage", "efp_begin",
                      "efp_begin tank\n"
                      "efp_effect headlight1 glow\nefp_effect headlight2 loop\n"
                      "efp_effect smoke1 loop\nefp_effect smoke2 spark\n"
                      "efp_effect damage1a loop\nefp_effect damage1b spark\nefp_effect damage4a glow\n"
                      "efp_end\n");
        engine = std::make_unique<testkit::TestEngine>();
        (*engine)->InitResources();
        host.engineInUse = &ClientObjectEngine::Live();
        package = (*engine)->CreateEffectPackage(nullptr, InternedName("tank"), nullptr);
        platform::SRand(7);
    }
    ~VehicleEffectsOnEngine() override
    {
        // This body runs before the members are destroyed, so the engine still exists when the
        // package is handed back to it.
        if (package != nullptr)
            (*engine)->ReleaseEffectPackage(package);
    }
    // Whether the package's effect of the key is switched on.
    bool On(const char* key)
    {
        auto* effects = static_cast<EffectPackage*>(package->object);
        const int32_t index = effects->GetEffectIndex(InternedName(key));
        EffectPackageEffect* slot = effects->GetSlot(index);
        // A key without a slot reads as off, so a false result does not show that the key exists.
        return slot != nullptr && (slot->flags & EffectPackageEffect::kSwitchedOn) != 0;
    }

    testkit::KeywordListFiles files;
    std::unique_ptr<testkit::TestEngine> engine;
    testkit::FakeClientObjectHost host;
    EngineHandle* package = nullptr;
};

TEST_F(VehicleEffectsOnEngine, HardpointKindsSwitchTheLoopingEffectsOfThePackage)
{
    ASSERT_NE(package, nullptr);
    EffectHardpointSet hardpoints(package);
    EXPECT_TRUE(hardpoints.IsEffectAvailable(EffectHardpointSet::kHeadlights));
    EXPECT_FALSE(hardpoints.IsEffectAvailable(EffectHardpointSet::kSmoke));

    hardpoints.StartEffect(EffectHardpointSet::kHeadlights, 0.2f);
    // smoke1 loops, but its kind is unavailable as a whole, so this start must leave even smoke1
    // off.
    hardpoints.StartEffect(EffectHardpointSet::kSmoke, 0.2f);
    EXPECT_TRUE(On("headlight1"));
    EXPECT_TRUE(On("headlight2"));
    EXPECT_FALSE(On("smoke1"));

    hardpoints.StopAllEffects();
    EXPECT_FALSE(On("headlight1"));
    EXPECT_FALSE(On("headlight2"));
}

TEST_F(VehicleEffectsOnEngine, DamageMembersLightOnlyLoopingEffectsAndGoOutAfterTheirTime)
{
    ASSERT_NE(package, nullptr);
    DamageEffectSet damage(package);
    EXPECT_TRUE(damage.IsGroupAvailable(1));
    EXPECT_FALSE(damage.IsGroupAvailable(2));

    EXPECT_TRUE(damage.LightMember(1, 0, 0.5f));
    // Group codes are bits, 1 for damage1 and 8 for damage4. Member 1 of group 1 is damage1b, the
    // one-shot, and is refused.
    EXPECT_FALSE(damage.LightMember(1, 1, 0.5f));
    EXPECT_TRUE(damage.HoldMember(8, 0));
    EXPECT_TRUE(On("damage1a"));
    EXPECT_TRUE(On("damage4a"));

    // False puts damage1a out without ending it, as the next update with true shows it again. The
    // last step brings the total to 1.0, past its 0.5, while the held damage4a stays on until
    // StopAll().
    damage.Update(0.25f, false);
    EXPECT_FALSE(On("damage1a"));
    damage.Update(0.25f, true);
    EXPECT_TRUE(On("damage1a"));
    damage.Update(0.5f, true);
    EXPECT_FALSE(On("damage1a"));
    EXPECT_TRUE(On("damage4a"));

    damage.StopAll();
    EXPECT_FALSE(On("damage4a"));
}

} // namespace
