// The sound library over OpenAL Soft: quick samples and 3D samples as OpenAL sources, one 3D provider.
#pragma once

#include "platform/audio/SoundLibrary.h"
#include "platform/audio/SoundStream.h"

#include <AL/alc.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform {

struct OpenAlCalls;

// Quick samples and 3D samples share one OpenAL context. Quick samples play relative to the listener, panned
// by position; 3D samples play at their positions, the listener standing at the origin. Loop counts above
// one are played by queueing the buffer once per loop, up to kQueuedLoops at a time; Service and every status
// query unqueue the loops completed and queue the rest.
//
// Quick samples longer than their stream's queue (music) are not decoded whole: the library keeps the file
// image and decodes it a block at a time into a few buffers queued on the source, refilling each as it is
// played, from the start again for every further loop. On a device output the library's own streaming
// thread refills them, so that they play on however seldom the caller services the library; on a loopback
// output the caller drives time (RenderLoopback) and refills them with Service or a status query.
//
// On a machine without a sound server or sound card (set ALSOFT_DRIVERS to choose yourself) OpenAL Soft's
// null output is used, which plays in time and hears nothing. When even that fails (or OpenAL Soft is not
// installed: it is opened at the first start-up, not linked), quick samples still load and report their
// lengths, plays finish at once and the 3D provider refuses to open.
class OpenAlSoundLibrary final : public SoundLibrary {
public:
    static constexpr int32_t kQueuedLoops = 64;
    static constexpr ProviderHandle kProvider = 1;
    static constexpr const char* kProviderName = "OpenAL Soft";

    // The output and the streams' blocks.
    struct Settings {
        bool loopback = false;                 // rendered on demand by RenderLoopback, not a device
        std::size_t streamBlockFrames = 16384; // frames a stream's buffer holds
        int32_t streamBuffers = 4;             // buffers a stream keeps queued
    };

    OpenAlSoundLibrary();
    explicit OpenAlSoundLibrary(const Settings& settings);
    ~OpenAlSoundLibrary() override;
    OpenAlSoundLibrary(const OpenAlSoundLibrary&) = delete;
    OpenAlSoundLibrary& operator=(const OpenAlSoundLibrary&) = delete;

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

    // True while a sound output is open.
    bool HasOutput() const { return m_context != nullptr; }
    // True when the quick sample is played from its stream rather than decoded whole.
    bool IsStreamed(QuickHandle handle);
    // A loopback output's next frames, 16-bit stereo at the rate asked for at start-up. False without a
    // loopback output.
    bool RenderLoopback(int16_t* frames, int32_t count);

private:
    // A source playing one buffer a number of times.
    struct Voice {
        uint32_t source = 0;
        uint32_t buffer = 0;
        int32_t loopsToQueue = 0; // loops not queued yet
    };
    // A quick sample decoded a block at a time into buffers queued on its voice's source.
    struct Stream {
        SoundStream decoder;
        std::vector<uint32_t> buffers;
        std::vector<int16_t> block;
        int32_t playsLeft = 0;        // plays to start after the current one; -1 without end
        std::size_t framesThisPlay = 0;
        bool ended = true;            // nothing more to queue
    };
    struct Quick {
        Voice voice;
        std::unique_ptr<Stream> stream;
        std::size_t frames = 0;
        int32_t rate = 0;
        int32_t channels = 0;
    };
    struct Sample {
        Voice voice;
        const uint8_t* image = nullptr;
        std::size_t imageSize = 0;
        int32_t nativeRate = 0;
        int32_t rate = 0;
        int32_t loopCount = 1;
        float volume = 1.0f;
        float occlusion = 0.0f;
    };
    // Buffers made from track slices: data pointer, length, rate, bits, channels.
    using SliceKey = std::tuple<const void*, uint32_t, uint32_t, int32_t, int32_t>;

    void StartVoice(Voice& voice, int32_t loopCount);
    void StopVoice(Voice& voice);
    // Unqueues completed loops and queues more; true while the voice is playing.
    bool RefillVoice(Voice& voice);
    void StartStream(Quick& quick, int32_t loopCount);
    // Decodes the next block into the buffer and queues it; false when the stream has nothing more.
    bool QueueBlock(Quick& quick, uint32_t buffer);
    // Unqueues the blocks played and queues the next ones; true while the stream is playing.
    bool RefillStream(Quick& quick);
    bool RefillQuick(Quick& quick);
    void DeleteQuick(Quick& quick);
    void StreamLoop();
    void StopStreaming();
    void ApplySampleGain(const Sample& sample);
    Quick* FindQuick(QuickHandle handle);
    Sample* FindSample(Sample3dHandle handle);

    Settings m_settings;
    const OpenAlCalls* m_al = nullptr; // OpenAL Soft, opened by the first start-up
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    uint32_t m_nextHandle = 1;
    std::unordered_map<QuickHandle, Quick> m_quick;
    std::unordered_map<Sample3dHandle, Sample> m_samples;
    std::map<SliceKey, uint32_t> m_sliceBuffers;
    bool m_providerOpen = false;
    ListenerHandle m_listener = 0;

    // Guards the quick samples, which the streaming thread refills.
    std::mutex m_quickMutex;
    std::condition_variable m_wake;
    std::thread m_streamer;
    bool m_stopStreamer = false;
};

} // namespace platform
