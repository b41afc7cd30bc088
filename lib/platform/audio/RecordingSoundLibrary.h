// A sound library that plays nothing: it logs every call and keeps each sample's state, so that audio code
// can be tested without a sound output. Tests finish sounds and set what the library answers.
#pragma once

#include "platform/audio/SoundLibrary.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

// Calls are logged as text, for example "QuickPlay(1, 2)", "QuickSetVolume(1, 0.4, 0.5)",
// "Set3DPosition(5, 1, 2, 3)", "Start3DSample(5)". Floats are printed with %g.
class RecordingSoundLibrary final : public SoundLibrary {
public:
    struct QuickRecord {
        std::vector<uint8_t> image;
        bool playing = false;
        int32_t loopCount = 0;
        int32_t plays = 0;
        float volume = 1.0f;
        float pan = 0.5f;
    };
    struct SampleRecord {
        ProviderHandle provider = 0;
        const void* image = nullptr;
        std::size_t imageSize = 0;
        PcmInfo info;
        float maximumDistance = 0.0f;
        float minimumDistance = 0.0f;
        float position[3] = {0, 0, 0};
        float velocity[3] = {0, 0, 0}; // per millisecond
        float speed = 0.0f;
        int32_t loopCount = 1;
        float volume = 1.0f;
        float occlusion = 0.0f;
        int32_t rate = 0;
        bool playing = false;
        int32_t starts = 0;
    };

    // What the library answers; change before the calls concerned.
    std::vector<ProviderInfo> providers = {{7, "Fake 3D"}};
    bool startupSucceeds = true;
    int32_t openResult = kProviderOpened;
    int32_t maxSupportedSamples = 64;
    int32_t roomType = kRoomTypeUnsupported;
    int32_t quickMsLength = 1000;
    // False makes QuickLoadMem refuse every image, as for a damaged file.
    bool imagesDecode = true;
    // Allocations that succeed before every further one fails (-1: all succeed).
    int32_t allocationsLeft = -1;

    const std::vector<std::string>& Calls() const { return m_calls; }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    void ClearCalls() { m_calls.clear(); }

    // The records of live handles; null for others.
    QuickRecord* Quick(QuickHandle handle);
    SampleRecord* Sample(Sample3dHandle handle);
    // Live 3D samples in allocation order.
    std::vector<Sample3dHandle> Samples() const;
    // Live 3D samples started and not yet ended.
    int PlayingSampleCount() const;
    std::size_t QuickCount() const { return m_quick.size(); }
    bool IsProviderOpen(ProviderHandle provider) const;
    ListenerHandle Listener() const { return m_listener; }
    const float* ListenerOrientation() const { return m_orientation; }

    // A sound reaching its end by itself.
    void FinishQuick(QuickHandle handle);
    void Finish3D(Sample3dHandle handle);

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
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::vector<std::string> m_calls;
    uint32_t m_nextHandle = 1;
    std::map<QuickHandle, QuickRecord> m_quick;
    std::map<Sample3dHandle, SampleRecord> m_samples;
    std::vector<ProviderHandle> m_open;
    ListenerHandle m_listener = 0;
    float m_orientation[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace platform
