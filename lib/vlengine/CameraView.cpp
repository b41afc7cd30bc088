// The camera view: its hand-over to the engine.
#include "vlengine/CameraView.h"

#include "game_engine/core/EulerAngles16.h"
#include "vlengine/WorldEngine.h"
#include "vlengine/WorldHost.h"

#include <cmath>

namespace {

// Turns the camera's position and angles into the projection, viewport, eye, target and up vector
// the engine takes. Row 0 of the angles' rotation is the view direction and row 2 the up vector.
// Apply uses lookAt and the jolt as they were last left, so UpdateLookAt must follow a move and
// UpdateJolt must run before Apply for a new jolt to show.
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
    // The aspect is height over width, 0.75 for 800 x 600; a zero width keeps the last one.
    if (width > 0.0f)
        aspect = aspect2 = height / width;
    viewport[0] = 0;
    viewport[1] = 0;
    // The far corner is inclusive: 800 pixels end at 799.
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
        // The view vector is rebuilt along the jolt's rows, so its length stays and only its
        // direction turns.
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
