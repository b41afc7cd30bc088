// The client hover vehicle: its making, its rider queue with the hull's offset, its events, and its
// drawing: one of its two copies of the model, the lowered one as far down as the hull has sunk.
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/game_object_events.h"
#include "physics/Physics.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/RenderContext.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace {

// The slots of the vehicle's animation table the seat animations are bound at.
constexpr int32_t kMountSlot = 0;
constexpr int32_t kDismountSlot = 1;
constexpr int32_t kSeatSlots = 2;
constexpr float kSeatAnimationRate = 1.0f;
// Advancing a sequence this far runs its seat animation to the end.
constexpr float kSeatAnimationToEnd = 60.0f;
constexpr uint32_t kVrFactor = 0x80ffffff;

} // namespace

ClientGameObject* ClientHoverVehicle::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new (std::nothrow) ClientHoverVehicle(generic, record);
}

ClientHoverVehicle::ClientHoverVehicle(GameObject* generic, ClientGameObjectProperties* record)
    : ClientVehicle(generic, record)
{
    if (const ClientVehicleProperties* definition = GetVehicleDefinition()) {
        m_strafeMinVolume = definition->strafesoundminvolume;
        m_strafeMaxVolume = definition->strafesoundmaxvolume;
    }
}

ClientHoverVehicle::~ClientHoverVehicle()
{
    // The animation system outlives this part of the vehicle: it must not call the listener any more.
    if (EngineHandle* system = GetAnimationSystem())
        ClientObjectHost::Get().GetEngine().ReserveAnimIndex(system, 0, nullptr);
}

bool ClientHoverVehicle::Initialize()
{
    const bool initialized = ClientVehicle::Initialize();
    BindSeatAnimation(kMountSlot, m_seatAnimationNames[kMountSlot]);
    return initialized;
}

// ---- Seat animations ----

bool ClientHoverVehicle::BindSeatAnimation(int32_t slot, const std::string& name)
{
    EngineHandle* system = GetAnimationSystem();
    if (system == nullptr)
        return false;
    m_seatAnimationNames[slot] = name;
    // Bound afresh each time: the system is remade when the vehicle's look changes.
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    engine.ReserveAnimIndex(system, kSeatSlots, &m_riseListener);
    for (int32_t index = 0; index < kSeatSlots; ++index)
        if (!m_seatAnimationNames[index].empty())
            engine.AnimId(system, index, InternedName(m_seatAnimationNames[index].c_str()));
    return true;
}

EngineHandle* ClientHoverVehicle::AnimatedMesh()
{
    // The vehicle's animation system runs on the model at rest.
    return GetMeshSequence(0);
}

bool ClientHoverVehicle::PlayMountAnimation(const char* seat, bool finished)
{
    if (seat == nullptr)
        return false;
    std::string name = std::string(seat) + "_mount";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!BindSeatAnimation(kMountSlot, name))
        return false;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const bool started =
        engine.TriggerAnimation(GetAnimationSystem(), kMountSlot, kSeatAnimationRate, nullptr);
    if (started && !finished)
        m_seatAnimationPlaying = true;
    if (started && finished) {
        if (EngineHandle* mesh = AnimatedMesh())
            engine.ProcessAnims(mesh, kSeatAnimationToEnd);
        m_hoverOffset = 0.0f;
        m_riseAllowed = true;
    }
    return started;
}

void ClientHoverVehicle::PlayDismountAnimation(const char* seat, int32_t slot, bool dead, bool finished)
{
    GameObject* generic = GetGameObject();
    Vehicle* vehicle = GetVehicle();
    if (seat == nullptr || generic == nullptr || vehicle == nullptr)
        return;
    const std::string name = std::string(seat) + (dead || generic->mHealth <= 0.0f ? "_death" : "_dismount");
    if (!BindSeatAnimation(kDismountSlot, name))
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* system = GetAnimationSystem();
    if (!engine.TriggerAnimation(system, kDismountSlot, kSeatAnimationRate, nullptr))
        return;
    if (finished) {
        if (EngineHandle* mesh = AnimatedMesh())
            engine.ProcessAnims(mesh, kSeatAnimationToEnd);
        return;
    }
    m_seatAnimationPlaying = true;
    // The seat stays busy while the vehicle's part of the dismount plays.
    if (ClientVehicleSeat* client = ClientVehicleSeat::Of(vehicle->GetSeat(slot)))
        client->HoldForAnimation(engine.GetAnimationDuration(system, InternedName(name.c_str())));
}

// ---- Riders ----

float ClientHoverVehicle::HoverDepth() const
{
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    // The hull only ever sinks: a class giving the offset upward is lowered by as much.
    return definition != nullptr ? -std::fabs(definition->hover_animzoffset) : 0.0f;
}

ClientAvatar* ClientHoverVehicle::AvatarOf(const Rider& rider) const
{
    GameObject* generic = const_cast<ClientHoverVehicle*>(this)->GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    GameObject* object = manager != nullptr ? manager->GetObject(rider.guid) : nullptr;
    return object != nullptr ? dynamic_cast<ClientAvatar*>(object->mClientObject) : nullptr;
}

void ClientHoverVehicle::QueueRiderEntry(ClientAvatar* avatar, int32_t seat)
{
    GameObject* object = avatar != nullptr ? avatar->GetGameObject() : nullptr;
    if (object != nullptr)
        m_entering.push_back({object->GetGuid(), seat});
}

void ClientHoverVehicle::QueueRiderExit(ClientAvatar* avatar, int32_t seat)
{
    GameObject* object = avatar != nullptr ? avatar->GetGameObject() : nullptr;
    if (object == nullptr)
        return;
    m_leaving.push_back({object->GetGuid(), seat});
    // He stands at the mount point of the zone his seat belongs to.
    Vehicle* vehicle = GetVehicle();
    for (int32_t index = 0; vehicle != nullptr && index < vehicle->GetMountZoneCount(); ++index) {
        VehicleMountZone* zone = vehicle->GetMountZone(index);
        bool holds = false;
        for (size_t point = 0; zone != nullptr && point < zone->GetPointCount(); ++point)
            if (VehicleSeat* member = zone->GetPoint(point); member != nullptr && member->mSlotIndex == seat)
                holds = true;
        if (!holds)
            continue;
        Vector3d exit;
        if (vehicle->GetMountZonePosition(zone->GetZoneNumber() - 1, exit, false)) {
            if (Physics* physics = avatar->GetPhysics())
                physics->SetPosition(exit);
            object->SetPosition(exit);
        }
        break;
    }
}

bool ClientHoverVehicle::FindEnteringRider(ClientGameObject* avatar, int32_t& seat) const
{
    GameObject* object = avatar != nullptr ? avatar->GetGameObject() : nullptr;
    if (object == nullptr)
        return false;
    for (const Rider& rider : m_entering) {
        if (rider.guid == object->GetGuid()) {
            seat = rider.seat;
            return true;
        }
    }
    return false;
}

void ClientHoverVehicle::ForgetRider(GameObject* avatar)
{
    if (avatar == nullptr)
        return;
    auto drop = [avatar](std::vector<Rider>& riders) {
        auto found = std::find_if(riders.begin(), riders.end(),
                                  [avatar](const Rider& rider) { return rider.guid == avatar->GetGuid(); });
        if (found == riders.end())
            return false;
        riders.erase(found);
        return true;
    };
    if (!drop(m_entering))
        drop(m_leaving);
}

void ClientHoverVehicle::UpdateHoverOffset(float seconds)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    if (generic->IsDestroyed()) {
        ReleaseRiders();
        return;
    }
    const float depth = HoverDepth();
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    const float time = definition != nullptr ? definition->hover_animzoffsettime : 0.0f;
    // A class without a lowering time lowers at once.
    const float rate = time > 0.0f ? depth / time : 0.0f;
    if (!m_entering.empty() || !m_leaving.empty()) {
        if (m_hoverOffset >= depth) {
            m_hoverOffset = time > 0.0f ? m_hoverOffset + rate * seconds : depth;
            if (m_hoverOffset <= depth) {
                m_hoverOffset = depth;
                ReleaseRiders();
            }
        }
    } else if (m_hoverOffset < 0.0f && m_riseAllowed) {
        m_hoverOffset = time > 0.0f ? m_hoverOffset - rate * seconds : 0.0f;
        if (m_hoverOffset >= 0.0f)
            m_hoverOffset = 0.0f;
    }
}

void ClientHoverVehicle::ReleaseRiders()
{
    GameObject* generic = GetGameObject();
    // Taken first: seating a rider may queue or drop others.
    std::vector<Rider> entering;
    std::vector<Rider> leaving;
    entering.swap(m_entering);
    leaving.swap(m_leaving);
    m_riseAllowed = false;
    m_seatAnimationPlaying = false;
    for (const Rider& rider : entering)
        if (ClientAvatar* avatar = AvatarOf(rider))
            SeatRider(*avatar, generic, rider.seat, true);
    for (const Rider& rider : leaving)
        if (ClientAvatar* avatar = AvatarOf(rider))
            SeatRider(*avatar, generic, rider.seat, false);
    // With no seat animation of the vehicle's playing (none started, or every one run to its end at once)
    // there is no end to wait for, and the hull would stay down for good.
    if (!m_seatAnimationPlaying)
        m_riseAllowed = true;
}

EngineHandle* ClientHoverVehicle::GetMainMesh()
{
    const bool lowered = !m_entering.empty() || !m_leaving.empty() || m_hoverOffset < 0.0f;
    EngineHandle* mesh = lowered ? GetMeshSequence(1) : nullptr;
    return mesh != nullptr ? mesh : GetMeshSequence(0);
}

void ClientHoverVehicle::Update(float seconds)
{
    ClientVehicle::Update(seconds);
    UpdateHoverOffset(seconds);
}

// ---- Events ----

void ClientHoverVehicle::ClearStrafeKeys()
{
    m_strafeLeft = false;
    m_strafeRight = false;
}

void ClientHoverVehicle::ResetDriverControls()
{
    Vehicle* vehicle = GetVehicle();
    m_strafe[0] = m_strafe[1] = 0.0f;
    m_desiredVelocity = {};
    SetThrottleScaled(0.0f);
    SetCurrentThrottle(0.0f);
    if (vehicle != nullptr) {
        vehicle->mPrevSteeringInput = vehicle->mSteeringInput;
        vehicle->mSteeringInput = 0.0f;
    }
}

void ClientHoverVehicle::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientVehicle::NotifyObjectChanged(event);
    Vehicle* vehicle = GetVehicle();
    switch (event.id) {
    case kEventChildAdded: {
        const auto& added = static_cast<const ChildEvent&>(event);
        ClearStrafeKeys();
        if (vehicle != nullptr && added.child != nullptr && added.child->IsKindOf(kGameObjectTypeAvatar) &&
            vehicle->IsDriver(added.child))
            ResetDriverControls();
        break;
    }
    case kEventChildRemoved: {
        const auto& removed = static_cast<const ChildEvent&>(event);
        if (vehicle != nullptr && removed.child != nullptr && vehicle->IsDriverSeatIndex(removed.slot)) {
            ResetDriverControls();
            m_steeringPosition = m_strafeValue = m_strafeTarget = 0.0f;
        }
        if (removed.child != nullptr && removed.child->IsKindOf(kGameObjectTypeAvatar))
            ForgetRider(removed.child);
        break;
    }
    case kEventObjectDestroyed:
    case kEventObjectDeleted:
        // A queued rider destroyed or deleted waits no more.
        if (event.object != GetGameObject())
            ForgetRider(event.object);
        break;
    case kEventParentChanged:
        if (event.object == GetGameObject()) {
            m_steeringPosition = m_strafeValue = m_strafeTarget = 0.0f;
            ClearStrafeKeys();
        }
        break;
    default:
        break;
    }
}

void ClientHoverVehicle::SeatRider(ClientAvatar& avatar, GameObject* vehicle, int32_t seat, bool entering)
{
    if (entering)
        avatar.OnEnterSeat(vehicle, seat);
    else
        avatar.OnLeaveVehicle(vehicle, seat);
}

// ---- Drawing ----

std::vector<InternedName> ClientHoverVehicle::GetMeshSequenceNames()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || generic->IsDestroyed())
        return ClientVehicle::GetMeshSequenceNames();
    // The model at rest and its lowered copy.
    const InternedName name(generic->GetClassName());
    return {name, name};
}

void ClientHoverVehicle::Render(const RenderContext& context)
{
    GameObject* generic = GetGameObject();
    std::vector<EngineHandle*>* meshes = GetMeshList();
    if (generic == nullptr || meshes == nullptr || meshes->empty()) {
        ClientVehicle::Render(context);
        return;
    }
    if (generic->IsDestroyed())
        m_hoverOffset = 0.0f;
    EngineHandle* shown = generic->IsDestroyed() ? GetMeshSequence(0) : GetMainMesh();
    if (shown == nullptr) {
        ClientVehicle::Render(context);
        return;
    }
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // The shake is applied here, with the hull's offset: moving the vehicle for it would place the mesh at
    // rest.
    Vector3d shake;
    const bool shaken = context.applyOffset && GetRenderOffset(shake);
    if (!shaken)
        shake = {};
    const bool moved = shaken || m_hoverOffset != 0.0f;
    // Both copies go down: what the vehicle carries hangs on the bones of the copy at rest.
    const Vector3d drawnOffset = shake + Vector3d{0.0f, 0.0f, m_hoverOffset};
    if (moved) {
        for (EngineHandle* copy : *meshes)
            engine.SetPos(copy, 0, generic->mPosition + drawnOffset);
        // Riders stand where the object model seats them, in the hull at rest: they are drawn in the hull as
        // it is drawn. A mesh hung on the hull's bones refuses the move and follows the hull.
        PlaceDrawnChildren(drawnOffset);
    }
    // The look the base keeps on its meshes when it changes: the copy drawn now may not have had it yet.
    if ((GetClientFlags() & kFlagVrEffect) != 0) {
        engine.SetFirstPassState(shown, true, true);
        engine.SetTfactor(shown, kVrFactor, true);
        engine.SetSecondPassMaterial(shown, InternedName("vr_effect"), true);
    }

    // Only the one copy is drawn; the base draws it with the children and the viewer's checks.
    std::vector<EngineHandle*> copies{shown};
    meshes->swap(copies);
    RenderContext own = context;
    own.applyOffset = false;
    ClientVehicle::Render(own);
    meshes->swap(copies);
    // The drawing has taken the meshes' placement; they go back to rest for whoever reads their bones.
    if (moved) {
        for (EngineHandle* copy : *meshes)
            engine.SetPos(copy, 0, generic->mPosition);
        PlaceDrawnChildren({});
    }
}

void ClientHoverVehicle::PlaceDrawnChildren(const Vector3d& offset)
{
    GameObject* generic = GetGameObject();
    const int32_t count = GetVisibleChildCount();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (int32_t i = 0; i < count && generic != nullptr; ++i) {
        GameObject* child = generic->GetChildAt(static_cast<uint32_t>(i));
        ClientGameObject* client = child != nullptr ? child->mClientObject : nullptr;
        EngineHandle* body = client != nullptr ? client->GetMeshSequence(0) : nullptr;
        if (body != nullptr && (client->GetClientFlags() & (kFlagDraw | kFlagAlwaysDraw)) != 0)
            engine.SetPos(body, 0, child->mPosition + offset);
    }
}
