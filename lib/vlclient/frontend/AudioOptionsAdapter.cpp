// Forwarding of the option store's sound calls to the sound service.
#include "vlclient/frontend/AudioOptionsAdapter.h"

#include "vlclient/shell/Audio.h"

// Passes each option call to the single Audio service and returns its answer unchanged, keeping no
// state of its own. Volumes and sample limits go through as given, so range checks belong to the
// caller or the service.
bool AudioOptionsAdapter::Open3DProvider(InternedName provider, const std::string& trackName)
{
    return Audio::Instance()->Open3DProvider(provider, trackName);
}

bool AudioOptionsAdapter::Has3DTrack(const std::string& trackName)
{
    return Audio::Instance()->Has3DTrack(trackName);
}

std::vector<std::string> AudioOptionsAdapter::GetProviderNames()
{
    std::vector<std::string> names;
    // Each interned name is copied into its own string, because the option interface deals in
    // plain strings.
    for (InternedName name : Audio::Instance()->GetProviderNames())
        names.emplace_back(name.Text());
    return names;
}

void AudioOptionsAdapter::SetEffectsVolume(float volume)
{
    Audio::Instance()->SetEffectsVolume(volume);
}

void AudioOptionsAdapter::Set3DVolume(float volume)
{
    Audio::Instance()->Set3DVolume(volume);
}

void AudioOptionsAdapter::SetMax3DSamples(int32_t setting, int32_t voiceLimit)
{
    Audio::Instance()->SetMax3DSamples(setting, voiceLimit);
}
