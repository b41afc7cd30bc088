// What the player points at: the crosshair's probe ray, the lock-on target of the held weapon and its reports
// to the server, the target line that names the object under the crosshair, and the reticle's colour and hit
// marker.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/TargetingStates.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "messages/CombatReportMessages.h"
#include "utils/TextFormatting.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/ClientCrosshairQueries.h"
#include "vlclient/game/CrosshairObjectQueries.h"
#include "vlclient/game/RaytraceQueries.h"
#include "vlclient/hud/Crosshair.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/InertText.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VehicleRole.h"
#include "vlclient/objects/WeaponRole.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The probe ray's queue (high priority) and what every crosshair ray is traced against.
constexpr int32_t kProbeQueue = 2;
constexpr int32_t kTraceEverything = 15;
// The kind of the tracked-target report.
constexpr int32_t kReportTrackedTarget = 1;
// Client flags the crosshair reads: an avatar the server made invulnerable, a deploying weapon whose
// placement is valid, and a seat weapon selected for its seat.
constexpr uint32_t kClientInvulnerable = 0x100;
constexpr uint32_t kSeatWeaponSelected = 0x8;
// The client option that colours the hit marker by the empire that was hit.
constexpr uint32_t kOptionHitMarkerByEmpire = 0x80000;
// The latest state age, in milliseconds, that the target line shows in green.
constexpr uint32_t kFreshStateMs = 500;
constexpr int32_t kHeavyArmor = 2;

const UIColor kLockAcquiring{0, 255, 0, 255};
const UIColor kLockHeld{255, 0, 0, 255};
const UIColor kHitOwnEmpire{124, 252, 0, 255};
const UIColor kHitByEmpire[3] = {{255, 32, 32, 255}, {32, 32, 229, 255}, {192, 32, 192, 255}};
const UIColor kHitOtherEmpire{255, 255, 255, 255};
const UIColor kHitPlain{255, 175, 15, 255};

Vector3d ForwardAxis(const EulerAngles16& angles)
{
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    return {rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
}

float Distance(const Vector3d& a, const Vector3d& b)
{
    return Vector3d{a.x - b.x, a.y - b.y, a.z - b.z}.Length();
}

Vector3d PositionOf(const GameObject& object)
{
    const MessageVector p = object.GetPosition();
    return {p.x, p.y, p.z};
}

Weapon* AsWeapon(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(object)
                                                                        : nullptr;
}

// The lock-on values of the class that the weapon's current ammunition fires; null without a weapon or
// without current ammunition.
const ProjectileProperties* LockOnProperties(Weapon* weapon)
{
    if (weapon == nullptr || weapon->mManager == nullptr)
        return nullptr;
    const Ammunition* ammo = weapon->GetAmmunitionObject();
    if (ammo == nullptr)
        return nullptr;
    return weapon->mManager->GetProjectileProperties(ammo->GetProjectileEntry(weapon->GetProjectileIndex()));
}

// The avatar's lock-on state (object state 4), or null while it has none.
GameObjectState* TargetingStateOf(GameObject* avatar)
{
    return avatar != nullptr ? avatar->mStates.GetState(kStateTargeting) : nullptr;
}

// The lock-on state as the class that follows a target; null for a bare marker of the state.
GOS_IsTargeting* AsLockOn(GameObjectState* state)
{
    if (state == nullptr || std::strcmp(state->GetName(), GOS_IsTargeting::kName) != 0)
        return nullptr;
    return static_cast<GOS_IsTargeting*>(state);
}

// Whether the lock-on values let the object be locked: avatars by their armour, vehicles by whether they fly.
bool QualifiesAsVehicle(GameObject& vehicle, const ProjectileProperties& lock)
{
    return lock.HasProjectileFlag(vehicle.IsKindOf(kGameObjectTypeFlightVehicle)
                                      ? ProjectileProperties::kFlagAutolockFlightVehicle
                                      : ProjectileProperties::kFlagAutolockVehicle);
}

bool QualifiesAsAvatar(GameObject& avatar, const ProjectileProperties& lock)
{
    if (lock.HasProjectileFlag(ProjectileProperties::kFlagAutolockSoldier))
        return true;
    return lock.HasProjectileFlag(ProjectileProperties::kFlagAutolockHeavy) &&
           static_cast<Avatar&>(avatar).GetArmorType() == kHeavyArmor;
}

// Where the player looks from: the UI's camera, else the controlled object's eye.
void LookFrom(VorlaneGameParts& parts, const Vector3d& eye, const EulerAngles16& eyeAngles,
              Vector3d& position, EulerAngles16& angles)
{
    if (!parts.GetCamera(position, angles)) {
        position = eye;
        angles = eyeAngles;
    }
}

UIString Widen(const char* text)
{
    return UIString(text, text + std::strlen(text));
}

} // namespace

CrosshairObjectQueries* VorlaneGame::CrosshairQueries(std::optional<ClientCrosshairQueries>& own)
{
    if (CrosshairObjectQueries* queries = m_parts.GetCrosshairQueries())
        return queries;
    return m_objectManager != nullptr ? &own.emplace(*m_objectManager) : nullptr;
}

void VorlaneGame::ProbeCrosshairTarget()
{
    if (m_probePending)
        return;
    Vector3d camera;
    EulerAngles16 angles;
    LookFrom(m_parts, m_eyePosition, m_eyeAngles, camera, angles);
    const Vector3d forward = ForwardAxis(angles);
    const Vector3d end{camera.x + forward.x * kProbeDistance, camera.y + forward.y * kProbeDistance,
                       camera.z + forward.z * kProbeDistance};
    // The ray passes through the player's own vehicle, or through the player when on foot.
    GameObject* controlled = GameObjectOf(m_current);
    GameObject* passedThrough =
        controlled != nullptr && controlled->mParent != nullptr ? controlled->mParent : controlled;
    const int32_t owner = passedThrough != nullptr ? passedThrough->GetGuid() : 0;
    if (SubmitRaytrace(camera, end, this, owner, 0, kProbeQueue, kTraceEverything))
        m_probePending = true;
}

void VorlaneGame::UpdateHeldWeapon(GameObject* heldWeapon)
{
    ClientGameObject* candidate = nullptr;
    const ProjectileProperties* lock = LockOnProperties(AsWeapon(heldWeapon));
    std::optional<ClientCrosshairQueries> ownQueries;
    CrosshairObjectQueries* queries = CrosshairQueries(ownQueries);
    if (lock != nullptr && lock->HasProjectileFlag(ProjectileProperties::kFlagAutolock) &&
        !m_parts.IsFreeCamera() && queries != nullptr) {
        Vector3d camera;
        EulerAngles16 angles;
        LookFrom(m_parts, m_eyePosition, m_eyeAngles, camera, angles);
        std::vector<ClientGameObject*> inCone;
        queries->FindObjectsInCone(camera, angles, lock->autolock_angle, lock->autolock_range, inCone);

        // The nearest object of the controlled object's region that is no projectile.
        ClientGameObject* nearest = nullptr;
        float nearestDistance = 0.0f;
        for (ClientGameObject* object : inCone) {
            GameObject* generic = GameObjectOf(object);
            if (generic == nullptr || generic->IsKindOf(kGameObjectTypeProjectile) ||
                object->GetRegion() != m_currentRegion)
                continue;
            const float distance = Distance(camera, PositionOf(*generic));
            if (nearest == nullptr || distance < nearestDistance) {
                nearest = object;
                nearestDistance = distance;
            }
        }

        // A soldier in a vehicle is locked through the vehicle.
        GameObject* target = GameObjectOf(nearest);
        bool qualifies = false;
        if (target != nullptr && target->mParent != nullptr &&
            target->mParent->IsKindOf(kGameObjectTypeVehicle)) {
            target = target->mParent;
            qualifies = QualifiesAsVehicle(*target, *lock);
        } else if (target != nullptr && target->IsKindOf(kGameObjectTypeAvatar)) {
            qualifies = QualifiesAsAvatar(*target, *lock);
        } else if (target != nullptr && target->IsKindOf(kGameObjectTypeVehicle)) {
            qualifies = QualifiesAsVehicle(*target, *lock);
        }
        GameObject* controlled = GameObjectOf(m_current);
        if (qualifies &&
            (target->IsCloaking() || (lock->HasProjectileFlag(ProjectileProperties::kFlagAutolockIff) &&
                                      controlled != nullptr && target->mEmpire == controlled->mEmpire)))
            qualifies = false;

        // The target must be in sight of the player: a ray that hits anything else on the way loses it.
        GameObject* player = GameObjectOf(m_player);
        if (qualifies && player != nullptr) {
            const RaytraceTask* hit = m_parts.Raytrace(player->GetSphereCenter(), target->GetSphereCenter(),
                                                       player->GetGuid(), kTraceEverything);
            qualifies = hit == nullptr || !hit->hitFlag || hit->hitGuid == target->GetGuid();
        }
        if (qualifies)
            candidate = ClientOf(target);
    }
    SetTrackedTarget(candidate);
}

void VorlaneGame::SetTrackedTarget(ClientGameObject* target)
{
    GameObject* player = GameObjectOf(m_player);
    if (player == nullptr || (m_player->GetClientFlags() & ClientGameObject::kClientControlled) == 0)
        return;
    bool report = false;
    if (target != m_trackedTarget) {
        StopObserving(GameObjectOf(m_trackedTarget), kEventObjectDeleted);
        m_trackedTarget = target;
        Observe(GameObjectOf(target), kEventObjectDeleted);
        report = true;
    }
    if (GameObjectState* lockOnState = TargetingStateOf(player)) {
        const ProjectileProperties* lock = LockOnProperties(AsWeapon(m_player->GetHeldObject()));
        if (GOS_IsTargeting* lockOn = AsLockOn(lockOnState); lockOn != nullptr && lock != nullptr)
            lockOn->UpdateTarget(GameObjectOf(target), lock->autolock_activate_duration,
                                 lock->autolock_deactivate_duration);
        m_trackResendTimer += kFixedStep;
        if (m_trackResendTimer > kTrackResendSeconds && target != nullptr) {
            m_trackResendTimer = 0.0f;
            report = true;
        }
    }
    VlComm* comm = m_parts.GetComm();
    if (!report || comm == nullptr)
        return;
    // A lock given up is reported with an empty list.
    ObjectDetectedMessage message(*player, *player, kReportTrackedTarget);
    if (GameObject* tracked = GameObjectOf(target))
        message.AddDetected(*tracked);
    comm->Send(message, true);
}

bool VorlaneGame::IsWithinUseReach(ClientGameObject& useTarget)
{
    GameObject* target = GameObjectOf(&useTarget);
    GameObject* controlled = GameObjectOf(m_current);
    if (target == nullptr || controlled == nullptr)
        return false;
    // A vehicle answers through the mount search, which found the seat or trunk of the nearest one in reach;
    // anything else answers what the use key would do to it from where the player stands.
    if (target->IsKindOf(kGameObjectTypeVehicle))
        return m_interactionTarget == &useTarget && m_mountPromptCode != 0;
    return target->GetInteraction(controlled) != 0;
}

void VorlaneGame::UpdateUseTarget(ClientGameObject* useTarget)
{
    m_targetLine = TargetLine(useTarget);
    if (HUD* hud = m_parts.GetHud())
        hud->SetTargetName(m_targetLine);
}

UIString VorlaneGame::TargetLine(ClientGameObject* useTarget)
{
    GameObject* player = GameObjectOf(m_player);
    GameObject* target = GameObjectOf(useTarget);
    std::optional<ClientCrosshairQueries> ownQueries;
    CrosshairObjectQueries* queries = CrosshairQueries(ownQueries);
    if (player == nullptr || target == nullptr || target == player->mParent) {
        return {};
    }
    Vector3d camera;
    EulerAngles16 angles;
    LookFrom(m_parts, m_eyePosition, m_eyeAngles, camera, angles);
    const float distance = Distance(PositionOf(*target), camera);
    const bool nameVisible = queries == nullptr || queries->IsNameVisible(*useTarget);
    const bool seen = target->mEmpire == player->mEmpire || (!target->IsCloaking() && nameVisible);
    const float inspectDistance = queries != nullptr ? queries->GetMaxInspectDistance(*useTarget) : FLT_MAX;
    const UIString name = useTarget->GetDisplayName();
    if (!seen || inspectDistance < distance || name.empty()) {
        return {};
    }

    // The distance in green within the held weapon's range, else in red; for an avatar, its state's age
    // while the user asks for latencies, and its invulnerability. Without a weapon in hand the colour says
    // whether the use key reaches the target (an item to pick up, a seat, a terminal): no weapon's range
    // would leave it red at every distance.
    const Weapon* weapon = AsWeapon(m_player->GetHeldObject());
    const bool reached = weapon != nullptr ? weapon->GetRange() > distance : IsWithinUseReach(*useTarget);
    char text[96];
    std::snprintf(text, sizeof text, reached ? "\\#00FF00[%.1fm]" : "\\#FF0000[%.1fm]",
                  static_cast<double>(distance));
    std::string distanceText = text;
    if (target->IsKindOf(kGameObjectTypeAvatar)) {
        if (queries != nullptr && m_parts.IsWorldConnected() && m_parts.IsLatencyShown()) {
            const uint32_t age = Timer::Instance()->GetMilliseconds() - queries->GetStateTimeMs(*useTarget);
            std::snprintf(text, sizeof text, age <= kFreshStateMs ? " \\#00FF00%dms" : " \\#FF0000%dms",
                          static_cast<int>(age));
            distanceText += text;
        }
        if ((useTarget->GetClientFlags() & kClientInvulnerable) != 0)
            distanceText += "\\#FF0000(Invulnerable)";
    }

    VorlaneStringMap* strings = m_parts.GetStringMap();
    const UIString format =
        strings != nullptr
            ? strings->LookupString(useTarget == m_trackedTarget ? "@TrackObject" : "@InspectObject")
            : UIString{};
    UIString line;
    // The name is outside text (a player's may hold anything): only the distance and marks are styled.
    FormatLocalizedText(line, format.c_str(), InertText(name).c_str(), Widen(distanceText.c_str()).c_str());
    return line;
}

void VorlaneGame::UpdateTargetDisplay(ClientGameObject* useTarget)
{
    GameObject* player = GameObjectOf(m_player);
    if (player == nullptr)
        return;

    // The held weapon, or the weapon selected for the player's seat.
    ClientGameObject* weapon = ClientOf(AsWeapon(m_player->GetHeldObject()));
    if (weapon == nullptr) {
        ClientGameObject* parent = m_player->GetParent();
        VehicleRole* vehicle = parent != nullptr ? parent->AsVehicle() : nullptr;
        const int32_t mounts = vehicle != nullptr ? vehicle->GetSeatMountCount(m_player) : 0;
        for (int32_t mount = 0; mount < mounts && weapon == nullptr; ++mount) {
            uint32_t flags = 0;
            ClientGameObject* seatWeapon = vehicle->GetSeatMountWeapon(m_player, mount, flags);
            if (seatWeapon != nullptr && (flags & kSeatWeaponSelected) != 0)
                weapon = seatWeapon;
        }
    }
    Weapon* genericWeapon = AsWeapon(GameObjectOf(weapon));
    WeaponRole* role = weapon != nullptr ? weapon->AsWeapon() : nullptr;
    Crosshair* reticle = role != nullptr ? role->GetCachedCrosshair() : nullptr;
    if (genericWeapon == nullptr || reticle == nullptr)
        return;

    reticle->SetPlacementValid(false);
    UIColor color = reticle->GetDefaultColor();
    GameObject* controlled = GameObjectOf(m_current);
    const GameObjectState* lockOn = TargetingStateOf(player);
    GameObject* target = GameObjectOf(useTarget);
    if (genericWeapon->mWeaponProperties->HasWeaponFlag(WeaponProperties::kFlagDeployableIsActive)) {
        const bool valid = role->IsPlacementValid();
        reticle->SetPlacementValid(valid);
        color = valid ? reticle->GetFriendlyColor() : reticle->GetEnemyColor();
    } else if (lockOn != nullptr && !m_parts.IsFreeCamera()) {
        if (lockOn->GetProgress() == GOS_IsTargeting::kAcquiring)
            color = kLockAcquiring;
        else if (lockOn->GetProgress() == GOS_IsTargeting::kLockedHeld)
            color = kLockHeld;
    } else if (target != nullptr) {
        if (genericWeapon->GetRange() < Distance(PositionOf(*player), PositionOf(*target)))
            color = reticle->GetRangeColor();
        else if (target->IsKindOf(kGameObjectTypeAvatar) || target->IsKindOf(kGameObjectTypeVehicle)) {
            const int32_t empire = controlled != nullptr ? controlled->mEmpire : GameObject::kEmpireNone;
            if (empire == target->mEmpire)
                color = reticle->GetFriendlyColor();
            else if (empire != GameObject::kEmpireNone)
                color = reticle->GetEnemyColor();
        }
    }

    // The hit marker runs down with the fixed step.
    m_hitMarkerTime -= kFixedStep;
    if (m_hitMarkerTime >= 0.0f) {
        UIColor marker = kHitPlain;
        if ((m_parts.GetClientOptionFlags() & kOptionHitMarkerByEmpire) != 0) {
            if (controlled != nullptr && m_hitMarkerEmpire == controlled->mEmpire)
                marker = kHitOwnEmpire;
            else if (m_hitMarkerEmpire >= 0 && m_hitMarkerEmpire < 3)
                marker = kHitByEmpire[m_hitMarkerEmpire];
            else
                marker = kHitOtherEmpire;
        }
        reticle->SetFlashColor(marker);
    } else {
        reticle->ClearFlash();
    }
    reticle->SetColor(color);
}

void VorlaneGame::SetHitMarker(int32_t empire, float seconds)
{
    m_hitMarkerEmpire = empire;
    m_hitMarkerTime = seconds;
}
