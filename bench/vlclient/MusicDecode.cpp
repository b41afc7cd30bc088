// A four-minute music track played to its end through the sound service, as the zone music plays it (the
// library streams it in 64 KiB blocks into queued buffers), beside a bare streaming player doing the same
// work (libsndfile reading the MP3 in the same blocks into as many buffers queued on a bare OpenAL source):
// time and resident memory of each. Both play into OpenAL Soft's loopback output at the sound service's rate,
// rendered as fast as it goes. Two floors follow, labelled: the decoding alone, and the mixing alone. The
// track is made at start by libsndfile's MPEG writer.
#include "platform/audio/OpenAlSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "utils/DatabaseManager.h"
#include "utils/InternedName.h"
#include "utils/LogSink.h"
#include "vlclient/shell/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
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

// The folder holding the track, made on first use (the encoding takes a while) and removed at exit.
const std::string& TrackFolder()
{
    static const std::string dir = [] {
        const std::string made = "/tmp/vl_bench_music_" + std::to_string(::getpid());
        std::filesystem::create_directories(made);
        std::atexit([] { std::filesystem::remove_all("/tmp/vl_bench_music_" + std::to_string(::getpid())); });
        WriteTrack(made + "/" + kTrack);
        return made;
    }();
    return dir;
}

const std::string& TrackPath()
{
    static const std::string path = TrackFolder() + "/" + kTrack;
    return path;
}

// The track's folder as the working folder while this lives, for the sound service that reads it by name.
class InTrackFolder {
public:
    InTrackFolder() : m_previous(platform::CurrentDirectory()) { platform::ChangeDirectory(TrackFolder()); }
    ~InTrackFolder() { platform::ChangeDirectory(m_previous); }
    InTrackFolder(const InTrackFolder&) = delete;
    InTrackFolder& operator=(const InTrackFolder&) = delete;

private:
    std::string m_previous;
};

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

constexpr int kOutputRate = 22050;      // the sound service's output
constexpr int32_t kRenderFrames = 4096; // output frames rendered between two services

// The sound service over a loopback output, rendered and serviced by the caller as a device would be.
struct LoopbackAudio {
    LoopbackAudio() : library(Loopback())
    {
        audio = std::make_unique<Audio>(library, host);
    }
    static platform::OpenAlSoundLibrary::Settings Loopback()
    {
        platform::OpenAlSoundLibrary::Settings settings;
        settings.loopback = true;
        return settings;
    }
    // Renders and services until the handle stops playing; the frames rendered.
    int64_t PlayOut(platform::QuickHandle handle)
    {
        int64_t frames = 0;
        while (audio->IsPlaying2D(handle)) {
            library.RenderLoopback(output.data(), kRenderFrames);
            audio->Update(static_cast<float>(kRenderFrames) / kOutputRate);
            frames += kRenderFrames;
        }
        return frames;
    }

    platform::OpenAlSoundLibrary library;
    BenchHost host;
    std::unique_ptr<Audio> audio;
    std::vector<int16_t> output = std::vector<int16_t>(static_cast<size_t>(kRenderFrames) * 2);
};

// What the zone music does with a track: the sound service reads the file, the library opens its stream and
// plays it once to its end, decoding block by block as the buffers are played.
void BM_AudioStreamsTrack(benchmark::State& state)
{
    const InTrackFolder folder;
    DiscardingLogSink quiet;
    LogSink* previous = SetLogSink(&quiet);
    Memory memory;
    int64_t rendered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<LoopbackAudio>();
        if (!rig->library.HasOutput()) {
            state.SkipWithError("no loopback output");
            break;
        }
        memory.Start();
        state.ResumeTiming();
        const platform::QuickHandle handle = rig->audio->Play2D(InternedName(kTrack), 1);
        if (handle == 0 || !rig->library.IsStreamed(handle)) {
            state.SkipWithError("the track did not load as a stream");
            break;
        }
        rendered = rig->PlayOut(handle);
        state.PauseTiming();
        memory.Stop();
        rig.reset();
        state.ResumeTiming();
    }
    // The whole track was heard: its length at the output rate, within the last render.
    if (rendered < int64_t{kOutputRate} * kSeconds)
        state.SkipWithError("the track stopped before its end");
    memory.Report(state);
    // The file image is held twice while the track plays: in the sound service's file cache and in the
    // library's stream.
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(TrackPath())) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
    DatabaseManager::Destroy();
    SetLogSink(previous);
}
BENCHMARK(BM_AudioStreamsTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

// What of our side is mixing rather than decoding: the same length of output rendered from the track decoded
// whole beforehand, looped as one buffer.
void BM_LoopbackMixesTrackLength(benchmark::State& state)
{
    DiscardingLogSink quiet;
    LogSink* previous = SetLogSink(&quiet);
    // Ten seconds of the track's format, decoded whole (shorter than a stream's queue would be streamed).
    std::vector<short> pcm(static_cast<size_t>(kRate) * 10 * kChannels);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(8000.0 * std::sin(static_cast<double>(i) * 0.05));
    std::string wav = "RIFF";
    const auto put = [&wav](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    put(36 + bytes, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(kChannels, 2);
    put(kRate, 4);
    put(kRate * kChannels * 2, 4);
    put(kChannels * 2, 2);
    put(16, 2);
    wav += "data";
    put(bytes, 4);
    wav.append(reinterpret_cast<const char*>(pcm.data()), bytes);
    platform::OpenAlSoundLibrary::Settings big = LoopbackAudio::Loopback();
    big.streamBlockFrames = static_cast<size_t>(kRate) * 10;
    platform::OpenAlSoundLibrary library(big);
    library.QuickStartup(kOutputRate, 16, 2);
    const platform::QuickHandle handle = library.QuickLoadMem(wav.data(), wav.size());
    if (handle == 0 || library.IsStreamed(handle)) {
        state.SkipWithError("the block did not load whole");
        return;
    }
    std::vector<int16_t> output(static_cast<size_t>(kRenderFrames) * 2);
    for (auto _ : state) {
        library.QuickPlay(handle, 0);
        for (int64_t frames = 0; frames < int64_t{kOutputRate} * kSeconds; frames += kRenderFrames) {
            library.RenderLoopback(output.data(), kRenderFrames);
            library.Service();
        }
        library.QuickHalt(handle);
    }
    state.SetLabel("floor: mixing only, no decoding");
    SetLogSink(previous);
}
BENCHMARK(BM_LoopbackMixesTrackLength)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: a bare streaming player over libsndfile and OpenAL Soft's loopback output, with the
// library's block size and queue length.
void BM_BareStreamingPlayer(benchmark::State& state)
{
    const std::string& path = TrackPath();
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    const platform::OpenAlSoundLibrary::Settings library;
    const sf_count_t blockFrames = static_cast<sf_count_t>(library.streamBlockFrames);
    std::vector<short> block(static_cast<size_t>(blockFrames) * kChannels);
    std::vector<int16_t> output(static_cast<size_t>(kRenderFrames) * 2);
    Memory memory;
    int64_t rendered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ALCdevice* device = open != nullptr ? open(nullptr) : nullptr;
        const ALCint attributes[] = {ALC_FREQUENCY, kOutputRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, 0};
        ALCcontext* context = device != nullptr ? alcCreateContext(device, attributes) : nullptr;
        if (context == nullptr || render == nullptr) {
            state.SkipWithError("no loopback output");
            break;
        }
        alcMakeContextCurrent(context);
        memory.Start();
        state.ResumeTiming();
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (file == nullptr) {
            state.SkipWithError("libsndfile cannot open the track");
            break;
        }
        ALuint source = 0;
        std::vector<ALuint> buffers(static_cast<size_t>(library.streamBuffers));
        alGenSources(1, &source);
        alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        const ALenum format = info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        const auto queue = [&](ALuint buffer) {
            const sf_count_t got = sf_readf_short(file, block.data(), blockFrames);
            if (got <= 0)
                return false;
            alBufferData(buffer, format, block.data(), static_cast<ALsizei>(got * info.channels * 2),
                         info.samplerate);
            alSourceQueueBuffers(source, 1, &buffer);
            return true;
        };
        for (ALuint buffer : buffers)
            queue(buffer);
        alSourcePlay(source);
        rendered = 0;
        for (ALint playing = AL_PLAYING; playing == AL_PLAYING;) {
            render(device, output.data(), kRenderFrames);
            rendered += kRenderFrames;
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            for (ALint i = 0; i < processed; ++i) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(source, 1, &buffer);
                queue(buffer);
            }
            alGetSourcei(source, AL_SOURCE_STATE, &playing);
        }
        sf_close(file);
        alDeleteSources(1, &source);
        alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        state.PauseTiming();
        memory.Stop();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        state.ResumeTiming();
    }
    if (rendered < int64_t{kOutputRate} * kSeconds)
        state.SkipWithError("the track stopped before its end");
    memory.Report(state);
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_BareStreamingPlayer)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor: the same file decoded by libsndfile into one 64 KiB block at a time, as the library's stream
// decodes it, and nothing played.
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
    state.SetLabel("floor: decoding only, nothing played");
    memory.Report(state);
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_SndfileReadsTrackInBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
