// One frame's looping-sound update of 300 other players' soldiers, each keeping its armour's ambient loop
// playing where it stands, on the recording sound library, beside 300 bare Audio::Update3D calls that move
// playing loops: the time per soldier against the time per sound move. The sound service has a fixed number
// of voices, so most soldiers ask for one again each frame and are refused, as they are in a crowd in play;
// the reference moves a held voice with every call.
#include "game_engine/core/EngineSinTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "utils/Timer.h"
#include "vlclient/objects/AvatarFlags.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/support/FakeClientAvatarHost.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"
#include "vlclient/shell/Audio.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSoldiers = 300;
constexpr const char* kAmbient = "armour_hum.wav";

// 300 TR soldiers in light armour whose ambient loop is heard within 200, 3 apart in a 20 x 15 grid around
// the listener, and the sound service over the recording library.
struct Scene {
    Scene()
    {
        Timer::SetInstanceClock(&clock);
        EngineSinTable::Build();
        start = platform::CurrentDirectory();
        platform::ChangeDirectory(dir.Path());
        dir.Write("fx.wav", std::string(4000, '\x10'));
        dir.Write("fx.idx", std::string(kAmbient) + " 0 2000 22050 16\n");
        audio = std::make_unique<Audio>(library, audioHost);
        opened = audio->Open3DProvider(InternedName("Fake 3D"), "fx");
        audio->SetListener({30.0f, 22.0f, 0.0f}, {}, 14);
        host.audio = audio.get();

        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("inventory_x_dim", "9")
            .Set("inventory_y_dim", "6")
            .Set("sound_ambient", std::string(kAmbient) + " 0.3 200");
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        manager->Initialize();
        host.engine.recording = false;
        for (int i = 0; i < kSoldiers; ++i) {
            auto* avatar =
                static_cast<Avatar*>(manager->CreateGameObject(InternedName("soldier"), uint16_t(i + 1), 0));
            if (avatar == nullptr)
                continue;
            avatar->SetEmpire(GameObject::kEmpireTR);
            avatar->SetSex(Avatar::kSexMale);
            avatar->SetArmorType(Avatar::kArmorLite, Avatar::kArmorSubtypeNone);
            avatar->SetPosition({float(i % 20) * 3.0f, float(i / 20) * 3.0f, 0.0f});
            auto* client = dynamic_cast<ClientAvatar*>(avatar->mClientObject);
            if (client == nullptr)
                continue;
            client->SetClientFlags(ClientGameObject::kFlagDrawn, true);
            client->SetEffectFlag(AvatarFlags::kEffectArmourLoop, true);
            soldiers.push_back(client);
        }
    }
    ~Scene()
    {
        soldiers.clear();
        manager.reset();
        host.audio = nullptr;
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(start);
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    testkit::FakeTimerClock clock;
    testkit::TempDir dir;
    std::string start;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
    bool opened = false;
    testkit::FakeClientObjectHost host;
    testkit::FakeClientAvatarHost avatarHost;
    testkit::DefinitionsFixture definitions;
    testkit::DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;
    std::vector<ClientAvatar*> soldiers;
};

void BM_RemoteAvatarLoopSounds(benchmark::State& state)
{
    Scene scene;
    if (!scene.opened || scene.soldiers.size() != kSoldiers) {
        state.SkipWithError("the scene did not build");
        return;
    }
    // The first pass starts the loops the voices allow; the measured ones keep them where the soldiers stand.
    for (ClientAvatar* soldier : scene.soldiers)
        soldier->UpdateLoopingSounds();
    if (scene.library.PlayingSampleCount() == 0) {
        state.SkipWithError("no soldier's loop plays");
        return;
    }
    for (auto _ : state)
        for (ClientAvatar* soldier : scene.soldiers)
            soldier->UpdateLoopingSounds();
    state.counters["per_avatar"] = benchmark::Counter(
        double(kSoldiers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoteAvatarLoopSounds)->Unit(benchmark::kMicrosecond);

// The reference: 300 bare Audio::Update3D calls moving the loops the voices hold to the soldiers' points.
void BM_BareUpdate3D_Reference(benchmark::State& state)
{
    Scene scene;
    std::vector<uint32_t> loops;
    std::vector<AudioVector> points;
    for (int i = 0; i < kSoldiers && scene.opened; ++i) {
        const AudioVector at{float(i % 20) * 3.0f, float(i / 20) * 3.0f, 1.2f};
        const uint32_t loop = scene.audio->Play3D(InternedName(kAmbient), 0, at, 200.0f, 0.3f, 1000);
        if (loop != 0) {
            loops.push_back(loop);
            points.push_back(at);
        }
    }
    if (loops.empty()) {
        state.SkipWithError("no loop plays");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kSoldiers; ++i)
            scene.audio->Update3D(loops[size_t(i) % loops.size()], points[size_t(i) % points.size()]);
    state.counters["per_call"] = benchmark::Counter(
        double(kSoldiers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareUpdate3D_Reference)->Unit(benchmark::kMicrosecond);

} // namespace
