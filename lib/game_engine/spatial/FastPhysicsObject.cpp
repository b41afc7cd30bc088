// Simple-physics bodies: their properties, their own collision zone, their life by references, and the
// contact and prediction queries their world answers for them.
#include "game_engine/spatial/FastPhysicsObject.h"

#include "game_engine/spatial/CollisionZone.h"
#include "game_engine/spatial/FastPhysics.h"

namespace {

// Exact comparison with no tolerance, so the smallest difference counts as a change, and a NaN
// component never compares equal.
bool Same(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

FastPhysicsObject::~FastPhysicsObject()
{
    // Set before the listener is told: a Release call from OnDetach then returns early instead of
    // dropping another reference, and GetContacts and Predict refuse to run.
    m_flags |= kReleased;
    if (FastPhysicsListener* listener = m_listener) {
        // Cleared before the call, so that SetListener(nullptr) inside OnDetach finds nothing to
        // change and does not report a second detach.
        m_listener = nullptr;
        listener->OnDetach(this);
    }
    CollisionZone::Destroy(m_zone);
    m_zone = nullptr;
    if (m_world)
        m_world->Unlink(this);
}

void FastPhysicsObject::Release()
{
    // The creator's reference may be dropped just once; repeated calls stop here.
    if (m_flags & kReleased)
        return;
    m_flags |= kReleased;
    if (m_world)
        m_world->Unfile(this);
    // Must come last, because it may delete the body. While a pass holds a temporary reference the
    // body lives on, flagged as released and already unfiled.
    DropReference();
}

void FastPhysicsObject::DropReference()
{
    if (--m_references <= 0)
        delete this;
}

void FastPhysicsObject::SetListener(FastPhysicsListener* listener)
{
    if (listener == m_listener)
        return;
    // The new listener is stored before the old one hears OnDetach, so GetListener already returns
    // the new one during that call.
    FastPhysicsListener* previous = m_listener;
    m_listener = listener;
    if (previous)
        previous->OnDetach(this);
}

void FastPhysicsObject::Teleport(const Vector3d& position)
{
    // Both positions are compared because an interpolating world lets the displayed one lag behind
    // the simulated one.
    if (Same(position, m_displayed) && Same(position, m_simulated))
        return;
    m_displayed = position;
    m_simulated = position;
    // A disabled body just stores the position; SetEnabled(true) files it later.
    if (m_world && (m_flags & kEnabled)) {
        m_world->File(this);
        m_world->AddToBounds(this);
    }
}

void FastPhysicsObject::SetVelocity(const Vector3d& velocity)
{
    if (!Same(velocity, m_velocity))
        m_velocity = velocity;
}

void FastPhysicsObject::AddVelocity(const Vector3d& velocity)
{
    if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f)
        m_velocity = m_velocity + velocity;
}

void FastPhysicsObject::SetVelocityKick(const Vector3d& kick)
{
    if (!Same(kick, m_kick))
        m_kick = kick;
}

void FastPhysicsObject::AddVelocityKick(const Vector3d& kick)
{
    if (kick.x != 0.0f || kick.y != 0.0f || kick.z != 0.0f)
        m_kick = m_kick + kick;
}

void FastPhysicsObject::SetAcceleration(const Vector3d& acceleration)
{
    if (!Same(acceleration, m_acceleration))
        m_acceleration = acceleration;
}

void FastPhysicsObject::AddAcceleration(const Vector3d& acceleration)
{
    if (acceleration.x != 0.0f || acceleration.y != 0.0f || acceleration.z != 0.0f)
        m_acceleration = m_acceleration + acceleration;
}

void FastPhysicsObject::SetMass(const float& mass)
{
    // An equal mass still goes through in density mode, since the call must also switch the mode.
    if (mass == m_mass && !m_densityMode)
        return;
    m_mass = mass;
    m_densityMode = false;
    // With radius 0.5 the volume is about 0.524, so mass 1 gives a density of about 1.91.
    m_density = mass / (kSphereVolume * m_radius * m_radius * m_radius);
}

void FastPhysicsObject::SetDensity(const float& density)
{
    if (density == m_density && m_densityMode)
        return;
    m_density = density;
    m_densityMode = true;
    m_mass = kSphereVolume * m_radius * m_radius * m_radius * density;
}

void FastPhysicsObject::SetRadius(const float& radius)
{
    // Keeps the volume above zero for the divisions by it; a NaN radius fails the comparison and
    // becomes the minimum too.
    const float value = radius > kMinimumRadius ? radius : kMinimumRadius;
    if (value == m_radius)
        return;
    m_radius = value;
    const float volume = kSphereVolume * value * value * value;
    // Going from radius 0.25 to 0.5 makes the volume eight times larger: in density mode the mass
    // grows eightfold, otherwise the density falls to an eighth.
    if (m_densityMode)
        m_mass = volume * m_density;
    else
        m_density = m_mass / volume;
    if (m_world) {
        m_world->UpdateBodyZone(this, Vector3d{}, false);
        m_world->AddToBounds(this);
    }
}

void FastPhysicsObject::SetRestitution(const float& restitution)
{
    m_restitution = restitution < 0.0f ? 0.0f : (restitution > 1.0f ? 1.0f : restitution);
}

void FastPhysicsObject::SetFriction(const float& friction)
{
    m_friction = friction < 0.0f ? 0.0f : friction;
}

void FastPhysicsObject::SetEnabled(bool enabled)
{
    SetFlag(kEnabled, enabled);
    if (!m_world)
        return;
    if (enabled) {
        m_world->File(this);
        m_world->AddToBounds(this);
    } else {
        m_world->Unfile(this);
    }
}

void FastPhysicsObject::SetFlag(uint8_t flag, bool on)
{
    m_flags = on ? static_cast<uint8_t>(m_flags | flag) : static_cast<uint8_t>(m_flags & ~flag);
}

int32_t FastPhysicsObject::OwnZoneState() const
{
    // Options only add bits to the base: 0x87 with options 20 and 40 both on gives 0xCF.
    int32_t state = kOwnZoneState;
    if (m_flags & kZoneOption20)
        state |= 0x08;
    if (m_flags & kZoneOption40)
        state |= 0x40;
    if (m_flags & kZoneOption80)
        state |= CollisionZone::kDropSmallTriangles;
    return state;
}

void FastPhysicsObject::SetZoneOption(uint8_t option, bool on)
{
    const uint8_t before = m_flags;
    SetFlag(option, on);
    // An unchanged option leaves the zone alone. Without an own zone only the flag is kept, for
    // OwnZoneState to read later.
    if (m_flags != before && m_zone) {
        m_zone->SetState(OwnZoneState());
        m_zone->SetMaxTriangles(m_world ? m_world->GetMaxTriangles() : CollisionZone::kMaxTriangles);
    }
}

CollisionZone* FastPhysicsObject::GetCollisionZone()
{
    if (m_zone)
        return m_zone;
    return m_world ? m_world->GetCollisionZone() : nullptr;
}

const FastPhysicsContactList* FastPhysicsObject::GetContacts()
{
    if (!m_world || (m_flags & kReleased))
        return nullptr;
    return m_world->GetContacts(this);
}

bool FastPhysicsObject::IsAtRest()
{
    // The position test ends the rest as soon as Teleport moves the body away from the saved
    // position, although the counter still stands above 2.
    return m_restCounter > 2 && Same(m_simulated, m_saved);
}

bool FastPhysicsObject::WasHit()
{
    return m_velocityChange.x != 0.0f || m_velocityChange.y != 0.0f || m_velocityChange.z != 0.0f;
}

int32_t FastPhysicsObject::Predict(float totalTime, float step, bool collideWithBodies,
                                   FastPhysicsPredictionObserver* observer, Vector3d& position,
                                   Vector3d& velocity)
{
    // On this early return position and velocity stay unwritten, so the caller must check for 0
    // before using them.
    if (!m_world || (m_flags & kReleased))
        return 0;
    return m_world->Predict(this, totalTime, step, collideWithBodies, observer, position, velocity);
}
