// One 3D provider of the audio service: its 16 voices playing slices of one mapped track file, the track's
// index, the listener, voice choice by priority and priority ageing.
#pragma once

#include "platform/audio/SoundLibrary.h"
#include "utils/InternedName.h"
#include "vlclient/shell/AudioHost.h"
#include "vlclient/shell/TrackIndex.h"

#include <cstdint>
#include <string>

class AudioFile;

struct Sample3dVoice {
    AudioFile* trackFile = nullptr;
    InternedName name{""};
    AudioVector position; // in the listener's frame
    AudioVector velocity; // world units per second
    float minimumDistance = 0.0f;
    float maximumDistance = 0.0f;
    float volume = 0.0f;
    float occlusion = 0.0f;
    platform::Sample3dHandle handle = 0;
    uint32_t playId = 0;
    int32_t nativeRate = 0;
    bool velocitySet = false;
    bool looping = false;
    int32_t priority = -1;
};

// What a 3D sound is started with.
struct Sample3dStart {
    InternedName name;
    const TrackIndexEntry* entry = nullptr;
    int32_t loopCount = 1;
    AudioVector position; // in the listener's frame
    AudioVector velocity; // world units per second
    float minimumDistance = 0.0f;
    float maximumDistance = 0.0f;
    float volume = 1.0f;
    int32_t priority = 0;
};

class Sample3d {
public:
    static constexpr int kVoices = 16;
    static constexpr const char* kMaxSamplesAttribute = "Maximum supported samples";

    Sample3d(platform::SoundLibrary& library, platform::ProviderHandle provider, std::string name);
    ~Sample3d();
    Sample3d(const Sample3d&) = delete;
    Sample3d& operator=(const Sample3d&) = delete;

    // Opens the provider with the track file and reads the track's index from indexPath; false when the
    // provider does not open.
    bool Open(AudioFile* trackFile, const std::string& indexPath);
    // Ends every voice, releases every voice handle, closes the listener and the provider.
    void Close();
    bool IsOpen() const { return m_open; }

    // The voice for a new sound of the priority: the first finished voice within the voice limit, else the
    // lowest-priority voice below the new priority (the first on ties); null when none qualifies. Voices
    // without a handle are never chosen.
    Sample3dVoice* ChooseVoice(int32_t priority);
    // Starts the sound on the voice with the next play id, which it returns.
    uint32_t Start(Sample3dVoice& voice, const Sample3dStart& start, double now);
    // The voice playing the sound of the play id (0 names none), or null.
    Sample3dVoice* FindVoice(uint32_t playId);
    const TrackIndexEntry* FindTrack(InternedName name) const;

    // Ends every voice's sound.
    void EndAll();
    // Every 0.2 s, each playing voice that is not looping loses 10 priority while its priority is above 0.
    void Update(float elapsedSeconds);
    // Applies a new master volume to every playing voice.
    void SetMasterVolume(float volume);
    // Passes a velocity in world units per second, as per-millisecond components and their length.
    void ApplyVelocity(Sample3dVoice& voice, const AudioVector& velocity);
    bool IsPlaying(const Sample3dVoice& voice) const;

    platform::ProviderHandle Provider() const { return m_provider; }
    const std::string& Name() const { return m_name; }
    int32_t voiceLimit = kVoices;
    int32_t MaxSupportedSamples() const { return m_maxSupportedSamples; }
    float MasterVolume() const { return m_masterVolume; }
    bool RoomTypeSupported() const { return m_roomTypeSupported; }
    Sample3dVoice& Voice(int index) { return m_voices[index]; }
    AudioFile* TrackFile() const { return m_trackFile; }
    const TrackIndex& Index() const { return m_index; }

private:
    platform::SoundLibrary& m_library;
    platform::ProviderHandle m_provider;
    std::string m_name;
    int32_t m_maxSupportedSamples = 0;
    float m_masterVolume = 1.0f;
    float m_agingTimer = 0.0f;
    bool m_roomTypeSupported = false;
    Sample3dVoice m_voices[kVoices];
    AudioFile* m_trackFile = nullptr;
    TrackIndex m_index;
    platform::ListenerHandle m_listener = 0;
    bool m_open = false;
};
