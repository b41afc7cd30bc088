// The force field of a deployed vehicle (its engine sphere and dome effect) and the look of a map-placed
// vehicle repairing itself.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_engine/core/EngineAngle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleKind.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/EffectHardpointSet.h"

namespace {

// The dome's fades: out, in at once, and in slowly.
constexpr float kDomeFadeOut = 0.05f;
constexpr float kDomeFadeQuick = 0.01f;
constexpr float kDomeFadeIn = 1.5f;
// The damage effect stands free at the vehicle's place.
constexpr int32_t kForceFieldDamageEffectMode = 1;
// The health fractions at which the repairing vehicle sheds each smoke, and takes its look back.
constexpr float kSmoke3Gone = 0.15f;
constexpr float kSmoke2Gone = 0.3f;
constexpr float kRepairedLook = 0.5f;

} // namespace

// A destroyed vehicle takes the off branch even when asked to switch on, so a wreck loses its
// sphere. The drive flag records the last change, and a repeated request returns before the engine
// or the dome is touched.
void ClientVehicle::SetForceFieldSphere(bool on)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || GetVehicleKind() != kVehicleKindAms)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const bool destroyed = generic->IsDestroyed();
    const uint32_t key = generic->GetGuid();
    if (on && !destroyed) {
        if (HasDriveFlag(kDriveForceFieldOn))
            return;
        SetOwnDriveFlags(kDriveForceFieldOn, true);
        // A full engine list leaves the vehicle without a drawn dome; the flag stays set.
        engine.AddForceFieldSphere(key, generic->mPosition, kForceFieldRadius,
                                   (GetFlags() & kFlagDrawn) != 0);
        // The pack grows with the field to the field's radius. The off branch gives it back the
        // object's own radius, so the two branches must stay a pair.
        if (EngineHandle* pack = GetSpherePack()) {
            engine.SetSpherePackPos(pack, generic->mPosition);
            engine.SetSpherePackRadius(pack, kForceFieldRadius);
        }
    } else {
        // Destruction passes this test even without the flag, so the engine's entry under this key
        // is still removed.
        if (!HasDriveFlag(kDriveForceFieldOn) && !destroyed)
            return;
        SetOwnDriveFlags(kDriveForceFieldOn, false);
        engine.RemoveForceFieldSphere(key);
        if (EngineHandle* pack = GetSpherePack())
            engine.SetSpherePackRadius(pack, generic->GetRadius());
    }
    UpdateForceFieldEffect(!on, false);
}

// Works out from the current flags whether the dome shows, so call it after one of them changes.
// The checks on the active effect make a repeated call harmless: a running dome is not started
// again and a stopped one is not stopped twice.
void ClientVehicle::UpdateForceFieldEffect(bool hide, bool quick)
{
    GameObject* generic = GetGameObject();
    EffectHardpointSet* hardpoints = m_hardpoints.get();
    if (generic == nullptr || hardpoints == nullptr || GetVehicleKind() != kVehicleKindAms)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const uint32_t key = generic->GetGuid();
    // One reason is enough to hide the dome. The quick argument waives only the drawn test; a
    // jammed, destroyed, damaged or switched-off field stays hidden even then.
    const bool hidden = (generic->mFlags & GameObject::kFlagJammed) != 0 || generic->IsDestroyed() ||
                        HasDriveFlag(kDriveForceFieldDamage) || !HasDriveFlag(kDriveForceFieldOn) || hide ||
                        ((GetFlags() & kFlagDrawn) == 0 && !quick);
    // The dome is the hardpoint kind that the cloak's member names.
    if (hidden) {
        // The sphere is only made invisible and keeps its place in the engine's list, so it can
        // return without being added again.
        engine.SetForceFieldSphereVisible(key, false);
        if (hardpoints->IsEffectActive(EffectHardpointSet::kCloak))
            hardpoints->StopEffect(EffectHardpointSet::kCloak, kDomeFadeOut);
        return;
    }
    engine.SetForceFieldSphereVisible(key, true);
    if (!hardpoints->IsEffectActive(EffectHardpointSet::kCloak))
        hardpoints->StartEffect(EffectHardpointSet::kCloak, quick ? kDomeFadeQuick : kDomeFadeIn);
}

void ClientVehicle::CreateForceFieldDamageEffect()
{
    // A living damage effect blocks a second one, while a handle whose effect has ended is simply
    // replaced. A definition that names "null" has no such effect.
    GameObject* generic = GetGameObject();
    if (generic == nullptr || ClientObjectHost::Get().GetEngine().IsEffectAlive(m_forceFieldDamageEffect) ||
        m_definition == nullptr ||
        m_definition->force_field_damage_effect == InternedName("null"))
        return;
    const EngineAngles angles{generic->mOrientation.x, generic->mOrientation.y, generic->mOrientation.z};
    m_forceFieldDamageEffect =
        ClientObjectHost::Get().GetEngine().CreateEffect(m_definition->force_field_damage_effect,
                                                         &generic->mPosition, &angles, nullptr, 0,
                                                         kForceFieldDamageEffectMode);
}

void ClientVehicle::TerminateForceFieldDamage()
{
    // The handle is cleared with the effect, which also keeps UpdateForceFieldDamage from ending
    // it again on the next frame. The damage flag falls even when there was no effect.
    if (m_forceFieldDamageEffect != nullptr) {
        ClientObjectHost::Get().GetEngine().TerminateEffect(m_forceFieldDamageEffect);
        m_forceFieldDamageEffect = nullptr;
    }
    SetOwnDriveFlags(kDriveForceFieldDamage, false);
}

void ClientVehicle::UpdateForceFieldDamage(float seconds)
{
    // The flag lives only as long as this time: set without a positive time, it is cleared on the
    // next update.
    m_forceFieldDamageTime -= seconds;
    if (m_forceFieldDamageTime <= 0.0f) {
        m_forceFieldDamageTime = 0.0f;
        SetOwnDriveFlags(kDriveForceFieldDamage, false);
    }
    // While the jammed flag holds, the effect outlasts its time. Once both flags are down it ends,
    // and the dome is judged anew, coming back with the slow fade.
    if (m_forceFieldDamageEffect != nullptr && !HasDriveFlag(kDriveForceFieldDamage) &&
        !HasDriveFlag(kDriveForceFieldJammed)) {
        TerminateForceFieldDamage();
        UpdateForceFieldEffect(false, false);
    }
}

void ClientVehicle::OnVisibilityChanged(bool visible)
{
    ClientGameObject::OnVisibilityChanged(visible);
    // Coming into view the vehicle has not been drawn yet this frame: the dome shows at once.
    UpdateForceFieldEffect(!visible, visible);
}

void ClientVehicle::ApplyRepairLook(float fraction)
{
    if (GetVehicleKind() != kVehicleKindMannedTurret)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* package = GetEffectPackage(0);
    const auto stop = [&](const char* key) {
        if (package != nullptr)
            engine.FadeOutKey(package, InternedName(key), 0.0f);
    };
    if (fraction >= kSmoke3Gone)
        stop("smoke3");
    if (fraction >= kSmoke2Gone)
        stop("smoke2");
    if (fraction < kRepairedLook)
        return;
    const InternedName normal("normal");
    if (EngineHandle* mesh = GetMeshSequence(0))
        engine.SetSwapPackage(mesh, normal, nullptr);
    // Mounted weapons are objects with meshes of their own, so the swap on the vehicle's mesh does
    // not reach them.
    if (Vehicle* vehicle = GetVehicle()) {
        for (WeaponMountPoint* point : vehicle->mWeaponMountPoints) {
            GameObject* weapon = point != nullptr ? point->mWeapon : nullptr;
            if (weapon != nullptr && weapon->mClientObject != nullptr)
                if (EngineHandle* mesh = weapon->mClientObject->GetMeshSequence(0))
                    engine.SetSwapPackage(mesh, normal, nullptr);
        }
    }
    stop("smoke1");
}
