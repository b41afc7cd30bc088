// The game controller's deployables: the placement check of a held deployable, the server's answer to a
// deploy request written to the chat window, the deployed counts of a building and the overhead map's
// markers of deployed objects.
#include "vlclient/game/VorlaneGame.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/FireModeProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Weapon.h"
#include "messages/ChatMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/TerminalMessages.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/DeployPlacementWorld.h"
#include "vlclient/game/DeployableMarkerMap.h"
#include "vlclient/game/LocalizedTemplate.h"
#include "vlclient/game/RaytraceQueries.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/WeaponRole.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace {

// A weapon's client flag: the spot under the crosshair can take its deployable (set when no test applies).
// An avatar's client flag: the avatar is busy and deploys nothing.
constexpr uint32_t kClientBusy = 0x20;
// The avatar's state word: running (moving, not walking slowly) deploys nothing.
constexpr uint32_t kStateMoving = 0x100;
constexpr uint32_t kStateWalking = 0x80;

// The placement rays: what they are traced against, and a hit that never takes a deployable (an object's
// sphere).
constexpr int32_t kPlacementRayMask = 0x807;
constexpr int32_t kHitOnObjectSphere = 0x1000;
// The nine samples around the view, offsets of the pitch and the yaw (16384 a turn): the first eight twice
// the deploy range long, the centre ray 1.3 times.
constexpr int32_t kSampleCount = 9;
constexpr int32_t kSampleOffsets[kSampleCount][2] = {{1024, 0},      {-1024, 0},    {0, -1024},
                                                     {0, 1024},      {1024, 1024},  {1024, -1024},
                                                     {-1024, -1024}, {-1024, 1024}, {0, 0}};
constexpr float kOuterRayLength = 2.0f;
constexpr float kCentreRayLength = 1.3f;
// Radians to angle units (16384 a turn), and the yaw's range.
constexpr float kAngleUnitsPerRadian = 2607.5945f;
constexpr int32_t kYawMask = 0x3fff;

// A weapon that is itself the deployable is placed on terrain, walls and ceilings.
constexpr uint32_t kSelfDeployFlags = FireModeProperties::kFlagDeployOnTerrain |
                                      FireModeProperties::kFlagDeployOnWall |
                                      FireModeProperties::kFlagDeployOnCeiling;
constexpr float kMinimumRadius = 1.0f;
// The objects that interfere with a new deployable, and how near one of another class may stand.
constexpr uint32_t kInterferenceMask = 0x16002;
constexpr float kOtherClassClearance = 0.85f;
// Neighbouring samples must face nearly the same way.
constexpr float kNormalAgreement = 0.8f;
// The surfaces each deploy flag takes, by surface type and by the vertical part of the normal.
constexpr std::initializer_list<int32_t> kWallSurfaces = {2, 6, 8, 10, 28, 33};
constexpr std::initializer_list<int32_t> kCeilingSurfaces = {2, 7, 10, 25, 33};
constexpr std::initializer_list<int32_t> kTerrainSurfaces = {1, 7, 10, 25, 33};
constexpr std::initializer_list<int32_t> kIndoorSurfaces = {2, 4};
constexpr float kWallSlope = 0.3f;
constexpr float kCeilingSlope = -0.7f;
constexpr float kTerrainSlope = 0.7f;

bool IsOneOf(int32_t value, std::initializer_list<int32_t> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

float Distance2(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The held object when it is a weapon that places deployables or is one itself; null otherwise.
Weapon* DeployingWeapon(GameObject* held, bool& itself)
{
    auto* weapon =
        held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) ? dynamic_cast<Weapon*>(held) : nullptr;
    if (weapon == nullptr || weapon->mWeaponProperties == nullptr)
        return nullptr;
    const WeaponProperties& properties = *weapon->mWeaponProperties;
    itself = (properties.inventory_flags & InventoryObjectProperties::kFlagDeployable) != 0;
    return itself || properties.HasWeaponFlag(WeaponProperties::kFlagDeployableIsActive) ? weapon : nullptr;
}

// The overhead map's layers of the marker kinds 0..3, the sensor's range circle of kind 2, and the extra
// layer a kind-3 marker is removed from.
constexpr int32_t kMarkerKinds = 4;
constexpr int32_t kMarkerLayers[kMarkerKinds] = {0, 1, 2, 4};
constexpr int32_t kSensorKind = 2;
constexpr int32_t kSensorRangeLayer = 3;
constexpr int32_t kSensorRangeIcon = 5;
constexpr uint32_t kSensorRangeColor = 0x80ffffff;
constexpr int32_t kKind3 = 3;
constexpr int32_t kKind3ExtraLayer = 5;
constexpr const char* kSensorClass = "motionalarmsensor";

void DeleteMarker(OHI_UIOverlayObject* layer, uint16_t guid)
{
    if (layer == nullptr)
        return;
    while (OHI_UIOverlayObject* item = layer->FindChildById(guid))
        delete item;
}

// The chat channel of deploy results, and the longest line.
constexpr int32_t kChannelDeploy = 48;
constexpr size_t kDeployLineUnits = 256;

// The server's deploy results.
enum DeployResult : int32_t {
    kDeploySuccess = 0,
    kDeployTooMany = 1,
    kDeployInvalid = 2,
    kDeployMine = 3,
    kDeployMineLast = 4,
};

} // namespace

void VorlaneGame::OnReceive(ObjectDeployedMessage& message)
{
    HUD* hud = m_parts.GetHud();
    VorlaneStringMap* strings = m_parts.GetStringMap();
    if (GetPlayerObject() == nullptr || hud == nullptr || strings == nullptr)
        return;
    const UIString name = strings->LookupString(std::string("@") + message.GetDeployedObject().Text());
    const int32_t count = message.GetCount();
    const int32_t maximum = message.GetMaxCount();
    UIString line;
    switch (message.GetStatus()) {
    case kDeploySuccess:
    case kDeployTooMany: {
        // The facility the object stands for; a place outside every facility has no name.
        UIString location;
        if (ClientZoneDataManager* zones = m_parts.GetZoneData())
            location = zones->GetBuildingName(m_zoneId, message.GetBuildingObject());
        line = FillLocalizedTemplate(*strings,
                                     message.GetStatus() == kDeploySuccess
                                         ? "@DeploySuccessfulDeployment"
                                         : "@DeployFailureMaximumObjectsExceeded",
                                     {name, count, maximum, location}, kDeployLineUnits);
        break;
    }
    case kDeployInvalid:
        line = FillLocalizedTemplate(*strings, "@DeployFailureInvalidDeployment", {name}, kDeployLineUnits);
        break;
    case kDeployMine:
    case kDeployMineLast:
        line = FillLocalizedTemplate(*strings, "@DeploySuccessfulMineDeployment", {count, maximum, name},
                                     kDeployLineUnits);
        break;
    default:
        return;
    }
    ChatMessage chat;
    chat.SetChannel(kChannelDeploy);
    chat.SetWideText(line);
    hud->AddChatMessage(chat);
}

void VorlaneGame::UpdateDeployPlacement()
{
    if (GameObjectOf(m_player) == nullptr)
        return;
    GameObject* held = m_player->GetHeldObject();
    ClientGameObject* weaponClient =
        held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) ? ClientOf(held) : nullptr;
    if (weaponClient == nullptr)
        return;
    bool itself = false;
    bool valid = true;
    if (DeployingWeapon(held, itself) != nullptr) {
        RaytraceTask* hit = nullptr;
        DeployPlacement& placement = m_deployPlacement;
        valid = CheckDeployPlacement(placement.rayStart, placement.position, placement.angles,
                                     placement.radius, hit);
    }
    if (WeaponRole* role = weaponClient->AsWeapon())
        role->SetPlacementValid(valid);
}

bool VorlaneGame::CheckDeployPlacement(Vector3d& rayStart, Vector3d& position, EulerAngles16& angles,
                                       float& radius, RaytraceTask*& hit)
{
    hit = nullptr;
    GameObject* controlled = GameObjectOf(m_current);
    GameObject* avatar = GameObjectOf(m_player);
    if (controlled == nullptr || avatar == nullptr ||
        (m_current->GetClientFlags() & ClientGameObject::kClientControlled) == 0)
        return false;
    bool itself = false;
    Weapon* weapon = DeployingWeapon(m_player->GetHeldObject(), itself);
    const uint32_t state = m_player->GetStateFlags();
    if (weapon == nullptr || (m_player->GetClientFlags() & kClientBusy) != 0 ||
        ((state & kStateMoving) != 0 && (state & kStateWalking) == 0) || weapon->mParent == nullptr ||
        controlled->mParent != nullptr)
        return false;

    // What is placed, and on which surfaces.
    const WeaponProperties& properties = *weapon->mWeaponProperties;
    InternedName className;
    uint32_t flags = 0;
    if (itself) {
        className = InternedName(weapon->GetClassName());
        flags = kSelfDeployFlags;
    } else {
        const FireModeProperties* mode = properties.GetFireMode(static_cast<int32_t>(weapon->GetFireMode()));
        if (mode == nullptr || mode->deployed_weapon.empty())
            return false;
        className = mode->deployed_weapon.front();
        flags = mode->GetDeploySurfaces();
    }
    float sampleRadius = properties.interferencerange;
    if (m_objectManager != nullptr) {
        if (const WeaponProperties* placed = m_objectManager->GetWeaponProperties(className))
            sampleRadius = placed->deployable_interference_range;
    }
    sampleRadius = std::max(sampleRadius, kMinimumRadius);

    // The rays leave the camera; without one, the controlled object's eye.
    Vector3d eye;
    EulerAngles16 view;
    if (!m_parts.GetCamera(eye, view))
        m_current->GetEyePoint(eye, view);
    Vector3d previousNormal;
    for (int32_t sample = 0; sample < kSampleCount; ++sample) {
        EulerAngles16 direction = view;
        direction.y += kSampleOffsets[sample][0];
        direction.z += kSampleOffsets[sample][1];
        Matrix rotation;
        MatrixFromAngles16(rotation, direction);
        const float length =
            (sample < kSampleCount - 1 ? kOuterRayLength : kCentreRayLength) * properties.deployrange;
        const Vector3d end =
            eye + Vector3d{rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]}.Scaled(length);
        RaytraceTask* task = m_parts.Raytrace(eye, end, controlled->GetGuid(), kPlacementRayMask);
        if (task == nullptr || !task->hitFlag || task->hitMaterial == nullptr ||
            (task->resultKinds & kHitOnObjectSphere) != 0)
            return false;
        hit = task;

        Vector3d normal;
        GetRaytraceHitNormal(*task, normal);
        rayStart = eye;
        position = task->hitPoint;
        angles.x = 0;
        angles.y = static_cast<int32_t>(
            std::lround(std::acos(std::clamp(normal.z, -1.0f, 1.0f)) * kAngleUnitsPerRadian));
        angles.z = static_cast<int32_t>(std::lround(std::atan2(normal.y, normal.x) * kAngleUnitsPerRadian)) &
                   kYawMask;
        radius = sampleRadius;

        const char* reason = nullptr;
        if (!CheckDeploySample(*task, normal, sample > 0 ? &previousNormal : nullptr, className, flags,
                               radius, reason)) {
            if (reason != nullptr) {
                if (HUD* hud = m_parts.GetHud())
                    hud->ShowLocalizedMessage(reason);
            }
            return false;
        }
        previousNormal = normal;
    }
    return true;
}

bool VorlaneGame::CheckDeploySample(RaytraceTask& hit, const Vector3d& normal, const Vector3d* previousNormal,
                                    InternedName className, uint32_t flags, float radius, const char*& reason)
{
    DeployPlacementWorld& world = m_parts.GetPlacementWorld();
    GameObject* controlled = GameObjectOf(m_current);
    GameObject* avatar = GameObjectOf(m_player);
    const Vector3d& position = hit.hitPoint;
    if ((flags & FireModeProperties::kFlagDeployOutside) != 0 &&
        (!m_player->IsOutside() || world.GetPortalSpace(position) != DeployPlacementWorld::kOutsideSpace)) {
        reason = "@DeployObjectOutsideOnly";
        return false;
    }

    // A live deployable of the player's empire and the same class in range, or anything else right at the
    // spot.
    std::vector<ClientGameObject*> nearby;
    world.QueryObjects(position, radius, kInterferenceMask, nearby);
    for (ClientGameObject* client : nearby) {
        GameObject* object = GameObjectOf(client);
        if (object == nullptr)
            continue;
        const bool sameClass = InternedName(object->GetClassName()) == className;
        if ((sameClass && !object->IsDestroyed() && object->mEmpire == avatar->mEmpire) ||
            (!sameClass &&
             Distance2(object->mPosition, position) < kOtherClassClearance * kOtherClassClearance)) {
            reason = "@DeployObjectInterference";
            return false;
        }
    }

    // Online, nothing goes up on a building inside an enemy's sphere of influence.
    if (!m_offline && (flags & FireModeProperties::kFlagDeployOnBuilding) != 0 &&
        m_objectManager != nullptr) {
        auto* building =
            dynamic_cast<Building*>(m_objectManager->FindNearestObject(position, kGameObjectTypeBuilding));
        GameObject* top = building != nullptr ? building->GetRootParent() : nullptr;
        if (top != nullptr && top->mEmpire != GameObject::kEmpireNone &&
            top->mEmpire != controlled->mEmpire && building->IsInSphereOfInfluence(position)) {
            reason = "@UnableToDeployInEnemySOI";
            return false;
        }
    }

    if (previousNormal != nullptr && Dot(normal, *previousNormal) < kNormalAgreement)
        return false;
    const int32_t surface = world.GetSurfaceType(hit.hitMaterial);
    const float z = normal.z;
    const bool onTerrain =
        (flags & FireModeProperties::kFlagDeployOnTerrain) != 0 && IsOneOf(surface, kTerrainSurfaces);
    bool valid = ((flags & FireModeProperties::kFlagDeployOnWall) != 0 && IsOneOf(surface, kWallSurfaces) &&
                  std::fabs(z) < kWallSlope) ||
                 ((flags & FireModeProperties::kFlagDeployOnCeiling) != 0 &&
                  IsOneOf(surface, kCeilingSurfaces) && z < kCeilingSlope) ||
                 (onTerrain && z > kTerrainSlope);
    if (!valid && onTerrain && z >= 0.0f && z <= kTerrainSlope)
        reason = "@UnableToDeployGroundTooSteep";
    if ((flags & FireModeProperties::kFlagDeployOutside) != 0 && IsOneOf(surface, kIndoorSurfaces))
        valid = false;
    return valid;
}

void VorlaneGame::OnReceive(ObjectDeployedCountMessage& message)
{
    GameObject* object = FindObject(message.GetBuildingObject());
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeBuilding))
        return;
    if (ClientGameObject* client = ClientOf(object))
        client->ReceiveNetworkState(message);
}

void VorlaneGame::OnReceive(DeployableObjInfoMessage& message)
{
    uint16_t guid = 0;
    MessageVector position;
    int32_t kind = 0;
    while (message.NextEntry(guid, position, kind)) {
        if (message.GetAdd())
            AddDeployableMarker(guid, {position.x, position.y, position.z}, kind);
        else
            RemoveDeployableMarker(guid, kind);
    }
}

void VorlaneGame::AddDeployableMarker(uint16_t guid, const Vector3d& position, int32_t kind)
{
    DeployableMarkerMap* map = m_parts.GetDeployableMarkerMap();
    if (map == nullptr)
        return;
    RemoveDeployableMarker(guid, kind);
    if (kind < 0 || kind >= kMarkerKinds)
        return;
    OHI_UIOverlayObject* layer = map->GetOverlayLayer(m_zoneId, kMarkerLayers[kind]);
    UIImageStyle* icon = map->GetDeployableIcon(kind + 1);
    if (layer != nullptr && icon != nullptr) {
        auto* marker = new OHI_UIOverlayImage();
        marker->styleImage = icon;
        marker->id = guid;
        marker->SetPosition({position.x, position.y});
        marker->SetExtents(-1.0f, -1.0f, 1.0f, 1.0f);
        marker->SetBounds(-4.0f, -4.0f, 4.0f, 4.0f);
        layer->AddChild(marker);
    }
    if (kind != kSensorKind)
        return;
    // A motion sensor also shows the circle it detects within.
    const InventoryObjectProperties* sensor =
        m_objectManager != nullptr ? m_objectManager->GetInventoryObjectProperties(InternedName(kSensorClass))
                                   : nullptr;
    const float range = sensor != nullptr ? sensor->detection_radius : 0.0f;
    OHI_UIOverlayObject* rangeLayer = map->GetOverlayLayer(m_zoneId, kSensorRangeLayer);
    UIImageStyle* rangeIcon = map->GetDeployableIcon(kSensorRangeIcon);
    if (range <= 0.0f || rangeLayer == nullptr || rangeIcon == nullptr)
        return;
    auto* circle = new OHI_UIOverlayImage();
    circle->styleImage = rangeIcon;
    circle->id = guid;
    circle->SetPosition({position.x, position.y});
    circle->SetColor(kSensorRangeColor);
    circle->SetExtents(-range, -range, range, range);
    rangeLayer->AddChild(circle);
}

void VorlaneGame::RemoveDeployableMarker(uint16_t guid, int32_t kind)
{
    DeployableMarkerMap* map = m_parts.GetDeployableMarkerMap();
    if (map == nullptr || kind < 0 || kind >= kMarkerKinds)
        return;
    DeleteMarker(map->GetOverlayLayer(m_zoneId, kMarkerLayers[kind]), guid);
    if (kind == kSensorKind)
        DeleteMarker(map->GetOverlayLayer(m_zoneId, kSensorRangeLayer), guid);
    if (kind == kKind3)
        DeleteMarker(map->GetOverlayLayer(m_zoneId, kKind3ExtraLayer), guid);
}
