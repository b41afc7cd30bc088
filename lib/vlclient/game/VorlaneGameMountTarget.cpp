// The game controller's searches around the player: the vehicle the player may mount, load or open with its
// mount prompt code, the service building the player stands in, and the facing test they share.
#include "vlclient/game/VorlaneGame.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InteractionCodes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "vlclient/game/ClientAvatarActions.h"
#include "vlclient/objects/ClientGameObject.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// On foot: vehicles within 15 (squared), reached within 2.25 of a trunk or zone, at most 1.6 higher or lower.
constexpr float kVehicleRange2 = 225.0f;
// Both on-foot reaches are inclusive: a zone at exactly 2.25, or a height difference of exactly
// 1.6, still passes.
constexpr float kZoneReach = 2.25f;
constexpr float kHeightReach = 1.6f;
// Mounted: a carrier's free cargo zone within 2.5 of the own vehicle is offered; a refusing one within 7.5
// is explained.
constexpr float kCargoReach = 2.5f;
// Both cargo limits are exclusive, so a zone at exactly 7.5 is left out.
constexpr float kCargoRefusalReach = 7.5f;
// How far around the player the searches look.
constexpr float kNearRange = 20.0f;
// The deploy state in which a vehicle's equipment can be used.
constexpr int32_t kDeployed = 3;

// The building definition's key that names a service message.
const InternedName& ServiceMessageKey()
{
    // Built on the first call, so the key isn't interned during static initialisation.
    static const InternedName key("service_message");
    return key;
}

// Stays squared to spare the root, so callers must compare it with squared limits: 15 becomes 225,
// kNearRange becomes 400.
float Distance2(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// One occupied point is enough; null entries in the list are skipped.
bool CarriesCargo(const Vehicle& vehicle)
{
    for (const CargoMountPoint* point : vehicle.mCargoMountPoints)
        if (point != nullptr && point->mOccupant != nullptr)
            return true;
    return false;
}

} // namespace

// Tests the half space ahead of the viewer, not a narrow cone. With forward (1, 0, 0), a target
// offset of (0, 3, 0) gives 0 and counts as in front, while (-1, 5, 0) gives -1 and doesn't.
bool VorlaneGame::IsInFront(GameObject* viewer, GameObject* target)
{
    if (viewer == nullptr || target == nullptr)
        return false;
    EulerAngles16 angles = viewer->mOrientation;
    ClientGameObject* client = ClientOf(viewer);
    // An avatar is judged by where it looks, not by its body's orientation; roll is left at 0.
    if (client != nullptr && viewer->IsKindOf(kGameObjectTypeAvatar)) {
        int32_t yaw = 0;
        int32_t pitch = 0;
        client->GetViewAngles(yaw, pitch);
        angles = {0, pitch, yaw};
    }
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    // The first row of the rotation is the forward axis.
    const Vector3d forward{rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
    return Dot(forward, target->mPosition - viewer->mPosition) >= 0.0f;
}

// Rebuilds the whole mount target on each call: clears it, searches by the player's situation,
// then lets the building around the target veto the result. An avatar whose parent is something
// other than a vehicle gets no search.
void VorlaneGame::FindMountTarget()
{
    m_interactionTarget = nullptr;
    m_targetSeatZone = nullptr;
    m_targetEquipmentZone = nullptr;
    m_targetCargoZone = nullptr;
    m_mountPromptCode = 0;
    // The mounted search uses this as its running minimum, so it must start above all real
    // distances.
    m_mountDistance = std::numeric_limits<float>::max();
    GameObject* avatar = GetPlayerObject();
    if (avatar == nullptr)
        return;
    GameObject* parent = avatar->mParent;
    if (parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle))
        FindMountTargetMounted(avatar, parent);
    else if (parent == nullptr)
        FindMountTargetOnFoot(avatar);

    // A target of a building without power, or of a building another empire has hacked, can't be used.
    GameObject* target = GameObjectOf(m_interactionTarget);
    // Only a target parented directly to a building goes through the veto below.
    GameObject* building = target != nullptr ? target->mParent : nullptr;
    if (building == nullptr || !building->IsKindOf(kGameObjectTypeBuilding))
        return;
    const auto* facility = static_cast<const Building*>(building);
    int32_t code = 0;
    // Missing power is reported ahead of a hack when both apply. A building hacked by the avatar's
    // own empire stays usable.
    if (facility->GetPowerState() == Building::kUnpowered)
        code = kInteractionUnpowered;
    else if (facility->IsBuildingHacked() && facility->GetHackingEmpire() != avatar->mEmpire)
        code = kInteractionBuildingHacked;
    // The pointers go but the code stays, so the prompt can still tell why nothing can be used.
    if (code != 0) {
        m_interactionTarget = nullptr;
        m_targetSeatZone = nullptr;
        m_targetEquipmentZone = nullptr;
        m_targetCargoZone = nullptr;
        m_mountPromptCode = code;
    }
}

// Looks for a friendly carrier near the vehicle the player sits in. Distances are measured from
// that vehicle, and the nearest zone wins whether it accepts or refuses.
void VorlaneGame::FindMountTargetMounted(GameObject* avatar, GameObject* ownVehicle)
{
    ClientAvatarActions* actions = AvatarActions();
    std::vector<ClientGameObject*> objects;
    GetAllClientObjects(objects);
    for (ClientGameObject* client : objects) {
        GameObject* object = GameObjectOf(client);
        if (object == nullptr || object == ownVehicle || !object->IsKindOf(kGameObjectTypeVehicle) ||
            object->mEmpire != avatar->mEmpire || object->IsDestroyed() ||
            Distance2(object->mPosition, ownVehicle->mPosition) > kNearRange * kNearRange)
            continue;
        auto* carrier = static_cast<Vehicle*>(object);
        // A flying carrier with any cargo aboard is passed over; other carriers are still asked
        // for their nearest zone.
        if (carrier->IsKindOf(kGameObjectTypeFlightVehicle) && CarriesCargo(*carrier))
            continue;
        float distance = std::numeric_limits<float>::max();
        CargoMountZone* zone = carrier->FindNearestCargoMountZone(ownVehicle->mPosition, true, distance);
        // Comparing with m_mountDistance keeps the best carrier so far; at equal distances the
        // earlier one in the list stays.
        if (zone == nullptr || distance >= kCargoRefusalReach || distance >= m_mountDistance)
            continue;
        // Without avatar actions there is nobody to refuse, so the zone counts as accepted.
        const bool accepted = actions == nullptr || actions->AcceptsCargo(*client, *zone, *ownVehicle);
        // An accepting zone at 4 is skipped as too far to use, while a refusing one at 4 goes on
        // and yields the refusal prompt.
        if (accepted && distance >= kCargoReach)
            continue;
        m_interactionTarget = client;
        // A refusal keeps the carrier as target but no zone, so m_targetCargoZone is set only when
        // the cargo can be loaded.
        m_targetCargoZone = accepted ? zone : nullptr;
        m_mountDistance = distance;
        m_mountPromptCode = accepted ? kInteractionMount : kInteractionCargoRefused;
    }
}

// Picks the nearest usable vehicle first and applies the facing, height and region tests to that
// one alone. Its trunk is then tried before its seats and equipment points.
void VorlaneGame::FindMountTargetOnFoot(GameObject* avatar)
{
    const Vector3d here = avatar->mPosition;
    Vehicle* candidate = nullptr;
    float nearest = kVehicleRange2;
    std::vector<ClientGameObject*> objects;
    GetAllClientObjects(objects);
    for (ClientGameObject* client : objects) {
        GameObject* object = GameObjectOf(client);
        if (object == nullptr || !object->IsKindOf(kGameObjectTypeVehicle) || object->IsDestroyed() ||
            object->mHealth <= 0.0f)
            continue;
        auto* vehicle = static_cast<Vehicle*>(object);
        // Usable means of the avatar's empire or hacked by it.
        if (vehicle->IsDeconstructing() ||
            (vehicle->mEmpire != avatar->mEmpire && vehicle->GetHackingEmpire() != avatar->mEmpire))
            continue;
        const float d2 = Distance2(vehicle->mPosition, here);
        // nearest starts at the squared range, so this one test both limits the range and finds
        // the minimum: at 10 away, 100 passes and becomes the new limit.
        if (d2 < nearest) {
            nearest = d2;
            candidate = vehicle;
        }
    }
    if (candidate == nullptr || !IsInFront(avatar, candidate) ||
        std::fabs(candidate->mPosition.z - here.z) > kHeightReach)
        return;
    ClientGameObject* client = ClientOf(candidate);
    ClientGameObject* player = ClientOf(avatar);
    // Both must be in the same region, however close their positions are.
    if (client == nullptr || player == nullptr || client->GetRegion() != player->GetRegion())
        return;

    float distance = std::numeric_limits<float>::max();
    // A trunk within reach ends the search, even when a seat is closer.
    if (candidate->GetTrunkDistance(here, distance) && distance <= kZoneReach) {
        m_interactionTarget = client;
        m_mountDistance = distance;
        m_mountPromptCode = kInteractionTrunk;
        return;
    }
    float seatDistance = std::numeric_limits<float>::max();
    VehicleMountZone* seatZone = candidate->FindNearestMountZone(here, true, seatDistance);
    float pointDistance = std::numeric_limits<float>::max();
    EquipmentMountZone* pointZone = candidate->FindNearestEquipmentMountZone(here, true, pointDistance);
    // A seat wins a tie with an equipment point. With a seat at 1.8 and a point at 1.2 this test
    // fails and the branch below takes the point.
    if (seatZone != nullptr && seatDistance <= kZoneReach && seatDistance <= pointDistance) {
        int32_t reason = Vehicle::kMountAllowed;
        // Only the armour reason changes the prompt; with other reasons the seat is still offered
        // with the plain mount code.
        candidate->CheckMount(avatar, seatZone, reason);
        m_interactionTarget = client;
        m_targetSeatZone = seatZone;
        m_mountDistance = seatDistance;
        m_mountPromptCode =
            reason == Vehicle::kMountArmorNotAllowed ? kInteractionArmorRefused : kInteractionMount;
    } else if (pointZone != nullptr && pointDistance <= kZoneReach) {
        m_interactionTarget = client;
        m_targetEquipmentZone = pointZone;
        m_mountDistance = pointDistance;
        // The zone remains the target even when the vehicle must be deployed first; only the code
        // differs.
        m_mountPromptCode = pointZone->RequiresDeployment() && candidate->GetDeployState() != kDeployed
                                ? kInteractionDeployFirst
                                : kInteractionMount;
    }
}

// Finds the building with a service message that is nearest to the controlled object, without an
// upper distance limit. PlayCaptureCue reads the result.
void VorlaneGame::FindServiceBuilding()
{
    // Cleared before the early return, so no building from an earlier search survives when nothing
    // is controlled.
    m_serviceBuilding = nullptr;
    GameObject* controlled = GameObjectOf(m_current);
    if (controlled == nullptr)
        return;
    float nearest = std::numeric_limits<float>::max();
    std::vector<ClientGameObject*> objects;
    GetAllClientObjects(objects);
    std::string message;
    for (ClientGameObject* client : objects) {
        GameObject* object = GameObjectOf(client);
        if (object == nullptr || !object->IsKindOf(kGameObjectTypeBuilding) ||
            object->mProperties == nullptr ||
            !object->mProperties->GetValueString(ServiceMessageKey(), message) || message.empty())
            continue;
        // Only the order of distances matters here, so the squares are compared directly.
        const float d2 = Distance2(object->mPosition, controlled->mPosition);
        if (d2 < nearest) {
            nearest = d2;
            m_serviceBuilding = object;
        }
    }
}
