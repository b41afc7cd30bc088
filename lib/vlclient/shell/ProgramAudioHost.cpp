// The sound service's host in the running program.
#include "vlclient/shell/ProgramAudioHost.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/render/RenderCore.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"

double ProgramAudioHost::GetEngineTime()
{
    const RenderCore* core = RenderCore::Get();
    return core ? core->GetEngineTime() : 0.0;
}

int32_t ProgramAudioHost::GetGroundCode(const AudioVector& position)
{
    // The region of the placed mesh system that holds the point; open ground without an engine.
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->GetGroundCode(Vector3d{position.x, position.y, position.z})
                             : kOpenGround;
}

bool ProgramAudioHost::IsSoundDisabled()
{
    return (ClientOptions::Global().diagnosticFlags & kDiagnosticSoundDisabled) != 0;
}

void ProgramAudioHost::RotationFromAngles16(const AudioAngles& angles, float rows[3][3])
{
    Matrix matrix;
    MatrixFromAngles16(matrix, EulerAngles16{angles.x, angles.y, angles.z});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[r][c] = matrix.m[r][c];
}
