// Tests of the engine's decal and shadow setters and AddDecalAt on a whole engine.
#include "game_engine/core/Engine3d.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

namespace {

// Decal mode and shadow state live in factories reached through Get(), so each setter is checked
// there as well as through the engine.
TEST(Engine3dDecalMembersTest, SettersReachTheFactoriesAndAnUnknownPackagePlacesNothing)
{
    testkit::TestEngine engine;
    RaytraceTask hit{};
    EXPECT_EQ(engine->AddDecalAt(InternedName("no_such_package"), &hit), 0);
    EXPECT_EQ(engine->AddDecalAt(InternedName("no_such_package"), nullptr), 0);

    EXPECT_EQ(engine->GetDecalDetail(), 2);
    engine->SetDecalDetail(0);
    EXPECT_EQ(DecalFactory::Get()->GetDecalMode(), 0);
    EXPECT_EQ(engine->GetDecalDetail(), 0);

    EXPECT_TRUE(engine->SetShadowMode(4));
    EXPECT_EQ(engine->GetShadowMode(), 4);
    // The result is the state asked for, not success: false for off here, true for on below.
    EXPECT_FALSE(engine->SetShadowsEnabled(false));
    EXPECT_FALSE(ShadowFactory::Get()->IsEnabled());
    EXPECT_TRUE(engine->SetShadowsEnabled(true));
    // Shadows are on again by now, so only the empty queue explains the false.
    EXPECT_FALSE(engine->RenderDecalsAndShadows()) << "no shadow queued";
}

} // namespace
