// The camera record's direction and its hand-over to the engine.
#include "vlclient/shell/ViewState.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Matrix.h"
#include "utils/DebugTrace.h"
#include "utils/SinCosTables.h"

#include <cmath>

// Turns the camera record's angles into a view direction and hands position, projection and
// viewport to the engine. Update takes the direction from the first row of the rotation matrix,
// and Apply reads that stored direction, so Update has to run between a change of angles and the
// next Apply. HandleKey does this itself after a key that moves or turns the view.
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
    // Right and bottom are inclusive: a 1024 by 768 screen gives 1023 and 767.
    viewport[2] = static_cast<int32_t>(std::lround(width)) - 1;
    viewport[3] = static_cast<int32_t>(std::lround(height)) - 1;
    // A zero width keeps the earlier base instead of dividing by zero. 800 by 600 gives 0.75;
    // verticalScale is left to the caller.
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
    // The engine takes a point to look at, so one is placed 100 units ahead of the eye.
    const Vector3d target = position + direction.Scaled(100.0f);
    engine->SetCamera(position.x, position.y, position.z, target.x, target.y, target.z, rotation.m[2][0],
                      rotation.m[2][1], rotation.m[2][2]);
}

namespace {

// The digit key pressed last, by any view (none at first): pressing it again leaves the speed, except that a
// repeated '0' slows down and a repeated '9' speeds up three times.
int32_t g_lastDigitKey = -1;
constexpr int32_t kFlyTurnStep = 40;

} // namespace

int32_t ViewState::HandleKey(int32_t key)
{
    if (key >= '0' && key <= '9') {
        // A new digit sets the speed outright: '0' gives 0.1, '5' gives 2.1 and '9' gives 3.7. A
        // second '9' then makes it 11.1.
        if (key != g_lastDigitKey)
            flySpeed = static_cast<float>(key - '0') * 0.4f + 0.1f;
        else if (key == '0')
            flySpeed = static_cast<float>(flySpeed * 0.3333333333333333);
        else if (key == '9')
            flySpeed *= 3.0f;
        g_lastDigitKey = key;
        return 0;
    }
    const float pitch = static_cast<float>(angles.y) * SinCosTables::kStep;
    const float heading = static_cast<float>(angles.z) * SinCosTables::kStep;
    // One step of length flySpeed along the view. Positive pitch looks down, hence the minus on z.
    const Vector3d forward{flySpeed * std::cos(pitch) * std::cos(heading),
                           flySpeed * std::cos(pitch) * std::sin(heading), -flySpeed * std::sin(pitch)};
    switch (key) {
    case kKeyUp:
        position = position + forward;
        break;
    case kKeyDown:
        position = position - forward;
        break;
    case kKeyPageUp:
        position.z -= flySpeed;
        break;
    case kKeyPageDown:
        position.z += flySpeed;
        break;
    case kKeyLeft:
        angles.z += kFlyTurnStep;
        break;
    case kKeyRight:
        angles.z -= kFlyTurnStep;
        break;
    case kKeyEnd:
        angles.x += kFlyTurnStep;
        break;
    case kKeyHome:
        angles.x -= kFlyTurnStep;
        break;
    case '+':
        angles.y += kFlyTurnStep;
        break;
    case '-':
        angles.y -= kFlyTurnStep;
        break;
    case 'A':
    case 'a':
        // The horizontal step turned by a quarter, (x, y) to (-y, x): at heading 0 and pitch 0
        // this adds flySpeed to y.
        position.x -= forward.y;
        position.y += forward.x;
        break;
    case 'D':
    case 'd':
        position.x += forward.y;
        position.y -= forward.x;
        break;
    case 'p':
        DebugMessage("Pos: (%d,%d,%d) Heading: %d Pitch: %d\n", static_cast<int>(std::lround(position.x)),
                     static_cast<int>(std::lround(position.y)), static_cast<int>(std::lround(position.z)),
                     angles.z, angles.y);
        // Tracing moves nothing, so Update is skipped.
        return key;
    default:
        return key;
    }
    Update();
    return 0;
}
