// The process-wide sound service: 2D samples and music by name, positional 3D sounds through one provider's
// voices, the listener at the camera, and the sweep of sounds unused for a minute.
#pragma once

#include "platform/audio/SoundLibrary.h"
#include "utils/InternedName.h"
#include "vlclient/shell/AudioHost.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AudioFile;
class Sample3d;
struct Sample3dVoice;

struct QuickSample {
    InternedName name;
    platform::QuickHandle handle = 0; // 0 when the file could not be loaded
    AudioFile* file = nullptr;
    float volume = 1.0f;
    float pan = 0.5f;
    double lastUse = 0.0;
};

class Audio {
public:
    static constexpr int32_t kStartGroundCode = 14;
    static constexpr float kSweepSeconds = 60.0f;

    // The singleton, created on first use over the machine's sound library and the host installed with
    // SetHost (the program entry installs it before the first use). Destroy deletes it.
    static Audio* Instance();
    static void Destroy();
    static void SetHost(AudioHost* host);
    // The sound library the singleton is made over; null (the default) is the machine's.
    static void SetLibrary(platform::SoundLibrary* library);

    Audio(platform::SoundLibrary& library, AudioHost& host);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // 2D samples: quick handles are the library's; null (0) when the sample could not be loaded.
    platform::QuickHandle Play2D(InternedName name, int32_t loopCount);
    void Stop2D(platform::QuickHandle handle);
    bool IsPlaying2D(platform::QuickHandle handle);
    void SetVolume2D(InternedName name, float volume, float pan);
    void SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan);
    platform::QuickHandle GetSampleHandle(InternedName name);
    int32_t GetLengthMs(InternedName name);
    void StopAll();
    void SetEffectsVolume(float volume);

    // 3D providers by interned name.
    const std::map<InternedName, std::unique_ptr<Sample3d>>& GetProviders() const { return m_providers; }
    // Their names in the order the sound library offers them.
    const std::vector<InternedName>& GetProviderNames() const { return m_providerOrder; }
    bool Open3DProvider(InternedName provider, const std::string& trackName);
    // True when the 3D track file "<trackName>.wav" can be read: without it no provider opens.
    bool Has3DTrack(const std::string& trackName);
    void SetListener(const AudioVector& position, const AudioAngles& angles, int32_t groundCode);

    // 3D sounds; play ids are 0 when nothing plays.
    uint32_t Play3D(InternedName name, int32_t loopCount, const AudioVector& position, float range,
                    float volume, int32_t priority);
    uint32_t Play3DWithVelocity(InternedName name, int32_t loopCount, const AudioVector& position,
                                const AudioVector& velocity, float range, float volume, int32_t priority);
    uint32_t Play3DSample(InternedName name, int32_t loopCount, const AudioVector& position,
                          const AudioVector& velocity, float minimumDistance, float maximumDistance,
                          float volume, int32_t priority);
    void Update3D(uint32_t playId, const AudioVector& position);
    void Update3DPosition(uint32_t playId, const AudioVector& position, const AudioVector& velocity);
    void Set3DVelocity(uint32_t playId, const AudioVector& velocity);
    void Stop3D(uint32_t playId);
    bool Is3DFinished(uint32_t playId);
    void Set3DSoundVolume(uint32_t playId, float volume);
    void Set3DSamplePlaybackRate(uint32_t playId, float factor);
    void Set3DVolume(float volume);
    void SetMax3DSamples(int32_t setting, int32_t voiceLimit);
    void Suspend3D(bool suspend);

    // Per-frame upkeep with the frame time.
    void Update(float elapsedSeconds);

    // The listener frame: a world point relative to the listener, along the listener's axes.
    AudioVector ToListenerFrame(const AudioVector& world) const;
    const AudioVector& GetListenerPosition() const { return m_listenerPosition; }

    float EffectsVolume() const { return m_effectsVolume; }
    float Volume3D() const { return m_volume3d; }
    int32_t Max3DSamplesSetting() const { return m_max3dSamples; }
    bool Is3DSuspended() const { return m_suspended3d; }
    int32_t ListenerGroundCode() const { return m_listenerGroundCode; }
    Sample3d* CurrentProvider() const { return m_current; }
    const std::map<InternedName, std::unique_ptr<QuickSample>>& QuickSamples() const { return m_samples; }
    const std::map<InternedName, std::unique_ptr<AudioFile>>& Files() const { return m_files; }

private:
    AudioFile* GetAudioFile(InternedName name, bool memoryMapped);
    QuickSample* GetQuickSample(InternedName name);
    void ApplyVolume2D(QuickSample& sample, float volume, float pan);
    void ApplyPlayVolume(const QuickSample& sample);
    void CloseCurrentProvider();
    // Skips 3D starts and moves while sound is off, 3D is suspended or no provider is open.
    bool Can3D();
    // Sets occlusion 0 in the listener's ground region and 0.5 elsewhere, each only on a change.
    void ApplyOcclusion(Sample3dVoice& voice, const AudioVector& world);
    Sample3dVoice* FindVoice(uint32_t playId);
    void Move3D(uint32_t playId, const AudioVector& position, const AudioVector* velocity);
    void Sweep();

    platform::SoundLibrary& m_library;
    AudioHost& m_host;
    bool m_output = false;
    std::map<InternedName, std::unique_ptr<QuickSample>> m_samples;
    std::map<InternedName, std::unique_ptr<Sample3d>> m_providers;
    std::vector<InternedName> m_providerOrder;
    Sample3d* m_current = nullptr;
    bool m_missingTrackSaid = false;
    std::map<InternedName, std::unique_ptr<AudioFile>> m_files;
    AudioVector m_listenerPosition;
    AudioAngles m_listenerAngles;
    float m_listenerAxes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int32_t m_listenerGroundCode = kStartGroundCode;
    int32_t m_max3dSamples = 0;
    float m_effectsVolume = 1.0f;
    float m_volume3d = 1.0f;
    float m_cleanupTimer = 0.0f;
    bool m_suspended3d = false;
};
