// One animated, skinned instance of a mesh system: its bone poses and matrices, the animation controls that
// drive them, its level of detail, its parent when it hangs on another sequence's bone, and its drawing.
#pragma once

#include "game_engine/anim/AlphaFade.h"
#include "game_engine/anim/MeshControl.h"
#include "game_engine/anim/MeshPose.h"
#include "game_engine/anim/MeshSkeleton.h"
#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/SurfaceEffects.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/render/DynamicMeshUnlitVertex.h"
#include "utils/InternedName.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Animation;
class AnimationSystem;
class BoneTemplate;
class CustomMaterial;
class Decal;
class EffectPackage;
class Material;
class MeshSequenceBase;
class Shadow;
class GeometryCallback;
class Texture;
struct AABB;
struct RaytraceTask;
struct MeshSequenceLod;

// Every per-bone array is indexed by root (level-0) bone and holds the base's root bone count; the current
// level record's skeleton maps its own bones onto them. Bone matrices are recomputed only while the dirty
// byte is set, which every pose change sets and every computation clears. Controls come from a fixed pool of
// kControlPoolSize, and at most kMaxActiveControls of them influence the bones at once, sorted by layer, so
// the frame step allocates nothing.
//
// The operations that animation playback, the effects and the engine's bone calls reach are virtual, so that
// their tests can stand in for a sequence; a stand-in is built empty with the protected constructor.
class MeshSequence : public SkinOwner {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsequence;
    static constexpr int32_t kControlPoolSize = 32;
    static constexpr int32_t kMaxActiveControls = 16;
    static constexpr int32_t kMaxQueuedReleases = 16;
    // The distance beyond which a throttled sequence animates in fixed steps, squared.
    static constexpr float kDefaultFarAnimationDistance2 = 400.0f;

    enum Flag : int32_t {
        kAttachOffset = 0x2,   // the attach offset moves the parent bone's matrix
        kCastsShadow = 0x4,    // the shadow factory gave a shadow
        kFarThrottled = 0x10,  // controls run while drawing, in fixed steps when far
        kFullResolution = 0x20 // always level 0, bones in double precision
    };

    // Takes the base's shared data; with bones, the poses (all clear), the matrices (identity) and the local
    // matrices of the level-0 record's bones from their reference keys. Asks the shadow factory for a shadow.
    MeshSequence(int32_t uniqueId, MeshSequenceBase* base);
    // Detaches from the parent and from the children, frees the animation systems, releases the decals,
    // effect packages, bound effects, shadow and custom material; the handle is emptied.
    ~MeshSequence() override;
    MeshSequence(const MeshSequence&) = delete;
    MeshSequence& operator=(const MeshSequence&) = delete;

    EngineHandle* GetHandle() { return &m_handle; }
    InternedName GetName() const { return m_name; }
    int32_t GetUniqueId() const { return m_uniqueId; }
    MeshSequenceBase* GetBase() const { return m_base; }
    MeshSystem* GetMeshSystem() const;
    int32_t GetFlags() const { return m_flags; }
    void SetFlag(int32_t flag, bool on) { m_flags = on ? m_flags | flag : m_flags & ~flag; }
    bool IsDirty() const { return m_dirty; }
    void MarkDirty() { m_dirty = true; }
    const Vector3d& GetPosition() const { return m_position; }
    const Quaternion& GetRootRotation() const { return m_rootRotation; }
    const Vector3d& GetScale() const { return m_scale; }
    MeshSequenceLod* GetCurrentRecord() const { return m_currentRecord; }
    MeshSkeleton* GetRootSkeleton() const { return m_rootSkeleton; }
    const MeshPose* GetPose(int32_t bone) const { return IsBone(bone) ? &m_poses[size_t(bone)] : nullptr; }
    // The local (parent-relative) and skin matrices of a bone; null outside the bones.
    const Matrix* GetLocalMatrix(int32_t bone) const
    {
        return IsBone(bone) ? &m_local[size_t(bone)] : nullptr;
    }
    const Matrix* GetSkinMatrix(int32_t bone) const { return IsBone(bone) ? &m_skin[size_t(bone)] : nullptr; }
    const std::vector<MeshSequence*>& GetChildren() const { return m_children; }
    int32_t GetParentBone() const { return m_parentBone; }
    int32_t GetMemoryFootprint() const { return m_memoryFootprint; }
    int32_t GetControlHighWater() const { return m_usedHighWater; }
    int32_t GetActiveControlCount() const { return m_activeCount; }
    Shadow* GetShadow() const { return m_shadow; }
    void SetFarAnimationDistance(float distance) { m_farAnimationDistance2 = distance * distance; }
    float GetFarAnimationDistance2() const { return m_farAnimationDistance2; }
    float GetFarAnimationTime() const { return m_farAnimationTime; }
    MeshLodState& GetLevelState() { return m_levelState; }

    // The link an attachment builds on: hangs this sequence on the parent's bone (entered once in the
    // parent's children) and marks it dirty; a null parent unlinks it.
    void LinkToParent(MeshSequence* parent, int32_t parentBone);
    void SetAttachOffset(const Vector3d& offset) { m_attachOffset = offset; }
    const Vector3d& GetAttachOffset() const { return m_attachOffset; }

    // Attachments. The child's root follows the parent bone of the name (bone 0 when the parent lacks it).
    // With align, or an own bone other than 0, the own bone as it sits in the bind pose (at the origin) is
    // placed on the parent bone instead. Refused (false) for a null parent, this sequence itself or one of
    // its descendants.
    bool Attach(MeshSequence* parent, InternedName parentBone, int32_t ownBone, bool align);
    // The own bone by name in the root skeleton; 0 when absent.
    bool AttachByName(MeshSequence* parent, InternedName parentBone, InternedName ownBone, bool align);
    // Detaches first, then attaches the root with no offset.
    bool AttachToBone(MeshSequence* parent, InternedName parentBone);
    // The sequence keeps its own position and rotation.
    void DetachSequence();
    void RemoveChild(MeshSequence* child);
    // The root bone of the name, 0 when absent (HasBone tells bone 0 from none).
    int32_t GetBoneIndex(InternedName boneName) const;
    bool HasBone(InternedName boneName) const;

    // The bone's parent and reference key, then the base's active bones per level, appended as text lines;
    // nothing without skeleton, no bone lines outside the bones.
    void GetBoneInfo(int32_t bone, std::string& out) const;
    // The current level's bones as debug wires for one frame, the selected one marked; the world matrices
    // are recomputed from the local ones on the way.
    void RenderSkeleton(int32_t selectedBone);

    // Render options, kept in the custom material. Material names resolve through the material factory.
    // Swaps every section material whose name (up to its first '+') ends in the suffix ("skin" for SetSkin),
    // ignoring case; false without mesh system or when nothing was swapped.
    bool SetSkin(const char* skin, const char* tag);
    bool SetSkinSuffix(const char* skin, const char* suffix, const char* tag);
    // The effect packages' swap package of the name for this mesh system: the tag's swaps go, then each
    // material of the package is hidden or swapped (tagged), in name order. False without such a package.
    bool SetSwapPackage(InternedName packageName, const char* tag);
    // One swap; a material swapped before keeps its entry and takes the new target. At most 16.
    void SwapMaterial(const char* from, const char* to, const char* tag);
    // The swaps of the tag (ignoring case), or all for null; the swaps left.
    int32_t RemoveMaterial(const char* tag);
    void HideMaterial(const char* name);
    void ShowMaterial(const char* name);
    // Texture-coordinate roll and rotation of one material; at most four of each.
    void SetSpeedRollUV(Material* material, float speedU, float speedV);
    void SetSpeedRotateUV(Material* material, float speed);
    // Off draws the second pass only (first pass), or no second pass (second pass).
    void SetFirstPassState(bool on, bool recurse);
    void SetSecondPassState(bool on, bool recurse);
    void SetTfactor(uint32_t colour, bool recurse);
    void SetSecondPassMaterial(Material* material, bool recurse);
    void RemoveSecondPassMaterial(bool recurse);
    // These three always reach the children.
    void SetCustomYonState(bool on, float distance);
    void SetFogState(bool on);
    void SetOutside(bool outside);
    // False without a shadow.
    bool SetShadowState(bool on);
    // Surface effects. An alpha change towards the alpha already reached (or already being faded to) starts
    // nothing and is false; otherwise the fade starts from the current alpha at the rate (x 256 per second).
    bool SurfaceEffectAlphaChange(int32_t target, float rate, int32_t sourceBlend, int32_t destBlend,
                                  int32_t recurse);
    bool SurfaceEffectSecondPassChange(Material* material, uint32_t colour, float fadeIn, float hold,
                                       float fadeOut, int32_t recurse);
    // A running alpha change ends at full opacity, a running second-pass change takes its material off this
    // sequence; with recurse the children are cancelled the same way.
    void CancelSurfaceEffects(bool recurse);
    SurfaceEffects& GetSurfaceEffects() { return m_surfaceEffects; }
    void FadeOutDecals(float value);

    // Decals and effect packages bound to the sequence.
    bool RemoveDecal(Decal* decal);
    void RemoveEffectPackage(EffectPackage* package);
    // Whether the sequence was drawn in the last three frames; translucent tells whether it is drawn so.
    bool WasDrawnRecently(bool& translucent) const;
    // A world point in the root space of skin matrix 0.
    Vector3d WorldToRoot(const Vector3d& point) const;
    // The triangles of the mesh system in the box around a world point (the offsets added to the point in
    // root space), handed to the decal builder in root space; nothing for a full builder or level meshes.
    void CollectDecalTriangles(GeometryCallback& builder, const Vector3d& point, const AABB& offsets);

    // The task's ray against the sequence (its deformed level mesh, else its mesh system) and every child
    // that is neither the task's ignored id nor refused by the task's receiver; a hit child's id becomes the
    // task's hit sequence, a hit on the mesh system gives the task this sequence's handle. True on a hit.
    bool RayTest(RaytraceTask& task);
    // Draws the rigid bindings of the sequence and its children with the material into the shadow texture,
    // seen from 0.6 units towards the light; a child draws inside its root's texture pass.
    bool RenderShadowCaster(Texture* shadowTexture, Material* material, const Vector3d& lightDirection);

    // The custom material of the sequence's draws, allocated when missing and create is set.
    CustomMaterial* GetCustomMaterial(bool create);
    // Effect packages and decals bound to the sequence, let go of when it is destroyed.
    void AddEffectPackage(EffectPackage* package) { m_effectPackages.push_back(package); }
    void AddDecal(Decal* decal) { m_decals.push_back(decal); }

    // Animation systems: a new system for the package (null, and freed, when the package is missing), kept
    // in the list until released or until the sequence is destroyed. Releasing a system not in the list is
    // false; the controls it owned lose their owner.
    AnimationSystem* CreateAnimationSystem(InternedName packageName, EngineHandle* handle);
    bool ReleaseAnimationSystem(AnimationSystem* system);

    // Control pool: takes a control from the free list into the used list and runs MeshControl::Init with
    // the arguments and this sequence; a control whose initialisation fails goes back and the result is null,
    // as it is when all are in use.
    virtual MeshControl* AllocControl(InternedName animation, AnimationSystem* owner,
                                      BoneTemplate* boneTemplate);
    // Puts a control back on the free list (MeshControl::Release calls it).
    virtual void FreeControl(MeshControl* control);
    // Influences: at most kMaxActiveControls, sorted by MeshControl::GetLayer ascending; a control goes
    // before the first with a greater layer, so the newest of a layer comes last. False when full.
    virtual bool AddControl(MeshControl* control);
    virtual void RemoveControl(MeshControl* control);
    // Appends to the release list, run after the step; false when it holds kMaxQueuedReleases.
    virtual bool QueueRelease(MeshControl* control);

    // For each bone of the root skeleton with a track of its name in the animation: {track, bone, weight}.
    // With a template, bones it does not list are left out and its weight is the channel weight, else 1.0.
    // The list is cleared first.
    virtual void BindTracks(Animation& animation, const BoneTemplate* boneTemplate,
                            std::vector<TrackBinding>& out);
    // The base's active-bone mask of the current level, or null for all bones.
    virtual const uint8_t* GetActiveBoneMask();
    // Opens a new blend pass: the first key each bone receives afterwards replaces its own key.
    virtual void NextBlendPass() { ++m_blendPass; }
    // Blends an evaluated key into the bone's pose with the weight; nothing outside the bones.
    virtual void BlendBoneKey(const BoneKey& key, int32_t bone, float weight);

    // The level chosen at the last draw, 0 to 9.
    virtual int32_t GetLevelOfDetail() { return m_currentLevel; }
    // The world position of bone 0, the bone matrices brought up to date first; the position without bones.
    virtual Vector3d GetFirstBonePosition();
    // Translucency: an alpha of 256 or more acts as 255, which removes it; the two blend words when not 0;
    // with recurse also the attached children.
    virtual void SetAlpha(int32_t alpha, int32_t sourceBlend, int32_t destBlend, bool recurse);
    int32_t GetAlpha() const { return m_alpha.alpha; }

    virtual int32_t GetBoneCount() { return m_boneCount; }
    // The world matrix of a root bone, as last computed: null outside the bones or when the current level
    // lacks the bone. Without a level record, the root matrix (root rotation x scale, at the position).
    virtual const Matrix* GetBoneMatrix(int32_t bone);
    // Recomputes the bone matrices when dirty.
    virtual void GetBoneTransform();
    // The sequence this one hangs on, or null.
    virtual MeshSequence* GetParent() { return m_parent; }

    // Bone setters. A value equal to the one held leaves the sequence clean. Bone 0 also sets the sequence's
    // position and root rotation, with or without bones; other bones outside the skeleton change nothing.
    virtual void SetPos(int32_t bone, const Vector3d& position);
    void SetQuat(int32_t bone, const Quaternion& rotation);
    // Angles in 1/16384 turns about x, y and z.
    virtual void SetRot(int32_t bone, EngineAngle x, EngineAngle y, EngineAngle z);
    void SetPosQuat(int32_t bone, const Vector3d& position, const Quaternion& rotation);
    void SetPosRot(int32_t bone, const Vector3d& position, EngineAngle x, EngineAngle y, EngineAngle z);
    // Turns the bone about the pivot; shows at the next bone computation (the sequence is not marked dirty).
    void SetPosRotPivot(int32_t bone, const Vector3d& position, const Vector3d& pivot, EngineAngle x,
                        EngineAngle y, EngineAngle z);
    // Bone 0 also sets the scale of a sequence without skeleton; not marked dirty.
    void SetScale(int32_t bone, const Vector3d& scale);
    // The key position stays unturned under the bone's rotation override.
    void KeepReferencePosition(int32_t bone);

    // The root skeleton's reference key position or rotation of a bone; false without skeleton or outside it.
    bool GetSkeletonBonePos(int32_t bone, Vector3d& out) const;
    bool GetSkeletonBoneQuat(int32_t bone, Quaternion& out) const;
    // Moves bone 0 of every level skeleton of the base to the origin, unturned: this changes every sequence
    // of the mesh system. False without base.
    bool ResetRootNodeTransform();

    // One animation step: the controls for t seconds, level 0 when no level is chosen yet, then the bone
    // matrices when dirty.
    void ProcessAnims(float t);
    // The active controls for t seconds as one blend, the animated bones' local matrices rebuilt, then the
    // queued releases.
    void RunControls(float t);
    // Level 0, and the bone matrices brought up to date.
    void UpdateBones();
    // Makes the record the current one; the local matrices of bones 1 on are rebuilt with its skeleton.
    void SetLod(MeshSequenceLod* record);
    // Draws the sequence once per engine frame: chooses the level, runs throttled controls, draws the level's
    // meshes with the skin matrices and updates the shadow.
    void RenderMeshSequence(float t, const Vector3d& eye);

    // What the skinning batches read.
    const Matrix* GetSkinMatrices() const override { return m_skin.empty() ? nullptr : m_skin.data(); }
    int32_t GetSkinBoneCount() const override { return m_boneCount; }

protected:
    // An empty sequence without base or bones, for stand-ins.
    MeshSequence();

private:
    bool IsBone(int32_t bone) const { return bone >= 0 && bone < m_boneCount; }
    bool HasPoses() const { return !m_poses.empty(); }
    // The local matrix of a root bone from its pose, when the current level's skeleton has the bone.
    void RecomputeLocal(int32_t bone);
    // Children dirty, this one clean, then the world and skin matrices with the current record's skeleton;
    // the double-precision path when asked.
    void ComputeBones(bool fullResolution);
    // The surface effects of this sequence and of each child, ended as an attachment changes.
    void CancelOwnAndChildEffects();
    // The parent bone's matrix moved by the attach offset, or false when not attached.
    bool BuildAttachMatrix(Matrix& out);
    void BuildRootMatrix();
    // The level of the curve for the reference position, cached until the view changes.
    int32_t ChooseLevel(const Vector3d& reference, const Vector3d& eye);
    void DrawLevelMeshes(int32_t level, uint8_t deformation);
    void DrawRigidBindings(int32_t level);

    InternedName m_name{"null"};
    int32_t m_flags = 0;
    int32_t m_uniqueId = 0;
    int32_t m_boneCount = 0;
    int32_t m_lastDrawnFrame = -1;
    Vector3d m_position{};
    EngineAngles m_rootAngles{};
    Vector3d m_scale{1.0f, 1.0f, 1.0f};
    Quaternion m_rootRotation{0.0f, 0.0f, 0.0f, 0.0f};
    Matrix m_rootMatrix;
    MeshSequenceBase* m_base = nullptr;
    std::vector<MeshPose> m_poses;
    std::vector<Matrix> m_local;
    std::vector<Matrix> m_skin;
    std::vector<Matrix> m_world;
    std::vector<DoubleMatrix> m_doubleLocal;
    std::vector<DoubleMatrix> m_doubleSkin;
    std::vector<DoubleMatrix> m_doubleWorld;
    int32_t m_currentLevel = 0;
    MeshSequenceLod* m_currentRecord = nullptr;
    MeshSkeleton* m_rootSkeleton = nullptr;
    int32_t m_parentBone = -1;
    MeshSequence* m_parent = nullptr;
    bool m_deformable = false;
    int32_t m_ownAttachBone = 0;
    Vector3d m_attachOffset{};
    std::vector<MeshSequence*> m_children;

    int32_t m_activeCount = 0;
    std::array<MeshControl*, kMaxActiveControls> m_active{};
    int32_t m_releaseCount = 0;
    std::array<MeshControl*, kMaxQueuedReleases> m_releases{};
    MeshControl* m_controlCursor = nullptr;
    std::array<MeshControl, kControlPoolSize> m_controlPool;
    MeshControl* m_usedHead = nullptr;
    MeshControl* m_freeHead = nullptr;
    int32_t m_usedCount = 0;
    int32_t m_freeCount = 0;
    int32_t m_usedHighWater = 0;

    Shadow* m_shadow = nullptr;
    CustomAlpha m_alpha;
    SurfaceEffects m_surfaceEffects{*this}; // also owns the custom material
    std::vector<AnimationSystem*> m_animationSystems;
    std::vector<EffectPackage*> m_effectPackages;
    std::vector<Decal*> m_decals;
    bool m_dirty = true;
    float m_farAnimationDistance2 = kDefaultFarAnimationDistance2;
    int32_t m_memoryFootprint = 0;
    Vector3d m_lastLevelPosition{};
    MeshLodState m_levelState;
    int32_t m_blendPass = 0;
    float m_farAnimationTime = 0.0f;
    EngineHandle m_handle{this, EHT_MESH_SEQUENCE};
};
