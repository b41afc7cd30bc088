// The zones of objects inside vehicles.
#include "vlclient/objects/ClientVehicleZoneTracker.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/objects/ClientGameObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The placed and fixed kinds of object that are never inside a vehicle.
constexpr std::array<int32_t, 27> kZoneExcludedTypes = {
    7, 8, 10, 14, 15, 16, 17, 19, 22, 23, 26, 33, 35, 36, 38, 39, 40, 42, 43, 45, 46, 47, 48, 50, 51, 52, 53};
constexpr int32_t kZoneHighestType = 54;
// The events heard from every object: a state's arrival, the player object's change, and every deletion (a
// tracked vehicle that goes forces a rebuild, whether or not it holds anything).
constexpr std::array<int32_t, 3> kManagerEvents = {kEventStateReceivedChanged, kEventControlledObjectChanged,
                                                   kEventObjectDeleted};
// A vehicle that can hold objects has a cargo bay: the vehicles it carries, and whoever stands in its hold,
// are inside it. Every other vehicle is no room to be inside, since everyone beside it would be. And it
// cannot hold objects while it has timed states or is being taken apart. Its hold lies within its hull: the
// sphere of its class's radius about its centre, so that one who stands beside it is outside.
bool HasCargoBay(const GameObject& vehicle)
{
    const std::vector<CargoMountPoint*>& bays = static_cast<const Vehicle&>(vehicle).mCargoMountPoints;
    return std::any_of(bays.begin(), bays.end(), [](const CargoMountPoint* bay) { return bay != nullptr; });
}
constexpr uint32_t kVehicleCannotHold =
    ClientGameObject::kFlagTimedStates | ClientGameObject::kFlagDeconstructing;
constexpr std::array<int32_t, 2> kHoldingTypes = {kGameObjectTypeVehicle, kGameObjectTypeFlightVehicle};

// A vehicle's state code; every other object's is 0.
int32_t VehicleStateCode(const GameObject& object)
{
    return object.IsKindOf(kGameObjectTypeVehicle) ? static_cast<const Vehicle&>(object).GetDeployState() : 0;
}

bool IsVehicleInStateZero(const GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeVehicle) && VehicleStateCode(*object) == 0;
}

// Whether the vehicle carries the object, seated or stowed in it at any depth.
bool Carries(const GameObject* vehicle, const GameObject* object)
{
    for (const GameObject* container = object->mParent; container != nullptr; container = container->mParent)
        if (container == vehicle)
            return true;
    return false;
}

// Whether the object rides in one of the vehicle's seats, itself or in what it sits in: a vehicle that held
// its own crew would hide the world around them. A vehicle stowed in its bay, and whoever rides in that, is
// inside it.
bool RidesIn(const GameObject* vehicle, const GameObject* object)
{
    for (const GameObject* link = object; link->mParent != nullptr; link = link->mParent)
        if (link->mParent == vehicle)
            return static_cast<const Vehicle*>(vehicle)->GetCargoMountPointOfChild(link) == nullptr;
    return false;
}

// The vehicle whose cargo bay carries the object, itself or in what it rides in (a buggy's driver rides in
// the hold with his buggy); null when nothing carries it.
GameObject* CarrierOf(GameObject* object)
{
    for (GameObject* link = object; link->mParent != nullptr; link = link->mParent)
        if (link->mParent->IsKindOf(kGameObjectTypeVehicle) &&
            static_cast<const Vehicle*>(link->mParent)->GetCargoMountPointOfChild(link) != nullptr)
            return link->mParent;
    return nullptr;
}

float ZoneDistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

ClientVehicleZoneTracker::ClientVehicleZoneTracker(GameObjectManager* manager, std::unique_ptr<World> world)
    : m_registered(997), m_pendingRemovals(73), m_excludedTypes(55), m_manager(manager),
      m_world(std::move(world))
{
    m_excludedTypes.insert(kZoneExcludedTypes.begin(), kZoneExcludedTypes.end());
    if (m_manager != nullptr) {
        m_flags |= kHasManager;
        for (int32_t event : kManagerEvents)
            m_manager->StartObservingEvent(this, event);
    }
}

ClientVehicleZoneTracker::~ClientVehicleZoneTracker()
{
    FlushPendingRemovals();
    // The objects outlive the tracker (the game lets go of it before its objects), so none of their events
    // may reach it after: the manager-wide registrations are withdrawn from the manager they were made with,
    // which need not be the process's current one; the observer base withdraws those on single objects from
    // the objects themselves.
    if (m_manager != nullptr)
        for (int32_t event : kManagerEvents)
            m_manager->StopObservingEvent(this, event);
    m_registered.clear();
    ClearCandidates();
    m_world->SetPlayerZone(0);
}

void ClientVehicleZoneTracker::Reset()
{
    FlushPendingRemovals();
    // The objects go without being released again: the session that held them is over.
    for (ClientGameObject* client : m_registered)
        if (m_manager != nullptr)
            for (int32_t event : WatchedEvents(client->GetGameObject()))
                m_manager->StopObservingObject(this, client->GetGameObject(), event);
    m_registered.clear();
    m_pendingRemovals.clear();
    ClearCandidates();
    m_flags = static_cast<uint8_t>((m_flags & ~kRemovalsPending) | kRebuild);
    m_world->SetPlayerZone(0);
}

void ClientVehicleZoneTracker::ClearCandidates()
{
    m_candidates.clear();
    m_candidateCentres.clear();
    m_candidateGroundCodes.clear();
    m_columns.clear();
    m_columnSlots.clear();
    m_columnBits.clear();
}

namespace {

size_t ColumnSlotOf(int64_t key, size_t mask)
{
    return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

size_t ColumnBitOf(int64_t key, size_t mask)
{
    return static_cast<size_t>((static_cast<uint64_t>(key) * 0xC2B2AE3D27D4EB4Full) >> 24) & mask;
}

} // namespace

int32_t ClientVehicleZoneTracker::ColumnIndex(float coordinate)
{
    const float scaled = std::floor(coordinate / kColumnWidth);
    return std::fabs(scaled) < 1e9f ? static_cast<int32_t>(scaled) : 0;
}

int64_t ClientVehicleZoneTracker::ColumnKey(int32_t x, int32_t y)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) |
                                static_cast<uint32_t>(y));
}

float ClientVehicleZoneTracker::HoldReachSquared(const GameObject& vehicle)
{
    const float reach = std::min(vehicle.GetRadius(), kReach);
    return reach * reach;
}

void ClientVehicleZoneTracker::FileCandidates()
{
    std::sort(m_columns.begin(), m_columns.end());
    size_t columns = 0;
    for (size_t i = 0; i < m_columns.size(); ++i)
        columns += i == 0 || m_columns[i].first != m_columns[i - 1].first ? 1 : 0;
    // At most half full, so that a search for a column no candidate stands in ends soon.
    size_t slots = 16;
    while (slots < 2 * columns)
        slots *= 2;
    m_columnSlots.assign(slots, ColumnSlot{});
    m_columnBits.assign(slots / 16, 0);
    const size_t mask = slots - 1;
    const size_t bitMask = slots * 4 - 1;
    for (size_t i = 0; i < m_columns.size();) {
        const int64_t column = m_columns[i].first;
        size_t end = i;
        while (end < m_columns.size() && m_columns[end].first == column)
            ++end;
        size_t slot = ColumnSlotOf(column, mask);
        while (m_columnSlots[slot].count != 0)
            slot = (slot + 1) & mask;
        m_columnSlots[slot] = {column, static_cast<uint32_t>(i), static_cast<uint32_t>(end - i)};
        const size_t bit = ColumnBitOf(column, bitMask);
        m_columnBits[bit / 64] |= uint64_t{1} << (bit % 64);
        i = end;
    }
}

std::pair<const std::pair<int64_t, uint32_t>*, const std::pair<int64_t, uint32_t>*>
ClientVehicleZoneTracker::CandidatesIn(int64_t key) const
{
    if (m_columnSlots.empty())
        return {nullptr, nullptr};
    const size_t bit = ColumnBitOf(key, m_columnSlots.size() * 4 - 1);
    if ((m_columnBits[bit / 64] & (uint64_t{1} << (bit % 64))) == 0)
        return {nullptr, nullptr};
    const size_t mask = m_columnSlots.size() - 1;
    for (size_t slot = ColumnSlotOf(key, mask);; slot = (slot + 1) & mask) {
        const ColumnSlot& entry = m_columnSlots[slot];
        if (entry.count == 0)
            return {nullptr, nullptr};
        if (entry.column == key)
            return {m_columns.data() + entry.first, m_columns.data() + entry.first + entry.count};
    }
}

void ClientVehicleZoneTracker::RebuildCandidates()
{
    ClearCandidates();
    if (m_manager == nullptr)
        return;
    // Ground vehicles and aircraft alike: the carriers with bays are aircraft.
    for (const int32_t type : kHoldingTypes) {
        for (GameObject* vehicle : m_manager->GetObjectListOfType(type)) {
            ClientGameObject* client = vehicle->mClientObject;
            if (client == nullptr || VehicleStateCode(*vehicle) != 0 || vehicle->IsDestroyed() ||
                (vehicle->mFlags & GameObject::kFlagStateReceived) == 0)
                continue;
            if (!HasCargoBay(*vehicle) || (client->GetClientFlags() & kVehicleCannotHold) != 0)
                continue;
            const Vector3d centre = vehicle->GetSphereCenter();
            m_columns.emplace_back(ColumnKey(ColumnIndex(centre.x), ColumnIndex(centre.y)),
                                   static_cast<uint32_t>(m_candidates.size()));
            m_candidates.push_back(vehicle);
            m_candidateCentres.push_back(centre);
            m_candidateGroundCodes.push_back(m_world->GetGroundCode(vehicle->mPosition));
        }
    }
    FileCandidates();
}

GameObject* ClientVehicleZoneTracker::FindContainer(GameObject* object)
{
    return ContainerOf(object, false);
}

size_t ClientVehicleZoneTracker::NearestByScan(const Vector3d& position, const GameObject* object) const
{
    size_t nearest = m_candidates.size();
    float nearestSquared = kReachSquared;
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        // A vehicle is never inside itself (it would fade out of the view of everyone outside it), nor its
        // crew inside it.
        if (m_candidates[i] == object || RidesIn(m_candidates[i], object))
            continue;
        const float squared = ZoneDistanceSquared(position, m_candidates[i]->GetSphereCenter());
        if (squared > HoldReachSquared(*m_candidates[i]))
            continue;
        if (squared <= nearestSquared && (nearest == m_candidates.size() || squared < nearestSquared)) {
            nearest = i;
            nearestSquared = squared;
        }
    }
    return nearest;
}

size_t ClientVehicleZoneTracker::NearestFiled(const Vector3d& position, const GameObject* object) const
{
    // Of equally near candidates, the first found by the rebuild, as a scan of them all finds it.
    size_t nearest = m_candidates.size();
    float nearestSquared = kReachSquared;
    const int32_t cx = ColumnIndex(position.x);
    const int32_t cy = ColumnIndex(position.y);
    const int32_t sx = position.x - static_cast<float>(cx) * kColumnWidth < 0.5f * kColumnWidth ? -1 : 1;
    const int32_t sy = position.y - static_cast<float>(cy) * kColumnWidth < 0.5f * kColumnWidth ? -1 : 1;
    for (const int64_t key :
         {ColumnKey(cx, cy), ColumnKey(cx + sx, cy), ColumnKey(cx, cy + sy), ColumnKey(cx + sx, cy + sy)}) {
        const auto [first, end] = CandidatesIn(key);
        for (auto at = first; at != end; ++at) {
            const size_t i = at->second;
            if (m_candidates[i] == object || RidesIn(m_candidates[i], object))
                continue;
            const float squared = ZoneDistanceSquared(position, m_candidateCentres[i]);
            if (squared > HoldReachSquared(*m_candidates[i]))
                continue;
            if (squared < nearestSquared ||
                (squared == nearestSquared && (nearest == m_candidates.size() || i < nearest))) {
                nearest = i;
                nearestSquared = squared;
            }
        }
    }
    return nearest;
}

GameObject* ClientVehicleZoneTracker::ContainerOf(GameObject* object, bool filedThisPass)
{
    if (m_candidates.empty() || object == nullptr)
        return nullptr;
    // What a carrier's bay carries is in its hold wherever it stands, and so is whoever rides in it.
    if (GameObject* carrier = CarrierOf(object))
        return std::find(m_candidates.begin(), m_candidates.end(), carrier) != m_candidates.end() ? carrier
                                                                                                  : nullptr;
    // Inside a deployed vehicle that holds the player, the player's avatar stands for it.
    GameObject* tested = object;
    if (object->IsKindOf(kGameObjectTypeVehicle) && VehicleStateCode(*object) != 0)
        if (GameObject* player = m_world->GetPlayerAvatar()) {
            const float radius = object->GetRadius();
            if (ZoneDistanceSquared(player->mPosition, object->mPosition) < radius * radius)
                tested = player;
        }
    const Vector3d& position = tested->mPosition;
    if (position.x == 0.0f && position.y == 0.0f && position.z == 0.0f)
        return nullptr;
    const size_t nearest = filedThisPass ? NearestFiled(position, object) : NearestByScan(position, object);
    if (nearest == m_candidates.size())
        return nullptr;
    GameObject* vehicle = m_candidates[nearest];
    if (m_world->GetGroundCode(position) != m_candidateGroundCodes[nearest])
        return nullptr;
    return vehicle->mPosition.z + vehicle->GetRadius() > position.z ? vehicle : nullptr;
}

std::vector<int32_t> ClientVehicleZoneTracker::WatchedEvents(GameObject* object) const
{
    // Deletions are heard from every object.
    std::vector<int32_t> events = {kEventChildAdded, kEventChildRemoved, kEventChildSlotChanged};
    if (object != nullptr && object->IsKindOf(kGameObjectTypeAvatar))
        events.push_back(kEventArmorReplaced);
    else if (IsVehicleInStateZero(object))
        events.push_back(kEventClientActiveChanged);
    return events;
}

void ClientVehicleZoneTracker::Register(ClientGameObject* client, GameObject* vehicle)
{
    if (m_registered.insert(client).second && m_manager != nullptr)
        for (int32_t event : WatchedEvents(client->GetGameObject()))
            m_manager->StartObservingObject(this, client->GetGameObject(), event);
    m_pendingRemovals.erase(client);
    SetZone(client, vehicle->GetGuid());
}

void ClientVehicleZoneTracker::SetZone(ClientGameObject* client, int32_t zone)
{
    client->SetZone(zone);
    // The player carried into or out of a vehicle, on foot or in a vehicle that carries him (whose zone its
    // riders take), takes the controller's zone along, so that the world he left fades out and the one he
    // entered fades in.
    GameObject* player = m_world->GetPlayerAvatar();
    GameObject* generic = client->GetGameObject();
    if (player != nullptr && player->mClientObject != nullptr && player->mClientObject->GetZone() == zone &&
        (player == generic || Carries(generic, player)))
        m_world->SetPlayerZone(zone);
}

void ClientVehicleZoneTracker::QueueRemoval(ClientGameObject* client)
{
    if (m_registered.count(client) == 0)
        return;
    m_pendingRemovals.insert(client);
    m_flags |= kRemovalsPending;
}

void ClientVehicleZoneTracker::FlushPendingRemovals()
{
    if ((m_flags & kRemovalsPending) == 0)
        return;
    for (ClientGameObject* client : m_pendingRemovals) {
        GameObject* generic = client->GetGameObject();
        if (generic != nullptr && generic->mParent == nullptr) {
            SetZone(client, 0);
            client->SetClientFlags(ClientGameObject::kFlagRefreshLook, true);
            if (generic->IsCloaking())
                m_flags |= kRebuild | kReapplyOpacity;
        } else if (generic != nullptr && generic->mParent->mClientObject != nullptr) {
            // One who took a seat in the vehicle whose hold he stood in is one of its crew now: he is where
            // his vehicle is, not in its hold.
            SetZone(client, generic->mParent->mClientObject->GetZone());
        }
        if (m_manager != nullptr)
            for (int32_t event : WatchedEvents(generic))
                m_manager->StopObservingObject(this, generic, event);
        m_registered.erase(client);
    }
    m_pendingRemovals.clear();
    m_flags &= static_cast<uint8_t>(~kRemovalsPending);
}

void ClientVehicleZoneTracker::Update(float seconds)
{
    ClientGameObject* controlled = m_world->GetControlledObject();
    GameObject* controlledGeneric = controlled != nullptr ? controlled->GetGameObject() : nullptr;
    if (!m_world->IsInGame() || controlledGeneric == nullptr ||
        (controlledGeneric->mFlags & GameObject::kFlagStateReceived) == 0) {
        m_flags |= kRebuild | kReapplyOpacity;
        return;
    }
    m_timer += seconds;
    const float period =
        (controlled->GetClientFlags() & ClientGameObject::kFlagDarkLight) != 0 ? kFastPeriod : kPeriod;
    if ((m_flags & kRebuild) == 0 && m_timer < period)
        return;
    m_timer = 0.0f;
    FlushPendingRemovals();
    RebuildCandidates();
    if (m_manager != nullptr) {
        for (int32_t type = kZoneHighestType; type >= 1; --type) {
            if (IsExcluded(type))
                continue;
            for (GameObject* object : m_manager->GetObjectListOfType(type)) {
                ClientGameObject* client = object->mClientObject;
                // Of what stands in something, only the player's own and what a carrier carries: the rest is
                // where its container is.
                if (client == nullptr || (object->mParent != nullptr &&
                                          (client->GetClientFlags() & ClientGameObject::kFlagPlayer) == 0 &&
                                          CarrierOf(object) != object->mParent))
                    continue;
                if (GameObject* vehicle = ContainerOf(object, true)) {
                    Register(client, vehicle);
                    // In view when the player is in the same hold (he may have just been carried in).
                    if ((m_flags & kReapplyOpacity) != 0)
                        client->SetOpacityScale(client->GetZone() == m_world->GetPlayerZone() ? 1.0f : 0.0f);
                } else {
                    QueueRemoval(client);
                    if ((m_flags & kReapplyOpacity) != 0)
                        client->SetOpacityScale(object->IsCloaking() ? 0.0f : 1.0f);
                }
                if ((m_flags & kRebuild) != 0)
                    client->SetClientFlags(ClientGameObject::kFlagRefreshLook, true);
            }
        }
    }
    FlushPendingRemovals();
    m_flags &= static_cast<uint8_t>(~(kRebuild | kReapplyOpacity));
}

void ClientVehicleZoneTracker::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject* object = event.object;
    ClientGameObject* client = object != nullptr ? object->mClientObject : nullptr;
    switch (event.id) {
    case kEventControlledObjectChanged: {
        GameObject* player = m_world->GetPlayerAvatar();
        ClientGameObject* playerClient = player != nullptr ? player->mClientObject : nullptr;
        m_world->SetPlayerZone(playerClient != nullptr ? playerClient->GetZone() : 0);
        if (playerClient != nullptr)
            playerClient->SetClientFlags(ClientGameObject::kFlagRefreshLook, true);
        m_flags |= kRebuild | kReapplyOpacity;
        break;
    }
    case kEventStateReceivedChanged:
        if (object == nullptr || client == nullptr || IsExcluded(object->mTypeCode))
            break;
        if (IsVehicleInStateZero(object)) {
            ClearCandidates();
            m_flags |= kRebuild;
        }
        if (GameObject* vehicle = FindContainer(object)) {
            Register(client, vehicle);
            if (m_world->GetPlayerZone() != client->GetZone())
                client->SetOpacityScale(0.0f);
        }
        break;
    case kEventChildAdded: {
        GameObject* child = static_cast<const ChildEvent&>(event).child;
        if (child != nullptr && child->mClientObject != nullptr && client != nullptr)
            SetZone(child->mClientObject, client->GetZone());
        m_flags |= kRebuild | kReapplyOpacity;
        break;
    }
    case kEventChildSlotChanged:
        if (client != nullptr)
            client->SetClientFlags(ClientGameObject::kFlagRefreshLook, true);
        m_flags |= kRebuild | kReapplyOpacity;
        break;
    case kEventChildRemoved: {
        GameObject* child = static_cast<const ChildEvent&>(event).child;
        if (child != nullptr && child->mClientObject != nullptr)
            child->mClientObject->SetClientFlags(ClientGameObject::kFlagRefreshLook, true);
        if (client != nullptr)
            client->SetClientFlags(ClientGameObject::kFlagRefreshLook, true);
        m_flags |= kRebuild;
        break;
    }
    case kEventObjectDeleted:
        if (client != nullptr)
            QueueRemoval(client);
        FlushPendingRemovals();
        if (IsVehicleInStateZero(object)) {
            ClearCandidates();
            m_flags |= kRebuild | kReapplyOpacity;
        }
        break;
    case kEventClientActiveChanged:
    case kEventArmorReplaced:
        m_flags |= kRebuild | kReapplyOpacity;
        break;
    default:
        break;
    }
}
