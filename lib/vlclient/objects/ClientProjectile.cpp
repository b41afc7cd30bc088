// The client projectile's life: its trail, its events and effects, the hit feedback of what it strikes, and
// the steering and motion of guided shots.
#include "vlclient/objects/ClientProjectile.h"

#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/game_object_events.h"
#include "messages/HitMessages.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/vehicles/NetworkProjectileBehavior.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

#include <algorithm>
#include <cmath>

namespace {

// One-shot effects (hits, bounces, splashes) are looked up among the finite ones, which run out on their own.
// A trail is followed and ended by its projectile, so it is looked up among all: the engine hands out a
// handle only to a lasting effect, and a finite one could not be moved along the flight.
constexpr int32_t kShotFreeEffectMode = 1;
constexpr int32_t kShotTrailEffectMode = 3;
// 16384 angle units a turn.
constexpr float kShotAngleUnitsPerRadian = 2607.5945f;
// Wraps a signed angle into 0 to 16383: a yaw of -4096, a quarter turn the other way, becomes
// 12288.
constexpr int32_t kShotAngleMask = 0x3fff;
// A factor of 2 would mirror the velocity at the surface; 1.5 gives back half of the speed into
// the surface as speed away from it.
constexpr float kShotDudReflection = 1.5f;
constexpr float kShotDudLift = 0.02f;
constexpr uint32_t kShotLasherSearchMask = 19;
constexpr uint32_t kShotBursterSearchMask = 4;
constexpr int32_t kShotRangeSearchFlags = 3;
constexpr int32_t kShotHeavyKindBit = 0x2;
constexpr int32_t kShotAvatarKindBit = 0x1;
constexpr int32_t kShotVehicleKindBit = 0x8;
constexpr float kShotMinHitStrength = 0.2f;
constexpr float kShotMaxHitStrength = 1.5f;
constexpr float kShotAutomatedHitAmount = 2.0f;
// The projectile's state-word marks: a shot of an automated shooter (which the client reports when it hits
// the player), and the last impact on water.
constexpr uint32_t kShotAutomatedShot = 0x100;
constexpr uint32_t kShotOnWater = 0x40;

// No text, an empty text and the literal name "null" all count as no effect, so definitions can
// leave an effect out in any of these ways.
bool ShotIsUnnamedEffect(InternedName name)
{
    const char* text = name.Text();
    return text == nullptr || text[0] == '\0' || name == InternedName("null");
}

// The components are pitch, roll and yaw in x, y and z, the same order that
// ShotAnglesAlongDirection fills; the extra roll is added to y.
EngineAngles ShotProjectileAngles(const GameObject& object, int32_t roll = 0)
{
    return EngineAngles{object.mOrientation.x, object.mOrientation.y + roll, object.mOrientation.z};
}

// The angles that point along a unit direction; a zero direction gives angles 0.
EngineAngles ShotAnglesAlongDirection(const Vector3d& direction)
{
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
        return EngineAngles{};
    // Rounding can leave a unit vector's z just beyond 1, where asin gives NaN and the cast to an
    // integer would be undefined.
    const float z = std::clamp(direction.z, -1.0f, 1.0f);
    // Upward is negative: a direction straight up (z = 1) gives a pitch of about -4096. Unlike
    // yaw, pitch keeps its sign and is not masked.
    const auto pitch = static_cast<int32_t>(-std::asin(z) * kShotAngleUnitsPerRadian);
    const auto yaw = static_cast<int32_t>(std::atan2(direction.y, direction.x) * kShotAngleUnitsPerRadian) &
                     kShotAngleMask;
    return EngineAngles{pitch, 0, yaw};
}

// Without a timer the time reads 0, so a start time of 0 does not have to mean a real clock value.
uint32_t ShotNowMs()
{
    Timer* timer = Timer::Instance();
    return timer != nullptr ? timer->GetMilliseconds() : 0;
}

// Null in gives null out, so a non-null result also proves that the object itself is not null;
// GiveHitFeedback relies on that when it reads the hit object.
ClientGameObject* ShotClientObjectOf(GameObject* object)
{
    return object != nullptr ? object->mClientObject : nullptr;
}

} // namespace

ClientProjectile::ClientProjectile(GameObject* generic, ClientGameObjectProperties* record)
    : ClientGameObject(generic, record)
{
}

// A failed allocation gives null rather than an exception, so the caller has to check the result.
ClientGameObject* ClientProjectile::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new (std::nothrow) ClientProjectile(generic, record);
}

ClientProjectile::~ClientProjectile()
{
    // Must run while the base part still exists, because it asks GetGameObject for the place where
    // the trail ends. If OnDetonated has already released the trail, this does nothing.
    ReleaseTrail();
    StopFlightSound();
    // The observer's own destructor ends the watch on the target.
}

// Null when the object has no properties or they are of another class, so callers test the result
// before reading effects from it.
ClientProjectileProperties* ClientProjectile::Definition() const
{
    return dynamic_cast<ClientProjectileProperties*>(GetProperties());
}

Projectile* ClientProjectile::Generic() const
{
    // The kind is tested before the static_cast, which checks nothing itself; an object of another
    // kind yields null instead of a wrongly typed pointer.
    GameObject* generic = const_cast<ClientProjectile*>(this)->GetGameObject();
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeProjectile)
               ? static_cast<Projectile*>(generic)
               : nullptr;
}

bool ClientProjectile::Initialize()
{
    if (!ClientGameObject::Initialize())
        return false;
    ClientProjectileProperties* definition = Definition();
    // The random choice is made once per projectile, so the same sound stays chosen until
    // StopFlightSound or MarkGuided clears it.
    m_flightSound = definition != nullptr ? definition->GetRandomSound() : InternedName("");
    return true;
}

// For effects that end by themselves: the engine's return value is dropped, so nothing started
// here can be moved or stopped later. Unnamed effects are skipped.
void ClientProjectile::PlayOnce(InternedName effect, const Vector3d& at, const EngineAngles& angles)
{
    if (ShotIsUnnamedEffect(effect))
        return;
    ClientObjectHost::Get().GetEngine().CreateEffect(effect, &at, &angles, nullptr, 0, kShotFreeEffectMode);
}

void ClientProjectile::ReleaseTrail()
{
    // The flag makes the release happen once. It is set even when there is no trail, and it also
    // stops SyncPosition from moving one afterwards.
    if ((m_projectileFlags & kTrailReleased) != 0)
        return;
    m_projectileFlags |= kTrailReleased;
    if (m_trail == nullptr)
        return;
    GameObject* generic = GetGameObject();
    // With the game object already gone, the trail still has to be ended, so it is ended at the
    // origin with zero angles.
    const Vector3d at = generic != nullptr ? generic->mPosition : Vector3d{};
    const EngineAngles angles = generic != nullptr ? ShotProjectileAngles(*generic) : EngineAngles{};
    ClientObjectHost::Get().GetEngine().TerminateEffectDeSpool(m_trail, at, angles);
    m_trail = nullptr;
}

void ClientProjectile::StopFlightSound()
{
    if (m_flightVoice != 0) {
        if (Audio* audio = ClientObjectHost::Get().GetAudio())
            audio->Stop3D(m_flightVoice);
        // The voice is forgotten even when there is no sound service to stop it; 0 stands for no
        // voice.
        m_flightVoice = 0;
    }
    m_flightSound = InternedName("");
}

// ---- Events ----

void ClientProjectile::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientGameObject::NotifyObjectChanged(event);
    Projectile* generic = Generic();
    if (generic == nullptr)
        return;
    if (event.object != generic) {
        // Only the followed target's own events reach here besides the projectile's.
        if ((event.id == kEventObjectDestroyed || event.id == kEventObjectDeleted) && m_target != nullptr &&
            event.object == m_target->GetGameObject())
            SetTarget(nullptr);
        // Every event of another object ends here, so the target's own destruction is never
        // handled below as if it were the projectile's.
        return;
    }
    ClientProjectileProperties* definition = Definition();
    switch (event.id) {
    case kEventStateReceivedChanged:
        // This event can come more than once; StartRangeSearch itself makes sure that a running
        // search is not started again.
        StartRangeSearch();
        break;
    case kEventProjectileBounced: {
        // The cast is unchecked and relies on the event id: bounce, detonation and dud events must
        // be sent as ProjectileImpactEvent.
        const auto& impact = static_cast<const ProjectileImpactEvent&>(event);
        GiveHitFeedback(impact.hit);
        // Both marks are needed to silence the bounce: 0x140 is silent, while 0x100 or 0x40 alone
        // still plays the effect. The hit feedback above is given in either case.
        const bool silent = (generic->mProjectileFlags & (kShotAutomatedShot | kShotOnWater)) ==
                            (kShotAutomatedShot | kShotOnWater);
        if (!silent && definition != nullptr)
            PlayOnce(definition->bounce_effect, generic->mPosition, ShotProjectileAngles(*generic));
        break;
    }
    case kEventProjectileDetonated:
        OnDetonated(static_cast<const ProjectileImpactEvent&>(event).hit);
        break;
    case kEventProjectileExpired:
        HideTree();
        StopFlightSound();
        break;
    case kEventProjectileSplashed:
        if (definition != nullptr) {
            PlayOnce(definition->splash_effect, generic->mPosition, ShotProjectileAngles(*generic));
            if (!ShotIsUnnamedEffect(definition->water_effect)) {
                ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
                // The handle is about to be overwritten, so the old trail must be ended first or
                // nothing could end it any more. The water effect then takes its place in m_trail
                // and is moved and released like the original trail. Without a named water effect
                // the old trail simply goes on.
                if (m_trail != nullptr)
                    engine.TerminateEffect(m_trail);
                const EngineAngles angles = ShotProjectileAngles(*generic);
                m_trail = engine.CreateEffect(definition->water_effect, &generic->mPosition, &angles, nullptr,
                                              0, kShotTrailEffectMode);
            }
        }
        break;
    case kEventProjectileDud:
        PlayDudEffect(static_cast<const ProjectileImpactEvent&>(event).normal);
        break;
    default:
        break;
    }
}

void ClientProjectile::StartRangeSearch()
{
    Projectile* generic = Generic();
    // m_rangeSearch holds the engine's success, so a search that failed is tried again at the next
    // state event, while one that started is left alone.
    if (generic == nullptr || m_rangeSearch)
        return;
    const ProjectileProperties& properties = generic->GetProjectileProperties();
    const bool lasher = properties.HasProjectileFlag(ProjectileProperties::kFlagLasher);
    const bool burster = properties.HasProjectileFlag(ProjectileProperties::kFlagBurster);
    if (!lasher && !burster)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // A projectile with both flags is searched as a lasher, with lash_radius; the burster's
    // damage_radius counts only without the lasher flag.
    m_rangeSearch = lasher ? engine.SetSpherePackRangeSearch(GetSpherePack(), kShotLasherSearchMask,
                                                             properties.lash_radius, kShotRangeSearchFlags)
                           : engine.SetSpherePackRangeSearch(GetSpherePack(), kShotBursterSearchMask,
                                                             properties.damage_radius, kShotRangeSearchFlags);
    if (!m_rangeSearch)
        LogWrite(LOG_ERROR, "ClientProjectile", "NotifyObjectChanged",
                 lasher ? "Lasher projectile[%d] failed to initialize the range search"
                        : "Burster projectile[%d] failed to initialize the range search",
                 generic->GetGuid());
}

// Ends the flight in a fixed order: sound, hit feedback, impact effects, then the trail.
void ClientProjectile::OnDetonated(GameObject* hit)
{
    StopFlightSound();
    Projectile* generic = Generic();
    if (generic == nullptr)
        return;
    const ProjectileProperties& properties = generic->GetProjectileProperties();
    const bool burster = properties.HasProjectileFlag(ProjectileProperties::kFlagBurster);
    // A burster gives direct hit feedback only when it struck a flight vehicle; other projectiles
    // give it for whatever they hit.
    if (!burster || (hit != nullptr && hit->IsKindOf(kGameObjectTypeFlightVehicle)))
        GiveHitFeedback(hit);
    Vector3d launch = m_launchPoint;
    const float distance = std::sqrt(launch.DistanceSquared(generic->mPosition));
    // Impact effects are held back close to the launch point: with a minimum of 5, a shot that
    // detonates at distance 3, or at exactly 5, shows none. Without a recorded launch point there
    // is no distance to judge, and they always play.
    if (!m_hasLaunchPoint || distance > properties.minimum_detonation_distance)
        PlayImpactEffects(hit);
    // Has to follow PlayImpactEffects, which still moves the trail to the point of impact; the
    // release clears the handle.
    ReleaseTrail();
}

// ---- Effects ----

void ClientProjectile::PlayImpactEffects(GameObject* hit)
{
    Projectile* generic = Generic();
    ClientProjectileProperties* definition = Definition();
    if (generic == nullptr || definition == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // The last SyncPosition may lie before the impact, so the trail is brought up to the final
    // position before it is released.
    if (m_trail != nullptr)
        engine.SetEffectPosition(m_trail, generic->mPosition);
    const EngineAngles angles = ShotProjectileAngles(*generic);
    // One general effect is chosen: the boosted knife's for a melee hit with the boost flag, else
    // the underwater one if the shot is on water and one is named, else the ordinary hit effect.
    InternedName first = definition->hiteffect;
    if (generic->GetProjectileProperties().HasProjectileFlag(ProjectileProperties::kFlagMelee) &&
        (GetClientFlags() & kClientBoostedKnife) != 0) {
        first = InternedName("knife_hit_effect_boosted");
    } else if ((generic->mProjectileFlags & kShotOnWater) != 0 &&
               !ShotIsUnnamedEffect(definition->underwater_hit_effect)) {
        first = definition->underwater_hit_effect;
    }
    PlayOnce(first, generic->mPosition, angles);
    ClientGameObject* hitClient = ShotClientObjectOf(hit);
    if (hitClient == nullptr)
        return;
    // A second effect, on top of the general one, is chosen by what was hit. The mask can carry
    // several bits and the first match wins: 0xA (heavy and vehicle) plays the heavy effect alone,
    // 0x9 the avatar effect.
    const int32_t kinds = hitClient->GetTargetKindMask();
    if ((kinds & kShotHeavyKindBit) != 0)
        PlayOnce(definition->heavy_hit_effect, generic->mPosition, angles);
    else if ((kinds & kShotAvatarKindBit) != 0)
        PlayOnce(definition->avatar_hit_effect, generic->mPosition, angles);
    else if ((kinds & kShotVehicleKindBit) != 0)
        PlayOnce(definition->vehicle_hit_effect, generic->mPosition, angles);
}

void ClientProjectile::PlayDudEffect(const Vector3d& normal)
{
    Projectile* generic = Generic();
    ClientProjectileProperties* definition = Definition();
    if (generic == nullptr || definition == nullptr || ShotIsUnnamedEffect(definition->dud_effect))
        return;
    const Vector3d& v = generic->mVelocity;
    // The speed along the normal, negative when flying into the surface. With velocity (10, 0, -4)
    // and normal (0, 0, 1) it is -4, so the next step gives (10, 0, -4 + 6) = (10, 0, 2) before
    // normalising: a flat skid off the surface. The normal is taken to be of unit length.
    const float along = v.x * normal.x + v.y * normal.y + v.z * normal.z;
    const Vector3d reflected = (v - normal.Scaled(kShotDudReflection * along)).Normalized();
    // The small step along the outgoing direction keeps the effect from starting exactly in the
    // surface.
    const Vector3d at = generic->mPosition + reflected.Scaled(kShotDudLift);
    PlayOnce(definition->dud_effect, at, ShotAnglesAlongDirection(reflected));
}

// ---- Hit feedback ----

void ClientProjectile::GiveHitFeedback(GameObject* hit)
{
    Projectile* generic = Generic();
    ClientGameObject* hitClient = ShotClientObjectOf(hit);
    // A hit on nothing, or on an object without a client side, gives no feedback at all.
    if (generic == nullptr || hitClient == nullptr)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    GameObject* shooter = generic->GetShooterRoot();
    ClientGameObject* shooterClient = ShotClientObjectOf(shooter);
    const bool visible = (hitClient->GetClientFlags() & kFlagDrawn) != 0;
    // The marker is for the shooter's own client: the shooter must be the player, and the target
    // destructible, uncloaked, drawn and in the shooter's zone. The strength is clamped, so 3.0 is
    // shown as 1.5 and 0.05 as 0.2.
    if (shooterClient != nullptr && (shooterClient->GetClientFlags() & kFlagPlayer) != 0 &&
        hit->IsDestructible() && !hit->IsCloaking() && visible &&
        hitClient->GetZone() == shooterClient->GetZone())
        host.SetHitMarker(hit->mEmpire,
                          std::clamp(generic->mStrength, kShotMinHitStrength, kShotMaxHitStrength));
    if (visible)
        hitClient->PlayHitReaction();
    // Without a server, or without a known shooter, the damage is applied here and nothing is
    // reported. Everything below therefore has a connection and a shooter.
    if (!host.IsConnected() || shooter == nullptr) {
        hitClient->ApplyOfflineDamage();
        return;
    }
    // Shots without the automated mark stop here, after marker and hit reaction; so do hits on
    // objects already destroyed.
    if ((generic->mProjectileFlags & kShotAutomatedShot) == 0 || hit->IsDestroyed())
        return;
    ClientGameObjectManager* manager = host.GetObjectManager();
    GameObject* player = host.GetPlayerObject();
    // Several clients can see the same hit. Letting just the one whose player is the avatar
    // nearest to the struck object go on keeps them from all reporting it.
    if (manager == nullptr || player == nullptr ||
        manager->FindNearestObject(hit->mPosition, kGameObjectTypeAvatar) != player)
        return;
    // The client nearest to what an automated shooter hit reports the hit for it.
    GameObject* source = shooter;
    if (source == nullptr && generic->mController != nullptr)
        source = generic->mController->GetRootParent();
    if (VlComm* comm = host.GetComm()) {
        HitNoticeMessage notice(source != nullptr ? source->GetGuid() : 0, hit->GetGuid());
        comm->Send(notice, false);
        comm->SendAIDamage(hitClient, ShotClientObjectOf(source), generic->GetClassName());
    }
    // Being nearest is not enough for the damage display: the player must be the one struck. The
    // source passed is the projectile's guid, not the shooter's.
    if (hit == player)
        host.ShowDamage(player->GetGuid(), generic->GetGuid(), kShotAutomatedHitAmount, false);
}

// ---- Position and trail ----

void ClientProjectile::CreateTrail()
{
    Projectile* generic = Generic();
    ClientProjectileProperties* definition = Definition();
    if (generic == nullptr || definition == nullptr)
        return;
    // The same pair of marks that silences the bounce effect also leaves the shot without a trail.
    if ((generic->mProjectileFlags & (kShotAutomatedShot | kShotOnWater)) ==
        (kShotAutomatedShot | kShotOnWater))
        return;
    // A player-guided shot that already carries the guided mark gets no trail. As the trail is
    // made at the first SyncPosition, MarkGuided has to come before that to have this effect.
    if (generic->GetProjectileProperties().HasProjectileFlag(ProjectileProperties::kFlagPlayerGuided) &&
        (generic->mProjectileFlags & kGuidedMark) != 0)
        return;
    InternedName effect;
    // The effect depends on the projectile's empire; when the definition has none for it, m_trail
    // stays null and the other methods skip their trail steps.
    if (!definition->GetProjectileEffect(effect, generic->mEmpire) || ShotIsUnnamedEffect(effect))
        return;
    const EngineAngles angles = ShotProjectileAngles(*generic);
    m_trail = ClientObjectHost::Get().GetEngine().CreateEffect(effect, &generic->mPosition, &angles, nullptr,
                                                               0, kShotTrailEffectMode);
}

void ClientProjectile::SyncPosition()
{
    GameObject* generic = GetGameObject();
    if (generic != nullptr) {
        // The first update records where and when the flight began and makes the trail at that
        // place, so there is nothing to move yet; later updates take the other branch.
        if ((m_projectileFlags & kFirstUpdatePending) != 0) {
            m_projectileFlags &= ~kFirstUpdatePending;
            m_startTime = ShotNowMs();
            m_startPosition = generic->mPosition;
            CreateTrail();
        } else if (m_trail != nullptr && (m_projectileFlags & kTrailReleased) == 0) {
            // The trail is made by name, which the engine never spools (a spool takes no position): it is
            // moved to each new place, whoever drives the projectile, the local game or the server.
            ClientObjectHost::Get().GetEngine().SetEffectPosition(m_trail, generic->mPosition);
        }
    }
    ClientGameObject::SyncPosition();
}

// ---- Controller calls ----

void ClientProjectile::SetLaunchPoint(const Vector3d& point)
{
    m_launchPoint = point;
    m_hasLaunchPoint = true;
}

// Returns false and leaves the argument untouched until SetLaunchPoint has been called.
bool ClientProjectile::GetLaunchPoint(Vector3d& point)
{
    if (!m_hasLaunchPoint)
        return false;
    point = m_launchPoint;
    return true;
}

void ClientProjectile::MarkGuided()
{
    Projectile* generic = Generic();
    if (generic == nullptr)
        return;
    // The mark goes into the game object's state word, which CreateTrail reads, not into this
    // class's own m_projectileFlags.
    generic->mProjectileFlags |= kGuidedMark;
    const ProjectileProperties& properties = generic->GetProjectileProperties();
    // Guided shots that are neither player-guided nor able to bounce lose their chosen flight
    // sound. This clears the name only; a voice already playing is not stopped here.
    if (!properties.HasProjectileFlag(ProjectileProperties::kFlagPlayerGuided) &&
        properties.bounce_count == 0)
        m_flightSound = InternedName("");
}

// Input adds up rather than replacing what is there: yaw steps of 0.1 and 0.2 leave 0.3.
void ClientProjectile::AddSteering(float yaw, float pitch)
{
    m_steerYaw += yaw;
    m_steerPitch += pitch;
}

// Each call replaces the earlier impact point and guid, and switches homing on; nothing here
// switches it off.
void ClientProjectile::SetImpact(const Vector3d& position, uint16_t value)
{
    m_impactPoint = position;
    m_impactGuid = value;
    m_homing = true;
}

// ---- Behaviours ----

bool ClientProjectile::SwitchToNetworkBehavior()
{
    const bool result = ClientGameObject::SwitchToNetworkBehavior();
    Behavior* behavior = GetBehavior();
    // A behaviour that is not locally controlled is kept, so a repeated switch does not throw away
    // its state. With none, or a local one, a new follower is installed. The base class's result
    // is returned either way.
    if (behavior != nullptr && !behavior->IsLocallyControlled())
        return result;
    // Another player's shot follows the server's states; the player's own shots fly themselves.
    auto* follower = new NetworkProjectileBehavior;
    SetBehavior(follower);
    follower->Reset();
    return result;
}

void ClientProjectile::ReceiveNetworkState(GameMessage& message)
{
    // A state that arrives while there is no behaviour is dropped.
    if (Behavior* behavior = GetBehavior())
        behavior->ProcessStatePacket(message);
}

bool ClientProjectile::SwitchToLocalBehavior()
{
    const bool result = ClientGameObject::SwitchToLocalBehavior();
    Behavior* behavior = GetBehavior();
    // When a behaviour exists, its own answer overrides the base class's result: the switch counts
    // as done only if that behaviour is locally controlled.
    return behavior != nullptr ? behavior->IsLocallyControlled() : result;
}
