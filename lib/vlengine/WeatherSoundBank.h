// The weather's sounds: looping rain, snow and sandstorm ambience that cross-fades between intensity levels,
// one-shot thunder, and a master volume that fades (indoors) over every playing voice.
#pragma once

#include "platform/audio/SoundLibrary.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <vector>

class Timer;
class WorldHost;

// One looping sample that plays, with its fade.
struct WeatherSoundVoice {
    platform::QuickHandle handle = 0;
    int32_t kind = 0;
    int32_t level = 0;
    float fromVolume = 0.0f;
    float toVolume = 0.0f;
    float volume = 0.0f;      // the voice's own volume, before the master
    uint32_t fadeStart = 0;   // timer milliseconds
    int32_t fadeDuration = 0; // milliseconds
    bool fading = false;
};

class WeatherSoundBank {
public:
    // Sound kinds; kinds below kCloseThunder loop at levels 1..3, the thunder kinds are one-shots at level 0.
    enum Kind : int32_t {
        kRain = 0,
        kSnow = 1,
        kSandstorm = 3,
        kCloseThunder = 4,
        kDistantThunder = 5,
    };

    // The samples play through the host's sound service; fades run on the timer's milliseconds.
    WeatherSoundBank(WorldHost& host, const Timer& timer) : m_host(host), m_timer(timer) {}
    // Forgets the voices without stopping them: the sound service owns the loaded samples.
    virtual ~WeatherSoundBank() = default;
    WeatherSoundBank(const WeatherSoundBank&) = delete;
    WeatherSoundBank& operator=(const WeatherSoundBank&) = delete;

    // Appends a sample name to the list of a kind and level.
    void AddSample(int32_t kind, int32_t level, InternedName name);
    // Thunder (kind 4 and up) plays one sample once. Ambience below intensity 0.25 fades its kind out;
    // otherwise the intensity picks a level, and a level not yet playing starts at volume 0 and fades in
    // over fadeMs while the kind's other voices fade out.
    void Play(int32_t kind, float intensity, int32_t fadeMs);
    // Every voice of the kind (or every voice) fades from where it is to 0 and then stops.
    void FadeOutKind(int32_t kind, int32_t fadeMs);
    void FadeOutAll(int32_t fadeMs);
    // Fades the master volume from where it is to the target.
    void SetMasterVolume(float target, int32_t fadeMs);
    // Advances the fades and applies the volumes; once a frame.
    void Update();
    // A random sample of the kind at the level, or at the next level held (wrapping over 0..3); "" when the
    // kind has none.
    InternedName PickSample(int32_t kind, int32_t level) const;

    const std::vector<WeatherSoundVoice>& GetVoices() const { return m_voices; }
    float GetMasterVolume() const { return m_masterVolume; }

private:
    void FadeOut(bool allKinds, int32_t kind, int32_t fadeMs);

    WorldHost& m_host;
    const Timer& m_timer;
    std::map<int32_t, std::map<int32_t, std::vector<InternedName>>> m_samples;
    std::vector<WeatherSoundVoice> m_voices; // in start order
    uint32_t m_masterFadeStart = 0;
    int32_t m_masterFadeDuration = 0;
    float m_masterVolume = 1.0f;
    float m_masterFrom = 1.0f;
    float m_masterTarget = 1.0f;
};
