// What every client object does alike: construction and destruction, the per-frame update of its timers,
// behaviour and held events, its place in the hierarchy, and its texts.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsFactory.h"
#include "utils/Timer.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/CloakEffectController.h"
#include "vlclient/vehicles/DamageTracker.h"
#include "vlengine/DeconstructionEffects.h"

#include <algorithm>
#include <string>

namespace {

// Implements the behaviour shared by client objects, each paired with a generic GameObject that
// holds position, health, flags, parent and children; the accessors here cope with its absence.
// Once a frame Update(Timer) runs Update(seconds), which counts down the timers, then serves
// damage, behaviour, sounds, physics and look, and afterwards steps the timed states. HoldEvents
// marks the generic object's events as held, and the update lets them go when the time is up. Tree
// operations walk the generic children and cross to each one's client object, skipping children
// that have none.
constexpr float kHighlightSeconds = 1.0f;
constexpr float kSoundTickSeconds = 0.1f;
constexpr float kHeadHeight = 1.6f;
constexpr int32_t kQuarterTurn = 4096;
constexpr float kOfflineDamage = 50.0f;
constexpr uint32_t kDebugOfflineDamage = 0x400000;

// Lives as long as the program, so GetGenericPosition can return a reference even when there is no
// generic object.
const Vector3d kNoPosition{};

// The key is looked up whole, with its leading "@". The fallback widens it character by character,
// which suits plain ASCII keys.
UIString LookUpText(const std::string& key)
{
    VorlaneStringMap* strings = ClientObjectHost::Get().GetStringMap();
    if (strings != nullptr)
        return strings->LookupString(key);
    // Without a string table the key itself is shown.
    return UIString(key.begin(), key.end());
}

} // namespace

// The definition store owns the record and shares it among the objects of the class, so it must
// outlive this object and is not deleted here.
ClientGameObject::ClientGameObject(GameObject* generic, ClientGameObjectProperties* record)
    : m_generic(generic), m_record(record)
{
    StampTime();
}

// Any derived part is already gone at this point, so a virtual call made from here runs this
// class's version. The order matters: users of the meshes go first, the mesh handles near the end.
ClientGameObject::~ClientGameObject()
{
    m_damageTracker.reset();
    // The deconstruction restores the meshes it fades, so it goes while they exist.
    m_deconstruction.reset();
    // The manager's update set refers to this object, so it must leave the set before it is gone.
    // Without a manager only the flag is cleared.
    if ((m_clientFlags & kFlagInUpdateSet) != 0) {
        if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
            manager->RemoveUpdatable(this);
        SetClientFlags(kFlagInUpdateSet, false);
    }
    m_parentBones.reset();
    m_childBones.reset();
    m_behavior.reset();
    ReleasePhysics();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (m_effectPackages != nullptr) {
        // The vector holds bare engine handles, so freeing it alone would leave the packages
        // unreleased.
        for (EngineHandle* package : *m_effectPackages)
            engine.ReleaseEffectPackage(package);
        m_effectPackages.reset();
    }
    if (m_meshes != nullptr) {
        // Children are detached while this object's meshes still exist, before the handles they
        // may hang on are released.
        if (GameObject* generic = GetGameObject()) {
            for (GameObject* child : generic->mChildren)
                if (child != nullptr && child->mClientObject != nullptr)
                    child->mClientObject->DetachFromParent();
        }
        // Moving the list out first makes the object look meshless while OnMeshSequencesChanged
        // runs, yet keeps the handles at hand for the release below.
        std::unique_ptr<std::vector<EngineHandle*>> meshes = std::move(m_meshes);
        OnMeshSequencesChanged();
        // While engine mesh state is present the handles are not released here.
        if (!HasEngineMeshState())
            for (EngineHandle* sequence : *meshes)
                engine.ReleaseMeshSequence(sequence);
    }
    StopLoopingSounds();
}

// The pose goes one way, from the generic object to the body; nothing is read back. Position and
// orientation are set before the constraints, so the body is held at the new pose and not the old
// one.
void ClientGameObject::SyncPhysicsPose()
{
    GameObject* generic = GetGameObject();
    if (m_physics == nullptr || generic == nullptr)
        return;
    m_physics->SetPosition(generic->mPosition);
    m_physics->SetOrientation(generic->mOrientation);
    m_physics->ConstrainOrientation(1.0f, 1.0f, 1.0f);
    m_physics->ConstrainPosition(1.0f, 1.0f, 1.0f);
}

// A result of 0 stands for having no generic object.
uint16_t ClientGameObject::GetGuid()
{
    GameObject* object = GetGameObject();
    return object != nullptr ? object->GetGuid() : 0;
}

void ClientGameObject::Update(const Timer& timer)
{
    const float seconds = timer.GetFrameSeconds();
    Update(seconds);
    // The flag spares objects without timed states the call. It drops as soon as the states report
    // that none is left, or the generic object is gone, so whatever starts a state must set it
    // again.
    if ((m_clientFlags & kFlagTimedStates) == 0)
        return;
    GameObject* object = GetGameObject();
    if (object == nullptr || !object->mStates.Update(seconds))
        SetClientFlags(kFlagTimedStates, false);
}

// The countdowns hold remaining seconds and use the frame's length, so they end on the first frame
// that reaches or passes zero, not at the exact moment.
void ClientGameObject::Update(float seconds)
{
    GameObject* object = GetGameObject();
    if (m_heard) {
        m_heardTimer -= seconds;
        if (m_heardTimer <= 0.0f) {
            m_heard = false;
            m_heardTimer = 0.0f;
        }
    }
    m_noiseTimer = std::max(m_noiseTimer - seconds, 0.0f);
    // A hold of 0.5 seconds with frames of 0.2 goes 0.3, 0.1, -0.1, and the events are released on
    // the third frame.
    if (m_eventHoldTime > 0.0f) {
        m_eventHoldTime -= seconds;
        if (m_eventHoldTime <= 0.0f)
            ReleaseEvents();
    } else if (object != nullptr && (object->mFlags & GameObject::kFlagEventsHeld) != 0) {
        // The flag is set but no hold time is running, so no countdown would ever end it. The
        // events are released at once, which also clears the flag.
        ReleaseEvents();
    }
    if (object != nullptr && object->IsAutoTargeting()) {
        SetClientFlags(kFlagAlwaysDraw, true);
        // Brings the skeleton up to date for the aiming code; the position itself is not used.
        if (EngineHandle* first = GetMeshSequence(0)) {
            Vector3d bone;
            ClientObjectHost::Get().GetEngine().GetBonePos(first, 0, bone);
        }
    }
    UpdateDamage(seconds);
    if (m_behavior != nullptr)
        m_behavior->Update(seconds);
    m_soundTick += seconds;
    if (m_soundTick >= kSoundTickSeconds)
        UpdateLoopingSounds();
    if ((m_clientFlags & kFlagHighlight) != 0) {
        m_highlightTime -= seconds;
        if (m_highlightTime <= 0.0f)
            SetClientFlags(kFlagHighlight, false);
    }
    if (m_physics != nullptr && HasPhysics()) {
        m_physics->Activate();
        m_physics->EnableBodies();
        // A body that its own drive moves (a vehicle the player drives) is not held to the generic pose: the
        // pose follows the body there, and holding it rigidly each frame kept the drive from moving it.
        if (!(IsLocallyControlled() && HasDrivePhysics()))
            SyncPhysicsPose();
    }
    // Zero still counts as running and a negative value means idle. From 0.05 with frames of 0.03
    // it goes to 0.02, then to -0.01, which is stored as -1.
    if (m_joltCountdown >= 0.0f) {
        m_joltCountdown -= seconds;
        if (m_joltCountdown < 0.0f)
            m_joltCountdown = -1.0f;
    }
    UpdateZoneFade(seconds);
    if ((m_clientFlags & (kFlagReapplyOpacity | kFlagRefreshLook)) != 0) {
        // The current opacity is applied again although its value has not changed. When
        // OnVisibilityChanged has asked for a new look, the cloak is refreshed after the opacity,
        // and its flag is then cleared so that one request is served once.
        SetOpacity(m_opacity, 0, 2, 1, true);
        if ((m_clientFlags & kFlagRefreshLook) != 0)
            CloakEffectController::Get().RefreshCloak(*this);
        SetClientFlags(kFlagRefreshLook, false);
    }
}

// A tracker exists only while there is damage to follow. Health 80 of 100 creates one, updated in
// the same frame; when its update returns false it is dropped, and the next frame makes another if
// health still differs from the maximum. An existing tracker runs on even without a generic
// object.
void ClientGameObject::UpdateDamage(float seconds)
{
    GameObject* object = GetGameObject();
    if (object != nullptr && object->mHealth != object->mMaxHealth && m_damageTracker == nullptr)
        m_damageTracker = std::make_unique<DamageTracker>(*this);
    if (m_damageTracker != nullptr && !m_damageTracker->Update(seconds))
        m_damageTracker.reset();
}

// Does nothing while the object still wants updates, so it can be called whenever one reason for
// updating ends. The flag mirrors membership of the manager's set and must change together with
// it, since the destructor relies on it.
void ClientGameObject::UnregisterUpdate()
{
    if ((m_clientFlags & kFlagInUpdateSet) == 0 || WantsUpdate())
        return;
    if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
        manager->RemoveUpdatable(this);
    SetClientFlags(kFlagInUpdateSet, false);
}

void ClientGameObject::HoldEvents(float seconds)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative times.
    if (!(seconds > 0.0f))
        return;
    // The longer hold wins and times do not add up: with 1.5 seconds left, a request for 1 leaves
    // 1.5 and a request for 2 gives 2.
    m_eventHoldTime = std::max(m_eventHoldTime, seconds);
    if (GameObject* object = GetGameObject())
        object->mFlags |= GameObject::kFlagEventsHeld;
}

void ClientGameObject::ReleaseEvents()
{
    // Time and flag are cleared before the queue is processed, so an event that calls HoldEvents
    // while being handled starts a new hold that survives this call.
    m_eventHoldTime = 0.0f;
    GameObject* object = GetGameObject();
    if (object == nullptr)
        return;
    object->mFlags &= ~GameObject::kFlagEventsHeld;
    object->ProcessQueuedEvents();
}

// A repeated call restarts the full second and does not extend it further.
void ClientGameObject::Highlight()
{
    SetClientFlags(kFlagHighlight, true);
    m_highlightTime = kHighlightSeconds;
}

void ClientGameObject::StampTime()
{
    m_timeStamp = Timer::Instance()->GetMilliseconds();
}

// Takes ownership, so the caller must not delete the behaviour; null just removes the current one.
// The test for the same pointer is needed because resetting a unique_ptr to the pointer it already
// holds deletes the object and keeps its address.
void ClientGameObject::SetBehavior(Behavior* behavior)
{
    // The previous behaviour is owned here too, so it goes unless it is the same one.
    if (m_behavior.get() == behavior)
        return;
    m_behavior.reset(behavior);
    if (behavior != nullptr)
        behavior->SetOwner(this);
}

// Removes a locally controlled behaviour and returns true if it did. No replacement is made here,
// so the object is then without a behaviour until SetBehavior is called.
bool ClientGameObject::SwitchToNetworkBehavior()
{
    if (m_behavior == nullptr)
        return false;
    const bool local = m_behavior->IsLocallyControlled();
    if (local)
        m_behavior.reset();
    return local;
}

// Removes a behaviour that is not locally controlled. The result tells whether the behaviour was
// already local, so false covers both a removed behaviour and none at all.
bool ClientGameObject::SwitchToLocalBehavior()
{
    if (m_behavior == nullptr)
        return false;
    const bool local = m_behavior->IsLocallyControlled();
    if (!local)
        m_behavior.reset();
    return local;
}

// A destroyed object, or one whose auto-repair is inactive, has a text of its own under the key
// with a "d" added: class "terminal" gives "@terminal" when intact and "@terminald" otherwise.
// GetName leaves the state out.
std::u16string ClientGameObject::GetDisplayName()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return {};
    std::string key = std::string("@") + generic->GetClassName();
    if (generic->IsDestroyed() || generic->mAutoRepairInactive)
        key += 'd';
    return LookUpText(key);
}

std::u16string ClientGameObject::GetName()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr ? LookUpText(std::string("@") + generic->GetClassName()) : std::u16string();
}

const char* ClientGameObject::GetTypeName()
{
    GameObject* generic = GetGameObject();
    // Returns the word "null" and not a null pointer, so the result can be used as a string
    // without a test.
    return generic != nullptr ? generic->GetClassName() : "null";
}

const char* ClientGameObject::GetModelName()
{
    return GetTypeName();
}

// Accepts 0 to 2; other values give an empty text. The order of the keys must match the colours in
// GetEmpireColor, which uses the same index.
std::u16string ClientGameObject::GetEmpireDisplayName(int32_t empire)
{
    static const char* const kKeys[] = {"@RoduveZidozero", "@RerOdiradazuvad", "@ZuvaDoziduzizud"};
    if (empire < 0 || empire > 2)
        return {};
    return LookUpText(kKeys[empire]);
}

// An empire outside 0 to 2 gets white.
const char* ClientGameObject::GetEmpireColor(int32_t empire)
{
    static const char* const kColours[] = {"#DE4E4E", "#6572D6", "#92579E"};
    return empire >= 0 && empire <= 2 ? kColours[empire] : "#FFFFFF";
}

// The reference points into the generic object and follows its movement. Copy the value to keep it
// beyond that object's life.
const Vector3d& ClientGameObject::GetGenericPosition()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr ? generic->mPosition : kNoPosition;
}

void ClientGameObject::GetPosition(Vector3d& out)
{
    out = GetGenericPosition();
}

EulerAngles16 ClientGameObject::GetGameObjectAngles()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr ? generic->mOrientation : EulerAngles16{};
}

Vector3d ClientGameObject::GetGameObjectPosition()
{
    return GetGenericPosition();
}

Vector3d ClientGameObject::GetGameObjectVelocity()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr ? generic->mVelocity : Vector3d{};
}

// Asks GetVelocity, whereas GetGameObjectVelocity reads the generic object's field directly.
Vector3d ClientGameObject::GetMotionVector()
{
    Vector3d velocity;
    GetVelocity(velocity);
    return velocity;
}

Vector3d ClientGameObject::GetSphereOffset()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->mProperties != nullptr ? generic->mProperties->sphere_offset
                                                                 : Vector3d{};
}

bool ClientGameObject::HasLinkedObject()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->GetLinkedObject() != nullptr;
}

float ClientGameObject::GetRadius()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr ? generic->GetRadius() : 0.0f;
}

float ClientGameObject::GetHealth()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr ? generic->mHealth : 0.0f;
}

bool ClientGameObject::IsKindOf(int32_t kind)
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->IsKindOf(static_cast<GameObjectTypeId>(kind));
}

// Inside a container the container decides where the eye is, with this object passed as the
// occupant; otherwise the object's own head serves. Both paths return false, and the answer is in
// the two output parameters.
bool ClientGameObject::GetEyePoint(Vector3d& eye, EulerAngles16& angles)
{
    GameObject* generic = GetGameObject();
    if (ClientGameObject* container = GetParent()) {
        container->GetPassengerEyePoint(generic, eye, angles);
        return false;
    }
    GetHeadPosition(eye, angles);
    return false;
}

// The head is a fixed 1.6 above the generic position, whatever the object's size: z 10 gives 11.6.
void ClientGameObject::GetHeadPosition(Vector3d& position, EulerAngles16& angles)
{
    position = GetGenericPosition();
    position.z += kHeadHeight;
    angles = GetGameObjectAngles();
}

// Uses the occupant's own position and angles, not the container's. Only without an occupant does
// the container's own head position stand in.
void ClientGameObject::GetPassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles)
{
    if (occupant == nullptr) {
        GetHeadPosition(position, angles);
        return;
    }
    position = occupant->mPosition;
    position.z += kHeadHeight;
    angles = occupant->mOrientation;
}

void ClientGameObject::GetCenterPoint(Vector3d& position)
{
    position = GetGenericPosition();
    // Raises the point by half the radius: radius 2 at z 10 gives z 11.
    position.z += GetRadius() * 0.5f;
}

void ClientGameObject::GetViewLimits(GameObject*, int32_t& left, int32_t& right, int32_t& down, int32_t& up)
{
    left = right = down = up = kQuarterTurn;
}

void ClientGameObject::GetViewOffsets(GameObject*, int32_t& yaw, int32_t& pitch)
{
    yaw = pitch = 0;
}

InternedName ClientGameObject::GetSeatAnimationName(GameObject*)
{
    return InternedName("null");
}

const Vector3d* ClientGameObject::GetNameFloatPosition()
{
    static const Vector3d kAbove{0.0f, 0.0f, 2.0f};
    // The static is shared by every object, so the pointer stays valid but must not be freed.
    return &kAbove;
}

bool ClientGameObject::GetRenderOffset(Vector3d& offset)
{
    offset = {};
    return false;
}

void ClientGameObject::GetRestDamping(float& linear, float& angular)
{
    linear = angular = 0.03f;
}

// Null has three causes: no generic object, no generic parent, or a parent without a client
// object. HasParent can therefore be false for an object that does have a generic parent.
ClientGameObject* ClientGameObject::GetParent()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->mParent != nullptr ? generic->mParent->mClientObject : nullptr;
}

bool ClientGameObject::HasParent()
{
    return GetParent() != nullptr;
}

ClientGameObject* ClientGameObject::GetRootClientObject()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || generic->mParent == nullptr)
        return this;
    // The root may have no client object, so the result can be null here, while an object without
    // a parent returns itself.
    return generic->GetRootParent()->mClientObject;
}

bool ClientGameObject::IsInside(ClientGameObject* other)
{
    GameObject* generic = GetGameObject();
    GameObject* otherGeneric = other != nullptr ? other->GetGameObject() : nullptr;
    // The chain is followed through the generic objects, so containers without a client object in
    // between do not break it.
    return generic != nullptr && otherGeneric != nullptr && generic->IsInParentChain(otherGeneric);
}

void ClientGameObject::ShowTree()
{
    // An object that is never drawn ends the walk, and its children keep their present state.
    // HideTree has no such test and reaches the whole tree.
    if ((m_clientFlags & kFlagNeverDraw) != 0)
        return;
    SetClientFlags(kFlagDraw, true);
    if (GameObject* generic = GetGameObject())
        for (GameObject* child : generic->mChildren)
            if (child != nullptr && child->mClientObject != nullptr)
                child->mClientObject->ShowTree();
}

void ClientGameObject::HideTree()
{
    SetClientFlags(kFlagDraw, false);
    if (GameObject* generic = GetGameObject())
        for (GameObject* child : generic->mChildren)
            if (child != nullptr && child->mClientObject != nullptr)
                child->mClientObject->HideTree();
}

void ClientGameObject::ProcessAnims(float seconds)
{
    // The time stamp is renewed only when there are meshes to animate, but the children are
    // processed either way.
    if (m_meshes != nullptr) {
        StampTime();
        ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
        for (EngineHandle* sequence : *m_meshes)
            engine.ProcessAnims(sequence, seconds);
    }
    if (GameObject* generic = GetGameObject())
        for (GameObject* child : generic->mChildren)
            if (child != nullptr && child->mClientObject != nullptr)
                child->mClientObject->ProcessAnims(seconds);
}

void ClientGameObject::OnVisibilityChanged(bool visible)
{
    GameObject* generic = GetGameObject();
    // The cloak is refreshed at once only on becoming visible. The look flag below is set for both
    // directions and served by the next update.
    if (visible && generic != nullptr && generic->CanCloak())
        CloakEffectController::Get().RefreshCloak(*this);
    ClientGameObject* container = GetParent();
    // An object in a container whose client flags are not all clear does not request its own
    // refresh.
    if (container == nullptr || container->GetClientFlags() == 0)
        SetClientFlags(kFlagRefreshLook, true);
}

int32_t ClientGameObject::GetVisibleChildCount()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr ? generic->GetNumChildSlots() : 0;
}

void ClientGameObject::StopCloaking()
{
    GameObject* generic = GetGameObject();
    if (generic != nullptr && generic->IsCloaking())
        generic->StopCloaking();
}

bool ClientGameObject::IsNameVisible()
{
    return m_record != nullptr && m_record->HasClientFlag(ClientGameObjectProperties::kClientFlagNameVisible);
}

// Has no effect while connected. Offline it works only in training or with the debug flag set.
void ClientGameObject::ApplyOfflineDamage()
{
    ClientObjectHost& host = ClientObjectHost::Get();
    GameObject* generic = GetGameObject();
    if (generic == nullptr || host.IsConnected())
        return;
    if (!host.IsOfflineTraining() && (host.GetEngine().GetDebugFlags() & kDebugOfflineDamage) == 0)
        return;
    // Each call takes 50 and stops at zero: health 120 goes to 70, 20 and then 0.
    generic->SetHealth(std::max(0.0f, generic->mHealth - kOfflineDamage));
}
