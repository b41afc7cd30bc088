// The motion step on real ODE: a client object whose body comes from a template written with the physics
// definition commands is driven by its force source across a fixed box to a point over it, arrives there and
// rests.
#include "../../physics/StepTestKit.h"
#include "support/ClientBodyFixture.h"

#include "game_objects/model/GameObject.h"
#include "physics/StaticModelRecord.h"
#include "vlclient/objects/ClientGameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A ball of radius 0.5 whose position is its lowest point, and a fixed slab 20 x 8 x 1.
constexpr const char* kTemplates = R"(
phys_model rollingcrate
phys_sphere root 40 0.5 0 0 0.5
phys_cookie body

phys_model slab
phys_box root 1000 20 8 1 0 0 0
)";

class MotionOnOde : public steptest::StepFixture {
protected:
    MotionOnOde()
    {
        // The factory again, over the templates above and without a zone ground: the slab carries the ball.
        ground = false;
        dir.Write(PhysicsFactory_C::kScript, kTemplates);
        factory.reset();
        DatabaseManager::Destroy();
        factory = std::make_unique<PhysicsFactory_C>(
            PhysicsFactory_C::Services{&zones, &parser, DatabaseManager::Instance()});
        factory->SetGameContext(&game);
        body.host.physicsFactory = factory.get();
        body.definitions.Define("rollingcrate")
            .Set("type", "generic")
            .Set("usesphysics", "true")
            .Set("physics", "rollingcrate");
    }

    testkit::ClientBodyFixture body;
};

} // namespace

TEST_F(MotionOnOde, ABodyDrivenToAPointOverAFixedBoxArrivesAndRests)
{
    // The slab's top at height 0, from x -5 to 15.
    StaticModelRecord* slab = factory->CreateFixedPhysics("slab", {5.0f, 0.0f, -0.5f}, EulerAngles16{}, 0);
    ASSERT_NE(slab, nullptr);
    testkit::BodiedClientObject& crate = body.Make("rollingcrate");
    GameObject& generic = *crate.GetGameObject();
    generic.SetPosition({0.0f, 0.0f, 0.05f});
    ASSERT_TRUE(crate.Initialize());
    ASSERT_NE(crate.GetPhysics(), nullptr);
    ASSERT_TRUE(crate.GetPhysics()->IsEnabled());

    const Vector3d target{8.0f, 2.0f, 0.0f};
    crate.SetPointForce(target, 0.0f, 4.0f, 0.0f);
    crate.GetForceSource().SetStrength(1.0f);
    int frames = 0;
    for (; frames < 600; ++frames) {
        crate.StepMotion({kStep, 1.0f, 1.0f});
        factory->Process(kStep);
        if (frames > 60 && crate.GetSpeed() < 0.01f)
            break;
    }
    ASSERT_LT(frames, 600) << "never came to rest";
    // About 8.2 at 4 a second: it travelled, it did not jump there.
    EXPECT_GT(frames, 120);
    const Vector3d arrived = generic.mPosition;
    EXPECT_LT(std::sqrt(arrived.DistanceSquared(target)), 0.2f)
        << arrived.x << " " << arrived.y << " " << arrived.z;
    // It stays: another second changes its place by less than a centimetre.
    for (int i = 0; i < 60; ++i) {
        crate.StepMotion({kStep, 1.0f, 1.0f});
        factory->Process(kStep);
    }
    EXPECT_LT(std::sqrt(generic.mPosition.DistanceSquared(arrived)), 0.01f);
    EXPECT_LT(crate.GetSpeed(), 0.1f);

    body.DropAll();
    factory->ReleaseFixedPhysics(slab, true);
}
