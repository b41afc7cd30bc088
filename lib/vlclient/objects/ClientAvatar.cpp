// The client avatar's construction and destruction, its texts, places and slots, its invalid-position mark,
// its key-map list and the single entry of its animation ends and scheduled events.
#include "vlclient/objects/ClientAvatar.h"

#include "game_engine/core/EngineSinTable.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/InventoryGrid.h"
#include "utils/AsciiCase.h"
#include "utils/LogSink.h"
#include "utils/TextFormatting.h"
#include "utils/Timer.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/objects/ClientAvatarHost.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace {

constexpr int32_t kQuarterTurn = 4096;
constexpr int32_t kMaxVisibleChildren = 5;
constexpr int32_t kRangeMagnifierImplant = 6;
constexpr int32_t kFirstScheduledKind = 1;
constexpr int32_t kLastScheduledKind = 40;

// The key-map ids of the key-map manager.
constexpr int32_t kKeymapGlobal = 0;
constexpr int32_t kKeymapOverhead = 1;
constexpr int32_t kKeymapDefault = 2;
constexpr int32_t kKeymapSoldier = 3;
constexpr int32_t kKeymapVehicle = 4;
constexpr int32_t kKeymapGround = 5;
constexpr int32_t kKeymapAir = 6;
constexpr int32_t kKeymapBetty = 7;

// Without a string map the key itself is widened character by character and returned, so a caller
// always has some text to show or to format.
UIString LookUpText(std::string_view key)
{
    VorlaneStringMap* strings = ClientObjectHost::Get().GetStringMap();
    if (strings != nullptr)
        return strings->LookupString(key);
    return UIString(key.begin(), key.end());
}

} // namespace

// The cast leaves m_avatarDefinition null when the record is of another type, so code that reads
// the definition must test it first, as MarkInvalidPosition does. The scheduler may be null as
// well, which the destructor allows for.
ClientAvatar::ClientAvatar(GameObject* generic, ClientGameObjectProperties* record)
    : ClientGameObject(generic, record), m_avatarDefinition(dynamic_cast<ClientAvatarProperties*>(record)),
      m_creationTime(Timer::Instance()->GetMilliseconds()),
      m_scheduler(ClientAvatarHost::Get().GetScheduler()), m_actionRecord(std::make_unique<AvatarActionRecord>()),
      m_seatName("null")
{
}

ClientGameObject* ClientAvatar::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    // A failed allocation of the object itself gives null instead of an exception, so the caller
    // has to test the answer.
    return new (std::nothrow) ClientAvatar(generic, record);
}

ClientAvatar::~ClientAvatar()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Raytraces registered for this object are withdrawn first, before the members below are
    // released.
    engine.CancelRaytraces(this);
    ReleaseAnimationSystems();
    // The reload event is cancelled by its handle, which needs both pointers. The handle is
    // cleared in either case, so nothing later in the teardown can use it.
    if (m_scheduler != nullptr && m_reloadEvent != nullptr)
        m_scheduler->Cancel(m_reloadEvent);
    m_reloadEvent = nullptr;
    ReleaseHeadMesh();
    ReleaseArmourPieces();
    if (m_shieldMesh != nullptr)
        engine.ReleaseMeshSequence(m_shieldMesh);
    m_shieldMesh = nullptr;
    // The avatar observes the object it is waiting to use. The observation must end here, or the
    // target would keep a registration for an object that is gone.
    if (m_pendingUseTarget != nullptr) {
        StopObserving(m_pendingUseTarget);
        m_pendingUseTarget = nullptr;
    }
    StopLoops();
    m_keymapList.clear();
    if (m_wakeEffect != nullptr)
        engine.TerminateEffect(m_wakeEffect);
    if (m_bailEffect != nullptr)
        engine.TerminateEffect(m_bailEffect);
    m_wakeEffect = m_bailEffect = nullptr;
    m_actionRecord.reset();
    m_shownXpEvents.clear();
    m_helpMarkerKeys.clear();
    m_xpHintQueue.Clear();
    // The event owner cancels every scheduled event of the avatar, then the base goes.
    CancelAll();
}

// The kind is checked before the static_cast, which checks nothing itself. The answer is null
// without a generic object or for one of another kind, and the methods below each choose their own
// fallback for that case.
Avatar* ClientAvatar::GetAvatar()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(generic)
                                                                          : nullptr;
}

AvatarArmor* ClientAvatar::GetArmorRecord()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetAvatarArmor() : nullptr;
}

bool ClientAvatar::IsControlledObject()
{
    return ClientObjectHost::Get().GetControlledObject() == this;
}

bool ClientAvatar::Initialize()
{
    // The yaw offset is set before the base initialises, so it is already in place while that
    // runs.
    SetYawOffset(kQuarterTurn);
    const bool initialized = ClientGameObject::Initialize();
    UpdateKeymapList(false);
    // When the base fails, an animation system may already have been made. It is released and its
    // pointer cleared, so the destructor does not meet it again. The key-map list has been rebuilt
    // by then in either case.
    if (!initialized && m_animationSystem != nullptr) {
        ClientObjectHost::Get().GetEngine().ReleaseAnimationSystem(m_animationSystem);
        m_animationSystem = nullptr;
    }
    return initialized;
}

std::u16string ClientAvatar::GetDisplayName()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return ClientGameObject::GetDisplayName();
    if (avatar->IsAlive())
        return avatar->GetName();
    // A dead avatar is named as a coffin once its released flag is set and as a corpse before
    // that. The living name goes into the looked-up text as its only argument.
    const bool coffin = (avatar->mAvatarFlags & Avatar::kAvatarReleased) != 0;
    const UIString format = LookUpText(coffin ? "@InspectCoffin" : "@InspectCorpse");
    UIString text;
    FormatStringArguments(text, format.c_str(), {avatar->GetName().c_str()});
    return text;
}

std::u16string ClientAvatar::GetName()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetName() : ClientGameObject::GetName();
}

void ClientAvatar::GetHeadPosition(Vector3d& position, EulerAngles16& angles)
{
    ClientGameObject::GetHeadPosition(position, angles);
    ClientAvatarHost& host = ClientAvatarHost::Get();
    // The cosine runs at twice the bob phase, so the eye rises and falls twice in one full turn of
    // the phase, by at most 0.01 either way: +0.01 at phase 0 and -0.01 a quarter turn later.
    if (host.IsViewBobEnabled())
        position.z += std::cos(2.0f * m_bobPhase) * 0.01f;
    position.z += m_crouchEyeOffset;
    // The offset is added along the position's own axes and is not turned by the angles.
    const Vector3d offset = host.GetFirstPersonEyeOffset();
    position.x += offset.x;
    position.y += offset.y;
    position.z += offset.z;
}

void ClientAvatar::GetCenterPoint(Vector3d& position)
{
    ClientAvatarHost& host = ClientAvatarHost::Get();
    EulerAngles16 angles;
    // The camera is asked last, and only for the local player in first person, because it fills
    // both position and angles. If it fails, the code falls through and the position is
    // overwritten below.
    if (IsLocalPlayer() && !host.IsThirdPersonView() && host.GetCamera(position, angles)) {
        // Half the view's forward vector back from the camera (z negated, as the view builds it).
        const float cosYaw = EngineSinTable::cosine[angles.z & kEngineAngleMask];
        const float sinYaw = EngineSinTable::sine[angles.z & kEngineAngleMask];
        const float cosPitch = EngineSinTable::cosine[angles.x & kEngineAngleMask];
        const float sinPitch = EngineSinTable::sine[angles.x & kEngineAngleMask];
        // With yaw and pitch both 0 the point moves 0.5 back along x and stays put in y and z. As
        // the pitch grows, the horizontal part shrinks by its cosine and z changes by half its
        // sine.
        position.x -= 0.5f * cosPitch * cosYaw;
        position.y -= 0.5f * cosPitch * sinYaw;
        position.z -= 0.5f * -sinPitch;
        return;
    }
    // Everyone else, and the local player in third person, gets a point 1.2 above the object's
    // position, standing or crouching.
    position = GetGenericPosition();
    position.z += 1.2f;
}

const Vector3d* ClientAvatar::GetNameFloatPosition()
{
    Avatar* avatar = GetAvatar();
    float height = 2.1f;
    // Heavy armour is tested before crouching, so a crouching heavy soldier keeps the height of
    // 2.3.
    if (avatar != nullptr && avatar->GetArmorType() == Avatar::kArmorHeavy)
        height = 2.3f;
    else if (avatar != nullptr && avatar->IsCrouching())
        height = 1.5f;
    // The answer points into this object and is rewritten by the next call. A caller that needs
    // the value for longer must copy it.
    m_nameFloat = {0.0f, 0.0f, height};
    return &m_nameFloat;
}

// A soldier is turned by his keys and his view, never by a turn that leaves his body out.
void ClientAvatar::SetOrientationNoPhysics(const EulerAngles16& /*angles*/)
{
}

bool ClientAvatar::IsChildSlotVisible(GameObject* child, int32_t slot)
{
    Avatar* avatar = GetAvatar();
    InventoryGrid* grid = avatar != nullptr ? avatar->GetInventoryGrid() : nullptr;
    // The negative test must come before the unsigned cast, which would turn -1 into a huge
    // number. Slots from the grid's first slot onwards are inventory and stay hidden, as do slots
    // 4 and 5.
    if (grid == nullptr || slot < 0 || static_cast<uint32_t>(slot) >= grid->GetFirstSlot() || slot == 4 ||
        slot == 5)
        return false;
    const bool grenade = child != nullptr && child->IsKindOf(kGameObjectTypeHandGrenade);
    // A hand grenade is hidden only in slots 0 and 1; in another visible slot it shows like any
    // other item.
    return !(grenade && (slot == 0 || slot == 1));
}

int32_t ClientAvatar::GetVisibleChildCount()
{
    GameObject* generic = GetGameObject();
    // The count is capped at five: an avatar with three child slots reports 3, one with eight
    // reports 5.
    return generic != nullptr ? std::min(generic->GetNumChildSlots(), kMaxVisibleChildren) : 0;
}

bool ClientAvatar::IsNameVisible()
{
    Avatar* avatar = GetAvatar();
    if (avatar != nullptr && (avatar->mAvatarFlags & Avatar::kAvatarReleased) != 0)
        return false;
    ClientObjectHost& host = ClientObjectHost::Get();
    ClientGameObject* controlled = host.GetControlledObject();
    GameObject* controlledGeneric = controlled != nullptr ? controlled->GetGameObject() : nullptr;
    // For an avatar of another empire the zone alone decides, and the base rules are not asked.
    // Avatars of the same empire, and the case of no controlled object, go on to the base.
    if (avatar != nullptr && controlledGeneric != nullptr && controlledGeneric->mEmpire != avatar->mEmpire)
        return GetZone() == host.GetCurrentZone();
    return ClientGameObject::IsNameVisible();
}

namespace {

// The implants whose running effect the avatar shows, by the implant catalogue's types.
constexpr int32_t kDarklightVisionImplant = 3;
constexpr int32_t kMeleeBoosterImplant = 4;
constexpr int32_t kPersonalShieldImplant = 5;
constexpr int32_t kSilentRunImplant = 8;

} // namespace

// Only these four implants have an effect bit, and any other type changes nothing. The range
// magnifier is one of those: HasMagnifierZoom asks the avatar for it directly.
void ClientAvatar::SetImplantFlag(int32_t implant, bool on)
{
    switch (implant) {
    case kDarklightVisionImplant:
        SetEffectFlag(AvatarFlags::kEffectDarklightVision, on);
        break;
    case kMeleeBoosterImplant:
        SetEffectFlag(AvatarFlags::kEffectMeleeBooster, on);
        break;
    case kPersonalShieldImplant:
        SetEffectFlag(AvatarFlags::kEffectPersonalShield, on);
        break;
    case kSilentRunImplant:
        SetEffectFlag(AvatarFlags::kEffectSilentRun, on);
        break;
    default:
        break;
    }
}

void ClientAvatar::GetRestDamping(float& linear, float& angular)
{
    // On a flight vehicle the avatar must not be slowed by damping of its own, so both values
    // become zero. The physics step sets and clears this bit.
    if (HasStateFlag(AvatarFlags::kStateOnFlightVehicle)) {
        linear = angular = 0.0f;
        return;
    }
    ClientGameObject::GetRestDamping(linear, angular);
}

bool ClientAvatar::HasMagnifierZoom()
{
    Avatar* avatar = GetAvatar();
    int32_t slot = 0;
    // The lookup also reports the implant's slot, which is not needed here.
    return avatar != nullptr && avatar->FindEnabledImplant(kRangeMagnifierImplant, slot);
}

// The order of the tests decides who sets the zoom. Guiding forces 1, then an enabled magnifier
// uses the avatar's own zoom even if the weapon has one, then the held object answers, and the
// avatar's own zoom is the last resort.
float ClientAvatar::GetZoomFactor()
{
    Avatar* avatar = GetAvatar();
    if (avatar != nullptr && avatar->mStates.IsPresent(kStateGuiding))
        return 1.0f;
    if (HasMagnifierZoom())
        return m_zoomCurrent;
    ClientGameObject* held = GetHeldWeapon();
    // GetHeldWeapon gives null for a held object that is not a weapon, so the second lookup
    // accepts any held object that has a client object.
    if (held == nullptr) {
        GameObject* object = GetHeldObject();
        held = object != nullptr ? object->mClientObject : nullptr;
    }
    return held != nullptr ? held->GetZoomFactor() : m_zoomCurrent;
}

GameObject* ClientAvatar::GetHeldObject()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetHeldObject() : nullptr;
}

ClientGameObject* ClientAvatar::GetHeldWeapon()
{
    GameObject* held = GetHeldObject();
    return held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) ? held->mClientObject : nullptr;
}

int32_t ClientAvatar::GetArmorType()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetArmorType() : 0;
}

void ClientAvatar::GetViewAngles(int32_t& yaw, int32_t& pitch)
{
    Avatar* avatar = GetAvatar();
    yaw = avatar != nullptr ? avatar->GetViewAngles().z : 0;
    pitch = avatar != nullptr ? avatar->GetViewAngles().y : 0;
}

uint32_t ClientAvatar::GetStateFlags()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->mAvatarFlags : 0;
}

bool ClientAvatar::IsWeaponReady()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHeldWeaponEmpty();
}

ClientGameObject::MovementReport ClientAvatar::GetMovementReport()
{
    MovementReport report;
    Avatar* avatar = GetAvatar();
    // Without an avatar the report goes back with its default values.
    if (avatar == nullptr)
        return report;
    report.crouched = avatar->IsCrouching();
    // In the air after a jump: the anchored flag of the generic object.
    report.jumping = (avatar->mFlags & GameObject::kFlagAnchored) != 0;
    report.jumpThrusting = (avatar->mAvatarFlags & Avatar::kAvatarJumpJets) != 0;
    report.cloaking = avatar->IsCloaking();
    // The level is clamped before it is narrowed to a byte: 300 becomes 255, where a bare cast
    // would wrap to 44. Without a cloaking state the default value stays.
    if (GOS_IsCloaking* cloak = GOS_IsCloaking::From(avatar->mStates.GetState(kStateCloaking)))
        report.cloakValue = static_cast<uint8_t>(std::clamp(cloak->GetLevel(), 0, 255));
    report.pathNumber = avatar->mPathIndex;
    return report;
}

// The mark is sticky: once set, later contacts return at once without searching the list, until
// ClearInvalidPosition removes it.
void ClientAvatar::MarkInvalidPosition(const char* partName, PhysicsOwner* /*other*/,
                                       const Vector3d& /*point*/, const Vector3d& /*normal*/)
{
    if (HasStateFlag(AvatarFlags::kStateInvalidPosition) || partName == nullptr ||
        m_avatarDefinition == nullptr)
        return;
    const std::string_view part(partName);
    for (InternedName listed : m_avatarDefinition->invalid_position_cookies) {
        const std::string_view prefix(listed.Text());
        // The listed name has to match only the start of the part's name, ignoring ASCII case. A
        // listed "wall" matches "Wall_02", but not the shorter "wal", which the length test turns
        // away.
        if (part.size() >= prefix.size() && AsciiEqualsNoCase(part.substr(0, prefix.size()), prefix)) {
            SetStateFlag(AvatarFlags::kStateInvalidPosition, true);
            return;
        }
    }
}

void ClientAvatar::ClearInvalidPosition()
{
    SetStateFlag(AvatarFlags::kStateInvalidPosition, false);
}

void ClientAvatar::UpdateKeymapList(bool mapView)
{
    if (!IsLocalPlayer())
        return;
    // The list is rebuilt from nothing on each call, so it must be called again whenever the view,
    // the parent or the destroyed state changes.
    m_keymapList.clear();
    if (ClientAvatarHost::Get().IsBettySet())
        m_keymapList.push_back(kKeymapBetty);
    GameObject* generic = GetGameObject();
    GameObject* parent = generic != nullptr ? generic->mParent : nullptr;
    std::vector<int32_t> maps;
    // The first matching case wins: the map view outranks death, and death outranks a seat. Flight
    // and hover vehicles are tested before vehicles in general, so a parent that matches both
    // tests gets the air maps.
    if (mapView)
        maps = {kKeymapOverhead, kKeymapGlobal};
    else if (generic != nullptr && generic->IsDestroyed())
        maps = {kKeymapGlobal};
    else if (parent == nullptr)
        maps = {kKeymapSoldier, kKeymapDefault, kKeymapGlobal};
    else if (parent->IsKindOf(kGameObjectTypeFlightVehicle) || parent->IsKindOf(kGameObjectTypeHoverVehicle))
        maps = {kKeymapAir, kKeymapVehicle, kKeymapDefault, kKeymapGlobal};
    else if (parent->IsKindOf(kGameObjectTypeVehicle))
        maps = {kKeymapGround, kKeymapVehicle, kKeymapDefault, kKeymapGlobal};
    else
        maps = {kKeymapDefault, kKeymapGlobal};
    // The chosen maps go behind the Betty map if that was added, and keep their order from special
    // to general. In a flight vehicle with Betty set the list is 7, 6, 4, 2, 0.
    m_keymapList.insert(m_keymapList.end(), maps.begin(), maps.end());
}

void ClientAvatar::Freeze()
{
    SetControlFlag(AvatarFlags::kControlBusy, true);
}

void ClientAvatar::Thaw()
{
    // The busy bit is shared with hacking, mounting, seat sequences and path travel, and is
    // cleared here whoever set it. The movement freeze, which Freeze does not set, ends as well.
    SetControlFlag(AvatarFlags::kControlBusy, false);
    m_movementFreeze = false;
}

void ClientAvatar::EventNotify(bool scheduled, int32_t animation, int32_t kind)
{
    // Only scheduled events are checked for range, with 1 and 40 both allowed. Animation ends pass
    // with kind 0, which this test would otherwise reject. A kind such as 41 is logged and
    // dropped.
    if (scheduled && (kind < kFirstScheduledKind || kind > kLastScheduledKind)) {
        LogWrite(LOG_ERROR, "ClientAvatar", "EventNotify", "Unknown timed event kind %d for avatar %d", kind,
                 static_cast<int>(GetGuid()));
        return;
    }
    OnAvatarEvent(scheduled, animation, kind);
}

void ClientAvatar::OnAnimationCallback(int32_t value)
{
    // An animation end carries its value as the animation and 0 as the kind, while OnEvent does
    // the reverse, with animation 0 and the event's id as the kind.
    EventNotify(false, value, 0);
}

bool ClientAvatar::OnEvent(uint32_t /*time*/, ScheduledEvent* event)
{
    if (event != nullptr)
        EventNotify(true, 0, event->GetId());
    return true;
}

void ClientAvatar::SetDropPodMode(bool dropPod)
{
    // A repeated call with the same mode does nothing, so the map is shown only on the change into
    // drop-pod mode. Leaving the mode only clears the member.
    if (dropPod == m_dropPodMode)
        return;
    m_dropPodMode = dropPod;
    if (dropPod)
        ClientAvatarHost::Get().ShowDropPodMap();
}
