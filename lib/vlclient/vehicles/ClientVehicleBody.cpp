// The client vehicle's body: wheel records and seat bones when its meshes are made, the wheels' physics, the
// animation system and effect components, the empire skins and owner decal, and the rebuild after
// destruction.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientWeaponMountPointProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "physics/Physics.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlclient/vehicles/DamageEffectSet.h"
#include "vlclient/vehicles/EffectHardpointSet.h"

#include <cstring>
#include <new>

namespace {

// The empty name, which definitions leave where no key set one, names nothing, as "null" does (the default
// name's "null" is not the interned one, so the text decides).
bool IsUnnamed(InternedName name)
{
    return name.Text()[0] == '\0' || std::strcmp(name.Text(), "null") == 0;
}

// Stores the bone index at the position of the list, growing it as needed.
void StoreBone(std::vector<int32_t>& list, size_t position, int32_t bone)
{
    // The gap is filled with 0, so a position whose name was unnamed or not found reads as 0 and
    // the list keeps step with the names. Names a, null and c with the bones 5 and 9 give 5, 0, 9.
    // Unfound names at the end leave the list shorter than the names, so a reader must check its
    // size.
    if (list.size() <= position)
        list.resize(position + 1, 0);
    list[position] = bone;
}

// The bones of a list of names in the mesh (only those the engine finds, index above 0).
void StoreBones(ClientObjectEngine& engine, EngineHandle* mesh, const std::vector<InternedName>& names,
                std::vector<int32_t>& list)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (IsUnnamed(names[i]))
            continue;
        const int32_t bone = engine.GetBoneIndex(mesh, names[i]);
        if (bone > 0)
            StoreBone(list, i, bone);
    }
}

// The client objects of the weapons mounted on the vehicle.
template <typename Visit> void ForEachMountedWeapon(Vehicle* vehicle, Visit&& visit)
{
    if (vehicle == nullptr)
        return;
    for (WeaponMountPoint* point : vehicle->mWeaponMountPoints)
        if (point != nullptr && point->mWeapon != nullptr && point->mWeapon->mClientObject != nullptr)
            visit(*point->mWeapon->mClientObject);
}

// Picks the skin package of the vehicle or its wreck. No health left outweighs the empire; empires
// 0 and 2 have their own package, and any other value, 1 included, falls to "nc".
const char* SwapPackageOf(const GameObject& generic)
{
    if (generic.mHealth <= 0.0f)
        return "gen";
    switch (generic.mEmpire) {
    case 0:
        return "tr";
    case 2:
        return "vs";
    default:
        return "nc";
    }
}

} // namespace

// Gives the class that both the wheels and the inertia factors are read from, so that the two
// agree. The wreck class is used for a destroyed vehicle that has one; the result can be null,
// which callers check.
const ClientVehicleProperties* ClientVehicle::WheelSource()
{
    GameObject* generic = GetGameObject();
    if (generic != nullptr && generic->IsDestroyed() && m_wreckDefinition != nullptr)
        return m_wreckDefinition;
    return m_definition;
}

// When this returns false, scale is left as the caller passed it.
bool ClientVehicle::GetVehicleInertiaScale(Vector3d& scale)
{
    // A wreck's body is made from its wreck class when it has one.
    const ClientVehicleProperties* definition = WheelSource();
    if (definition == nullptr)
        return false;
    scale = definition->aggregateinertiafactors;
    return true;
}

// Bone indices hold for one mesh, so they are looked up again in the first mesh whenever the
// meshes change. Without a mesh the lookups are skipped, but the wheels are still made anew.
void ClientVehicle::OnMeshSequencesChanged()
{
    ClientGameObject::OnMeshSequencesChanged();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (EngineHandle* mesh = GetMeshSequence(0)) {
        if (m_definition != nullptr && !IsUnnamed(m_definition->steeringwheelbone))
            m_steeringWheelBone = engine.GetBoneIndex(mesh, m_definition->steeringwheelbone);
        if (Vehicle* vehicle = GetVehicle()) {
            for (WeaponMountPoint* point : vehicle->mWeaponMountPoints) {
                // A mount point without a turret record, or whose properties are not the client
                // kind, has no bones to look up and is passed over.
                ClientSeatTurretRecord* record = ClientSeatTurretRecord::Of(point);
                const auto* mount =
                    record != nullptr
                        ? dynamic_cast<const ClientWeaponMountPointProperties*>(point->GetProperties())
                        : nullptr;
                if (mount == nullptr)
                    continue;
                StoreBones(engine, mesh, mount->yawbone, record->yawBones);
                StoreBones(engine, mesh, mount->pitchbone, record->pitchBones);
                StoreBones(engine, mesh, mount->AttachBones, record->attachBones);
                if (!IsUnnamed(mount->elevatebone))
                    record->elevateBone = engine.GetBoneIndex(mesh, mount->elevatebone);
            }
        }
    }
    // The list is made anew each time (a rebuild calls this for the old body and the new, the sphere pack's
    // binding once more), and wheels made while the physics instance exists take it at once.
    DeleteWheels();
    // Null entries are left out, so a wheel's place in m_wheels can differ from its place in the
    // definition. The wheel is handed a raw pointer; the properties stay owned by the definition.
    if (const ClientVehicleProperties* source = WheelSource())
        for (const std::unique_ptr<ClientWheelProperties>& wheel : source->wheels)
            if (wheel != nullptr)
                m_wheels.push_back(std::make_unique<ClientWheel>(wheel.get()));
    // Without physics yet, the binding waits for OnPhysicsCreated.
    if (GetPhysics() != nullptr)
        BindWheels();
}

// Both callers make sure that a physics instance exists first. The two calls cover either order of
// events: wheels made before the physics, or physics made before the wheels.
void ClientVehicle::BindWheels()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const InternedName templateName = GetPhysicsTemplateName();
    for (const std::unique_ptr<ClientWheel>& wheel : m_wheels)
        wheel->BindPhysics(GetPhysics(), templateName.Text(), engine, GetMeshSequence(0));
}

void ClientVehicle::OnPhysicsCreated()
{
    Physics* physics = GetPhysics();
    if (physics == nullptr)
        return;
    BindWheels();
    // Looked up only while null. StopCloaking clears the pointer before it releases the physics,
    // which is what makes the next instance's root be found here.
    if (m_rootBody == nullptr)
        m_rootBody = physics->FindModelById(InternedName("root"));
    // A training mission keeps its vehicles in the simulation wherever they are.
    if (ClientObjectHost::Get().IsTrainingMode())
        physics->SetReleaseMark(false);
}

// Builds what hangs on the first mesh and does nothing without one. The animation system is kept
// across calls, while the effect packages and the sets made from them are released and made again.
void ClientVehicle::CreateEffects()
{
    EngineHandle* mesh = GetMeshSequence(0);
    if (mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    GameObject* generic = GetGameObject();
    // A missing definition counts as one that allows animations. The null test keeps a second call
    // from replacing a system that is still held.
    if ((m_definition == nullptr || !m_definition->noanims) && m_animationSystem == nullptr &&
        generic != nullptr)
        m_animationSystem = engine.CreateAnimationSystem(mesh, InternedName(generic->GetClassName()));
    // The sets were built on a package, so they go before the packages do.
    ReleaseEffectSets();
    ReleaseEffectPackages();
    if (GetEffectPackage(0) == nullptr)
        CreateEffectPackages();
    EngineHandle* package = GetEffectPackage(0);
    if (package == nullptr || m_hardpoints != nullptr || m_damageEffects != nullptr)
        return;
    // With nothrow a failed allocation gives null instead of an exception, and the vehicle goes on
    // without the set; hence the test before the effect is started.
    m_hardpoints.reset(new (std::nothrow) EffectHardpointSet(package));
    if (m_hardpoints != nullptr)
        m_hardpoints->StartEffect(EffectHardpointSet::kGlow, kHardpointFade);
    // These indices belong to the package just made and have to be looked up again whenever it is
    // replaced.
    m_markerEffects = {engine.GetEffectIndex(package, InternedName("trunk")),
                       engine.GetEffectIndex(package, InternedName("trunknoentry"))};
    m_damageEffects.reset(new (std::nothrow) DamageEffectSet(package));
}

// Dresses the meshes in the package for the present health and empire, then sets the owner's
// decal. It has to run again after any of these change, as nothing here watches them.
void ClientVehicle::ApplySkins()
{
    GameObject* generic = GetGameObject();
    std::vector<EngineHandle*>* meshes = GetMeshList();
    if (generic == nullptr || meshes == nullptr || GetMeshSequence(0) == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const InternedName package(SwapPackageOf(*generic));
    for (EngineHandle* mesh : *meshes)
        engine.SetSwapPackage(mesh, package, nullptr);

    InternedName decal("");
    Vehicle* vehicle = GetVehicle();
    GameObject* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (owner != nullptr && owner->mClientObject != nullptr)
        decal = owner->mClientObject->GetOutfitDecalName();
    for (EngineHandle* mesh : *meshes) {
        // The material is swapped before it is shown, so it does not appear with an earlier decal.
        // The other branch hides it, since the mesh may still show the decal of a previous owner.
        if (!IsUnnamed(decal)) {
            engine.SwapMaterial(mesh, "decal", decal.Text(), nullptr);
            engine.ShowMaterial(mesh, "decal", 0);
        } else {
            engine.HideMaterial(mesh, "decal", 0);
        }
    }
}

// Without engine mesh state the old body is taken down and a new one made. With it, a manned
// turret keeps its meshes and has them, and its weapons' first meshes, swapped to the "des"
// package. Any other vehicle goes straight to the last steps, which both ways share.
void ClientVehicle::StopCloaking()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    GameObject* generic = GetGameObject();
    Vehicle* vehicle = GetVehicle();
    if (!HasEngineMeshState()) {
        // The system was created for the old mesh, so it is released before the meshes are
        // replaced. The null pointer lets CreateEffects make a new one.
        if (m_animationSystem != nullptr) {
            engine.ReleaseAnimationSystem(m_animationSystem);
            m_animationSystem = nullptr;
        }
        ForEachMountedWeapon(vehicle, [](ClientGameObject& weapon) { weapon.StopCloaking(); });
        // The index belongs to the old mesh; 0 stands until OnMeshSequencesChanged looks the bone
        // up again.
        m_steeringWheelBone = 0;
        ClientGameObject::StopCloaking();
        ReleaseEffectSets();
        ReleaseEffectPackages();
        DeleteWheels();
        InitializeMeshSequence();
        CreateEffectPackages();
        EngineHandle* package = GetEffectPackage(0);
        // The old set went with ReleaseEffectSets above, so without this one the explosion at the
        // end would have nothing to start on. It is made once the object's state has been received
        // and a package exists.
        if (generic != nullptr && (generic->mFlags & GameObject::kFlagStateReceived) != 0 &&
            package != nullptr)
            m_hardpoints.reset(new (std::nothrow) EffectHardpointSet(package));
        // The root was found in the physics instance about to be released, so the pointer is
        // dropped first.
        m_rootBody = nullptr;
        ReleasePhysics();
    } else if (GetVehicleKind() == kVehicleKindMannedTurret) {
        const InternedName wreck("des");
        if (EngineHandle* mesh = GetMeshSequence(0))
            engine.SetSwapPackage(mesh, wreck, nullptr);
        if (EngineHandle* package = GetEffectPackage(0))
            for (const char* smoke : {"smoke3", "smoke2", "smoke1"})
                engine.TriggerEffect(package, InternedName(smoke));
        ForEachMountedWeapon(vehicle, [&](ClientGameObject& weapon) {
            if (EngineHandle* mesh = weapon.GetMeshSequence(0))
                engine.SetSwapPackage(mesh, wreck, nullptr);
        });
    }
    m_stateFlags |= kStateZoneMarkersRefresh;
    if (m_hardpoints != nullptr)
        m_hardpoints->StartEffect(EffectHardpointSet::kExplosion, kHardpointFade);
}
