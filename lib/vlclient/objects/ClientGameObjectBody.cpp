// The client object's body in the engine and the physics: its pose kept in step with the generic object, its
// sphere pack, mesh sequences and effect packages, and its physics instance.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Proximity.h"
#include "physics/Physics.h"
#include "physics/PhysicsFactory.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <string>

namespace {

// The empty name, which definitions leave where no key set one, names nothing, as "null" does.
bool IsUnnamed(InternedName name)
{
    return name.Text()[0] == '\0' || name == InternedName("null");
}

// Only the z angle takes the yaw offset; x and y pass through unchanged.
EngineAngles ToEngineAngles(const EulerAngles16& angles, int32_t yawOffset)
{
    return EngineAngles{angles.x, angles.y, angles.z + yawOffset};
}

// True until the generic object's state is complete (its create record is still being read).
bool IsBeingPlaced(const GameObject& generic)
{
    return (generic.mFlags & GameObject::kFlagStateReceived) == 0;
}

} // namespace

// Turns the definition's help offset with the object and rebases it from the sphere centre to
// mPosition. With the sphere centre at (10, 0, 0), mPosition at (10, 0, -1) and LocalToWorld
// giving (12, 0, 0), the result is (12, 0, -1). SyncPosition calls this again on each sync, so the
// hint effect follows both moves and turns up to that moment.
Vector3d ClientGameObject::HintPoint(const GameObject& generic) const
{
    const GameObjectProperties* properties = generic.mProperties;
    if (properties == nullptr)
        return generic.mPosition;
    const Vector3d offset{properties->xp_help_xoffset, properties->xp_help_yoffset,
                          properties->xp_help_zoffset};
    Vector3d turned;
    generic.LocalToWorld(offset, turned);
    return turned - generic.GetSphereCenter() + generic.mPosition;
}

// A jump, not a motion: the generic object takes the position first, then a live body is warped to
// the same point and its velocity zeroed, so that it does not carry its old speed on from there.
void ClientGameObject::MoveTo(const Vector3d& position)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    generic->SetPosition(position);
    if (m_physics != nullptr) {
        m_physics->WarpToPosition(position);
        m_physics->SetVelocityVector({});
    }
}

// Pushes the generic object's position out to whatever this object currently has: sphere pack,
// body, mesh sequences and hint effect. Each of them is optional, so this may run before they are
// made or after they are gone. The generic object's position is the source and is not written
// here.
void ClientGameObject::SyncPosition()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    const Vector3d& position = generic->mPosition;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (m_spherePack != nullptr)
        engine.SetSpherePackPos(m_spherePack, position);
    if (m_physics != nullptr) {
        m_physics->SetPosition(position);
        // Until its state is complete the object is being placed: its body, made where the object stood
        // before, goes there at once (the hold that follows the object only pulled it part of the way).
        if (IsBeingPlaced(*generic))
            m_physics->WarpToPosition(position);
    }
    // An attached sequence refuses bone 0: it keeps its parent's placement.
    if (m_meshes != nullptr)
        for (EngineHandle* sequence : *m_meshes)
            engine.SetPos(sequence, 0, position);
    if (m_hintEffect != nullptr)
        engine.SetEffectPosition(m_hintEffect, HintPoint(*generic));
    // The circle effect is ended by a sync instead of being moved along. Clearing the handle keeps
    // EndMarkerEffects or the next sync from terminating it a second time.
    if (m_circleEffect != nullptr) {
        engine.TerminateEffect(m_circleEffect);
        m_circleEffect = nullptr;
    }
}

// The body gets the generic object's orientation as it is, while the mesh sequences get it with
// m_yawOffset added. The two therefore differ in yaw whenever the offset is not zero.
void ClientGameObject::SyncOrientation()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    if (m_physics != nullptr) {
        m_physics->SetOrientation(generic->mOrientation);
        if (IsBeingPlaced(*generic))
            m_physics->WarpToOrientation(generic->mOrientation);
    }
    if (m_meshes == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const EngineAngles angles = ToEngineAngles(generic->mOrientation, m_yawOffset);
    for (EngineHandle* sequence : *m_meshes)
        engine.SetRot(sequence, 0, angles);
}

// Moves the generic object while the body is hidden: m_physics is null for the length of the call,
// so a SyncPosition that runs within it leaves the body alone. Nothing reached from the call may
// create a body, because CreatePhysics would see none and the restore below would overwrite the
// new pointer.
void ClientGameObject::SetPositionNoPhysics(const Vector3d& position)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    Physics* physics = m_physics;
    m_physics = nullptr;
    generic->SetPosition(position);
    m_physics = physics;
}

// Works like SetPositionNoPhysics, with SyncOrientation as the step that finds no body. The same
// rule holds: no body may be created before the pointer is put back.
void ClientGameObject::SetOrientationNoPhysics(const EulerAngles16& angles)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    Physics* physics = m_physics;
    m_physics = nullptr;
    generic->SetOrientation(angles);
    m_physics = physics;
}

// Stores the pack and sets it up from the generic object's type and empire. NotifyObjectChanged
// calls it again with the same pack after an empire change, so it must stay repeatable. A null
// pack just clears the pointer.
void ClientGameObject::SetSpherePack(EngineHandle* spherePack)
{
    m_spherePack = spherePack;
    GameObject* generic = GetGameObject();
    if (spherePack == nullptr || generic == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Projectiles, buildings and spawn points are never hit by rays nor placed in portal regions.
    const bool plain = !generic->IsKindOf(kGameObjectTypeProjectile) &&
                       !generic->IsKindOf(kGameObjectTypeBuilding) &&
                       !generic->IsKindOf(kGameObjectTypeSpawnPoint);
    // An object with engine mesh state is kept out of ray tests as well, but it keeps its place in
    // the portal regions.
    engine.SetSpherePackRaytrace(spherePack, plain && !HasEngineMeshState());
    engine.SetSpherePackPortalState(spherePack, plain);
    const bool ambient = m_record != nullptr && !IsUnnamed(m_record->ambient_sound);
    RegisterProximity(spherePack, generic->mTypeCode, generic->mEmpire, InternedName(generic->GetClassName()),
                      ambient, this);
    // The pack has no link to the meshes yet, so the first sequence is handed to it here.
    OnMeshSequencesChanged();
}

int32_t ClientGameObject::ProximityNotify(int32_t, int32_t, const SpherePackContext*)
{
    return 0;
}

// Passes on only gained and lost contacts, with the first message word as ProximityNotify's second
// argument. Other kinds are dropped, and so is ProximityNotify's return value.
void ClientGameObject::OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                                           const int32_t (&words)[kWordCount])
{
    if (kind == kProximityContactGained || kind == kProximityContactLost)
        ProximityNotify(kind, words[0], context);
}

// An object without a sphere pack counts as outside, since there is nothing to ask the engine
// about.
bool ClientGameObject::IsOutside()
{
    return m_spherePack == nullptr || ClientObjectHost::Get().GetEngine().IsOutside(m_spherePack);
}

// A missing list and an index out of range both give null, so callers such as CreatePhysics can
// ask for sequence 0 before there is a mesh.
EngineHandle* ClientGameObject::GetMeshSequence(int index)
{
    if (m_meshes == nullptr || index < 0 || static_cast<size_t>(index) >= m_meshes->size())
        return nullptr;
    return (*m_meshes)[static_cast<size_t>(index)];
}

EngineHandle* ClientGameObject::GetEffectPackage(int index)
{
    if (m_effectPackages == nullptr || index < 0 || static_cast<size_t>(index) >= m_effectPackages->size())
        return nullptr;
    return (*m_effectPackages)[static_cast<size_t>(index)];
}

// Has to run after the first mesh sequence changes, or the sphere pack keeps the old one. With no
// meshes left it passes null on.
void ClientGameObject::OnMeshSequencesChanged()
{
    if (m_spherePack != nullptr)
        ClientObjectHost::Get().GetEngine().SetSpherePackMeshSequence(m_spherePack, GetMeshSequence(0));
}

void ClientGameObject::DetachFromParent()
{
    if (m_meshes == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (EngineHandle* sequence : *m_meshes)
        engine.DetachSequence(sequence);
}

bool ClientGameObject::HasPhysics()
{
    return m_record != nullptr && m_record->HasClientFlag(ClientGameObjectProperties::kClientFlagUsesPhysics);
}

// The answer depends on whether the generic object is destroyed at the time of the call. An
// existing body keeps the template it was made from: CreatePhysics does nothing while there is
// one, so a change of template takes ReleasePhysics first and CreatePhysics after it.
InternedName ClientGameObject::GetPhysicsTemplateName()
{
    if (m_record == nullptr)
        return InternedName("null");
    GameObject* generic = GetGameObject();
    const InternedName name = m_record->GetPhysicsModel(generic != nullptr && generic->IsDestroyed());
    return IsUnnamed(name) ? InternedName("null") : name;
}

// A destroyed template equal to the normal one does not count as a wreck template.
bool ClientGameObject::HasWreckPhysicsTemplate()
{
    return m_record != nullptr && !IsUnnamed(m_record->destroyedphysics) &&
           !(m_record->destroyedphysics == m_record->physics);
}

std::vector<InternedName> ClientGameObject::GetSecondaryPhysicsAggregateNames()
{
    return m_record != nullptr ? m_record->secondary_physics_aggregate_names : std::vector<InternedName>();
}

// Makes the body once, and only for definitions with the physics flag. It starts with m_velocity,
// which ReleasePhysics saved from the previous body, so releasing and creating again keeps the
// object's speed.
void ClientGameObject::CreatePhysics()
{
    if (!HasPhysics() || m_physics != nullptr)
        return;
    if (PhysicsFactory* factory = ClientObjectHost::Get().GetPhysicsFactory()) {
        std::vector<std::string> parts;
        for (InternedName name : GetSecondaryPhysicsAggregateNames())
            parts.emplace_back(name.Text());
        m_physics = factory->CreatePhysics(GetMeshSequence(0), GetPhysicsTemplateName().Text(), parts);
    }
    if (m_physics != nullptr) {
        m_physics->SetGameObject(this);
        m_physics->SetVelocityVector(m_velocity);
    }
    // This runs even when there was no factory or it returned no body, so an implementation has to
    // cope with a null m_physics. The pointer is tested again below for the same reason.
    OnPhysicsCreated();
    // A half-opaque object is a ghost of itself: its new body stays out of the simulation.
    if (m_physics != nullptr && (m_clientFlags & kFlagHalfOpacity) != 0)
        m_physics->Deactivate();
}

// The velocity is read while the body still exists, and m_physics is cleared before the factory
// gets the body back, so code reached from the release finds no body in use. The saved velocity
// then serves GetVelocity and the next CreatePhysics.
void ClientGameObject::ReleasePhysics()
{
    if (m_physics == nullptr)
        return;
    Vector3d velocity;
    m_physics->GetVelocityVector(velocity);
    Physics* physics = m_physics;
    m_physics = nullptr;
    if (PhysicsFactory* factory = ClientObjectHost::Get().GetPhysicsFactory())
        factory->ReleasePhysics(physics);
    m_velocity = velocity;
}

// While there is a body its own velocity counts; m_velocity may be stale then, as after MoveTo,
// which stops only the body.
void ClientGameObject::GetVelocity(Vector3d& out)
{
    if (m_physics != nullptr)
        m_physics->GetVelocityVector(out);
    else
        out = m_velocity;
}

void ClientGameObject::SetVelocity(const Vector3d& velocity)
{
    if (m_physics != nullptr)
        m_physics->SetVelocityVector(velocity);
    m_velocity = velocity;
}

// When terrain is asked for but no terrain map exists, this falls through to the physics query,
// which needs a body. The normal from that query is discarded.
float ClientGameObject::GetGroundHeight(const Vector3d& position, bool useTerrain)
{
    if (useTerrain)
        if (TerrainMap* terrain = ClientObjectHost::Get().GetTerrainMap())
            return terrain->GetHeightAt(position.x, position.y);
    Vector3d normal;
    return GetGroundHeightAndNormal(position, normal, 0);
}

// Returns 0 without a body or a factory, and leaves the normal untouched then. A factory answer of
// -1 also becomes 0, while 12.5 comes back as 12.5. Callers cannot tell a missing answer from
// ground at height 0.
float ClientGameObject::GetGroundHeightAndNormal(const Vector3d& position, Vector3d& normal, int32_t mode)
{
    PhysicsFactory* factory = ClientObjectHost::Get().GetPhysicsFactory();
    if (m_physics == nullptr || factory == nullptr)
        return 0.0f;
    // The factory keeps the query's last point and mode and runs it again only on a move or a new mode.
    const float height = factory->QueryGround(position, normal, mode);
    constexpr float kNoGroundQuery = -1.0f;
    return height == kNoGroundQuery ? 0.0f : height;
}

// An object without a body is not at rest: the answer is false, not true.
bool ClientGameObject::IsPhysicsAtRest()
{
    return m_physics != nullptr && !m_physics->IsEnabled();
}

void ClientGameObject::SetTrainingMode(int32_t mode)
{
    if (m_generic != nullptr)
        m_generic->SetTrainingMode(mode);
}
