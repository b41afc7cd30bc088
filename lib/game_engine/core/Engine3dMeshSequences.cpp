// The engine's mesh-sequence members: creation and release, drawing, attachment, skins and materials, bone
// queries, pose setters and render options.
#include "game_engine/core/Engine3d.h"

#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/AttachmentRuleFactory.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineResultLists.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Each trace group is one bit of the trace switches, so they can be turned on apart or together: 1
// traces sequences, 2 traces poses and 3 traces both.
constexpr uint32_t kTraceSequences = 0x1;
constexpr uint32_t kTracePoses = 0x2;
// The upper limit SetAlpha applies, and also the value SurfaceEffectAlphaChange returns for a
// refused handle.
constexpr int32_t kMaxAlpha = 255;

// Declared apart from its definition so the format attribute can be attached. It lets the compiler
// check the arguments, which start at parameter 3, against the format in parameter 2.
void Trace(uint32_t bit, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(uint32_t bit, const char* format, ...)
{
    // Leaves before any formatting when the group is off. The caller's arguments have been
    // evaluated by then, so they must be valid whether or not tracing is on.
    if (!(EngineResults().traceSwitches & bit))
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer lines are cut to 1023 characters and the closing zero.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // The finished line goes through "%s", because a percent sign inside a mesh or bone name would
    // otherwise be read as a format.
    EngineLogPrintf(GetEngineLog(), "%s", line);
}

// Keeps a null pointer away from the InternedName constructor and gives a missing bone name the
// text "null".
const char* OrNull(const char* text)
{
    return text ? text : "null";
}

// The bone's world matrix brought up to date, or null for a bone outside the sequence's.
const Matrix* BoneMatrix(MeshSequence* sequence, int32_t bone)
{
    if (!sequence || bone < 0 || bone >= sequence->GetBoneCount())
        return nullptr;
    // A pose changed since the last update leaves the matrices out of date. They are rebuilt
    // before one is read, or the caller would get the bone's earlier place.
    if (sequence->IsDirty())
        sequence->GetBoneTransform();
    return sequence->GetBoneMatrix(bone);
}

// The first group of pose setters refuses the root of an attached sequence: it belongs to the parent.
MeshSequence* BoneSetterTarget(EngineHandle* handle, int32_t bone, const char* label)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, label);
    // Bone 0 is the root. On an attached sequence bone 0 is refused and bone 3 accepted; on a free
    // one both are accepted. The upper end of the bone range is not tested here.
    if (!sequence || (bone == 0 && sequence->GetParent()))
        return nullptr;
    return sequence;
}

// The second group sets the root of an attached sequence only.
MeshSequence* RootSetterTarget(EngineHandle* handle, const char* label)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, label);
    // The mirror of BoneSetterTarget's root rule: a sequence without a parent is refused, so the
    // root of a free one must be set through the members that take a bone.
    return sequence && sequence->GetParent() ? sequence : nullptr;
}

EngineHandle* HandleOf(MeshSequence* sequence)
{
    return sequence ? sequence->GetHandle() : nullptr;
}

// The material of the name, when one is held or the list defines it.
Material* FindMaterial(InternedName name)
{
    MaterialFactory* factory = MaterialFactory::Get();
    return factory ? factory->FindListedMaterial(name) : nullptr;
}

} // namespace

EngineHandle* Engine3d::CreateMeshSequence(InternedName meshSystemName)
{
    MeshSequenceFactory* factory = MeshSequenceFactory::Get();
    // The id 0 is passed because the caller chose none. The trace below reads the actual id back
    // from the sequence.
    MeshSequence* sequence = factory ? factory->CreateMeshSequence(0, meshSystemName) : nullptr;
    if (sequence)
        Trace(kTraceSequences, "Created mesh sequence: %s Guid: %d\n", meshSystemName.Text(),
              sequence->GetUniqueId());
    else
        Trace(kTraceSequences, "Failed to create mesh sequence: %s\n", meshSystemName.Text());
    return HandleOf(sequence);
}

EngineHandle* Engine3d::CreateMeshSequence(int32_t uniqueId, InternedName meshSystemName)
{
    MeshSequenceFactory* factory = MeshSequenceFactory::Get();
    // Here the caller picks the id, by which GetMeshSequenceFromGuid can later look the sequence
    // up.
    MeshSequence* sequence = factory ? factory->CreateMeshSequence(uniqueId, meshSystemName) : nullptr;
    if (sequence)
        Trace(kTraceSequences, "Created Mesh Sequence: %s Guid: %d\n", meshSystemName.Text(), uniqueId);
    else
        Trace(kTraceSequences, "Failed to create mesh sequence %s\n", meshSystemName.Text());
    return HandleOf(sequence);
}

EngineHandle* Engine3d::GetMeshSequenceFromGuid(int32_t uniqueId)
{
    MeshSequenceFactory* factory = MeshSequenceFactory::Get();
    // The lookup uses the factory's table. A released sequence is out of that table, so its id no
    // longer finds it, though it may live on until the scene ends.
    return HandleOf(factory ? factory->FindMeshSequence(uniqueId) : nullptr);
}

bool Engine3d::RenderMeshSequence(EngineHandle* handle, float seconds, const Vector3d& eye)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "RenderMeshSequence");
    if (!sequence)
        return false;
    // The name is read after the handle check, since the trace arguments are evaluated even when
    // tracing is off.
    Trace(kTraceSequences, "RenderMeshSequence %s eyepos(%0.2f,%0.2f,%0.2f) Dtime: %0.2f\n",
          sequence->GetName().Text(), eye.x, eye.y, eye.z, seconds);
    sequence->RenderMeshSequence(seconds, eye);
    return true;
}

bool Engine3d::ReleaseMeshSequence(EngineHandle* handle)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "ReleaseMeshSequence");
    MeshSequenceFactory* factory = MeshSequenceFactory::Get();
    // A sequence released before lives on until the scene ends, out of the factory's table: a second
    // release is refused rather than queued twice.
    if (!sequence || !factory || factory->FindMeshSequence(sequence->GetUniqueId()) != sequence)
        return false;
    // Traced before the release, because the name and the id are read from the sequence itself.
    Trace(kTraceSequences, "ReleaseMeshSeuqence: %s Guid: %d\n", sequence->GetName().Text(),
          sequence->GetUniqueId());
    factory->ReleaseMeshSequence(sequence);
    return true;
}

bool Engine3d::ProcessAnims(EngineHandle* handle, float seconds)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "ProcessAnims");
    // A sequence with no active control is left alone and gives false, so false does not have to
    // mean a bad handle.
    if (!sequence || sequence->GetActiveControlCount() == 0)
        return false;
    sequence->ProcessAnims(seconds);
    return true;
}

InternedName Engine3d::GetMeshSequenceName(EngineHandle* handle)
{
    EngineResultLists& results = EngineResults();
    // A refused handle leaves the shared name as it was, so the result is then the name from an
    // earlier call.
    if (const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetMeshSequenceName"))
        results.meshSequenceName = sequence->GetName();
    return results.meshSequenceName;
}

int32_t Engine3d::GetMeshSequenceGuid(EngineHandle* handle)
{
    const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetMeshSequenceGuid");
    // A refused handle gives 0, the same number CreateMeshSequence passes when the caller chose no
    // id.
    return sequence ? sequence->GetUniqueId() : 0;
}

EngineHandle* Engine3d::CreateAnimationSystem(EngineHandle* handle, InternedName packageName)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "CreateAnimationSystem");
    MyMem* memory = MyMem::Get();
    if (!sequence || !memory)
        return nullptr;
    // The game holds the system through a handle record of its own, freed by ReleaseAnimationSystem.
    auto* record = memory->New<EngineHandle, MyMemKind::E3dAnimationSystem>();
    if (!record)
        return nullptr;
    *record = EngineHandle{nullptr, EHT_RELEASED};
    // The record starts as a released handle without an object, and the sequence is given it to
    // fill in. If that fails the record has not been handed out, so it is deleted here.
    if (!sequence->CreateAnimationSystem(packageName, record)) {
        memory->Delete(record);
        return nullptr;
    }
    // Entered only after success. An earlier entry would leave the set holding a deleted record
    // when the creation fails.
    EngineResults().animationSystemHandles.insert(record);
    return record;
}

bool Engine3d::RenderSkeleton(EngineHandle* handle, InternedName boneName)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "RenderSkeleton");
    if (!sequence)
        return false;
    // The name is turned into an index without asking HasBone first, so true does not prove that
    // the sequence has such a bone.
    sequence->RenderSkeleton(sequence->GetBoneIndex(boneName));
    return true;
}

bool Engine3d::HasBone(EngineHandle* handle, InternedName boneName)
{
    const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "HasBone");
    return sequence && sequence->HasBone(boneName);
}

int32_t Engine3d::GetBoneIndex(EngineHandle* handle, InternedName boneName)
{
    const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetBoneIndex");
    // A refused handle gives 0, which is also the root's index. Use HasBone where the difference
    // matters.
    return sequence ? sequence->GetBoneIndex(boneName) : 0;
}

const char* Engine3d::GetBoneInfo(EngineHandle* handle, InternedName boneName)
{
    std::string& text = EngineResults().boneInfo;
    const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetBoneInfo");
    // On a refused handle the shared text is returned untouched, so it may still describe the bone
    // asked for last.
    if (!sequence)
        return text.c_str();
    const int32_t bone = sequence->GetBoneIndex(boneName);
    char header[512];
    // Very long names are cut so that the header fits its 512 bytes.
    std::snprintf(header, sizeof(header), "Bone Information\r\nMeshSequence: %s\r\nBone: %s BoneId: %d\r\n",
                  sequence->GetName().Text(), boneName.Text(), bone);
    // The assignment throws the previous answer away. GetBoneInfo then receives the string with
    // the header already in it, so these two steps must keep their order.
    text = header;
    sequence->GetBoneInfo(bone, text);
    return text.c_str();
}

bool Engine3d::AttachSequence(EngineHandle* childHandle, EngineHandle* parentHandle, InternedName parentBone)
{
    // Both handles are checked before either is tested, so a bad child is also noticed when the
    // parent is bad.
    MeshSequence* parent = CheckHandle<MeshSequence>(parentHandle, "AttachSequence: Parent");
    MeshSequence* child = CheckHandle<MeshSequence>(childHandle, "AttachSequence: child");
    if (!parent || !child)
        return false;
    // The child's root goes back to zero position and angles first, so a placement it was given
    // while free does not carry over into the attachment. This stays done even if attaching then
    // fails.
    child->SetPosRot(0, Vector3d{}, 0, 0, 0);
    Trace(kTraceSequences, "AttachSequence => Child: %s (%d) to Parent: %s (%d) using ParentBone: %s\n",
          child->GetName().Text(), child->GetUniqueId(), parent->GetName().Text(), parent->GetUniqueId(),
          parentBone.Text());
    return child->AttachToBone(parent, parentBone);
}

// The fuller form of attaching: it names a bone on both sides and applies an attachment rule if
// one fits. The other overload names only the parent's bone and asks for no rule.
bool Engine3d::AttachSequence(const SequenceAttachment& attachment)
{
    MeshSequence* parent = CheckHandle<MeshSequence>(attachment.parent, "AttachSequence: Parent");
    MeshSequence* child = CheckHandle<MeshSequence>(attachment.child, "AttachSequence: child");
    if (!parent || !child)
        return false;
    // The struct holds plain text pointers, either of which may be null; they then become the name
    // "null".
    const InternedName childBone(OrNull(attachment.childBone));
    const InternedName parentBone(OrNull(attachment.parentBone));
    // The parent's bones are brought up to date before the child is tied to one of them.
    parent->UpdateBones();
    Trace(kTraceSequences,
          "Attach Sequence => Child: %s (%d) to Parent: %s (%d) using ChildBone: %s to ParentBone: %s\n",
          child->GetName().Text(), child->GetUniqueId(), parent->GetName().Text(), parent->GetUniqueId(),
          childBone.Text(), parentBone.Text());
    child->SetPosRot(0, Vector3d{}, 0, 0, 0);

    int32_t rotation[3] = {0, 0, 0};
    AttachmentRuleFactory* rules = AttachmentRuleFactory::Get();
    // A rule is looked up by four names: the parent sequence and its bone, then the child sequence
    // and its bone. Without the factory, or without a match, the attachment goes on unruled.
    const bool ruled = rules && rules->GetRule(parent->GetName().Text(), parentBone.Text(),
                                               child->GetName().Text(), childBone.Text(), rotation);
    // The child is told whether a rule applies, but the rotation itself is set on the parent's
    // bone below.
    const bool attached = child->AttachByName(parent, parentBone, childBone, ruled);
    // The rule turns the parent's attachment bone, keeping its reference position.
    if (attached && ruled) {
        const int32_t bone = parent->GetBoneIndex(parentBone);
        // The root is left out: a rule for bone 0 would turn the whole parent. With bone 5 and a
        // rule of 0, 100, 0, only bone 5 is turned.
        if (bone > 0) {
            parent->SetRot(bone, rotation[0], rotation[1], rotation[2]);
            parent->KeepReferencePosition(bone);
        }
    }
    // Marked and updated whether or not the attachment worked, because the child's root was reset
    // above in either case.
    child->MarkDirty();
    child->UpdateBones();
    return attached;
}

bool Engine3d::DetachSequence(EngineHandle* handle)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "DetachSequence");
    if (!sequence)
        return false;
    // The parent matters only for the trace and must be read before detaching. DetachSequence is
    // called in both cases, so a sequence without a parent also gives true.
    if (MeshSequence* parent = sequence->GetParent())
        Trace(kTraceSequences, "Detaching Sequence: %s from Parent: %s\n", sequence->GetName().Text(),
              parent->GetName().Text());
    else
        Trace(kTraceSequences, "Trying to detach sequence: %s but he's got not parent!???\n",
              sequence->GetName().Text());
    sequence->DetachSequence();
    return true;
}

// The form with a suffix; the number of arguments decides between this and the SetSkin below. Both
// return the sequence's own answer.
bool Engine3d::SetSkin(EngineHandle* handle, const char* skin, const char* suffix, const char* tag)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetSkin");
    return sequence && sequence->SetSkinSuffix(skin, suffix, tag);
}

bool Engine3d::SetSkin(EngineHandle* handle, const char* skin, const char* tag)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetSkin");
    return sequence && sequence->SetSkin(skin, tag);
}

bool Engine3d::ShowMaterial(EngineHandle* handle, const char* materialName, int32_t)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "ShowMaterial");
    if (!sequence)
        return false;
    // The material is given by name and the unnamed integer is not used. True means only that the
    // sequence was found.
    sequence->ShowMaterial(materialName);
    return true;
}

bool Engine3d::HideMaterial(EngineHandle* handle, const char* materialName, int32_t)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "HideMaterial");
    if (!sequence)
        return false;
    // Counterpart of ShowMaterial, with the same rules for the name, the unused integer and the
    // result.
    sequence->HideMaterial(materialName);
    return true;
}

bool Engine3d::SetSwapPackage(EngineHandle* handle, InternedName packageName, const char* tag)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetSwapPackage");
    // The sequence decides whether the package can be used, and its answer is returned.
    return sequence && sequence->SetSwapPackage(packageName, tag);
}

bool Engine3d::RemoveMaterial(EngineHandle* handle, const char* tag)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "RemoveMaterial");
    if (!sequence)
        return false;
    // The tag alone says what to remove; whether anything carried that tag is not reported.
    sequence->RemoveMaterial(tag);
    return true;
}

bool Engine3d::SwapMaterial(EngineHandle* handle, const char* from, const char* to, const char* tag)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SwapMaterial");
    if (!sequence)
        return false;
    // The three texts go to the sequence as they are, and no result comes back. True does not show
    // that a material was actually swapped.
    sequence->SwapMaterial(from, to, tag);
    return true;
}

bool Engine3d::SetSpeedRollUV(EngineHandle* handle, EngineHandle* materialHandle, float speedU, float speedV)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetSpeedRollUV");
    // The roll is set for one material on this sequence, so both handles must pass. They share one
    // label.
    Material* material = CheckHandle<Material>(materialHandle, "SetSpeedRollUV");
    if (!sequence || !material)
        return false;
    sequence->SetSpeedRollUV(material, speedU, speedV);
    return true;
}

bool Engine3d::SetSpeedRotateUV(EngineHandle* handle, EngineHandle* materialHandle, float speed)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetSpeedRotateUV");
    Material* material = CheckHandle<Material>(materialHandle, "SetSpeedRotateUV");
    if (!sequence || !material)
        return false;
    // One speed is enough for a rotation, where SetSpeedRollUV takes one for each of U and V.
    sequence->SetSpeedRotateUV(material, speed);
    return true;
}

bool Engine3d::GetBonePos(EngineHandle* handle, int32_t bone, Vector3d& out)
{
    const Matrix* matrix = BoneMatrix(CheckHandle<MeshSequence>(handle, "GetBonePos"), bone);
    if (!matrix)
        return false;
    // The matrix keeps its translation in the fourth row, so the position is m[3][0] to m[3][2].
    // On failure the output is not written.
    out = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    return true;
}

bool Engine3d::GetBoneRot(EngineHandle* handle, int32_t bone, int32_t out[3])
{
    const Matrix* matrix = BoneMatrix(CheckHandle<MeshSequence>(handle, "GetBoneRot"), bone);
    if (!matrix)
        return false;
    // The angles are worked out from the bone's world matrix, so they include what the bones above
    // it add and need not equal those last given to SetRot.
    matrix->GetAngles(out[0], out[1], out[2]);
    return true;
}

bool Engine3d::GetBoneQuat(EngineHandle* handle, int32_t bone, Quaternion& out)
{
    const Matrix* matrix = BoneMatrix(CheckHandle<MeshSequence>(handle, "GetBoneQuat"), bone);
    if (!matrix)
        return false;
    // Taken from the same world matrix as GetBoneRot, only in another form.
    out = Quaternion::FromMatrix(*matrix);
    return true;
}

bool Engine3d::GetSkeletonBonePos(EngineHandle* handle, InternedName boneName, Vector3d& out)
{
    const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetSkeletonBonePos");
    // HasBone must come first: GetBoneIndex is asked only for a name the sequence has, so an
    // unknown name gives false and not some other bone's position.
    return sequence && sequence->HasBone(boneName) &&
           sequence->GetSkeletonBonePos(sequence->GetBoneIndex(boneName), out);
}

bool Engine3d::GetSkeletonBonePos(EngineHandle* handle, int32_t bone, Vector3d& out)
{
    const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetSkeletonBonePos");
    // The index is not tested here; the sequence's answer decides.
    return sequence && sequence->GetSkeletonBonePos(bone, out);
}

bool Engine3d::GetSkeletonBoneQuat(EngineHandle* handle, InternedName boneName, Quaternion& out)
{
    const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetSkeletonBoneQuat");
    // Guarded by HasBone in the same way as the named form of GetSkeletonBonePos.
    return sequence && sequence->HasBone(boneName) &&
           sequence->GetSkeletonBoneQuat(sequence->GetBoneIndex(boneName), out);
}

bool Engine3d::ResetRootNodeTransform(EngineHandle* handle)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "ResetRootNodeTransform");
    // False means a refused handle or a reset the sequence did not carry out.
    return sequence && sequence->ResetRootNodeTransform();
}

bool Engine3d::SetPosRot(EngineHandle* handle, int32_t bone, const BonePlacement& placement)
{
    // Copied on entry, so the values cannot change during the call even if the reference leads
    // into data the setters write. The other pose setters do the same.
    const BonePlacement local = placement;
    MeshSequence* sequence = BoneSetterTarget(handle, bone, "SetPosRot");
    if (!sequence)
        return false;
    sequence->SetPosRot(bone, local.position, local.rotation.x, local.rotation.y, local.rotation.z);
    return true;
}

// The form with a pivot; the trace calls it the offset.
bool Engine3d::SetPosRot(EngineHandle* handle, int32_t bone, const Vector3d& position,
                         const EngineAngles& rotation, const Vector3d& pivot)
{
    const Vector3d p = position, o = pivot;
    const EngineAngles r = rotation;
    MeshSequence* sequence = BoneSetterTarget(handle, bone, "SetPosRot");
    if (!sequence)
        return false;
    Trace(kTracePoses,
          "SetPosRotOffset: %s Bone: %d Pos: %0.2f %0.2f %0.2f Rot: %d %d %d Offset: %0.2f %0.2f %0.2f\n",
          sequence->GetName().Text(), bone, p.x, p.y, p.z, r.x, r.y, r.z, o.x, o.y, o.z);
    // The sequence takes the pivot before the angles, while this member's parameters have it last.
    sequence->SetPosRotPivot(bone, p, o, r.x, r.y, r.z);
    return true;
}

bool Engine3d::SetPosRot(EngineHandle* handle, int32_t bone, const Vector3d& position,
                         const EngineAngles& rotation)
{
    const Vector3d p = position;
    const EngineAngles r = rotation;
    MeshSequence* sequence = BoneSetterTarget(handle, bone, "SetPosRot");
    if (!sequence)
        return false;
    // Traced after the target has been accepted, so a refused call leaves no pose line.
    Trace(kTracePoses, "SetPosRot: %s Bone: %d Pos: %0.2f %0.2f %0.2f Rot: %d %d %d\n",
          sequence->GetName().Text(), bone, p.x, p.y, p.z, r.x, r.y, r.z);
    sequence->SetPosRot(bone, p, r.x, r.y, r.z);
    return true;
}

bool Engine3d::SetPosQuat(EngineHandle* handle, int32_t bone, const Vector3d& position,
                          const Quaternion& rotation)
{
    const Vector3d p = position;
    const Quaternion q = rotation;
    // The same root rule holds for quaternions: bone 0 of an attached sequence is refused here and
    // set through the overload without a bone.
    MeshSequence* sequence = BoneSetterTarget(handle, bone, "SetPosQuat");
    if (!sequence)
        return false;
    Trace(kTracePoses, "SetPosQuat: %s Bone: %d Pos: %0.2f %0.2f %0.2f Quat: %0.2f %0.2f %0.2f %0.2f\n",
          sequence->GetName().Text(), bone, p.x, p.y, p.z, q.x, q.y, q.z, q.w);
    sequence->SetPosQuat(bone, p, q);
    return true;
}

bool Engine3d::SetPos(EngineHandle* handle, int32_t bone, const Vector3d& position)
{
    const Vector3d p = position;
    MeshSequence* sequence = BoneSetterTarget(handle, bone, "SetPos");
    if (!sequence)
        return false;
    Trace(kTracePoses, "SetPos: %s Bone: %d Pos: %0.2f %0.2f %0.2f\n", sequence->GetName().Text(), bone, p.x,
          p.y, p.z);
    // Only a position is given to the sequence; use SetPosRot or SetPosQuat to set the rotation in
    // the same call.
    sequence->SetPos(bone, p);
    return true;
}

bool Engine3d::SetRot(EngineHandle* handle, int32_t bone, const EngineAngles& rotation)
{
    const EngineAngles r = rotation;
    MeshSequence* sequence = BoneSetterTarget(handle, bone, "SetRot");
    if (!sequence)
        return false;
    Trace(kTracePoses, "SetRot: %s Bone: %d Rot: %d %d %d\n", sequence->GetName().Text(), bone, r.x, r.y,
          r.z);
    // The angles are passed as three integers, in x, y, z order.
    sequence->SetRot(bone, r.x, r.y, r.z);
    return true;
}

bool Engine3d::SetQuat(EngineHandle* handle, int32_t bone, const Quaternion& rotation)
{
    const Quaternion q = rotation;
    MeshSequence* sequence = BoneSetterTarget(handle, bone, "SetQuat");
    if (!sequence)
        return false;
    Trace(kTracePoses, "SetQuat: %s Bone: %d Quat: %0.2f %0.2f %0.2f %0.2f\n", sequence->GetName().Text(),
          bone, q.x, q.y, q.z, q.w);
    // The quaternion is handed over as given and is not normalised here.
    sequence->SetQuat(bone, q);
    return true;
}

// First of the setters without a bone argument. They write to bone 0 of an attached sequence,
// refuse a free one and leave no pose trace.
bool Engine3d::SetPosRot(EngineHandle* handle, const BonePlacement& placement)
{
    const BonePlacement local = placement;
    MeshSequence* sequence = RootSetterTarget(handle, "SetPosRot");
    if (!sequence)
        return false;
    sequence->SetPosRot(0, local.position, local.rotation.x, local.rotation.y, local.rotation.z);
    return true;
}

bool Engine3d::SetPosRot(EngineHandle* handle, const Vector3d& position, const EngineAngles& rotation)
{
    const Vector3d p = position;
    const EngineAngles r = rotation;
    // RootSetterTarget returns null for a free sequence, so false here can come from a perfectly
    // good handle that has no parent.
    MeshSequence* sequence = RootSetterTarget(handle, "SetPosRot");
    if (!sequence)
        return false;
    sequence->SetPosRot(0, p, r.x, r.y, r.z);
    return true;
}

bool Engine3d::SetPosQuat(EngineHandle* handle, const Vector3d& position, const Quaternion& rotation)
{
    const Vector3d p = position;
    const Quaternion q = rotation;
    MeshSequence* sequence = RootSetterTarget(handle, "SetPosQuat");
    if (!sequence)
        return false;
    // Bone 0 is fixed, since for an attached sequence this group is the way to reach the root.
    sequence->SetPosQuat(0, p, q);
    return true;
}

bool Engine3d::SetPos(EngineHandle* handle, const Vector3d& position)
{
    const Vector3d p = position;
    MeshSequence* sequence = RootSetterTarget(handle, "SetPos");
    if (!sequence)
        return false;
    // Moves the root of the attached sequence without passing any rotation.
    sequence->SetPos(0, p);
    return true;
}

bool Engine3d::SetRot(EngineHandle* handle, const EngineAngles& rotation)
{
    const EngineAngles r = rotation;
    MeshSequence* sequence = RootSetterTarget(handle, "SetRot");
    if (!sequence)
        return false;
    // Turns the root of the attached sequence without passing any position.
    sequence->SetRot(0, r.x, r.y, r.z);
    return true;
}

bool Engine3d::SetQuat(EngineHandle* handle, const Quaternion& rotation)
{
    const Quaternion q = rotation;
    MeshSequence* sequence = RootSetterTarget(handle, "SetQuat");
    if (!sequence)
        return false;
    // The quaternion counterpart of the root's SetRot, also limited to attached sequences.
    sequence->SetQuat(0, q);
    return true;
}

// This overload sets the scale of bone 0, and neither position nor rotation. It checks only the
// handle, so attached and free sequences are both accepted. SetPos takes the same argument types,
// so the member's name alone separates a move from a scaling.
bool Engine3d::SetPosRot(EngineHandle* handle, const Vector3d& scale)
{
    const Vector3d s = scale;
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetPosRot");
    if (!sequence)
        return false;
    sequence->SetScale(0, s);
    return true;
}

bool Engine3d::SetLightModulation(EngineHandle* handle, float, float, float)
{
    return CheckHandle<MeshSequence>(handle, "SetLightModulation") != nullptr;
}

bool Engine3d::ClearLightModulation(EngineHandle* handle)
{
    return CheckHandle<MeshSequence>(handle, "ClearLightModulation") != nullptr;
}

bool Engine3d::SetAlpha(EngineHandle* handle, int32_t alpha, int32_t sourceBlend, int32_t destBlend,
                        bool toChildren)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetAlpha");
    if (!sequence)
        return false;
    // Only the upper end is limited: 300 becomes 255, 200 stays 200, and a negative value goes
    // through unchanged.
    sequence->SetAlpha(std::min(alpha, kMaxAlpha), sourceBlend, destBlend, toChildren);
    return true;
}

bool Engine3d::SetFirstPassState(EngineHandle* handle, bool on, bool toChildren)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetFirstPassState");
    if (!sequence)
        return false;
    // The last argument tells the sequence whether its children are to follow; the same holds for
    // the other members with toChildren.
    sequence->SetFirstPassState(on, toChildren);
    return true;
}

bool Engine3d::SetSecondPassState(EngineHandle* handle, bool on, bool toChildren)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetSecondPassState");
    if (!sequence)
        return false;
    sequence->SetSecondPassState(on, toChildren);
    return true;
}

bool Engine3d::SetTfactor(EngineHandle* handle, uint32_t colour, bool toChildren)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetTfactor");
    if (!sequence)
        return false;
    // The colour is passed on whole, without being split into channels or limited.
    sequence->SetTfactor(colour, toChildren);
    return true;
}

bool Engine3d::SetSecondPassMaterial(EngineHandle* handle, InternedName materialName, bool toChildren)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetSecondPassMaterial");
    // The material is looked up only for a sequence that passed its check. A single null test
    // therefore covers both failures, and the sequence can be used below it.
    Material* material = sequence ? FindMaterial(materialName) : nullptr;
    if (!material)
        return false;
    sequence->SetSecondPassMaterial(material, toChildren);
    return true;
}

bool Engine3d::RemoveSecondPassMaterial(EngineHandle* handle, bool toChildren)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "RemoveSecondPassMaterial");
    if (!sequence)
        return false;
    // Undoes SetSecondPassMaterial and needs no name, since the sequence is told only whether to
    // include its children.
    sequence->RemoveSecondPassMaterial(toChildren);
    return true;
}

int32_t Engine3d::SurfaceEffectAlphaChange(EngineHandle* handle, int32_t target, float rate,
                                           int32_t sourceBlend, int32_t destBlend, int32_t toChildren)
{
    // Three answers are possible: 255 for a refused handle, 1 when the sequence accepts the change
    // and 0 when it does not. Testing the result only for non-zero would mix up the first two.
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SurfaceEffectAlphaChange");
    if (!sequence)
        return kMaxAlpha;
    return sequence->SurfaceEffectAlphaChange(target, rate, sourceBlend, destBlend, toChildren) ? 1 : 0;
}

bool Engine3d::SurfaceEffectSecondPassChange(EngineHandle* handle, InternedName materialName, uint32_t colour,
                                             float fadeIn, float hold, float fadeOut, int32_t toChildren)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SurfaceEffectSecondPassChange");
    // The same guarded lookup as in SetSecondPassMaterial: no sequence or no such material gives
    // false before anything changes.
    Material* material = sequence ? FindMaterial(materialName) : nullptr;
    if (!material)
        return false;
    sequence->SurfaceEffectSecondPassChange(material, colour, fadeIn, hold, fadeOut, toChildren);
    return true;
}

bool Engine3d::SetShadowState(EngineHandle* handle, bool on)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetShadowState");
    // The sequence's own answer is returned, unlike in SetFogState, where true means only that the
    // handle passed.
    return sequence && sequence->SetShadowState(on);
}

bool Engine3d::SetCustomYonState(EngineHandle* handle, bool on, float distance)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetCustomYonState");
    if (!sequence)
        return false;
    // The distance is passed on even when the state is switched off.
    sequence->SetCustomYonState(on, distance);
    return true;
}

bool Engine3d::SetFogState(EngineHandle* handle, bool on)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetFogState");
    if (!sequence)
        return false;
    sequence->SetFogState(on);
    return true;
}

bool Engine3d::FadeOutDecals(EngineHandle* handle, float value)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "FadeOutDecals");
    if (!sequence)
        return false;
    sequence->FadeOutDecals(value);
    return true;
}

bool Engine3d::SetMeshSequenceFlagBit(EngineHandle* handle, bool on)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetMeshSequenceFlagBit");
    if (!sequence)
        return false;
    // The bit this pair of members works on is kFarThrottled; the sequence's other flags are not
    // named in the call.
    sequence->SetFlag(MeshSequence::kFarThrottled, on);
    return true;
}

int32_t Engine3d::GetMeshSequenceFlagBit(EngineHandle* handle)
{
    const MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetMeshSequenceFlagBit");
    // A refused handle reads as if the bit were set.
    if (!sequence)
        return 1;
    // The mask leaves the bit at its own value, so it is turned into a plain 1 or 0.
    return (sequence->GetFlags() & MeshSequence::kFarThrottled) ? 1 : 0;
}

void Engine3d::SetForceFullRes(EngineHandle* handle, bool on)
{
    // A bad handle is passed over without a report, as there is no return value.
    if (MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetForceFullRes"))
        sequence->SetFlag(MeshSequence::kFullResolution, on);
}

void Engine3d::SetAnimationLODBias(EngineHandle* handle, float bias)
{
    // The value is used as the sequence's far animation distance, not as an offset added to a
    // level.
    if (MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "SetAnimationLODBias"))
        sequence->SetFarAnimationDistance(bias);
}

int32_t Engine3d::GetMeshSequenceLOD(EngineHandle* handle)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "GetMeshSequenceLOD");
    // The -1 marks a refused handle.
    return sequence ? sequence->GetLevelOfDetail() : -1;
}

bool Engine3d::CancelSurfaceEffects(EngineHandle* handle, bool toChildren)
{
    MeshSequence* sequence = CheckHandle<MeshSequence>(handle, "CancelSurfaceEffects");
    if (!sequence)
        return false;
    // The counterpart of the SurfaceEffect members above, again with the choice of including the
    // children.
    sequence->CancelSurfaceEffects(toChildren);
    return true;
}
