// The physics scripts shipped in data/ run without a complaint and give every template the game places.
#include "PhysicsTestKit.h"

#include "game_engine/core/EulerAngles16.h"
#include "physics/StaticModelRecord.h"
#include "platform/physkit/PhysUniverse.h"

#include <fstream>
#include <sstream>

using namespace physicstest;

namespace {

std::string ReadData(const char* name)
{
    std::ifstream in(std::string(VL_DATA_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedScripts : public FactoryFixture {};

} // namespace

TEST_F(ShippedScripts, BuildEveryPlacedTemplateWithoutAComplaint)
{
    const std::string script = ReadData(PhysicsFactory_C::kScript);
    const std::string barriers = ReadData(PhysicsFactory_C::kBarrierScript);
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(barriers.empty());
    Make(script, barriers);
    EXPECT_EQ(trace.lines, std::vector<std::string>{});
    EXPECT_EQ(trace.diagnostics, std::vector<std::string>{});

    // Constraints name bodies of their own template.
    for (const char* name : {"avatar", "deadplayer", "two_man_assault_buggy"}) {
        SCOPED_TRACE(name);
        const PhysicsModelTemplate* found = factory->FindTemplate(InternedName(name));
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->primitives.count(InternedName("root")), 0u);
        for (const auto& [key, primitive] : found->primitives) {
            InternedName bodies[2];
            if (primitive->carWheel)
                bodies[0] = primitive->carWheel->chassisBody, bodies[1] = primitive->carWheel->wheelBody;
            else if (primitive->rpro)
                bodies[0] = primitive->rpro->parentBody, bodies[1] = primitive->rpro->childBody;
            else
                continue;
            for (InternedName body : bodies)
                EXPECT_NE(found->primitives.count(body), 0u) << key.Text() << " names " << body.Text();
        }
    }
    EXPECT_GT(factory->FindTemplate(InternedName("two_man_assault_buggy"))->extent, 1.0f);

    const char* const barrierNames[] = {"avatar_barrier",
                                        "vehicle_barrier",
                                        "avatar_barrier_virtual_training",
                                        "avatar_barrier_orbital_building",
                                        "warpgate_barrier",
                                        "avatar_animated_barrier_small",
                                        "avatar_animated_barrier_large",
                                        "pad_landing_barrier"};
    for (const char* name : barrierNames) {
        SCOPED_TRACE(name);
        StaticModelRecord* box = factory->CreateFixedPhysics(name, {0, 0, 0}, EulerAngles16{}, 0);
        ASSERT_NE(box, nullptr);
        factory->ReleaseFixedPhysics(box, false);
    }
    for (const char* name : {"avatar_barrier", "warpgate_barrier", "pad_landing_barrier"}) {
        StaticModelRecord* sphere = factory->CreateFixedPhysics(name, {0, 0, 0}, 12.0f, 4);
        ASSERT_NE(sphere, nullptr) << name;
        factory->ReleaseFixedPhysics(sphere, false);
    }
    std::vector<StaticModelRecord*> deployed;
    EXPECT_EQ(factory->CreateFixedPhysics("dropship_fixed", {100, 100, 0}, {0, 0, 1000}, nullptr, deployed),
              4);
    EXPECT_EQ(factory->CreateFixedPhysics("ams_fixed", {0, 0, 0}, {}, nullptr, deployed), 2);
    for (StaticModelRecord* record : deployed)
        factory->ReleaseFixedPhysics(record, true);
    EXPECT_EQ(factory->CollisionModelsInUse(), 0);
    EXPECT_EQ(factory->Universe().GeometryCount(), 0);
    EXPECT_EQ(trace.lines, std::vector<std::string>{});
}
