// The audio host of the sound tests: the engine time the test sets (0 at first), one ground region
// everywhere, sound enabled, the listener's frame unrotated.
#pragma once

#include "vlclient/shell/Audio.h"

#include <cstdint>

namespace testkit {

class StillAudioHost final : public AudioHost {
public:
    explicit StillAudioHost(int32_t groundCode = Audio::kStartGroundCode) : m_groundCode(groundCode) {}

    double GetEngineTime() override { return time; }
    int32_t GetGroundCode(const AudioVector&) override { return m_groundCode; }
    bool IsSoundDisabled() override { return false; }
    void RotationFromAngles16(const AudioAngles&, float rows[3][3]) override
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rows[i][j] = i == j ? 1.0f : 0.0f;
    }

    double time = 0.0;

private:
    int32_t m_groundCode;
};

} // namespace testkit
