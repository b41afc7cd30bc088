// The warpgate's client object.
#include "vlclient/vehicles/ClientWarpgate.h"

#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Warpgate.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientBarrier.h"
#include "vlclient/vehicles/PlacedObjectFrame.h"

namespace {

constexpr const char* kDomeName = "domea";
constexpr const char* kPulseEffect = "pulse";

// Any value but the three named empires gets the default colour.
uint32_t DomeColour(int32_t empire)
{
    switch (empire) {
    case GameObject::kEmpireTR:
        return 0xFFFF0000;
    case GameObject::kEmpireNC:
        return 0xFF0000FF;
    case GameObject::kEmpireVS:
        return 0xFFFF00D0;
    default:
        return 0xFF00FF00;
    }
}

// Left squared to spare the root; the caller must compare it with a squared range.
float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

// The event is observed before the current player is read, so a later change of player is not
// missed. The blocking is decided last, when the player is known.
bool ClientWarpgate::Initialize()
{
    if (GameObject* generic = GetGameObject()) {
        if (generic->mManager != nullptr)
            generic->mManager->StartObservingEvent(this, kEventControlledObjectChanged);
    }
    // A gate made after the player's object learns of it now; later changes come with event 0.
    SetPlayer(ClientObjectHost::Get().GetPlayerObject());
    const bool initialized = ClientMapObject::Initialize();
    // No range test has run yet, so m_inRange is false and a player of another empire starts out
    // blocked by a gate that has an empire, however near.
    m_blocking = m_player == nullptr || IsForeignOutOfRange();
    return initialized;
}

// Lets go of the old player completely before taking the new one, so passing the same player again
// is harmless and each observation started here is matched by a stop.
void ClientWarpgate::SetPlayer(GameObject* player)
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (m_player != nullptr) {
        // The inside-dome flag lives on the player, so it is cleared only if this gate counted the
        // player as in range.
        if (m_inRange)
            m_player->SetInsideDome(false);
        m_inRange = false;
        if (manager != nullptr)
            manager->StopObservingObject(this, m_player, kEventObjectDeleted);
    }
    // A controlled object that is not an avatar counts as no player, and with no player the gate
    // blocks.
    m_player = player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) ? player : nullptr;
    // m_player is a plain pointer, so its deletion has to be observed for it to be dropped in
    // time.
    if (m_player != nullptr && manager != nullptr)
        manager->StartObservingObject(this, m_player, kEventObjectDeleted);
}

void ClientWarpgate::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    // The id tells which event type was sent, so it must be tested before the cast.
    if (event.id == kEventControlledObjectChanged) {
        SetPlayer(static_cast<const ControlledObjectChangedEvent&>(event).newObject);
    } else if (event.id == kEventEmpireChanged && event.object == generic) {
        ColourDome();
    } else if (event.id == kEventObjectDeleted && event.object != nullptr) {
        GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
        // The object is going away, so it is only forgotten and its inside-dome flag is not reset.
        if (event.object == m_player) {
            if (manager != nullptr)
                manager->StopObservingObject(this, m_player, kEventObjectDeleted);
            m_player = nullptr;
            m_inRange = false;
        }
        if (event.object == m_gateBarrierObject) {
            if (manager != nullptr)
                manager->StopObservingObject(this, m_gateBarrierObject, kEventObjectDeleted);
            // Both pointers refer to the same barrier, one to the object and one to its client
            // side, and must be cleared together. m_barrierPending stays false, so a deleted
            // barrier is not made again.
            m_gateBarrierObject = nullptr;
            m_gateBarrier = nullptr;
        }
    }
    m_blocking = m_player == nullptr || IsForeignOutOfRange();
}

void ClientWarpgate::ColourDome()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // The dome is looked up by name at the gate's position on first need and then kept; a failed
    // lookup is tried again on the next call.
    if (m_dome == nullptr)
        m_dome = engine.LocateObject(InternedName(kDomeName), generic->mPosition);
    if (m_dome != nullptr)
        engine.SetTfactor(m_dome, DomeColour(generic->mEmpire));
}

// A gate with no empire blocks no player through this test, nor does one of the player's own
// empire.
bool ClientWarpgate::IsForeignOutOfRange()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && m_player != nullptr && generic->mEmpire != GameObject::kEmpireNone &&
           generic->mEmpire != m_player->mEmpire && !m_inRange;
}

void ClientWarpgate::CheckRange()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || m_player == nullptr)
        return;
    Vector3d point = m_player->mPosition;
    float range = kRange;
    GameObject* vehicle = m_player->mParent;
    // In a vehicle the vehicle's bounding sphere is tested instead of the player's position: with
    // a radius of 8 the range is 240 and the squared distance is compared with 57600.
    if (vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle)) {
        vehicle->GetSphereCenter(point);
        range += vehicle->GetRadius();
    }
    if (DistanceSquared(point, generic->mPosition) <= range * range) {
        // The player is told only on crossing the boundary, not on every update.
        if (!m_inRange)
            m_player->SetInsideDome(true);
        m_inRange = true;
    } else if (m_inRange) {
        m_player->SetInsideDome(false);
        m_inRange = false;
    }
    // This can only raise the blocking. It is lowered where the value is decided afresh, in
    // Initialize and after an event.
    if (!m_blocking && IsForeignOutOfRange())
        m_blocking = true;
}

void ClientWarpgate::CreateGateBarrier()
{
    // Cleared before anything can fail, so creation is attempted once and not on every update.
    m_barrierPending = false;
    GameObject* generic = GetGameObject();
    if (generic == nullptr || generic->mManager == nullptr || !generic->IsKindOf(kGameObjectTypeWarpgate))
        return;
    const auto& gate = static_cast<const Warpgate&>(*generic);
    GameObject* barrier = generic->mManager->CreateGameObject(InternedName("barrier"), 0, 0);
    if (barrier == nullptr)
        return;
    // The offset is given in the gate's own axes, so it is turned with the gate before being
    // added.
    barrier->SetPosition(generic->mPosition + RotateOffset(gate.mBarrierOffset, generic->mOrientation));
    barrier->SetOrientation(generic->mOrientation);
    m_gateBarrier = dynamic_cast<ClientBarrier*>(barrier->mClientObject);
    if (m_gateBarrier == nullptr)
        return;
    m_gateBarrierObject = barrier;
    // Observed so that NotifyObjectChanged can drop both barrier pointers when the object is
    // deleted.
    generic->mManager->StartObservingObject(this, barrier, kEventObjectDeleted);
    m_gateBarrier->SetUpGateBarrier(gate.mBarrierPhysics, gate.mBarrierRadius);
}

void ClientWarpgate::Update(float seconds)
{
    CheckRange();
    if (m_barrierPending)
        CreateGateBarrier();
    ClientMapObject::Update(seconds);
}

void ClientWarpgate::OnMeshSequencesChanged()
{
    ClientMapObject::OnMeshSequencesChanged();
    // The old packages are released before new ones are made for the changed sequences, and the
    // pulse has to be triggered again on the new first package.
    ReleaseEffectPackages();
    CreateEffectPackages();
    if (EngineHandle* package = GetEffectPackage(0))
        ClientObjectHost::Get().GetEngine().TriggerEffect(package, InternedName(kPulseEffect));
}
