// One frame of 500 projectiles in flight through the object manager (a fixed step each, gravity, a sweep each
// through a collision world that answers every sweep with a miss, half of them homing on a target), beside
// the same kinematics as a plain loop over an array of positions and velocities: a floor (no sweeps, no
// homing, no manager), labelled so in its output.
#include "../tests/game_objects/support/FakeCollisionWorld.h"
#include "../tests/game_objects/support/TestObjectManager.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/Projectile.h"
#include "utils/FileBuffer.h"
#include "utils/ResourceDatabase.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kProjectiles = 500;

class ProjectileWorld {
public:
    ProjectileWorld()
        : m_database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        BuildSinCosTables();
        Define("thing", {{"type", "generic"}});
        Define("shell", {{"type", "projectile"},
                         {"initial_velocity", "100"},
                         {"lifespan", "1000000"},
                         {"autolock_turnrate", "0.1"}});
        m_manager = std::make_unique<testkit::TestObjectManager>(*m_database);
        GameObject* target = m_manager->Create("thing", 1);
        target->SetPosition({0.0f, 5000.0f, 0.0f});
        for (int i = 0; i < kProjectiles; ++i) {
            auto* shell = static_cast<Projectile*>(m_manager->Create("shell", static_cast<uint16_t>(10 + i)));
            shell->mCollisionWorld = &m_world;
            shell->SetPosition({static_cast<float>(i), 0.0f, 100.0f});
            shell->SetVelocity({100.0f, 0.0f, 0.0f});
            if (i % 2 == 0)
                shell->mStates.AddState(new GameObjectState(kStateHoming, target));
        }
        Timer::Instance()->SetFrameSeconds(Projectile::kStepSeconds);
    }
    ~ProjectileWorld() { m_manager.reset(); }

    // One frame: every projectile steps and sweeps; then the sweeps come back as misses.
    void Frame()
    {
        m_manager->Update();
        while (m_world.Deliver(false)) {
        }
        m_world.asked.clear();
    }

private:
    void Define(const char* name, const std::vector<std::pair<std::string, std::string>>& properties)
    {
        m_database->CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
        for (const auto& [key, value] : properties)
            m_database->CommandCallback(ResourceDatabase::kAddProperty, {"add_property", name, key, value});
    }

    std::unique_ptr<ResourceDatabase> m_database;
    testkit::FakeCollisionWorld m_world;
    std::unique_ptr<testkit::TestObjectManager> m_manager;
};

void BM_ProjectileFrame500(benchmark::State& state)
{
    ProjectileWorld world;
    for (auto _ : state)
        world.Frame();
    state.SetItemsProcessed(state.iterations() * kProjectiles);
}
BENCHMARK(BM_ProjectileFrame500)->Unit(benchmark::kMicrosecond);

// The floor: the same step (gravity, displacement) over plain arrays.
void BM_PlainIntegrator500(benchmark::State& state)
{
    std::vector<Vector3d> positions(kProjectiles), velocities(kProjectiles, Vector3d{100.0f, 0.0f, 0.0f});
    const float step = Projectile::kStepSeconds;
    for (auto _ : state) {
        for (int i = 0; i < kProjectiles; ++i) {
            velocities[i].z -= step * Projectile::kGravity;
            positions[i] = positions[i] + velocities[i].Scaled(step);
        }
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetLabel("floor: kinematics only, no sweeps, homing or manager");
    state.SetItemsProcessed(state.iterations() * kProjectiles);
}
BENCHMARK(BM_PlainIntegrator500)->Unit(benchmark::kMicrosecond);

} // namespace
