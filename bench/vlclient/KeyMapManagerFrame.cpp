// One frame of the key-map manager: eight loaded key maps of 40 held bindings each, six keys down, a key
// press and release, the held-action update, 50 held-action queries over an on-foot avatar's stack and the
// frame's end; the allocations made inside the frame are counted.
#include "platform/sys/FileSystem.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/KeyMapManager.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One on-foot avatar whose client object keeps the stack 3, 2, 0.
class OnFootAvatar final : public GameObjectServices {
public:
    // The four observer calls do nothing, so this fake never delivers an event of its own; the
    // benchmark reports the avatar by calling NotifyObjectChanged itself.
    void StartObservingEvent(GameObjectObserver*, int32_t) override {}
    void StopObservingEvent(GameObjectObserver*, int32_t) override {}
    void StartObservingObject(GameObjectObserver*, GameObject*, int32_t) override {}
    void StopObservingObject(GameObjectObserver*, GameObject*, int32_t) override {}
    // Every non-null object passes for every kind, so one opaque pointer is enough to serve as the
    // avatar.
    bool IsKindOf(GameObject* object, int32_t) override { return object != nullptr; }
    ClientGameObject* GetClientObject(GameObject* object) override
    {
        // The cast pointer is only a token: GetActiveStack ignores its argument, and nothing in
        // this class dereferences it.
        return reinterpret_cast<ClientGameObject*>(object);
    }
    // The span views the member vector, so the stack must not be resized while a caller still
    // holds it.
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return stack; }
    std::vector<int32_t> stack = {3, 2, 0};
};

// Indexed by key-map id, so the order has to follow the ids.
const char* const kSuffixes[KeyMapCount] = {
    "_global_keymap.lst",  "_overhead_keymap.lst", "_keymap.lst",     "_soldier_keymap.lst",
    "_vehicle_keymap.lst", "_ground_keymap.lst",   "_air_keymap.lst", "_betty_keymap.lst",
};

void BM_KeyMapManagerFrame(benchmark::State& state)
{
    // mkdtemp replaces the X's in place, so this must be a writable array, and dir stays valid
    // only as long as it does.
    char pattern[] = "/tmp/keymapbenchXXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string start = platform::CurrentDirectory();
    // LoadAllKeymaps is given no path, so the scripts are written to a folder that is made the
    // working directory first.
    platform::ChangeDirectory(dir);
    // Every map binds all 25 held actions, plus 15 of them again with a modifier.
    std::vector<std::string> keys;
    // Names with a modifier word are dropped because the script adds its own "Shift+" prefix
    // below.
    for (const auto& [name, code] : KeyMap::KeyNames())
        if (name.find("Shift") == std::string::npos && name.find("Ctrl") == std::string::npos &&
            name.find("Alt") == std::string::npos)
            keys.push_back(name);
    std::vector<std::string> files;
    for (int id = 0; id < KeyMapCount; ++id) {
        std::string script;
        for (int i = 0; i < 40; ++i) {
            // Steps of 3 modulo 100 never repeat within 40 bindings, so a map's keys are distinct;
            // map 7 with i = 39 takes (49 + 117) % 100 = 66. The list must hold at least 100
            // names.
            const std::string& key = keys[(id * 7 + i * 3) % 100];
            std::string action;
            // With 25 held actions, i = 25 wraps to action 0, this time under Shift.
            KeyMap::GetActionName(i % KeyMap::kHeldActionCount, action);
            script +=
                "km_addbinding \"" + std::string(i >= 25 ? "Shift+" : "") + key + "\" \"" + action + "\"\n";
        }
        files.push_back(std::string(dir) + "/default" + kSuffixes[id]);
        std::FILE* file = std::fopen(files.back().c_str(), "w");
        std::fputs(script.c_str(), file);
        std::fclose(file);
    }

    {
        // The manager is declared last and so destroyed first, while the services it points to
        // still exist.
        CommandParser parser;
        OnFootAvatar objects;
        KeyMapManager manager(KeyMapManagerServices{&objects, nullptr});
        manager.LoadAllKeymaps();
        manager.NotifyObjectChanged(
            ControlledObjectChangedEvent(reinterpret_cast<GameObject*>(&objects), nullptr));
        // These six are never released, so they stay down through every frame; 18 is not among
        // them, which makes its press and release real changes.
        for (uint8_t code : {17, 30, 31, 32, 42, 57})
            manager.OnKeyDown(code);

        // One frame first, so that buffers reused every frame have grown.
        manager.BeginFrame(ModShift);
        manager.OnKeyDown(18);
        manager.UpdateActionStates();
        manager.OnKeyUp(18);
        manager.EndFrame();

        long allocations = 0;
        int downs = 0;
        for (auto _ : state) {
            // Sampling around the frame alone leaves setup allocations out of the count.
            const long before = bench_support::AllocationCount();
            manager.BeginFrame(ModShift);
            manager.OnKeyDown(18);
            manager.UpdateActionStates();
            // Fifty queries over 25 held actions ask for each one twice.
            for (int query = 0; query < 50; ++query)
                downs += manager.IsActionDown(query % KeyMap::kHeldActionCount) ? 1 : 0;
            manager.OnKeyUp(18);
            manager.EndFrame();
            allocations += bench_support::AllocationCount() - before;
            benchmark::DoNotOptimize(downs);
        }
        // kAvgIterations divides the total by the iterations: 300 allocations in 100 frames show
        // as 3.
        state.counters["allocations_per_frame"] =
            benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    }
    DatabaseManager::Destroy();
    platform::ChangeDirectory(start);
    // rmdir removes only an empty directory, so the scripts go first.
    for (const std::string& file : files)
        std::remove(file.c_str());
    rmdir(dir);
}
BENCHMARK(BM_KeyMapManagerFrame);

} // namespace
