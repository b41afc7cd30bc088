// Cost of loading the client settings at start-up ("machine.ini" and "client.ini" with every key the loaders
// read), beside the reference of parsing both files once and the way every read re-opened and re-parsed
// its file before the settings kept them parsed.
#include "platform/sys/FileSystem.h"
#include "platform/sys/PrivateProfile.h"
#include "platform/sys/PrivateProfileCache.h"
#include "vlclient/frontend/ClientOptions.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Files as the setters write them, in a folder of their own; the wall clock is an hour on, as for files
// written in an earlier session.
struct SettingsFiles {
    SettingsFiles()
    {
        char pattern[] = "/tmp/vorlane-bench-settings-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
        machine = folder + "/machine.ini";
        client = folder + "/client.ini";
        ClientOptions writer;
        writer.SetIniFiles(machine, client);
        writer.SetPerformance(4, true);
        writer.SetMeshDetail(1, true);
        writer.SetTextureQuality(1, true);
        writer.SetShadows(2, true);
        writer.SetDecals(2, true);
        writer.SetDetailWeb(true, true);
        writer.SetPrefetch(4, true);
        writer.SetVsync(true, true);
        writer.SetTripleBuffer(false, true);
        writer.SetWarpgateEffect(true, true);
        writer.SetDetailFlora(500, true);
        writer.SetEffectsQuality(1, true);
        writer.SetGammaBrightness(1.1f, true);
        writer.SetGammaContrast(0.2f, true);
        writer.SetFullResMaxBuffer(16, true);
        writer.SetMaxTextureMemoryPerFrame(32, true);
        writer.SetMaxYon(1024, true);
        writer.SetFullResFlags(0x4 | 0x8 | 0x40000000, true);
        writer.SetTextureType(false, true);
        writer.SetWidth(1600, true);
        writer.SetHeight(900, true);
        writer.SetColorDepth(32, true);
        writer.SetUseVehicleAnims(true, true);
        writer.SetCloudEffects(true, true);
        writer.SetParticleEffects(true, true);
        writer.SetWindowed(false, true);
        writer.MachineIni().WriteString("user", "configuration", "default");
        writer.MachineIni().WriteInt("Audio", "max2dsamples", 16);
        writer.MachineIni().WriteInt("Audio", "max3dsamples", 16);
        writer.MachineIni().WriteBool("Audio", "play_music", true);
        for (int i = 0; i < 3; ++i)
            writer.ClientIni().WriteString("network", "login" + std::to_string(i),
                                           "login" + std::to_string(i) + ".example.net:7000");
        platform::PrivateProfileCache::SetWallClock([] {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            return (int64_t(now.tv_sec) + 3600) * 1'000'000'000 + now.tv_nsec;
        });
    }
    ~SettingsFiles()
    {
        platform::PrivateProfileCache::SetWallClock(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string machine;
    std::string client;
};

} // namespace

// Start-up: fresh settings objects, both files loaded.
static void BM_ClientSettingsLoad(benchmark::State& state)
{
    SettingsFiles files;
    uint64_t loads = 0;
    for (auto _ : state) {
        ClientOptions options;
        options.SetIniFiles(files.machine, files.client);
        options.Load();
        options.LoadLoginServers();
        loads += options.MachineIni().LoadCount() + options.ClientIni().LoadCount();
        benchmark::DoNotOptimize(options.width);
    }
    state.counters["file reads/load"] =
        benchmark::Counter(static_cast<double>(loads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClientSettingsLoad);

// Reference: each file read and parsed once, the least a load can do.
static void BM_ParseBothFilesOnce(benchmark::State& state)
{
    SettingsFiles files;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::ReadProfileSectionNames(files.machine));
        benchmark::DoNotOptimize(platform::ReadProfileSectionNames(files.client));
    }
}
BENCHMARK(BM_ParseBothFilesOnce);

// Before: every key read through its own open and parse of the file, as the settings read them until they
// kept the files parsed.
static void BM_ClientSettingsLoadReparsingEachRead(benchmark::State& state)
{
    SettingsFiles files;
    struct Key {
        const std::string* path;
        std::string section;
        std::string name;
    };
    std::vector<Key> keys;
    for (const std::string* path : {&files.machine, &files.client})
        for (const std::string& section : platform::ReadProfileSectionNames(*path))
            for (const auto& entry : platform::ReadProfileSection(*path, section))
                keys.push_back({path, section, entry.first});
    uint64_t reads = 0;
    for (auto _ : state) {
        std::string value;
        for (const Key& key : keys)
            benchmark::DoNotOptimize(platform::ReadProfileValue(*key.path, key.section, key.name, value));
        reads += keys.size();
    }
    state.counters["file reads/load"] =
        benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClientSettingsLoadReparsingEachRead);
