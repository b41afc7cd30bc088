// The camera manager: modes, chase camera, free camera, death camera and the player's seat changes.
#include "vlclient/shell/CameraManager.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "platform/sys/Rand.h"
#include "utils/DebugTrace.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <cmath>

namespace {

// Radians to angle units: 16384 / 2 pi as a float.
constexpr float kUnitsPerRadian = 2607.5945f;
// Wraps an angle to one turn, negative ones included, so that it can index the sine and cosine
// tables.
constexpr int32_t kAngleMask = SinCosTables::kMask;
// What the chase camera's ray is tested against (terrain and objects), and the guid it ignores.
constexpr int32_t kChaseRayFlags = 3;
constexpr int32_t kChaseRayIgnore = -1;
// A hit further than this from the eye is moved back toward it by the pull-back.
constexpr float kHitMargin = 1.0f;
constexpr float kHitPullBack = 0.5f;
// Distance added or taken per '+' or '-' key.
constexpr float kChaseStep = 0.1f;
// Angle units per mouse count: at 16,384 units a turn, 4,096 counts make a full circle.
constexpr int32_t kMouseUnits = 4;

// The death camera: how far the eight side directions and the one above lie, when its speed starts to drop,
// and its turning rates.
constexpr float kDeathOffset = 5.0f;
constexpr float kDeathSlowAfter = 1.25f;
// Loss of speed factor per second. From 1.0 it reaches the 0.1 floor after 3 seconds of slowing,
// 4.25 seconds after the start.
constexpr float kDeathSlowRate = 0.3f;
constexpr float kDeathMinFactor = 0.1f;
constexpr float kDeathMoveRate = 0.4f;
constexpr float kDeathTurnRate = 4.0f;
constexpr float kDeathMaxPitch = 3185.78f;   // 70 degrees
constexpr float kDeathPitchRate = 12743.11f; // per second
constexpr float kDeathYawSpread = 2275.56f;  // 50 degrees
constexpr float kDeathYawRate = 9102.22f;    // per second
// Index of the upward offset in m_deathOffsets, after the eight sides 0 to 7.
constexpr int32_t kDeathAbove = 8;
// Marks the camera as already placed behind the chase view. It is no index into m_deathOffsets,
// and UpdateDeathCamera returns before using it as one.
constexpr int32_t kDeathBehindChase = 9;

// Turns spherical coordinates into an offset from the target; positive pitch lifts the camera.
// Distance 4, pitch 2048 (45 degrees) and yaw 0 give about (2.83, 0, 2.83). Both angles are
// masked, so callers may let them run past a turn or below zero.
Vector3d ChaseOffset(float distance, int32_t pitch, int32_t yaw)
{
    const float cp = SinCosTables::cosine[pitch & kAngleMask];
    const float sp = SinCosTables::sine[pitch & kAngleMask];
    const float cy = SinCosTables::cosine[yaw & kAngleMask];
    const float sy = SinCosTables::sine[yaw & kAngleMask];
    return {distance * cp * cy, distance * cp * sy, distance * sp};
}

int32_t RoundToInt(float value)
{
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

// False means that nothing was hit or no ray could be traced; hitPoint is then left untouched and
// the chase camera keeps its full distance.
bool CameraHost::TraceRay(const Vector3d& from, const Vector3d& to, Vector3d& hitPoint)
{
    RaytraceFactory* rays = RaytraceFactory::Get();
    if (rays == nullptr)
        return false;
    RaytraceTask* task = rays->TraceNow(from, to, kChaseRayIgnore, kChaseRayFlags);
    if (task == nullptr)
        return false;
    hitPoint = task->hitPoint;
    return true;
}

// Without an engine the time is 0, which stops the chase camera from moving back out.
float CameraHost::GetFrameTime()
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->GetFrameTime() : 0.0f;
}

bool CameraHost::IsChaseForced()
{
    const VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr && game->IsOffline() &&
           (ClientOptions::Global().displayFlags & kDisplayChaseCamera) != 0;
}

// The cast yields null for a null object or one that is not a Vehicle, so both count as having no
// driver.
bool CameraHost::IsDriver(GameObject* vehicle, GameObject* player)
{
    auto* seats = dynamic_cast<Vehicle*>(vehicle);
    return seats != nullptr && player != nullptr && seats->IsDriver(player);
}

bool CameraHost::IsGunner(GameObject* vehicle, GameObject* player)
{
    auto* seats = dynamic_cast<Vehicle*>(vehicle);
    const VehicleSeat* seat = seats != nullptr && player != nullptr ? seats->GetSeatOfChild(player) : nullptr;
    return seat != nullptr && seat->IsGunnerSeat();
}

uint32_t CameraHost::GetMilliseconds()
{
    return Timer::Instance()->GetMilliseconds();
}

namespace {
// Shared by the managers constructed without a host; m_host merely points at it and does not own
// it.
CameraHost g_engineHost;
}

// Prepares the death camera's offsets: eight directions 2048 units (45 degrees) apart, each 5
// long, taken from row 0 of a pure yaw rotation, then one straight up. The random generator is
// seeded here for the later choice among them.
CameraManager::CameraManager(GameObjectServices* objects, CameraHost* host)
    : m_objects(objects), m_host(host != nullptr ? host : &g_engineHost)
{
    m_freeView.Update();
    for (int32_t i = 0; i < 8; ++i) {
        Matrix rotation;
        MatrixFromAngles16(rotation, {0, 0, i * 2048});
        Vector3d offset{rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
        offset = offset.Scaled(kDeathOffset);
        // Clears rounding residue on the axes a direction does not use. UpdateDeathCamera moves an
        // axis while its distance from the eye is below the offset's size, so an exact 0 keeps
        // that axis still.
        for (float* component : {&offset.x, &offset.y, &offset.z})
            if (std::fabs(*component) < 0.001f)
                *component = 0.0f;
        m_deathOffsets[i] = offset;
    }
    m_deathOffsets[kDeathAbove] = {0.0f, 0.0f, kDeathOffset};
    platform::SRand(m_host->GetMilliseconds());
}

CameraManager::~CameraManager() = default;

bool CameraManager::IsKindOf(GameObject* object, int32_t kind) const
{
    return object != nullptr && m_objects != nullptr && m_objects->IsKindOf(object, kind);
}

void CameraManager::Observe(GameObject* object, bool observe)
{
    if (m_objects == nullptr || object == nullptr)
        return;
    if (observe)
        m_objects->StartObservingObject(this, object, kEventParentChanged);
    else
        m_objects->StopObservingObject(this, object, kEventParentChanged);
}

// Starts listening for changes of the controlled object, through which FollowPlayer learns the
// player. A forced chase view is preset here for the next toggle; the current mode stays.
void CameraManager::Register()
{
    if (m_objects != nullptr)
        m_objects->StartObservingEvent(this, kEventControlledObjectChanged);
    if (m_host->IsChaseForced())
        m_thirdPersonMode = kChase;
}

// Mode changes go through here so that m_previousMode stays right: UpdateDeathCamera reads it to
// tell whether the player was seen from outside before. Setting the current mode again makes both
// fields equal.
void CameraManager::ChangeMode(int32_t mode)
{
    m_previousMode = m_mode;
    m_mode = mode;
}

int32_t CameraManager::SetMode(int32_t mode)
{
    const int32_t old = m_mode;
    ChangeMode(mode);
    return old;
}

// Any mode other than first person, the free camera included, goes back to first person.
void CameraManager::ToggleThirdPerson()
{
    ChangeMode(m_mode == kFirstPerson ? m_thirdPersonMode : kFirstPerson);
}

// Gives the yaw and pitch that look from one point to the other, and returns their horizontal
// distance. Pitch is positive looking down: from (0, 0, 1) to (1, 0, 0) it is 2048, while 45
// degrees upward wraps to 14336.
float CameraManager::AnglesToward(const Vector3d& from, const Vector3d& to, int32_t& yaw, int32_t& pitch)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float horizontal = std::sqrt(dx * dx + dy * dy);
    yaw = RoundToInt(std::atan2(dy, dx) * kUnitsPerRadian) & kAngleMask;
    pitch = RoundToInt(std::atan2(from.z - to.z, horizontal) * kUnitsPerRadian) & kAngleMask;
    return horizontal;
}

// Moves the point out in a direction counted in eighths of a turn from the given yaw, then turns
// the view round to look back. With yaw 0, direction 2 and distance 3, the point moves 3 along yaw
// 4096 and the new yaw is 12288. Fractional directions work; values outside 0 to 7 are clamped.
void CameraManager::OffsetViewpoint(Vector3d& point, EulerAngles16& angles, float direction, float distance)
{
    direction = std::clamp(direction, 0.0f, 7.0f);
    const int32_t yaw = RoundToInt(direction * 2048.0f + static_cast<float>(angles.z));
    Matrix rotation;
    MatrixFromAngles16(rotation, {0, 0, yaw});
    point.Add(distance * rotation.m[0][0], distance * rotation.m[0][1], distance * rotation.m[0][2]);
    // The remainder keeps the sign of a negative sum.
    angles = {0, 0, (yaw + 8192) % 16384};
}

// Stores the eye that the other views are built on. The flag switches into the target view from
// any mode but free, and clearing it leads to first person, not back to an earlier chase view. The
// free camera keeps its mode but still gets the new target for following.
void CameraManager::SetTarget(const Vector3d& eye, const EulerAngles16& angles, bool flag)
{
    m_targetPosition = eye;
    m_targetAngles = angles;
    if (m_mode == kFree)
        return;
    if (flag && m_mode != kTarget)
        ChangeMode(kTarget);
    else if (!flag && m_mode == kTarget)
        ChangeMode(kFirstPerson);
}

// Returns true when the view is not first person. In the chase modes each call also advances the
// camera's outward recovery by one frame time, so it should be called once a frame.
bool CameraManager::GetCamera(Vector3d& position, EulerAngles16& angles)
{
    switch (m_mode) {
    case kFree:
        position = m_freeView.position;
        if (m_follow) {
            int32_t yaw = 0;
            int32_t pitch = 0;
            AnglesToward(position, m_targetPosition, yaw, pitch);
            angles = {0, pitch, yaw};
        } else {
            angles = m_freeView.angles;
        }
        break;
    case kChase:
    case kChaseDriver:
    case kChaseGunner:
        ChaseCamera(position, angles);
        break;
    default:
        position = m_targetPosition;
        angles = m_targetAngles;
        break;
    }
    return m_mode != kFirstPerson;
}

void CameraManager::ChaseCamera(Vector3d& position, EulerAngles16& angles)
{
    const Vector3d& target = m_targetPosition;
    // The yaw offset turns with the target's facing, while the pitch is independent of where the
    // target looks.
    Vector3d desired =
        target + ChaseOffset(m_chaseDistance, m_chasePitch, m_targetAngles.z + m_chaseYawOffset);
    Vector3d hit;
    // Keeps the camera out of what the ray met: a hit 4 from the target puts it at 3.5. Hits at 1
    // or nearer are used as they are, since a fixed pull-back of 0.5 could carry the camera past
    // the target.
    if (m_host->TraceRay(target, desired, hit)) {
        const Vector3d toHit = hit - target;
        const float length = toHit.Length();
        desired = hit;
        if (length > kHitMargin)
            desired = hit - toHit.Scaled(kHitPullBack / length);
    }
    const Vector3d toDesired = desired - target;
    const float wanted = toDesired.Length();
    // Moving in happens at once, so an obstacle does not stay between camera and target; moving
    // out is limited by the recovery speed, which avoids a jump when the way clears.
    if (wanted > m_chaseDistanceUsed)
        m_chaseDistanceUsed =
            std::min(m_chaseDistanceUsed + kChaseRecoverySpeed * m_host->GetFrameTime(), wanted);
    else
        m_chaseDistanceUsed = wanted;
    position = target + toDesired.Normalized().Scaled(m_chaseDistanceUsed);
    int32_t yaw = 0;
    int32_t pitch = 0;
    AnglesToward(position, target, yaw, pitch);
    angles = {0, pitch, yaw};
}

// Returns 0 for a key used up here, otherwise the key or the free view's answer. '-' is consumed
// in every mode but first person, so the free view does not see it; '+' lengthens the chase
// distance and still travels on.
int32_t CameraManager::HandleKey(int32_t key)
{
    if (m_mode != kFirstPerson) {
        if (key == '-') {
            m_chaseDistance = std::max(m_chaseDistance - kChaseStep, m_minChaseDistance);
            return 0;
        }
        if (key == '+')
            m_chaseDistance += kChaseStep;
    }
    if (m_mode != kFree)
        return key;
    if (key == 'c') {
        DebugMessage("Coming To Avatar Location");
        m_freeView.position = m_targetPosition;
        // A small shift off the target leaves the follow mode a direction to look in.
        m_freeView.position.x += 0.1f;
        m_freeView.angles = m_targetAngles;
        m_freeView.Update();
        key = 0;
    } else if (key == 'f') {
        m_follow = !m_follow;
        DebugMessage(m_follow ? "FreeCamera Follow Mode ON" : "FreeCamera Follow Mode OFF");
    }
    // While following, the angles come from the target, so '+' alone reaches the free view, as its
    // up key; other keys go back to the caller.
    if (m_follow)
        return key == '+' ? m_freeView.HandleKey(ViewState::kKeyUp) : key;
    return m_freeView.HandleKey(key);
}

// Turns whichever view the mode leaves free. The driver and gunner chase views ignore the mouse
// and keep the angles set by ChooseChaseMode.
void CameraManager::HandleMouse(int32_t dx, int32_t dy)
{
    if (m_mode == kChase) {
        m_chaseYawOffset += kMouseUnits * dx;
        m_chasePitch += kMouseUnits * dy;
    } else if (m_mode == kFree) {
        if (!m_follow && (dx != 0 || dy != 0)) {
            m_freeView.angles.z += kMouseUnits * dx;
            m_freeView.angles.y += kMouseUnits * dy;
            m_freeView.Update();
        }
    } else if (m_mode == kLookAround) {
        m_targetAngles.z += kMouseUnits * dx;
        m_targetAngles.y += kMouseUnits * dy;
    }
}

// Clearing the flag also drops the chosen direction, so the next UpdateDeathCamera starts a new
// movement.
void CameraManager::SetSettled(bool settled)
{
    m_settled = settled;
    if (!settled)
        m_deathDirection = -1;
}

// Moves the stored target view away from the dead player's eye a little each frame and returns
// true once nothing moved. The mode must have been changed through ChangeMode beforehand, because
// the previous mode decides between a single placement and the gradual drift.
bool CameraManager::UpdateDeathCamera(float seconds, const Vector3d& eye, const EulerAngles16& angles)
{
    bool settled = true;
    const bool afterChase = m_previousMode == kTarget || m_previousMode == kChase ||
                            m_previousMode == kChaseDriver || m_previousMode == kChaseGunner;
    if (afterChase) {
        // Placed once behind the chase view; the target is not set again while the player is dead, so a
        // second placement would carry the camera away by the chase distance every frame.
        if (m_deathDirection != kDeathBehindChase) {
            const Vector3d old = m_targetPosition;
            m_targetPosition = old + ChaseOffset(m_chaseDistance, m_chasePitch, m_chaseYawOffset);
            int32_t yaw = 0;
            int32_t pitch = 0;
            AnglesToward(m_targetPosition, old, yaw, pitch);
            m_targetAngles = {0, pitch, yaw};
            m_deathDirection = kDeathBehindChase;
        }
        m_settled = settled;
        return settled;
    }

    // Covers both -1 from SetSettled and the chase marker 9 left by an earlier death; clock and
    // speed restart with the new direction.
    if (m_deathDirection < 0 || m_deathDirection > kDeathAbove) {
        m_deathSpeedFactor = 1.0f;
        m_deathClock = 0.0f;
        m_deathDirection = platform::Rand() % 9;
    }
    m_deathClock += seconds;
    if (m_deathClock > kDeathSlowAfter)
        m_deathSpeedFactor = std::max(m_deathSpeedFactor - kDeathSlowRate * seconds, kDeathMinFactor);

    if (m_deathDirection < kDeathAbove) {
        m_targetAngles.x = 0;
        m_targetAngles.y = 0;
        // The yaw opposite to the movement, so the camera looks back at the eye: direction 2 moves
        // along 4096 and faces 12288.
        const int32_t desired = (m_deathDirection * 2048 + 8192) & kAngleMask;
        // A share of the whole turn from the eye's yaw, not of what remains, so the speed is even.
        // For a turn of 8192 and a frame of 0.02 seconds the step is about 655.
        const float step = static_cast<float>(desired - angles.z) * kDeathTurnRate * seconds;
        // Stops when a step or less remains, so the yaw does not swing back and forth around its
        // goal.
        if (std::fabs(static_cast<float>(desired - m_targetAngles.z)) > std::fabs(step)) {
            m_targetAngles.z = (m_targetAngles.z + RoundToInt(step)) & kAngleMask;
            settled = false;
        }
    } else {
        // The camera above tips downward at 280 degrees a second, a quarter of a second for the 70
        // degrees. The last step may pass the limit: from 0 with 0.02-second frames, 13 steps of
        // 255 end at 3315.
        if (static_cast<float>(m_targetAngles.y) < kDeathMaxPitch) {
            m_targetAngles.y += RoundToInt(kDeathPitchRate * seconds);
            settled = false;
        }
        // At the same time the view turns until it is 50 degrees from the eye's yaw.
        if (std::fabs(static_cast<float>(angles.z - m_targetAngles.z)) < kDeathYawSpread) {
            m_targetAngles.z = (m_targetAngles.z + RoundToInt(kDeathYawRate * seconds)) & kAngleMask;
            settled = false;
        }
    }

    const Vector3d& offset = m_deathOffsets[m_deathDirection];
    const float speed = kDeathMoveRate * m_deathSpeedFactor * seconds;
    struct Axis {
        float eye;
        // A reference, so moving a copied Axis in the loop still writes m_targetPosition.
        float& target;
        float offset;
    };
    for (Axis axis : {Axis{eye.z, m_targetPosition.z, offset.z}, Axis{eye.x, m_targetPosition.x, offset.x},
                      Axis{eye.y, m_targetPosition.y, offset.y}}) {
        // Each axis stops by itself once it is the offset's size away from the eye. Starting at
        // the eye, half the way is covered in the first 1.25 seconds and the rest, slowing down,
        // by about 2.9 seconds.
        if (std::fabs(axis.eye - axis.target) < std::fabs(axis.offset)) {
            axis.target += axis.offset * speed;
            settled = false;
        }
    }
    m_settled = settled;
    return settled;
}

// Raises or lowers the limit and pushes the camera out if it is now too near. With distance 4 and
// limit 2, a new limit of 6 gives distance 6, and RestoreChaseDistance returns to 4 and 2. One
// earlier limit is kept, so pair each call with a restore.
void CameraManager::SetMinChaseDistance(float distance)
{
    m_rememberedMinimum = m_minChaseDistance;
    m_minChaseDistance = distance;
    if (m_chaseDistance < distance) {
        m_rememberedDistance = m_chaseDistance;
        m_chaseDistance = distance;
    }
}

void CameraManager::RestoreChaseDistance()
{
    // A negative value means the distance was not pushed out, and the current one is kept.
    // Otherwise zooming done in the meantime is discarded.
    if (m_rememberedDistance >= 0.0f) {
        m_chaseDistance = m_rememberedDistance;
        m_rememberedDistance = -1.0f;
    }
    m_minChaseDistance = m_rememberedMinimum;
}

// Picks the third-person view from the player's seat: a forced chase comes first, then driver or
// gunner, then the plain chase for passengers.
void CameraManager::ChooseChaseMode(GameObject* player, GameObject* vehicle, GameObject* previousVehicle)
{
    if (m_host->IsChaseForced()) {
        m_thirdPersonMode = kChase;
    } else if (vehicle != nullptr && IsKindOf(vehicle, kGameObjectTypeVehicle)) {
        const bool driver = m_host->IsDriver(vehicle, player);
        if (driver || m_host->IsGunner(vehicle, player)) {
            // These views do not take the mouse, so an orbit left over from the plain chase must
            // be reset here.
            m_chaseYawOffset = kChaseYawOffset;
            m_chasePitch = kChasePitch;
            m_thirdPersonMode = driver ? kChaseDriver : kChaseGunner;
        } else {
            m_thirdPersonMode = kChase;
        }
    } else if (previousVehicle != nullptr) {
        // Reached when the player has left a container for none or for one that is not a vehicle;
        // the chase angles stay as they were.
        m_thirdPersonMode = kChaseDriver;
    }
    // An outside view changes over at once; first person waits for the next toggle.
    if (m_mode != kFirstPerson && m_mode != m_thirdPersonMode)
        ChangeMode(m_thirdPersonMode);
}

// A container that is itself inside another object gets the plain chase whatever the player's
// seat, and takes effect at the next toggle. Otherwise the seat decides.
void CameraManager::ReconsiderContainer()
{
    GameObject* container = m_player != nullptr ? m_player->mParent : nullptr;
    if (container == nullptr)
        return;
    if (container->mParent != nullptr)
        m_thirdPersonMode = kChase;
    else
        ChooseChaseMode(m_player, container, nullptr);
}

// Moves the observation from the old avatar to the new one. Objects that are not avatars are
// passed over, so taking control of something else does not make it the player.
void CameraManager::FollowPlayer(GameObject* previous, GameObject* next)
{
    if (IsKindOf(previous, kGameObjectTypeAvatar)) {
        Observe(previous, false);
        if (previous == m_player)
            m_player = nullptr;
    }
    if (!IsKindOf(next, kGameObjectTypeAvatar))
        return;
    m_player = next;
    Observe(next, true);
    // The container is watched too, because its own parent change alters the view without any
    // event from the player.
    if (next->mParent != nullptr) {
        Observe(next->mParent, true);
        ReconsiderContainer();
    }
}

// The event id decides which type the event is cast to, so sender and id must agree. A parent
// change of the player picks the view from the new container and moves the observation there; one
// from another watched object leads to ReconsiderContainer.
void CameraManager::NotifyObjectChanged(const GameObjectEvent& event)
{
    if (event.id == kEventControlledObjectChanged) {
        const auto& changed = static_cast<const ControlledObjectChangedEvent&>(event);
        FollowPlayer(changed.previousObject, changed.newObject);
        return;
    }
    if (event.id != kEventParentChanged || m_player == nullptr)
        return;
    if (event.object == m_player) {
        const auto& moved = static_cast<const ParentChangeEvent&>(event);
        ChooseChaseMode(m_player, moved.newParent, moved.oldParent);
        // The old container's changes no longer matter once the player has left it.
        if (moved.oldParent != nullptr && moved.oldParent != moved.newParent)
            Observe(moved.oldParent, false);
        if (moved.newParent != nullptr)
            Observe(moved.newParent, true);
        return;
    }
    ReconsiderContainer();
}
