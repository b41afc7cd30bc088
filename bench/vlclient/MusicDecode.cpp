// Loading a four-minute music track whole through the sound service, as the zone music does, beside
// libsndfile reading the same MP3 in 64 KiB blocks, as a streaming player would: time and resident memory of
// each, to show whether music needs streaming. The track is made at start by libsndfile's MPEG writer.
#include "platform/audio/OpenAlSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "utils/DatabaseManager.h"
#include "utils/InternedName.h"
#include "utils/LogSink.h"
#include "vlclient/shell/Audio.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kSeconds = 240;
constexpr const char* kTrack = "Travel_Temperate.mp3";
constexpr sf_count_t kBlockShorts = 64 * 1024 / sizeof(short);

class BenchHost final : public AudioHost {
public:
    double GetEngineTime() override { return 0.0; }
    int32_t GetGroundCode(const AudioVector&) override { return 14; }
    bool IsSoundDisabled() override { return false; }
    void RotationFromAngles16(const AudioAngles&, float rows[3][3]) override
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rows[i][j] = i == j ? 1.0f : 0.0f;
    }
};

// Four minutes of stereo at 44,100 Hz: a slowly swelling chord over a little noise, so that the encoder has
// music-like work to do.
void WriteTrack(const std::string& path)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    const double chord[] = {220.0, 277.18, 329.63, 440.0};
    uint32_t noise = 12345;
    std::vector<short> block(4096 * kChannels);
    for (int64_t frame = 0; frame < int64_t{kRate} * kSeconds;) {
        const int64_t frames = std::min<int64_t>(4096, int64_t{kRate} * kSeconds - frame);
        for (int64_t i = 0; i < frames; ++i, ++frame) {
            const double t = static_cast<double>(frame) / kRate;
            const double swell = 0.6 + 0.4 * std::sin(2.0 * M_PI * t / 7.0);
            for (int c = 0; c < kChannels; ++c) {
                double value = 0.0;
                for (double f : chord)
                    value += std::sin(2.0 * M_PI * f * (c == 0 ? 1.0 : 1.003) * t);
                noise = noise * 1664525u + 1013904223u;
                value = 0.2 * swell * value + 0.02 * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
                block[static_cast<size_t>(i * kChannels + c)] = static_cast<short>(value * 24000.0);
            }
        }
        sf_writef_short(file, block.data(), frames);
    }
    sf_close(file);
}

// The working directory holding the track, made on first use and removed at exit.
const std::string& TrackPath()
{
    static const std::string path = [] {
        const std::string dir = "/tmp/vl_bench_music_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        std::atexit([] { std::filesystem::remove_all("/tmp/vl_bench_music_" + std::to_string(::getpid())); });
        WriteTrack(dir + "/" + kTrack);
        platform::ChangeDirectory(dir);
        return dir + "/" + kTrack;
    }();
    return path;
}

// A field of /proc/self/status in KiB ("VmRSS" resident now, "VmHWM" its peak).
long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return 0;
}

// Lowers the resident peak to the present size; false where the kernel does not allow it.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

struct Memory {
    long before = 0;
    bool peakKnown = false;
    double peakMiB = 0.0;
    double heldMiB = 0.0;

    void Start()
    {
        peakKnown = ResetPeak();
        before = StatusKiB("VmRSS");
    }
    void Stop()
    {
        const long now = StatusKiB("VmRSS");
        heldMiB = std::max(heldMiB, (now - before) / 1024.0);
        if (peakKnown)
            peakMiB = std::max(peakMiB, (StatusKiB("VmHWM") - before) / 1024.0);
    }
    void Report(benchmark::State& state) const
    {
        state.counters["held_MiB"] = heldMiB;
        if (peakKnown)
            state.counters["peak_MiB"] = peakMiB;
        else
            state.SetLabel("peak unknown: /proc/self/clear_refs not writable");
    }
};

constexpr int64_t kDecodedBytes = int64_t{kRate} * kSeconds * kChannels * 2;

// What the music does when a track starts: the sound service reads the file and decodes it whole into one
// 2D sample (held until the sample is swept).
void BM_AudioLoadsTrackWhole(benchmark::State& state)
{
    TrackPath();
    DiscardingLogSink quiet;
    LogSink* previous = SetLogSink(&quiet);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    static platform::OpenAlSoundLibrary library;
    BenchHost host;
    Memory memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto audio = std::make_unique<Audio>(library, host);
        memory.Start();
        state.ResumeTiming();
        const platform::QuickHandle handle = audio->GetSampleHandle(InternedName(kTrack));
        state.PauseTiming();
        memory.Stop();
        if (handle == 0)
            state.SkipWithError("the track did not load");
        audio.reset();
        state.ResumeTiming();
    }
    memory.Report(state);
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
    DatabaseManager::Destroy();
    SetLogSink(previous);
}
BENCHMARK(BM_AudioLoadsTrackWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same file decoded by libsndfile into one 64 KiB block at a time.
void BM_SndfileReadsTrackInBlocks(benchmark::State& state)
{
    const std::string& path = TrackPath();
    std::vector<short> block(static_cast<size_t>(kBlockShorts));
    Memory memory;
    for (auto _ : state) {
        memory.Start();
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (file == nullptr) {
            state.SkipWithError("libsndfile cannot open the track");
            break;
        }
        int64_t total = 0;
        for (sf_count_t n; (n = sf_read_short(file, block.data(), kBlockShorts)) > 0;)
            total += n;
        sf_close(file);
        memory.Stop();
        benchmark::DoNotOptimize(total);
    }
    memory.Report(state);
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_SndfileReadsTrackInBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
