// The client vehicle's deploy rig: its joints, terminal, spawn doors and child-mesh rotators stepped toward
// the deployed pose or back, the change finished locally when every part has arrived, the poses put on the
// bones, and the deploy state's local side.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_engine/core/EngineAngle.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Degrees in the child's class become angle units by this.
constexpr double kRotatorUnitsPerDegree = 45.51111111111111;

// The step of an integer part this frame: its rate over the seconds, rounded, as a distance.
int32_t RigStep(float seconds, float rate)
{
    // The absolute value makes the sign of the rate irrelevant, since the target decides the
    // direction. For example, 0.05 seconds at 455 units a second is 22.75, a step of 23.
    return std::abs(static_cast<int32_t>(std::lround(seconds * rate)));
}

// The value moved by at most step toward the target, stopping there.
float RigStepToward(float value, float target, float step)
{
    // The clamp returns the target itself, not a value close to it, which is what lets
    // StepDeployRig compare the floats with ==.
    if (value < target)
        return std::fmin(value + step, target);
    if (value > target)
        return std::fmax(value - step, target);
    return value;
}

// A raw class key, or null when the class does not give it.
const std::string* RawKey(const GameObject* object, const char* key)
{
    // The result points at the entry inside the class's values and is no copy, so use it at once
    // and do not keep it.
    if (object == nullptr || object->mProperties == nullptr)
        return nullptr;
    const auto& raw = object->mProperties->RawValues();
    const auto found = raw.find(InternedName(key));
    return found != raw.end() ? &found->second : nullptr;
}

} // namespace

void ClientVehicle::StepDeployRig(float seconds)
{
    // Runs once a frame from Update. The parts move only in the two changing states; in the others
    // the stored pose is just put on the bones again.
    DeployRig* rig = m_deployRig.get();
    Vehicle* vehicle = GetVehicle();
    if (rig == nullptr || vehicle == nullptr)
        return;
    const int32_t state = vehicle->GetDeployState();
    if (state == kDeployStateDeploying || state == kDeployStateUndeploying) {
        const bool out = state == kDeployStateDeploying;
        // One part still on its way is enough to clear this. A rig with nothing to move keeps it
        // true and finishes on its first step.
        bool arrived = true;
        for (size_t j = 0; j < rig->joints.size(); ++j) {
            for (size_t a = 0; a < 3; ++a) {
                // The stowed pose is 0 on each axis, so folding up needs no angles of its own.
                const int32_t target = out ? rig->joints[j].max_angle[a] : 0;
                int32_t& angle = rig->jointAngles[j][a];
                angle = StepToward(angle, target, RigStep(seconds, rig->joints[j].rate[a]));
                arrived = arrived && angle == target;
            }
        }
        for (DeployRig::Rotator& rotator : rig->rotators) {
            // A rotator whose child has not been attached must not hold up the change, so it is
            // left out of the arrival test.
            if (rotator.mesh == nullptr)
                continue;
            const int32_t target = out ? rotator.maxAngle : 0;
            rotator.angle = StepToward(rotator.angle, target, RigStep(seconds, rotator.rate));
            arrived = arrived && rotator.angle == target;
        }
        // The terminal and the doors travel toward their deployed values whichever way those lie; without a
        // bone they are there at once.
        const float terminalTarget = out ? rig->terminalMaxDistance : 0.0f;
        rig->terminalDistance = rig->terminalBone < 0 ? terminalTarget
                                                      : RigStepToward(rig->terminalDistance, terminalTarget,
                                                                      std::fabs(seconds * rig->terminalRate));
        arrived = arrived && rig->terminalDistance == terminalTarget;
        const int32_t doorTarget = out ? rig->doorMaxAngle : 0;
        // A single door bone is enough for the shared door angle to be stepped over time.
        const bool hasDoors = rig->doorBones[0] >= 0 || rig->doorBones[1] >= 0 || rig->doorBones[2] >= 0 ||
                              rig->doorBones[3] >= 0;
        rig->doorAngle =
            !hasDoors ? doorTarget : StepToward(rig->doorAngle, doorTarget, RigStep(seconds, rig->doorRate));
        arrived = arrived && rig->doorAngle == doorTarget;
        // The final state is set without a message. From the next frame on the state is no longer
        // a changing one, so this is reached once per change.
        if (arrived)
            SetDeployState(out ? kDeployStateDeployed : kDeployStateUndeployed, false, true);
    }
    ApplyRigPoses();
}

void ClientVehicle::SnapDeployRig()
{
    // Puts the rig straight into the deployed pose without passing through the deploying state.
    // The angles are written before the state and the bones, so the pose applied at the end is
    // already the final one.
    DeployRig* rig = m_deployRig.get();
    if (rig == nullptr)
        return;
    for (size_t j = 0; j < rig->joints.size(); ++j)
        rig->jointAngles[j] = rig->joints[j].max_angle;
    if (rig->terminalBone >= 0)
        rig->terminalDistance = rig->terminalMaxDistance;
    if (rig->doorBones[0] >= 0 || rig->doorBones[1] >= 0 || rig->doorBones[2] >= 0 || rig->doorBones[3] >= 0)
        rig->doorAngle = rig->doorMaxAngle;
    // Rotators attached after this call keep their old angle, because only those with a mesh are
    // set.
    for (DeployRig::Rotator& rotator : rig->rotators)
        if (rotator.mesh != nullptr)
            rotator.angle = rotator.maxAngle;
    SetDeployState(kDeployStateDeployed, false, true);
    ApplyRigPoses();
}

void ClientVehicle::ApplyRigPoses()
{
    // Only reads the stored values, so it can be called at any time. A negative bone index marks a
    // part the mesh does not have, and that part is skipped.
    DeployRig* rig = m_deployRig.get();
    if (rig == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    EngineHandle* mesh = GetMeshSequence(0);
    if (mesh != nullptr) {
        // The bones and the angles are parallel lists: entry j of one belongs to entry j of the
        // other.
        for (size_t j = 0; j < rig->jointBones.size(); ++j) {
            if (rig->jointBones[j] < 0)
                continue;
            const std::array<int32_t, 3>& angles = rig->jointAngles[j];
            engine.SetRot(mesh, rig->jointBones[j], EngineAngles{angles[0], angles[1], angles[2]});
        }
        if (rig->terminalBone >= 0)
            engine.SetPos(mesh, rig->terminalBone, Vector3d{rig->terminalDistance, 0.0f, 0.0f});
        // The left-front and right-rear doors turn one way, the other two the other.
        const std::array<int32_t, 4> signs{1, -1, -1, 1};
        // The four doors share one angle and differ only in sign: at 4096, doors 0 and 3 turn to
        // 4096 and doors 1 and 2 to -4096.
        for (size_t d = 0; d < rig->doorBones.size(); ++d)
            if (rig->doorBones[d] >= 0)
                engine.SetRot(mesh, rig->doorBones[d], EngineAngles{0, 0, signs[d] * rig->doorAngle});
    }
    // Rotators turn a bone of the child's mesh, so they are posed even when the vehicle has no
    // mesh itself.
    for (const DeployRig::Rotator& rotator : rig->rotators)
        if (rotator.mesh != nullptr && rotator.bone >= 0)
            engine.SetRot(rotator.mesh, rotator.bone, EngineAngles{0, 0, rotator.angle});
    if (mesh != nullptr)
        engine.ProcessAnims(mesh, 0.0f);
}

void ClientVehicle::SetDeployState(int32_t state, bool showMessage, bool local)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    // Deploying and deployed are treated alike, and so are the two states of folding up: the
    // controls can come back as soon as undeploying begins.
    const bool deploying = state == kDeployStateDeploying || state == kDeployStateDeployed;
    if (showMessage && local) {
        if (HUD* hud = ClientObjectHost::Get().GetHud())
            deploying ? hud->ShowDeployingMessage() : hud->ShowUndeployingMessage();
    }
    if (deploying) {
        // Both throttles go to 0. With only the current one cleared, the ramp would climb back to
        // the old target.
        m_targetThrottle = 0.0f;
        m_currentThrottle = 0.0f;
        SetOwnDriveFlags(kDriveForward | kDriveReverse | kDriveCruise, false);
        vehicle->mBrake = false;
        SetControlsLimited(true);
    } else {
        // Controls return only above the critical health. With a share of 0.1 and a maximum of
        // 3000, a vehicle at 300 or less stays limited; without properties nothing changes.
        const VehicleProperties* properties = vehicle->GetVehicleProperties();
        if (properties != nullptr &&
            vehicle->mHealth > properties->criticalhealthvaluelast_percentage * properties->maxhealth)
            SetControlsLimited(false);
    }
    vehicle->SetDeployState(state);
}

void ClientVehicle::AttachChildRotator(GameObject* child)
{
    DeployRig* rig = m_deployRig.get();
    GameObject* generic = GetGameObject();
    if (rig == nullptr || child == nullptr || child->mClientObject == nullptr ||
        child->mProperties == nullptr)
        return;
    // A child whose class names no rotation bone is not a rotating part and leaves the rig as it
    // was.
    const std::string* bone = RawKey(child, "rotation_bone");
    if (bone == nullptr)
        return;
    const std::string className = child->GetClassName();
    DeployRig::Rotator* rotator = nullptr;
    // The vehicle's class names the child classes for the two slots. A class named in both takes
    // the first slot, and one named in neither is ignored.
    const std::string* seqA = RawKey(generic, "child_mesh_seq_a");
    const std::string* seqB = RawKey(generic, "child_mesh_seq_b");
    if (seqA != nullptr && *seqA == className)
        rotator = &rig->rotators[0];
    else if (seqB != nullptr && *seqB == className)
        rotator = &rig->rotators[1];
    if (rotator == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    rotator->mesh = child->mClientObject->GetMeshSequence(0);
    const int32_t index =
        rotator->mesh != nullptr ? engine.GetBoneIndex(rotator->mesh, InternedName(bone->c_str())) : 0;
    // Index 0 counts as not found and becomes -1, the mark ApplyRigPoses skips. The angle is still
    // stepped, because that depends on the mesh alone.
    rotator->bone = index == 0 ? -1 : index;
    // A missing key leaves the slot's value as it stands. 90 degrees becomes 4096 units, a quarter
    // of the 16384 in a full turn.
    if (const std::string* max = RawKey(child, "rotation_max"))
        rotator->maxAngle =
            static_cast<int32_t>(std::lround(std::atof(max->c_str()) * kRotatorUnitsPerDegree));
    // The rate stays a float, as the rounding to whole units happens in RigStep.
    if (const std::string* rate = RawKey(child, "rotation_rate"))
        rotator->rate = static_cast<float>(std::atof(rate->c_str()) * kRotatorUnitsPerDegree);
}
