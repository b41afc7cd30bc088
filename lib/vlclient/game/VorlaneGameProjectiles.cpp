// The game controller's projectiles: the player's own shots, made under guids of the local pool and each
// told to the server, the shots of other weapons shown without the server, the server's launch messages, and
// the throw of a deployable.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/definitions/FireModeProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/AngleConversions.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/Weapon.h"
#include "messages/WeaponMessages.h"
#include "platform/sys/Rand.h"
#include "utils/IdPool.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/WeaponRole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kLocalCategory = "SpawnLocalProjectile";
constexpr const char* kRemoteCategory = "SpawnRemoteProjectile";
constexpr const char* kLaunchCategory = "OnReceive(ProjectileLaunchMessage)";

// Angles count 16384 units to a full turn, so the mask keeps the low 14 bits and wraps whatever
// lies outside: 16384 becomes 0 and -1 becomes 16383.
constexpr int32_t kAngleMask = 0x3fff;
constexpr int32_t kHalfTurn = 8192;
// A shot aimed where the eye looks, without a use target, aims at the point this far ahead of the eye.
constexpr float kAimAheadDistance = 50.0f;
// A remote shooter's shot leaves this far above its position when its muzzle is not used.
constexpr float kRemoteShotHeight = 1.2f;
// Remote shots without a lifetime limit are not shown while the engine holds more live items than this.
constexpr int32_t kMaxLiveItems = 192;
// Stands in for the refire time of a weapon without a current fire mode; SpawnRemoteProjectile
// doubles it, which gives a quiet window of 1000 ms after a launch message.
constexpr double kDefaultRefireMs = 500.0;
constexpr uint32_t kGrenadeRemovalDelayMs = 2000;
constexpr uint32_t kMinimumDeployDelayMs = 1000;
// The membership key a weapon holds while its deployable is being thrown.
constexpr int32_t kDeployingMembership = 124;
// Added to the throw's delay so that the action timer outlasts the scheduled event: a delay of
// 1000 ms gives a timer of 1.05 seconds.
constexpr float kDeployActionMargin = 0.05f;
constexpr float kTrainingDeployActionSeconds = 1.0f;
// A projectile of the player's weapon the player guides.
constexpr uint32_t kClientGuidedProjectile = 0x40;
// The shot of a knife whose avatar's melee booster is on.
constexpr uint32_t kClientKnifeShot = 0x4;
// An avatar whose remote shots leave from the weapon's muzzle.
constexpr uint32_t kClientShootsFromMuzzle = 0x20000;

// The first row of the rotation matrix is the forward axis. It has unit length, so scaling it by a
// speed gives a velocity and scaling it by a distance gives an offset.
Vector3d Forward(const EulerAngles16& angles)
{
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    return {rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
}

// Rounds to the nearest unit and then wraps, so the negative half of what atan2 returns lands in
// the upper half of the range: a rounded -4096 becomes 12288.
int32_t ToAngle(double radians)
{
    return static_cast<int32_t>(std::lround(radians * kAngleUnitsPerRadian)) & kAngleMask;
}

// Roll 0, pitch and yaw from the point toward the aim point.
EulerAngles16 AnglesToward(const Vector3d& from, const Vector3d& aim)
{
    const double dx = aim.x - from.x;
    const double dy = aim.y - from.y;
    EulerAngles16 angles;
    // Pitch grows downward: the height difference is taken as from minus aim, so an aim point
    // above the start gives a negative angle that wraps to the top of the range. Two equal points
    // give pitch and yaw 0, since atan2(0, 0) is 0.
    angles.y = ToAngle(std::atan2(from.z - aim.z, std::sqrt(dx * dx + dy * dy)));
    angles.z = ToAngle(std::atan2(dy, dx));
    return angles;
}

EulerAngles16 Sum(const EulerAngles16& a, const EulerAngles16& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The angles of the shooter: an avatar's own angles turned by its view angles.
EulerAngles16 ShooterAngles(GameObject& shooter)
{
    if (!shooter.IsKindOf(kGameObjectTypeAvatar))
        return shooter.mOrientation;
    return Sum(shooter.mOrientation, static_cast<Avatar&>(shooter).GetViewAngles());
}

// May return null, and each caller here has its own answer to that: one projectile, no added
// speed, the default refire time, or no throw at all.
const FireModeProperties* CurrentFireMode(const Weapon& weapon)
{
    return weapon.mWeaponProperties->GetFireMode(static_cast<int32_t>(weapon.mFireMode));
}

// A fire mode with 0 or a negative count still fires one projectile.
int32_t ProjectilesPerShot(const Weapon& weapon)
{
    const FireModeProperties* mode = CurrentFireMode(weapon);
    return mode != nullptr ? std::max(mode->shotsperround, 1) : 1;
}

float AddedSpeed(const Weapon& weapon)
{
    const FireModeProperties* mode = CurrentFireMode(weapon);
    return mode != nullptr ? mode->add_velocity : 0.0f;
}

// The first avatar or vehicle that holds the weapon, however far out.
GameObject* CarrierOf(GameObject& weapon)
{
    // The walk starts at the parent, so the weapon itself is not considered, and the nearest match
    // wins: a weapon whose parent is an avatar yields that avatar even when the avatar's own
    // parent is a vehicle.
    for (GameObject* parent = weapon.mParent; parent != nullptr; parent = parent->mParent) {
        if (parent->IsKindOf(kGameObjectTypeAvatar) || parent->IsKindOf(kGameObjectTypeVehicle))
            return parent;
    }
    return nullptr;
}

bool IsKnife(const Weapon& weapon)
{
    return weapon.mWeaponProperties->HasWeaponFlag(WeaponProperties::kFlagIsAKnife);
}

} // namespace

void VorlaneGame::SetProjectileClientOps(ProjectileClientOps* ops)
{
    // Null goes back to the controller's own operations, so the pointer is usable after this call;
    // the code below calls through it without a test. Operations passed in are only pointed to and
    // must outlive their use here.
    m_projectileOps = ops != nullptr ? ops : &m_programProjectileOps;
}

// Local fire.

void VorlaneGame::FireLocalWeapon(GameObject* weaponObject, bool delayed)
{
    if (weaponObject == nullptr || !weaponObject->IsKindOf(kGameObjectTypeWeapon))
        return;
    auto* weapon = static_cast<Weapon*>(weaponObject);
    ClientGameObject* weaponClient = ClientOf(weapon);
    // A delayed shot ends the weapon's charging first, so the state is cleared even if the throw
    // fails or no projectile can be made further down.
    if (WeaponRole* role = weaponClient != nullptr ? weaponClient->AsWeapon() : nullptr;
        delayed && role != nullptr)
        role->SetCharging(false);

    GameObject* playerObject = GameObjectOf(m_player);
    Ammunition* ammo = weapon->GetAmmunition();
    // Three ways to fire, tested in this order: an active deployable is thrown, a weapon without
    // projectiles is used as a tool, and anything else spawns projectiles. The deployable comes
    // first because it must not be judged by its ammunition.
    if (weapon->mWeaponProperties->HasWeaponFlag(WeaponProperties::kFlagDeployableIsActive)) {
        if (playerObject != nullptr && playerObject->IsKindOf(kGameObjectTypeAvatar)) {
            auto* avatar = static_cast<Avatar*>(playerObject);
            // The hand is emptied before the throw is tried, so the avatar no longer holds the
            // weapon when a failed throw removes it just below.
            if (avatar->GetHeldObject() == weapon)
                avatar->SetHeldObject(nullptr);
        }
        uint32_t delayMs = 0;
        // False means that the weapon has nothing it can deploy or no avatar to throw it. The
        // object is then removed and the method ends without recoil.
        if (!SendDeployableThrow(weapon, delayMs)) {
            if (m_objectManager != nullptr)
                m_objectManager->RemoveObject(weapon, true);
            return;
        }
        // In training no message goes out and no event is scheduled; the player just gets a fixed
        // action timer.
        if (IsTrainingMode()) {
            if (m_player != nullptr)
                m_projectileOps->SetActionTimer(*m_player, kTrainingDeployActionSeconds);
        } else {
            // The membership marks the weapon as being thrown while the event is pending. The
            // event is scheduled with the same delay that went to the server.
            weapon->SetMembership(true, kDeployingMembership);
            // The event carries the thrown item's guid in its user word: nothing is left allocated when the
            // game ends before it fires.
            if (m_scheduler != nullptr)
                m_scheduler->Schedule(kEventDeployableThrown, delayMs, 0, 0,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(weapon->GetGuid())),
                                      this);
            if (m_player != nullptr)
                m_projectileOps->SetActionTimer(*m_player,
                                                static_cast<float>(delayMs) * 0.001f + kDeployActionMargin);
        }
    } else if (ammo == nullptr || ammo->GetProjectileEntry(0) == InternedName("none")) {
        // A tool, or a weapon without ammunition, is used on what the crosshair shows.
        UseFiredTool(weapon);
    } else {
        EulerAngles16 launch;
        std::vector<GameObject*> spawned;
        SpawnLocalProjectile(weapon, ammo, launch, spawned);
        // Only the first projectile of a shot is set up for guiding and lock-on, so a weapon with
        // several projectiles per shot guides one of them. The cast holds because
        // SpawnLocalProjectile adds nothing but projectiles to the list.
        if (!spawned.empty())
            StartFirstProjectile(*weapon, *static_cast<Projectile*>(spawned.front()));
        // Each projectile is told to the server on its own. If spawning stopped halfway, the ones
        // already made are in the list and are still sent.
        if (VlComm* comm = m_parts.GetComm()) {
            for (GameObject* projectile : spawned)
                comm->SendWeaponFire(*weapon, static_cast<Projectile*>(projectile)->AsMessageProjectile());
        }
        // A weapon that is deleted after use goes once its last round is fired, which is why the
        // count is read after the spawning.
        if ((weapon->mWeaponProperties->inventory_flags & InventoryObjectProperties::kFlagDeleteAfterUse) !=
                0 &&
            weapon->GetAmmoCount() == 0) {
            // Anything but a hand grenade is removed at once, and the return keeps AddRecoil from
            // touching the removed weapon. A grenade stays for the removal delay; its event
            // carries the guid instead of a pointer, so it does not depend on the object still
            // being there.
            if (!weapon->IsKindOf(kGameObjectTypeHandGrenade)) {
                if (m_objectManager != nullptr)
                    m_objectManager->RemoveObject(weapon, true);
                return;
            }
            if (m_scheduler != nullptr)
                m_scheduler->Schedule(kEventGrenadeUsedUp, kGrenadeRemovalDelayMs, 0, 0,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(weapon->GetGuid())),
                                      this);
        }
    }
    weapon->AddRecoil();
}

// Links a guided shot to all who take part in guiding it: the player's client object, the weapon,
// the avatar if the player is one, and the shot's own client flag. An autolock shot is independent
// of that and only needs the player's object and the object manager.
void VorlaneGame::StartFirstProjectile(Weapon& weapon, Projectile& projectile)
{
    const ProjectileProperties& definition = projectile.GetProjectileProperties();
    GameObject* playerObject = GameObjectOf(m_player);
    if (definition.HasProjectileFlag(ProjectileProperties::kFlagPlayerGuided)) {
        if (m_player != nullptr)
            m_projectileOps->StartGuiding(*m_player, projectile);
        if (m_objectManager != nullptr)
            m_objectManager->StartObservingObject(&projectile, &weapon, kEventWeaponShotFired);
        if (playerObject != nullptr && playerObject->IsKindOf(kGameObjectTypeAvatar))
            static_cast<Avatar*>(playerObject)->SetGuidedObject(&projectile);
        weapon.StartGuiding(&projectile);
        if (ClientGameObject* client = ClientOf(&projectile))
            client->SetClientFlags(kClientGuidedProjectile, true);
    }
    if (definition.HasProjectileFlag(ProjectileProperties::kFlagAutolock) && playerObject != nullptr &&
        m_objectManager != nullptr)
        m_objectManager->StartObservingObject(&projectile, playerObject, kEventStateProgress);
}

void VorlaneGame::UseFiredTool(GameObject* weapon)
{
    UseHeldItemOn(m_useTarget, ClientOf(weapon), true);
}

// Finds where a local shot starts and which way it points. True means that the wanted eye or
// muzzle was found. On false the outputs are either untouched (eye wanted, no controlled object)
// or hold the weapon's own place, so a caller that ignores the result must preset both.
bool VorlaneGame::FindLocalLaunch(GameObject* weaponObject, int32_t spawnPoint, Vector3d& position,
                                  EulerAngles16& angles)
{
    auto* weapon = static_cast<Weapon*>(weaponObject);
    Vector3d eye;
    EulerAngles16 eyeAngles;
    const bool hasEye = m_current != nullptr;
    if (hasEye)
        m_current->GetEyePoint(eye, eyeAngles);
    if (spawnPoint == ClientProjectileProperties::kSpawnAtEye) {
        if (hasEye) {
            position = eye;
            angles = eyeAngles;
        }
        return hasEye;
    }

    Vector3d muzzle;
    Matrix rotation;
    bool hasMuzzle = false;
    // The first-person muzzle counts only when the controlled object itself controls the weapon.
    // In other cases, or when that view has no muzzle, the muzzle of the weapon's client object is
    // tried.
    if (hasEye && weapon->mController == GameObjectOf(m_current))
        hasMuzzle = m_projectileOps->GetFirstPersonMuzzle(muzzle, rotation);
    ClientGameObject* weaponClient = ClientOf(weapon);
    if (!hasMuzzle && weaponClient != nullptr)
        hasMuzzle = m_projectileOps->GetMuzzle(*weaponClient, muzzle, rotation);
    const bool followsEye = spawnPoint == ClientProjectileProperties::kSpawnAtMuzzleFollowingEye;
    // Without a muzzle the shot leaves from the weapon's position. It can still follow the eye's
    // angles, though the result is false.
    if (!hasMuzzle) {
        position = weapon->mPosition;
        angles = followsEye && hasEye ? eyeAngles : weapon->mOrientation;
        return false;
    }

    position = muzzle;
    // A hand grenade leaves from a fixed offset to the eye, turned with the view, instead of from
    // the muzzle point. The muzzle's rotation is still what gives the angles when the shot does
    // not follow the eye.
    if (weapon->IsKindOf(kGameObjectTypeHandGrenade) && hasEye) {
        Matrix eyeRotation;
        MatrixFromAngles16(eyeRotation, eyeAngles);
        Vector3d offset;
        eyeRotation.TransformNormal({kGrenadeHandOffset[0], kGrenadeHandOffset[1], kGrenadeHandOffset[2]},
                                    offset);
        position = eye + offset;
    }
    if (followsEye) {
        // The muzzle lies beside the line of sight, so copying the eye's angles would make the
        // shot run parallel to it. Aiming at a point on that line makes the two meet: a muzzle 1
        // unit to the side turns the shot by about 1.1 degrees to meet it 50 units ahead. With
        // neither target nor eye, the weapon's own forward direction is used.
        const Vector3d aim = m_useTarget != nullptr ? m_aimPoint
                             : hasEye               ? eye + Forward(eyeAngles).Scaled(kAimAheadDistance)
                                                    : position + Forward(weapon->mOrientation);
        angles = AnglesToward(position, aim);
    } else {
        angles = EulerAngles16FromMatrix(rotation);
    }
    return true;
}

// Makes one projectile per shot of the current fire mode and appends each to the list once it is
// fully set up. A failure ends the loop but keeps the projectiles made before it. The weapon needs
// a controller, because the shots take their empire from it.
void VorlaneGame::SpawnLocalProjectile(GameObject* weaponObject, GameObject* ammoObject,
                                       EulerAngles16& launch, std::vector<GameObject*>& spawned)
{
    if (weaponObject == nullptr || !weaponObject->IsKindOf(kGameObjectTypeWeapon) || ammoObject == nullptr ||
        !ammoObject->IsKindOf(kGameObjectTypeAmmunition) || weaponObject->mController == nullptr ||
        m_objectManager == nullptr)
        return;
    auto* weapon = static_cast<Weapon*>(weaponObject);
    auto* ammo = static_cast<Ammunition*>(ammoObject);
    const InternedName className = ammo->GetProjectileEntry(weapon->GetProjectileIndex());
    const ProjectileProperties* definition = m_objectManager->GetProjectileProperties(className);

    // Presets for the case in which FindLocalLaunch leaves its outputs alone; its result is not
    // looked at here.
    Vector3d position = weapon->mPosition;
    EulerAngles16 angles = weapon->mOrientation;
    FindLocalLaunch(weapon,
                    definition != nullptr ? m_projectileOps->GetSpawnPoint(*definition)
                                          : ClientProjectileProperties::kSpawnAtMuzzle,
                    position, angles);
    const int32_t empire = weapon->mController->mEmpire;
    // The weapon may change the angles before they are handed out as the launch angles. The spread
    // of the single projectiles comes later and is not part of them.
    weapon->GetFireAngles(angles);
    launch = angles;

    ClientGameObject* weaponClient = ClientOf(weapon);
    const bool knifeShot =
        IsKnife(*weapon) && m_player != nullptr && m_projectileOps->IsMeleeBoosted(*m_player);
    const int32_t count = ProjectilesPerShot(*weapon);
    for (int32_t i = 0; i < count; ++i) {
        // Id 0 stands for no id, whether the pool is absent or used up. Each projectile of a shot
        // takes an id of its own, so a mode with 8 projectiles needs 8 free ids.
        const uint16_t id = m_localProjectileIds != nullptr ? m_localProjectileIds->AllocateId() : 0;
        if (id == 0) {
            Log(kLocalCategory,
                "Our local guid factory for projectiles is out of guids!! (tried to create a projectile of "
                "class "
                "%s)",
                className.Text());
            return;
        }
        GameObject* object = m_objectManager->CreateGameObject(className, id, 0);
        if (object == nullptr) {
            // No object holds the id, so it goes straight back; otherwise each failed creation
            // would shrink the pool by one.
            m_localProjectileIds->Release(id);
            Log(kLocalCategory, "Could not create projectile of class %s", className.Text());
            return;
        }
        if (!object->IsKindOf(kGameObjectTypeProjectile)) {
            Log(kLocalCategory, "Could created object of class %s, the object was not a projectile",
                className.Text());
            // The object goes first and its id second, so the pool cannot hand out a guid that an
            // existing object still uses.
            m_objectManager->RemoveObject(object, true);
            m_localProjectileIds->Release(id);
            return;
        }
        auto* projectile = static_cast<Projectile*>(object);
        ClientGameObject* client = ClientOf(projectile);
        projectile->mProjectileFlags |= Projectile::kLocalShot;
        if (client != nullptr)
            m_projectileOps->ClearClientName(*client);
        projectile->mCollisionWorld = m_collisionWorld;
        projectile->SetEmpire(empire);
        // Each projectile starts from a fresh copy of the common angles, so the spread of one does
        // not add to the next.
        EulerAngles16 shotAngles = angles;
        weapon->GetShotSpreadAngles(shotAngles);
        projectile->SetOrientation(shotAngles);
        projectile->SetPosition(position);
        GameObject::SetController(projectile, weapon);

        const ProjectileProperties& shotClass = projectile->GetProjectileProperties();
        float speed = projectile->GetInitialVelocity();
        // A throw speed of 0 or more replaces the projectile's own initial speed, and a negative
        // one leaves it. The fire mode's addition comes on top in both cases: initial 30, throw
        // speed 20 and addition 5 give 25.
        if (weapon->IsKindOf(kGameObjectTypeHandGrenade) && weaponClient != nullptr) {
            const float throwSpeed = m_projectileOps->GetThrowSpeed(*weaponClient);
            if (throwSpeed >= 0.0f)
                speed = throwSpeed;
        }
        speed += AddedSpeed(*weapon);
        Vector3d velocity = Forward(shotAngles).Scaled(speed);
        // The velocity of the nearest avatar or vehicle around the weapon is added as a vector, so
        // a shot fired sideways from a moving carrier also drifts along with it. A carrier without
        // a client object adds nothing.
        if (shotClass.HasProjectileFlag(ProjectileProperties::kFlagAddParentVelocity)) {
            GameObject* carrier = CarrierOf(*weapon);
            if (ClientGameObject* carrierClient = ClientOf(carrier)) {
                Vector3d carried;
                carrierClient->GetVelocity(carried);
                velocity = velocity + carried;
            }
        }
        projectile->SetVelocity(velocity);
        projectile->SetShooter(weapon);
        // The controller watches for both ends of the shot, since a projectile can be deleted
        // without having detonated.
        Observe(projectile, kEventProjectileDetonated);
        Observe(projectile, kEventObjectDeleted);
        projectile->SetStateReceived(true);
        // Shots of these classes are tracked as well. SpawnRemoteProjectile leaves out the same
        // classes, so they are not made a second time from the weapon's fire.
        if (shotClass.HasProjectileFlag(ProjectileProperties::kFlagExistsOnRemoteClients))
            TrackProjectile(projectile);
        if (client != nullptr) {
            m_projectileOps->SetLaunchPoint(*client, position);
            if (knifeShot)
                client->SetClientFlags(kClientKnifeShot, true);
        }
        spawned.push_back(projectile);
    }
}

// Remote shots.

void VorlaneGame::SpawnRemoteProjectile(GameObject* weaponObject, GameObject* ammoObject)
{
    // Shows another weapon's shot on this client alone: the projectiles get guid 0, take no id
    // from the local pool and are not reported to the server.
    if (weaponObject == nullptr || !weaponObject->IsKindOf(kGameObjectTypeWeapon) || ammoObject == nullptr ||
        !ammoObject->IsKindOf(kGameObjectTypeAmmunition) || m_objectManager == nullptr)
        return;
    auto* weapon = static_cast<Weapon*>(weaponObject);
    auto* ammo = static_cast<Ammunition*>(ammoObject);
    ClientGameObject* weaponClient = ClientOf(weapon);

    // The server shows this weapon's shots itself for a while after a launch message.
    const uint32_t lastLaunch =
        weaponClient != nullptr ? m_projectileOps->GetLastLaunchTime(*weaponClient) : 0;
    const FireModeProperties* mode = CurrentFireMode(*weapon);
    const double refireMs = mode != nullptr ? static_cast<double>(mode->refiretime) : kDefaultRefireMs;
    // The window is twice the refire time and includes its last millisecond: with a refire time of
    // 250 ms and a launch at 10000, shots are held back up to and including 10500. A launch time
    // of 0 means that there was none.
    if (lastLaunch != 0 && std::llround(2.0 * refireMs + lastLaunch) >=
                               static_cast<long long>(Timer::Instance()->GetMilliseconds()))
        return;
    const InternedName className = ammo->GetProjectileEntry(weapon->GetProjectileIndex());
    const ProjectileProperties* definition = m_objectManager->GetProjectileProperties(className);
    if (definition != nullptr &&
        definition->HasProjectileFlag(ProjectileProperties::kFlagExistsOnRemoteClients))
        return;

    Vector3d muzzle;
    Matrix rotation;
    // The muzzle is a condition for every remote shot, even one that will leave from the shooter's
    // position below: no muzzle, no shot.
    if (weaponClient == nullptr || !m_projectileOps->GetMuzzle(*weaponClient, muzzle, rotation)) {
        Log(kRemoteCategory, "Could not create projectile of class %s - mesh not found",
            ammo->GetProjectileEntry(0).Text());
        return;
    }
    GameObject* shooter = weapon->mController;
    if (shooter == nullptr) {
        Log(kRemoteCategory,
            "Could not create a remote projectile as the weapon being fired has NO controller");
        return;
    }

    GameObject* root = weapon->GetRootParent();
    ClientGameObject* rootClient = ClientOf(root);
    const bool rootIsAvatar = root->IsKindOf(kGameObjectTypeAvatar);
    Vector3d position;
    EulerAngles16 angles;
    // A weapon whose root is not an avatar, or whose avatar carries the flag, fires from the
    // muzzle. Other avatars fire from their position raised by the fixed height, so a shooter at
    // height 10 fires from 11.2.
    if (!rootIsAvatar ||
        (rootClient != nullptr && (rootClient->GetClientFlags() & kClientShootsFromMuzzle) != 0)) {
        position = muzzle;
        angles = EulerAngles16FromMatrix(rotation);
        const int32_t spawnPoint = definition != nullptr ? m_projectileOps->GetSpawnPoint(*definition)
                                                         : ClientProjectileProperties::kSpawnAtMuzzle;
        // The start stays at the muzzle, but a class that does not spawn plainly at the muzzle
        // flies where the shooter looks.
        if (spawnPoint != ClientProjectileProperties::kSpawnAtMuzzle)
            angles = ShooterAngles(*shooter);
    } else {
        position = shooter->mPosition;
        position.z += kRemoteShotHeight;
        angles = ShooterAngles(*shooter);
    }
    weapon->GetFireAngles(angles);

    // Saves work on shots that would hardly be noticed: they are dropped above 192 live items, or
    // when the segment from the start to the weapon's range is not visible. Classes with a
    // lifetime limit, and classes without a definition, skip both tests.
    if (definition != nullptr && !m_projectileOps->HasLifetimeLimit(*definition)) {
        if (m_projectileOps->GetLiveItemCount() > kMaxLiveItems)
            return;
        const Vector3d end = position + Forward(angles).Scaled(weapon->GetRange());
        if (!m_projectileOps->IsSegmentVisible(position, end))
            return;
    }

    // An AI shooter aiming at the player, or at the player's vehicle, may make its shot home.
    GameObject* target = nullptr;
    GameObject* controlled = GameObjectOf(m_current);
    if (shooter->IsAutoTargeting() && shooter->HasAI() != 0 && controlled != nullptr) {
        // The target is looked up by guid and may be gone. It counts only if it is the player's
        // controlled object or that object's direct parent.
        GameObject* aimed = m_objectManager->GetObject(shooter->GetAutoTargetGuid());
        if (aimed != nullptr && (aimed == controlled || aimed == controlled->mParent))
            target = aimed;
    }
    const bool knifeShot = rootIsAvatar && rootClient != nullptr && IsKnife(*weapon) &&
                           m_projectileOps->IsMeleeBoosted(*rootClient);
    const int32_t count = ProjectilesPerShot(*weapon);
    for (int32_t i = 0; i < count; ++i) {
        GameObject* object = m_objectManager->CreateGameObject(className, 0, 0);
        if (object == nullptr)
            return;
        if (!object->IsKindOf(kGameObjectTypeProjectile)) {
            Log(kRemoteCategory, "Could not create object of class %s, the object was not a projectile",
                className.Text());
            m_objectManager->RemoveObject(object, true);
            return;
        }
        auto* projectile = static_cast<Projectile*>(object);
        EulerAngles16 shotAngles = angles;
        if (target != nullptr) {
            // The chance in percent is 50 times the targeting value: 0.6 gives 30, so a remainder
            // from 0 to 29 makes the shot home, and a value of 2 or more makes it certain. The
            // draw is made anew for each projectile.
            const long chance = std::lround(50.0f * m_projectileOps->GetTargetingValue(*shooter));
            if (platform::Rand() % 100 < chance) {
                auto* homing = new GameObjectState(kStateHoming, target);
                projectile->mStates.AddState(homing);
                homing->AddRelatedObject(target);
            }
            // Set for every shot at the player by such a shooter, homing or not. These shots also
            // get no spread; the other branch applies it.
            projectile->mProjectileFlags |= Projectile::kAutomatedShooter;
        } else {
            weapon->GetShotSpreadAngles(shotAngles);
        }
        InitRemoteProjectile(projectile, weapon, position, shotAngles);
        if (knifeShot) {
            if (ClientGameObject* client = ClientOf(projectile))
                client->SetClientFlags(kClientKnifeShot, true);
        }
    }
}

// The set-up shared by shots shown locally and by launches from the server. Angles are taken as
// given, so spread must already be in them, and the speed leaves out the thrower's strength and
// the carrier's motion.
void VorlaneGame::InitRemoteProjectile(GameObject* object, GameObject* weaponObject, const Vector3d& position,
                                       const EulerAngles16& angles)
{
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeProjectile) || weaponObject == nullptr ||
        !weaponObject->IsKindOf(kGameObjectTypeWeapon))
        return;
    auto* projectile = static_cast<Projectile*>(object);
    auto* weapon = static_cast<Weapon*>(weaponObject);
    projectile->mCollisionWorld = m_collisionWorld;
    // The weapon's own empire serves when nobody controls it. That can happen for a launch
    // message, whereas SpawnRemoteProjectile has already turned such a weapon away.
    projectile->SetEmpire(weapon->mController != nullptr ? weapon->mController->mEmpire : weapon->mEmpire);
    projectile->SetOrientation(angles);
    projectile->SetPosition(position);
    GameObject::SetController(projectile, weapon);
    projectile->SetVelocity(Forward(angles).Scaled(projectile->GetInitialVelocity() + AddedSpeed(*weapon)));
    projectile->SetShooter(weapon);
    projectile->SetStateReceived(true);
    if (ClientGameObject* client = ClientOf(projectile))
        m_projectileOps->Refresh(*client);
}

// Shows a launch the server reports, with the server's position and angles in place of anything
// worked out from the muzzle, and without spread. It makes one projectile per message, whatever
// the fire mode's count.
void VorlaneGame::OnReceive(ProjectileLaunchMessage& message)
{
    GameObject* weaponObject =
        FindWeapon(message.GetWeaponGuid(), kLaunchCategory, "Object with Guid %d does not exist",
                   "Object with Guid %d is not a weapon, it is of class '%s'");
    if (weaponObject == nullptr || m_objectManager == nullptr)
        return;
    auto* weapon = static_cast<Weapon*>(weaponObject);
    Ammunition* ammo = weapon->GetAmmunition();
    if (ammo == nullptr)
        return;
    const InternedName className = ammo->GetProjectileEntry(weapon->GetProjectileIndex());
    GameObject* object = m_objectManager->CreateGameObject(className, 0, 0);
    if (object == nullptr)
        return;
    if (!object->IsKindOf(kGameObjectTypeProjectile)) {
        Log(kLaunchCategory, "Could not create object of class %s, the object was not a projectile",
            className.Text());
        m_objectManager->RemoveObject(object, true);
        return;
    }
    const MessageVector& at = message.GetPosition();
    const MessageAngles& turn = message.GetOrientation();
    InitRemoteProjectile(object, weapon, {at.x, at.y, at.z}, {turn[0], turn[1], turn[2]});
    // A throw's speed depends on the thrower, so the velocity sent replaces the one
    // InitRemoteProjectile worked out from the definition. It must therefore be set after that
    // call, on both the object and its client object.
    if (message.GetLaunchKind() == kLaunchKindThrown) {
        const MessageVector& v = message.GetVelocity();
        object->SetVelocity({v.x, v.y, v.z});
        if (ClientGameObject* client = ClientOf(object))
            client->SetClientVelocity({v.x, v.y, v.z});
    }
    // Starts the window in which SpawnRemoteProjectile holds back this weapon's own shots. The
    // time is raised to at least 1 because 0 there means that no launch has come.
    if (ClientGameObject* weaponClient = ClientOf(weapon))
        m_projectileOps->SetLastLaunchTime(*weaponClient, std::max(Timer::Instance()->GetMilliseconds(), 1u));
}

// Deployables.

bool VorlaneGame::SendDeployableThrow(GameObject* weaponObject, uint32_t& delayMs)
{
    // Returns false when there is nothing to throw: no weapon, no avatar as its direct parent, or
    // no fire mode that names a deployed weapon. The delay is written only after these checks. A
    // missing connection still counts as success, though nothing is sent.
    if (weaponObject == nullptr || !weaponObject->IsKindOf(kGameObjectTypeWeapon))
        return false;
    auto* weapon = static_cast<Weapon*>(weaponObject);
    GameObject* avatar = weapon->mParent;
    const FireModeProperties* mode = CurrentFireMode(*weapon);
    if (avatar == nullptr || !avatar->IsKindOf(kGameObjectTypeAvatar) || mode == nullptr ||
        mode->deployed_weapon.empty())
        return false;
    const InternedName className = mode->deployed_weapon.front();
    // The definitions give a deployable no deploy time of its own, so every throw takes the shortest.
    delayMs = kMinimumDeployDelayMs;

    EulerAngles16 angles = m_deployPlacement.angles;
    // A class with "spit" in its name ignores the placement's angles and faces back at the
    // thrower, half a turn from the avatar's yaw: 3000 becomes 11192, and 12000 becomes 20192,
    // which wraps to 3808. The position still comes from the placement.
    if (std::strstr(className.Text(), "spit") != nullptr) {
        angles = avatar->mOrientation;
        angles.z = (angles.z + kHalfTurn) & kAngleMask;
    }
    // Training ends here with success and the delay set, before anything is sent.
    if (IsTrainingMode())
        return true;
    if (VlComm* comm = m_parts.GetComm()) {
        const Vector3d& at = m_deployPlacement.position;
        // Tells the server whether the weapon's own item is the deployable or merely a tool that
        // places one, as its inventory flags say.
        const bool deployableItself =
            (weapon->mWeaponProperties->inventory_flags & InventoryObjectProperties::kFlagDeployable) != 0;
        comm->SendDeployObject(avatar, weapon, className.Text(), {at.x, at.y, at.z},
                               {angles.x, angles.y, angles.z}, delayMs, deployableItself, 0,
                               weapon->mFireMode, m_deployPlacement.radius);
    }
    return true;
}
