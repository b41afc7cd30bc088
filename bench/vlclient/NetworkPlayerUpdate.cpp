// One frame of 500 other players' avatars following the server: NetworkPlayerBehavior::Update each (three
// eased angles, the prediction and the steering step), beside the same three angle eases done with glm's
// quaternion slerp: the time per avatar against the slerps alone.
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "NetworkFollowStage.h"
#include "messages/ObjectStateMessages.h"
#include "utils/Timer.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientAvatar.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kAvatars = 500;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr uint32_t kFrameMilliseconds = 16;

// 500 avatars in a grid 4 apart, each with a state a unit ahead of it, moving and turned away from it, so
// that every frame eases all three angles and steers.
struct Crowd {
    Crowd()
    {
        networkfollow::BuildAngleTables();
        Timer::Instance()->SetMilliseconds(1000);
        for (int i = 0; i < kAvatars; ++i) {
            GameObject* generic = world.Manager().CreateGameObject(InternedName("trmdef"), 100 + i, 0);
            generic->SetPosition(networkfollow::GridPlace(i, 25, 4.0f));
            auto avatar = std::make_unique<ClientAvatar>(generic, nullptr);
            generic->mClientListener = avatar.get();
            generic->mClientObject = avatar.get();
            avatar->SwitchToNetworkBehavior();
            PlayerStateMessage::State state;
            state.position = {generic->mPosition.x + 1.0f, generic->mPosition.y, 0.0f};
            state.velocity = {1.5f, 0.5f, 0.0f};
            state.heading = 4096 + 37 * i;
            state.look1 = 700;
            state.look2 = -900;
            PlayerStateMessage message(state);
            avatar->ReceiveNetworkState(message);
            avatars.push_back(std::move(avatar));
        }
    }
    ~Crowd()
    {
        for (auto& avatar : avatars) {
            avatar->GetGameObject()->mClientListener = nullptr;
            avatar->GetGameObject()->mClientObject = nullptr;
        }
    }

    // Constructed first among the stage's members, so that nothing its set-up logs is written.
    bench_support::QuietLog quiet;
    testkit::ObjectCreateWorld world;
    std::vector<std::unique_ptr<ClientAvatar>> avatars;
};

void BM_NetworkPlayerBehaviorUpdate(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state) {
        Timer::Instance()->SetMilliseconds(Timer::Instance()->GetMilliseconds() + kFrameMilliseconds);
        for (auto& avatar : crowd.avatars)
            avatar->GetBehavior()->Update(kFrameSeconds);
    }
    networkfollow::CountPerObject(state, "per_avatar", kAvatars);
}
BENCHMARK(BM_NetworkPlayerBehaviorUpdate)->Unit(benchmark::kMicrosecond);

// The reference: three angles per avatar eased an eighth of the way with glm, from and back to angle units.
void BM_GlmSlerpThreeAngles(benchmark::State& state)
{
    constexpr float kRadiansPerUnit = 6.2831853f / 16384.0f;
    std::vector<std::array<float, 6>> angles(kAvatars);
    for (int i = 0; i < kAvatars; ++i)
        angles[i] = {0.0f, 4096.0f + 37.0f * i, 0.0f, 700.0f, 0.0f, -900.0f};
    const glm::vec3 up(0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        for (auto& a : angles) {
            for (int k = 0; k < 6; k += 2) {
                const glm::quat from = glm::angleAxis(a[k] * kRadiansPerUnit, up);
                const glm::quat to = glm::angleAxis(a[k + 1] * kRadiansPerUnit, up);
                const glm::quat eased = glm::slerp(from, to, 0.125f);
                a[k] = glm::roll(eased) / kRadiansPerUnit;
            }
        }
        benchmark::DoNotOptimize(angles.data());
        benchmark::ClobberMemory();
    }
    networkfollow::CountPerObject(state, "per_avatar", kAvatars);
}
BENCHMARK(BM_GlmSlerpThreeAngles)->Unit(benchmark::kMicrosecond);

} // namespace
