// The camera view: its hand-over to the engine and the fly keys.
#include "vlengine/CameraView.h"

#include "game_engine/core/EulerAngles16.h"
#include "utils/DebugTrace.h"
#include "utils/SinCosTables.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <cmath>

namespace {

// The digit key pressed last by any view; none at first.
int32_t g_lastDigitKey = -1;

Matrix RotationOf(const int32_t angles[3])
{
    Matrix rotation;
    MatrixFromAngles16(rotation, EulerAngles16{angles[0], angles[1], angles[2]});
    return rotation;
}

Vector3d Row(const Matrix& matrix, int row)
{
    return {matrix.m[row][0], matrix.m[row][1], matrix.m[row][2]};
}

} // namespace

CameraView::CameraView(WorldEngine* engine, WorldHost* host) : m_engine(engine), m_host(host)
{
    UpdateLookAt();
    FitScreen();
}

void CameraView::FitScreen()
{
    if (m_engine == nullptr)
        return;
    const float width = m_engine->GetScreenWidth();
    const float height = m_engine->GetScreenHeight();
    if (width > 0.0f)
        aspect = aspect2 = height / width;
    viewport[0] = 0;
    viewport[1] = 0;
    viewport[2] = int32_t(std::lround(width)) - 1;
    viewport[3] = int32_t(std::lround(height)) - 1;
}

Vector3d CameraView::ViewDirection() const
{
    return Row(RotationOf(angles), 0);
}

void CameraView::UpdateLookAt()
{
    lookAt = position + ViewDirection().Scaled(100.0f);
}

void CameraView::UpdateJolt(float dt, bool enabled)
{
    jolted = enabled && m_engine != nullptr && m_engine->GetCameraJolt(dt, joltOffset, joltAngles);
}

void CameraView::Apply()
{
    FitScreen();
    if (m_host != nullptr) {
        const float maxYon = m_host->GetMaxYon();
        if (maxYon < farPlane)
            farPlane = maxYon;
    }
    m_eye = position;
    m_target = lookAt;
    const Vector3d up = Row(RotationOf(angles), 2);
    if (jolted) {
        m_eye = position + joltOffset;
        const Vector3d view = lookAt - position;
        const Matrix jolt = RotationOf(joltAngles);
        const Vector3d turned =
            Row(jolt, 0).Scaled(view.x) + Row(jolt, 1).Scaled(view.y) + Row(jolt, 2).Scaled(view.z);
        m_target = m_eye + turned;
    }
    if (m_engine == nullptr)
        return;
    m_engine->SetProjection(fieldOfView, aspect, nearPlane, farPlane);
    m_engine->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    m_engine->SetCamera(m_eye, m_target, up);
}

int32_t CameraView::HandleFlyKey(int32_t key)
{
    if (key >= '0' && key <= '9') {
        if (key != g_lastDigitKey)
            flySpeed = float(key - '0') * 0.4f + 0.1f;
        else if (key == '0')
            flySpeed = float(flySpeed * 0.3333333333333333);
        else if (key == '9')
            flySpeed *= 3.0f;
        g_lastDigitKey = key;
        return 0;
    }
    const float pitch = float(angles[1]) * SinCosTables::kStep;
    const float heading = float(angles[2]) * SinCosTables::kStep;
    const Vector3d forward{flySpeed * std::cos(pitch) * std::cos(heading),
                           flySpeed * std::cos(pitch) * std::sin(heading), -flySpeed * std::sin(pitch)};
    switch (key) {
    case 0x148:
        position = position + forward;
        break;
    case 0x150:
        position = position - forward;
        break;
    case 0x149:
        position.z -= flySpeed;
        break;
    case 0x151:
        position.z += flySpeed;
        break;
    case 0x14B:
        angles[2] += kFlyTurnStep;
        break;
    case 0x14D:
        angles[2] -= kFlyTurnStep;
        break;
    case 0x14F:
        angles[0] += kFlyTurnStep;
        break;
    case 0x147:
        angles[0] -= kFlyTurnStep;
        break;
    case '+':
        angles[1] += kFlyTurnStep;
        break;
    case '-':
        angles[1] -= kFlyTurnStep;
        break;
    case 'A':
    case 'a':
        position.x -= forward.y;
        position.y += forward.x;
        break;
    case 'D':
    case 'd':
        position.x += forward.y;
        position.y -= forward.x;
        break;
    case 'p':
        TracePosition();
        return key;
    default:
        return key;
    }
    return 0;
}

void CameraView::TracePosition() const
{
    DebugMessage("Pos: (%d,%d,%d) Heading: %d Pitch: %d\n", int(std::lround(position.x)),
                 int(std::lround(position.y)), int(std::lround(position.z)), angles[2], angles[1]);
}
