// Tests of the engine's effect point-light members on a whole engine, read back from the effect system.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectZone.h"

#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lists the keys in table order, so one comparison checks both which lights remain and how they
// are ordered.
std::vector<int32_t> Keys()
{
    const EffectFactory& effects = *EffectFactory::Get();
    std::vector<int32_t> keys;
    for (int i = 0; i < effects.GetZoneCount(); ++i)
        keys.push_back(effects.GetZone(i).key);
    return keys;
}

TEST(Engine3dPointLightMembersTest, TheTableHoldsEightAndAnExistingKeyIsKeptAsItIs)
{
    testkit::TestEngine engine;
    // The key doubles as the x position, which lets the checks below tell whose data an entry
    // holds. A failed add ends the test, since the rest needs a full table.
    for (int32_t key = 1; key <= 8; ++key)
        ASSERT_TRUE(engine->AddEffectPointLight(Vector3d{float(key), 0, 0}, 2.0f, key, true)) << key;
    EXPECT_FALSE(engine->AddEffectPointLight(Vector3d{}, 1.0f, 9, true)) << "a ninth new key";
    // The result is true although nothing is stored: the new position, the radius of 9 and the
    // unlit state are all dropped.
    EXPECT_TRUE(engine->AddEffectPointLight(Vector3d{50, 50, 50}, 9.0f, 3, false)) << "an existing key";
    // Keys were added from 1 upwards, so index 2 holds key 3. Its squared radius is 2 * 2 = 4; had
    // the second add been applied it would be 81, the centre 50 and the light off.
    const EffectZone& third = EffectFactory::Get()->GetZone(2);
    EXPECT_EQ(third.key, 3);
    EXPECT_EQ(third.centre.x, 3.0f);
    EXPECT_EQ(third.radiusSquared, 4.0f);
    EXPECT_EQ(third.enabled, 1);
    EXPECT_EQ(EffectFactory::Get()->GetZoneCount(), 8);

    // Clearing frees all eight places at once, so key 9, refused above, now fits.
    engine->ClearEffectPointLights();
    EXPECT_EQ(EffectFactory::Get()->GetZoneCount(), 0);
    EXPECT_TRUE(engine->AddEffectPointLight(Vector3d{}, 1.0f, 9, true)) << "room again after the reset";
}

TEST(Engine3dPointLightMembersTest, RemovingTheMiddleLightKeepsTheOthersInOrder)
{
    testkit::TestEngine engine;
    for (int32_t key : {10, 20, 30})
        engine->AddEffectPointLight(Vector3d{}, 1.0f, key, true);
    // The entries behind the removed one close up without being reordered: 10, 20, 30 becomes 10,
    // 30.
    EXPECT_TRUE(engine->RemoveEffectPointLight(20));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{10, 30}));
    // Once a key is gone, removing it or switching its state reports false.
    EXPECT_FALSE(engine->RemoveEffectPointLight(20));
    EXPECT_FALSE(engine->SetEffectPointLightState(20, true));
}

TEST(Engine3dPointLightMembersTest, SelectionTakesTheFirstLitLightHoldingThePoint)
{
    testkit::TestEngine engine;
    const EffectFactory& effects = *EffectFactory::Get();
    engine->AddEffectPointLight(Vector3d{0, 0, 0}, 10.0f, 1, false);
    engine->AddEffectPointLight(Vector3d{1, 0, 0}, 10.0f, 2, true);
    engine->AddEffectPointLight(Vector3d{2, 0, 0}, 10.0f, 3, true);

    // The point lies 0.5, 0.5 and 1.5 from the three centres, so all three spheres hold it and
    // table order and state decide.
    const Vector3d inside{0.5f, 0, 0};
    engine->SelectEffectPointLight(&inside);
    ASSERT_NE(effects.GetViewerZone(), nullptr);
    EXPECT_EQ(effects.GetViewerZone()->key, 2) << "the unlit first light is passed over";

    // The point is 11 from the first centre, exactly 10 from the second and 9 from the third. The
    // test is strictly less than the radius, so the second light fails and the third is taken.
    const Vector3d edge{11, 0, 0};
    engine->SelectEffectPointLight(&edge);
    ASSERT_NE(effects.GetViewerZone(), nullptr);
    EXPECT_EQ(effects.GetViewerZone()->key, 3) << "on the second light's sphere is not inside it";

    engine->SelectEffectPointLight(nullptr);
    EXPECT_EQ(effects.GetViewerZone()->key, 3) << "a null position changes nothing";

    // Light 1 was added unlit, so these two calls leave no lit light. Selecting again must then
    // clear the earlier choice, not keep it.
    EXPECT_TRUE(engine->SetEffectPointLightState(2, false));
    EXPECT_TRUE(engine->SetEffectPointLightState(3, false));
    engine->SelectEffectPointLight(&inside);
    EXPECT_EQ(effects.GetViewerZone(), nullptr) << "inside only unlit lights";
}

} // namespace
