// The client projectile's frame: lasher pulses, the burster's proximity fuse, the grenade trail's roll, the
// guidance of guided shots, their motion step and the flight sound.
#include "vlclient/objects/ClientProjectile.h"

#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/model/Projectile.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

#include <algorithm>
#include <cmath>

namespace {

// A full turn is 16384 units (2607.5945 times two pi), so a quarter turn is 4096 and the 0x3fff
// mask wraps any angle into one turn, negative ones included: -4096 becomes 12288.
constexpr float kFlightUnitsPerRadian = 2607.5945f;
constexpr int32_t kFlightUnitsMask = 0x3fff;
constexpr uint32_t kFlightLashTypeMask = 19;
constexpr uint32_t kFlightBurstTypeMask = 4;
// About 15 degrees of the 16384-unit turn, added once per update whatever the frame's length.
constexpr int32_t kFlightRollStep = 682;
constexpr float kFlightRollSpeed = 0.01f;
constexpr float kFlightYawInputScale = 0.02f;
constexpr float kFlightPitchInputScale = 0.04f;
constexpr float kFlightGuidedLimit = 100.0f;
constexpr float kFlightGuidedTolerance = 0.2f;
// A squared length: a contact direction shorter than 0.0001 counts as no contact.
constexpr float kFlightNoContactSquared = 1e-8f;
constexpr int32_t kFlightEndlessLoop = 0;
constexpr int32_t kFlightPlayOnce = 1;
constexpr int32_t kFlightFlightSoundPriority = 1000;

uint32_t FlightProjectileNowMs()
{
    Timer* timer = Timer::Instance();
    return timer != nullptr ? timer->GetMilliseconds() : 0;
}

AudioVector FlightToAudioVector(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

// Pitch is negative for a direction that climbs: straight up gives about -4096, and a heading
// along negative y gives a yaw of about 12288. Roll stays 0, and a zero direction yields the
// default angles, since it points nowhere.
EngineAngles FlightAnglesToward(const Vector3d& direction)
{
    const float length = direction.Length();
    if (length <= 0.0f)
        return EngineAngles{};
    // Rounding can push the quotient just past 1, where asin would return NaN.
    const float z = std::clamp(direction.z / length, -1.0f, 1.0f);
    const auto pitch = static_cast<int32_t>(-std::asin(z) * kFlightUnitsPerRadian);
    const auto yaw =
        static_cast<int32_t>(std::atan2(direction.y, direction.x) * kFlightUnitsPerRadian) & kFlightUnitsMask;
    return EngineAngles{pitch, 0, yaw};
}

bool FlightIsNamedEffect(InternedName name)
{
    const char* text = name.Text();
    return text != nullptr && text[0] != '\0' && !(name == InternedName("null"));
}

// The guid of the first avatar among the object's controllers; -1 without one.
int32_t FlightFirstAvatarController(GameObject& object)
{
    for (GameObject* controller = object.mController; controller != nullptr;
         controller = controller->mController) {
        if (controller->IsKindOf(kGameObjectTypeAvatar))
            return controller->GetGuid();
        // A controller chain that leads back to the object ends here; otherwise the walk would
        // circle without end.
        if (controller == &object)
            break;
    }
    return -1;
}

} // namespace

// Picks the per-frame work from the class's flags. Lasher wins over burster, and grenade over
// player-guided, when a class has both. The helpers called here use the generic projectile without
// checking it, so they rely on the null test below. The base update runs last, and also when there
// is no generic projectile.
void ClientProjectile::Update(float seconds)
{
    Projectile* generic = Generic();
    if (generic != nullptr) {
        const ProjectileProperties& properties = generic->GetProjectileProperties();
        if (properties.HasProjectileFlag(ProjectileProperties::kFlagLasher))
            UpdateLasher();
        else if (properties.HasProjectileFlag(ProjectileProperties::kFlagBurster))
            UpdateBurster();
        if (properties.HasProjectileFlag(ProjectileProperties::kFlagGrenade)) {
            const Vector3d& v = generic->mVelocity;
            if ((v.x > kFlightRollSpeed || v.y > kFlightRollSpeed) && m_trail != nullptr &&
                (m_projectileFlags & kTrailReleased) == 0) {
                // The roll builds up in the client's own counter and turns the trail effect alone;
                // the projectile's orientation is only read.
                m_roll += kFlightRollStep;
                const EngineAngles angles{generic->mOrientation.x, generic->mOrientation.y + m_roll,
                                          generic->mOrientation.z};
                ClientObjectHost::Get().GetEngine().SetEffectOrientation(m_trail, angles);
            }
        } else if (properties.HasProjectileFlag(ProjectileProperties::kFlagPlayerGuided) &&
                   (generic->mProjectileFlags & kGuidedMark) != 0) {
            UpdateGuidance(seconds);
        }
    }
    ClientGameObject::Update(seconds);
}

// ---- Lasher ----

void ClientProjectile::UpdateLasher()
{
    // Runs the pulses that have come due since the last one. Despite its name, m_nextLashTime
    // holds the time of the latest pulse, and the next is due one interval after it.
    Projectile* generic = Generic();
    const int32_t interval = generic->GetLashInterval();
    if (interval <= 0) {
        // A lasher without a pulse interval would pulse without end; it never lashes.
        static bool s_reported = false;
        if (!s_reported) {
            s_reported = true;
            LogWrite(LOG_ERROR, "ClientProjectile", "Update",
                     "Lasher projectile class %s has no lash interval", generic->GetClassName());
        }
        return;
    }
    const uint32_t now = FlightProjectileNowMs();
    // The unsigned difference stays right when the millisecond counter wraps. A negative delay
    // counts as 0, which keeps the cast from turning it into a huge wait.
    if (now - m_startTime <= static_cast<uint32_t>(std::max(generic->GetLashDelay(), 0)) ||
        (m_projectileFlags & kFirstUpdatePending) != 0)
        return;
    const auto step = static_cast<uint32_t>(interval);
    // Zero means that no pulse has run yet. Setting the time one interval back makes the first
    // pulse due at once: with an interval of 500 at time 10000 it becomes 9500, the pulse runs,
    // and the next is due at 10500. The shooter's guid is settled here too, for all later pulses.
    if (m_nextLashTime == 0) {
        m_nextLashTime = now - step;
        m_shooterGuid = FlightFirstAvatarController(*generic);
    }
    int32_t pulses = 0;
    // Adding whole intervals keeps the rhythm independent of the frame rate. With the last pulse
    // at 10000, an interval of 500 and the time now 11600, three pulses run and the last is booked
    // at 11500, so the spare 100 ms count towards the next.
    while (now >= m_nextLashTime + step) {
        if (pulses == kMaxPulsesPerUpdate) {
            // A long stall is not caught up pulse by pulse.
            m_nextLashTime = now;
            break;
        }
        RunLashPulse();
        m_nextLashTime += step;
        ++pulses;
    }
}

void ClientProjectile::RunLashPulse()
{
    // Cleared for each pulse, so that the lash sound plays once per pulse however many objects are
    // struck.
    m_projectileFlags &= ~kLashSoundPlayed;
    Projectile* generic = Generic();
    ClientProjectileProperties* definition = Definition();
    ClientObjectHost& host = ClientObjectHost::Get();
    int32_t count = 0;
    const SpherePackContext* found = host.GetEngine().GetInRange(GetSpherePack(), kFlightLashTypeMask, count);
    if (found == nullptr || generic == nullptr)
        return;
    const float radius = generic->GetProjectileProperties().lash_radius;
    GameObjectManager* objects = host.GetObjectManager();
    // Looked up afresh for each pulse, as only the guid is kept. With no shooter the effects still
    // play, but nothing is sent to the server.
    GameObject* shooter = m_shooterGuid >= 0 && objects != nullptr
                              ? objects->GetObject(static_cast<uint16_t>(m_shooterGuid))
                              : nullptr;
    int32_t hits = 0;
    // The hits are the first that qualify in the search's order, not the nearest. Objects that are
    // skipped do not use up the limit.
    for (int32_t i = 0; i < count && hits < kMaxLashHits; ++i) {
        auto* client = static_cast<ClientGameObject*>(found[i].userData);
        GameObject* target = client != nullptr ? client->GetGameObject() : nullptr;
        if (target == nullptr || target == generic || target->GetGuid() == m_shooterGuid ||
            target->mEmpire == generic->mEmpire || !target->IsDestructible() || target->IsDestroyed())
            continue;
        const Vector3d centre = target->GetSphereCenter();
        if (centre.DistanceSquared(generic->mPosition) - target->GetRadius() > radius * radius)
            continue;
        ++hits;
        if (definition != nullptr) {
            PlayOnce(definition->lash_effect, generic->mPosition,
                     FlightAnglesToward(centre - generic->mPosition));
            if ((m_projectileFlags & kLashSoundPlayed) == 0) {
                m_projectileFlags |= kLashSoundPlayed;
                const SoundRecord& sound = definition->sound_lash;
                Audio* audio = host.GetAudio();
                if (audio != nullptr && !host.IsSoundDisabled())
                    audio->Play3D(sound.name, kFlightPlayOnce, FlightToAudioVector(generic->mPosition),
                                  sound.range, sound.volume, kFlightFlightSoundPriority);
            }
        }
        // The reaction is shown locally at once, whether or not the lash can be reported below.
        client->PlayHitReaction();
        VlComm* comm = host.GetComm();
        if (comm != nullptr && host.IsConnected() && generic->GetGuid() != 0 && shooter != nullptr)
            comm->SendLash(shooter, *target, generic->AsMessageProjectile(),
                           MessageVector{generic->mPosition.x, generic->mPosition.y, generic->mPosition.z});
    }
}

// ---- Burster ----

void ClientProjectile::SetTarget(ClientGameObject* target)
{
    // Moves the deletion and destruction watches along with the target, withdrawing the old pair
    // before adding the new, so that the registrations match m_target. Null just drops the target.
    // The stored distance is not touched: whoever sets a target must set m_targetDistanceSq as
    // well.
    GameObjectManager* objects = ClientObjectHost::Get().GetObjectManager();
    if (m_target != nullptr && m_target->GetGameObject() != nullptr && objects != nullptr) {
        objects->StopObservingObject(this, m_target->GetGameObject(), kEventObjectDeleted);
        objects->StopObservingObject(this, m_target->GetGameObject(), kEventObjectDestroyed);
    }
    m_target = target;
    if (m_target != nullptr && m_target->GetGameObject() != nullptr && objects != nullptr) {
        objects->StartObservingObject(this, m_target->GetGameObject(), kEventObjectDeleted);
        objects->StartObservingObject(this, m_target->GetGameObject(), kEventObjectDestroyed);
    }
}

// Detonates in one of two cases: the target is farther away than at the last update, or it is
// within the class's trigger distance. Squared distances of 900, 400 and 625 on successive updates
// set it off at the third, if the trigger distance was not reached before.
void ClientProjectile::UpdateBurster()
{
    Projectile* generic = Generic();
    if ((generic->mProjectileFlags & Projectile::kDetonated) != 0)
        return;
    const Vector3d& at = generic->mPosition;
    if (m_target != nullptr) {
        GameObject* target = m_target->GetGameObject();
        const float distanceSq = target->GetSphereCenter().DistanceSquared(at);
        if (distanceSq > m_targetDistanceSq) {
            // The target has started to pull away: this is as near as it comes.
            generic->Detonate(target, nullptr);
            return;
        }
        // Stored before the search, so that other candidates are weighed against where the target
        // is now, not where it was a frame ago.
        m_targetDistanceSq = distanceSq;
    }
    int32_t count = 0;
    const SpherePackContext* found =
        ClientObjectHost::Get().GetEngine().GetInRange(GetSpherePack(), kFlightBurstTypeMask, count);
    GameObject* shooter = generic->GetShooterRoot();
    for (int32_t i = 0; found != nullptr && i < count; ++i) {
        auto* client = static_cast<ClientGameObject*>(found[i].userData);
        GameObject* candidate = client != nullptr ? client->GetGameObject() : nullptr;
        // Only undestroyed flight vehicles of another empire qualify, and never the root of the
        // shooter that fired the shot.
        if (candidate == nullptr || candidate == shooter ||
            !candidate->IsKindOf(kGameObjectTypeFlightVehicle) || candidate->mEmpire == generic->mEmpire ||
            candidate->IsDestroyed())
            continue;
        const float distanceSq = candidate->GetSphereCenter().DistanceSquared(at);
        // The current target turns up in this search again at the distance just stored; the strict
        // comparison leaves it and its watches alone.
        if (m_target == nullptr || distanceSq < m_targetDistanceSq) {
            SetTarget(client);
            m_targetDistanceSq = distanceSq;
        }
    }
    const float trigger = generic->GetProjectileProperties().minimum_proximity_trigger_distance;
    // Both sides are squared: a trigger distance of 10 fires at 100 or less. A target picked in
    // this same update can set it off at once.
    if (m_target != nullptr && trigger * trigger >= m_targetDistanceSq)
        generic->Detonate(m_target->GetGameObject(), nullptr);
}

// ---- Guidance ----

void ClientProjectile::UpdateGuidance(float seconds)
{
    // Turns the direction of flight by the gathered mouse input and keeps the speed. The velocity
    // is split into heading and elevation, each is changed, and a new vector of the old length is
    // built from them.
    Projectile* generic = Generic();
    const ProjectileProperties& properties = generic->GetProjectileProperties();
    // The most this frame may turn, in radians. At a rate of 2 over 0.05 s the limit is 0.1, so a
    // yaw input of 10, scaled to 0.2, is cut to 0.1, while an input of 3 passes as 0.06. Neither
    // rates nor seconds may be negative, since std::clamp needs its lower bound below its upper.
    const float yawLimit = properties.player_guided_turn_rate_yaw * seconds;
    const float pitchLimit = properties.player_guided_turn_rate_pitch * seconds;
    // Steering needs both rates: a class with either at zero turns on neither axis.
    if (properties.player_guided_turn_rate_yaw != 0.0f && properties.player_guided_turn_rate_pitch != 0.0f) {
        const float yawRate = std::clamp(m_steerYaw * kFlightYawInputScale, -yawLimit, yawLimit);
        const float pitchRate = std::clamp(m_steerPitch * kFlightPitchInputScale, -pitchLimit, pitchLimit);
        const Vector3d& v = generic->mVelocity;
        const float speed = v.Length();
        if (speed > 0.0f) {
            const float horizontal = std::sqrt(v.x * v.x + v.y * v.y);
            const float heading = std::atan2(v.y, v.x) + yawRate;
            // Held at straight up and straight down. Beyond a quarter turn the cosine goes
            // negative and the shot would flip to the opposite heading.
            const float elevation =
                std::clamp(std::atan2(v.z, horizontal) + pitchRate, -1.5707963f, 1.5707963f);
            const Vector3d direction{std::cos(elevation) * std::cos(heading),
                                     std::cos(elevation) * std::sin(heading), std::sin(elevation)};
            generic->SetVelocity(direction.Scaled(speed));
        }
    }
    // Input lasts for one update, used or not. What the limits cut off is not carried over, so the
    // shot stops turning when the mouse stops.
    m_steerYaw = 0.0f;
    m_steerPitch = 0.0f;
}

// Moves a projectile that has no physics of its own: the force source yields a change of velocity,
// and the position then advances with the new velocity. Going at 40 with a change of 2 along its
// path, a step of 0.05 s covers 2.1.
void ClientProjectile::StepMotion(const MotionStep& step)
{
    Projectile* generic = Generic();
    if (generic == nullptr || GetPhysics() != nullptr)
        return;
    ForceSource& force = GetForceSource();
    // Kept so that the step's factor applies to this step only. Without the restore at the end it
    // would compound: at a factor of 0.5, a strength of 100 would fall to 50, then 25.
    const float strength = force.GetStrength();
    force.SetStrength(strength * step.strengthFactor);
    force.SetAcceleration(kFlightGuidedLimit);
    force.SetBraking(kFlightGuidedLimit);
    Vector3d contact = GetContactGroup(true).direction;
    if (contact.x * contact.x + contact.y * contact.y + contact.z * contact.z < kFlightNoContactSquared)
        contact = Vector3d{};
    // Copies, so that setting the velocity below cannot alter the values the position is worked
    // out from.
    const Vector3d velocity = generic->mVelocity;
    const Vector3d position = generic->mPosition;
    Vector3d change;
    force.Step(step, ForceSource::kModeFree, Vector3d{}, contact, velocity, position, kFlightGuidedTolerance,
               change, nullptr);
    const Vector3d moved = velocity + change;
    m_guidedSpeed = moved.Length();
    generic->SetVelocity(moved);
    generic->SetPosition(position + moved.Scaled(step.dt));
    force.SetStrength(strength);
}

// ---- Flight sound ----

void ClientProjectile::UpdateLoopingSounds()
{
    ClientGameObject::UpdateLoopingSounds();
    UpdateFlightSound();
}

// Works in two ways. A looping sound holds one voice, which follows the projectile while it is in
// range; any other sound waits for the closest pass to the listener and plays once there.
void ClientProjectile::UpdateFlightSound()
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    Projectile* generic = Generic();
    ClientProjectileProperties* definition = Definition();
    if (audio == nullptr || generic == nullptr || definition == nullptr || host.IsSoundDisabled() ||
        !FlightIsNamedEffect(m_flightSound) || (m_projectileFlags & kFlyByPlayed) != 0)
        return;
    const float range = definition->sound_range;
    // In the listener's frame the listener is the origin, so the squared length is the squared
    // distance to it.
    const AudioVector local = audio->ToListenerFrame(FlightToAudioVector(generic->mPosition));
    const float distanceSq = local.x * local.x + local.y * local.y + local.z * local.z;
    const bool inRange = distanceSq < range * range;
    if (definition->sound_loop) {
        if (!inRange) {
            // A voice of 0 means none is playing; resetting it lets the loop start anew if the
            // projectile comes back into range.
            if (m_flightVoice != 0)
                audio->Stop3D(m_flightVoice);
            m_flightVoice = 0;
        } else if (m_flightVoice == 0 || audio->Is3DFinished(m_flightVoice)) {
            m_flightVoice = audio->Play3DSample(
                m_flightSound, kFlightEndlessLoop, FlightToAudioVector(generic->mPosition),
                FlightToAudioVector(generic->mVelocity), definition->sound_min, range,
                definition->sound_volume, kFlightFlightSoundPriority);
        } else {
            audio->Update3DPosition(m_flightVoice, FlightToAudioVector(generic->mPosition),
                                    FlightToAudioVector(generic->mVelocity));
        }
        return;
    }
    // Range matters only until the first approach. After that the tracking goes on outside it, so
    // a fast shot that crosses the range between two updates still gets its fly-by.
    if (!inRange && (m_projectileFlags & kApproaching) == 0)
        return;
    m_projectileFlags |= kApproaching;
    // The best distance starts at the largest float, so the first update in range always records a
    // point. Squared distances of 900, 400 and 625 then play the sound at the point of the 400.
    if (distanceSq < m_bestListenerDistanceSq) {
        m_bestListenerDistanceSq = distanceSq;
        m_closestPoint = generic->mPosition;
        return;
    }
    // Past the closest approach: the fly-by plays there, once.
    m_projectileFlags |= kFlyByPlayed;
    // Given no velocity, because the sound stays at the recorded point while the projectile flies
    // on.
    audio->Play3DSample(m_flightSound, kFlightPlayOnce, FlightToAudioVector(m_closestPoint), AudioVector{},
                        definition->sound_min, range, definition->sound_volume, kFlightFlightSoundPriority);
}
