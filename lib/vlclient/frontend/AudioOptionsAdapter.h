// The option interfaces' sound operations carried out by the client's sound service.
#pragma once

#include "vlclient/frontend/OptionsServices.h"

// Forwards to Audio::Instance, which starts the sound service on first use.
class AudioOptionsAdapter final : public OptionsAudio {
public:
    bool Open3DProvider(InternedName provider, const std::string& trackName) override;
    bool Has3DTrack(const std::string& trackName) override;
    std::vector<std::string> GetProviderNames() override;
    void SetEffectsVolume(float volume) override;
    void Set3DVolume(float volume) override;
    void SetMax3DSamples(int32_t setting, int32_t voiceLimit) override;
};
