// The weather's ambience and thunder samples, their cross-fades and the master fade.
#include "vlengine/WeatherSoundBank.h"

#include "platform/sys/Rand.h"
#include "utils/Timer.h"
#include "vlengine/WorldHost.h"

#include <algorithm>

namespace {

// The samples are centred 2D sounds.
constexpr float kPan = 0.5f;
// Ambience loops until stopped.
constexpr int32_t kLoopForever = 0;

// How far a fade that began at start has come by now, 0..1. A fade of no length (or a negative one, which
// would otherwise never end) is done at once; the subtraction is modular so a timer wrap keeps counting.
float FadeProgress(uint32_t now, uint32_t start, int32_t duration)
{
    if (duration <= 0)
        return 1.0f;
    const float d = static_cast<float>(now - start) / static_cast<float>(duration);
    return std::clamp(d, 0.0f, 1.0f);
}

} // namespace

void WeatherSoundBank::AddSample(int32_t kind, int32_t level, InternedName name)
{
    m_samples[kind][level].push_back(name);
}

InternedName WeatherSoundBank::PickSample(int32_t kind, int32_t level) const
{
    const auto byKind = m_samples.find(kind);
    if (byKind == m_samples.end() || byKind->second.empty())
        return InternedName("");
    // Step through the levels 0..3 from the one asked for; a kind filed only under other levels has nothing.
    auto byLevel = byKind->second.find(level);
    for (int32_t tries = 0; byLevel == byKind->second.end() && tries < 4; ++tries) {
        level = (level + 1) % 4;
        byLevel = byKind->second.find(level);
    }
    if (byLevel == byKind->second.end() || byLevel->second.empty())
        return InternedName("");
    const std::vector<InternedName>& names = byLevel->second;
    return names[static_cast<size_t>(platform::Rand()) % names.size()];
}

void WeatherSoundBank::Play(int32_t kind, float intensity, int32_t fadeMs)
{
    if (kind >= kCloseThunder) {
        const InternedName name = PickSample(kind, 0);
        if (name.Text()[0] == '\0')
            return;
        const platform::QuickHandle handle = m_host.Play2D(name, 1);
        m_host.SetVolume2DByHandle(handle, m_masterVolume, kPan);
        return;
    }
    if (intensity < 0.25f) {
        FadeOutKind(kind, fadeMs);
        return;
    }
    const int32_t level = intensity <= 0.45f ? 1 : intensity <= 0.75f ? 2 : 3;
    const auto same = std::find_if(m_voices.begin(), m_voices.end(), [&](const WeatherSoundVoice& voice) {
        return voice.kind == kind && voice.level == level;
    });
    if (same != m_voices.end()) {
        if (same->toVolume != 0.0f)
            return;
        // The level was on its way out: it turns back towards full volume rather than fading to silence while
        // the weather asks for it.
        const size_t index = static_cast<size_t>(same - m_voices.begin());
        FadeOutKind(kind, fadeMs);
        WeatherSoundVoice& voice = m_voices[index];
        voice.toVolume = 1.0f;
        return;
    }
    const InternedName name = PickSample(kind, level);
    if (name.Text()[0] == '\0')
        return;
    FadeOutKind(kind, fadeMs);

    WeatherSoundVoice voice;
    voice.handle = m_host.Play2D(name, kLoopForever);
    // The sound service shares one handle among the plays of a name and restarts it: a voice still fading out
    // on that handle is the same sound, now taken over by the new voice, and must not stop it when it ends.
    if (voice.handle != 0)
        std::erase_if(m_voices, [&](const WeatherSoundVoice& other) { return other.handle == voice.handle; });
    m_host.SetVolume2DByHandle(voice.handle, 0.0f * m_masterVolume, kPan);
    voice.kind = kind;
    voice.level = level;
    voice.fromVolume = 0.0f;
    voice.toVolume = 1.0f;
    voice.volume = 0.0f;
    voice.fadeStart = m_timer.GetMilliseconds();
    voice.fadeDuration = fadeMs;
    voice.fading = true;
    m_voices.push_back(voice);
}

void WeatherSoundBank::FadeOut(bool allKinds, int32_t kind, int32_t fadeMs)
{
    const uint32_t now = m_timer.GetMilliseconds();
    for (WeatherSoundVoice& voice : m_voices) {
        if (!allKinds && voice.kind != kind)
            continue;
        voice.fromVolume = voice.volume;
        voice.toVolume = 0.0f;
        voice.fadeStart = now;
        voice.fadeDuration = fadeMs;
        voice.fading = true;
    }
}

void WeatherSoundBank::FadeOutKind(int32_t kind, int32_t fadeMs)
{
    FadeOut(false, kind, fadeMs);
}

void WeatherSoundBank::FadeOutAll(int32_t fadeMs)
{
    FadeOut(true, 0, fadeMs);
}

void WeatherSoundBank::SetMasterVolume(float target, int32_t fadeMs)
{
    m_masterFadeStart = m_timer.GetMilliseconds();
    m_masterFadeDuration = fadeMs;
    m_masterFrom = m_masterVolume;
    m_masterTarget = target;
}

void WeatherSoundBank::Update()
{
    const uint32_t now = m_timer.GetMilliseconds();
    bool masterChanged = false;
    if (m_masterTarget != m_masterVolume) {
        const float d = FadeProgress(now, m_masterFadeStart, m_masterFadeDuration);
        m_masterVolume = m_masterFrom + d * (m_masterTarget - m_masterFrom);
        masterChanged = true;
    }
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        WeatherSoundVoice& voice = *it;
        if (!voice.fading && !masterChanged) {
            ++it;
            continue;
        }
        float d = 0.0f;
        if (voice.fading) {
            d = FadeProgress(now, voice.fadeStart, voice.fadeDuration);
            voice.volume = voice.fromVolume + (voice.toVolume - voice.fromVolume) * d;
        }
        m_host.SetVolume2DByHandle(voice.handle, voice.volume * m_masterVolume, kPan);
        if (d == 1.0f) {
            voice.fading = false;
            if (voice.toVolume == 0.0f) {
                m_host.Stop2D(voice.handle);
                it = m_voices.erase(it);
                continue;
            }
        }
        ++it;
    }
}
