// Keeping the owner, its mesh and the bodies of a physics instance in step.
#include "physics/Physics_C.h"

#include "game_engine/core/EulerAngles16.h"
#include "physics/KitMatrix.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsTrace.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/DebugFlags.h"

#include <cmath>
#include <cstring>

namespace {

// Carries poses between the physics bodies, the owner and the mesh, with the root body as the
// reference for the rest. SyncMeshToPhysics hands the root's pose to the owner first, then walks
// the parts: a part with a driver bone takes its pose from the mesh, while other parts write their
// displacement back as bone offsets. It ends by re-anchoring the secondary parts' relative poses.
// SyncConstraintToBody does the same re-anchoring for the root constraint alone, and both get the
// anchor from CorrectedRootPoint.
constexpr int32_t kAngleMask = 16383;

platform::PhysVector Kit(const Vector3d& v)
{
    return {v.x, v.y, v.z};
}

Vector3d Game(const platform::PhysVector& v)
{
    return {v.x, v.y, v.z};
}

// Clamps each component to its limits; true when any was clamped.
bool Clamp(Vector3d& v, const Vector3d& low, const Vector3d& high)
{
    bool clamped = false;
    float* values[3] = {&v.x, &v.y, &v.z};
    const float lows[3] = {low.x, low.y, low.z};
    const float highs[3] = {high.x, high.y, high.z};
    for (int i = 0; i < 3; ++i) {
        // The upper limit is tested first, so a component changes at most once: 5 against -2..3
        // becomes 3. A NaN fails both tests and passes through unclamped.
        if (*values[i] > highs[i]) {
            *values[i] = highs[i];
            clamped = true;
        } else if (*values[i] < lows[i]) {
            *values[i] = lows[i];
            clamped = true;
        }
    }
    return clamped;
}

// A quaternion of zero or NaN length comes back as four zeros, which avoids a division by zero;
// the result is then not a unit rotation.
platform::PhysQuaternion Normalised(const platform::PhysQuaternion& q)
{
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(length > 0.0f))
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {q.w / length, q.x / length, q.y / length, q.z / length};
}

} // namespace

void Physics_C::SyncMeshToPhysics()
{
    if (!m_rootPart) {
        PhysicsTrace("Physics_C::SyncMeshToPhysics(): Physics model has no mesh.\n");
        return;
    }
    const bool turnBones = m_owner && m_owner->ControllerTurnsBones();
    Vector3d position = m_owner ? m_owner->GetGameObjectPosition() : Vector3d{};
    platform::PhysBody* root = RootBody();
    if (!root)
        return;

    // One snapshot of the root's pose serves every part below, so moving a part's body during the
    // walk does not shift the frame the later parts are measured in.
    const platform::PhysMatrix pose = root->Transform();
    EulerAngles16 angles = EulerAngles16FromMatrix(FromKitMatrix(pose));
    // Wraps each angle into 0..16383, negative ones included: -1 becomes 16383 and 16384 becomes
    // 0.
    angles = {angles.x & kAngleMask, angles.y & kAngleMask, angles.z & kAngleMask};
    position = Game(pose.TranslationPart());
    if (m_owner) {
        m_owner->SetPositionFromPhysics(position);
        m_owner->SetOrientationFromPhysics(angles);
    }
    const platform::PhysQuaternion rootRotation = root->Quaternion();

    PhysicsEngineServices* engine = Engine();
    if (m_mesh && engine) {
        for (PhysicsPart* part : m_parts) {
            if (!part->model)
                continue;
            platform::PhysBody* body = part->model->Body();
            if (!body)
                continue;
            // Here the mesh drives the body. Position and rotation are fetched separately, so when
            // one lookup fails the body keeps its present value for that one and still takes the
            // other.
            if (part->driverBone != 0) {
                Vector3d bonePosition;
                Quaternion boneRotation;
                if (engine->GetBonePosition(m_mesh, part->driverBone, bonePosition))
                    body->SetPosition(Kit(bonePosition));
                if (engine->GetBoneQuaternion(m_mesh, part->driverBone, boneRotation))
                    body->SetQuaternion({boneRotation.w, boneRotation.x, boneRotation.y, boneRotation.z});
            } else if (!part->boneWrites[PhysicsPart::kAxisX].empty()) {
                // The body's place in the root's frame, against where the template put it.
                Vector3d delta = Game(pose.InverseTransformPoint(body->Position())) - part->referencePosition;
                if (boneSuspension) {
                    // A cookie without "right" in it counts as left. The side's suspension sum is
                    // averaged over its wheels, so a sum of 6 over 3 wheels adds 2 to delta.z; a
                    // side with no wheels adds nothing and is never divided by.
                    const bool right = std::strstr(part->cookie.Text(), "right") != nullptr;
                    const int32_t wheels = right ? rightWheelCount : leftWheelCount;
                    if (wheels > 0)
                        delta.z +=
                            (right ? rightSuspensionSum : leftSuspensionSum) / static_cast<float>(wheels);
                }
                // Clamping comes after the suspension is added, so the limits bound the offset
                // that the bones really receive.
                const bool clamped = Clamp(delta, part->offsetLowLimit, part->offsetHighLimit);
                for (int32_t bone : part->boneWrites[PhysicsPart::kAxisX])
                    if (bone > 0)
                        engine->SetBoneOffset(m_mesh, bone, delta);
                // A body that left its limits is put back at the clamped place, turned from the
                // root's frame to the world's. With boneSuspension set, delta also holds the wheel
                // average and no longer describes the body's own place, so the body is left alone.
                if (clamped && !boneSuspension)
                    body->SetPosition(pose.TransformPoint(Kit(part->referencePosition + delta)));
            }
            // Runs for driven parts too, after their body has taken the bone's rotation. The
            // conjugate of the root's rotation times the body's gives the turn relative to the
            // root; its w moves from first to last place for Quaternion.
            if (turnBones && !part->boneWrites[PhysicsPart::kAxisU].empty()) {
                const platform::PhysQuaternion r =
                    Normalised(platform::Multiply(platform::Conjugate(rootRotation), body->Quaternion()));
                const Quaternion turn{r.x, r.y, r.z, r.w};
                for (int32_t bone : part->boneWrites[PhysicsPart::kAxisU])
                    if (bone > 0)
                        engine->SetQuat(m_mesh, bone, turn);
            }
        }
    }

    if (m_rootConstraint) {
        // position holds the root body's translation by now, not the owner's earlier place, so the
        // anchor follows the physics.
        const Vector3d corrected = CorrectedRootPoint(position);
        for (PhysicsPart* part : m_parts) {
            if (!part->relativePose || part->secondaryAggregateIndex == 0)
                continue;
            part->relativePose->SetAttachment(1, Kit(corrected));
            part->relativePose->SetRelativeOrientation(rootRotation);
        }
    }
}

// Moves the constraint's second attachment to where the root body is now and takes over its
// rotation. Without an enabled constraint or a root body nothing changes, and the neighbours are
// not marked either.
void Physics_C::SyncConstraintToBody()
{
    if (!m_rootPart || !m_rootConstraint || !m_rootConstraint->IsEnabled())
        return;
    platform::PhysBody* root = RootBody();
    if (!root)
        return;
    const Vector3d corrected = CorrectedRootPoint(Game(root->Position()));
    m_rootConstraint->SetAttachment(1, Kit(corrected));
    m_rootConstraint->SetRelativeOrientation(root->Quaternion());
    m_factory.MarkNearbyTouching(this);
    if (DebugFlags::Any(DebugFlags::kPhysicsTrace)) {
        PhysicsDebugLog::Write("\n**** SYNC CONSTRAINT TO BODY %.4f, %.4f, %.4f ********\n", corrected.x,
                               corrected.y, corrected.z);
        WriteReport();
    }
}
