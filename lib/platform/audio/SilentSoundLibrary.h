// The sound library of a run nobody hears: it opens no sound output and starts no thread, and its sounds
// play in time to nowhere.
#pragma once

#include "platform/audio/SoundLibrary.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace platform {

// The audio code runs over it as over a sound output: quick samples load (refused as the output refuses
// them) and report their lengths, 3D samples take the PCM the output would take, and every sound plays for
// as long as it would be heard, its loops and its playback rate counted, so that whatever waits for a
// sound's end (the music's next track, a script) goes on as it would. Nothing is mixed and OpenAL is
// never opened.
class SilentSoundLibrary final : public SoundLibrary {
public:
    static constexpr ProviderHandle kProvider = 1;
    static constexpr const char* kProviderName = "Silent output";
    // As many 3D samples at once as OpenAL Soft's output gives by default.
    static constexpr int32_t kMaxSamples = 255;

    // The clock sounds play by, in nanoseconds; the system's monotonic clock by default.
    using Clock = std::function<uint64_t()>;
    SilentSoundLibrary();
    explicit SilentSoundLibrary(Clock clock);

    bool QuickStartup(int32_t rate, int32_t bits, int32_t channels) override;
    void QuickShutdown() override;
    QuickHandle QuickLoadMem(const void* image, std::size_t size) override;
    void QuickUnload(QuickHandle handle) override;
    bool QuickPlay(QuickHandle handle, int32_t loopCount) override;
    void QuickHalt(QuickHandle handle) override;
    int32_t QuickStatus(QuickHandle handle) override;
    void QuickSetVolume(QuickHandle handle, float volume, float pan) override;
    int32_t QuickMsLength(QuickHandle handle) override;

    std::vector<ProviderInfo> Enumerate3DProviders() override;
    int32_t Open3DProvider(ProviderHandle provider) override;
    void Close3DProvider(ProviderHandle provider) override;
    int32_t MaxSupportedSamples(ProviderHandle provider) override;
    int32_t RoomType(ProviderHandle provider) override;
    ListenerHandle Open3DListener(ProviderHandle provider) override;
    void Close3DListener(ListenerHandle listener) override;
    void Set3DOrientation(ListenerHandle listener, float faceX, float faceY, float faceZ, float upX,
                          float upY, float upZ) override;

    Sample3dHandle Allocate3DSample(ProviderHandle provider) override;
    void Release3DSample(Sample3dHandle sample) override;
    bool Set3DSampleFile(Sample3dHandle sample, const void* image, std::size_t size) override;
    bool Set3DSampleInfo(Sample3dHandle sample, const PcmInfo& info) override;
    void Set3DSampleDistances(Sample3dHandle sample, float maximum, float minimum) override;
    void Set3DPosition(Sample3dHandle sample, float x, float y, float z) override;
    void Set3DVelocity(Sample3dHandle sample, float dxPerMs, float dyPerMs, float dzPerMs,
                       float magnitude) override;
    void Set3DSampleLoopCount(Sample3dHandle sample, int32_t loopCount) override;
    void Set3DSampleVolume(Sample3dHandle sample, float volume) override;
    void Set3DSampleOcclusion(Sample3dHandle sample, float occlusion) override;
    void Set3DSamplePlaybackRate(Sample3dHandle sample, int32_t rate) override;
    int32_t Get3DSamplePlaybackRate(Sample3dHandle sample) override;
    void Start3DSample(Sample3dHandle sample) override;
    void End3DSample(Sample3dHandle sample) override;
    int32_t Get3DSampleStatus(Sample3dHandle sample) override;

    void Service() override;

private:
    // A sound playing frames at a rate, a number of times (0: until stopped), on the library's clock.
    struct Voice {
        uint64_t frames = 0;
        int32_t rate = 0;
        int32_t loops = 0;
        bool playing = false;
        double played = 0.0; // frames since the start
        uint64_t sinceNs = 0;

        void Start(int32_t loopCount, uint64_t now);
        // Counts the frames played up to now; true while the sound is still playing.
        bool Advance(uint64_t now);
    };
    struct Sample {
        Voice voice;
        const uint8_t* image = nullptr;
        std::size_t imageSize = 0;
        int32_t nativeRate = 0;
        int32_t loopCount = 1;
    };

    Voice* FindQuick(QuickHandle handle);
    Sample* FindSample(Sample3dHandle handle);

    Clock m_clock;
    bool m_started = false;
    bool m_providerOpen = false;
    ListenerHandle m_listener = 0;
    uint32_t m_nextHandle = 1;
    std::unordered_map<QuickHandle, Voice> m_quick;
    std::unordered_map<Sample3dHandle, Sample> m_samples;
};

} // namespace platform
