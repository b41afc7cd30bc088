// The sound service's host in the running program: the engine clock, the client settings and the rotation
// helpers.
#pragma once

#include "vlclient/shell/AudioHost.h"

// The engine has no ground regions yet: every position answers the open-ground code.
class ProgramAudioHost : public AudioHost {
public:
    static constexpr int32_t kOpenGround = 0;

    double GetEngineTime() override;
    int32_t GetGroundCode(const AudioVector& position) override;
    bool IsSoundDisabled() override;
    void RotationFromAngles16(const AudioAngles& angles, float rows[3][3]) override;
};
