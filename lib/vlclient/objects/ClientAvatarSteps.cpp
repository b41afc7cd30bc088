// The client avatar's physics hooks, its seat input and the release of what it owns;
// and the steps that its update, drawing and loops run for the avatar's reactions, seats and view.
#include "vlclient/objects/ClientAvatar.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "physics/Physics.h"
#include "utils/AsciiCase.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

namespace {

constexpr int32_t kSpecialBailIdle = 144;
// The steepest ground the feet stand on (angle units, 16384 a turn): 45 degrees.
constexpr int32_t kFeetLandingSlope = 2048;
// The events a pending use target is watched for: destroyed and being deleted.
constexpr int32_t kDestroyedEvent = 13;
constexpr int32_t kDeletedEvent = 22;

} // namespace

void ClientAvatar::ReleaseAnimationSystems()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (EngineHandle** system : {&m_animationSystem, &m_seatAnimationSystem}) {
        if (*system != nullptr)
            engine.ReleaseAnimationSystem(*system);
        *system = nullptr;
    }
}

void ClientAvatar::ReleaseSecondaryAnimations()
{
    if (m_seatAnimationSystem != nullptr)
        ClientObjectHost::Get().GetEngine().ReleaseAnimationSystem(m_seatAnimationSystem);
    m_seatAnimationSystem = nullptr;
}

void ClientAvatar::StopObserving(GameObject* object)
{
    if (GameObjectManager* manager = GameObjectManager::Instance()) {
        manager->StopObservingObject(this, object, kDeletedEvent);
        manager->StopObservingObject(this, object, kDestroyedEvent);
    }
}

void ClientAvatar::StopLoops()
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    auto stop = [audio](uint32_t& sound) {
        if (sound != 0 && audio != nullptr)
            audio->Stop3D(sound);
        sound = 0;
    };
    for (auto& [type, loop] : m_implantLoops)
        stop(loop.sound);
    m_implantLoops.clear();
    m_implantLoopMask = 0;
    stop(m_ambientLoopSound);
    stop(m_abilityLoopSound);
    SetEffectFlag(AvatarFlags::kEffectAbilityLoop, false);
    stop(m_pantingLoopSound);
    stop(m_kineticDampenerLoop);
    SetEffectFlag(AvatarFlags::kEffectBailIdleLoop, false);
}

void ClientAvatar::OnMoveInput(Joystick& joystick)
{
    if (!HasParent() || HasControlFlag(AvatarFlags::kControlBusy))
        return;
    if (ClientGameObject* vehicle = GetParent())
        vehicle->OnOccupantMoveInput(joystick, this);
}

void ClientAvatar::ResetContacts()
{
    ClientGameObject::ResetContacts();
}

void ClientAvatar::OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& /*velocity*/,
                             const Vector3d& scale, const Vector3d& point, uint32_t material)
{
    if (modelName == nullptr || !AsciiEqualsNoCase(modelName, "feet"))
        return;
    // The contact reports the surface type of the ground material touched; the footsteps sound by it.
    m_groundSurfaceType = material;
    ClientGameObject::OnContact(impulse, scale, point, true);
    m_feetBoneCallback = modelName;
}

void ClientAvatar::OnContactWith(PhysicsOwner* /*other*/, const Vector3d& impulse, const Vector3d& velocity,
                                 const Vector3d& point, int /*ownMaterial*/, int /*otherMaterial*/,
                                 const char*& /*ownPartName*/, const char*& /*otherPartName*/)
{
    ClientGameObject::OnContact(impulse, velocity, point, false);
}

void ClientAvatar::ProcessContacts(int /*count*/, int /*step*/)
{
    if (!ClientGameObject::ProcessContacts())
        return;
    // The feet on ground no steeper than 45 degrees: the soldier stands (a jump has landed). Without this a
    // soldier would count as airborne for good, and could neither jump nor crouch.
    CheckLanding(GetContactGroup(true).direction, kFeetLandingSlope);
    if (m_bailLandingState != 0)
        OnLanded();
    else if (m_specialState == kSpecialBailIdle)
        m_bailLandingState = 1;
}

void ClientAvatar::OnPhysicsCreated()
{
    Physics* physics = GetPhysics();
    if (physics == nullptr)
        return;
    m_headJoint = physics->FindModelById(InternedName("headjoint"));
    if (m_headJoint != nullptr)
        physics->GetModelAttachmentPosition(m_headJoint, m_headJointPosition);
    m_rootModel = physics->FindModelById(InternedName("root"));
}

// A dead soldier, one on a building's path and a seated one keep their body out of the world (a seat
// carries him; a path moves him itself); otherwise the body is taken up again where the soldier stands.
void ClientAvatar::UpdatePhysicsActivity()
{
    Physics* physics = GetPhysics();
    Avatar* avatar = GetAvatar();
    if (physics == nullptr || avatar == nullptr)
        return;
    const bool held = avatar->IsDestroyed() || avatar->mPathIndex != -1 || HasParent();
    if (held) {
        if (physics->IsSimulationAllowed()) {
            physics->DeactivateIfActive();
            physics->SetSimulationAllowed(false);
        }
    } else if (!physics->IsSimulationAllowed()) {
        physics->SetSimulationAllowed(true);
        physics->Activate();
    }
}

void ClientAvatar::UpdateFeet()
{
    Physics* physics = GetPhysics();
    GameObject* generic = GetGameObject();
    if (physics == nullptr || generic == nullptr || !physics->IsActive())
        return;
    // Out only on the way down: at the take-off they would stand in the ground he leaves.
    Vector3d velocity;
    GetVelocity(velocity);
    if ((generic->mFlags & GameObject::kFlagAnchored) != 0 && velocity.z < 0.0f && !HasParent())
        physics->EnableFeet();
    else
        physics->DisableFeet();
}

// The per-frame targeting rule is off: no ammunition definition carries the flag that asks for it, and the
// tracked target the game sets (VorlaneGame::SetTrackedTarget) drives the targeting state instead, which this
// rule, run with "no", would clear every frame.
void ClientAvatar::SetTargeting(bool /*targeting*/)
{
}
bool ClientAvatar::HeldAmmunitionTargets()
{
    return false;
}
