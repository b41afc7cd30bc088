// The camera record's direction and its hand-over to the engine.
#include "vlclient/shell/ViewState.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Matrix.h"

#include <cmath>

void ViewState::Update()
{
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    direction = {rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
}

void ViewState::FitScreen(float width, float height)
{
    viewport[0] = 0;
    viewport[1] = 0;
    viewport[2] = static_cast<int32_t>(std::lround(width)) - 1;
    viewport[3] = static_cast<int32_t>(std::lround(height)) - 1;
    if (width > 0.0f)
        verticalScaleBase = height / width;
}

void ViewState::Apply() const
{
    Engine3d* engine = Engine3d::Get();
    if (engine == nullptr)
        return;
    engine->SetProjection(fieldOfView, verticalScale, kNearPlane, kFarPlane);
    engine->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    const Vector3d target = position + direction.Scaled(100.0f);
    engine->SetCamera(position.x, position.y, position.z, target.x, target.y, target.z, rotation.m[2][0],
                      rotation.m[2][1], rotation.m[2][2]);
}
