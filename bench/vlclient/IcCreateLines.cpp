// 10,000 "ic_create" lines run through the console into the client-object commands, with the object's
// creation itself faked (the same object is handed back for every line), beside the reference of only
// splitting the same lines into their words: the cost the commands add to a line.
#include "game_objects/model/GameObject.h"
#include "game_objects/support/DefinitionsFixture.h"
#include "utils/CommandParser.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/support/FakeClientObjectHost.h"
#include "vlclient/scripting/ClientObjectCommandSession.h"
#include "vlclient/scripting/ClientObjectCommands.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 10000;

// Hands back one object made once for every creation the commands ask for, and counts them.
class FakedCreationManager final : public ClientGameObjectManager {
public:
    GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t context) override
    {
        if (made == nullptr)
            made = ClientGameObjectManager::CreateGameObject(className, guid, context);
        ++creations;
        return made;
    }
    GameObject* made = nullptr;
    int64_t creations = 0;
};

class BenchSession final : public ClientObjectCommandSession {
public:
    BenchSession() { Install(this); }
    ~BenchSession() override { Install(nullptr); }
    bool IsOffline() override { return true; }
    GameObject* GetInspectedObject() override { return nullptr; }
    void DeleteAsServer(uint16_t) override {}
    float GroundHeightAt(const Vector3d&) override { return 4.0f; }
};

struct IcScene {
    IcScene()
    {
        definitions.Define("crate").Set("type", "generic");
        host.engine.recording = false;
        host.offlineTraining = true;
        manager = std::make_unique<FakedCreationManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &definitions.Database());
        ready = manager->Initialize() && manager->GetObjectCommands() != nullptr;
        for (int i = 0; i < kLines; ++i)
            lines.push_back("ic_create crate " + std::to_string(i % 1000) + ".5 " + std::to_string(i / 10) +
                            " surface " + std::to_string(i + 1) + " 1");
    }

    testkit::DefinitionsFixture definitions;
    testkit::FakeClientObjectHost host;
    BenchSession session;
    std::unique_ptr<FakedCreationManager> manager;
    std::vector<std::string> lines;
    bool ready = false;
};

void BM_IcCreateLines(benchmark::State& state)
{
    IcScene scene;
    CommandParser* parser = CommandParser::Global();
    if (!scene.ready || parser == nullptr) {
        state.SkipWithError("the commands are not registered");
        return;
    }
    // The path timed is live: a line makes (here: hands back) an object and places it.
    parser->ExecuteLine(scene.lines.front());
    if (scene.manager->creations != 1 || scene.manager->made == nullptr) {
        state.SkipWithError("ic_create made nothing");
        return;
    }
    for (auto _ : state)
        for (const std::string& line : scene.lines)
            parser->ExecuteLine(line);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_IcCreateLines)->Unit(benchmark::kMillisecond);

// The reference: the same lines split into their words, dispatched nowhere.
void BM_IcCreateLinesSplitOnly(benchmark::State& state)
{
    IcScene scene;
    CommandParser splitter;
    for (auto _ : state) {
        for (const std::string& line : scene.lines) {
            splitter.Tokenize(line);
            benchmark::DoNotOptimize(splitter.Tokens().size());
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_IcCreateLinesSplitOnly)->Unit(benchmark::kMillisecond);

} // namespace
