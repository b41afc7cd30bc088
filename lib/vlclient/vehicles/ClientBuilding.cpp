// The facility building's client object.
#include "vlclient/vehicles/ClientBuilding.h"

#include "game_objects/definitions/ClientBuildingProperties.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/AsciiCase.h"
#include "utils/TextFormatting.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientBarrier.h"
#include "vlclient/vehicles/PlacedObjectFrame.h"

#include <cstdio>
#include <limits>

namespace {

// Mesh-state scopes: the state itself and its placement.
constexpr int32_t kScopeState = 9;
constexpr int32_t kScopePlacement = 11;
constexpr float kLightingSeconds = 1.0f;
constexpr float kPowerKeyTime = 0.01f;
constexpr int32_t kFreeEffectMode = 1;
// Where the low-resource warning floats, in the silo's frame.
const Vector3d kSiloWarningOffset{-1.5f, -0.5f, 8.25f};

// Power state 0 means powered. The lights take any other value as powerless, while the generator
// keys and chat lines react to 0 and 1 alone.
constexpr int32_t kPowered = 0;
constexpr int32_t kPowerOffline = 1;
constexpr int32_t kGeneratorCritical = 1;
constexpr int32_t kResourcesNominal = 0;
constexpr int32_t kResourcesCritical = 1;
constexpr int32_t kResourcesDepleted = 2;

ClientObjectEngine& Engine()
{
    return ClientObjectHost::Get().GetEngine();
}

// Gives null for a missing object, for one without a client object and for one whose client object
// has no mesh state, so callers need a single null test before they use the engine.
EngineHandle* PlacedMeshState(GameObject* object)
{
    return object != nullptr && object->mClientObject != nullptr ? object->mClientObject->GetEngineMeshState()
                                                                 : nullptr;
}

UIString LookUpText(const char* key)
{
    // Without a string map the key itself becomes the text, widened character by character, so a
    // chat line still shows something. This suits the plain ASCII keys used here.
    if (VorlaneStringMap* strings = ClientObjectHost::Get().GetStringMap())
        return strings->LookupString(key);
    const std::string text(key);
    return UIString(text.begin(), text.end());
}

} // namespace

// Barriers are not built here but in CreateBarriers, when the observed event reaches
// NotifyObjectChanged. An object without a manager is not subscribed, so it gets no barriers from
// that event.
ClientBuilding::ClientBuilding(GameObject* generic, ClientBuildingProperties* record)
    : ClientMapObject(generic, record), m_definition(record)
{
    if (generic != nullptr && generic->mManager != nullptr)
        generic->mManager->StartObservingEvent(this, kEventMapObjectsLoaded);
}

ClientBuilding::~ClientBuilding()
{
    m_barriers.clear();
    m_barrierObjects.clear();
    // The warning would run on with nothing left to end it.
    if (m_siloWarningEffect != nullptr)
        Engine().TerminateEffect(m_siloWarningEffect);
    m_siloWarningEffect = nullptr;
}

// The kind test is what makes the static_cast valid. Any other kind of object gives null, and the
// callers test for that.
Building* ClientBuilding::GetBuilding()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeBuilding) ? static_cast<Building*>(generic)
                                                                            : nullptr;
}

bool ClientBuilding::Initialize()
{
    const bool initialized = ClientMapObject::Initialize();
    if (GameObject* generic = GetGameObject())
        m_meshSystem = Engine().LocateMeshSystem(InternedName(generic->GetClassName()));
    return initialized;
}

bool ClientBuilding::WantsUpdate()
{
    // Judged by the definition's table and not by the barriers made, so the answer is the same
    // before CreateBarriers has run and after barriers have been deleted.
    return m_definition != nullptr && !m_definition->barrier.empty();
}

// The hub of the class: after the base has reacted, each event goes to one handler, and the hack,
// power and resource changes also refresh the lights. Since the building observes its silos and
// barriers too, events meant for the building itself are first compared with its own object. The
// null test here also covers the child, empire and barrier handlers, which use GetGameObject()
// without testing it again.
void ClientBuilding::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    switch (event.id) {
    case kEventMapObjectsLoaded:
        // The event is needed once, so the subscription ends before the barriers are built.
        if (generic->mManager != nullptr)
            generic->mManager->StopObservingEvent(this, kEventMapObjectsLoaded);
        CreateBarriers();
        break;
    case kEventStateReceivedChanged:
        if (event.object == generic)
            UpdateInteriorLights(kLightsFromBuilding);
        break;
    case kEventChildAdded:
        if (event.object == generic)
            OnChildAdded(static_cast<const ChildEvent&>(event).child);
        break;
    case kEventChildRemoved:
        if (event.object == generic)
            OnChildRemoved(static_cast<const ChildEvent&>(event).child);
        break;
    case kEventEmpireChanged:
        if (event.object == generic)
            OnEmpireChanged();
        break;
    case kEventResourceTenthsChanged:
        OnSiloLevelChanged(event.object);
        break;
    case kEventBuildingHackChanged:
        OnHackChanged();
        break;
    case kEventBuildingPowerStateChanged:
        OnPowerStateChanged();
        UpdateInteriorLights(kLightsFromBuilding);
        break;
    case kEventBuildingGeneratorStateChanged:
        OnGeneratorStateChanged();
        break;
    case kEventBuildingResourceStateChanged:
        OnResourceStateChanged();
        UpdateInteriorLights(kLightsFromBuilding);
        break;
    case kEventObjectDeleted:
        // No test against the building is wanted here: the object is the deleted one, and
        // OnBarrierDeleted ignores whatever is not in its list.
        OnBarrierDeleted(event.object);
        break;
    default:
        break;
    }
}

void ClientBuilding::OnChildAdded(GameObject* child)
{
    if (child == nullptr)
        return;
    // The child is remembered even when it has no mesh state yet, but m_captureCore is then null,
    // so hack animations are skipped for it.
    if (AsciiEqualsNoCase(child->GetClassName(), "capture_core_fx")) {
        m_captureCoreObject = child;
        m_captureCore = PlacedMeshState(child) != nullptr ? child->mClientObject : nullptr;
    }
    GameObject* generic = GetGameObject();
    // The silo is a separate object, so its level changes reach NotifyObjectChanged through this
    // subscription. OnChildRemoved ends it with the same three arguments.
    if (child->IsKindOf(kGameObjectTypeResourceSilo) && generic->mManager != nullptr)
        generic->mManager->StartObservingObject(this, child, kEventResourceTenthsChanged);
}

void ClientBuilding::OnChildRemoved(GameObject* child)
{
    if (child == nullptr)
        return;
    // Both pointers are cleared together, because OnHackChanged and FindLightingMeshState would
    // otherwise go on using a core that has left the building.
    if (child == m_captureCoreObject) {
        m_captureCoreObject = nullptr;
        m_captureCore = nullptr;
    }
    GameObject* generic = GetGameObject();
    if (child->IsKindOf(kGameObjectTypeResourceSilo) && generic->mManager != nullptr)
        generic->mManager->StopObservingObject(this, child, kEventResourceTenthsChanged);
}

void ClientBuilding::OnEmpireChanged()
{
    GameObject* generic = GetGameObject();
    EngineHandle* state = nullptr;
    // The colour goes on the first child that has a mesh state; the search stops there and later
    // children are left alone.
    for (GameObject* child : generic->mChildren) {
        state = PlacedMeshState(child);
        if (state != nullptr)
            break;
    }
    if (state == nullptr)
        return;
    const char* tag = generic->GetEmpireTag();
    // A building with no empire, or whose empire has no tag, has the effect taken off instead of
    // replaced, so the former owner's colour does not stay.
    if (generic->mEmpire == GameObject::kEmpireNone || tag == nullptr)
        Engine().RemoveMeshStateSurfaceEffect(state, kScopePlacement, nullptr);
    else
        Engine().AddMeshStateSurfaceEffect(state, InternedName(tag), kScopePlacement, nullptr);
}

void ClientBuilding::OnSiloLevelChanged(GameObject* silo)
{
    // The kind test must come first, as the static_cast below relies on it.
    if (silo == nullptr || !silo->IsKindOf(kGameObjectTypeResourceSilo))
        return;
    EngineHandle* state = PlacedMeshState(silo);
    if (state == nullptr)
        return;
    char effect[32];
    // The level is in tenths and the format adds a zero: 7 gives "70_percent" and 10 gives
    // "100_percent". The effect names must follow this pattern.
    std::snprintf(effect, sizeof effect, "%d0_percent",
                  static_cast<const BuildingResourceSilo*>(silo)->GetLevelTenths());
    Engine().AddMeshStateSurfaceEffect(state, InternedName(effect), kScopeState, nullptr);
}

void ClientBuilding::OnHackChanged()
{
    Building* building = GetBuilding();
    if (m_captureCore != nullptr && building != nullptr) {
        if (EngineHandle* state = m_captureCore->GetEngineMeshState())
            Engine().TriggerAnimation(state, InternedName(building->IsBuildingHacked() ? "open" : "close"),
                                      kScopeState);
    }
    // Outside the test above, since the lights must follow the hack state even in a building
    // without a capture core.
    UpdateInteriorLights(kLightsFromBuilding);
}

// The generator's key and the chat line are independent: the key is toggled wherever the player
// is, the line is printed only for a player in the facility, and a missing generator does not stop
// the line. Power states other than 0 and 1 do nothing here.
void ClientBuilding::OnPowerStateChanged()
{
    Building* building = GetBuilding();
    if (building == nullptr)
        return;
    EngineHandle* generator = PlacedMeshState(building->GetGenerator());
    const UIString facility = ClientObjectHost::Get().GetFacilityName(building->mMapObjectId);
    if (building->GetPowerState() == kPowered) {
        if (generator != nullptr)
            Engine().ToggleKey(generator, InternedName("power_up"), kPowerKeyTime, kScopeState);
        if (IsPlayerInFacility())
            PrintFacilityLine("@BuildingPowerReestablished", facility);
    } else if (building->GetPowerState() == kPowerOffline) {
        if (IsPlayerInFacility())
            PrintFacilityLine("@BuildingPowerOffline", facility);
        if (generator != nullptr)
            Engine().ToggleKey(generator, InternedName("power_down"), kPowerKeyTime, kScopeState);
    }
}

void ClientBuilding::OnGeneratorStateChanged()
{
    Building* building = GetBuilding();
    // Only the critical state is announced; a change to any other generator state passes without a
    // line.
    if (building != nullptr && building->GetGeneratorState() == kGeneratorCritical && IsPlayerInFacility())
        PrintFacilityLine("@BuildingGeneratorAtCriticalDamageLevel", UIString());
}

// The silo warning follows the resource state: critical starts it, nominal ends it, and depleted
// leaves it as it is. A warning begun at critical therefore runs on through depletion until the
// state is nominal again or the building's client object is destroyed.
void ClientBuilding::OnResourceStateChanged()
{
    Building* building = GetBuilding();
    if (building == nullptr)
        return;
    switch (building->GetResourceState()) {
    case kResourcesNominal:
        if (m_siloWarningEffect != nullptr)
            Engine().TerminateEffect(m_siloWarningEffect);
        m_siloWarningEffect = nullptr;
        if (IsPlayerInFacility())
            PrintFacilityLine("@BuildingResourcesAtNominalLevel", UIString());
        break;
    case kResourcesCritical:
        // The alive test keeps a repeated critical state from starting a second effect, whose
        // handle would overwrite the first and leave that one with nothing to end it.
        if (!Engine().IsEffectAlive(m_siloWarningEffect)) {
            if (GameObject* silo = building->GetResourceSilo()) {
                // The offset turns with the silo. For an unrotated silo at (100, 200, 50) the
                // warning floats at (98.5, 199.5, 58.25).
                const Vector3d at = silo->mPosition + RotateOffset(kSiloWarningOffset, silo->mOrientation);
                const EngineAngles angles{silo->mOrientation.x, silo->mOrientation.y, silo->mOrientation.z};
                m_siloWarningEffect = Engine().CreateEffect(InternedName("resource_silo_warning_effect"), &at,
                                                            &angles, nullptr, 0, kFreeEffectMode);
            }
        }
        if (IsPlayerInFacility())
            PrintFacilityLine("@BuildingResourcesAtCriticalLevel", UIString());
        break;
    case kResourcesDepleted:
        if (IsPlayerInFacility())
            PrintFacilityLine("@BuildingResourcesDepleted", UIString());
        break;
    default:
        break;
    }
}

bool ClientBuilding::IsPlayerInFacility()
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Building* building = GetBuilding();
    GameObject* player = host.GetPlayerObject();
    // The order matters: the player is tested for null before its kind and position are read. A
    // player object that is not an avatar counts as outside.
    return building != nullptr && !host.IsMapLoadPending() && player != nullptr &&
           player->IsKindOf(kGameObjectTypeAvatar) && building->IsInSphereOfInfluence(player->mPosition);
}

void ClientBuilding::PrintFacilityLine(const char* key, const UIString& second)
{
    const UIString format = LookUpText(key);
    const UIString name = GetDisplayName();
    UIString line;
    FormatLocalizedText(line, format.c_str(), name.c_str(), second.c_str());
    ClientObjectHost::Get().PrintTextToChat(line);
}

// The handle is looked up on every call and not kept, so a capture core added or removed between
// two light changes is taken into account.
EngineHandle* ClientBuilding::FindLightingMeshState()
{
    if (EngineHandle* own = GetEngineMeshState())
        return own;
    GameObject* generic = GetGameObject();
    if (generic != nullptr) {
        if (EngineHandle* placed =
                Engine().LocateObject(InternedName(generic->GetClassName()), generic->mPosition))
            return placed;
    }
    return m_captureCore != nullptr ? m_captureCore->GetEngineMeshState() : nullptr;
}

void ClientBuilding::UpdateInteriorLights(int32_t mode)
{
    int32_t state = mode;
    if (state < kLightsNormal || state > kLightsPowerless) {
        Building* building = GetBuilding();
        if (building == nullptr)
            return;
        // Hacking is tested before power, so a building that is both hacked and without power
        // shows the hacked lights. One without a capture terminal can get them only by a forced
        // mode.
        if (building->GetCaptureTerminal() != nullptr &&
            building->GetHackingEmpire() != GameObject::kEmpireNone)
            state = kLightsHacked;
        else if (building->GetPowerState() != kPowered)
            state = kLightsPowerless;
        else
            state = kLightsNormal;
    }
    EngineHandle* target = FindLightingMeshState();
    if (target == nullptr)
        return;
    ClientObjectEngine& engine = Engine();
    const InternedName spin("spin");
    switch (state) {
    // Undoes what the other two states set: the spin stops and the "em" effect comes off. Whatever
    // is added to those cases needs its counterpart here.
    case kLightsNormal:
        engine.StopAnimation(target, spin, kScopePlacement);
        engine.SetInteriorLighting(target, InternedName("global_interior"), kLightingSeconds);
        engine.RemoveMeshStateSurfaceEffect(target, kScopePlacement, "em");
        break;
    case kLightsHacked:
        engine.TriggerAnimation(target, spin, kScopePlacement);
        engine.SetInteriorLighting(target, InternedName("global_interior_hacked"), kLightingSeconds);
        engine.AddMeshStateSurfaceEffect(target, InternedName("em_yellow"), kScopePlacement, "em");
        break;
    // Only kLightsPowerless arrives here, because the block at the top has already brought the
    // state into the range 1 to 3.
    default:
        engine.TriggerAnimation(target, spin, kScopePlacement);
        engine.SetInteriorLighting(target, InternedName("global_interior_offline"), kLightingSeconds);
        engine.AddMeshStateSurfaceEffect(target, InternedName("em_red"), kScopePlacement, "em");
        break;
    }
}

void ClientBuilding::SetLightingState(int32_t state)
{
    UpdateInteriorLights(state);
}

void ClientBuilding::CreateBarriers()
{
    GameObject* generic = GetGameObject();
    if (m_barriersBuilt || m_definition == nullptr || generic == nullptr || generic->mManager == nullptr)
        return;
    // Set before the loop, so a second call returns at once and does not double the barriers. When
    // a precondition above fails the flag stays false and a later call can still build them.
    m_barriersBuilt = true;
    const ClientBuildingProperties& definition = *m_definition;
    for (size_t i = 0; i < definition.barrier.size(); ++i) {
        const Vector3d position =
            generic->mPosition + RotateOffset(definition.barrier[i], generic->mOrientation);
        EulerAngles16 angles = generic->mOrientation;
        // The angle table may be shorter than the position table. With three positions and two
        // angles, the third barrier keeps the building's own z angle.
        if (i < definition.anglebarrier.size())
            angles.z += definition.anglebarrier[i];
        GameObject* object = generic->mManager->CreateGameObject(InternedName("barrier"), 0, 0);
        if (object == nullptr)
            continue;
        // The pose must be set before SetUpBarrier, which places the physics model at the object's
        // position and angles.
        object->SetPosition(position);
        object->SetOrientation(angles);
        auto* barrier = dynamic_cast<ClientBarrier*>(object->mClientObject);
        if (barrier == nullptr)
            continue;
        // Without an entry in the table the name is "null", which contains none of the kind words,
        // so the barrier keeps kKindNone.
        const InternedName name =
            i < definition.physicsbarrier.size() ? definition.physicsbarrier[i] : InternedName("null");
        barrier->SetUpBarrier(name);
        // The two lists grow together, and only here, after every skip above. Index i must mean
        // the same barrier in both, as OnBarrierDeleted and FindNearestBarrier rely on it.
        m_barriers.push_back(barrier);
        m_barrierObjects.push_back(object);
        // The lists hold plain pointers, so the building has to hear of a deletion to drop them in
        // time.
        generic->mManager->StartObservingObject(this, object, kEventObjectDeleted);
    }
}

void ClientBuilding::OnBarrierDeleted(GameObject* object)
{
    for (size_t i = 0; i < m_barrierObjects.size(); ++i) {
        if (m_barrierObjects[i] != object)
            continue;
        if (GameObject* generic = GetGameObject(); generic->mManager != nullptr)
            generic->mManager->StopObservingObject(this, object, kEventObjectDeleted);
        // Both lists lose the same index, which keeps them parallel. The loop ends right after,
        // since an object is listed once.
        m_barrierObjects.erase(m_barrierObjects.begin() + static_cast<std::ptrdiff_t>(i));
        m_barriers.erase(m_barriers.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

bool ClientBuilding::FindNearestBarrier(const Vector3d& point, Vector3d& position, EulerAngles16& angles,
                                        InternedName& name) const
{
    float best = std::numeric_limits<float>::max();
    // The list size serves as the mark for "none found", as no valid index can equal it.
    size_t nearest = m_barriers.size();
    for (size_t i = 0; i < m_barrierObjects.size(); ++i) {
        const Vector3d d = m_barrierObjects[i]->mPosition - point;
        // Squared distances order the same as true ones, so no root is needed: an offset of (3, 4,
        // 0) gives 25 and beats (0, 0, 6) with 36.
        const float distanceSquared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distanceSquared < best) {
            best = distanceSquared;
            nearest = i;
        }
    }
    if (nearest == m_barriers.size())
        return false;
    position = m_barrierObjects[nearest]->mPosition;
    angles = m_barrierObjects[nearest]->mOrientation;
    name = m_barriers[nearest]->GetBarrierName();
    return true;
}
